#include "app/MainMenuScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "parchments/MessageParchment.h"

#include <string_view>

namespace velmora {

CMainMenuScreen* g_MainMenu = nullptr;

namespace {

constexpr int kMenuTexList = 1;
constexpr int kPressSample = 8000;
constexpr int kLetterSample = 6000;
constexpr int kCentrePan = 64;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr const char* kSoundScript = "./scripts/sound.ini";
constexpr const char* kHomeTownScript = "./scripts/Stadtauswahl.ini";

// The screen each entry opens (the quit entry opens none).
constexpr FrontEndScreen kEntryScreens[CMainMenuScreen::kQuit] = {
    FrontEndScreen::Tutorial, FrontEndScreen::Campaign, FrontEndScreen::NewGame, FrontEndScreen::Lobby,
    FrontEndScreen::LoadSave, FrontEndScreen::Options,  FrontEndScreen::Credits};

// The entries' names as the menu's picture writes them, for the notice of
// an entry whose screen the program does not have.
constexpr std::string_view kEntryNames[CMainMenuScreen::kQuit] = {
    "Tutorial"_cp, "Campañas"_cp, "Nueva partida"_cp, "Multijugador"_cp,
    "Cargar partida"_cp, "Opciones"_cp, "Créditos"_cp};

// A click that opened nothing would look like a menu that does not answer:
// the player is told that the entry is not there yet.
void SayNotAvailable(int entry) {
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    if (!box) return;
    box->Setup(std::string(kEntryNames[entry]), std::string("aún no está disponible."_cp),
               CMessageParchment::kOneButton);
    box->RunModal();
}

} // namespace

CMainMenuScreen::CMainMenuScreen() : CScreen("CMainMenuScreen") {}

CMainMenuScreen::~CMainMenuScreen() { Release(); }

void CMainMenuScreen::Release() {
    Leave();
    // The screens the menu made go in the order they were made; the ones
    // it did not make keep their pointers.
    for (int i = 0; i < kFrontEndScreenCount; ++i) {
        auto& owned = m_screens[static_cast<size_t>(i)];
        if (!owned) continue;
        const auto which = static_cast<FrontEndScreen>(i);
        if (GetFrontEndScreen(which) == owned.get()) SetFrontEndScreen(which, nullptr);
        owned.reset();
    }
    m_mask = nullptr;
    m_highlights = nullptr;
    if (g_MainMenu == this) g_MainMenu = nullptr;
    SetMarkupSymbols(0, 0, 0);
}

bool CMainMenuScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    m_pending = kNoPending;
    SetTag(kMenuTexList);
    g_MainMenu = this;

    if (g_SoundManager) {
        g_SoundManager->LoadSoundList(kSoundScript, kPressSample);
        g_SoundManager->LoadSoundList(kSoundScript, kLetterSample);
    }

    g_ResourceTable.LoadTexList(file, kMenuTexList);
    LoadMarkupSymbols();
    m_mask = g_ResourceTable.FindByID(kMaskResource);
    m_highlights = g_ResourceTable.FindByID(kHighlightResource);

    m_background.Load(file, 0);

    m_titleMusic = g_ScriptCache.GetString("Hauptmenu", "Titel0", "", "scripts/sound.ini");
    if (m_titleMusic.empty()) rdx_MessageBox("Musik fehlt");

    bool optionsLoaded = true;
    MakeFrontEndScreens(file, optionsLoaded);
    return loaded && optionsLoaded;
}

void CMainMenuScreen::MakeFrontEndScreens(const std::string& file, bool& optionsLoaded) {
    for (int i = 0; i < kFrontEndScreenCount; ++i) {
        const auto which = static_cast<FrontEndScreen>(i);
        const FrontEndScreenKind* kind = GetFrontEndScreenKind(which);
        // Screens after the lobby are made only once for the whole run.
        if (!kind || (which > FrontEndScreen::Lobby && GetFrontEndScreen(which))) continue;
        auto& owned = m_screens[static_cast<size_t>(i)];
        if (owned && GetFrontEndScreen(which) == owned.get()) SetFrontEndScreen(which, nullptr);
        owned = kind->create();
        if (!owned) continue;  // a screen that cannot be made stays away
        SetFrontEndScreen(which, owned.get());
        // The home-town screen has a script of its own; the others share
        // the menu's unless their kind names one.
        std::string script = kind->scriptFile;
        if (script.empty()) script = which == FrontEndScreen::HomeTown ? kHomeTownScript : file;
        const bool ok = owned->Load(script, 0);
        if (which == FrontEndScreen::Options) optionsLoaded = ok;
    }
}

void CMainMenuScreen::Enter() {
    Activate();
    m_chosen = false;
    m_selected = kNoEntry;
    if (g_SoundManager && !m_titleMusic.empty())
        g_SoundManager->PlayMusic(m_titleMusic.c_str(), 100, true, true, true);
    if (m_highlights && m_highlights->IsLoaded()) rdx_PrefetchTexture(m_highlights->GetTexture());
    if (!m_lockedMask && m_mask && m_mask->IsLoaded()) {
        m_maskPixels = {};
        if (rdx_LockTexture(m_mask->GetTexture(), &m_maskPixels, kRdxLockRead)) m_lockedMask = m_mask->GetTexture();
        else m_maskPixels = {};
    }
}

void CMainMenuScreen::Leave() {
    if (m_lockedMask) rdx_UnlockTexture(m_lockedMask);
    m_lockedMask = 0;
    m_maskPixels = {};
}

int CMainMenuScreen::EntryAt(Point3 point) const {
    // The mask holds an entry number per pixel of the menu; values of 8 and
    // above mean no entry. It is read within its own size and row pitch,
    // whatever size the picture has.
    Point3 pos;
    GetPos3(pos);
    const int x = point.x - pos.x, y = point.y - pos.y;
    const RdxLockInfo& m = m_maskPixels;
    if (!m.pixels || x < 0 || y < 0 || x >= m.width || y >= m.height || m.pitch <= 0) return kNoEntry;
    const auto* row = static_cast<const uint8_t*>(m.pixels) + static_cast<size_t>(y) * static_cast<size_t>(m.pitch);
    uint8_t value = 0;
    if (m.bitsPerPixel == 8) value = row[x];
    else if (m.bitsPerPixel == 32) value = static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] & 0xFF);
    else return kNoEntry;
    return value < kEntryCount ? value : kNoEntry;
}

void CMainMenuScreen::InvalidateArea() {
    Point3 pos;
    GetPos3(pos);
    g_ScreenList.InvalidateRect({pos.x, pos.y + kAreaTop, pos.x + kAreaRight, g_ScreenHeight});
}

void CMainMenuScreen::HandleMouseEvent(Point3 point, int code) {
    Point3 pos;
    GetPos3(pos);
    const int x = point.x - pos.x, y = point.y - pos.y;
    const uint32_t now = GetGameClock();
    if (x < kAreaRight && y > kAreaTop) {
        if (m_selected < kEntryCount) m_fadeOut[static_cast<size_t>(m_selected)] = now + kFadeMs;
        m_selected = EntryAt(point);
        InvalidateArea();
        if (code == kMouseLeftDown && !m_pressed && m_selected < kEntryCount) {
            PlayPressSound();
            m_pressed = true;
            m_pressedEntry = m_selected;
        }
        if (code == kMouseLeftUp && m_selected < kEntryCount && m_selected == m_pressedEntry) {
            m_chosen = true;
            m_pressed = false;
        }
    } else if (m_selected < kEntryCount) {
        m_fadeOut[static_cast<size_t>(m_selected)] = now + kFadeMs;
        m_selected = kNoEntry;
        InvalidateArea();
    }
    if (code == kMouseRightDown) m_selected = kNoEntry;
    if (code == kMouseLeftUp) m_pressed = false;
}

void CMainMenuScreen::PlayPressSound() {
    if (g_SoundManager) g_SoundManager->PlaySample(kPressSample, false, false, -1, kCentrePan, false, false);
}

uint32_t CMainMenuScreen::FadeAlpha(uint32_t fadeOut, uint32_t now) {
    if (fadeOut <= now) return 0;
    return ((fadeOut - now) * 255 / kFadeMs) % 256;
}

void CMainMenuScreen::DrawHighlight(int entry, Point3 at) {
    int texture = 0;
    FrameRect rect;
    // A frame the picture does not hold is not drawn.
    if (!m_highlights || !m_highlights->GetFrame(entry, &texture, rect)) return;
    const int previous = rdx_SetRenderSource(texture);
    const Point3 p = kEntryPos[static_cast<size_t>(entry)];
    rdx_DrawBitmapRect(rect.x, rect.y, at.x + p.x, at.y + p.y, rect.width, rect.height);
    rdx_SetRenderSource(previous);
}

void CMainMenuScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    const Point3 at = *drawnAt;

    m_background.Draw(frame, origin);
    const int previousDest = rdx_SetRenderDest(frame);
    rdx_SetTextMode(kTextRight);
    rdx_SetFont(GetGlobalFontFace(2));
    rdx_SetConstantColor(kWhite);
    rdx_DrawText(at.x + 780, at.y + 570, kVersionText);

    if (m_selected < kEntryCount) DrawHighlight(m_selected, at);
    const uint32_t now = GetGameClock();
    for (int i = 0; i < kEntryCount; ++i) {
        const uint32_t alpha = FadeAlpha(m_fadeOut[static_cast<size_t>(i)], now);
        if (alpha == 0) continue;
        rdx_SetConstantColor(alpha << 24 | (kWhite & 0xFFFFFF));
        DrawHighlight(i, at);
    }
    rdx_SetConstantColor(kWhite);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

int CMainMenuScreen::OnFrame() {
    // Escape does nothing on the title screen.
    g_KeyState[kVkEscape] = 0;
    // The area is redrawn while a highlight fades, and once more when the
    // last fade has ended, so that no trace of it stays on the screen.
    const uint32_t now = GetGameClock();
    bool fading = false;
    for (uint32_t fade : m_fadeOut) fading = fading || fade > now;
    if (fading || m_wasFading) InvalidateArea();
    m_wasFading = fading;
    if (!m_chosen && m_pending == kNoPending) return kScreenContinue;
    if (m_pending != kNoPending) {
        m_selected = m_pending;
        m_pending = kNoPending;
    }
    if (m_selected == kQuit) return kScreenQuit;
    if (m_selected >= 0 && m_selected < kQuit) return RunEntry(m_selected);
    m_selected = kNoEntry;
    m_chosen = false;
    return kScreenContinue;
}

int CMainMenuScreen::RunEntry(int entry) {
    const FrontEndScreen which = kEntryScreens[entry];
    CScreen* screen = GetFrontEndScreen(which);
    const FrontEndScreenKind* kind = GetFrontEndScreenKind(which);
    auto backToMenu = [this] {
        m_selected = kNoEntry;
        m_chosen = false;
        return kScreenContinue;
    };
    // An entry whose screen the program does not have yet opens nothing
    // but a notice that says so.
    if (!screen) {
        SayNotAvailable(entry);
        return backToMenu();
    }

    g_ScreenList.AddScreen(screen);
    screen->Enable(false);
    g_ScreenList.RemoveScreen(this);
    if (kind && kind->prepare) kind->prepare(*screen);
    screen->Enable(true);
    const int result = screen->Loop();
    if (result == kScreenBack || entry == kOptions || entry == kCredits) {
        g_ScreenList.AddScreen(this);
        g_ScreenList.RemoveScreen(screen);
        return backToMenu();
    }
    switch (entry) {
    case kTutorial:
    case kCampaign:
        // After the game the menu opens the same choice again at once.
        m_pending = entry;
        return kScreenLeave;
    case kLoadGame: g_ScreenList.RemoveScreen(screen); return kScreenLeave;
    default: return kScreenLeave;
    }
}

} // namespace velmora
