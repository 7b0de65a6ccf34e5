// Sail orders from the chart: which selected ships sail at once, which wait
// in refused groups (their keys, kinds and reasons), the commands a click,
// a way-point route and an answered dialog queue, and a ship that leaves
// port after the session's pass.
#include "GameScreenKit.h"

#include "2DLib/RDXWnd.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SailOrderDialogs.h"
#include "gamescreen/SailOrders.h"
#include "parchments/DialogParchment.h"
#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "common/Cp1252.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <cstring>

namespace velmora {
namespace {

using test::AddFleetShip;

// The ship side menu's selection as the chart reads it.
class SelectionView : public IGameView {
public:
    // Returns a span over the public vector, so a caller must not hold it while a test assigns a
    // new selection. The kind is 0 for an empty selection and kSelectOne for one or more ships;
    // the bool argument plays no part.
    std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool) const override {
        if (kind) *kind = ships.empty() ? 0 : CNavMap::kSelectOne;
        return ships;
    }
    // Tests assign ship indexes here directly. The order matters: the commands expected for
    // several ships follow the order of the selection.
    std::vector<uint16_t> ships;
};

// A town's symbol box at (100 t + 200, 200), its approach point below it.
ChartPoint Approach(uint32_t town) { return {static_cast<int16_t>(100 * town + 210), 250}; }
// The point lies 11 units inside the symbol box on both axes, so PrepareWorld subtracts 11 again
// to get the corner. For town 3 the click is (511, 211), the box corner (500, 200) and the
// approach point (510, 250).
ChartPoint Symbol(uint32_t town) { return {static_cast<int16_t>(100 * town + 211), 211}; }

// Water west of x 1200, land east of it.
constexpr int16_t kLandX = 1500;
// A sea point inside the first river area, and one in the expedition corner.
constexpr ChartPoint kRiverPoint{500, 1600};
constexpr ChartPoint kExpeditionPoint{90, 1600};

// A command cut down to the fields the tests compare; the sender is left out. The defaulted
// equality lets whole vectors be compared, so a missing, extra or reordered command fails the
// test.
struct Sent {
    int32_t id, a1, a2, a3, a4;
    bool operator==(const Sent&) const = default;
};
// GoogleTest prints failed comparisons through this operator; without it a mismatch would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.id << ", " << s.a1 << ", " << s.a2 << ", " << s.a3 << ", " << s.a4 << "}";
}

// What the tests compare of a queued group. The two vectors run in parallel: reasons[i] tells why
// ships[i] was refused, and the printing below relies on them being equally long.
struct Group {
    uint32_t key;
    uint16_t kind;
    std::vector<uint16_t> ships, reasons;
    bool operator==(const Group&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Group& g) {
    os << "{key " << g.key << ", kind " << g.kind << ", ships";
    for (size_t i = 0; i < g.ships.size(); ++i) os << " " << g.ships[i] << "/" << g.reasons[i];
    return os << "}";
}

// Gives each test a chart of its own and a selection it can set at will. Orders take two ways out:
// commands land in the session's outgoing queue, read by Commands(), and refused ships land in the
// CSailOrders queue, read by Groups().
class SailOrdersTest : public test::GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        // The key states are global, so a Control key left down by one test would put the next
        // test's chart into way-point mode. They are cleared here and again in TearDown.
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        PrepareWorld();
        // The old view is kept so that TearDown can put it back; the global pointer would
        // otherwise outlive this fixture's view member.
        m_previous = SetGameView(&view);
        chart.SetSize(600, 400, 0);
        chart.SetScroll(0, 0);
        chart.InitTownArrays();
    }
    // Towns in a row on the chart, water west of x 1200; nothing queued.
    static void PrepareWorld() {
        // Own() makes ships for merchant 0, and a rival's ships are refused without a group, so
        // the local seat has to be merchant 0. A failing ASSERT leaves only this function, not the
        // test that called it.
        CGameState& state = Session().MutableState();
        ASSERT_EQ(state.seat.localMerchant, 0u);
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
            // A town's row in the table is found through townTableIndex; the town number itself
            // need not be the row number.
            TownTableEntry& e = state.townTable.Edit(state.world.townTableIndex[t]);
            e.symbolX = Symbol(t).x - 11;
            e.symbolY = Symbol(t).y - 11;
            e.approachX = Approach(t).x;
            e.approachY = Approach(t).y;
            e.onRiver = 0;
        }
        // One byte per cell, row by row: 0 is water, 1 is land. Columns from 320 on are land. With
        // the shore at chart x 1200 a cell spans 1200 / 320 = 3.75 units, so kLandX 1500 falls in
        // column 400 and a click at x 700 in column 186, on water.
        std::vector<uint8_t> cells(640 * 472, 0);
        for (size_t y = 0; y < 472; ++y)
            for (size_t x = 320; x < 640; ++x) cells[y * 640 + x] = 1;
        ASSERT_TRUE(state.navigator.SetData(640, 472, cells, {{0, 0}}, {NavMatrixEntry{}}));
        Session().outgoing.Reset();
    }
    void TearDown() override {
        // The game screen puts back the view it found, which may be ours.
        screen.EndGame();
        // Must follow EndGame, which may reinstall this fixture's view; restoring the older view
        // first would leave the global pointer on an object about to be destroyed.
        SetGameView(m_previous);
        Session().outgoing.Reset();
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        GameScreenFixture::TearDown();
    }

    static CGameState& State() { return Session().MutableState(); }
    // Dereferences the lookup without a test, so the index must be that of an existing ship.
    static CShip& Ship(uint16_t i) { return *State().ships.GetShip(i); }
    // A sound ship of the local player, its crew in good spirits.
    static uint16_t Own(uint8_t town, const char* name, uint8_t cls = 0) {
        const uint16_t s = AddFleetShip(State(), 0, town, name, kShipIdle, cls);
        // The supplies keep the crew willing: the cases that set them to 0 get a mutiny refusal as
        // soon as the mutiny rule is reached.
        Ship(s).supplies = 4 << 8;
        return s;
    }
    // A convoy led by the first ship; private unless said otherwise.
    static uint16_t Convoy(std::vector<uint16_t> ships, bool owners = true) {
        // The list must not be empty, as its first ship founds the convoy. The convoy gets its
        // lead's town and the waiting state before the others join, and the owners-only flag is
        // cleared last, so that the joins run on the convoy as FormConvoy made it.
        CGameState& state = State();
        const uint16_t ci = state.ships.FormConvoy(state.world, ships[0], true, 0, 0);
        EXPECT_NE(ci, kNoIndex);
        CConvoy& c = *state.ships.GetConvoy(ci);
        c.town = Ship(ships[0]).town;
        c.state = kShipWaiting;
        for (size_t i = 1; i < ships.size(); ++i) EXPECT_TRUE(JoinConvoy(state, ships[0], ships[i]));
        if (!owners) c.flags &= static_cast<uint16_t>(~kConvoyOwnersOnly);
        return ci;
    }
    // Reading empties the queue, so each call returns just what was queued since the last one. A
    // second call in a row returns nothing, and a call whose result is ignored throws the commands
    // away.
    std::vector<Sent> Commands() const {
        std::vector<Sent> out;
        for (uint16_t i = 0; i < Session().outgoing.Count(); ++i) {
            const CGameCommand& c = Session().outgoing[i];
            out.push_back({c.id, c.a1, c.a2, c.a3, c.a4});
        }
        Session().outgoing.Reset();
        return out;
    }
    // Copies the groups in queue order and leaves the queue as it is, unlike Commands(). The
    // target point is not copied; a test that cares for it looks at the group itself.
    static std::vector<Group> Groups(const CSailOrders& orders) {
        std::vector<Group> out;
        for (const CSailOrderGroup& g : orders.Queue()) out.push_back({g.key, g.kind, g.ships, g.reasons});
        return out;
    }
    // Takes chart coordinates, not screen ones. The result does not tell whether an order was
    // sent: a click on bare land or on the ship's own town also returns true.
    bool Click(ChartPoint p) { return chart.OrderSelectedShips({p.x, p.y, 0}); }
    // The base of the group keys. A convoy's group has its lead's index, below S(); a group shared
    // by single ships has S() itself; a group for one ship alone has S() + ship + 1. The three
    // ranges cannot meet. The count is read at each call, so expected keys must be built after the
    // last ship is added.
    static uint32_t S() { return State().ships.ShipCount(); }

    SelectionView view;
    CNavMap chart;
    // Borrowed, not owned; it is only handed back to SetGameView.
    IGameView* m_previous = nullptr;
};

TEST_F(SailOrdersTest, TheCheckRefusesShipsByTheFirstRuleThatHolds) {
    // The cases capture this reference and it is used again after MakeSmallGame, so the session
    // has to refill its state in place rather than replace the object.
    CGameState& state = State();
    // The expected groups are a function rather than a value because the ship indexes and S() are
    // known only once the case's own ships have been made.
    struct Case {
        const char* what;
        std::function<void(uint16_t a, uint16_t b)> setUp;
        uint32_t town;
        bool passes;
        std::function<std::vector<Group>(uint16_t a, uint16_t b)> groups;
    };
    const Case cases[] = {
        {"sound single ship", [](uint16_t, uint16_t) {}, 3, true, [](uint16_t, uint16_t) {
             return std::vector<Group>{};
         }},
        {"short of crew and overloaded: two notices",
         [](uint16_t a, uint16_t b) {
             Ship(a).crew = 2;
             // The two ships fail for different reasons, and the keys part them: a crew shortage
             // goes into the shared group, an overload into a group of the ship's own.
             Ship(b).cargo[0] = 40 * kLoadUnits;
         },
         3, false,
         [](uint16_t a, uint16_t b) {
             // With 12 ships in the game and b at index 11 the keys would be 12 for the shared
             // group and 12 + 11 + 1 = 24 for b.
             return std::vector<Group>{{S(), kNoticeCannotSail, {a}, {kRefuseCrew}},
                                       {S() + b + 1, kNoticeCannotSail, {b}, {kRefuseOverloaded}}};
         }},
        {"a nao to a river town",
         [&](uint16_t a, uint16_t) {
             // Class 2 is a nao. The river rule lets classes 0 and 1 pass, the goleta and the
             // carabela, so the other ship, of class 0, is not in the refused group.
             Ship(a).shipClass = 2;
             state.world.GetTown(3)->situation |= TownSituation::kNoLargeShips;
         },
         3, false,
         [](uint16_t a, uint16_t) { return std::vector<Group>{{S(), kNoticeCannotSail, {a}, {kRefuseRiver}}}; }},
        {"patrol ship to its own town despite mutiny",
         [](uint16_t a, uint16_t) {
             // The ship breaks two rules at once, to show their order. Bound for town 1, where it
             // lies, the patrol question wins; the next case changes only the target to town 3,
             // and mutiny wins.
             Ship(a).state = kShipHoldingOff;
             Ship(a).supplies = 0;
         },
         1, false,
         [](uint16_t a, uint16_t) { return std::vector<Group>{{S() + a + 1, kAskLeavePatrol, {a}, {kRefusePatrol}}}; }},
        {"patrol ship elsewhere: mutiny first",
         [](uint16_t a, uint16_t) {
             Ship(a).state = kShipHoldingOff;
             Ship(a).supplies = 0;
         },
         3, false,
         [](uint16_t a, uint16_t) { return std::vector<Group>{{S() + a + 1, kNoticeCannotSail, {a}, {kRefuseMutiny}}}; }},
        {"frozen port", [&](uint16_t, uint16_t) { state.world.GetTown(1)->situation |= TownSituation::kIce; }, 3,
         false,
         [](uint16_t a, uint16_t b) {
             // The ice is on town 1, where the ships lie, not on the target. Both share one group,
             // while the blockade in the next case gives each ship a group and so a notice of its
             // own.
             return std::vector<Group>{{S(), kNoticeFrozen, {a, b}, {kRefuseFrozen, kRefuseFrozen}}};
         }},
        {"blockaded port", [&](uint16_t, uint16_t) { state.world.GetTown(1)->situation |= 0x200; }, 3, false,
         [](uint16_t a, uint16_t b) {
             return std::vector<Group>{{S() + a + 1, kNoticeBlockaded, {a}, {kRefuseBlockaded}},
                                       {S() + b + 1, kNoticeBlockaded, {b}, {kRefuseBlockaded}}};
         }},
        {"under repair", [](uint16_t a, uint16_t) { Ship(a).state = kShipInRepair; }, 3, false,
         [](uint16_t a, uint16_t) { return std::vector<Group>{{S() + a + 1, kAskStopRepairs, {a}, {kRefuseRepair}}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils ships or towns, so each starts from a new game; ice or a blockade left
        // on town 1 would otherwise refuse the ships of the cases after it. The new game also
        // undoes the town positions and the sea grid, hence PrepareWorld again.
        test::MakeSmallGame(Session());
        PrepareWorld();
        const uint16_t a = Own(1, "Aurora"), b = Own(1, "Brisa");
        c.setUp(a, b);
        view.ships = {a, b};
        CSailOrders orders;
        // The check only sorts ships into groups. Even when it passes it queues no command, as the
        // last expectation of the loop shows; the sending is left to the click.
        EXPECT_EQ(orders.ValidateSailOrder(c.town, false), c.passes);
        EXPECT_EQ(Groups(orders), c.groups(a, b));
        EXPECT_TRUE(Commands().empty());
    }
    // A rival's ship alone: refused, and nothing queued.
    const uint16_t rival = AddFleetShip(state, 1, 1, "Ajena", kShipIdle);
    // A foreign ship fails the check without a group, so no dialog would come up for it.
    view.ships = {rival};
    CSailOrders orders;
    EXPECT_FALSE(orders.ValidateSailOrder(3, false));
    EXPECT_TRUE(orders.Queue().empty());
}

// Only the lead is selected in these cases, yet the groups name whichever ship is at fault. The
// key is the lead's index throughout, which ties a member's refusal to its convoy.
TEST_F(SailOrdersTest, ConvoysAreCheckedThroughTheirLead) {
    CGameState& state = State();
    struct Case {
        const char* what;
        std::function<void(uint16_t lead, uint16_t member, uint16_t convoy)> setUp;
        std::function<std::vector<Group>(uint16_t lead, uint16_t member)> groups;
    };
    const Case cases[] = {
        {"public convoy", [&](uint16_t, uint16_t, uint16_t ci) {
             state.ships.GetConvoy(ci)->flags &= static_cast<uint16_t>(~kConvoyOwnersOnly);
         },
         [](uint16_t lead, uint16_t member) {
             return std::vector<Group>{{lead, kNoticePublicConvoy, {member}, {kRefusePublicConvoy}}};
         }},
        {"lead that may no longer lead", [](uint16_t lead, uint16_t, uint16_t) { Ship(lead).crew = 10; },
         [](uint16_t lead, uint16_t) { return std::vector<Group>{{lead, kConvoyLead, {lead}, {kRefuseCrew}}}; }},
        {"lead under repair", [](uint16_t lead, uint16_t, uint16_t) { Ship(lead).state = kShipInRepair; },
         [](uint16_t lead, uint16_t) { return std::vector<Group>{{lead, kConvoyLead, {lead}, {kRefuseRepair}}}; }},
        {"member short of crew", [](uint16_t, uint16_t member, uint16_t) { Ship(member).crew = 3; },
         [](uint16_t lead, uint16_t member) {
             return std::vector<Group>{{lead, kAskConvoySail, {member}, {kRefuseCrew}}};
         }},
        {"a galleon to a river town",
         [&](uint16_t, uint16_t member, uint16_t) {
             Ship(member).shipClass = 3;
             state.world.GetTown(3)->situation |= TownSituation::kNoLargeShips;
         },
         [](uint16_t lead, uint16_t member) {
             return std::vector<Group>{{lead, kNoticeRiver, {member}, {kRefuseRiver}}};
         }},
        {"blockaded port", [&](uint16_t, uint16_t, uint16_t) { state.world.GetTown(1)->situation |= 0x200; },
         [](uint16_t lead, uint16_t member) {
             // The blockade holds both ships, but the convoy gets a single group that lists the
             // member.
             return std::vector<Group>{{lead, kNoticeBlockaded, {member}, {kRefuseBlockaded}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MakeSmallGame(Session());
        PrepareWorld();
        const uint16_t lead = Own(1, "Capitana"), member = Own(1, "Escolta");
        // The convoy is formed while both ships are sound and spoiled afterwards; the case also
        // needs the convoy's index, which exists only from here on.
        const uint16_t ci = Convoy({lead, member});
        c.setUp(lead, member, ci);
        view.ships = {lead};
        CSailOrders orders;
        EXPECT_FALSE(orders.ValidateSailOrder(3, false));
        EXPECT_EQ(Groups(orders), c.groups(lead, member));
    }
}

TEST_F(SailOrdersTest, AClickSendsShipsThatMaySailAndHoldsBackTheOthers) {
    // Nothing selected: nothing ordered.
    EXPECT_FALSE(Click(Approach(3)));
    EXPECT_TRUE(Commands().empty());

    // One ship in port, a click on another town's symbol: command 0.
    const uint16_t ship = Own(1, "Aurora");
    view.ships = {ship};
    EXPECT_TRUE(Click(Symbol(3)));
    // The arguments are ship, town and sea point. A named town leaves the point at 0, 0; a sea
    // point has 255 in place of the town.
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, ship, 3, 0, 0}}));
    // A sea point: town 255 and the point; land that is no town: nothing.
    EXPECT_TRUE(Click({700, 900}));
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, ship, 255, 700, 900}}));
    EXPECT_TRUE(Click({kLandX, 900}));
    EXPECT_TRUE(Commands().empty());
    // Its own town: the trade window, no order.
    EXPECT_TRUE(Click(Symbol(1)));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(chart.GetSailOrders().Queue().empty());

    // A nao into a river area from the chart: a river notice keyed by the
    // ship, no command.
    Ship(ship).shipClass = 2;
    EXPECT_TRUE(Click(kRiverPoint));
    EXPECT_TRUE(Commands().empty());
    // From the chart a river point gives kNoticeRiver under the ship's own index. The check
    // against a river town gave kNoticeCannotSail under S() for the same reason code.
    EXPECT_EQ(Groups(chart.GetSailOrders()), (std::vector<Group>{{ship, kNoticeRiver, {ship}, {kRefuseRiver}}}));
}

TEST_F(SailOrdersTest, ANewPlayersShipsSailFromHisHomeTownAtOnce) {
    // The player joins as the new game makes him: two ships in town 1, the
    // armed one last built, as his crews come aboard.
    CGameState& state = State();
    // The third argument packs two bytes into 16 bits: 1 in the low one and 40 in the high one, 1
    // + 40 * 256 = 10241.
    CGameCommand create(kCreatePlayerMerchant, kHostSlot, CGameCommand::Pack8(0, 1, 0, 2),
                        CGameCommand::Pack16(1 | (40 << 8), 0x1234), 1);
    create.sender = kHostSlot;
    // Players' merchants are made while the new game is set up; the small
    // game's world stands for the one the set-up built, and play begins
    // once he is in.
    state.world.setupPhase = 1;
    ExecuteCommand(state, create);
    state.world.setupPhase = 0;
    // The new merchant is appended, so he is the last in the table.
    const uint16_t player = static_cast<uint16_t>(state.world.GetMerchantCount() - 1);
    ASSERT_TRUE(state.world.GetMerchant(player)->IsHuman());
    // The seat moves to the new merchant; with merchant 0 still in it, his ships would count as a
    // rival's and be refused.
    state.seat.localMerchant = player;
    // A merchant's ships are chained through nextOfOwner with the newest at the head, so the armed
    // ship, built last, comes first.
    const uint16_t armed = state.world.GetMerchant(player)->firstShip;
    const uint16_t plain = Ship(armed).nextOfOwner;
    ASSERT_EQ(Ship(armed).town, 1);
    ASSERT_EQ(Ship(plain).town, 1);

    view.ships = {armed, plain};
    EXPECT_TRUE(chart.GetSailOrders().ValidateSailOrder(3, false));
    EXPECT_TRUE(Click(Symbol(3)));
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, armed, 3, 0, 0}, {kSailShip, plain, 3, 0, 0}}));
    EXPECT_TRUE(chart.GetSailOrders().Queue().empty());
}

TEST_F(SailOrdersTest, TheTownViewsHarbourSendsShipsToTheTownsApproachPoint) {
    // The chart below a top bar, scrolled; the town view hands the screen
    // point of the town's approach point.
    chart.SetPos(0, 48);
    chart.SetScroll(40, 30);
    auto harbour = [&](uint32_t town) {
        const ChartPoint a = Approach(town);
        // Undoes what the chart does to a screen point: chart minus scroll plus window position.
        // Town 3's approach point (510, 250) becomes (510 - 40, 250 - 30 + 48) = (470, 268). The x
        // needs no window offset because the chart sits at x 0.
        return chart.OrderAtScreenPoint(a.x - chart.GetScrollX(), a.y - chart.GetScrollY() + chart.GetY());
    };
    EXPECT_FALSE(harbour(3));
    const uint16_t ship = Own(1, "Aurora");
    view.ships = {ship};
    EXPECT_TRUE(harbour(3));
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, ship, 3, 0, 0}}));
    // The ship's own town: its trade window, no order.
    EXPECT_TRUE(harbour(1));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SailOrdersTest, ConvoysFromTheChart) {
    CGameState& state = State();
    // A public convoy: the notice, never command 0.
    const uint16_t lead = Own(1, "Capitana"), member = Own(1, "Escolta");
    const uint16_t ci = Convoy({lead, member}, false);
    view.ships = {lead};
    EXPECT_TRUE(Click(Symbol(3)));
    EXPECT_TRUE(Commands().empty());
    ASSERT_EQ(chart.GetSailOrders().Queue().size(), 1u);
    EXPECT_EQ(chart.GetSailOrders().Queue()[0].kind, kNoticePublicConvoy);
    // Groups stay queued until they are answered or cleared, so the queue is emptied before the
    // next click is judged.
    chart.GetSailOrders().Clear();

    // A private convoy sails through its lead.
    state.ships.GetConvoy(ci)->flags |= kConvoyOwnersOnly;
    EXPECT_TRUE(Click(Symbol(3)));
    // One command for the lead moves the convoy; the member gets none of its own.
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, lead, 3, 0, 0}}));

    // Members of a war fleet selected without their lead: one notice each.
    const uint16_t third = Own(1, "Tercera");
    // The third ship joins while the convoy is still an ordinary one; only then is it turned into
    // a war fleet.
    ASSERT_TRUE(JoinConvoy(state, lead, third));
    state.ships.GetConvoy(ci)->state = kShipWarFleet;
    view.ships = {member, third};
    EXPECT_TRUE(Click(Symbol(3)));
    EXPECT_TRUE(Commands().empty());
    // The reason reads kRefuseRepair though no ship is in repair: for the fleet and leave-convoy
    // groups the kind carries the meaning. Both groups also have the same key, so a key alone does
    // not single out a group.
    EXPECT_EQ(Groups(chart.GetSailOrders()), (std::vector<Group>{{lead, kNoticeFleet, {member}, {kRefuseRepair}},
                                                                 {lead, kNoticeFleet, {third}, {kRefuseRepair}}}));
    chart.GetSailOrders().Clear();
    // Of an ordinary convoy they are asked together whether to leave it.
    state.ships.GetConvoy(ci)->state = kShipWaiting;
    EXPECT_TRUE(Click(Symbol(3)));
    EXPECT_EQ(Groups(chart.GetSailOrders()),
              (std::vector<Group>{{lead, kAskLeaveConvoy, {member, third}, {kRefuseRepair, kRefuseRepair}}}));
}

TEST_F(SailOrdersTest, TheExpeditionCornerTakesOnlyAPrivateConvoy) {
    const uint16_t ship = Own(1, "Aurora");
    view.ships = {ship};
    EXPECT_FALSE(Click(kExpeditionPoint));
    // A lone ship gets no sailing order here, only the command that discards its way-points.
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailTo, ship, kDiscardWaypoints, 0, 0}}));

    const uint16_t lead = Own(1, "Capitana"), member = Own(1, "Escolta");
    Convoy({lead, member});
    view.ships = {lead};
    // In the corner the click returns true only where the convoy is ready at once. The lone ship
    // and the lead held back both give false, though elsewhere on the sea a held-back click still
    // returns true.
    EXPECT_TRUE(Click(kExpeditionPoint));
    EXPECT_TRUE(Commands().empty());
    // A lead short of crew is held back: no expedition.
    Ship(lead).crew = 10;
    EXPECT_FALSE(Click(kExpeditionPoint));
    ASSERT_EQ(chart.GetSailOrders().Queue().size(), 1u);
    const CSailOrderGroup& g = chart.GetSailOrders().Queue()[0];
    // The group keeps the clicked point, since the answer comes later and has to know where the
    // order was meant to go.
    EXPECT_EQ(g.targetX, kExpeditionPoint.x);
    EXPECT_EQ(g.targetY, kExpeditionPoint.y);
}

TEST_F(SailOrdersTest, ControlHeldCollectsUpToEightWaypoints) {
    const uint16_t ship = Own(1, "Aurora");
    view.ships = {ship};
    g_KeyState[kVkControl] = kKeyPressed | kKeyHeld;
    // CommitWaypoints looks at the Control key each time it is called: with the key down it enters
    // way-point mode, with the key up it closes the route. It uses up the pressed bit and leaves
    // the held one.
    chart.CommitWaypoints();
    EXPECT_TRUE(chart.IsWaypointMode());
    EXPECT_EQ(g_KeyState[kVkControl], kKeyHeld);
    // Nine clicks at x 300, 340 and so on to 620. The ninth still returns true but adds no point
    // and sends no command, so the last point is at 580.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Click({static_cast<int16_t>(300 + 40 * i), 900}));
    std::vector<Sent> expected;
    for (int i = 0; i < kMaxWaypoints; ++i) {
        expected.push_back({kSailTo, ship, i, 300 + 40 * i, 900});
        // Labels count from 1 while the command's way-point index counts from 0.
        EXPECT_EQ(chart.GetWaypointLabel(i), std::to_string(i + 1));
    }
    EXPECT_EQ(chart.GetWaypointCount(), kMaxWaypoints);
    EXPECT_EQ(Commands(), expected);

    // Control let go: the ship starts along its points.
    g_KeyState[kVkControl] = 0;
    chart.CommitWaypoints();
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailTo, ship, kStartWaypoints, 0, 0}}));
    EXPECT_FALSE(chart.IsWaypointMode());
    EXPECT_EQ(chart.GetWaypointCount(), 0);

    // A nao whose route passes a river area is refused.
    Ship(ship).shipClass = 2;
    g_KeyState[kVkControl] = kKeyHeld;
    chart.CommitWaypoints();
    Click({300, 900});
    Click(kRiverPoint);
    // Throws away what the two clicks queued, so that the check after the release shows only
    // whether a start command was sent.
    Commands();
    g_KeyState[kVkControl] = 0;
    chart.CommitWaypoints();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Groups(chart.GetSailOrders()), (std::vector<Group>{{ship, kNoticeRiver, {ship}, {kRefuseRiver}}}));
}

TEST_F(SailOrdersTest, AnswersSendTheDeferredOrders) {
    CGameState& state = State();
    // A convoy whose lead is under repair: "Zarpar" sends the lead,
    // "Cancelar" nothing.
    const uint16_t lead = Own(1, "Capitana"), member = Own(1, "Escolta");
    Convoy({lead, member});
    Ship(lead).state = kShipInRepair;
    view.ships = {lead};
    // The first answer confirms and the next one cancels, matching the captions \"Zarpar\" and
    // \"Cancelar\".
    for (int answer : {CDialogParchment::kFirstAnswer + 1, CDialogParchment::kFirstAnswer}) {
        CSailOrders& orders = chart.GetSailOrders();
        // Commands are only queued here and not executed, so the lead is still in repair on the
        // second pass and the same question comes up again.
        EXPECT_TRUE(Click(Symbol(3)));
        EXPECT_TRUE(Commands().empty());
        ASSERT_EQ(orders.Queue().size(), 1u);
        EXPECT_EQ(orders.Queue()[0].kind, kConvoyLead);
        // Closing a dialog acts on the group at the front of the queue and removes it, so a queue
        // of one is empty afterwards.
        orders.OnOrderDialogClosed(answer);
        EXPECT_TRUE(orders.Queue().empty());
        if (answer == CDialogParchment::kFirstAnswer)
            EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, lead, 3, 0, 0}}));
        else EXPECT_TRUE(Commands().empty());
    }
    Ship(lead).state = kShipWaiting;

    // Two members asked to leave, both short of crew: "Sí" sends both, then
    // the notice of the two still refused comes first.
    const uint16_t third = Own(1, "Tercera");
    ASSERT_TRUE(JoinConvoy(state, lead, third));
    Ship(member).crew = Ship(third).crew = 1;
    view.ships = {member, third};
    CSailOrders& orders = chart.GetSailOrders();
    EXPECT_TRUE(Click(Symbol(3)));
    // Both ships lack crew, but while they belong to a convoy the question of leaving it comes
    // first, and one group covers them both.
    ASSERT_EQ(orders.Queue().size(), 1u);
    orders.OnOrderDialogClosed(CDialogParchment::kFirstAnswer);
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, member, 3, 0, 0}, {kSailShip, third, 3, 0, 0}}));
    // After the answer the two are judged as ships of their own: the notice has the shared key S()
    // and no longer the lead's index.
    EXPECT_EQ(Groups(orders), (std::vector<Group>{{S(), kNoticeCannotSail, {member, third},
                                                   {kRefuseCrew, kRefuseCrew}}}));
    // A notice offers no choice; closing it drops the group and sends nothing.
    orders.OnOrderDialogClosed(CDialogParchment::kClosed);
    EXPECT_TRUE(orders.Queue().empty());
    EXPECT_TRUE(Commands().empty());

    // The ship menu's check before an automatic route: any confirmed
    // answer starts the route of the first ship's convoy.
    Ship(lead).crew = 10;
    view.ships = {lead};
    // The second argument marks the check as one before an automatic route. The orders object
    // remembers this, and the answer then starts the route instead of sending kSailShip.
    EXPECT_FALSE(orders.ValidateSailOrder(1, true));
    EXPECT_TRUE(orders.IsAutoRouteStart());
    orders.OnOrderDialogClosed(CDialogParchment::kFirstAnswer);
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSetRouteActive, lead, 1, 0, 0}}));
}

TEST_F(SailOrdersTest, AConfirmedConvoyInTheExpeditionCornerNeverSailsThere) {
    // Anywhere in the corner the click accepts, a confirmed convoy question
    // opens the expedition rather than sending the convoy to the sea point.
    const uint16_t lead = Own(1, "Capitana"), member = Own(1, "Escolta");
    Convoy({lead, member});
    // A member short of crew makes the click ask first, so the expedition can only follow from the
    // answer and not from the click.
    Ship(member).crew = 2;
    view.ships = {lead};
    for (int16_t y : {1500, 1700, 1730}) {
        SCOPED_TRACE(y);
        CSailOrders& orders = chart.GetSailOrders();
        EXPECT_FALSE(Click({90, y}));
        ASSERT_EQ(orders.Queue().size(), 1u);
        EXPECT_EQ(orders.Queue()[0].kind, kAskConvoySail);
        orders.OnOrderDialogClosed(CDialogParchment::kFirstAnswer);
        EXPECT_TRUE(Commands().empty());
    }
    // Elsewhere the confirmed convoy sails to the point.
    CSailOrders& orders = chart.GetSailOrders();
    EXPECT_TRUE(Click({700, 900}));
    orders.OnOrderDialogClosed(CDialogParchment::kFirstAnswer);
    // The answer uses the point kept in the group: 255 for the town, then 700 and 900.
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kSailShip, lead, 255, 700, 900}}));
}

TEST_F(SailOrdersTest, AShipSelectedInPortLeavesAfterTheSessionPass) {
    Start();
    ASSERT_NE(FindWindow<CNavMap>(), nullptr);
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    // Set after Start so that it is the test's selection, not the running screen's, that the chart
    // reads. The screen's view is put back at the end, before TearDown ends the game.
    IGameView* gameView = SetGameView(&view);
    const uint16_t ship = Own(1, "Aurora");
    view.ships = {ship};
    FindWindow<CNavMap>()->SetScroll(0, 0);
    // Leaves the click's command alone in the queue, so that the count of 1 below is its doing.
    Session().outgoing.Reset();
    EXPECT_TRUE(FindWindow<CNavMap>()->OrderSelectedShips({Symbol(3).x, Symbol(3).y, 0}));
    ASSERT_EQ(Session().outgoing.Count(), 1);
    // The session pass executes the queued command: the ship, until now only ordered, changes to
    // kShipLeaving with town 3 as its destination.
    screen.Update();
    EXPECT_EQ(Ship(ship).state, kShipLeaving);
    EXPECT_EQ(Ship(ship).destTown, 3);

    // A ship short of sailors gets the crew notice on the text parchment,
    // whose answer clears the chart's queue.
    const uint16_t poor = Own(1, "Pobre");
    Ship(poor).crew = 1;
    view.ships = {poor};
    Session().outgoing.Reset(); // the session pass's own commands (the towns' planning)
    EXPECT_TRUE(FindWindow<CNavMap>()->OrderSelectedShips({Symbol(3).x, Symbol(3).y, 0}));
    EXPECT_EQ(Session().outgoing.Count(), 0);
    CSailOrders& orders = FindWindow<CNavMap>()->GetSailOrders();
    // The parchment remembers which orders object asked, which ties its answer to this chart's
    // queue.
    ASSERT_EQ(FindWindow<CDialogParchment>()->GetAsker(), &orders);
    // Copied rather than referenced, so the function stays alive whatever the answer does to the
    // parchment.
    const std::function<void(int)> answer = FindWindow<CDialogParchment>()->GetCallback();
    ASSERT_TRUE(answer);
    answer(CDialogParchment::kClosed);
    EXPECT_TRUE(orders.Queue().empty());
    SetGameView(gameView);
}

TEST_F(SailOrdersTest, EveryDialogReadsAsTheGameWritesIt) {
    CGameState& state = State();
    // The classes cover the four ship names in the texts: 0 goleta, 1 carabela, 2 nao and 3
    // galeón.
    const uint16_t a = Own(1, "Aurora"), b = Own(1, "Brisa", 3);
    const uint16_t lead = Own(2, "Capitana", 1), member = Own(2, "Escolta", 2);
    const uint16_t ci = Convoy({lead, member});
    CConvoy& c = *state.ships.GetConvoy(ci);
    c.destTown = 4;
    c.timer = 0;
    // The month counts from 0: DateToTicks(5, 2, 1301) is what the notice below writes as 5 de
    // mar. de 1301.
    state.world.tick = DateToTicks(5, 2, 1301);
    const std::string port(state.names.GetTownName(1)), dest(state.names.GetTownName(4));
    // Sets just the fields the texts depend on; the target keeps its defaults.
    auto group = [](uint16_t kind, uint32_t key, std::vector<uint16_t> ships, std::vector<uint16_t> reasons) {
        CSailOrderGroup g;
        g.kind = kind;
        g.key = key;
        g.ships = std::move(ships);
        g.reasons = std::move(reasons);
        return g;
    };
    // The _cp literals are in the game's one-byte code page, so accented letters compare byte for
    // byte with the dialog's text.
    const std::string yes(std::string_view("Sí"_cp));
    // Empty captions mean a notice without a choice. The width is 0 except in the three cases that
    // list several ships line by line.
    struct Case {
        CSailOrderGroup g;
        std::string text;
        std::vector<std::string> captions;
        float aspect;
        uint16_t width;
    };
    // Texts must match exactly, control codes included: \\\\f0 is a backslash followed by f0,
    // while \\n is a real line break. The same kind can read differently by its ships: kConvoyLead
    // names the lead even when the member is listed first, and kNoticeRiver writes the convoy for
    // a member but only the class for a ship without one.
    const Case cases[] = {
        {group(kAskLeaveConvoy, lead, {member}, {kRefuseRepair}),
         std::string("\n¿Quieres que el barco Escolta abandone el convoy?"_cp), {yes, "No"}, 0.5f, 0},
        {group(kAskLeaveConvoy, lead, {member, a}, {kRefuseRepair, kRefuseRepair}),
         std::string("\n¿Quieres que los barcos abandonen el convoy?"_cp), {yes, "No"}, 0.5f, 0},
        {group(kNoticeCannotSail, S(), {a}, {kRefuseMutiny}),
         std::string("\\f0\ngoleta Aurora\n\n\\f1La tripulación se ha amotinado y se niega a zarpar. Aumenta la "
                     "duración del permiso en el puerto para que la moral aumente."_cp),
         {}, 0.4f, 0},
        {group(kNoticeCannotSail, S(), {b}, {kRefuseRiver}),
         std::string("\\f0\ngaleón Brisa\n\n\\f1\\f1_En el río sólo pueden navegar las carabelas y las goletas."_cp),
         {}, 0.4f, 0},
        {group(kNoticeCannotSail, S(), {a, b}, {kRefuseCrew, kRefuseRiver}),
         std::string("\\f0\n\nLos barcos siguientes no pueden zarpar:\n\n\\f1goleta \"Aurora\" no tiene tripulación "
                     "suficiente.\ngaleón \"Brisa\" no puede navegar por aguas fluviales.\n"_cp),
         {}, 0.4f, 102},
        {group(kAskConvoySail, lead, {member}, {kRefuseOverloaded}),
         std::string("\\f0\nnao Escolta\n\n\\f1El barco no puede zarpar porque está sobrecargado.\n\n¿De veras "
                     "quieres que zarpe el convoy?"_cp),
         {"Zarpar", "Cancelar"}, 0.4f, 0},
        {group(kAskConvoySail, lead, {member, lead}, {kRefuseHull, kRefuseCrew}),
         std::string("\\f0\n\nLos barcos siguientes no pueden zarpar:\n\n\\f1nao \"Escolta\" está en malas "
                     "condiciones.\nCapitana del convoy carabela \"Capitana\" no tiene tripulación suficiente.\n\n"
                     "¿De veras quieres que zarpe el convoy?"_cp),
         {"Zarpar", "Cancelar"}, 0.4f, 122},
        {group(kConvoyLead, lead, {member, lead}, {kRefuseCrew, kRefuseCrew}),
         std::string("\\f0\nCapitana del convoy carabela Capitana\n\n\\f1El barco ya no cumple los requisitos para "
                     "ser líder de convoy."_cp),
         {}, 0.4f, 0},
        {group(kConvoyLead, lead, {lead}, {kRefuseRepair}),
         std::string("\\f0\nCapitana del convoy carabela Capitana\n\n\\f1El barco está siendo reparado en el "
                     "astillero.\n\n\\f1Las reparaciones del barco se suspenderán al zarpar.\n(los gastos no serán "
                     "devueltos)"_cp),
         {"Zarpar", "Cancelar"}, 0.4f, 0},
        {group(kAskStopRepairs, S() + a + 1, {a}, {kRefuseRepair}),
         std::string("\\f0\ngoleta Aurora\n\n\\f1Las reparaciones del barco se suspenderán al zarpar.\n(los gastos "
                     "no serán devueltos)"_cp),
         {"Zarpar", "Reparar"}, 0.4f, 0},
        {group(kAskStopRepairs, S() + a + 1, {a, b}, {kRefuseRepair, kRefuseRepair}),
         std::string("\\f0_\n\nLos barcos siguientes no pueden zarpar:\n\n\\f1_goleta \"Aurora\" está siendo "
                     "reparado en el astillero.\ngaleón \"Brisa\" está siendo reparado en el astillero.\n\n\nLas "
                     "reparaciones del barco se suspenderán.\n(los gastos no serán devueltos)"_cp),
         {"Zarpar", "Reparar"}, 0.4f, 53},
        {group(kNoticePublicConvoy, lead, {member}, {kRefusePublicConvoy}),
         std::string("\\f1_\n\nEl convoy Capitana zarpará el 5 de mar. de 1301 hacia "_cp) + dest + ".", {}, 0.4f, 0},
        {group(kAskLeavePatrol, S() + b + 1, {b}, {kRefusePatrol}),
         std::string("\\f1_\n\nel galeón Brisa es un barco patrulla. ¿Sigues queriendo que zarpe?"_cp),
         {"Zarpar", "Cancelar"}, 0.4f, 0},
        {group(kNoticeRiver, member, {member}, {kRefuseRiver}),
         std::string("\\f0_\n\nconvoy Escolta\n\n\\f1_En el río sólo pueden navegar las carabelas y las goletas."_cp),
         {}, 0.4f, 0},
        {group(kNoticeRiver, b, {b}, {kRefuseRiver}),
         std::string("\\f0_\n\ngaleón\n\n\\f1_En el río sólo pueden navegar las carabelas y las goletas."_cp), {},
         0.4f, 0},
        {group(kNoticeBlockadeDuty, S() + a + 1, {a}, {kRefuseBlockadeDuty}),
         std::string("\\f1_\n\nEl barco Aurora no puede zarpar porque está tomando parte en un bloqueo."_cp), {}, 0.4f,
         0},
        {group(kNoticeBlockaded, S() + a + 1, {a}, {kRefuseBlockaded}),
         std::string("\\f0_\nNingún barco puede zarpar de "_cp) + port +
             std::string(", ya que la Liga Hanseática ha bloqueado el puerto."_cp),
         {}, 0.4f, 0},
        {group(kNoticeFleet, lead, {member}, {kRefuseRepair}), "\\f0_\nEl barco no tiene permiso para dejar la flota.",
         {}, 0.4f, 0},
        {group(kNoticeFrozen, S(), {a}, {kRefuseFrozen}),
         std::string("\\f0_\nNingún barco puede abandonar el puerto de "_cp) + port +
             std::string(", ya que sus aguas están completamente heladas."_cp),
         {}, 0.4f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The description is built from the state, the group and the font metrics alone, with no
        // window open. The widths 102, 122 and 53 therefore hold for this fixture's metrics.
        const OrderDialog d = DescribeOrderGroup(state, c.g, metrics);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.captions, c.captions);
        EXPECT_FLOAT_EQ(d.aspect, c.aspect);
        EXPECT_EQ(d.width, c.width);
    }
    // At sea, the public convoy's notice names where it sails.
    c.state = kShipAtSea;
    // The wording follows the convoy's state at the time of the call: waiting, it gives the lead's
    // name and the date; at sea, only the destination.
    EXPECT_EQ(DescribeOrderGroup(state, group(kNoticePublicConvoy, lead, {member}, {6}), metrics).text,
              "\\f1_\n\nEl convoy se dirige a " + dest + ".");
}

} // namespace
} // namespace velmora
