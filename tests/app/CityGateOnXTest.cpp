// The gate of a one-player game's home town in the real program on a
// virtual X server: a click on it unrolls the gate's menu beside its window,
// which opens on the presents with the prince's mood; a councillor of the
// town, in a game loaded from the title, sells the prince the goods he
// wants.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "rules/GameCommand.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/TownGuardDay.h"
#include "world/Town.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/TownTable.h"
#include "rules/AldermanTasks.h"
#include "world/Merchant.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// What the town's gate is to the view.
constexpr int kGateType = 47;
// The presents page's text: the prince's mood in up to three lines below
// the veiled gate, inset from the window's sides.
constexpr int kMoodLeft = kWindowLeft + 50, kMoodTop = kWindowTop + 300;
constexpr int kMoodRight = kWindowRight - 50, kMoodBottom = kMoodTop + 48;
// The sale page's column heads and its rows of wanted goods (name, office
// stock and the price on the sell button, from the window's top + 352, 20
// pixels apart), below the page's first line.
constexpr int kSaleLeft = kWindowLeft + 50, kSaleTop = kWindowTop + 318;
constexpr int kSaleRight = kWindowRight - 40, kSaleBottom = kWindowTop + 395;
// The menu's second page button, "Venta de mercancías", of the four a
// councillor sees.
constexpr int kSaleButtonX = 677, kSaleButtonY = 515;
constexpr uint8_t kGrainGood = 0, kBeerGood = 3;
// The siege column's "Comprar libertad", the ransom page's amount box and
// its action, and the army leader's words above them.
constexpr int kRansomButtonX = 625, kRansomButtonY = 575;
constexpr int kRansomAmountX = kWindowLeft + 212, kRansomAmountY = kWindowTop + 421;
constexpr int kRansomActionX = kWindowLeft + 212, kRansomActionY = kWindowTop + 461;
constexpr int kRansomTextLeft = kWindowLeft + 50, kRansomTextTop = kWindowTop + 332;
constexpr int kRansomTextRight = kWindowRight - 50, kRansomTextBottom = kWindowTop + 400;

// The fifth of a councillor's page buttons, "Ruta terrestre", and the land
// route page's rows of materials.
constexpr int kRouteButtonX = 625, kRouteButtonY = 575;
constexpr int kRouteLeft = kWindowLeft + 50, kRouteTop = kWindowTop + 330;
constexpr int kRouteRight = kWindowRight - 40, kRouteBottom = kWindowTop + 440;

bool Ink(const uint8_t* p) { return p[0] + p[1] + p[2] < 150; }

// The share (in tenths of a percent) of a box's pixels that are ink.
int InkIn(const Grab& g, int left, int top, int right, int bottom) {
    int hits = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++all) hits += Ink(g.At(x, y));
    return all ? hits * 1000 / all : 0;
}

class CityGateOnX : public TownOnX {
protected:
    // Scrolls the shown home town to its gate and clicks it: the grab once
    // the gate's window stands open over the town, or none with a failure.
    // `m_beforeGate` keeps the town as it was before the click.
    std::optional<Grab> OpenTheGate(const HomeTown& home) {
        int col = -1, row = -1;
        for (const Placed& p : home.placed)
            if (p.type == kGateType && col < 0) col = p.row + home.map.gridCol, row = p.col + home.map.gridRow;
        if (col < 0) return Failed("no gate in the home town");
        if (!ToTheTopAndRight(std::max(0, col - 8))) return Failed("the view did not scroll; " + Log());
        if (!DownTo(std::max(0, row - 24))) return Failed("the view did not scroll down; " + Log());
        // The gate's stones stand four rows above its anchor, over the house
        // before it.
        const auto [x, y] = TileOnScreen(col, row - 4, m_left, m_top);
        if (!InView(x, y, 20))
            return Failed("the gate at " + std::to_string(col) + "," + std::to_string(row) + " lies off the view at " +
                          std::to_string(x) + ", " + std::to_string(y));
        m_beforeGate = *m_grab;
        if (ParchmentOverView(m_beforeGate)) return Failed("a parchment stands over the town before the click");
        Move(x, y);
        Click(x, y);
        if (!Await([this](const Grab& g) { return WindowShown(g); }, 15)) {
            if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "citygate_click.png");
            std::string pieces;
            for (const Placed& p : home.placed)
                if (p.type == kGateType) {
                    const auto [px, py] = TileOnScreen(p.row + home.map.gridCol, p.col + home.map.gridRow, m_left, m_top);
                    pieces += " " + std::to_string(px) + "," + std::to_string(py);
                }
            return Failed("no gate window after a click at " + std::to_string(x) + ", " + std::to_string(y) +
                          "; its pieces' anchors at" + pieces + "; " + Log());
        }
        // The menu has unrolled once its slide is over.
        SleepMs(1500);
        return TakeGrab();
    }
    bool WindowShown(const Grab& g) const {
        return Changed(m_beforeGate, g, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom) > 60;
    }

    // The prince of the home town wants grain and beer, and the office
    // there holds twelve loads of grain.
    static void WantsGrainAndBeer(CGameState& state, uint16_t me) {
        const uint8_t town = state.world.GetMerchant(me)->homeTown;
        CTownGuard& guard = *state.world.GetTownGuard(town);
        guard.wantedGoods.fill(kNoWantedGood);
        guard.wantLevels.fill(0);
        guard.wantedGoods[0] = kGrainGood;
        guard.wantedGoods[1] = kBeerGood;
        guard.wantLevels[0] = guard.wantLevels[1] = kMaxWantLevel;
        if (CKontor* office = state.world.FindKontor(me, town, true)) office->stock[kGrainGood] = 12 * kLoadUnits;
    }

    // The mayor's home town is besieged by the prince (the host's command;
    // a town without a ring gets three gates first) and its treasury holds
    // twice the army's demand, kept in `demand`.
    static void BesiegedMayorsTown(CGameState& state, uint16_t me, int64_t& demand) {
        const uint8_t home = state.world.GetMerchant(me)->homeTown;
        CTown& town = *state.world.GetTown(home);
        town.mayor = me;
        town.buildingFlags |= kSiegeWallsFlag;
        for (uint8_t n = 0; CountDefenceBuildings(town) < kLeastDefenceBuildings && n < 8; ++n) {
            const uint16_t item = town.AllocBuildingItem();
            if (item == kNoBuilding) break;
            CTownBuilding& gate = town.buildings[item];
            gate.row = static_cast<uint8_t>(14 + n);
            gate.col = 14;
            gate.owner = kTownOwner;
            gate.kind = kKindWallPiece + 1;
            gate.workLeft = 0;
            gate.next = town.defenceHead;
            town.defenceHead = item;
        }
        ExecuteCommand(state, ToCommand(cmd::StartSiege{home, 0, 100, 1}));
        ASSERT_TRUE(state.world.GetTownGuard(home)->IsSiegeActive());
        demand = RansomDemand(state, home);
        town.treasury = static_cast<int32_t>(2 * demand);
    }

    // The councillor holds the league's task of a land route from his home
    // town, under way with 12 of its 30 stages left; the route's other town
    // is `other`.
    static void BuildsALandRoute(CGameState& state, uint16_t me, int& other) {
        CWorld& world = state.world;
        const uint8_t home = static_cast<uint8_t>(world.GetMerchant(me)->homeTown);
        other = OnALandRoute(state, home, 30);
        ASSERT_GE(other, 0);
        const uint32_t deadline = world.tick + 100 * kTicksPerDay;
        CEvent& ev = *state.events.GetEvent(state.events.ScheduleIndex(deadline));
        ev.type = EREIGNIS_ELDERMANNAUFGABE;
        ev.params = {};
        ev.SetU32At(task::kDeadline, deadline);
        ev.SetU8At(task::kKind, task::kLandRoute);
        ev.SetU8At(task::kHolder, static_cast<uint8_t>(me));
        ev.SetU8At(task::kStarted, 1);
        ev.SetU8At(16, home);
        ev.SetU8At(17, static_cast<uint8_t>(other));
        ev.SetU8At(18, 12);
        world.GetMerchant(me)->aldermanCandidate = 1;
    }

    // Types a number into the focused amount box, after what it holds.
    void TypeNumber(int64_t n) {
        Press(XK_End);
        for (char c : std::to_string(n)) Press(static_cast<KeySym>(XK_0 + (c - '0')));
    }

    static std::optional<Grab> Failed(const std::string& why) {
        ADD_FAILURE() << why;
        return std::nullopt;
    }

    Grab m_beforeGate;
};

} // namespace

// The gate takes the click; its menu stays unrolled with the gate's window
// beside it, and below the veiled gate the window carries the prince's
// mood: the words of a new game's goodwill, as kept.
TEST_F(CityGateOnX, AClickOnTheHomeTownsGateOpensThePresentsWithThePrincesMood) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    const std::optional<Grab> open = OpenTheGate(*home);
    ASSERT_TRUE(open);
    Keep(*open, "citygate_presents.png");
    EXPECT_GT(Changed(m_beforeGate, *open, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom), 20) << "no gate menu";
    ASSERT_TRUE(WindowShown(*open)) << "the gate window closed again";
    // A few lines of ink where the mood is written, over the veiled gate.
    EXPECT_GT(InkIn(*open, kMoodLeft, kMoodTop, kMoodRight, kMoodBottom), 20)
        << "no words where the prince's mood stands";
    ExpectLikeGoldenIn("app", PictureOfBox(*open, kMoodLeft, kMoodTop, kMoodRight, kMoodBottom),
                       "citygate_mood.png", 24, 50);
    EXPECT_TRUE(m_program.Running()) << Log();
}

// A councillor's game loaded from the title: the gate's emissary hears him,
// and "Venta de mercancías" lists the two goods the prince wants, each with
// the office's stock and the prince's price, as kept.
TEST_F(CityGateOnX, ACouncillorsLoadedGameListsTheGoodsThePrinceBuys) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "consejo", WantsGrainAndBeer));
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    const std::optional<Grab> open = OpenTheGate(*home);
    ASSERT_TRUE(open);
    Keep(*open, "citygate_councillor.png");
    const int before = InkIn(*open, kSaleLeft, kSaleTop, kSaleRight, kSaleBottom);
    Click(kSaleButtonX, kSaleButtonY);
    const std::optional<Grab> sale =
        Await([&](const Grab& g) { return InkIn(g, kSaleLeft, kSaleTop, kSaleRight, kSaleBottom) > before + 10; });
    if (!sale)
        if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "citygate_no_sale.png");
    ASSERT_TRUE(sale) << "the sale page did not show; " << Log();
    SleepMs(500);
    const std::optional<Grab> rows = TakeGrab();
    ASSERT_TRUE(rows);
    Keep(*rows, "citygate_councillor_sale.png");
    ExpectLikeGoldenIn("app", PictureOfBox(*rows, kSaleLeft, kSaleTop, kSaleRight, kSaleBottom),
                       "citygate_councillor_sale.png", 24, 50);
    EXPECT_TRUE(m_program.Running()) << Log();
}

// The mayor of a besieged home town: the gate's menu shows the army's three
// pages, and "Comprar libertad" with the army's demand typed buys the town
// free, in the army leader's words.
TEST_F(CityGateOnX, TheMayorBuysHisBesiegedTownFreeAtTheGate) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int64_t demand = 0;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(
        *home, "asedio", [&](CGameState& state, uint16_t me) { BesiegedMayorsTown(state, me, demand); }));
    ASSERT_GT(demand, 0);
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    const std::optional<Grab> open = OpenTheGate(*home);
    ASSERT_TRUE(open);
    Keep(*open, "citygate_siege.png");
    // The third of the army's pages.
    Click(kRansomButtonX, kRansomButtonY);
    SleepMs(800);
    const std::optional<Grab> ransom = TakeGrab();
    ASSERT_TRUE(ransom);
    Keep(*ransom, "citygate_ransom_page.png");
    Click(kRansomAmountX, kRansomAmountY);
    TypeNumber(demand);
    SleepMs(300);
    const std::optional<Grab> typed = TakeGrab();
    ASSERT_TRUE(typed);
    Keep(*typed, "citygate_ransom_typed.png");
    Click(kRansomActionX, kRansomActionY);
    // The leader's thanks, a line longer than his question, and the amount
    // box gone.
    const std::optional<Grab> paid = Await([&](const Grab& g) {
        return InkIn(g, kRansomTextLeft, kRansomTextTop, kRansomTextRight, kRansomTextBottom) >
                   InkIn(*typed, kRansomTextLeft, kRansomTextTop, kRansomTextRight, kRansomTextBottom) + 5 &&
               Changed(*typed, g, kRansomAmountX - 60, kRansomAmountY - 12, kRansomAmountX + 60, kRansomAmountY + 12) > 20;
    });
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "citygate_ransom_paid.png");
    ASSERT_TRUE(paid) << "no answer to the ransom; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

// A councillor building a land route from his home town: the gate's menu
// gains "Ruta terrestre", whose page lists the four materials with what is
// owed of each and a button to hand them over.
TEST_F(CityGateOnX, AHolderOfALandRouteTaskSeesItsFourMaterials) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int other = -1;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(
        *home, "ruta", [&](CGameState& state, uint16_t me) { BuildsALandRoute(state, me, other); }));
    ASSERT_GE(other, 0) << "no land route starts at the home town";
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    const std::optional<Grab> open = OpenTheGate(*home);
    ASSERT_TRUE(open);
    Keep(*open, "citygate_route_menu.png");
    const int before = InkIn(*open, kRouteLeft, kRouteTop, kRouteRight, kRouteBottom);
    Click(kRouteButtonX, kRouteButtonY);
    const std::optional<Grab> route =
        Await([&](const Grab& g) { return InkIn(g, kRouteLeft, kRouteTop, kRouteRight, kRouteBottom) > before + 10; });
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "citygate_route_page.png");
    ASSERT_TRUE(route) << "the land route's page did not show; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(CityGateOnX, AHolderOfALandRouteTaskSeesItsFourMaterials) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(CityGateOnX, TheMayorBuysHisBesiegedTownFreeAtTheGate) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(CityGateOnX, AClickOnTheHomeTownsGateOpensThePresentsWithThePrincesMood) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(CityGateOnX, ACouncillorsLoadedGameListsTheGoodsThePrinceBuys) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
