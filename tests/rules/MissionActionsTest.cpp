// The mission actions on a small world: what each changes, the commands
// they queue and on which machine.

#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "rules/MissionKit.h"
#include "sim/GameState.h"
#include "world/TownDayKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Eight towns and four merchants. The slot decides whether this machine is the host, which is slot
// 0; the local merchant is 0 on either, so two worlds that differ in slot alone can be compared.
std::unique_ptr<CGameState> MakeMissionWorld(int32_t slot = 0) {
    auto state = std::make_unique<CGameState>();
    test::MakeTownWorld(*state, 8, 4);
    state->seat.ownSlot = slot;
    state->seat.localMerchant = 0;
    // Town 2 plans its first ring of walls.
    CTown& town = *state->world.GetTown(2);
    // The plan borrows the chain of the town's public buildings instead of having items of its
    // own.
    town.wallPlanHead = town.publicHead;
    return state;
}

// The merchant's ships in his list order.
std::vector<uint16_t> FleetInListOrder(const CGameState& state, uint16_t merchant) {
    std::vector<uint16_t> out;
    // An index at or past the ship count ends the walk, which covers the end mark 0xFFFF too.
    for (uint32_t i = state.world.GetMerchant(merchant)->firstShip; i < state.ships.ShipCount();
         i = state.ships.GetShip(static_cast<uint16_t>(i))->nextOfOwner)
        out.push_back(static_cast<uint16_t>(i));
    return out;
}

uint16_t CountOfficeKind(const CTown& town, uint16_t head, uint8_t kind) {
    uint16_t n = 0;
    // The callback returns false throughout, so FindInList never stops early and the whole list is
    // counted.
    town.FindInList(head, [&](uint16_t, const CTownBuilding& b) {
        n += b.kind == kind;
        return false;
    });
    return n;
}

// Gives null when no such event waits, so callers assert on the result before they read from it.
const CEvent* FirstPendingOfType(const CGameState& state, uint8_t type) {
    for (uint16_t i : state.events.PendingIndices())
        if (state.events.GetEvent(i)->type == type) return state.events.GetEvent(i);
    return nullptr;
}

// One row of the table below. Setup prepares the world and returns the first few of the mission's
// variables, the statement runs with them, and check sees the world and the variables as they
// stand afterwards.
struct ActionCase {
    const char* name;
    std::string statement;
    // Sets the world up and gives the variables a..h.
    std::function<std::vector<int32_t>(CGameState&)> setup;
    std::function<void(CGameState&, const test::MissionOutcome&)> check;
};

TEST(MissionActions, TableOfCases) {
    const std::vector<ActionCase> cases = {
        {"76 taking more than the stock empties it and reports what was there", "town_stock_change a b c d",
         [](CGameState& s) {
             // Good 5 is counted in units of 200, so the 2000 in stock are 10 units. Asked to take
             // 20, the action takes those 10 and writes the amount to d without a sign.
             s.world.GetTown(3)->stock[5] = 2000;
             return std::vector<int32_t>{3, 5, -20};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(s.world.GetTown(3)->stock[5], 0);
             EXPECT_EQ(o.variables[3], 10);
         }},
        {"76 adding whole units", "town_stock_change a b c d",
         [](CGameState& s) {
             // Good 0 is counted in units of 2000, so 3 units are 6000.
             s.world.GetTown(3)->stock[0] = 0;
             return std::vector<int32_t>{3, 0, 3};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(s.world.GetTown(3)->stock[0], 6000);
             EXPECT_EQ(o.variables[3], 3);
         }},
        {"238 on an office that does not exist moves nothing", "office_stock_change a b c d e",
         [](CGameState&) { return std::vector<int32_t>{0, 3, 5, 4, 77}; },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(o.variables[4], 0);
             EXPECT_EQ(s.world.FindKontor(0, 3), nullptr);
         }},
        {"244 beyond the free room adds the free room in whole units", "ship_cargo_change a b c",
         [](CGameState& s) {
             const uint16_t ship = test::AddFleetShip(s, 0, 2, "Rosa", kShipIdle);
             CShip& sh = *s.ships.GetShip(ship);
             sh.cargo[0] = 2000;
             // Sets the free room to 3500, taking RecountLoad's result as the room left and moving
             // the capacity by the difference. Of the 5 units asked for, one of 2000 fits, and the
             // cargo goes from 2000 to 4000.
             sh.capacity += 3500 - sh.RecountLoad();
             return std::vector<int32_t>{ship, 0, 5};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(s.ships.GetShip(static_cast<uint16_t>(o.variables[0]))->cargo[0], 4000);
         }},
        {"244 removing more than the cargo leaves none", "ship_cargo_change a b c",
         [](CGameState& s) {
             const uint16_t ship = test::AddFleetShip(s, 0, 2, "Rosa", kShipIdle);
             s.ships.GetShip(ship)->cargo[3] = 600;
             return std::vector<int32_t>{ship, 3, -20};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(s.ships.GetShip(static_cast<uint16_t>(o.variables[0]))->cargo[3], 0);
         }},
        {"242 adding 1 to 126 gives 0", "travellers a b",
         [](CGameState& s) {
             const uint16_t ship = test::AddFleetShip(s, 0, 2, "Rosa", kShipIdle);
             // 126 + 1 = 127 is already too much, and the result falls to 0 instead of stopping at
             // the highest value.
             s.ships.GetShip(ship)->travellers = 126;
             return std::vector<int32_t>{ship, 1};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(s.ships.GetShip(static_cast<uint16_t>(o.variables[0]))->travellers, 0);
         }},
        {"242 taking 1 from 0 gives 0", "travellers a b",
         [](CGameState& s) {
             const uint16_t ship = test::AddFleetShip(s, 0, 2, "Rosa", kShipIdle);
             s.ships.GetShip(ship)->travellers = 0;
             return std::vector<int32_t>{ship, -1};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_EQ(s.ships.GetShip(static_cast<uint16_t>(o.variables[0]))->travellers, 0);
         }},
        {"243 writes whole days of rest into the supplies' high byte", "rest_days a b",
         [](CGameState& s) {
             const uint16_t ship = test::AddFleetShip(s, 0, 2, "Rosa", kShipIdle);
             CShip& sh = *s.ships.GetShip(ship);
             // High byte 3, low byte 0xE8. Of the 0x105 asked for, the low byte 5 alone is written
             // over the 3, giving 0x05E8; the low byte of the supplies must survive.
             sh.supplies = 0x03E8;
             // Cleared first, so the check can demand that the flag for supplies is the one flag
             // set.
             sh.changeFlags = 0;
             return std::vector<int32_t>{ship, 0x105};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             const CShip& sh = *s.ships.GetShip(static_cast<uint16_t>(o.variables[0]));
             EXPECT_EQ(sh.supplies, 0x05E8);
             EXPECT_EQ(sh.changeFlags, kShipChangedSupplies);
         }},
        {"95 for a seller without an office makes an empty one and transfers nothing",
         "transfer_buildings a b c d e f",
         [](CGameState&) { return std::vector<int32_t>{0, 1, 2, 9, 2, 100}; },
         [](CGameState& s, const test::MissionOutcome&) {
             // The variables are seller 0, buyer 1, town 2, kind 9, two buildings and a price of
             // 100. Looking up the seller's office creates it, but an empty office has nothing to
             // sell, so the buyer's cash stays untouched.
             const CKontor* office = s.world.FindKontor(0, 2);
             ASSERT_NE(office, nullptr);
             EXPECT_EQ(office->firstBuilding, kNoBuilding);
             EXPECT_EQ(s.world.GetMerchant(1)->cash, 100000);
         }},
        {"95 hands over the asked number of buildings of the kind", "transfer_buildings a b c d e f",
         [](CGameState&) { return std::vector<int32_t>{1, 2, 3, 9, 1, 500}; },
         [](CGameState& s, const test::MissionOutcome&) {
             const CTown& t = *s.world.GetTown(3);
             // The seller had two buildings of kind 9 here. One was asked for, so one stays with
             // him and one moves to an office the buyer must have by then.
             EXPECT_EQ(CountOfficeKind(t, s.world.FindKontor(1, 3)->firstBuilding, 9), 1);
             ASSERT_NE(s.world.FindKontor(2, 3), nullptr);
             EXPECT_EQ(CountOfficeKind(t, s.world.FindKontor(2, 3)->firstBuilding, 9), 1);
         }},
        {"248 books a gain and a loss to their accounts", "cash_change a b\ncash_change a c",
         [](CGameState& s) {
             // 1000 + 500 - 200 = 1300. The loss is booked as a positive 200 in the account for
             // payments.
             s.world.GetMerchant(2)->cash = 1000;
             return std::vector<int32_t>{2, 500, -200};
         },
         [](CGameState& s, const test::MissionOutcome&) {
             const CMerchant& m = *s.world.GetMerchant(2);
             EXPECT_EQ(m.cash, 1300);
             EXPECT_EQ(m.accounts[kAccOtherIncome], 500);
             EXPECT_EQ(m.accounts[kAccOtherPayments], 200);
         }},
        {"97 holds notoriety within 16 bits", "notoriety_change a b",
         [](CGameState& s) {
             // 32,000 + 1000 = 33,000 does not fit a signed 16-bit number and would wrap to a
             // negative one; it is held at 32,767.
             s.world.GetMerchant(1)->notoriety = 32000;
             return std::vector<int32_t>{1, 1000};
         },
         [](CGameState& s, const test::MissionOutcome&) { EXPECT_EQ(s.world.GetMerchant(1)->notoriety, 32767); }},
        {"251 schedules a bad harvest for the next tick", "bad_harvest a b",
         [](CGameState&) { return std::vector<int32_t>{4, 1234}; },
         [](CGameState& s, const test::MissionOutcome&) {
             const CEvent* harvest = FirstPendingOfType(s, EREIGNIS_MISSERNTE);
             ASSERT_NE(harvest, nullptr);
             EXPECT_EQ(harvest->dueTick, s.world.tick + 1);
             EXPECT_EQ(harvest->U16At(16), 4);
             EXPECT_EQ(harvest->U32At(12), 1234u);
             EXPECT_EQ(harvest->U8At(20), 0);
         }},
        {"70 accuses a merchant before the next tick", "accuse a b",
         [](CGameState&) { return std::vector<int32_t>{2, 5}; },
         [](CGameState& s, const test::MissionOutcome&) {
             const CEvent* accusation = FirstPendingOfType(s, EREIGNIS_ANKLAGE);
             ASSERT_NE(accusation, nullptr);
             EXPECT_EQ(accusation->dueTick, s.world.tick + 1);
             EXPECT_EQ(accusation->U8At(8), 2);   // accused
             EXPECT_EQ(accusation->U8At(9), 5);   // second town
             EXPECT_EQ(accusation->U8At(10), 255); // no plaintiff
             EXPECT_EQ(accusation->U8At(11), 5);  // court
             EXPECT_EQ(accusation->U32At(12), s.world.tick);
             EXPECT_EQ(accusation->U8At(16), 8);
             EXPECT_EQ(accusation->U16At(22), 255);
         }},
        {"105 sends a burglar with the tick as his draw", "burglary a b c",
         [](CGameState&) { return std::vector<int32_t>{1, 2, 6}; },
         [](CGameState& s, const test::MissionOutcome&) {
             const CEvent* burglar = FirstPendingOfType(s, EREIGNIS_EINBRECHER);
             ASSERT_NE(burglar, nullptr);
             // The low 16 bits of the tick stand in for a random draw. The tick is the same on
             // each machine, so the burglar is too.
             EXPECT_EQ(burglar->U16At(8), static_cast<uint16_t>(s.world.tick));
             EXPECT_EQ(burglar->U8At(10), 1);
             // The parameters are not in the order of the variables: a, b, c = 1, 2, 6 end up as
             // the bytes 1, 6, 2.
             EXPECT_EQ(burglar->U8At(11), 6);
             EXPECT_EQ(burglar->U8At(12), 2);
         }},
        {"81 sinks the pirate of the captain, not his other ships", "sink_pirate a",
         [](CGameState& s) {
             const uint16_t trader = test::AddFleetShip(s, 1, 2, "Mercante", kShipIdle);
             const uint16_t pirate = test::AddFleetShip(s, 1, 2, "Negra", kShipPirate);
             const uint16_t captain = s.ships.GetShip(pirate)->captain;
             // Both ships get the same captain, so the pirate state is what must tell them apart.
             // The statement reads a alone; b and c just carry the two ship indices over to the
             // check.
             s.ships.GetShip(trader)->captain = captain;
             return std::vector<int32_t>{captain, trader, pirate};
         },
         [](CGameState& s, const test::MissionOutcome& o) {
             EXPECT_GT(s.ships.GetShip(static_cast<uint16_t>(o.variables[1]))->hull, 0);
             EXPECT_EQ(s.ships.GetShip(static_cast<uint16_t>(o.variables[2]))->hull, 0);
         }},
        {"230 beyond the towns changes nothing", "town_satisfaction a b\ntown_satisfaction c b",
         [](CGameState&) { return std::vector<int32_t>{1, -7, 8}; },
         [](CGameState& s, const test::MissionOutcome& o) {
             // Towns run from 0 to 7, so 8 is one too many. A bad town is passed over and the
             // mission goes on, unlike a bad ship, which ends it in the last row.
             EXPECT_TRUE(o.kept);
             for (int16_t v : s.world.GetTown(1)->satisfaction) EXPECT_EQ(v, -7);
         }},
        {"a ship beyond the fleet ends the mission", "travellers a b",
         [](CGameState& s) { return std::vector<int32_t>{s.ships.ShipCount(), 1}; },
         [](CGameState&, const test::MissionOutcome& o) { EXPECT_FALSE(o.kept); }},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no row sees what another one changed.
        auto state = MakeMissionWorld();
        const std::vector<int32_t> vars = c.setup(*state);
        const test::MissionOutcome o = test::RunMissionStatements(*state, c.statement, vars);
        // While the mission is kept, the outcome holds the eight variables a to h, whatever number
        // setup gave. The checks index into them, so the size is asserted first.
        if (o.kept) {
            ASSERT_EQ(o.variables.size(), 8u);
        }
        c.check(*state, o);
    }
}

// 65 judges a convoy member by the state of its lead and sets the member's
// hull only.
TEST(MissionActions, HullOrderJudgesTheConvoyLead) {
    auto state = MakeMissionWorld();
    CShipManager& sm = state->ships;
    const uint16_t member = test::AddFleetShip(*state, 1, 4, "Miembro", kShipAtSea);
    const uint16_t lead = test::AddFleetShip(*state, 1, 4, "Capitana", kShipInRepair);
    uint16_t convoys = kNoIndex;
    const uint16_t convoy = sm.NewConvoy(convoys, lead);
    ASSERT_LT(convoy, sm.ConvoyCount());
    // The member joins by its convoy index alone, which is enough for the action to find the lead.
    sm.GetShip(member)->convoy = convoy;
    const int32_t leadHull = sm.GetShip(lead)->hull;
    const int32_t memberHull = sm.GetShip(member)->hull;

    // c starts at 7, a value the action does not write, so the 0 here and the 1 below show that
    // the result was really set.
    test::MissionOutcome o = test::RunMissionStatements(*state, "set_hull a b c", {50, member, 7});
    EXPECT_EQ(o.variables[2], 0) << "a lead in the yard refuses";
    EXPECT_EQ(sm.GetShip(member)->hull, memberHull);

    // The two states change places. The member is now the one in repair, and the order must still
    // go through, because the lead's state decides.
    sm.GetShip(lead)->state = kShipAtSea;
    sm.GetShip(member)->state = kShipInRepair;
    o = test::RunMissionStatements(*state, "set_hull a b c", {50, member, 7});
    EXPECT_EQ(o.variables[2], 1);
    // a is a percentage of the ship's own highest hull: 50 gives half.
    EXPECT_EQ(sm.GetShip(member)->hull, sm.GetShip(member)->maxHull / 2);
    EXPECT_EQ(sm.GetShip(lead)->hull, leadHull);
}

// 100: a share of (100 - V) percent of the computer merchants' ships,
// spread evenly in list order, carries the bit.
TEST(MissionActions, RouteShareSpreadsEvenly) {
    auto state = MakeMissionWorld();
    for (const char* name : {"Uno", "Dos", "Tres", "Cuatro"}) test::AddFleetShip(*state, 1, 4, name, kShipIdle);
    const std::vector<uint16_t> fleet = FleetInListOrder(*state, 1);
    // Four ships in all means merchant 1 had none before, which the expected patterns rely on.
    ASSERT_EQ(fleet.size(), 4u);
    auto bits = [&] {
        std::vector<bool> out;
        for (uint16_t s : fleet) out.push_back((state->ships.GetShip(s)->autoFlags & 0x20) != 0);
        return out;
    };
    // The rows run one after the other in the same world, so 100 must clear the bits that 0 has
    // set. For 50, half of the four ships carry the bit: the second and the fourth, not the first
    // two.
    const struct {
        int32_t share;
        std::vector<bool> expected;
    } rows[] = {
        {0, {true, true, true, true}},
        {100, {false, false, false, false}},
        {50, {false, true, false, true}},
    };
    // Nothing is reset between the rows; the action has to write the bit on each ship and not just
    // add it.
    for (const auto& row : rows) {
        test::RunMissionStatements(*state, "computer_route_share a", {row.share});
        EXPECT_EQ(bits(), row.expected) << row.share;
    }
}

// A town with fewer burnable buildings than a fire's number burns at the
// last one it has, each of the six times; with none it does not burn.
TEST(MissionActions, TownFireAmongFewBurnableBuildings) {
    auto state = MakeMissionWorld();
    CTown& town = *state->world.GetTown(5);
    // Only the well and two houses stand in the town's public list.
    town.publicHead = kNoBuilding;
    test::AddTownItem(town, town.publicHead, 40, kTownOwner);
    const uint16_t first = test::AddTownItem(town, town.publicHead, 21, kTownOwner);
    test::AddTownItem(town, town.publicHead, 24, kTownOwner);
    // Office buildings could burn as well, so the town must have none for the list of public
    // buildings to be the whole choice.
    ASSERT_EQ(town.firstKontor, 0xFFFF) << "no office in this town";

    test::RunMissionStatements(*state, "town_fire a", {5});
    // The list is walked from its head: the house added last comes first,
    // the one added before it is the last found.
    const CTownBuilding& b = *town.GetBuilding(first);
    ASSERT_EQ(state->outbox.size(), 6u);
    // Few wells for the population make the larger fire. With 8000 people the limit is 64,000: 12
    // wells give 60,000, below it, and a size of 8000 / 300 = 26; 13 wells give 65,000 and a size
    // of 8000 / 800 = 10. The products are taken in 64 bits so they cannot overflow.
    const int32_t size = town.population / (int64_t{town.wells} * 5000 < int64_t{town.population} * 8 ? 300 : 800);
    for (const CGameCommand& cmd : state->outbox) {
        EXPECT_EQ(cmd.id, kStartFire);
        EXPECT_EQ(cmd.a1, static_cast<int32_t>(state->world.tick + 10));
        EXPECT_EQ(cmd.a2, CGameCommand::Pack16(0, static_cast<uint16_t>(size)));
        // The six fires share one place, that of the house found last.
        EXPECT_EQ(cmd.a3, CGameCommand::Pack8(b.row, b.col, 5, 0));
    }

    state->outbox.clear();
    town.publicHead = kNoBuilding;
    // The well is not burnable, so a town with nothing else queues no fire.
    test::AddTownItem(town, town.publicHead, 40, kTownOwner);
    test::RunMissionStatements(*state, "town_fire a", {5});
    EXPECT_TRUE(state->outbox.empty());
}

// Commands that carry the host's random numbers or must exist once per game
// are built on slot 0 only; every other effect is the same everywhere.
TEST(MissionActions, HostOnlyCommandsAreBuiltOnSlotZero) {
    const struct {
        const char* statement;
        std::vector<int32_t> vars;
        int32_t id;
        // Index of the variable that is to receive the pirate; 3 is d. The action sets it to -1
        // until there is one.
        int pirateVar; // -1 none
    } rows[] = {
        {"town_fire a", {2}, kStartFire, -1},
        {"building_fire a", {2}, kStartFire, -1},
        {"town_plague a", {2}, kStartPlague, -1},
        {"mission_pirate a b c d", {0x0102, 0xFFFF, 1, 0}, kSpawnMissionPirate, 3},
        {"mission_pirate_weak a b c d", {0x0102, 0xFFFF, 1, 0}, kSpawnMissionPirate, 3},
        {"mission_pirate_at a b c d", {0x0102, 4, 1, 0}, kSpawnMissionPirate, 3},
        {"auction_buildings a b c d", {1, 9, 5, 3}, kSellBuilding, -1},
        {"place_informants", {}, kSetFeaturedGoods, -1},
        {"siege a", {2}, kStartSiege, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.statement);
        uint64_t hash[2] = {};
        // Runs the same statement on two worlds that differ in their slot alone, once as the host
        // and once as another machine.
        for (int32_t slot : {0, 1}) {
            auto state = MakeMissionWorld(slot);
            state->world.GetTown(2)->demandToday[3] = 5;
            const test::MissionOutcome o = test::RunMissionStatements(*state, row.statement, row.vars);
            ASSERT_TRUE(o.kept);
            if (slot == 0) {
                ASSERT_FALSE(state->outbox.empty());
                for (const CGameCommand& cmd : state->outbox) EXPECT_EQ(cmd.id, row.id);
            } else {
                EXPECT_TRUE(state->outbox.empty());
            }
            // Checked on both slots: the machine that builds no command must still reset the
            // variable, or the missions would part ways.
            if (row.pirateVar >= 0) {
                EXPECT_EQ(o.variables[static_cast<size_t>(row.pirateVar)], -1);
            }
            hash[slot] = test::SharedGameHash(*state);
        }
        EXPECT_EQ(hash[0], hash[1]) << "the machines' games differ";
    }
}

TEST(MissionActions, QueuedCommandBytes) {
    auto state = MakeMissionWorld();
    CWorld& world = state->world;
    const uint32_t now = world.tick;

    // The pirate: the ship near which, the two name bytes, the mission's
    // event, the variable, the kind, the town and the strength.
    const test::MissionOutcome pirate =
        test::RunMissionStatements(*state, "mission_pirate a b c d", {0x0A0B, 0x1234, 0x1FF, 6});
    ASSERT_EQ(state->outbox.size(), 1u);
    // The ship's index goes in low byte first, 0x34 then 0x12, while the name keeps the order
    // 0x0A, 0x0B.
    EXPECT_EQ(state->outbox[0].a1, CGameCommand::Pack8(0x34, 0x12, 0x0A, 0x0B));
    // The event fills the lower 16 bits, followed by variable 3, which is d, and the kind. The
    // kind is cut to one byte: 0x1FF becomes 0xFF.
    EXPECT_EQ(state->outbox[0].a2, CGameCommand::Pack16(pirate.event, 0) | CGameCommand::Pack8(0, 0, 3, 0xFF));
    // 0xFF in the place of the town, as this pirate appears near a ship.
    EXPECT_EQ(state->outbox[0].a3, CGameCommand::Pack8(0xFF, 1, 0, 0));
    // Emptied after each statement, so that outbox[0] is the command of the latest one.
    state->outbox.clear();
    test::RunMissionStatements(*state, "mission_pirate_at a b c d", {0x0A0B, 4, 0, 6});
    ASSERT_EQ(state->outbox.size(), 1u);
    // The other way round from the case above: no ship is named, so the index is 0xFFFF, and the
    // town is 4.
    EXPECT_EQ(CGameCommand::Lo(state->outbox[0].a1), 0xFFFF);
    EXPECT_EQ(state->outbox[0].a3, CGameCommand::Pack8(4, 0, 0, 0));
    state->outbox.clear();

    // The siege: kind 0 before 1350, the tick's remainder later.
    const struct {
        uint16_t year;
        int32_t kind;
    } sieges[] = {{1349, 0}, {1399, static_cast<int32_t>(now % 2)}, {1400, static_cast<int32_t>(now % 3)}};
    for (const auto& s : sieges) {
        // The year is set directly and the tick stays as it was, so the remainders worked out from
        // now still hold.
        world.year = s.year;
        test::RunMissionStatements(*state, "siege a", {2});
        ASSERT_EQ(state->outbox.size(), 1u) << s.year;
        EXPECT_EQ(state->outbox[0].a1, 2);
        EXPECT_EQ(state->outbox[0].a2, s.kind) << s.year;
        EXPECT_EQ(state->outbox[0].a3, world.GetTown(0)->population % 256);
        state->outbox.clear();
    }

    // The plague: four marks '1'..'P', a due tick of whole days from now,
    // the people who may fall ill, the day and the town.
    const CTown& town = *world.GetTown(2);
    test::RunMissionStatements(*state, "town_plague a", {2});
    ASSERT_EQ(state->outbox.size(), 1u);
    const CGameCommand& plague = state->outbox[0];
    // The marks are drawn at random, so the test can hold them to their range alone: '1' is 49 and
    // 'P' is 80, which makes 32 possible values.
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(CGameCommand::Byte(plague.a1, k), '1');
        EXPECT_LE(CGameCommand::Byte(plague.a1, k), 'P');
    }
    // A day has 256 ticks, so the distance from now must divide by it without a remainder.
    EXPECT_EQ((static_cast<uint32_t>(plague.a2) - now) % 256, 0u);
    EXPECT_EQ(CGameCommand::Hi(plague.a3), town.population / 40);
    EXPECT_EQ(CGameCommand::Byte(plague.a4, 2), 2);
    const uint16_t day = CGameCommand::Lo(plague.a4);
    // The day is a draw as well, from one to four days ahead.
    EXPECT_GE(day, world.dayOfYear + 1);
    EXPECT_LE(day, world.dayOfYear + 4);
    state->outbox.clear();

    // A town that burns already gets no second fire.
    world.GetTown(2)->situation |= TownSituation::kFire;
    // The same demand the host table sets, with which building_fire does queue a fire. The burning
    // town is then what stops it here.
    world.GetTown(2)->demandToday[3] = 5;
    test::RunMissionStatements(*state, "building_fire a", {2});
    EXPECT_TRUE(state->outbox.empty());
}

} // namespace
