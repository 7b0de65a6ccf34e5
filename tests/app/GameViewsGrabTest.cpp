// The game's views in the real program on a virtual X server: a new game
// shows the home town, F5 shows the sea chart in its place, and the
// menu's "Cargar partida" opens the saved games.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

#include <set>

using namespace velmora::test::xgrab;

namespace {

using GameViews = ProgramOnX;

bool Dark(const uint8_t* p) { return p[0] + p[1] + p[2] < 40; }
bool Sea(const uint8_t* p) { return p[2] > p[0] + 15; }
bool Sand(const uint8_t* p) { return p[0] > p[2] + 40 && p[0] > 150; }

// The town, with no dark hole left in the view.
bool TownShownWhole(const Grab& g) { return TownShown(g) && ViewShare(g, Dark) < 5; }
bool ChartShown(const Grab& g) { return ViewShare(g, Sea) > 20 && ViewShare(g, Sand) > 20; }

} // namespace

// "Nueva partida" from the menu shows the settings with the names the
// options file keeps; "Jugar" starts a game of one player and the game
// screen runs.
TEST_F(GameViews, ANewGameStartsFromTheMenu) {
    m_dir.Write("VQ.CFG", "[SPIELEINST]\nVORNAME=Wilhelmina\nNAME=Grotewohl\n");
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    // Ink in both name boxes.
    auto ink = [](const Grab& g, int top) {
        int n = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = 511; x < 640; ++x)
                if (g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2] < 300) ++n;
        return n;
    };
    Click(287, 246);
    std::optional<Grab> settings = Await(SettingsShown, 20);
    ASSERT_TRUE(settings) << "no settings screen; " << Log();
    EXPECT_GT(ink(*settings, 115), 40) << "no first name";
    EXPECT_GT(ink(*settings, 141), 40) << "no family name";

    // "Jugar": the game is built, then the game screen replaces the settings.
    Click(674, 560);
    std::optional<Grab> game = Await([](const Grab& g) { return !SettingsShown(g); }, 60);
    ASSERT_TRUE(game) << "the settings stayed; " << Log();
    std::set<uint32_t> colours;
    for (int y = 0; y < game->height; y += 7)
        for (int x = 0; x < game->width; x += 7) {
            const uint8_t* p = game->At(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 20u) << "a blank game screen";
    EXPECT_TRUE(m_program.Running()) << Log();
    EXPECT_NE(m_dir.Read("VQ.CFG").find("VORNAME=Wilhelmina"), std::string::npos);
}

// The new game shows the home town: its ground and houses fill the view, not
// the empty background. F5 shows the chart's sea and land in its place.
TEST_F(GameViews, TheHomeTownShowsAndF5ShowsTheChart) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    std::optional<Grab> town = Await(TownShownWhole);
    ASSERT_TRUE(town) << "no home town in the view; " << Log();
    EXPECT_FALSE(ChartShown(*town));

    Press(XK_F5);
    std::optional<Grab> chart = Await(ChartShown);
    ASSERT_TRUE(chart) << "F5 did not show the sea chart; " << Log();
    EXPECT_LT(ViewShare(*chart, Grass), 10) << "the town shows through the chart";
}

// "Cargar partida" from the menu opens the load screen: its white title, the
// dark vellum of the details and the dark board of the saves, which says
// that there are none yet.
TEST_F(GameViews, LoadFromTheMenuShowsTheSavesBoard) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    auto loadShown = [](const Grab& g) {
        int white = 0;
        for (int y = 30; y < 76; ++y)
            for (int x = 450; x < 720; ++x)
                if (g.At(x, y)[0] > 230 && g.At(x, y)[1] > 230 && g.At(x, y)[2] > 230) ++white;
        return white > 200;
    };
    Click(240, 312);
    std::optional<Grab> g = Await(loadShown);
    ASSERT_TRUE(g) << "no load screen; " << Log();
    {
        // The vellum is a dark, grey-brown sheet: neither black nor the
        // red-brown oak round it.
        const uint8_t* vellum = g->At(200, 200);
        EXPECT_GT(vellum[0], 30) << "no details sheet";
        EXPECT_LT(vellum[0], 110) << "no details sheet";
        EXPECT_GT(2 * vellum[2], vellum[0]) << "no details sheet";
    }
    int board = 0, text = 0;
    for (int y = 160; y < 500; y += 2)
        for (int x = 430; x < 740; x += 2) {
            const uint8_t* p = g->At(x, y);
            if (p[0] + p[1] + p[2] < 120) ++board;
        }
    for (int y = 136; y < 154; ++y)
        for (int x = 428; x < 600; ++x)
            if (g->At(x, y)[0] > 180) ++text;
    EXPECT_GT(board, 155 * 170 * 9 / 10) << "no saves board";
    EXPECT_GT(text, 100) << "no line on the board";
}

#else

TEST(GameViews, ANewGameStartsFromTheMenu) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(GameViews, TheHomeTownShowsAndF5ShowsTheChart) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(GameViews, LoadFromTheMenuShowsTheSavesBoard) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
