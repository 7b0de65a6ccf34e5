#pragma once
// The application's main window: start-up in its fixed order, the outer
// loop, and shutdown in its fixed order (safe after any partial start).

#include "2DLib/RDXWnd.h"
#include "platform/base/System.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class CScreen;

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

// The 24 goods in display order: ordinary goods, then weapons, each group
// sorted by the bytes of their names.
extern std::array<uint8_t, 24> GoodsDisplayOrder;
void SortGoodsDisplayOrder();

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
    int Run() override;

    const CommandLine& GetCommandLine() const { return m_commandLine; }
    int GetNetworkMode() const { return m_commandLine.networkMode; }

private:
    void PlayIntro();

    CommandLine m_commandLine;
    bool m_timerPeriod = false;
    bool m_boxHandlerInstalled = false;
    MessageBoxHandler m_previousBoxHandler;
};

extern CGameWnd theMainWindow;

// The one game screen (start-up to shutdown).
extern std::unique_ptr<CScreen> g_GameScreen;
// Makes the game screen; until the game screen is built a placeholder
// screen of that name stands in for it.
std::unique_ptr<CScreen> CreateGameScreen();

} // namespace velmora
