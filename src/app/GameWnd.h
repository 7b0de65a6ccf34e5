#pragma once
// The application's main window: start-up in its fixed order, the outer
// loop, and shutdown in its fixed order (safe after any partial start).

#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/CommandLine.h"
#include "ui/FrontEnd.h"
#include "ui/GameScreenBase.h"
#include "app/MainMenuScreen.h"
#include "parchments/GoodsDisplayOrder.h"
#include "platform/base/System.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// The intro films' outside player: a program of the working folder, waited
// for at most this long.
inline constexpr uint32_t kIntroTimeLimitMs = 10 * 60 * 1000;

class CGameWnd : public CRDXWnd {
public:
    static constexpr const char* kTitle = "Velmora - Marvantia";

    CGameWnd();
    ~CGameWnd() override;

    bool Init(std::string_view commandLine);
    bool Shutdown();
    bool LoadFonts();
    // The outer loop between the menus and a running game; returns 0.
    int Run() override;

    const CommandLine& GetCommandLine() const { return ProgramCommandLine(); }
    CMainMenuScreen& GetMainMenu() { return m_mainMenu; }

private:
    void PlayIntro();
    void SetWindowIcon();
    // One pass of the outer loop; false when the program is to end.
    bool RunPass();
    // Puts the options in force for the game about to run.
    void ApplyOptions();

    CMainMenuScreen m_mainMenu;
    bool m_timerPeriod = false;
    bool m_boxHandlerInstalled = false;
    MessageBoxHandler m_previousBoxHandler;
};

extern CGameWnd theMainWindow;

// Makes the one game screen at start-up.
std::unique_ptr<CGameScreenBase> CreateGameScreen();

// How the main window's mode is switched (the graphics start-up's switch;
// non-zero on success).
using ModeSwitch = int (*)(void* window, const CDisplayConfig& config);
// Switches the main window to the mode of the two indices; the display
// configuration follows on success. False when the switch failed: the mode
// in force stays.
bool SwitchToDisplayMode(int resolution, int colourDepth, ModeSwitch modeSwitch = nullptr);
// Before a game: puts the options' mode in force unless both indices are 0.
// A failed switch is reported in a box and both indices fall back to 0.
void ApplyDisplayOptions(CGameOptions& options, ModeSwitch modeSwitch = nullptr);

// The window's icon, a picture of the data set.
inline constexpr const char* kWindowIconFile = "textures/interface/icon.png";
// The mode switch that failed before a game.
inline constexpr const char* kBadModeText = "Der eingestellte Grafikmodus ist ungültig. Bitte starten Sie RODEZIV erneut!";
inline constexpr const char* kBadModeCaption = "Fehler beim Start von Velmora";

} // namespace velmora
