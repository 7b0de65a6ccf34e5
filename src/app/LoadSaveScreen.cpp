/*
 * Lists the saved games, lets the player load, overwrite, name or delete one, and brings a loaded
 * game to the point where it can be played. Prepare sets opener, mode and list and must run before
 * the frames; OnFrame then runs Step, which acts on what the mouse and key handlers left in
 * m_selected, m_loadRequest and m_saved. Saving ends in a command queued on the session, loading
 * in StartLoadedGame, which the front end can also call through the registration at the end.
 * CurrentKind derives the group of saves from opener and list, and ListArea gives drawing, hit
 * tests and redraws the same rectangle.
 */
#include "app/LoadSaveScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/RankTitles.h"
#include "ui/FrontEnd.h"
#include "app/FrontEndLook.h"
#include "app/GameWnd.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "parchments/MessageParchment.h"
#include "parchments/ParchmentBase.h"
#include "rules/GameCommand.h"
#include "rules/PlayerCommands.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace velmora {

using namespace frontend;

namespace {

constexpr const char* kGameScreenScript = "./scripts/screengame.ini";
// The merchants of players start at this index.
constexpr uint16_t kFirstPlayerMerchant = 20;
// A town's place on the chart is the middle of its 22-pixel symbol.
constexpr int kTownSymbolHalf = 11;
constexpr std::string_view kFailCaption = "No se puede cargar la partida.";
constexpr std::string_view kFailText = "El fichero está dañado."_cp;
constexpr std::string_view kFullNameNote = "Máximo 12 letras"_cp;
// Air between a list name and the date column.
constexpr int kColumnGap = 6;

// The numbers in a save's header index these tables through Pick, so the order of the words
// matters: difficulty 0 shows "Mercader", 4 shows "Prohombre".
constexpr std::string_view kDifficulties[] = {"Mercader", "Maestro mercader", "Patrono", "Consejero", "Prohombre"};
constexpr std::string_view kGoals[] = {"Ninguno",          "Consejero", "Alcalde",          "Gobernador",
                                       "Máxima puntuación"_cp, "Riqueza",   "Población total"_cp, "Capacidad"};
// The slowest speed stands last, not first: 0 shows "Lenta" and 5 shows "Muy lenta".
constexpr std::string_view kSpeeds[] = {"Lenta", "Moderada", "Normal", "Rápida"_cp, "Muy rápida"_cp, "Muy lenta"};
// Wealth runs from high to low, demand below from low to high: index 0 is "Alta" here and "Baja"
// there.
constexpr std::string_view kWealth[] = {"Alta", "Normal", "Baja"};
constexpr std::string_view kDemand[] = {"Baja", "Normal", "Alta"};

template <size_t N>
std::string Pick(const std::string_view (&names)[N], int index) {
    // A header read from a file may hold a number outside the table; it gives an empty text
    // instead of a read past the array. With the three words of kWealth, 2 gives "Baja" and 3
    // gives nothing.
    return index >= 0 && static_cast<size_t>(index) < N ? std::string(names[index]) : std::string();
}

// The screen constructed last, not owned here; null while there is none.
CLoadSaveScreen* s_loadSave = nullptr;

// Refers to the session's own settings, so a write through it changes the running game's.
CGameSettings& Settings() { return TheSession().EditSettings(); }

// The front-end message box: its answer, -3 for the first button. Without
// the box (a front end that never made it) the question counts as declined
// and a notice as seen.
int AskBox(std::string_view first, std::string_view second, int mode) {
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    // Callers go ahead only on kScreenLeave, so without a box to ask in nothing is overwritten or
    // deleted.
    if (box == nullptr) return kScreenBack;
    box->Setup(std::string(first), std::string(second), mode);
    return box->RunModal();
}

// The loaded game's harbours start empty: no berth of the old game is kept.
void ResetHarbourTraffic() { HarbourTraffic().Reset(); }

// The overview's town list belongs to one world: the old data is freed before the list is built
// from the new game. Without the window there is nothing to do.
void RebuildSeaOverviewTowns() {
    if (auto* seaMap = FindWindow<CSeaMap>()) {
        seaMap->FreeData();
        seaMap->BuildTownList();
    }
}

// The sea chart forgets the last game and waits, hidden behind the town
// view, centred on the middle of the home town's symbol.
void ResetSeaChart(uint8_t homeTown) {
    RebuildSeaOverviewTowns();
    if (!FindWindow<CNavMap>()) return;
    FindWindow<CNavMap>()->Reset();
    const CGameState& state = TheSession().State();
    // A home town outside the world leaves the chart where Reset put it. Otherwise a symbol at x
    // 100 centres the chart on 111.
    if (homeTown < state.world.GetTownCount()) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[homeTown]);
        FindWindow<CNavMap>()->CenterOn(e.symbolX + kTownSymbolHalf, e.symbolY + kTownSymbolHalf);
    }
    FindWindow<CNavMap>()->SetVisible(false);
    FindWindow<CNavMap>()->Enable(false);
    if (!FindWindow<CLightningView>()) return;
    FindWindow<CLightningView>()->SetVisible(true);
    FindWindow<CLightningView>()->Enable(true);
}

// A loaded game needs a player's free seat (the first human merchant that
// nobody plays yet).
uint16_t FreeSeatMerchant(const CGameState& state) {
    // The lowest free index wins. A world of 20 merchants or fewer has none to look at and gives
    // kNoIndex, which callers must expect.
    for (uint16_t i = kFirstPlayerMerchant; i < state.world.GetMerchantCount(); ++i)
        if (state.world.GetMerchant(i)->computerFlags & kFreeSeat) return i;
    return kNoIndex;
}

// A plain function of the state, so that StartLoadedGame can hand it to LoadGame as the test a
// game must pass.
bool HasFreeSeat(const CGameState& state) { return FreeSeatMerchant(state) != kNoIndex; }

} // namespace

CLoadSaveScreen::CLoadSaveScreen() : CScreen("CScreen") { s_loadSave = this; }

CLoadSaveScreen::~CLoadSaveScreen() {
    // A screen built later may have taken the pointer over; the end of the older one must not
    // clear it.
    if (s_loadSave == this) s_loadSave = nullptr;
}

CLoadSaveScreen* GetLoadSaveScreen() { return s_loadSave; }

// The opener outranks the list: unless it is kOpenerFree the saves are those of kLoadSeveral,
// whatever m_list holds. Listing, reading, saving and deleting all ask here, so they stay within
// one group of saves.
uint8_t CLoadSaveScreen::CurrentKind() const {
    if (m_opener != kOpenerFree) return CGameSession::kLoadSeveral;
    if (m_list == kSingleList) return CGameSession::kLoadSingle;
    if (m_list == kCampaignList) return CGameSession::kLoadCampaign;
    return CGameSession::kLoadNothing;
}

// --- Loading ------------------------------------------------------------------

bool CLoadSaveScreen::Load(std::string file, int section) {
    CScreen::Load(file, section);
    SetTag(kTag);
    g_ResourceTable.LoadTexList(CParchmentBase::kScript, CParchmentBase::kResourceList);
    // The boards and controls of the screen's own texture list.
    g_ResourceTable.LoadTexList(file, kScreenTexList);
    m_loadBackground.Load(file, kLoadBackgroundAnim);
    m_saveBackground.Load(file, kSaveBackgroundAnim);
    m_notice.Load(file, kNoticeAnim);

    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    // m_action is the pattern for the other two text buttons: colours, font and alignment are set
    // before CopyTo so that the copies take them over. What is set on a copy afterwards, such as
    // the click sound of m_back, is its own. The text of m_action depends on the mode and is left
    // to Prepare.
    m_action.Load(file, kTextButtonSection);
    m_action.SetStateSound(kStatePressed, kOkSound);
    m_action.SetColor(0, kDisabled);
    m_action.SetColor(1, kWhite);
    m_action.SetColor(2, kLit);
    m_action.SetFontIndex(1);
    m_action.SetAlignment(1);
    m_action.CopyTo(m_back);
    m_back.SetStateSound(kStatePressed, kClickSound);
    m_back.SetText(std::string("Atrás"_cp));
    m_action.CopyTo(m_delete);
    m_delete.SetText(std::string("Borrar partida"));

    CTextButton& single = m_kinds[kSingleList];
    CTextButton& campaign = m_kinds[kCampaignList];
    single.Load(file, kCheckButtonSection);
    single.SetType(1);
    single.SetColor(1, kWhite);
    single.SetColor(2, kLit);
    single.SetStateSound(kStatePressed, kClickSound);
    single.CopyTo(campaign);
    single.SetText(std::string("Un jugador"));
    single.SetCheckText(std::string("Un jugador"));
    campaign.SetText(std::string("Campañas"_cp));
    campaign.SetCheckText(std::string("Campañas"_cp));
    // The buttons get the addresses of elements of m_kindValues, so that array must stay in place
    // as long as they use it. The index is the list number in both arrays.
    for (size_t i = 0; i < m_kinds.size(); ++i) m_kinds[i].BindValue(&m_kindValues[i]);

    m_nameFrame.Load(file, kNameFrameAnim);
    // The name box alone decides what Load returns.
    const bool nameLoaded = m_name.Load(file, kNameBox);

    // Heights and row counts are kept at 1 or more, because the row height is a divisor here and
    // in the mouse handling. A list 300 pixels high with rows of 14 would hold 21 whole rows, the
    // last 6 pixels staying unused.
    m_rowHeight = std::max(1, GetFont(kListFont).GetHeight());
    m_loadRows = std::max(1, kLoadHeight / m_rowHeight);
    m_saveRows = std::max(1, kSaveHeight / m_rowHeight);

    m_noticeValue.SetText("Iniciando partida...");
    // The notice and its text are only made ready here; they become children when
    // ShowStartingNotice needs them.
    m_noticeText.SetValue(&m_noticeValue);
    m_noticeText.SetFont(5);
    m_noticeText.SetTextColor(0);
    m_noticeText.SetSize(500, 80, 0);
    m_noticeText.SetOffset3({300, 10, 0});
    m_noticeText.SetHighlightColor(0xFFFFFFFF);

    // The position is given twice: as the control's own offset, which the hit tests and
    // FullNameNoteArea read, and as its place among the children. Both must agree.
    auto place = [this](CDrawable& d, int x, int y) {
        d.SetOffset3({x, y, 0});
        AddChildAt(&d, {x, y, 0});
    };
    place(m_action, 596, 525);
    place(m_back, 425, 525);
    // With buttons 30 pixels high the first stands at 455 and the second at 455 + 30 + 7 = 492.
    const int singleY = 425 + single.GetHeight();
    place(single, 90, singleY);
    place(campaign, 90, singleY + single.GetHeight() + 7);
    // Centred on the kind buttons: 200 pixels wide there and 140 here gives 90 + 30 = 120.
    place(m_delete, 90 + (single.GetWidth() - m_delete.GetWidth()) / 2, 385);
    m_delete.SetVisible(false);

    m_nameValue.SetText("");
    m_name.SetValue(&m_nameValue);
    m_name.SetFont(kListFont);
    // Length and characters are limited while typing; ActOnAction still tests the finished name
    // with IsSaveName.
    m_name.m_maxLength = static_cast<int>(kMaxSaveName);
    m_name.SetValidChars(std::string(kSaveNameCharacters));
    m_name.SetHighlightColor(0xFFFFFFFF);
    place(m_name, 487, 138);
    m_name.SetVisible(false);

    m_scroll.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);
    return nameLoaded;
}

// --- Before a run -------------------------------------------------------------

void CLoadSaveScreen::Prepare(int mode, bool fixedList, int lobbyValue) {
    // A successful load leaves the notice among the children, as only a failed one takes it off,
    // so a new run has to clear it first.
    RemoveChild(&m_notice);
    RemoveChild(&m_noticeText);
    m_list = kSingleList;
    for (CTextButton& b : m_kinds) b.SetChecked(false);
    m_opener = fixedList ? kOpenerLobby : kOpenerFree;
    // Outside the lobby the value is -1. In the lobby, a value other than 0 makes StartLoadedGame
    // keep the file's image.
    m_lobbyValue = fixedList ? lobbyValue : -1;
    // Any mode other than kSaveMode counts as loading.
    m_mode = mode == kSaveMode ? kSaveMode : kLoadMode;
    m_delete.SetOffset3({m_delete.GetOffsetX(), m_mode == kSaveMode ? 465 : 385, 0});
    // The button is taken out and added again so that its place among the children follows the
    // offset just set for this mode.
    RemoveChild(&m_delete);
    AddChildAt(&m_delete, {m_delete.GetOffsetX(), m_mode == kSaveMode ? 465 : 385, 0});
    // A running campaign is saved among the campaign saves. The choice must be made before
    // ListSaves, and holds for the overwrite question too, since both go through CurrentKind.
    if (m_mode == kSaveMode && m_opener == kOpenerFree && Settings().gameType == CGameSettings::kCampaign)
        m_list = kCampaignList;

    // What the panel shows when the first header read fails.
    CGameSettings& h = m_header;
    h.startYear = 1300;
    h.gameSpeed = 0;
    h.goalTarget = h.startWealth = h.gameType = h.difficulty = h.goal = 0;
    h.tradeDifficulty = h.reputationDifficulty = h.battleDifficulty = h.pirateActivity = h.campaign = 0;
    h.debugGame = h.princeActivity = h.populationDemand = h.reserved24 = h.standardProduction = 0;
    h.shipLevel = 1;
    h.computerMerchants = 12;
    h.humanPlayers = 1;
    h.saveDay = 10;
    h.saveMonth = 10;
    h.saveYear = 1300;

    m_saved = false;
    // The order counts: ListSaves needs the opener and list set above, and RefreshScrollbar takes
    // its row count from the entries just listed.
    ListSaves();
    m_scroll.Reset();
    RefreshScrollbar();
    const bool load = m_mode == kLoadMode;
    m_action.SetText(std::string(load ? "Cargar" : "Guardar"));
    m_name.SetVisible(!load);
    for (int list : {kSingleList, kCampaignList}) m_kinds[static_cast<size_t>(list)].SetVisible(load);
    if (!load) {
        // The first listed save is offered as the name; front() may not be called on an empty
        // list, so without saves the field starts empty.
        m_nameValue.SetText(m_entries.empty() ? std::string() : m_entries.front().name);
        m_name.SetKeyFocus();
    }
    // With a fixed list there is no kind to choose, so the two buttons go even when loading.
    if (m_opener != kOpenerFree)
        for (int list : {kSingleList, kCampaignList}) m_kinds[static_cast<size_t>(list)].SetVisible(false);
    m_loadRequest = -1;
}

// Has to follow every change in the number of entries. The bar gets the full height in pixels, so
// 30 saves in rows of 14 make 420, and its range reaches past the list's right edge by its own
// width and 2 pixels.
void CLoadSaveScreen::RefreshScrollbar() {
    const Rect area = ListArea();
    CVQScrollbar& bar = m_scroll.m_scrollbar;
    bar.SetRange({area.left, area.top, area.right + bar.GetWidth() + 2, area.bottom},
                 static_cast<int>(m_entries.size()) * m_rowHeight, m_rowHeight, this);
    m_scroll.SetCount(static_cast<int>(m_entries.size()));
}

void CLoadSaveScreen::FreeEntries() { m_entries.clear(); }

void CLoadSaveScreen::ListSaves() {
    // These are indices into the list about to be replaced; kept, they would point at other saves
    // or past the end.
    m_hovered = m_selected = m_loadRequest = -1;
    m_delete.SetVisible(false);
    // The qualified name reaches the free function of the same name instead of calling this method
    // again.
    m_entries = velmora::ListSaves(CurrentKind());
}

// The height is a whole number of rows, and the position is relative to the screen's own corner:
// Draw adds the origin.
Rect CLoadSaveScreen::ListArea() const {
    const int top = GetRowTop();
    return {kListLeft, top, kListRight, top + VisibleRows() * m_rowHeight};
}

// One line of text, ending 6 pixels above the name field: with the field at 138 and a font 14 high
// it runs from 118 to 132.
Rect CLoadSaveScreen::FullNameNoteArea() const {
    const int h = GetFont(kListFont).GetHeight();
    const int left = m_name.GetOffsetX(), top = m_name.GetOffsetY() - h - 6;
    return {left, top, left + m_name.GetWidth(), top + h};
}

// --- Saving and deleting ------------------------------------------------------

bool CLoadSaveScreen::SaveEntry(int row) {
    // Lets callers pass m_selected unchecked: -1, for no choice, saves nothing.
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return false;
    const std::string& name = m_entries[static_cast<size_t>(row)].name;
    if (!IsSaveName(name)) return false;
    if (SaveExists(CurrentKind(), name)) {
        // A name of twelve letters makes 35 characters and the end mark; snprintf cuts a longer
        // text at the buffer's size.
        char text[64];
        std::snprintf(text, sizeof text, "la partida guardada '%s'?", name.c_str());
        if (AskBox("¿Seguro que deseas sobrescribir"_cp, text, CMessageParchment::kTwoButtons) != kScreenLeave)
            return false;
    }
    CGameSession& session = TheSession();
    // True means that the command was handed to the session. No result of the writing itself comes
    // back here.
    session.QueueCommand(cmd::SaveGameMsg{session.ownSlot, name});
    return true;
}

void CLoadSaveScreen::DeleteEntry(int row) {
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
    DeleteSave(CurrentKind(), m_entries[static_cast<size_t>(row)].name);
    // The rows behind the erased one move up by one, so indices kept from before are stale: Step
    // clears m_selected and refreshes the scrollbar after this call.
    m_entries.erase(m_entries.begin() + row);
}

// --- Starting a loaded game ---------------------------------------------------

bool CLoadSaveScreen::StartLoadedGame(std::string_view name, uint8_t kind) {
    CGameSession& session = TheSession();
    // The header is read first: a save that is not even that is refused
    // before anything else happens. The running game's settings stay its
    // own until the load has succeeded.
    CGameSettings header = Settings();
    if (!session.ReadSaveHeader(name, header, kind)) return false;
    // The display options are this machine's, not the save's.
    auto keepOptions = [](CGameSettings& s) {
        const CGameOptions& o = g_GameOptions;
        s.resolution = static_cast<uint8_t>(o.resolution);
        s.graphicDetail = static_cast<uint8_t>(o.details);
        s.colourDepth = static_cast<uint8_t>(o.colourDepth);
    };
    // Asked before the load, which replaces the state: a local merchant within the world means
    // that a game is being played. Only without one does the music fade.
    const bool playing = session.localMerchant < session.State().world.GetMerchantCount();
    if (!playing && m_opener >= kOpenerFree && g_SoundManager) g_SoundManager->FadeOutMusic();

    // The lobby hands the save on to the machines that join: it keeps the
    // file's image. A game without a seat for this player is refused before
    // it replaces the running one.
    const bool keepImage = m_opener == kOpenerLobby && m_lobbyValue != 0;
    std::string why;
    // The shown harbour's ships go while the game they show is still there;
    // a refused save brings them back to their berths, and only a loaded
    // game forgets the berths.
    const int32_t harbour = HarbourTraffic().ShownPlace();
    HarbourTraffic().SetTown(CHarbourTraffic::kNoPlace, true);
    // Openers below kOpenerFree pass no seat test, and accordingly return below before a seat is
    // taken.
    if (!session.LoadGame(name, 0, keepImage, kind, GetGameClock(), &why,
                          m_opener >= kOpenerFree ? HasFreeSeat : nullptr)) {
        HarbourTraffic().SetTown(harbour, false);
        return false;
    }
    ResetHarbourTraffic();
    // The group the save was read from decides the game type, over whatever the file's settings
    // say.
    session.EditSettings().gameType = kind;
    keepOptions(session.EditSettings());
    const CGameState& state = session.State();

    int humans = 0;
    // Counts merchants from the first player index on that carry no flag at all. One with
    // kFreeSeat set is not counted: flags of 0, 0 and kFreeSeat give 2.
    for (uint16_t i = kFirstPlayerMerchant; i < state.world.GetMerchantCount(); ++i)
        humans += state.world.GetMerchant(i)->computerFlags == 0 ? 1 : 0;
    session.HostGame(humans, false, name, false);
    session.modeFlags |= kSessionRunning;
    if (m_opener < kOpenerFree) return true;

    // The seat is taken before the game screen is built, which shows the
    // game of the merchant this machine plays: a game hosted without the
    // network runs the command at once.
    const uint16_t merchant = FreeSeatMerchant(state);
    // The merchant is looked up before this command, because a seat once taken is no longer found
    // by the search. The index is needed again below for the home town and the town's objects.
    session.IssueCommand(ToCommand(cmd::ChooseSlotMerchant{session.ownSlot, merchant}));
    session.QueueCommand(CGameCommand(kSetTimeParams, -1, -1, 0, -1));

    if (g_GameScreen) {
        // The game screen is built once, for the first game; later games reuse it and only reset
        // its state.
        if (!g_GameScreen->IsBuilt()) g_GameScreen->Init(kGameScreenScript, 0);
        else g_GameScreen->ResetState();
    }
    GameView().ShowOwnBattle();
    const CMerchant* local = state.world.GetMerchant(merchant);
    const uint8_t home = local ? local->homeTown : 0;
    // Without a local merchant the home is town 0, and a world without that town shows none. The
    // view is switched before the objects are refreshed for it.
    if (home < state.world.GetTownCount()) {
        GameView().ShowTown(home, 1, 0, 1, 1);
        RefreshIsoObjects(state, *state.world.GetTown(home), merchant);
    }
    // Comes last, as it hides the chart and brings the town view to the front.
    ResetSeaChart(home);
    return true;
}

// Step starts the load right after this call, so no regular frame would show the notice in time.
// It is therefore drawn by hand and presented at once, with the render target put back before the
// frame goes out.
void CLoadSaveScreen::ShowStartingNotice() {
    AddChild(&m_notice);
    AddChild(&m_noticeText);
    g_ScreenList.InvalidateRect({0, 0, 800, 600});
    const int previous = rdx_SetRenderDest(-1);
    m_notice.Draw(-1, {});
    m_noticeText.Draw(-1, {});
    rdx_SetRenderDest(previous);
    g_ScreenList.PresentFrame();
}

void CLoadSaveScreen::TellLoadFailed() {
    // Off before the box runs, so that the player does not come back to a list still covered by
    // the notice.
    RemoveChild(&m_notice);
    RemoveChild(&m_noticeText);
    AskBox(kFailCaption, kFailText, CMessageParchment::kOneButton);
}

// --- The frame ----------------------------------------------------------------

void CLoadSaveScreen::ActOnAction() {
    if (m_mode == kLoadMode) {
        // Only noted here. After a click Step reaches the request further down in the same call;
        // with nothing selected it is -1 and is ignored.
        m_loadRequest = m_selected;
        return;
    }
    const std::string typed = m_nameValue.GetText();
    // A typed name goes before the selected row; the row counts only while the field is empty.
    if (typed.empty()) {
        m_saved = SaveEntry(m_selected);
        return;
    }
    if (!IsSaveName(typed)) return;
    // A name the list already holds is that save again: its row is asked
    // about, not a second row of the same name.
    const auto same = [&typed](const SaveSlot& s) {
        // The four-iterator form also compares lengths, so "Hansa" equals "HANSA" but not "Hansa
        // 2". The casts are needed because tolower is undefined for negative values, which
        // accented letters have where char is signed.
        return std::equal(s.name.begin(), s.name.end(), typed.begin(), typed.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    if (const auto it = std::find_if(m_entries.begin(), m_entries.end(), same); it != m_entries.end()) {
        m_saved = SaveEntry(static_cast<int>(it - m_entries.begin()));
        return;
    }
    // SaveEntry works on rows, so the new name gets one at the end for the call. If the save is
    // refused the row goes again, and the list shows no save that was never asked for.
    m_entries.push_back({typed, 0, {}});
    m_saved = SaveEntry(static_cast<int>(m_entries.size()) - 1);
    if (!m_saved) m_entries.pop_back();
}

int CLoadSaveScreen::OnFrame() {
    const int result = Step();
    // The edit boxes share one mark that a box has the keys, and the game's
    // views take no keys and no clicks while it stands: a name box left
    // focused when the screen goes would leave the loaded or saved game
    // deaf.
    if (result != kScreenContinue && m_name.HasKeyFocus()) m_name.ClearKeyFocus();
    return result;
}

int CLoadSaveScreen::Step() {
    // Kept for OnKeyDown, which hands the key to the base class first and then needs to know
    // whether the name box had the focus before that.
    m_nameHadFocus = CKestrelEditBox::s_hasFocus && GetFocusChild() == &m_name;
    if (g_KeyState[kVkEscape] & (kKeyPressed | kKeyHeld)) {
        // Cleared so that the same key press does not also close the screen that comes next.
        g_KeyState[kVkEscape] = 0;
        FreeEntries();
        return kScreenBack;
    }
    if (m_mode == kLoadMode) {
        m_action.Enable(m_selected != -1);
        for (int list : {kSingleList, kCampaignList}) {
            CTextButton& b = m_kinds[static_cast<size_t>(list)];
            // Finds a button checked besides that of the current list. All are then unchecked and
            // the list changes, m_list being set before ListSaves reads it.
            if (!b.IsChecked() || list == m_list) continue;
            for (CTextButton& other : m_kinds) other.SetChecked(false);
            m_list = list;
            ListSaves();
            RefreshScrollbar();
            g_ScreenList.InvalidateRect(ListArea());
            g_ScreenList.InvalidateRect(kInfoRect);
            break;
        }
        // Repeated each frame, so a click on the button already chosen cannot leave both
        // unchecked.
        m_kinds[static_cast<size_t>(m_list)].SetChecked(true);
    } else {
        // Saving needs a typed name or a selected row to write over; either is enough.
        m_action.Enable(!(m_nameValue.GetText().empty() && m_selected == -1));
        // A save carries twelve letters: the field takes no more and says so.
        const bool full = m_name.IsVisible() && m_nameValue.GetText().size() >= kMaxSaveName;
        // The note's area is redrawn only when the state changes, not every frame while the field
        // is full.
        if (full != m_nameFull) {
            m_nameFull = full;
            g_ScreenList.InvalidateRect(FullNameNoteArea());
        }
    }
    m_listMoved = m_scroll.Update();
    if (m_back.WasClicked()) {
        // Puts the click away; the screen object is used for further runs, and the click would
        // otherwise still stand at the next look.
        m_back.SetState(kStateNeutral);
        m_scroll.m_scrollbar.RemoveFromScreen();
        FreeEntries();
        return kScreenBack;
    }
    // Handled before the load request below, so that a click on the button starts the load within
    // this call.
    if (m_action.WasClicked()) {
        m_action.SetState(kStateNeutral);
        ActOnAction();
    }
    if (m_delete.WasClicked()) {
        m_delete.SetState(kStateNeutral);
        if (AskBox("¿Seguro que quieres", "borrar esta partida?", CMessageParchment::kTwoButtons) == kScreenLeave) {
            DeleteEntry(m_selected);
            RefreshScrollbar();
            // The list is now one row shorter. Scrolled down, the view goes back by one row so
            // that it does not end in an empty line.
            if (m_scroll.GetFirstRow() > 0) m_scroll.m_scrollbar.ScrollBack(m_rowHeight);
            m_selected = -1;
            m_delete.SetVisible(false);
            g_ScreenList.InvalidateRect(kInfoRect);
            g_ScreenList.InvalidateRect(ListArea());
        }
    }
    // Set by the button or by a double click. The range test drops -1 and any row that has gone
    // since.
    if (m_loadRequest >= 0 && m_loadRequest < static_cast<int>(m_entries.size())) {
        ShowStartingNotice();
        // A copy, so that the text handed on does not depend on the list while the game starts.
        const std::string name = m_entries[static_cast<size_t>(m_loadRequest)].name;
        if (!StartLoadedGame(name, CurrentKind())) {
            // Without this the next frame would try the same save again.
            m_loadRequest = -1;
            TellLoadFailed();
            return kScreenContinue;
        }
        if (m_opener != kOpenerFree) return kScreenLeave;
        // Borrows the mark of a finished save: if the display mode cannot be set, control runs on
        // to the m_saved test below and the screen still leaves, since the game is already loaded.
        m_saved = true;
        CGameSettings& s = Settings();
        if (SwitchToDisplayMode(s.resolution, s.colourDepth)) {
            if (g_GameScreen) {
                g_GameScreen->LoadAccelerators();
                g_GameScreen->SetSize(g_ScreenWidth, g_ScreenHeight, 0);
                g_GameScreen->Invalidate();
            }
            g_GameOptions.resolution = s.resolution;
            g_GameOptions.colourDepth = s.colourDepth;
            return kScreenLeave;
        }
        // The mode was refused, so settings and options both fall back to 0 and keep agreeing with
        // each other.
        s.resolution = s.colourDepth = 0;
        g_GameOptions.resolution = g_GameOptions.colourDepth = 0;
    }
    m_loadRequest = -1;
    if (m_saved) {
        FreeEntries();
        return kScreenLeave;
    }
    if (m_listMoved) g_ScreenList.InvalidateRect(ListArea());
    return kScreenContinue;
}

int CLoadSaveScreen::OnKeyDown(int key, int repeat, int flags) {
    const int result = CScreen::OnKeyDown(key, repeat, flags);
    // Return in the name box works like the button, under the same condition. A save made here
    // sets m_saved, and the next Step leaves the screen.
    if (m_name.IsVisible() && m_nameHadFocus && key == kEditKeyReturn && m_mode == kSaveMode &&
        m_action.IsEnabled())
        ActOnAction();
    return result;
}

void CLoadSaveScreen::InvalidateRow(int row) {
    if (row < 0) return;
    const Rect area = ListArea();
    // With the list at 100, rows of 14, first row 3 and 4 pixels scrolled, row 5 starts at 100 +
    // 28 - 4 = 124. A row cut by the upper edge is redrawn from the edge on.
    const int y = area.top + (row - m_scroll.GetFirstRow()) * m_rowHeight - m_scroll.GetPixelOffset();
    g_ScreenList.InvalidateRect({area.left, std::max(y, area.top), area.right, y + m_rowHeight});
}

void CLoadSaveScreen::HandleMouseEvent(Point3 point, int code) {
    CScreen::HandleMouseEvent(point, code);
    const Rect area = ListArea();
    const int count = static_cast<int>(m_entries.size());
    // A list that does not fill its area ends below its last row: three rows of 14 take 42 pixels.
    // An empty one has no height, so no point lies inside it.
    const int bottom = count > VisibleRows() ? area.bottom : area.top + count * m_rowHeight;
    const bool inside = point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < bottom;
    if (!inside) {
        InvalidateRow(m_hovered);
        m_hovered = -1;
        // Moving off the list ends only the hover; it takes a left release outside to drop the
        // selection.
        if (code != kMouseLeftUp) return;
        auto over = [&point](const CDrawable& d) {
            Point3 at;
            d.GetOffset3(at);
            return d.IsVisible() && point.x >= at.x && point.x < at.x + d.GetWidth() && point.y >= at.y &&
                   point.y < at.y + d.GetHeight();
        };
        const CVQScrollbar& bar = m_scroll.m_scrollbar;
        const bool onBar = bar.IsVisible() && point.x >= area.right && point.x < area.right + bar.GetWidth() + 2 &&
                           point.y >= area.top && point.y < area.bottom;
        // These controls work with the selected row or scroll to it. Dropping the selection here
        // would take the row away before Step handles the click.
        if (onBar || over(m_action) || over(m_delete)) return;
        m_selected = -1;
        m_delete.SetVisible(false);
        g_ScreenList.InvalidateRect(area);
        g_ScreenList.InvalidateRect(kInfoRect);
        return;
    }
    const int row = (point.y - area.top) / m_rowHeight + m_scroll.GetFirstRow();
    if (row != m_hovered) {
        InvalidateRow(m_hovered);
        InvalidateRow(row);
        m_hovered = row;
    }
    if (code != kMouseLeftUp || m_hovered < 0 || m_hovered >= count) return;
    // Only releases on the list count towards its double click.
    if (!m_listClicks.Feed(code, GetGameClock()) || m_hovered != m_selected) {
        InvalidateRow(m_selected);
        InvalidateRow(m_hovered);
        g_ScreenList.InvalidateRect(kInfoRect);
        m_selected = m_hovered;
        m_delete.SetVisible(true);
        m_nameValue.SetText(m_entries[static_cast<size_t>(m_selected)].name);
        // The name box is there to type in only when saving.
        if (m_mode == kSaveMode) m_name.SetKeyFocus();
        // Fills the header from which DrawDetails shows the selected save.
        TheSession().ReadSaveHeader(m_entries[static_cast<size_t>(m_selected)].name, m_header, CurrentKind());
    } else if (m_mode == kLoadMode) {
        m_loadRequest = m_hovered;
    } else {
        m_saved = SaveEntry(m_hovered);
    }
}

// --- Drawing ------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> CLoadSaveScreen::DetailRows(const CGameSettings& h) {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("Año de inicio"_cp, std::to_string(h.startYear));
    rows.emplace_back("Nivel de dificultad", Pick(kDifficulties, h.difficulty));
    rows.emplace_back("Condiciones del objetivo", Pick(kGoals, h.goal));
    // The target has a line only when there is a goal. Its label is empty, so the value stands
    // below the goal's name.
    if (h.goal != 0)
        rows.emplace_back("", h.goalTarget == CGameSettings::kNoTimeLimit ? std::string("sin límite"_cp)
                                                                           : std::to_string(h.goalTarget));
    rows.emplace_back("Producción de la ciudad"_cp, h.standardProduction ? "Realista" : "Aleatoria");
    rows.emplace_back("Velocidad del juego", Pick(kSpeeds, h.gameSpeed));
    rows.emplace_back("Riqueza inicial", Pick(kWealth, h.startWealth));
    rows.emplace_back("Demanda de población"_cp, Pick(kDemand, h.populationDemand));
    char date[48];
    std::snprintf(date, sizeof date, "%i. %i. %i", h.saveDay, h.saveMonth, h.saveYear);
    rows.emplace_back("Fecha en la partida", date);
    // The name need not end in a zero byte: if it fills the array, find returns the end and the
    // whole array is taken.
    const auto end = std::find(h.homeTownName.begin(), h.homeTownName.end(), uint8_t{0});
    rows.emplace_back("Ciudad", std::string(h.homeTownName.begin(), end));
    // The rank is in the low seven bits, so 0x83 gives 3. A rank beyond the table leaves the value
    // empty.
    const int rank = h.playerFlags & 0x7F;
    rows.emplace_back("Estatus social", rank < int(kRankTitles.size()) ? std::string(RankTitle(rank)) : std::string());
    return rows;
}

void CLoadSaveScreen::DrawDetails(RenderTarget frame, Point3 at) {
    CRDXFont& font = GetFont(kListFont);
    const bool load = m_mode == kLoadMode;
    // The colour stays set after this method; Draw saves the previous one and restores it.
    rdx_SetConstantColor(kWhite);
    font.DrawText(frame, at.x + 212, at.y + (load ? 50 : 130), "Detalles de la partida", 3);
    int y = load ? 107 : 187;
    for (const auto& [label, value] : DetailRows(m_header)) {
        font.DrawText(frame, at.x + 212, at.y + y, label, 2);
        font.DrawText(frame, at.x + 222, at.y + y, value, 1);
        y += font.GetHeight() + 3;
    }
}

void CLoadSaveScreen::Draw(RenderTarget frame, Point3 origin) {
    Point3 pos, size;
    GetPos3(pos);
    GetSize3(size);
    const Point3 at = origin + pos;
    const RdxRect clip{at.x, at.y, at.x + size.x, at.y + size.y};
    // Leaves before target and colour are touched, so there is nothing to restore on this path.
    if (!IsVisible() || !rdx_IsRectInClippingRegion(&clip)) return;
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    const bool load = m_mode == kLoadMode;
    (load ? m_loadBackground : m_saveBackground).Draw(frame, at);
    if (load) DrawShadowedText(frame, at.x + 586, at.y + 27, "Cargar partida", 3);
    else DrawShadowedText(frame, at.x + 757, at.y + 27, "Guardar partida", 2);
    if (m_selected >= 0) DrawDetails(frame, at);

    CRDXFont& font = GetFont(kListFont);
    rdx_SetConstantColor(kWhite);
    if (load) {
        const CTextButton& first = m_kinds[kSingleList];
        const int half = first.GetHeight() / 2;
        if (m_opener == kOpenerFree)
            font.DrawText(frame, at.x + 206, at.y + first.GetOffsetY() - half - 4, "Tipo de partida", 3);
        else
            font.DrawText(frame, at.x + 206, at.y + first.GetOffsetY() - half, "Partida varios jugadores", 3);
    }
    if (!load && m_nameFull) {
        rdx_SetConstantColor(kWhite);
        const Rect note = FullNameNoteArea();
        font.DrawText(frame, at.x + note.left, at.y + note.top, kFullNameNote, 1);
    }
    const Rect area = ListArea();
    const Rect areaOnScreen{at.x + area.left, at.y + area.top, at.x + area.right + kDateColumn, at.y + area.bottom};
    const int count = static_cast<int>(m_entries.size());
    // Scrolled by 4 pixels, the first row starts 4 above the area; the rectangle handed to
    // DrawTextRect is there to keep such partial rows inside the list.
    int y = area.top - m_scroll.GetPixelOffset();
    for (int row = m_scroll.GetFirstRow(); row < count && y < area.bottom; ++row, y += m_rowHeight) {
        // The selected row keeps its colour even under the mouse.
        rdx_SetConstantColor(row == m_selected ? kChosen : row == m_hovered ? kLit : kWhite);
        const SaveSlot& e = m_entries[static_cast<size_t>(row)];
        // A name too wide for its column is cut with a sign, off the date.
        const std::string name = FitTextWidth(DefaultTextMetrics(), kListFont, e.name, kNameColumn - kColumnGap);
        font.DrawTextRect(frame, at.x + area.left, at.y + y, areaOnScreen, name, 1);
        font.DrawTextRect(frame, at.x + area.left + kNameColumn, at.y + y, areaOnScreen, e.date, 1);
    }
    const uint8_t type = Settings().gameType;
    // When loading, an empty list says so in any case; when saving, only in a single-player or
    // campaign game.
    if (count == 0 && (load || type == CGameSettings::kSinglePlayer || type == CGameSettings::kCampaign)) {
        rdx_SetConstantColor(kWhite);
        font.DrawText(frame, at.x + area.left, at.y + area.top, "(No hay partidas guardadas)", 1);
    }
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
    // The children come last, so that buttons, name box and notice lie on top of the board and the
    // list.
    CScreen::Draw(frame, origin);
}

// --- Registration -------------------------------------------------------------

void RegisterLoadSaveScreen() {
    // Gives the front end its three ways in: making the screen, preparing it for loading with a
    // free choice of list, and starting a save by name without running the screen. The casts rely
    // on the front end handing back a screen that this create made.
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CLoadSaveScreen>()); };
    kind.prepare = [](CScreen& screen) { static_cast<CLoadSaveScreen&>(screen).Prepare(CLoadSaveScreen::kLoadMode, false, 0); };
    kind.startLoadedGame = [](CScreen& screen, std::string_view name, uint8_t saveKind) {
        return static_cast<CLoadSaveScreen&>(screen).StartLoadedGame(name, saveKind);
    };
    RegisterFrontEndScreen(FrontEndScreen::LoadSave, std::move(kind));
}

} // namespace velmora
