// A newcomer's first game in the real program on a virtual X server: the
// merchant's name typed into the settings, a game started, goods bought at
// the harbour for the ship in port, the ship sent to another town from the
// chart, the game saved under a new name from the options (the save holds
// the cargo and the voyage), loaded again from inside the game, and the
// options opened and cancelled with the options file as it was.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ChartOnX.h"
#include "app/ViewOnX.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"

#include <string>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

using NewcomerOnX = ProgramOnX;

// The market's window over the town view: its parchment fills the middle.
constexpr int kTradeLeft = 180, kTradeTop = 100, kTradeRight = 600, kTradeBottom = 520;
bool Parchment(const uint8_t* p) { return p[0] > 180 && p[1] > 150 && p[2] > 100 && p[0] > p[2] + 30; }
bool TradeShown(const Grab& g) { return Share(g, kTradeLeft, kTradeTop, kTradeRight, kTradeBottom, Parchment) > 40; }
// The window's "5" and its buy column, one row per good.
constexpr int kFiveX = 258, kFiveY = 536, kBuyX = 384, kFirstRowY = 107, kRowStep = 21;
constexpr int kTradeCloseX = 612, kTradeCloseY = 537;
// An event window's closing button.
constexpr int kEventCloseX = 466, kEventCloseY = 508;

} // namespace

TEST_F(NewcomerOnX, TypeANameBuySailSaveLoadInsideTheGameAndCancelTheOptions) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(287, 246);
    ASSERT_TRUE(Await(SettingsShown, 20)) << "no settings; " << Log();
    // The first-name box: its old name erased, a new one typed.
    Click(600, 127);
    Press(XK_End);
    for (int i = 0; i < 12; ++i) Press(XK_BackSpace, 30);
    Key(m_dpy, XK_Shift_L, true);
    Press(XK_g);
    Key(m_dpy, XK_Shift_L, false);
    for (KeySym k : {XK_u, XK_n, XK_i, XK_l, XK_d, XK_a}) Press(k, 30);
    Click(674, 560);
    ASSERT_TRUE(Await(TownShown, 60)) << "no game; " << Log();
    EXPECT_NE(m_dir.Read("VQ.CFG").find("VORNAME=Gunilda"), std::string::npos) << m_dir.Read("VQ.CFG");

    // Tab chooses the ship in port, the harbour's trade key opens the market
    // for it; five loads of each of a few goods, then the window closed.
    Press(XK_Tab);
    Press(XK_h);
    ASSERT_TRUE(Await(TradeShown, 20)) << "no market window; " << Log();
    Click(kFiveX, kFiveY);
    for (int row : {3, 4, 11, 19}) Click(kBuyX, kFirstRowY + row * kRowStep);
    Click(kTradeCloseX, kTradeCloseY);
    ASSERT_TRUE(Await(TownShown, 20)) << "the market window did not close; " << Log();

    // On the chart, the ship sails for the nearest other town.
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    Press(XK_F5);
    const std::optional<Grab> chart = Await([](const Grab& g) { return ChartShown(g) && HomeButton(g); });
    ASSERT_TRUE(chart) << "F5 did not show the chart with the home town; " << Log();
    const std::optional<HomeOnChart> home = Locate(*chart, sites->home);
    ASSERT_TRUE(home) << "no home town button on the chart";
    // The ship menu that Tab slid in stays; the label chooses the ship again.
    Click(home->labelX, home->labelY);
    const std::optional<Grab> chosen = Await([](const Grab& g) { return ChartShown(g); });
    ASSERT_TRUE(chosen) << "the chart went; " << Log();
    const std::optional<std::pair<int, int>> target = NearestTownOnChart(*sites, *home);
    ASSERT_TRUE(target) << "no other town on the chart around the home town";
    std::optional<Grab> route;
    for (int click = 0; click < 2 && !route; ++click) {
        Click(target->first, target->second, 3);
        route = Await([&](const Grab& g) { return NewRoutePixels(*chosen, g) > 20; }, 15);
    }
    ASSERT_TRUE(route) << "no route drawn to the town right-clicked; " << Log();
    // The home town's button on the chart shows the town again. The days
    // pass meanwhile: an event window (a pirate's deed) may stand over the
    // chart and take the clicks until its button closes it.
    const int homeX = sites->home.symbolX + kTownSymbol / 2 + home->dx;
    const int homeY = sites->home.symbolY + kTownSymbol / 2 + home->dy;
    std::optional<Grab> town;
    for (int tries = 0; tries < 3 && !town; ++tries) {
        Click(homeX, homeY);
        town = Await(TownShown, 10);
        if (!town) Click(kEventCloseX, kEventCloseY);
    }
    ASSERT_TRUE(town) << "the home town's button did not show the town; " << Log();

    // Escape shows the options; "Guardar partida" the saves; a new name.
    Press(XK_Escape);
    ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
    Click(380, 558);
    ASSERT_TRUE(Await(SavesBoardShown)) << "no save screen; " << Log();
    Click(590, 150);
    for (KeySym k : {XK_v, XK_i, XK_a, XK_j, XK_e}) Press(k, 30);
    Press(XK_Return);
    ASSERT_TRUE(Await(TownShown, 40)) << "not back in the game; " << Log();
    for (int i = 0; i < 50 && !HasFile(m_dir.Path(), "viaje.vlm"); ++i) SleepMs(100);
    ASSERT_TRUE(HasFile(m_dir.Path(), "viaje.vlm")) << "nothing saved; " << Log();
    {
        // The save holds what Gunilda bought and where her ship is bound.
        const fs::path saved = *FindFile(m_dir.Path(), "viaje.vlm");
        CGameSession& session = TestSession();
        std::string error;
        ASSERT_TRUE(session.LoadGameFile(saved.string(), 0, false, false, 0, &error)) << error;
        const CGameState& state = session.State();
        int32_t cargo = 0;
        bool bound = false;
        for (uint16_t i = 0; i < state.ships.ShipCount(); ++i) {
            const CShip* ship = state.ships.GetShip(i);
            const CMerchant* owner = ship && ship->IsUsed() ? state.world.GetMerchant(ship->owner) : nullptr;
            if (!owner || owner->GetFirstName(state.names) != "Gunilda") continue;
            for (int32_t load : ship->cargo) cargo += load;
            bound = bound || ship->destTown != owner->homeTown;
        }
        EXPECT_GT(cargo, 0) << "the saved ship carries nothing";
        EXPECT_TRUE(bound) << "the saved ship is not bound for another town";
        session.ResetGameState();
        session.Reset();
    }

    // Loaded again from inside the game, twice (a double click on its row).
    for (int round = 0; round < 2; ++round) {
        Press(XK_Escape);
        ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
        Click(250, 558);
        ASSERT_TRUE(Await(SavesBoardShown)) << "no load screen; " << Log();
        Click(500, 146);
        Click(500, 146);
        ASSERT_TRUE(Await(TownShown, 60)) << "the loaded game did not show; " << Log();
        EXPECT_TRUE(m_program.Running()) << Log();
    }

    // The options opened and cancelled leave the file as it was.
    const std::string before = m_dir.Read("VQ.CFG");
    Press(XK_Escape);
    ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
    Click(510, 558);
    ASSERT_TRUE(Await(TownShown, 40)) << "not back in the game; " << Log();
    EXPECT_EQ(m_dir.Read("VQ.CFG"), before);
    EXPECT_NE(before.find("LSMUSIK="), std::string::npos) << before;
    EXPECT_EQ(before.find("LSMUSIK=0\n"), std::string::npos) << before;
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(NewcomerOnX, TypeANameBuySailSaveLoadInsideTheGameAndCancelTheOptions) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
