/*
 * Shows the parchment window for a game event, with a film or a still above a heading and a body,
 * or passes the event to the news ticker when it opens no window. Open comes first and decides
 * whether the window can appear; ShowEvent then fills it, or queues the event if Open left
 * m_Pending set. While a film runs, Update feeds its frames into a texture that Draw paints, and
 * the still takes over when the film ends. Close undoes all this and hands the clock back, and
 * ShowNextQueued later replays a waiting event through the same two calls.
 */
#include "gamescreen/EventVideoWindow.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/CommandLine.h"
#include "ui/FrontEnd.h"
#include "2DLib/RDXWnd.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/GoalTexts.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sidemenus/ShipNameDialog.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace velmora {

namespace {

constexpr uint32_t kEventWhite = 0xFFFFFFFFu;
constexpr uint32_t kEventBlack = 0xFF000000u;
// Used in two ways: as the thickness of the black lines round the picture, and as the distance the
// frame reaches past the window's right and bottom edges.
constexpr int kEventBorder = 3;
constexpr int kEventTextInset = 20;
constexpr int kEventBodyGap = 10;
constexpr int kEventChoiceRise = 40;
constexpr int kEventChoiceGap = 5;
constexpr int kEventCloseInset = 15;
// The frame's sides: pieces along the top and bottom and down the sides,
// from 12 pixels in, then a closing piece 6 pixels long.
constexpr int kEventFrameStart = 12;
constexpr int kEventFrameAcross = 16;
constexpr int kEventFrameDown = 27;
constexpr int kEventFrameClosing = 6;
constexpr int kEventBottomClosingColumn = 4;
// Fills the command parameters that are to stay as they are. As the mode in QueueEventTimeMessage
// it leaves the time mode alone.
constexpr int kEventKeep = -1;
constexpr int32_t kEventTimeNormal = 0;

// The slot lives inside the function, so it is constructed on first use and does not depend on the
// order in which other statics are set up. An empty player means that PlayEndFilm starts the
// process itself.
CEventVideoWindow::FilmPlayer& EndFilmPlayerSlot() {
    static CEventVideoWindow::FilmPlayer player;
    return player;
}

bool IsOnePlayerEventGame() { return TheSession().State().settings.gameType >= CGameScreen::kFirstOnePlayerGameType; }
bool IsNetworkEventGame() {
    const uint8_t type = TheSession().State().settings.gameType;
    return type == 1 || type == 2;
}

// Session message 200: the time mode (0 normal, fast time ends) or, with
// -1, the clock only set running again.
void QueueEventTimeMessage(int32_t mode) {
    TheSession().QueueCommand(CGameCommand(kSetTimeParams, kEventKeep, kEventKeep, mode, kEventKeep));
}
void QueueEventClockStop() { TheSession().QueueCommand(CGameCommand(kStopTime, kEventKeep, kEventKeep, kEventTimeNormal, kEventKeep)); }

// The new ship's naming dialog; true when it opened (it restarts the clock
// when it closes).
bool OpenShipNameDialog(uint16_t ship) {
    // Both the dialog and the ship have to exist. On false nothing has taken charge of the clock,
    // so Close must start it itself.
    if (!FindWindow<CShipNameDialog>() || !TheSession().State().ships.GetShip(ship)) return false;
    FindWindow<CShipNameDialog>()->Open(ship);
    return true;
}

void AddEventChild(CDrawable* d) {
    // The index check keeps a drawable from being entered twice, since the same window and button
    // objects are added again for later events.
    if (CGameScreen* screen = GetGameScreen(); screen && screen->IndexOfChild(d) < 0) screen->AddChild(d);
}
void RemoveEventChild(CDrawable* d) {
    if (CGameScreen* screen = GetGameScreen()) screen->RemoveChild(d);
}

// A frame of a packed texture; false (nothing drawn) when it has none.
bool EventPieceFrame(const CPackedTexture* texture, int frame, int& handle, FrameRect& rect) {
    // The handle and the rectangle may be used only after a true result. The frame count is
    // checked before the frame is fetched, so a texture with too few frames counts as having no
    // such piece.
    return texture && frame < texture->GetFrameCount() && texture->GetFrame(frame, &handle, rect) && handle != 0;
}

// The source offsets sx and sy count from the piece's own corner; r.x and r.y add its place within
// the packed texture. Empty or negative sizes draw nothing, so callers may pass a clipped length
// without checking it.
void BlitEventPiece(int handle, const FrameRect& r, int sx, int sy, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    rdx_SetRenderSource(handle);
    rdx_DrawBitmapRect(r.x + sx, r.y + sy, x, y, w, h);
}

void FillEventBlack(int x, int y, int w, int h) {
    rdx_SetConstantColor(kEventBlack);
    rdx_FillSolidRect(x, y, w, h);
    // The colour goes to white, not back to what it was before. Draw therefore saves the caller's
    // colour itself and restores it at the end.
    rdx_SetConstantColor(kEventWhite);
}

} // namespace

CEventVideoWindow::CEventVideoWindow() : CParchmentBase("CEventVideoWindow") { SetVisible(false); }

CEventVideoWindow::~CEventVideoWindow() {
    // Its buttons must not outlive it among the game screen's children.
    for (CKestrelButton* b : {&m_Left, &m_Right, &m_CloseButton}) RemoveEventChild(b);
    // CloseVideo and ReleaseStill zero what they free, so they do no harm if Close has already
    // run.
    CloseVideo();
    ReleaseStill();
    for (int id : {m_BackgroundId, m_FrameId, m_ParchmentId})
        if (id != 0) g_ResourceTable.ReleaseTexture(id);
}

// Returns the player that was installed before, so that a caller can put it back later.
CEventVideoWindow::FilmPlayer CEventVideoWindow::SetFilmPlayer(FilmPlayer player) {
    std::swap(EndFilmPlayerSlot(), player);
    return player;
}

bool CEventVideoWindow::LoadIni(const std::string& file, int) {
    m_File = file;
    // Textures from an earlier load are released first and their ids zeroed, so loading again does
    // not leave references behind.
    for (int* id : {&m_BackgroundId, &m_FrameId, &m_ParchmentId}) {
        if (*id != 0) g_ResourceTable.ReleaseTexture(*id);
        *id = 0;
    }
    const char* section = "Video";
    // The clamp turns a negative count into an empty list and limits a large one to kMaxAnims
    // before the two vectors are sized by it.
    const int anims = std::clamp(g_ScriptCache.GetInt(section, "Anims", 0, file), 0, kMaxAnims);
    auto textureId = [&](const char* key) {
        const int id = g_ScriptCache.GetInt(section, key, 0, file);
        // An id is kept only if its texture really loaded. Zero thus means "nothing to draw and
        // nothing to release", which the destructor relies on.
        return id > 0 && g_ResourceTable.LoadTexture(file, id) ? id : 0;
    };
    m_BackgroundId = textureId("BGID");
    m_FrameId = textureId("RahmenID");
    m_ParchmentId = textureId("PergamentID");
    m_Names.assign(static_cast<size_t>(anims), {});
    m_Stills.assign(static_cast<size_t>(anims), 0);
    for (int i = 0; i < anims; ++i) {
        const size_t k = static_cast<size_t>(i);
        m_Names[k] = g_ScriptCache.GetString(section, "Name" + std::to_string(i), "", file);
        m_Stills[k] = g_ScriptCache.GetInt(section, "Schluss" + std::to_string(i), 0, file);
    }
    RVID_Init(nullptr);
    m_Sounds.assign(kEventSounds, {});
    for (int i = 0; i < kEventSounds; ++i)
        m_Sounds[static_cast<size_t>(i)] = g_ScriptCache.GetString("Videos", "Video" + std::to_string(i), "", kSoundScript);
    // Limited to 0 to 100, so the later cast to uint8_t cannot wrap.
    m_Volume = std::clamp(g_ScriptCache.GetInt("Videos", "Volume", kDefaultVolume, kSoundScript), 0, 100);
    return true;
}

const std::string& CEventVideoWindow::GetVideoName(int type) const {
    static const std::string none;
    // A type out of range, including the -1 of a closed window, gives the static empty string, so
    // the returned reference stays valid in that case too.
    return type >= 0 && type < static_cast<int>(m_Names.size()) ? m_Names[static_cast<size_t>(type)] : none;
}

int CEventVideoWindow::GetStillId(int type) const {
    return type >= 0 && type < static_cast<int>(m_Stills.size()) ? m_Stills[static_cast<size_t>(type)] : 0;
}

const std::string& CEventVideoWindow::GetEventSound(int type) const {
    static const std::string none;
    return type >= 0 && type < static_cast<int>(m_Sounds.size()) ? m_Sounds[static_cast<size_t>(type)] : none;
}

bool CEventVideoWindow::OpensWindow(int type) {
    // Results and the local governor's election get past the film setting. The election does not
    // stay in the window, though: ShowEvent sends it on to PlayEndFilm.
    return TheSession().State().settings.videos == 1 || IsEndOfGameEvent(type) || type == eventtype::kLocalGovernor;
}

// Returns false and sets m_Pending when the window has to wait; the ShowEvent call that follows
// then queues its event. `force` passes over only the several-players mode, not an open window or
// a sea battle on show.
bool CEventVideoWindow::Open(bool force) {
    const CGameSession& session = TheSession();
    const CSeaBattleList& battles = session.State().battles;
    const bool battleShown =
        battles.shownBattle != CSeaBattleList::kNoBattle || (battles.parchmentBusy != 0 && !battles.infoOpen);
    if (IsAnyOpen() || (!force && session.severalPlayersMode != 0) || battleShown) {
        m_Pending = true;
        return false;
    }
    m_Pending = false;
    AddEventChild(this);
    m_PictureOffset = kPictureOffset;
    // The window is centred on the town view if there is one, else on the whole screen. For
    // example, an area starting at 200 that is 100 pixels wider than the window puts the left edge
    // at 200 + 100 / 2 = 250.
    int left = 0, top = 0, width = g_ScreenWidth, height = g_ScreenHeight;
    if (FindWindow<CLightningView>()) {
        left = FindWindow<CLightningView>()->GetX();
        top = FindWindow<CLightningView>()->GetY();
        width = FindWindow<CLightningView>()->GetWidth();
        height = FindWindow<CLightningView>()->GetHeight();
    }
    SetSize(kWidth, kHeight, 0);
    SetPos(left + (width - kWidth) / 2, top + (height - kHeight) / 2, kDepth);
    CParchmentBase::Open();
    SetVisible(true);
    g_ScreenList.InvalidateRect(FrameArea());
    SharedButtonTemplates().Get(kCloseTemplate).CopyTo(m_CloseButton);
    AddEventChild(&m_CloseButton);
    // The template must be copied before this, because the position is worked out from the
    // button's own width and height.
    m_CloseButton.SetPos(GetX() + kWidth - m_CloseButton.GetWidth() - kEventCloseInset,
                         GetY() + kHeight - m_CloseButton.GetHeight() - kEventCloseInset, kDepth);
    m_CloseButton.SetVisible(true);
    return true;
}

// Expects Open to have been called for the same event, since m_Pending decides between showing and
// queueing. An event that opens no window ends as a news line in either case.
void CEventVideoWindow::ShowEvent(int type, uint16_t first, uint16_t second, std::string_view heading,
                                  std::string_view body) {
    const CGameState& state = TheSession().State();
    // Has to be read before m_Type and m_Play change below. If a still is already on show, the
    // next event in the same window starts no film; after Close m_Type is -1, so the next event
    // does try one.
    const bool stillShown = !m_Play && m_Type >= 0;
    bool play = state.settings.videos == 1;
    // A waiting event, or one that is only a news line, does not touch the
    // one on show.
    if (!m_Pending && OpensWindow(type)) {
        m_Heading = std::string(heading);
        m_Body = std::string(body);
        m_Type = type;
        m_First = first;
        m_Second = second;
        m_Play = play;
    }
    if (!OpensWindow(type)) {
        const std::string goal = GoalDescription(state.settings.goal, state.settings.goalTarget);
        // Composed from the arguments and not from the members, which may still describe another
        // event that is on show.
        const EventWords words =
            ComposeEventWords(state, TheSession().localMerchant, type, first, second, heading, body, goal);
        CGameScreen* screen = GetGameScreen();
        if (screen && !words.news.empty()) screen->AddNews(words.news);
        // A game's or a mission's result waits for the player's choice: a
        // news line does not close it.
        if (IsVisible() && !IsEndOfGameEvent(m_Type)) Close();
        if (IsOnePlayerEventGame()) QueueEventTimeMessage(kEventTimeNormal);
        return;
    }
    play = !stillShown;
    if (m_Pending) {
        // The texts are copied into strings because the views are only sure to be valid during
        // this call.
        m_Queue.push_back({type, first, second, std::string(heading), std::string(body)});
        return;
    }
    m_Play = play;
    m_Abandon = false;
    if (m_Type == eventtype::kLocalGovernor) {
        PlayEndFilm();
        return;
    }
    const std::string goal = GoalDescription(state.settings.goal, state.settings.goalTarget);
    m_Words = ComposeEventWords(state, TheSession().localMerchant, m_Type, m_First, m_Second, m_Heading, m_Body, goal);
    // In a one-player game fast time ends first and then the clock stops, so the game stands still
    // while the player reads. Close sets it running again, or leaves that to the ship naming
    // dialog.
    if (IsOnePlayerEventGame()) {
        QueueEventTimeMessage(kEventTimeNormal);
        QueueEventClockStop();
    }
    if (IsEndOfGameEvent(m_Type)) PlaceChoiceButtons();
    ReleaseStill();
    // Loaded even when a film is about to play, because the still must be ready when the film ends
    // or cannot start. m_LoadedStill is set only on success, so ReleaseStill gives back just what
    // was taken.
    if (const int still = GetStillId(m_Type); still > 0 && g_ResourceTable.LoadTexture(m_File, still)) m_LoadedStill = still;
    if (m_Play) StartVideo(m_Type);
    if (g_SoundManager && !GetEventSound(m_Type).empty())
        g_SoundManager->PlayInterruptStream(GetEventSound(m_Type).c_str(), static_cast<uint8_t>(m_Volume));
    g_ScreenList.InvalidateRect(FrameArea());
}

// Runs the film in a separate program and waits for it. With or without the film, the election
// ends as a news line.
void CEventVideoWindow::PlayEndFilm() {
    if (IsVisible()) Close();
    CGameScreen* screen = GetGameScreen();
    std::string film, player;
    // In a network game the others would wait on a machine that shows a
    // film and pumps nothing: there the film is left out.
    const bool found = FindMediaFile(kEndFilm, film) && FindMediaFile(kFilmPlayer, player);
    if (found && !IsNetworkEventGame()) {
        const std::vector<std::string> args = {std::filesystem::absolute(film).string(), "/k", "/r", "/c", "/u1",
                                               ProgramCommandLine().lowIntro ? "/d408" : "/d508"};
        // The window pointer may be null, so both hiding and showing check it.
        SDL_Window* window = GetMainWindow() ? GetMainWindow()->GetSDLWindow() : nullptr;
        if (window) SDL_HideWindow(window);
        const uint32_t before = FrameTimerNow();
        const FilmPlayer& run = EndFilmPlayerSlot();
        const std::string program = std::filesystem::absolute(player).string();
        if (run) run(program, args, kEndFilmTimeLimitMs);
        else RunProcessAndWait(program, args, kEndFilmTimeLimitMs);
        // The unsigned difference stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 gives
        // 0x20, or 32.
        const uint32_t spent = FrameTimerNow() - before;
        if (window) SDL_ShowWindow(window);
        if (TheSession().State().settings.gameType != 0) QueueEventTimeMessage(kEventTimeNormal);
        // The film's time is left out of the tickers and the game clock.
        if (screen) screen->DelayNewsTimers(spent);
        g_FrameClock.pauseOffset += spent;
    } else if (IsOnePlayerEventGame()) {
        QueueEventTimeMessage(kEventTimeNormal);
    }
    if (screen) screen->AddNews(GovernorNews());
}

// Copies one shared template into both buttons, then gives each its caption. Needs the window's
// position, so Open must have placed the window before.
void CEventVideoWindow::PlaceChoiceButtons() {
    CKestrelButton& choice = SharedButtonTemplates().Get(kChoiceTemplate);
    choice.CopyTo(m_Left);
    choice.CopyTo(m_Right);
    m_Left.SetText(std::string(ContinueCaption()));
    m_Right.SetText(std::string(AbandonCaption()));
    const int centre = GetX() + kWidth / 2;
    const int y = GetY() + kHeight - kEventChoiceRise;
    // Each button stays 5 pixels from the centre line, which leaves 10 between them. The left one
    // is placed by its own width, so the copy and the caption come first.
    m_Left.SetPos(centre - kEventChoiceGap - m_Left.GetWidth(), y, kDepth);
    m_Right.SetPos(centre + kEventChoiceGap, y, kDepth);
    for (CKestrelButton* b : {&m_Left, &m_Right}) {
        AddEventChild(b);
        b->SetVisible(true);
    }
}

void CEventVideoWindow::StartVideo(int type) {
    CloseVideo();
    m_Video = RVID_InitVideo(GetVideoName(type).c_str(), 0, 2000);
    // The steps run in order and stop at the first failure, so the information is read and the
    // film started only with a valid handle.
    if (!m_Video || RVID_GetVideoInfos(m_Video, &m_VideoInfo) != 0 || RVID_StartVideo(m_Video, 0, 0) != 0) {
        // A damaged film is skipped like a missing one.
        ReportFilmFault();
        // Also frees a film that opened but could not start. With m_Play cleared, the drawing and
        // size methods turn to the still.
        CloseVideo();
        m_Play = false;
        return;
    }
    // Made in the film's own size, which is known only after the information call above.
    m_FrameTexture = rdx_CreateMemoryTexture(static_cast<int>(m_VideoInfo.width), static_cast<int>(m_VideoInfo.height),
                                             kRdxFormatArgb32);
}

void CEventVideoWindow::ReportFilmFault() {
    if (const std::string& why = RVID_LastError(); !why.empty()) std::fprintf(stderr, "The event %s; the still shows instead.\n", why.c_str());
}

// May be called at any time, since each handle is freed only if set and then cleared. m_VideoInfo
// is left as it is, and StopVideo still needs its size afterwards.
void CEventVideoWindow::CloseVideo() {
    if (m_Video) RVID_CloseVideo(m_Video);
    m_Video = nullptr;
    if (m_FrameTexture != 0) rdx_FreeMemoryTexture(m_FrameTexture);
    m_FrameTexture = 0;
}

void CEventVideoWindow::StopVideo() {
    // The film goes whenever one is open, whatever the play flag says, so
    // no film outlives its event.
    if (!m_Video && m_FrameTexture == 0) return;
    CloseVideo();
    const int left = GetX() + (kWidth - kFilmWidth) / 2;
    const int top = GetY() + m_PictureOffset;
    g_ScreenList.InvalidateRect(Rect{left, top, left + static_cast<int>(m_VideoInfo.width),
                                     top + static_cast<int>(m_VideoInfo.height)});
}

void CEventVideoWindow::ReleaseStill() {
    if (m_LoadedStill != 0) g_ResourceTable.ReleaseTexture(m_LoadedStill);
    m_LoadedStill = 0;
}

// Moves the film on by one call and marks the screen only if there is a new frame or the film has
// ended.
void CEventVideoWindow::RenderFrame() {
    RVID_Target target;
    RdxLockInfo lock{};
    const bool locked = m_FrameTexture != 0 && rdx_LockTexture(m_FrameTexture, &lock, kRdxLockRead | kRdxLockWrite);
    // The target stays empty unless the texture was locked and has 32 bits per pixel. The render
    // call is made even then, so its result can still report the film's end.
    if (locked && lock.bitsPerPixel == 32) target = {lock.pixels, lock.pitch, lock.width, lock.height};
    const int result = RVID_RenderVideoFrame(m_Video, target);
    // Must come before the result is handled, because CloseVideo frees the texture.
    if (locked) rdx_UnlockTexture(m_FrameTexture);
    if (result == kVideoEnded) {
        ReportFilmFault();
        CloseVideo();
        m_Play = false;
        // The still takes the film's place.
        g_ScreenList.InvalidateRect(GetPictureRect());
    } else if (result == kVideoNewFrame) {
        const int left = GetX() + (kWidth - kFilmWidth) / 2;
        const int top = GetY() + m_PictureOffset;
        g_ScreenList.InvalidateRect(Rect{left, top, left + static_cast<int>(m_VideoInfo.width) + 2,
                                         top + static_cast<int>(m_VideoInfo.height) + 2});
    }
}

// Passes the player's choice and the result to the game screen. It reads m_First and m_Type, so
// Close has to call it before resetting the type.
void CEventVideoWindow::SetEndOfGameFields(bool quit) {
    CGameScreen* screen = GetGameScreen();
    if (!screen) return;
    if (quit) screen->m_EndGameRequested = 1;
    else screen->m_GameOverContinue = 1;
    // The reason becomes 1 if m_First is a valid merchant index or the type is a reached goal or a
    // won mission, else 0. The merchant is stored as the low byte only: 0x0102 becomes 2.
    const bool known = m_First < TheSession().State().world.GetMerchantCount() || m_Type == eventtype::kGoalReached ||
                       m_Type == eventtype::kMissionWon;
    screen->m_GameOverReason = known ? 1 : 0;
    screen->m_GameOverMerchant = static_cast<uint8_t>(m_First & 0xFF);
}

void CEventVideoWindow::Update() {
    if (m_Play && m_Video) RenderFrame();
    // Abandoning is checked first and wins if both buttons report a click. The choice is also kept
    // in m_Abandon, because Close passes the result on again.
    if (m_Right.WasClicked()) {
        SetEndOfGameFields(true);
        m_Abandon = true;
    } else if (m_Left.WasClicked()) {
        SetEndOfGameFields(false);
    }
    if (m_CloseButton.WasClicked()) Close();
}

void CEventVideoWindow::Close() {
    if (!IsOpen() && !IsVisible()) return;
    // The parchment's own close marks only the window's size, and the chart
    // redraws only what is marked, so the frame's outer lines stayed on it.
    g_ScreenList.InvalidateRect(FrameArea());
    CParchmentBase::Close();
    RemoveEventChild(this);
    SetVisible(false);
    StopVideo();
    if (g_SoundManager) g_SoundManager->ResumeAll();
    // The launch types are one unbroken range, 10 to 13, and for them m_Second is the ship to be
    // named.
    const bool launch = m_Type >= eventtype::kFirstShipLaunch && m_Type <= eventtype::kLastShipLaunch;
    // Until the naming dialog takes the clock over, the window starts it.
    if (!(launch && OpenShipNameDialog(m_Second)) && IsOnePlayerEventGame()) QueueEventTimeMessage(kEventKeep);
    for (CKestrelButton* b : {&m_Left, &m_Right}) {
        RemoveEventChild(b);
        b->Reset();
    }
    // Closing without a choice counts as playing on, since ShowEvent set m_Abandon to false.
    if (IsEndOfGameEvent(m_Type)) SetEndOfGameFields(m_Abandon);
    RemoveEventChild(&m_CloseButton);
    m_CloseButton.Reset();
    ReleaseStill();
    // Reset last, because the launch check and the result above still need the type.
    m_Type = -1;
    m_Play = false;
}

void CEventVideoWindow::ShowNextQueued() {
    if (m_Queue.empty() || IsAnyOpen()) return;
    // A copy, not a reference: if Open refuses, ShowEvent appends to m_Queue, which may move its
    // elements.
    const QueuedEvent next = m_Queue.front();
    Open(true);
    ShowEvent(next.type, next.first, next.second, next.heading, next.body);
    // Erased only after ShowEvent. If the event had to be queued again, its new entry is already
    // at the end and only the old one at the front goes.
    m_Queue.erase(m_Queue.begin());
    // The next one waits until this window has closed again.
    m_Pending = !m_Queue.empty();
}

void CEventVideoWindow::ExcludeFromClip() {
    if (!IsVisible()) return;
    // Takes the window's area out of the clipping region, so that what is drawn afterwards does
    // not paint there.
    rdx_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

// The width comes from the running film, else from the loaded still, else from the default.
// PictureHeight chooses in the same order, so the two always describe the same picture.
int CEventVideoWindow::PictureWidth() const {
    if (m_Play && m_FrameTexture != 0) return static_cast<int>(m_VideoInfo.width);
    int handle = 0;
    FrameRect r;
    if (!m_Play && EventPieceFrame(g_ResourceTable.FindByID(m_LoadedStill), 0, handle, r)) return r.width;
    return kFilmWidth;
}

int CEventVideoWindow::PictureHeight() const {
    if (m_Play && m_FrameTexture != 0) return static_cast<int>(m_VideoInfo.height);
    int handle = 0;
    FrameRect r;
    if (!m_Play && EventPieceFrame(g_ResourceTable.FindByID(m_LoadedStill), 0, handle, r)) return r.height;
    return kDefaultPictureHeight;
}

// Larger than the window by the 3 pixels that the frame reaches past the right and bottom edges.
// Marking only the window's size would leave those lines behind.
Rect CEventVideoWindow::FrameArea() const {
    return Rect{GetX(), GetY(), GetX() + kWidth + kEventBorder, GetY() + kHeight + kEventBorder};
}

Rect CEventVideoWindow::GetPictureRect() const {
    const int w = PictureWidth(), h = PictureHeight();
    // The same formula as in Draw, and the two must stay alike or the marked area will miss the
    // picture. A picture 17 pixels narrower than the window starts (17 + 3) / 2 - 1 = 9 pixels in.
    const int left = GetX() + (kWidth - w + kEventBorder) / 2 - 1;
    const int top = GetY() + m_PictureOffset;
    return Rect{left, top, left + w, top + h};
}

void CEventVideoWindow::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    const RdxRect area{x, y, x + kWidth, y + kHeight};
    // Left before any render state is changed, so there is nothing to restore on this path.
    if (!rdx_IsRectInClippingRegion(&area)) return;
    const int oldDest = rdx_SetRenderDest(frame);
    const uint32_t oldColour = rdx_GetConstantColor();
    rdx_SetConstantColor(kEventWhite);

    const int pw = PictureWidth(), ph = PictureHeight();
    const int pl = x + (kWidth - pw + kEventBorder) / 2 - 1;
    const int pt = y + m_PictureOffset;
    if (m_Play && m_FrameTexture != 0) {
        rdx_SetRenderSource(m_FrameTexture);
        rdx_DrawBitmapRect(0, 0, pl, pt, pw, ph);
    } else if (!m_Play) {
        int handle = 0;
        FrameRect r;
        if (EventPieceFrame(g_ResourceTable.FindByID(m_LoadedStill), 0, handle, r)) BlitEventPiece(handle, r, 0, 0, pl, pt, r.width, r.height);
    }
    {
        int handle = 0;
        FrameRect r;
        // The parchment starts below the picture, so it moves down with a taller film or still, as
        // the black lines and the texts do.
        if (EventPieceFrame(g_ResourceTable.FindByID(m_ParchmentId), 0, handle, r))
            BlitEventPiece(handle, r, 0, 0, pl - kEventBorder, y + ph + 16, r.width, r.height);
    }
    FillEventBlack(pl - kEventBorder, y + 14, kWidth - 14, kEventBorder);
    FillEventBlack(pl - kEventBorder, y + 14, kEventBorder, ph);
    FillEventBlack(pl - kEventBorder, y + ph + 14, kWidth - 14, kEventBorder);
    FillEventBlack(pl + pw, y + 14, kEventBorder, ph);

    const int textLeft = x + kEventTextInset;
    const int textWidth = kWidth - 2 * kEventTextInset;
    int textY = y + ph + EventHeadingGap(m_Type);
    // Draw returns the height at which the text continues, so the body follows a heading of any
    // number of lines. With an empty heading the body starts at the heading's place.
    if (!m_Words.heading.empty()) textY = m_Text.Draw(m_Words.heading, textLeft, textY, textWidth, 0, kEventBlack);
    if (!m_Words.body.empty()) {
        if (!EventBodyFollowsDirectly(m_Type)) textY += kEventBodyGap;
        m_Text.Draw(m_Words.body, textLeft, textY, textWidth, 0, kEventBlack);
    }
    // The texts were drawn in black; the frame's pieces need white again.
    rdx_SetConstantColor(kEventWhite);
    DrawFrame(x, y);
    rdx_SetConstantColor(oldColour);
    rdx_SetRenderDest(oldDest);
}

// Pieces 0 to 3 are the corners, clockwise from the top left; 4 is the top, 5 the bottom, 6 the
// right and 7 the left side. Those on the right and bottom are set 3 pixels further out.
void CEventVideoWindow::DrawFrame(int x, int y) const {
    const CPackedTexture* pieces = g_ResourceTable.FindByID(m_FrameId);
    std::array<FrameRect, kFramePieces> r{};
    std::array<int, kFramePieces> handle{};
    std::array<bool, kFramePieces> have{};
    // A missing piece is left out, never drawn from another piece's place.
    for (int i = 0; i < kFramePieces; ++i)
        have[static_cast<size_t>(i)] = EventPieceFrame(pieces, i, handle[static_cast<size_t>(i)], r[static_cast<size_t>(i)]);
    auto piece = [&](int i, int sx, int sy, int dx, int dy, int w, int h) {
        const size_t k = static_cast<size_t>(i);
        if (have[k]) BlitEventPiece(handle[k], r[k], sx, sy, dx, dy, w, h);
    };
    auto size = [&](int i) { return r[static_cast<size_t>(i)]; };
    piece(0, 0, 0, x, y, size(0).width, size(0).height);
    piece(1, 0, 0, x + kWidth - size(1).width + kEventBorder, y, size(1).width, size(1).height);
    piece(2, 0, 0, x + kWidth - size(2).width + kEventBorder, y + kHeight - size(2).height + kEventBorder, size(2).width,
          size(2).height);
    piece(3, 0, 0, x, y + kHeight - size(3).height + kEventBorder, size(3).width, size(3).height);
    // Along the top and the bottom.
    const FrameRect top = size(4), bottom = size(5);
    // The counts are fixed, so the length covered depends on the piece's size: 16 pieces 20 pixels
    // wide reach from 12 to 12 + 320 = 332, where the closing piece begins.
    for (int i = 0; i < kEventFrameAcross; ++i) {
        piece(4, 0, 0, x + kEventFrameStart + i * top.width, y, top.width, top.height);
        piece(5, 0, 0, x + kEventFrameStart + i * bottom.width, y + kHeight - bottom.height + kEventBorder, bottom.width,
              bottom.height);
    }
    piece(4, 0, 0, x + kEventFrameStart + kEventFrameAcross * top.width, y, std::min(kEventFrameClosing, top.width), top.height);
    // The bottom's closing piece is cut from column 4, or earlier if the piece is too narrow for 6
    // pixels from there. A width of 16 gives columns 4 to 9; a width of 8 gives min(4, 2) = 2, so
    // columns 2 to 7.
    piece(5, std::min(kEventBottomClosingColumn, std::max(bottom.width - kEventFrameClosing, 0)), 0,
          x + kEventFrameStart + kEventFrameAcross * bottom.width, y + kHeight - bottom.height + kEventBorder,
          std::min(kEventFrameClosing, bottom.width), bottom.height);
    // Down the sides.
    const FrameRect left = size(7), right = size(6);
    for (int i = 0; i < kEventFrameDown; ++i) {
        piece(7, 0, 0, x, y + kEventFrameStart + i * left.height, left.width, left.height);
        piece(6, 0, 0, x + kWidth - right.width + kEventBorder, y + kEventFrameStart + i * right.height, right.width, right.height);
    }
    // The closing pieces are cut to 6 pixels, or to the piece's full height if that is less, so
    // the blit never reads beyond the piece.
    piece(7, 0, 0, x, y + kEventFrameStart + kEventFrameDown * left.height, left.width, std::min(kEventFrameClosing, left.height));
    piece(6, 0, 0, x + kWidth - right.width + kEventBorder, y + kEventFrameStart + kEventFrameDown * right.height, right.width,
          std::min(kEventFrameClosing, right.height));
}

} // namespace velmora
