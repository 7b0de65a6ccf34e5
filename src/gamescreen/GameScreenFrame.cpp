// The game screen's frame: Update runs the session loop, so the game
// advances only while the game screen (or a screen that stands in for it)
// is on top; OnFrame hands over to the fast-forward, options and game-over
// screens and keeps the tickers current.
#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "ui/Matcher.h"
#include "ui/ScreenSizes.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "parchments/MessageParchment.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <SDL.h>

#include <cstring>

namespace velmora {

namespace {

constexpr int kVkF5 = kVkF1 + 4;
constexpr int kVkF6 = kVkF1 + 5;
constexpr int kVkF7 = kVkF1 + 6;
constexpr int kVkF8 = kVkF1 + 7;
constexpr int kVkF12 = kVkF1 + 11;
constexpr uint32_t kTopBarTextColour = 0xFF000000u;

void ClearKeyTable() { std::memset(g_KeyState, 0, sizeof g_KeyState); }

// The selection buttons step backwards with Caps Lock on or Shift held.
bool SelectBackwards() { return (SDL_GetModState() & (KMOD_SHIFT | KMOD_CAPS)) != 0; }

// The mode of the options' two indices: the screen size of this build's
// table and the colour depth.
CDisplayConfig ModeOf(int resolution, int colourDepth) {
    return DisplayModeOf(g_DisplayConfig, resolution, colourDepth);
}

bool SwitchDisplay(const CDisplayConfig& mode) {
    // The mode in force needs no switch.
    if (mode.width == g_DisplayConfig.width && mode.height == g_DisplayConfig.height &&
        mode.colorDepth == g_DisplayConfig.colorDepth)
        return true;
    if (!SwitchScreenMode(GetMainWindow() ? GetMainWindow()->GetSDLWindow() : nullptr, mode)) return false;
    g_DisplayConfig.width = mode.width;
    g_DisplayConfig.height = mode.height;
    g_DisplayConfig.colorDepth = mode.colorDepth;
    return true;
}

void TellMatcherOfLostConnection() { SendToMatcher("EXIT", 1); }

void ReportLostConnection() {
    if (auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox))) {
        box->Setup(std::string("La conexión al servidor"_cp), std::string("ha sido interrumpida."_cp),
                   CMessageParchment::kOneButton);
        box->RunModal();
    }
    TellMatcherOfLostConnection();
}

// The options screen prepares itself for the running game: the display it
// is drawn for and its load, save and abandon buttons.
void PrepareOptionsForGame(CScreen& options) {
    if (const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::Options); kind && kind->prepare)
        kind->prepare(options);
}

void StartGameOverScreen(CScreen& gameOver, uint8_t reason, uint8_t merchant) {
    if (const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::GameOver); kind && kind->startGameOver)
        kind->startGameOver(gameOver, reason != 0, merchant);
}

} // namespace

bool CGameScreen::KeyOrButton(int button, int key) {
    CKestrelButton& b = m_Buttons[static_cast<size_t>(button)];
    if (!b.WasClicked() && !(b.IsEnabled() && QueryKey(key))) return false;
    g_KeyState[key] = 0;
    return true;
}

void CGameScreen::Update() {
    if (!m_Running) {
        CScreen::Update();
        return;
    }
    CGameSession& session = TheSession();
    // A client whose network session ended.
    if (session.modeFlags == 0 && m_ClientGame) {
        m_ClientGame = 0;
        ReportLostConnection();
    }
    HandleBattleOrderButtons();
    // The marks of what changed are the views' of this frame; then
    // the game advances.
    session.ClearShipChangeFlags();
    session.ProcessCommands(GetGameClock());
    // Selections and the view switches; the first that fires acts.
    const bool backwards = SelectBackwards();
    if (m_Buttons[kShipsInPortBtn].WasClicked()) {
        SelectNextShipInPort(backwards);
    } else if (m_Buttons[kShipsAtSeaBtn].WasClicked()) {
        SelectNextSailingShip(backwards);
    } else if (m_Buttons[kConvoysInPortBtn].WasClicked()) {
        SelectNextConvoyInPort(backwards);
    } else if (m_Buttons[kConvoysAtSeaBtn].WasClicked()) {
        SelectNextSailingConvoy(backwards);
    } else if (KeyOrButton(kSeaTownBtn, kVkF5)) {
        // The chart takes the town view's place, and gives it back.
        if (m_ViewMode == kTownMode) {
            ShowSeaChartInsteadOfTown();
            SetSeaChartView();
        } else {
            ShowTownInsteadOfSeaChart();
            SetTownView(m_Town);
        }
    } else if (KeyOrButton(kLeaveTownBtn, kVkF8)) {
        ShowSeaChartInsteadOfTown();
    }
    CScreen::Update();
}

int CGameScreen::OnFrame() {
    if (!m_Running) return kScreenBack;
    CGameSession& session = TheSession();
    // The news icon goes when its time is up or it is pressed.
    if (m_NewsIcon.IsVisible() && (m_NewsIconUntil <= GetGameClock() || m_NewsIcon.GetState() == kStatePressed))
        HideNewsIcon();
    // Fast time runs on its own screen.
    if (session.timeMode == kTimeFast && FindWindow<CFastForwardScreen>()) {
        CloseEventWindow();
        if (m_EndGameRequested || m_GameOverContinue) ShowGameOver();
        if (m_EndGameRequested) return kScreenLeave;
        m_GameOverContinue = 0;
        m_DayTurnPlaying = 0;
        ClearNews();
        CloseAllPopups();
        HandOverToFastForward();
        Update();
        RedrawAfterFastForward();
    }
    // The options screen.
    if (m_Buttons[kOptionsBtn].WasClicked() || m_OptionsRequested) {
        m_OptionsRequested = 0;
        if (HandOverToOptions() == kScreenLeave) return kScreenLeave;
    }
    // The game is over.
    if (m_GameOverContinue || m_EndGameRequested) ShowGameOver();
    if (m_EndGameRequested) return kScreenLeave;
    UpdateMusic();
    ShowNextQueuedEvent();
    if (m_Buttons[kCitizensBtn].WasClicked())
        OpenCitizensParchment();
    else if (m_Buttons[kHousesBtn].WasClicked())
        ToggleFogMode();
    UpdateTopBar();
    RefreshModeNumbers();
    UpdateBattleButtons();
    UpdateCommandButtons();
    // A new speed is announced (the first frame always announces one).
    if (m_ShownSpeed != static_cast<int32_t>(session.msPerTick)) {
        m_ShownSpeed = static_cast<int32_t>(session.msPerTick);
        AnnounceGameSpeed();
    }
    ExpireNewsLine();
    ExpireTickerLine();
    return kScreenContinue;
}

void CGameScreen::Draw(RenderTarget frame, Point3 origin) {
    // The panels right of the view have gaps no piece covers (the sea
    // overview's place inside its frame, the edge beside the side menus):
    // ground them first, or the screen before the game shows through.
    if (m_Running && IsVisible() && m_ViewWidth < g_ScreenWidth) {
        const int oldDest = rdx_SetRenderDest(frame);
        const uint32_t oldColour = rdx_GetConstantColor();
        const int oldBlend = rdx_SetBlendMode(1);
        rdx_SetConstantColor(kPanelGround);
        rdx_FillSolidRect(origin.x + m_ViewWidth, origin.y, g_ScreenWidth - m_ViewWidth, g_ScreenHeight);
        rdx_SetBlendMode(oldBlend);
        rdx_SetConstantColor(oldColour);
        rdx_SetRenderDest(oldDest);
    }
    CScreen::Draw(frame, origin);
    if (!m_Running || !IsVisible()) return;
    // The bar's texts and the tickers are drawn after the windows: they
    // leave out every open parchment, as the views do, so that no text
    // shows through the trade window.
    const int frameClipper = GetScreenClipper();
    const int clipMode = rdx_Get2dClippingMode();
    const int clipper = rdx_GetRectClipper();
    const int previousClipper = rdx_SetActiveClipper(clipper);
    if (frameClipper && (clipMode & kRdxClipRegion)) {
        rdx_CopyClipper(clipper, frameClipper);
    } else {
        rdx_ResetClipper();
        rdx_AddClipRect_4i(0, 0, g_ScreenWidth, g_ScreenHeight);
    }
    rdx_Set2dClippingMode(clipMode | kRdxClipRegion);
    CParchmentBase::ExcludeAllFromClip();
    // The bar's font writes in the constant colour: black, whatever the
    // windows drew with last (an event window left the texts dim).
    const uint32_t oldColour = rdx_SetConstantColor(kTopBarTextColour);
    DrawTopBar(frame);
    DrawTickers(frame);
    rdx_SetConstantColor(oldColour);
    rdx_Set2dClippingMode(clipMode);
    rdx_SetActiveClipper(previousClipper);
    rdx_FreeClipper(clipper);
}

void CGameScreen::UpdateCommandButtons() {
    if (KeyOrButton(kShipListBtn, kVkF6)) {
        OpenFleetList();
    } else if (KeyOrButton(kMessagesBtn, kVkF7)) {
        ShowFirstUnreadLetter();
    } else if (m_MoneyAnim && m_MoneyAnim->WasClicked()) {
        OpenStatistics();
    } else if (m_DateAnim && m_DateAnim->WasClicked()) {
        ShowChronicle();
    } else if (KeyOrButton(kFastForwardBtn, kVkF12)) {
        ClearKeyTable();
        TheSession().QueueCommand(CGameCommand(kSetTimeParams, kKeep, kKeep, static_cast<int32_t>(kTimeFast), kKeep));
    } else if (m_Buttons[kNextPlayerBtn].WasClicked()) {
        CloseAllPopups();
        ClearKeyTable();
        GameView().ShowNextPendingNotification();
    } else if (m_Buttons[kBuildBtn].WasClicked()) {
        OpenBuildMenu();
    } else if (m_Buttons[kSelectAllBtn].WasClicked()) {
        SelectBattleShips();
    }
}

int CGameScreen::HandOverToOptions() {
    CScreen* options = GetFrontEndScreen(FrontEndScreen::Options);
    if (!options) return kScreenContinue;
    if (g_SoundManager) {
        g_SoundManager->StopAllSamples();
        g_SoundManager->StopTitleMusic();
    }
    m_DayTurnPlaying = 0;
    ClearKeyTable();
    CloseAllPopups();

    g_ScreenList.AddScreen(options);
    g_ScreenList.RemoveScreen(this);
    PrepareOptionsForGame(*options);
    const int result = options->Loop();
    if (result == kScreenQuit) {
        // The player leaves the game from the options; the display stays.
        g_ScreenList.RemoveScreen(options);
        m_Buttons[kOptionsBtn].SetState(kStateNeutral);
        return kScreenLeave;
    }
    CGameSettings& settings = TheSession().EditSettings();
    const CDisplayConfig mode = ModeOf(settings.resolution, settings.colourDepth);
    if (SwitchDisplay(mode)) {
        LayoutFrame();
        SetSize(mode.width, mode.height, 0);
        Invalidate();
    } else {
        settings.resolution = 0;
        settings.colourDepth = 0;
    }
    g_ScreenList.AddScreen(this);
    g_ScreenList.RemoveScreen(options);
    m_Buttons[kOptionsBtn].SetState(kStateNeutral);
    EnableToolTips(settings.tooltips != 0);
    UpdateToolTip(true);
    // The game advances in this frame too.
    Update();
    return kScreenContinue;
}

void CGameScreen::ShowGameOver() {
    m_DayTurnPlaying = 0;
    ClearKeyTable();
    CloseAllPopups();
    CScreen* over = GetFrontEndScreen(FrontEndScreen::GameOver);
    if (over) {
        g_ScreenList.AddScreen(over);
        g_ScreenList.RemoveScreen(this);
        StartGameOverScreen(*over, m_GameOverReason, m_GameOverMerchant);
        if (SwitchDisplay(ModeOf(0, 0))) {
            over->SetSize(g_DisplayConfig.width, g_DisplayConfig.height, 0);
            over->Invalidate();
        }
        over->Loop();
        g_ScreenList.AddScreen(this);
        g_ScreenList.RemoveScreen(over);
        // Going on playing restores the options' mode; the end of the game
        // keeps 800 x 600.
        const CGameSettings& settings = TheSession().State().settings;
        const CDisplayConfig mode =
            m_GameOverContinue ? ModeOf(settings.resolution, settings.colourDepth) : ModeOf(0, 0);
        if (SwitchDisplay(mode)) {
            SetSize(mode.width, mode.height, 0);
            Invalidate();
        }
    }
    m_GameOverContinue = 0;
    EnableToolTips(TheSession().State().settings.tooltips != 0);
    UpdateToolTip(true);
}

} // namespace velmora
