#pragma once
// The application's main window: start-up in its fixed order, the outer
// loop, and shutdown in its fixed order (safe after any partial start).

#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/FrontEnd.h"
#include "app/MainMenuScreen.h"
#include "parchments/GoodsDisplayOrder.h"
#include "platform/base/System.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// Network start modes of the command line.
inline constexpr int kNetworkNone = 0;
inline constexpr int kNetworkHost = 1;
inline constexpr int kNetworkJoin = 2;

struct CommandLine {
    int networkMode = kNetworkNone;
    uint32_t serverAddress = 0;  // the first number of the dotted form in the lowest byte
    std::string playerName;      // at most 12 characters
    int maxPlayers = 8;
    bool noResCheck = false;
    bool noIntro = false;
    bool lowIntro = false;
};
// Reads the switches from the argument part of the command line.
CommandLine ParseCommandLine(std::string_view text);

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

    const CommandLine& GetCommandLine() const { return m_commandLine; }
    int GetNetworkMode() const { return m_commandLine.networkMode; }
    CMainMenuScreen& GetMainMenu() { return m_mainMenu; }

private:
    void PlayIntro();
    void SetWindowIcon();
    // One pass of the outer loop; false when the program is to end.
    bool RunPass();
    // Puts the options in force for the game about to run.
    void ApplyOptions();

    CMainMenuScreen m_mainMenu;
    CommandLine m_commandLine;
    bool m_timerPeriod = false;
    bool m_boxHandlerInstalled = false;
    MessageBoxHandler m_previousBoxHandler;
};

extern CGameWnd theMainWindow;

// What the front end and the outer loop ask of the game screen besides
// being a screen: set a new or loaded game up on it (its windows, and the
// screen put on the screen list), show a town in its town view as the game
// starts, fit its panels to the screen width and read its key map before a
// game, and tear the game down after it. The game screen
// (gamescreen/GameScreen.h) derives from it.
class CGameScreenBase : public CScreen {
public:
    CGameScreenBase() : CScreen("CGameScreen") {}
    virtual bool Init(const std::string& /*script*/, unsigned /*section*/) { return true; }
    virtual void ShowTown(uint8_t /*town*/, bool /*force*/, bool /*startMusic*/, bool /*townMode*/, bool /*centre*/) {}
    virtual void LoadAccelerators() {}
    virtual void EndGame() {}
    // A loaded game's screen is built when none runs, else reset.
    virtual bool IsBuilt() const { return false; }
    virtual void ResetState() {}
};

// Selects the local merchant's ship group `group`, as the digit keys do.
void SelectShipGroup(int group);

// The one game screen (start-up to shutdown).
extern std::unique_ptr<CGameScreenBase> g_GameScreen;
std::unique_ptr<CGameScreenBase> CreateGameScreen();

// The display configuration `current` with the screen size of a resolution
// index and the depth of a colour-depth index (0 16 bits, 1 32 bits); an
// index outside its table keeps that part of `current`.
CDisplayConfig DisplayModeOf(const CDisplayConfig& current, int resolution, int colourDepth);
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
