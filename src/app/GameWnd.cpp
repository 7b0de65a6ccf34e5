/*
 * Runs the program around the game: Init brings up display, window, archives, fonts and the game
 * screen in an order where each step builds on earlier ones, and Shutdown takes them down. Run
 * loads the main menu and repeats RunPass, which goes from menu or network lobby to one game and
 * back, until a quit is seen. The options chosen in the menu live in a global; between menu and
 * game they are applied to the display and copied into the session's settings. The display
 * configuration is shared as well and changes only after a mode switch has worked.
 */
#include "app/GameWnd.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/VideoDriver.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "ui/FrontEnd.h"
#include "ui/Matcher.h"
#include "ui/ScreenSizes.h"
#include "app/VelmoraApp.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "debug/DebugWnd.h"
#include "gamescreen/GameScreen.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "ships/SeaNavigator.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace velmora {

CGameWnd theMainWindow;

namespace {

constexpr const char* kNoTestResults =
    "Por favor, accede a \"Inicio > Todos los programas > Velmora - Marvantia > Configuración gráfica\" para "
    "comprobar el rendimiento de tu tarjeta de vídeo antes de iniciar el juego.";
constexpr const char* kFirstModeUnusable =
    "No se ha podido inicializar el juego con la resolución seleccionada (800x600x16). Por favor, accede a "
    "\"Inicio > Todos los programas > Velmora - Marvantia > Configuración gráfica\" y comprueba que tu tarjeta de "
    "vídeo es compatible con el juego.";

// Returns false so that Init can report and give up in one statement. Messages are written in
// UTF-8 here and converted, as FatalError is handed CP1252.
bool Fail(std::string_view utf8Message) {
    theApp.FatalError(Utf8ToCp1252(utf8Message));
    return false;
}

// A terminal's Ctrl+C or a session's TERM ends the game through its own
// quit, so shutdown runs in order.
void OnQuitSignal(int) { CRDXWnd::RequestQuitFromSignal(); }

} // namespace

std::unique_ptr<CGameScreenBase> CreateGameScreen() { return std::make_unique<CGameScreen>(); }

CGameWnd::CGameWnd() = default;
CGameWnd::~CGameWnd() = default;

bool CGameWnd::LoadFonts() { return LoadGlobalFonts("./scripts/ttffonts.ini"); }

// Left out for network starts too. The player and all four films must be found, otherwise nothing
// is played and the game goes on without a message.
void CGameWnd::PlayIntro() {
    if (ProgramCommandLine().noIntro || ProgramCommandLine().networkMode != kNetworkNone) return;
    // The outside player is a program of the working folder; "IntroPlayer"
    // of "game.ini" names another.
    std::string playerName = "binkplay.exe";
    // An empty entry counts as none, so the default player stays.
    if (auto v = ScanConfigKey("game.ini", "IntroPlayer"); v && !v->empty()) playerName = *v;
    std::string player, trailer, intro[3];
    if (!FindMediaFile(playerName, player) || !FindMediaFile("Intro_1.bik", intro[0]) ||
        !FindMediaFile("Intro_2.bik", intro[1]) || !FindMediaFile("Intro_3.bik", intro[2]) ||
        !FindMediaFile("trailer.bik", trailer))
        return;
    // The trailer comes first in the list, ahead of the three intro films.
    std::vector<std::string> args = {trailer, intro[0], intro[1], intro[2]};
    for (const char* s : {"/b2", "/k", "/r", "/c", "/z", "/i101", "/x0", "/y0", "/w-1", "/h-1", "/e10000000", "/u1"})
        args.emplace_back(s);
    args.emplace_back(ProgramCommandLine().lowIntro ? "/d408" : "/d508");
    // A player that hangs must not hold the game: it is stopped after the
    // time limit.
    RunProcessAndWait(std::filesystem::absolute(player).string(), args, kIntroTimeLimitMs);
}

// Stops at the first step that fails, with a message, and returns false; what was started by then
// is not undone here. The command line is parsed early because the mode check, the intro and the
// debug window depend on it.
bool CGameWnd::Init(std::string_view commandLine) {
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    ProgramCommandLine() = ParseCommandLine(commandLine);

    g_MainMenu = &m_mainMenu;
    CDisplayModeList& modeList = m_mainMenu.GetDisplayModeList();
    modeList = CDisplayModeList();
    // Marks the modes usable before the list is initialised and its test results are asked for.
    if (ProgramCommandLine().noResCheck) modeList.SetAllStates(CDisplayModeList::Usable);
    modeList.Init(nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (!modeList.HasTestResults()) return Fail(kNoTestResults);
    if (!modeList.IsFirstModeOK()) return Fail(kFirstModeUnusable);

    MakeDirectories("save");
    MakeDirectories("maps");
    // Asks Windows for a timer resolution of one millisecond. Each such call needs a matching
    // timeEndPeriod, and the flag tells Shutdown whether one is due.
    timeBeginPeriod(1);
    m_timerPeriod = true;

    CDisplayConfig& config = g_DisplayConfig;
    config.adapterName = modeList.GetAdapterName();
    // SDL's video starts once here, for the graphics library and the window.
    if (std::string why; !StartVideoDriver(why)) return Fail(why);
    if (!ReadDisplayConfig("", config)) return Fail("Error al cargar los parámetros RDX.");
    // Overrides whatever the configuration file said: the program starts in full screen at
    // 800x600x16, and the player's own choice is applied in RunPass, after the menu.
    config.fullScreen = 1;
    config.width = 800;
    config.height = 600;
    config.colorDepth = 16;
    if (!Init2DLayer(config)) return Fail("Error al inicializar RDX.");

    const bool full = config.fullScreen != 0;
    // In full screen the window is created with size 0 by 0, otherwise with the configured size.
    if (!Create(config, full ? 0 : config.width, full ? 0 : config.height, kTitle))
        return Fail("Error al configurar la ventana principal.");
    if (GetSDLWindow() && !m_boxHandlerInstalled) {
        m_boxHandlerInstalled = true;
        // Installed only once there is an SDL window, and the earlier handler is kept for Shutdown
        // to put back. The text is printed with its length, since a string_view need not end in a
        // zero, and turned into UTF-8 because SDL expects that.
        m_previousBoxHandler = SetMessageBoxHandler([](std::string_view title, std::string_view text, MessageBoxKind) {
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
            std::string t(title), body = Cp1252ToUtf8(text);
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, t.c_str(), body.c_str(), nullptr);
            return 1;
        });
    }
    SetWindowIcon();
    PlayIntro();
    OpenDataArchives("vqarch%d_spa.cpr");
    SetScreenClipper(rdx_GetRectClipper());
    // Comes after the intro, so that the outside player has finished or been stopped before the
    // game sets its mode.
    if (!SwitchScreenMode(GetSDLWindow(), config)) return Fail(kFirstModeUnusable);
    Setup();
    rdx_SetActiveClipper(GetScreenClipper());
    if (!LoadFonts()) return Fail("Error al cargar la fuente.");
    if (!g_ScreenList.LoadCursors("./scripts/default.ini", CScreenList::kPointerBase))
        return Fail("Error al cargar los parámetros estándar.");

    const uint32_t now = timeGetTime();
    g_FrameClock.frameTime = now;
    std::srand(now);
    g_GameScreen = CreateGameScreen();
    // The list gets a plain pointer while g_GameScreen keeps ownership, so the list has to be told
    // before the screen is destroyed.
    g_ScreenList.SetGameScreen(g_GameScreen.get());
    TheSession().ResetSettings();
    SortGoodsDisplayOrder();
    g_ScriptCache.EnableCache(true);
    if (ProgramCommandLine().debugWindow) CDebugWnd::Open();
    return true;
}

// The timer, sound and message box steps check whether there is anything to undo, and reset their
// marks afterwards.
bool CGameWnd::Shutdown() {
    if (m_timerPeriod) timeEndPeriod(1);
    m_timerPeriod = false;
    // The front-end screens go while the library that drew them is there.
    m_mainMenu.Release();
    CDebugWnd::Close();
    // So does a game screen still showing a town: its view draws with the
    // textures the resource table frees below.
    g_ScreenList.SetGameScreen(nullptr);
    g_GameScreen.reset();
    g_ScriptCache.EnableCache(false);
    ReleaseGlobalFonts();
    g_ScreenList.Clear();
    g_ScreenList.ReleaseCursors();
    g_ResourceTable.Clear();
    TheSession().ResetSettings();
    TheSession().FreeSeaChart();
    if (g_SoundManager) {
        g_SoundManager->Shutdown();
        delete g_SoundManager;
        // Set to null because Run creates a manager only when there is none, and other code tests
        // the pointer before using it.
        g_SoundManager = nullptr;
    }
    CloseDataArchives();
    Shutdown2DLayer(g_DisplayConfig);
    // The window goes after the library that drew into it, and the video
    // after the window.
    Destroy();
    StopVideoDriver();
    if (m_boxHandlerInstalled) SetMessageBoxHandler(std::move(m_previousBoxHandler));
    m_boxHandlerInstalled = false;
    return true;
}

// Does its best without reporting: if the window, the picture or a suitable pixel format is
// lacking, the icon is left as it was.
void CGameWnd::SetWindowIcon() {
    // The library reads the picture; the window system gets its pixels.
    SDL_Window* window = GetSDLWindow();
    if (!window) return;
    const int texture = LoadTextureFile(kWindowIconFile, kLoadAlpha);
    if (!texture) return;
    RdxLockInfo info{};
    if (rdx_LockTexture(texture, &info, kRdxLockRead)) {
        // The surface is declared as 32 bits a pixel, so each line needs at least four bytes per
        // pixel: a picture 32 wide needs a pitch of 128 or more.
        if (info.pixels && info.bitsPerPixel == 32 && info.width > 0 && info.height > 0 && info.pitch >= info.width * 4) {
            if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(info.pixels, info.width, info.height, 32,
                                                                          info.pitch, SDL_PIXELFORMAT_ARGB8888)) {
                SDL_SetWindowIcon(window, surface);
                // The surface only borrows the locked pixels, so it is freed before the texture is
                // unlocked. SDL keeps its own copy of the icon.
                SDL_FreeSurface(surface);
            }
        }
        rdx_UnlockTexture(texture);
    }
    rdx_FreeMemoryTexture(texture);
}

// Sound starts before the menu is loaded. If the menu cannot be loaded, the function returns at
// once and no "QUIT" is sent.
int CGameWnd::Run() {
    if (!g_SoundManager) {
        g_SoundManager = new CSoundManager;
        g_SoundManager->LoadConfig();
        g_SoundManager->Startup();
    }
    if (!m_mainMenu.Load("./scripts/options.ini", 0)) return 0;
    while (RunPass()) {
    }
    // A matchmaking program that started the game hears that it ends.
    SendToMatcher("QUIT", 1);
    return 0;
}

// One round of menu and game; returns false when the program should end. A network start goes
// straight to the lobby, and the main menu is shown only if the lobby did not end with
// kScreenLeave.
bool CGameWnd::RunPass() {
    TheSession().ResetGameState();
    m_mainMenu.Enter();
    // A quit message seen by the frame loop makes every loop return -2 from
    // then on: it means quit, like -5.
    auto quits = [](int result) { return result == kScreenQuit || CScreenList::QuitSeen(); };
    CScreen* lobby = GetFrontEndScreen(FrontEndScreen::Lobby);
    const FrontEndScreenKind* lobbyKind = GetFrontEndScreenKind(FrontEndScreen::Lobby);
    bool gameSetUp = false;
    if (ProgramCommandLine().networkMode != kNetworkNone && lobby && lobbyKind && lobbyKind->prepareNetwork) {
        // A host's name is handed to the new-game screen before the lobby is prepared; a joining
        // player skips this step.
        if (ProgramCommandLine().networkMode == kNetworkHost) {
            CScreen* newGame = GetFrontEndScreen(FrontEndScreen::NewGame);
            const FrontEndScreenKind* newGameKind = GetFrontEndScreenKind(FrontEndScreen::NewGame);
            if (newGame && newGameKind && newGameKind->setFirstName)
                newGameKind->setFirstName(*newGame, ProgramCommandLine().playerName);
        }
        lobbyKind->prepareNetwork(*lobby, ProgramCommandLine().networkMode, ProgramCommandLine().maxPlayers,
                                  ProgramCommandLine().serverAddress);
        gameSetUp = lobby->RunModal() == kScreenLeave;
    }
    if (!gameSetUp) {
        const int result = m_mainMenu.Loop();
        if (quits(result)) {
            m_mainMenu.Leave();
            return false;
        }
        if (ProgramCommandLine().networkMode == kNetworkNone)
            if (CScreen* options = GetFrontEndScreen(FrontEndScreen::Options)) g_ScreenList.RemoveScreen(options);
    }

    // Must come before the settings are copied: if the mode cannot be set, this puts resolution
    // and colour depth back to 0, and the session should record those values.
    ApplyOptions();
    m_mainMenu.Leave();

    CGameSettings& s = TheSession().EditSettings();
    const CGameOptions& o = g_GameOptions;
    s.resolution = static_cast<uint8_t>(o.resolution);
    s.colourDepth = static_cast<uint8_t>(o.colourDepth);
    s.musicVolume = static_cast<uint8_t>(o.musicVolume);
    s.videoVolume = static_cast<uint8_t>(o.videoVolume);
    s.soundVolume = static_cast<uint8_t>(o.soundVolume);
    s.graphicDetail = static_cast<uint8_t>(o.details);
    s.tooltips = static_cast<uint8_t>(o.tooltips);
    s.videos = static_cast<uint8_t>(o.videos);
    if (g_SoundManager) {
        g_SoundManager->SetMusicVolume(s.musicVolume);
        g_SoundManager->SetSoundVolume(s.soundVolume);
        g_SoundManager->m_swapSpeakers = o.swapSpeaker == 1;
    }

    // Without a game screen this value stands, so the pass ends as an ordinary return to the menu
    // unless a quit was seen.
    int result = kScreenBack;
    if (g_GameScreen) {
        g_GameScreen->LoadAccelerators();
        // Sized for the mode in force: the one asked for, or the one kept
        // when the switch failed.
        g_GameScreen->SetSize(g_ScreenWidth, g_ScreenHeight, 0);
        g_GameScreen->Invalidate();
        // The menu leaves the screen list before the game's loop starts, so the two are not listed
        // together.
        g_ScreenList.RemoveScreen(&m_mainMenu);
        result = g_GameScreen->Loop();
        g_GameScreen->EndGame();
        g_ScreenList.RemoveScreen(g_GameScreen.get());
    } else {
        g_ScreenList.RemoveScreen(&m_mainMenu);
    }
    if (CScreen* options = GetFrontEndScreen(FrontEndScreen::Options)) g_ScreenList.RemoveScreen(options);
    // The network start from the command line holds for one pass; the next begins with the main
    // menu.
    ProgramCommandLine().networkMode = kNetworkNone;
    return !quits(result);
}

void CGameWnd::ApplyOptions() { ApplyDisplayOptions(g_GameOptions); }

// Without a `modeSwitch` the real SwitchScreenMode is used. If the switch fails, g_DisplayConfig
// stays as it was and still describes the mode in force.
bool SwitchToDisplayMode(int resolution, int colourDepth, ModeSwitch modeSwitch) {
    if (!modeSwitch) modeSwitch = SwitchScreenMode;
    const CDisplayConfig mode = DisplayModeOf(g_DisplayConfig, resolution, colourDepth);
    if (!modeSwitch(theMainWindow.GetSDLWindow(), mode)) return false;
    // The configuration follows the mode in force, so that the next switch
    // starts from it.
    g_DisplayConfig.width = mode.width;
    g_DisplayConfig.height = mode.height;
    g_DisplayConfig.colorDepth = mode.colorDepth;
    return true;
}

// With both values 0 no switch is tried; if only one is 0 it still is. After a failure the player
// is warned and both are zeroed in the caller's options, so the refused mode is not tried again on
// the next pass.
void ApplyDisplayOptions(CGameOptions& o, ModeSwitch modeSwitch) {
    if (o.resolution == 0 && o.colourDepth == 0) return;
    if (SwitchToDisplayMode(o.resolution, o.colourDepth, modeSwitch)) return;
    ShowMessageBox(kBadModeCaption, Utf8ToCp1252(kBadModeText), MessageBoxKind::Warning);
    o.resolution = 0;
    o.colourDepth = 0;
}

} // namespace velmora
