#include "app/GameWnd.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/VelmoraApp.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"
#include "session/GameSettings.h"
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
std::unique_ptr<CScreen> g_GameScreen;
std::array<uint8_t, 24> GoodsDisplayOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

namespace {

constexpr const char* kNoTestResults =
    "Por favor, accede a \"Inicio > Todos los programas > Velmora - Marvantia > Configuración gráfica\" para "
    "comprobar el rendimiento de tu tarjeta de vídeo antes de iniciar el juego.";
constexpr const char* kFirstModeUnusable =
    "No se ha podido inicializar el juego con la resolución seleccionada (800x600x16). Por favor, accede a "
    "\"Inicio > Todos los programas > Velmora - Marvantia > Configuración gráfica\" y comprueba que tu tarjeta de "
    "vídeo es compatible con el juego.";

// The display-mode list belongs to the main menu; until the menu is built
// the window keeps it.
CDisplayModeList s_modeList;

bool Fail(std::string_view utf8Message) {
    theApp.FatalError(Utf8ToCp1252(utf8Message));
    return false;
}

// A terminal's Ctrl+C or a session's TERM ends the game through its own
// quit, so shutdown runs in order.
void OnQuitSignal(int) { CRDXWnd::RequestQuitFromSignal(); }

} // namespace

CommandLine ParseCommandLine(std::string_view text) {
    CommandLine c;
    std::string line(text);
    bool badAddress = false;
    if (line.find("/server") != std::string::npos) {
        c.networkMode = kNetworkHost;
        c.serverAddress = 0;
    } else if (size_t at = line.find("/ip:"); at != std::string::npos) {
        c.networkMode = kNetworkJoin;
        const std::string rest = line.substr(at + 4);
        unsigned a = 0, b = 0, cc = 0, d = 0;
        // Parts above 255 would spill into the next byte: such an address
        // is refused like a malformed one.
        if (rest.size() > 6 && std::sscanf(rest.c_str(), "%u.%u.%u.%u", &a, &b, &cc, &d) == 4 && a <= 255 &&
            b <= 255 && cc <= 255 && d <= 255)
            c.serverAddress = a | (b << 8) | (cc << 16) | (d << 24);
        else
            badAddress = true;
    }
    if (size_t at = line.find("/name:"); at != std::string::npos) {
        const size_t start = at + 7;
        const std::string rest = start < line.size() ? line.substr(start) : std::string();
        if (rest.size() >= 2) {
            size_t n = 0;
            while (n < rest.size() && n < 12 && rest[n] != '"') ++n;
            c.playerName = rest.substr(0, n);
        }
    }
    if (size_t at = line.find("/players:"); at != std::string::npos) {
        c.maxPlayers = 8;
        const std::string rest = line.substr(at + 9);
        if (!rest.empty() && std::sscanf(rest.c_str(), "%d", &c.maxPlayers) != 1) c.maxPlayers = 8;
    }
    if (badAddress) c.networkMode = kNetworkNone;
    for (char& ch : line) ch = Cp1252ToLower(ch);
    c.noResCheck = line.find("/norescheck") != std::string::npos;
    c.noIntro = line.find("/nointro") != std::string::npos;
    c.lowIntro = line.find("/lowintro") != std::string::npos;
    return c;
}

void SortGoodsDisplayOrder() {
    auto sortGroup = [](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            for (size_t j = i + 1; j < end; ++j)
                if (kGoodNames[GoodsDisplayOrder[j]] < kGoodNames[GoodsDisplayOrder[i]])
                    std::swap(GoodsDisplayOrder[i], GoodsDisplayOrder[j]);
    };
    sortGroup(0, kFirstWeaponGood);
    sortGroup(kFirstWeaponGood, kGoodsCount);
}

std::unique_ptr<CScreen> CreateGameScreen() { return std::make_unique<CScreen>("CGameScreen"); }

CGameWnd::CGameWnd() = default;
CGameWnd::~CGameWnd() = default;

bool CGameWnd::LoadFonts() { return LoadGlobalFonts("./scripts/ttffonts.ini"); }

void CGameWnd::PlayIntro() {
    if (m_commandLine.noIntro || m_commandLine.networkMode != kNetworkNone) return;
    // The outside player is a program of the working folder; "IntroPlayer"
    // of "game.ini" names another.
    std::string playerName = "binkplay.exe";
    if (auto v = ScanConfigKey("game.ini", "IntroPlayer"); v && !v->empty()) playerName = *v;
    std::string player, trailer, intro[3];
    if (!CVelmoraApp::FindMediaFile(playerName, player) || !CVelmoraApp::FindMediaFile("Intro_1.bik", intro[0]) ||
        !CVelmoraApp::FindMediaFile("Intro_2.bik", intro[1]) || !CVelmoraApp::FindMediaFile("Intro_3.bik", intro[2]) ||
        !CVelmoraApp::FindMediaFile("trailer.bik", trailer))
        return;
    std::vector<std::string> args = {trailer, intro[0], intro[1], intro[2]};
    for (const char* s : {"/b2", "/k", "/r", "/c", "/z", "/i101", "/x0", "/y0", "/w-1", "/h-1", "/e10000000", "/u1"})
        args.emplace_back(s);
    args.emplace_back(m_commandLine.lowIntro ? "/d408" : "/d508");
    // A player that hangs must not hold the game: it is stopped after the
    // time limit.
    RunProcessAndWait(std::filesystem::absolute(player).string(), args, kIntroTimeLimitMs);
}

bool CGameWnd::Init(std::string_view commandLine) {
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    m_commandLine = ParseCommandLine(commandLine);

    s_modeList = CDisplayModeList();
    if (m_commandLine.noResCheck) s_modeList.SetAllStates(CDisplayModeList::Usable);
    s_modeList.Init(nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (!s_modeList.HasTestResults()) return Fail(kNoTestResults);
    if (!s_modeList.IsFirstModeOK()) return Fail(kFirstModeUnusable);

    MakeDirectories("save");
    MakeDirectories("maps");
    timeBeginPeriod(1);
    m_timerPeriod = true;

    CDisplayConfig& config = g_DisplayConfig;
    config.adapterName = s_modeList.GetAdapterName();
    if (!ReadDisplayConfig("", config)) return Fail("Error al cargar los parámetros RDX.");
    config.fullScreen = 1;
    config.width = 800;
    config.height = 600;
    config.colorDepth = 16;
    if (!Init2DLayer(config)) return Fail("Error al inicializar RDX.");

    const bool full = config.fullScreen != 0;
    if (!Create(config, full ? 0 : config.width, full ? 0 : config.height, kTitle))
        return Fail("Error al configurar la ventana principal.");
    if (GetSDLWindow() && !m_boxHandlerInstalled) {
        m_boxHandlerInstalled = true;
        m_previousBoxHandler = SetMessageBoxHandler([](std::string_view title, std::string_view text, MessageBoxKind) {
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
            std::string t(title), body = Cp1252ToUtf8(text);
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, t.c_str(), body.c_str(), nullptr);
            return 1;
        });
    }
    PlayIntro();
    OpenDataArchives("vqarch%d_spa.cpr");
    SetScreenClipper(rdx_GetRectClipper());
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
    g_ScreenList.SetGameScreen(g_GameScreen.get());
    g_GameSettings = CGameSettings{};
    SortGoodsDisplayOrder();
    g_ScriptCache.EnableCache(true);
    return true;
}

bool CGameWnd::Shutdown() {
    if (m_timerPeriod) timeEndPeriod(1);
    m_timerPeriod = false;
    g_ScriptCache.EnableCache(false);
    ReleaseGlobalFonts();
    g_ScreenList.Clear();
    g_ScreenList.ReleaseCursors();
    g_ResourceTable.Clear();
    g_ScreenList.SetGameScreen(nullptr);
    g_GameScreen.reset();
    g_GameSettings = CGameSettings{};
    g_SeaNavigator.Clear();
    if (g_SoundManager) {
        g_SoundManager->Shutdown();
        delete g_SoundManager;
        g_SoundManager = nullptr;
    }
    CloseDataArchives();
    Shutdown2DLayer(g_DisplayConfig);
    // The window goes after the library that drew into it.
    Destroy();
    if (m_boxHandlerInstalled) SetMessageBoxHandler(std::move(m_previousBoxHandler));
    m_boxHandlerInstalled = false;
    return true;
}

int CGameWnd::Run() {
    // Until the main menu exists the game runs an empty frame loop that
    // ends with the quit message, or with Escape (the window itself cannot
    // be closed).
    while (!CScreenList::QuitSeen() && !QueryKey(kVkEscape)) g_ScreenList.RunFrame();
    return 0;
}

} // namespace velmora
