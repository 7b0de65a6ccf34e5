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
#include "platform/base/ProfileIni.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

using NewcomerOnX = OrdersOnChart;

// The market's window as the screen shows it, and where its buttons lie by
// the data set's layout: its sheet's size, the quantity buttons' row, the
// goods table's cells and the close button, all from the window's corner.
class MarketOnScreen {
public:
    // The window's corner from the paper found over the view: the sheet is
    // centred on the paper, whose torn edge the search leaves out.
    static std::optional<MarketOnScreen> Find(const Grab& g) {
        const std::optional<ScreenBox> paper = ParchmentOverView(g);
        const MarketOnScreen market;
        if (!paper || market.m_sheet[0] <= 0 || std::abs(paper->Width() - market.m_sheet[0]) > 24 ||
            std::abs(paper->Height() - market.m_sheet[1]) > 24)
            return std::nullopt;
        MarketOnScreen found = market;
        found.m_x = (paper->left + paper->right - market.m_sheet[0]) / 2;
        found.m_y = (paper->top + paper->bottom - market.m_sheet[1]) / 2;
        return found;
    }
    // The "5" of the quantities: the second button of their row.
    std::pair<int, int> Five() const {
        return {m_x + m_quantity[0] + m_button[0] + m_spacing + m_button[0] / 2, m_y + m_quantity[1] + m_button[1] / 2};
    }
    // The buy button of a good's row: the table's third column.
    std::pair<int, int> Buy(int row) const {
        const int x = m_chart[0] + m_columns[0] + m_columns[1] + 2 * m_columnSpacing + m_columns[2] / 2;
        const int y = m_chart[1] + m_head + row * (m_row + m_rowSpacing) + m_row / 2;
        return {m_x + x, m_y + y};
    }
    std::pair<int, int> Close() const {
        return {m_x + m_close[0] + m_closeSize[0] / 2, m_y + m_close[1] + m_closeSize[1] / 2};
    }

private:
    MarketOnScreen() {
        const std::string script = std::string(VELMORA_DATA_DIR) + "/scripts/parchment.ini";
        const std::string buttons = std::string(VELMORA_DATA_DIR) + "/scripts/buttons.ini";
        auto numbers = [](const std::string& text, std::initializer_list<int*> out) {
            std::istringstream in(text);
            for (int* n : out) in >> *n;
        };
        auto key = [&](const std::string& section, const char* name) {
            return GetPrivateProfileString(section, name, "", script);
        };
        const std::string window = "Tradeparchment0";
        int ignored = 0;
        numbers(GetPrivateProfileString("TEX" + key(window, "PaperTexID"), "OffsetNSize0", "", script),
                {&ignored, &ignored, &m_sheet[0], &m_sheet[1]});
        numbers(key(window, "Quantity2DPos"), {&m_quantity[0], &m_quantity[1]});
        numbers(key(window, "Chart2DPos"), {&m_chart[0], &m_chart[1]});
        numbers(key(window, "Close2DPos"), {&m_close[0], &m_close[1]});
        m_spacing = GetPrivateProfileInt(window, "QuantitySpacing", 0, script);
        const std::string chart = "Chart" + key(window, "ChartID");
        m_head = GetPrivateProfileInt(chart, "HeadHeight", 0, script);
        m_row = GetPrivateProfileInt(chart, "RowHeight", 0, script);
        m_rowSpacing = GetPrivateProfileInt(chart, "RowSpacing", 0, script);
        numbers(key(chart, "ColumnSize"), {&m_columns[0], &m_columns[1], &m_columns[2]});
        m_columnSpacing = GetPrivateProfileInt(chart, "ColumnSpacing", 0, script);
        // The quantities copy the shared button of 48-pixel captions, the
        // close button the shared close button.
        numbers(GetPrivateProfileString("Button1", "Size", "", buttons), {&m_button[0], &m_button[1]});
        numbers(GetPrivateProfileString("Button5", "Size", "", buttons), {&m_closeSize[0], &m_closeSize[1]});
    }

    int m_x = 0, m_y = 0;
    int m_sheet[2] = {}, m_quantity[2] = {}, m_chart[2] = {}, m_close[2] = {}, m_button[2] = {}, m_closeSize[2] = {};
    int m_columns[3] = {};
    int m_spacing = 0, m_head = 0, m_row = 0, m_rowSpacing = 0, m_columnSpacing = 0;
};

bool TradeShown(const Grab& g) { return MarketOnScreen::Find(g).has_value(); }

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
    const std::optional<Grab> trade = Await(TradeShown, 20);
    ASSERT_TRUE(trade) << "no market window; " << Log();
    const MarketOnScreen market = *MarketOnScreen::Find(*trade);
    Click(market.Five().first, market.Five().second);
    for (int row : {3, 4, 11, 19}) Click(market.Buy(row).first, market.Buy(row).second);
    Click(market.Close().first, market.Close().second);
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
    ASSERT_TRUE(SailTo(*target, *chosen)) << "no route drawn to the town right-clicked; " << Log();
    // The home town's button on the chart shows the town again, past any
    // event window that came meanwhile.
    const std::optional<Grab> town = ShowHomeTown(*sites, *home);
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
