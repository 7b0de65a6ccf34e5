// The build side menu in a running game on the generated data set: the
// lists a merchant sees by his standing in the shown town, the guns a
// town's defences allow and their wait in a siege, the price and the
// reason a building cannot be had, where each kind may stand, the orders
// the street, well and wall buttons send and when the menu looks at its
// order again; and the menu as the player sees it after the build button.
#include "sidemenus/SideMenuBuild.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/DrawnTexts.h"
#include "kit/StandardGame.h"
#include "townview/LightningView.h"
#include "townview/ProductionBuildings.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;

class SideMenuBuildTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSideMenu_Build>(), nullptr);
        ASSERT_NE(FindWindow<CLightningView>(), nullptr);
        g_FrameClock.gameClock = 100000;
        local = static_cast<uint16_t>(State().seat.localMerchant);
        const uint32_t towns = State().world.GetTownCount();
        home = static_cast<uint8_t>(FindWindow<CLightningView>()->GetTown());
        // A town where he has no office, and one where he opens one.
        stranger = static_cast<uint8_t>((home + 3) % towns);
        trading = static_cast<uint8_t>((home + 1) % towns);
        ASSERT_EQ(State().world.FindKontor(local, stranger), nullptr);
        State().world.FindKontor(local, trading, true);
        // The small game lays out the home town's ground only.
        for (uint8_t t : {stranger, trading}) {
            if (Town(t).grid.rows == 0) {
                ASSERT_TRUE(Town(t).grid.LoadTow(Town(t).layoutId));
            }
        }
        Show(stranger);
        Open();
        Sent();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CSideMenu_Build& Menu() { return *FindWindow<CSideMenu_Build>(); }
    static CTown& Town(uint8_t t) { return *State().world.GetTown(t); }
    CMerchant& Local() { return *State().world.GetMerchant(local); }

    static void Show(uint8_t town) {
        FindWindow<CLightningView>()->ShowTown(town, false, false, true, true);
        ASSERT_EQ(FindWindow<CLightningView>()->GetTown(), town);
    }
    static void Settle() {
        for (int i = 0; i < 200; ++i) {
            g_FrameClock.gameClock += 20;
            FindWindow<CSideMenu_Ship>()->Update();
            Menu().Update();
            const auto s = Menu().GetSlideState();
            if (CMenuBase::GetCurrent() == &Menu() && (s == CMenuBase::kOpen || s == CMenuBase::kClosed)) return;
        }
    }
    static void Open() {
        CMenuBase::Toggle(&Menu(), nullptr);
        Settle();
        ASSERT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
    }
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
        Menu().Update();
    }
    static std::vector<Cmd> Sent() {
        CGameSession& session = TheSession();
        std::vector<Cmd> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
        session.outgoing.Reset();
        return out;
    }
    static std::vector<int32_t> Kinds() {
        std::vector<int32_t> out;
        for (int i = 0; i < CSideMenu_Build::kKindButtons; ++i)
            if (Menu().GetKind(i) != CSideMenu_Build::kNoKind) out.push_back(Menu().GetKind(i));
        return out;
    }
    static std::vector<int32_t> List(int category) {
        Menu().SetCategory(category);
        Menu().BuildList();
        return Kinds();
    }
    // Plenty of every material in the town's market, and money for all.
    void Supply(uint8_t town) {
        for (int good : kBuildMaterialGoods) Town(town).stock[static_cast<size_t>(good)] = 10000000;
        Town(town).treasury = 100000000;
        Local().cash = 100000000;
    }

    uint16_t local = 0;
    uint8_t home = 0, stranger = 0, trading = 0;
};

TEST_F(SideMenuBuildTest, TheListsFollowTheMerchantsStandingInTheTown) {
    struct Case {
        const char* what;
        bool trader;  // his office stands in the town
        bool mayor;
        uint32_t kind; // the town's kind bits
        uint32_t flags;
        uint8_t rank;
        int category;
        std::vector<int32_t> kinds;
        int shownCategory;
        bool reputation;
    };
    const Case cases[] = {
        {"a stranger where only the mayor builds", false, false, 0, 0, 0, 0, {}, 0, false},
        {"too little reputation for an office", false, false, 0x40, TownBuildings::kMarketOpen, 0, 0, {}, 0, true},
        {"reputation enough: the office", false, false, 0x40, TownBuildings::kMarketOpen, 2, 0, {0}, 0, false},
        {"with an office: warehouse and houses", true, false, 0x40, TownBuildings::kMarketOpen, 2, 0,
         {30, 27, 24, 21}, 0, false},
        {"military without the mayor's office: the farms", true, false, 0x40, TownBuildings::kMarketOpen, 2, 2,
         {5, 9, 20}, 3, false},
        {"the mayor's first missing public building", true, true, 0x40, TownBuildings::kMarketHall, 2, 1, {32}, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t t = c.trader ? trading : stranger;
        CTown& town = Town(t);
        town.situation = (town.situation & ~TownSituation::kKindMask) | c.kind;
        town.buildingFlags = c.flags;
        town.mayor = c.mayor ? static_cast<uint8_t>(local) : 0xFF;
        Local().townRank[t] = c.rank;
        for (auto& unit : town.production) unit.typeEfficiency = 0;
        for (int k : {5, 9, 20}) town.production[static_cast<size_t>(k)].typeEfficiency = 401;
        town.production[4].typeEfficiency = 400;
        Show(t);
        for (int i = 0; i < CSideMenu_Build::kCategories; ++i) Menu().GetCategoryButton(i).Enable(true);
        EXPECT_EQ(List(c.category), c.kinds);
        EXPECT_EQ(Menu().GetCategory(), c.shownCategory);
        EXPECT_EQ(Menu().ReputationTooLow(), c.reputation);
        if (c.category == 2 && !c.mayor) {
            EXPECT_FALSE(Menu().GetCategoryButton(2).IsEnabled());
        }
        if (c.reputation) {
            EXPECT_FALSE(Menu().GetCategoryButton(0).IsEnabled());
        }
        if (c.kinds == std::vector<int32_t>{0}) {
            EXPECT_EQ(Menu().GetKindButton(0).GetText(), "Oficina comercial");
            EXPECT_EQ(Menu().GetKindButton(0).GetToolTipText(), "Oficina comercial");
        }
        Menu().Update();
        if (!c.mayor && !(c.flags & TownBuildings::kMarketOpen) && !c.kind) {
            for (int i = 0; i < CSideMenu_Build::kCategories; ++i)
                EXPECT_FALSE(Menu().GetCategoryButton(i).IsEnabled()) << "button " << i;
        }
    }

    // Farms and workshops: those working above 400, eight at most.
    CTown& town = Town(trading);
    for (auto& unit : town.production) unit.typeEfficiency = 500;
    EXPECT_EQ(List(3), (std::vector<int32_t>{5, 8, 9, 10, 11, 14, 15, 16}));
    EXPECT_EQ(List(4), (std::vector<int32_t>{4, 6, 7, 12, 13, 17, 18, 19}));
    EXPECT_EQ(List(7), List(4)) << "a category past the last is the workshops";
    // Each building button names its building under the pointer as well.
    for (int i = 0; i < CSideMenu_Build::kKindButtons; ++i) {
        CKestrelButton& b = Menu().GetKindButton(i);
        EXPECT_FALSE(b.GetText().empty()) << i;
        for (int state = 0; state < 4; ++state) EXPECT_EQ(b.GetToolTipText(state), b.GetText()) << i;
    }
}

TEST_F(SideMenuBuildTest, GunsFollowTheDefencesAndWaitInASiege) {
    CTown& town = Town(trading);
    town.mayor = static_cast<uint8_t>(local);
    town.buildingFlags = TownBuildings::kTownWall | TownBuildings::kArsenal;
    town.defenceHead = kNoBuilding;
    town.wallPlanHead = kNoBuilding;
    Show(trading);
    EXPECT_EQ(List(2), (std::vector<int32_t>{48, 50}));
    town.AddFinishedGate(10, 10, 48, 0);
    EXPECT_EQ(List(2), (std::vector<int32_t>{48, 49, 50})) << "a cannon once a bombard stands";
    town.AddFinishedGate(10, 12, 48, 0);
    town.AddFinishedGate(10, 14, 49, 0);
    EXPECT_EQ(List(2), (std::vector<int32_t>{49, 50})) << "three harbour guns are all";
    town.AddFinishedGate(20, 20, 50, 0);
    EXPECT_EQ(List(2), (std::vector<int32_t>{49, 50, 51}));
    town.AddFinishedGate(30, 30, 55, 0);
    EXPECT_EQ(List(2), (std::vector<int32_t>{49, 50, 51, 52})) << "a loophole needs a gate";

    // In a siege a tab keeps every gun from 50 on waiting; back and opening
    // only the gate guns and the wall.
    town.situation |= TownSituation::kSiege;
    auto enabled = [] {
        std::vector<int32_t> out;
        for (int i = 0; i < CSideMenu_Build::kKindButtons; ++i)
            if (Menu().GetKindButton(i).IsEnabled()) out.push_back(Menu().GetKind(i));
        return out;
    };
    Menu().GetCategoryButton(2).Enable(true);
    Click(Menu().GetCategoryButton(2));
    EXPECT_EQ(enabled(), (std::vector<int32_t>{49}));
    Menu().SelectKind(49);
    ASSERT_TRUE(Menu().InDetail());
    Click(Menu().GetAction(CSideMenu_Build::kBackButton));
    EXPECT_FALSE(Menu().InDetail());
    EXPECT_EQ(enabled(), (std::vector<int32_t>{49, 52}));
    Menu().OnOpened();
    EXPECT_EQ(enabled(), (std::vector<int32_t>{49, 52}));
}

TEST_F(SideMenuBuildTest, TheDetailShowsThePriceAndWhyItCannotBeHad) {
    struct Text {
        std::string got, want;
    };
    for (const Text& t : {Text{CSideMenu_Build::DurationText(10), std::string("10 días"_cp)},
                          Text{CSideMenu_Build::DurationText(11), "2 semanas"},
                          Text{CSideMenu_Build::DurationText(15), "3 semanas"},
                          Text{CSideMenu_Build::StreetShareText(5, 100), " 5%"},
                          Text{CSideMenu_Build::StreetShareText(57, 100), "57%"},
                          Text{CSideMenu_Build::StreetShareText(100, 100), "100%"},
                          Text{CSideMenu_Build::StreetShareText(0, 0), " 0%"}})
        EXPECT_EQ(t.got, t.want);
    EXPECT_EQ(CSideMenu_Build::WellShare(3, 1500), 100);
    EXPECT_EQ(CSideMenu_Build::WellShare(1, 0), 0) << "no citizens, nothing divided";

    struct Case {
        const char* what;
        uint8_t town;
        int32_t kind;
        void (*setUp)(CTown&, CMerchant&);
        std::vector<std::string> status;
    };
    auto none = [](CTown&, CMerchant&) {};
    const Case cases[] = {
        {"his office stands", trading, 0, none, {"Este edificio ya ha sido construido"}},
        {"every street paved", trading, 2, [](CTown& t, CMerchant&) { t.streets = t.streetLimit = 8; },
         {std::string("Todas las calles están pavimentadas."_cp)}},
        {"wells enough", trading, 40,
         [](CTown& t, CMerchant&) {
             t.wells = 4;
             t.population = 1000;
         },
         {std::string("La dotación de pozos ya es óptima."_cp)}},
        {"no office", stranger, 21, none, {"Tienes que abrir primero una oficina comercial."}},
        {"no money", trading, 21, [](CTown&, CMerchant& m) { m.cash = 0; },
         {std::string("¡No tienes dinero suficiente!"_cp)}},
        {"no materials", trading, 21,
         [](CTown& t, CMerchant&) {
             for (int good : kBuildMaterialGoods) t.stock[static_cast<size_t>(good)] = 0;
         },
         {std::string("¡No tienes materiales suficientes!"_cp)}},
        {"the well share", trading, 40,
         [](CTown& t, CMerchant&) {
             t.wells = 1;
             t.population = 1500;
         },
         {std::string("Dotación de pozos"_cp), "33%"}},
        {"the street share", trading, 2,
         [](CTown& t, CMerchant&) {
             t.streets = 5;
             t.streetLimit = 100;
         },
         {std::string("Proporción de calles"_cp), " 5%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Supply(c.town);
        c.setUp(Town(c.town), Local());
        Show(c.town);
        Menu().SelectKind(c.kind);
        ASSERT_TRUE(Menu().InDetail());
        EXPECT_EQ(Menu().StatusLines(), c.status);
        EXPECT_EQ(Menu().GetOrderState(), Menu().GetOrder().reason);
        if (std::string(c.what) == "no materials") { // the bricks column
            EXPECT_TRUE(Menu().IsShort(0)) << "bricks in red";
            EXPECT_FALSE(Menu().MaterialText(0, 0).empty());
        }
        Click(Menu().GetAction(CSideMenu_Build::kBackButton));
    }
}

TEST_F(SideMenuBuildTest, EachKindStandsOnlyWhereItsCellTakesIt) {
    CTown& town = Town(stranger);
    CTownGrid& g = town.grid;
    ASSERT_GT(g.rows, 40);
    ASSERT_GT(g.cols, 40);
    town.defenceHead = kNoBuilding;
    town.situation &= ~TownSituation::kSiege;
    Show(stranger);
    auto at = [&](int32_t kind, int row, int col) {
        Menu().SelectKind(kind);
        return Menu().CanPlaceAt(stranger, row, col);
    };
    struct Cell {
        const char* what;
        int32_t kind;
        uint8_t value;
        bool siege;
        bool fits;
    };
    for (const Cell& c : {Cell{"the weapons master's site", 3, 29, false, true},
                          Cell{"another fixed site", 3, 30, false, false},
                          Cell{"a harbour bombard's site", 48, 28, false, true},
                          Cell{"a brick house, plain", 21, 0xA1, false, true},
                          Cell{"a brick house, mirrored", 21, 0xA2, false, true},
                          Cell{"no house plot", 21, 0x20, false, false},
                          Cell{"a workshop's ground", 4, 0x30, false, true},
                          Cell{"outside a besieged wall", 4, 0x30, true, false},
                          Cell{"inside a besieged wall", 4, 0xB0, true, true}}) {
        SCOPED_TRACE(c.what);
        g.SetCell(20, 20, c.value);
        town.situation = c.siege ? town.situation | TownSituation::kSiege : town.situation & ~TownSituation::kSiege;
        EXPECT_EQ(at(c.kind, 20, 20), c.fits);
        if (c.fits) {
            const std::vector<uint8_t> map = Menu().GetBuildingInfo(stranger);
            ASSERT_EQ(map.size(), static_cast<size_t>(g.rows) * static_cast<size_t>(g.cols));
            EXPECT_EQ(map[static_cast<size_t>(20 * g.rows + 20)], 1) << "the site map marks the cell";
        }
        Click(Menu().GetAction(CSideMenu_Build::kBackButton));
    }
    town.situation &= ~TownSituation::kSiege;

    // Gate guns stand on the wall beside a gate, on each side as it faces.
    town.AddFinishedGate(20, 20, 55, kFacingPlain);
    town.AddFinishedGate(30, 20, 56, kFacingMirrored);
    EXPECT_TRUE(at(50, 19, 22));
    EXPECT_TRUE(at(50, 23, 14));
    EXPECT_TRUE(at(50, 31, 22));
    EXPECT_TRUE(at(50, 27, 14));
    EXPECT_FALSE(at(50, 21, 22)) << "the other side of a plain gate";
    town.AddFinishedGate(19, 22, 50, 0);
    EXPECT_FALSE(at(50, 19, 22)) << "a gun already stands there";
    EXPECT_TRUE(at(51, 19, 22)) << "it becomes a cannon";
    EXPECT_FALSE(at(51, 23, 14));
    town.AddFinishedGate(5, 5, 48, 0);
    EXPECT_TRUE(at(49, 5, 5));
    EXPECT_FALSE(at(49, 5, 7));

    // A loophole takes the facing of the gate it goes over.
    EXPECT_TRUE(at(52, 30, 20));
    EXPECT_EQ(Menu().GetSelectedKind(), 53);
    Menu().SelectKind(53);
    EXPECT_TRUE(Menu().CanPlaceAt(stranger, 20, 20));
    EXPECT_EQ(Menu().GetSelectedKind(), 52);
    EXPECT_FALSE(Menu().CanPlaceAt(stranger, 25, 25)) << "no gate";

    const auto towns = static_cast<int32_t>(State().world.GetTownCount());
    EXPECT_FALSE(Menu().CanPlaceAt(towns, 20, 20)) << "a town beyond the count";
    EXPECT_TRUE(Menu().GetBuildingInfo(towns).empty());
}

TEST_F(SideMenuBuildTest, TheActionButtonsSendTheirOrdersInBytes) {
    CTown& town = Town(trading);
    Supply(trading);
    town.mayor = static_cast<uint8_t>(local);
    town.streets = 5;
    town.streetLimit = 100;
    town.wells = 1;
    town.population = 20000;
    Show(trading);

    Menu().SelectKind(CSideMenu_Build::kStreetKind);
    ASSERT_TRUE(Menu().GetAction(CSideMenu_Build::kStreetButton).IsEnabled());
    Click(Menu().GetAction(CSideMenu_Build::kStreetButton));
    std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kStartTownProject);
    EXPECT_EQ(sent[0].a1, trading);
    EXPECT_EQ(sent[0].a2, local);
    Click(Menu().GetAction(CSideMenu_Build::kBackButton));

    // A house lot for the well near the middle of the ground: a plot and
    // the two beside it on the right (an even column's across lies above).
    const int midRow = town.grid.rows / 2, midCol = town.grid.cols / 2 & ~1;
    for (auto [r, c] : {std::pair{midRow, midCol}, std::pair{midRow, midCol + 1}, std::pair{midRow - 1, midCol + 1}})
        town.grid.SetCell(r, c, grid::kHousePlot);
    uint8_t row = 0, col = 0;
    ASSERT_TRUE(town.PickWellSite(&row, &col));
    Menu().SelectKind(CSideMenu_Build::kWellKind);
    ASSERT_TRUE(Menu().GetAction(CSideMenu_Build::kWellButton).IsEnabled());
    Click(Menu().GetAction(CSideMenu_Build::kWellButton));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kOrderBuildingByKind);
    EXPECT_EQ(static_cast<uint32_t>(sent[0].a1), uint32_t{local} | uint32_t{trading} << 8 | uint32_t{row} << 16 |
                                                     uint32_t{col} << 24);
    EXPECT_EQ(sent[0].a2, 40);
    Click(Menu().GetAction(CSideMenu_Build::kBackButton));

    // The next wall piece: a gate or a wall piece of the planned ring.
    int ring = 0;
    while (ring <= 3 && !town.grid.IsAnchorInside(static_cast<unsigned>(ring))) ++ring;
    ASSERT_LE(ring, 3) << "the town has ground for another ring";
    town.LayOutWallRing(static_cast<uint32_t>(ring));
    ASSERT_LT(town.wallPlanHead, town.Capacity());
    const bool gate = town.buildings[town.wallPlanHead].kind != CSideMenu_Build::kWallKind;
    Menu().SelectKind(CSideMenu_Build::kWallKind);
    EXPECT_TRUE(Menu().HasPreview());
    CKestrelButton& wall = Menu().GetAction(CSideMenu_Build::kWallButton);
    ASSERT_TRUE(wall.IsEnabled());
    Click(wall);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kExtendWalls);
    EXPECT_EQ(sent[0].a1, local);
    EXPECT_EQ(sent[0].a2, trading);
    EXPECT_EQ(sent[0].a3, gate ? 1 : 0);

    // The ring went to the builders: the button sends nothing, and the next
    // look at the order leaves the detail.
    town.wallPlanHead = kNoBuilding;
    Click(wall);
    EXPECT_TRUE(Sent().empty());
    Menu().Update();
    EXPECT_FALSE(Menu().InDetail());
    EXPECT_FALSE(Menu().HasPreview());
}

TEST_F(SideMenuBuildTest, TheOrderIsPricedAgainOnANewTickAChangedGroundOrTheSessionsWord) {
    CTown& town = Town(trading);
    Supply(trading);
    Show(trading);
    Menu().SelectKind(24);
    ASSERT_TRUE(Menu().GetOrder().affordable);
    EXPECT_TRUE(Menu().HasHighlight()) << "the house waits to be placed";
    Menu().Update();

    struct Step {
        const char* what;
        void (*change)(CGameState&, CTown&);
    };
    for (const Step& s : {Step{"a new tick", [](CGameState& st, CTown&) { ++st.world.tick; }},
                          Step{"the ground changed", [](CGameState&, CTown& t) { t.grid.SetCell(1, 1, 0x11); }},
                          Step{"the session asks", [](CGameState&, CTown&) { TheSession().buildMenuRefresh = 1; }}}) {
        SCOPED_TRACE(s.what);
        Local().cash = Local().cash == 0 ? 100000000 : 0;
        const uint8_t before = Menu().GetOrder().affordable;
        Menu().Update();
        EXPECT_EQ(Menu().GetOrder().affordable, before) << "nothing asks for a new price yet";
        s.change(State(), town);
        Menu().Update();
        EXPECT_NE(Menu().GetOrder().affordable, before);
        TheSession().buildMenuRefresh = 0;
    }
    EXPECT_TRUE(Menu().InDetail()) << "money may come: the order stays";
}

TEST_F(SideMenuBuildTest, TheBuildButtonUnrollsTheMenuAndAHouseWaitsOnTheTownView) {
    CMenuBase::Toggle(FindWindow<CSideMenu_Ship>(), nullptr);
    Settle();
    Supply(trading);
    Town(trading).situation |= 0x40;
    Show(trading);
    // The town panel offers the button where he may build; the small
    // game's home town is a plain settlement.
    CKestrelButton& build = screen.GetButton(CGameScreen::kBuildBtn);
    ASSERT_TRUE(build.IsVisible());
    build.Enable(true);
    Click(build);
    g_ScreenList.RunFrame();
    for (int i = 0; i < 200 && Menu().GetSlideState() != CMenuBase::kOpen; ++i) {
        g_FrameClock.gameClock += 20;
        g_ScreenList.RunFrame();
    }
    ASSERT_EQ(CMenuBase::GetCurrent(), &Menu());
    ASSERT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(CSideMenu_Build::CategoryName(Menu().GetCategory()), "Casas y almacenes");
    const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "sidemenus";
    std::filesystem::create_directories(folder);
    Point3 pos;
    Menu().GetPos3(pos);
    const auto list = FramePixels(pos.x, pos.y, Menu().GetWidth(), Menu().GetHeight());
    rdx_GrabScreen(0, (folder / "buildmenu_list.png").c_str());

    Click(Menu().GetKindButton(2));
    ASSERT_TRUE(Menu().InDetail());
    EXPECT_EQ(Menu().GetSelectedKind(), 24);
    EXPECT_NE(FindWindow<CLightningView>()->GetPlacementObject(), 0) << "the house follows the pointer";
    const auto detail = FramePixels(pos.x, pos.y, Menu().GetWidth(), Menu().GetHeight());
    rdx_GrabScreen(0, (folder / "buildmenu_house.png").c_str());
    EXPECT_NE(list, detail);

    // A right click gives the house up and rolls the menu up.
    g_ScreenList.OnRButtonUp(0, 400, 300);
    for (int i = 0; i < 200 && Menu().GetSlideState() != CMenuBase::kClosed; ++i) {
        g_FrameClock.gameClock += 20;
        g_ScreenList.RunFrame();
    }
    EXPECT_EQ(FindWindow<CLightningView>()->GetPlacementObject(), 0);
}


// The price of a building at each screen size the game offers: the menu's
// picture is taller than a small screen, and the order and back buttons
// still lie on the screen, the back button clear of the price table.
class SideMenuBuildSizes : public SideMenuBuildTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    SideMenuBuildSizes() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
};

TEST_P(SideMenuBuildSizes, TheBackButtonLiesOnTheScreenClearOfThePrices) {
    Supply(trading);
    Show(trading);
    if (Menu().GetSlideState() != CMenuBase::kOpen) {
        ASSERT_NO_FATAL_FAILURE(Open());
    }
    for (const int32_t kind : {21, 2}) {
        SCOPED_TRACE(kind);
        Menu().SelectKind(kind);
        ASSERT_TRUE(Menu().InDetail());
        test::DrawnTextRecorder recorder;
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, screenWidth, screenHeight);
        Menu().Draw(kRdxBackBuffer, Point3{});
        ASSERT_GT(recorder.texts.size(), 6u);
        std::vector<const CKestrelButton*> shown = {&Menu().GetAction(CSideMenu_Build::kBackButton)};
        if (kind == 2) shown.push_back(&Menu().GetAction(CSideMenu_Build::kStreetButton));
        for (const CKestrelButton* b : shown) {
            EXPECT_TRUE(b->IsVisible());
            EXPECT_LE(b->GetY() + b->GetHeight(), screenHeight) << b->GetText() << " runs off the screen";
        }
        const CKestrelButton& back = *shown.front();
        for (const DrawnText& t : recorder.texts)
            EXPECT_TRUE(t.box.bottom <= back.GetY() || t.box.top >= back.GetY() + back.GetHeight())
                << "\"" << t.text << "\" under the back button";
        Click(Menu().GetAction(CSideMenu_Build::kBackButton));
    }
}

// The price table of a house that takes every material, some of them in
// the office: each heading, name and number reads whole, apart from its
// neighbours and inside the menu, however narrow the menu is for the
// table's three number columns.
TEST_P(SideMenuBuildSizes, ThePriceTableReadsWholeInsideTheMenu) {
    Supply(trading);
    CKontor* office = State().world.FindKontor(local, trading, true);
    ASSERT_NE(office, nullptr);
    for (int good : kBuildMaterialGoods) office->stock[static_cast<size_t>(good)] = 1;
    Show(trading);
    if (Menu().GetSlideState() != CMenuBase::kOpen) {
        ASSERT_NO_FATAL_FAILURE(Open());
    }
    Menu().SelectKind(21);
    ASSERT_TRUE(Menu().InDetail());
    test::DrawnTextRecorder recorder;
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, screenWidth, screenHeight);
    Menu().Draw(kRdxBackBuffer, Point3{});
    std::vector<std::string> drawn;
    for (const DrawnText& t : recorder.texts) drawn.push_back(t.text);
    for (const char* heading : {"Material", "Requerido", "Comprar"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), heading), drawn.end()) << heading;
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::string("Almacén"_cp)), drawn.end());
    EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "");
    EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(Menu())), "");
    Click(Menu().GetAction(CSideMenu_Build::kBackButton));
}

// A house chosen in a town whose ground has no plot left for it: the
// detail says so in one line of the menu's notices, inside the menu and
// clear of its back button. (Where plots are left the home town's test
// below finds no notice.)
TEST_P(SideMenuBuildSizes, AHouseWithNoPlotLeftSaysSoOnOneLine) {
    Supply(trading);
    Show(trading);
    if (Menu().GetSlideState() != CMenuBase::kOpen) {
        ASSERT_NO_FATAL_FAILURE(Open());
    }
    CTownGrid& ground = Town(trading).grid;
    const std::vector<uint8_t> kept = ground.cells;
    std::fill(ground.cells.begin(), ground.cells.end(), uint8_t{0});
    constexpr int32_t kHouse = 21;
    Menu().SelectKind(kHouse);
    ASSERT_TRUE(Menu().InDetail());
    EXPECT_TRUE(Menu().NoSiteLeft());
    const std::string notice = "No queda sitio para este edificio.";
    EXPECT_EQ(Menu().StatusLines(), std::vector<std::string>{notice});
    {
        test::DrawnTextRecorder recorder;
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, screenWidth, screenHeight);
        Menu().Draw(kRdxBackBuffer, Point3{});
        const auto shown = std::find_if(recorder.texts.begin(), recorder.texts.end(),
                                        [&](const DrawnText& t) { return t.text == notice; });
        ASSERT_NE(shown, recorder.texts.end()) << "the notice is drawn whole on one line";
        EXPECT_EQ(test::TextsThatDoNotFit({*shown}, test::AreaOf(Menu())), "");
        EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "");
    }
    // The notice keeps clear of the back button under it.
    const CKestrelButton& back = Menu().GetAction(CSideMenu_Build::kBackButton);
    ASSERT_TRUE(back.IsVisible());
    {
        test::DrawnTextRecorder recorder;
        Menu().Draw(kRdxBackBuffer, Point3{});
        for (const DrawnText& t : recorder.texts) {
            if (t.text != notice) continue;
            EXPECT_TRUE(t.box.bottom <= back.GetY() || t.box.top >= back.GetY() + back.GetHeight())
                << test::Describe(t.box) << " under the back button at " << back.GetY();
        }
    }
    ground.cells = kept;
    Click(Menu().GetAction(CSideMenu_Build::kBackButton));
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, SideMenuBuildSizes,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The standard map's home town as a new game lays it out, the build menu
// and the town view together: where a merchant with an office may put each
// kind of house, and a house placed by a click that goes up.
class SideMenuBuildHomeTownTest : public test::DataSetGameFixture {
protected:
    SideMenuBuildHomeTownTest() { standardGame = true; }
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        g_FrameClock.gameClock = 100000;
        home = static_cast<uint8_t>(View().GetTown());
        local = static_cast<uint16_t>(State().seat.localMerchant);
        ASSERT_NE(State().world.FindKontor(local, home), nullptr) << "he trades from home";
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CSideMenu_Build& Menu() { return *FindWindow<CSideMenu_Build>(); }
    static CLightningView& View() { return *FindWindow<CLightningView>(); }
    const CTown& Town() const { return *State().world.GetTown(home); }
    // Money for anything, and the materials in the market.
    void Rich() {
        State().world.GetMerchant(local)->cash = 100000000;
        for (int good : kBuildMaterialGoods) State().world.GetTown(home)->stock[static_cast<size_t>(good)] = 10000000;
    }
    // The plots the build menu offers for `kind`, the kind chosen.
    std::vector<std::pair<int, int>> Plots(int32_t kind) {
        Menu().SelectKind(kind);
        std::vector<std::pair<int, int>> sites;
        const CTownGrid& g = Town().grid;
        const std::vector<uint8_t> map = Menu().GetBuildingInfo(home);
        for (int c = 0; c < g.cols; ++c)
            for (int r = 0; r < g.rows; ++r)
                if (map[static_cast<size_t>(c) * static_cast<size_t>(g.rows) + static_cast<size_t>(r)] &&
                    Menu().CanPlaceAt(home, r, c))
                    sites.emplace_back(r, c);
        return sites;
    }
    // The map tile of grid cell (row, col): the grid's rows run along the
    // map's columns.
    std::pair<int32_t, int32_t> TileOf(int row, int col) {
        return {row + View().GetGridOriginX(), col + View().GetGridOriginY()};
    }
    // A click on the plot while the chosen kind follows the pointer; the
    // order is carried out.
    void ClickPlot(int row, int col) { ClickPlotFor(row, col, 1); }
    // The click on the plot, and the orders it sends carried out.
    void ClickPlotFor(int row, int col, int orders) {
        const auto [mapCol, mapRow] = TileOf(row, col);
        View().CenterOnTile(mapCol, mapRow);
        const IsoTile rel{mapCol - View().GetLeftCol(), mapRow - View().GetTopRow()};
        int32_t at[2] = {};
        View().TileToScreen(&rel, at);
        std::optional<Point3> point;
        for (int dy = -16; dy <= 16 && !point; ++dy)
            for (int dx = -32; dx <= 32 && !point; ++dx) {
                IsoTile tile;
                if (View().ScreenToRelTile(at[0] + dx, at[1] + dy, &tile) && tile == rel)
                    point = Point3{at[0] + dx, at[1] + dy, 0};
            }
        ASSERT_TRUE(point.has_value());
        TheSession().outgoing.Reset();
        View().OnMouse(*point, kMouseMove);
        View().OnMouse(*point, kMouseLeftUp);
        ASSERT_EQ(TheSession().outgoing.Count(), orders) << (orders ? "the click orders the building" : "the click orders nothing");
        TheSession().ProcessCommands(0);
        // The next one of the kind follows the pointer: off to the view's
        // corner, where it covers none of the grabs' middle.
        View().OnMouse(Point3{View().GetX() + 4, View().GetY() + 4, 0}, kMouseMove);
    }
    // The view's objects, other than the building following the pointer,
    // that stand within its footprint when it stands on the plot.
    std::set<uint16_t> StandingUnder(int row, int col) {
        CStdObj* ghost = View().GetObjects().Get(View().GetPlacementObject());
        std::set<uint16_t> under;
        if (!ghost) return under;
        const auto [mapCol, mapRow] = TileOf(row, col);
        IsoTile start{mapCol, mapRow};
        for (uint32_t r = 0; r < ghost->GetFootprintRight(); ++r) {
            if (r > 0 && !View().StepTile(start, kDirUpRight)) break;
            IsoTile tile = start;
            for (uint32_t c = 0; c < ghost->GetFootprintLeft(); ++c) {
                if (c > 0 && !View().StepTile(tile, kDirUpLeft)) break;
                const uint32_t* cell = View().CellAt(kLayerObjects, tile.col, tile.row);
                if (cell && CellIndex(*cell)) under.insert(CellIndex(*cell));
            }
        }
        return under;
    }
    // The map tiles the view shows a building on in the shown town: every
    // object but the animated scenery, which a building may take the place
    // of.
    std::set<std::pair<int32_t, int32_t>> StandingTiles() {
        constexpr int32_t kTypeAnimatedScenery = 20;
        std::set<std::pair<int32_t, int32_t>> tiles;
        for (int32_t row = 0; row < int32_t(View().GetMapHeight()); ++row)
            for (int32_t col = 0; col < int32_t(View().GetMapWidth()); ++col) {
                const uint32_t* cell = View().CellAt(kLayerObjects, col, row);
                CStdObj* obj = cell ? View().GetObjects().Get(CellIndex(*cell)) : nullptr;
                if (obj && obj->GetType() != kTypeAnimatedScenery) tiles.emplace(col, row);
            }
        return tiles;
    }
    // The map tiles of the grid's footprint of `kind` anchored at the cell.
    std::vector<std::pair<int32_t, int32_t>> FootprintTiles(int row, int col, int kind, uint8_t orientation) {
        const bool turned = kind >= 21 && kind <= 30 && orientation == CTownGrid::kOtherOrientation;
        const FootprintSize fp = CTownGrid::FootprintOf(turned ? 1 : CTownGrid::FootprintClassOf(kind));
        std::vector<std::pair<int32_t, int32_t>> tiles;
        for (int line = 0; line < fp.lines; ++line)
            for (int cell = 0; cell < fp.cells; ++cell) {
                int r = row, c = col;
                CTownGrid::StepLattice(r, c, cell, line);
                tiles.push_back(TileOf(r, c));
            }
        return tiles;
    }
    const CTownBuilding* BuildingAt(int row, int col) const {
        for (const CTownBuilding& b : Town().buildings)
            if (b.row == row && b.col == col && b.owner == local) return &b;
        return nullptr;
    }
    // The object standing on the plot's tile in the view.
    CStdObj* ObjectOn(int row, int col) {
        const auto [mapCol, mapRow] = TileOf(row, col);
        const uint32_t* cell = View().CellAt(kLayerObjects, mapCol, mapRow);
        return cell ? View().GetObjects().Get(CellIndex(*cell)) : nullptr;
    }
    // Frames of the game screen, the game's clock running on; then the view
    // centred on the plot, its pixels kept among the test's output as
    // `name` for a look by eye.
    std::vector<uint32_t> Look(int row, int col, const std::string& name, int frames = 40) {
        for (int f = 0; f < frames; ++f) {
            g_FrameClock.gameClock += 40;
            EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        }
        const auto [mapCol, mapRow] = TileOf(row, col);
        View().CenterOnTile(mapCol, mapRow);
        std::vector<uint32_t> pixels = Frame(View());
        const RdxRect all{0, 0, screenWidth, screenHeight};
        rdx_SetRenderSource(kRdxBackBuffer);
        rdx_SetRenderDest(kRdxScreen);
        rdx_Blt(&all, 0, 0);
        rdx_SetRenderDest(kRdxBackBuffer);
        Grab(name);
        return pixels;
    }
    // How many pixels of a box around the view's middle differ.
    int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        const int w = View().GetWidth(), h = View().GetHeight();
        int n = 0;
        for (int y = h / 2 - 90; y < h / 2 + 30; ++y)
            for (int x = w / 2 - 80; x < w / 2 + 80; ++x)
                n += a[static_cast<size_t>(y * w + x)] != b[static_cast<size_t>(y * w + x)];
        return n;
    }
    uint16_t local = 0;
    uint8_t home = 0;
};

TEST_F(SideMenuBuildHomeTownTest, EveryHouseKindHasPlotsAndAHousePlacedByAClickGoesUp) {
    const CTownGrid& g = Town().grid;
    ASSERT_GT(g.rows, 0);
    // Money for any house, and the materials in the market.
    State().world.GetMerchant(local)->cash = 100000000;
    for (int good : kBuildMaterialGoods) State().world.GetTown(home)->stock[static_cast<size_t>(good)] = 10000000;
    auto sitesOf = [&](int32_t kind) {
        Menu().SelectKind(kind);
        std::vector<std::pair<int, int>> sites;
        const std::vector<uint8_t> map = Menu().GetBuildingInfo(home);
        EXPECT_EQ(map.size(), g.cells.size());
        for (int c = 0; c < g.cols; ++c)
            for (int r = 0; r < g.rows; ++r)
                if (map[static_cast<size_t>(c) * static_cast<size_t>(g.rows) + static_cast<size_t>(r)] &&
                    Menu().CanPlaceAt(home, r, c))
                    sites.emplace_back(r, c);
        return sites;
    };
    for (int32_t kind : {21, 24, 27, 30}) {
        SCOPED_TRACE(kind);
        // Room for a good many houses, not the odd plot the town's own
        // houses left over.
        EXPECT_GE(sitesOf(kind).size(), 20u) << "the town's new ground keeps plots for a merchant's house";
        EXPECT_TRUE(Menu().StatusLines().empty()) << "nothing stands in the way";
    }

    // A workshop may stand inside the walls as well as outside them (a
    // besieged town takes businesses only inside): the new town keeps
    // workshop sites within its first ring.
    for (int32_t kind : {6, 13, 20}) {
        SCOPED_TRACE(kind);
        Menu().SelectKind(kind);
        const std::vector<uint8_t> map = Menu().GetBuildingInfo(home);
        int inside = 0;
        for (int c = 0; c < g.cols; ++c)
            for (int r = 0; r < g.rows; ++r)
                if (map[static_cast<size_t>(c) * static_cast<size_t>(g.rows) + static_cast<size_t>(r)] &&
                    (g.Cell(r, c) & 0x80) != 0)
                    ++inside;
        EXPECT_GT(inside, 0) << "workshop sites inside the walls";
    }

    // A wooden house: the ghost follows the pointer to a plot, and a click
    // there sends the order.
    std::vector<std::pair<int, int>> sites = sitesOf(27);
    ASSERT_NE(View().GetPlacementObject(), 0) << "the house follows the pointer";
    // Of open ground: the view keeps the ghost off the town's buildings.
    std::erase_if(sites, [&](const std::pair<int, int>& s) { return !StandingUnder(s.first, s.second).empty(); });
    ASSERT_FALSE(sites.empty());
    const auto [row, col] = sites[sites.size() / 2];
    // The grid's rows run along the map's columns.
    const int32_t mapCol = row + View().GetGridOriginX(), mapRow = col + View().GetGridOriginY();
    View().CenterOnTile(mapCol, mapRow);
    const IsoTile rel{mapCol - View().GetLeftCol(), mapRow - View().GetTopRow()};
    int32_t at[2] = {};
    View().TileToScreen(&rel, at);
    // The point whose tile is the plot, near the tile's anchor.
    std::optional<Point3> point;
    for (int dy = -16; dy <= 16 && !point; ++dy)
        for (int dx = -32; dx <= 32 && !point; ++dx) {
            IsoTile tile;
            if (View().ScreenToRelTile(at[0] + dx, at[1] + dy, &tile) && tile == rel)
                point = Point3{at[0] + dx, at[1] + dy, 0};
        }
    ASSERT_TRUE(point.has_value());
    TheSession().outgoing.Reset();
    View().OnMouse(*point, kMouseMove);
    View().OnMouse(*point, kMouseLeftUp);
    ASSERT_EQ(TheSession().outgoing.Count(), 1) << "the click orders the house";
    EXPECT_EQ(TheSession().outgoing[0].id, kOrderBuildingByType);

    const int64_t cash = State().world.GetMerchant(local)->cash;
    TheSession().ProcessCommands(0);
    auto house = [&]() -> const CTownBuilding* {
        for (const CTownBuilding& b : Town().buildings)
            if (b.row == row && b.col == col && b.kind >= 27 && b.kind <= 29) return &b;
        return nullptr;
    };
    ASSERT_NE(house(), nullptr) << "the house stands on its plot";
    EXPECT_EQ(house()->owner, local);
    EXPECT_GT(house()->workLeft, 0) << "it is being built";
    EXPECT_LT(State().world.GetMerchant(local)->cash, cash) << "he paid for it";
    const uint8_t work = house()->workLeft;
    test::RunSessionDays(TheSession(), 2);
    ASSERT_NE(house(), nullptr);
    EXPECT_LT(house()->workLeft, work) << "it rises day by day";
    test::RunSessionDays(TheSession(), 60);
    ASSERT_NE(house(), nullptr);
    EXPECT_EQ(house()->workLeft, 0) << "and is finished";
}

// The player's own works in his home town, ordered from the build menu and
// shown by the town view over the days: a grain farm rises out of its site
// and, once it works, its field grows from stage to stage; a house rises
// out of its site; a fire the simulation reports shows flames over the
// house's darkened site. The grabs are kept among the test's output.
TEST_F(SideMenuBuildHomeTownTest, AnOrderedGrainFarmRisesAndGrowsItsFieldAHouseRisesAndBurns) {
    Rich();
    const std::vector<std::pair<int, int>> fields = Plots(9);
    ASSERT_FALSE(fields.empty()) << "a plot for a grain farm";
    const auto [row, col] = fields[fields.size() / 2];
    ClickPlot(row, col);
    ASSERT_NE(BuildingAt(row, col), nullptr) << "the farm stands on its plot";
    EXPECT_EQ(CSideMenu_Build::ObjectTypeOfKind(BuildingAt(row, col)->kind), 83);
    test::RunSessionDays(TheSession(), 2);
    // The view places its objects anew as the town changes: the farm is
    // looked up each time.
    auto farm = [&] { return dynamic_cast<CBauernhofGetreide*>(ObjectOn(row, col)); };
    ASSERT_NE(farm(), nullptr) << "the view shows the farm";
    const std::vector<uint32_t> site = Look(row, col, "grain_farm_rising.png");
    EXPECT_NE(farm()->GetBuildStatus(), 0) << "it is being built";
    for (int day = 0; day < 120 && BuildingAt(row, col) && BuildingAt(row, col)->workLeft > 0; ++day)
        test::RunSessionDays(TheSession(), 1);
    ASSERT_NE(BuildingAt(row, col), nullptr);
    ASSERT_EQ(BuildingAt(row, col)->workLeft, 0) << "the farm is finished";
    // The field shows its stages while the farm works: two looks days apart.
    test::RunSessionDays(TheSession(), 2);
    const std::vector<uint32_t> first = Look(row, col, "grain_farm_day_a.png", 200);
    ASSERT_NE(farm(), nullptr);
    EXPECT_EQ(farm()->GetBuildStatus(), 0);
    const int stageA = farm()->GetStage();
    test::RunSessionDays(TheSession(), 3);
    const std::vector<uint32_t> later = Look(row, col, "grain_farm_day_b.png", 200);
    ASSERT_NE(farm(), nullptr);
    EXPECT_NE(farm()->GetStage(), stageA) << "the field grew";
    EXPECT_GT(Changed(first, later), 200) << "and looks it";
    EXPECT_GT(Changed(site, first), 200) << "the finished farm is no site";

    // A wooden house rises out of its site and catches fire.
    const std::vector<std::pair<int, int>> plots = Plots(27);
    ASSERT_FALSE(plots.empty());
    const auto [hr, hc] = plots[plots.size() / 3];
    ClickPlot(hr, hc);
    ASSERT_NE(BuildingAt(hr, hc), nullptr);
    test::RunSessionDays(TheSession(), 1);
    auto house = [&] { return ObjectOn(hr, hc); };
    ASSERT_NE(house(), nullptr);
    const std::vector<uint32_t> begun = Look(hr, hc, "house_begun.png");
    ASSERT_NE(house()->GetData(), nullptr);
    EXPECT_NE(house()->GetData()->site, nullptr) << "its site";
    EXPECT_EQ(house()->GetBuildStatus(), 1) << "being built";
    EXPECT_LT(house()->GetVisibleHeight(), house()->GetHeight() / 2) << "a day's work shows little";
    const uint16_t low = house()->GetVisibleHeight();
    test::RunSessionDays(TheSession(), 8);
    const std::vector<uint32_t> risen = Look(hr, hc, "house_risen.png");
    ASSERT_NE(house(), nullptr);
    EXPECT_GT(house()->GetVisibleHeight(), low) << "it rises day by day";
    EXPECT_GT(Changed(begun, risen), 50);
    // The simulation reports a fire at the house.
    GameView().SendToObjectAt(home, static_cast<uint8_t>(hr), static_cast<uint8_t>(hc), 120, 50, 1);
    const std::vector<uint32_t> burning = Look(hr, hc, "house_burning.png");
    ASSERT_NE(house(), nullptr);
    EXPECT_EQ(house()->GetBuildStatus(), 2) << "burning while still being built";
    EXPECT_GT(Changed(risen, burning), 200) << "flames over a darkened site";
}

// A game saved before the town layouts kept the ground of the town's hall,
// church and guild covered has that ground free in its grid, and offers it
// to the build menu; a farm or house put there would wipe them off the view
// while the town keeps them. The view refuses such a plot, and a plot of
// open ground still takes the order.
TEST_F(SideMenuBuildHomeTownTest, APlotOverAStandingBuildingTakesNoOrderAndTheBuildingStays) {
    Rich();
    // The ground the church is drawn on (6 x 5 cells) as such a grid has
    // it: free, with the sites that fit on it.
    CTownGrid& g = State().world.GetTown(home)->grid;
    const auto church = std::find_if(Town().buildings.begin(), Town().buildings.end(),
                                     [](const CTownBuilding& b) { return b.kind == kKindCathedral && b.row != 0xFF; });
    ASSERT_NE(church, Town().buildings.end());
    for (int line = 0; line < 6; ++line)
        for (int cell = 0; cell < 5; ++cell) {
            int r = church->row, c = church->col;
            CTownGrid::StepLattice(r, c, cell, line);
            if ((line || cell) && (g.Cell(r, c) & 0x3F) == grid::kCovered)
                g.SetCell(r, c, static_cast<uint8_t>((g.Cell(r, c) & grid::kOccupied) | grid::kFree));
        }
    for (int r = church->row - 8; r <= church->row + 8; ++r)
        for (int c = church->col - 16; c <= church->col + 8; ++c)
            for (int cls = 0; cls < 5; ++cls)
                if (g.FitsFootprint(r, c, cls)) g.SetCell(r, c, static_cast<uint8_t>(g.Cell(r, c) | (1 << cls)));
    g.changed = 1;
    for (int32_t kind : {9, 27}) {
        SCOPED_TRACE(kind);
        const std::vector<std::pair<int, int>> plots = Plots(kind);
        std::optional<std::pair<int, int>> covering, open;
        for (const auto& plot : plots) {
            const bool covers = !StandingUnder(plot.first, plot.second).empty();
            if (covers && !covering) covering = plot;
            if (!covers && !open) open = plot;
        }
        ASSERT_TRUE(covering.has_value()) << "the grid offers a plot over a standing building";
        ASSERT_TRUE(open.has_value());
        std::vector<std::pair<uint16_t, CStdObj*>> standing;
        for (uint16_t index : StandingUnder(covering->first, covering->second))
            standing.emplace_back(index, View().GetObjects().Get(index));
        ASSERT_NO_FATAL_FAILURE(ClickPlotFor(covering->first, covering->second, 0));
        EXPECT_EQ(BuildingAt(covering->first, covering->second), nullptr);
        for (const auto& [index, obj] : standing) EXPECT_EQ(View().GetObjects().Get(index), obj) << "object " << index << " stays";
        ASSERT_NO_FATAL_FAILURE(ClickPlotFor(open->first, open->second, 1));
        EXPECT_NE(BuildingAt(open->first, open->second), nullptr);
    }
}

// Every planner, the town's, the computer merchants' and the player's menu,
// asks the town's grid for a site, and a house or business put up there
// lays its picture over whatever the view shows in its footprint. No town
// of the standard map offers a site whose footprint reaches over a building
// the view shows: its hall, church (at its largest, the last stage), guild
// and the other public buildings, the houses of its map, its walls; and the
// pictures of its own buildings stand whole where the town has them.
TEST_F(SideMenuBuildHomeTownTest, NoTownOffersAHouseOrBusinessSiteOverABuildingTheViewShows) {
    struct Case {
        int kind;
        uint8_t orientation;
    };
    constexpr uint8_t kTurned = CTownGrid::kOtherOrientation;
    constexpr Case kCases[] = {{4, 0},  {9, 0},  {20, 0},       {21, 0}, {21, kTurned},
                               {24, 0}, {27, 0}, {27, kTurned}, {30, 0}};
    constexpr uint8_t kLastChurchStage = 3;
    for (uint32_t t = 0; t < State().world.GetTownCount(); ++t) {
        CTown& town = *State().world.GetTown(t);
        town.project.stage = kLastChurchStage;
        View().ShowTown(static_cast<uint16_t>(t), true, false, true, true);
        ASSERT_EQ(View().GetTown(), int32_t(t));
        // No picture of the town's own buildings took the place of another.
        for (uint16_t i = town.publicHead, steps = 0; i < town.Capacity() && steps++ <= town.Capacity();
             i = town.buildings[i].next) {
            const CTownBuilding& b = town.buildings[i];
            // The town's monument has a look in few towns.
            if (b.kind == kKindStatue) continue;
            const auto [col, row] = TileOf(b.row, b.col);
            IsoTile anchor{};
            const bool whole = View().GetAnchorTile(uint32_t(col), uint32_t(row), kLayerObjects, anchor);
            EXPECT_TRUE(whole && anchor.col == col && anchor.row == row)
                << "town " << t << ": kind " << int(b.kind) << " at (" << int(b.row) << ", " << int(b.col) << ")";
        }
        const std::set<std::pair<int32_t, int32_t>> standing = StandingTiles();
        const CTownGrid& g = town.grid;
        for (const Case& c : kCases) {
            int offered = 0, over = 0;
            std::pair<int, int> first{-1, -1};
            for (int r = 0; r < g.rows; ++r)
                for (int col = 0; col < g.cols; ++col) {
                    if (!g.IsSiteOf(r, col, c.kind, c.orientation)) continue;
                    ++offered;
                    const auto tiles = FootprintTiles(r, col, c.kind, c.orientation);
                    const auto stands = [&](const auto& tile) { return standing.contains(tile); };
                    if (std::none_of(tiles.begin(), tiles.end(), stands)) continue;
                    if (over++ == 0) first = {r, col};
                }
            EXPECT_EQ(over, 0) << "town " << t << ", kind " << c.kind << "/" << int(c.orientation) << ": " << over
                               << " of " << offered << " sites, the first at (" << first.first << ", " << first.second
                               << ")";
        }
    }
}

} // namespace
} // namespace velmora
