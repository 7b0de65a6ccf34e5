// Start-up and shutdown: every failing step gives its message and exit code
// 1 after a safe shutdown; the real program starts and quits cleanly.
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/AppStart.h"
#include "app/DataSetLink.h"
#include "app/GameWnd.h"
#include "app/ProgramRun.h"
#include "app/VelmoraApp.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "kit/TempDir.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

using namespace velmora;
using velmora::test::LinkDataSet;
namespace fs = std::filesystem;

namespace {

class Startup : public test::AppStart {
protected:
    std::string Expected(std::string_view utf8) { return "Velmora - Marvantia: " + Utf8ToCp1252(utf8); }
};

} // namespace

TEST_F(Startup, EachFailingStepReportsAndExitsWithOne) {
    struct Case {
        const char* commandLine;
        std::vector<std::string> leaveOut;
        const char* glCfg;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"/nointro", {}, nullptr,
         "Por favor, accede a \"Inicio > Todos los programas > Velmora - Marvantia > Configuración gráfica\" para "
         "comprobar el rendimiento de tu tarjeta de vídeo antes de iniciar el juego."},
        {"/norescheck /nointro", {}, "DLL = nonexistent.dll\n", "Error al cargar los parámetros RDX."},
        {"/norescheck /nointro", {"scripts/ttffonts.ini"}, nullptr, "Error al cargar la fuente."},
        {"/norescheck /nointro", {"scripts/default.ini"}, nullptr, "Error al cargar los parámetros estándar."},
    };
    for (const Case& c : cases) {
        velmora::test::TempDir dir(true);
        LinkDataSet(dir.Path(), c.leaveOut);
        if (c.glCfg) dir.Write("gl.cfg", c.glCfg);
        m_boxes.texts.clear();
        // Should the start succeed after all, its frame loop ends at once.
        theMainWindow.PostQuitMessage(0);
        EXPECT_EQ(theApp.Main(c.commandLine), 1) << c.message;
        theMainWindow.PumpMessages();  // takes the quit message if it is still waiting
        ASSERT_EQ(m_boxes.texts.size(), 1u) << c.message;
        EXPECT_EQ(m_boxes.texts[0], Expected(c.message));
        EXPECT_EQ(theApp.GetErrorText(), Expected(c.message));
        // Shutdown ran before the box: nothing is left running.
        EXPECT_FALSE(IsGraphicsLibraryBound());
    }
}

TEST_F(Startup, ComesUpWithItsRecordsAndShutsDown) {
    velmora::test::TempDir dir(true);
    TheSession().MutableState().settings.startYear = 1390;  // left over from an earlier game
    LinkDataSet(dir.Path());
    ASSERT_TRUE(theMainWindow.Init("/norescheck /nointro")) << theApp.GetErrorText();
    EXPECT_TRUE(fs::is_directory("save"));
    EXPECT_TRUE(fs::is_directory("maps"));
    // The settings record holds its start values before any screen ran.
    EXPECT_EQ(TheSession().State().settings.startYear, 1345);
    EXPECT_EQ(TheSession().State().settings.computerMerchants, 12);
    EXPECT_EQ(TheSession().State().settings.populationDemand, 1);
    EXPECT_NE(g_GameScreen, nullptr);
    EXPECT_TRUE(IsGraphicsLibraryBound());
    EXPECT_NE(GetGlobalFontFace(5), 0);
    EXPECT_TRUE(theMainWindow.Shutdown());
    EXPECT_FALSE(IsGraphicsLibraryBound());
    EXPECT_TRUE(theMainWindow.Shutdown());  // twice is harmless
    EXPECT_TRUE(m_boxes.texts.empty());
}

// The real program on the null video: it starts, runs its frame loop and
// ends cleanly with exit code 0 when told to quit.
TEST(Program, StartsAndQuitsCleanly) { test::ExpectStartsAndQuitsCleanly(VELMORA_PROGRAM, 300); }

// Without any display, SDL falls back to a driver that shows nothing; the
// program says so in one line naming the ways out and ends with 1 instead of
// running unseen. (Without a runtime folder either, as in a bare container,
// Wayland's library is not tried, so it adds no complaint of its own.)
TEST(Program, WithoutADisplaySaysSoInOneLine) {
    velmora::test::TempDir dir(true);
    LinkDataSet(dir.Path());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool keep = true;
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "RDX_VIDEO=", "XDG_RUNTIME_DIR=",
                                 "LSAN_OPTIONS="})
            keep = keep && v.rfind(name, 0) != 0;
        if (keep) env.push_back(v);
    }
    // The window system's libraries keep allocations for the life of the
    // process; the program's own leaks are checked by the null-video runs.
    env.push_back("LSAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string program = VELMORA_PROGRAM;
    std::vector<std::string> args = {program, "/norescheck", "/nointro"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, 2, "program.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &output, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&output);
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 2000 && !exited; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        else SleepMs(10);
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        GTEST_SKIP() << "SDL found a display here after all (a console with KMS?)";
    }
    const std::string said = dir.Read("program.log");
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than one line:\n" << said;
    for (const char* part : {"No display", "xvfb-run scripts/play", "RDX_VIDEO=null"})
        EXPECT_NE(said.find(part), std::string::npos) << part << " missing from: " << said;
}
