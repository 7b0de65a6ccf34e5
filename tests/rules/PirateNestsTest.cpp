// The pirate settlements: set-up, loot, berths, sites, their day and its
// launch request, launches and the sale of prizes, homecomings, defeat and
// dissolution, the save record and its checks, and the victim judgement.

#include "battles/BattleList.h"
#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "rules/GameCommand.h"
#include "rules/PirateNests.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint32_t kStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;

// Three towns on entries 0..2, a human (0) and two computer merchants;
// entries 3..6 are free, entry 4 lies on a river.
class PirateNests : public ::testing::Test {
protected:
    // The settlements' ground plans come from the data set.
    static void SetUpTestSuite() {
        old() = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
    }
    static void TearDownTestSuite() { std::filesystem::current_path(old()); }
    static std::filesystem::path& old() {
        static std::filesystem::path path;
        return path;
    }

    void SetUp() override {
        state.world.Clear(kStart);
        for (uint8_t t = 0; t < 3; ++t) state.world.AppendTown(t, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.world.AddMerchant(2, 1, 3, 4);
        // Phase 0 and own slot 0 make this the host with the game in play. Both are needed before
        // NestDailyStep asks for a launch; the test of the daily step changes each in turn.
        state.world.setupPhase = 0;
        state.seat.ownSlot = 0;
        state.ships.Clear(0, 3);
        for (uint8_t e = 0; e < kTownTableSize; ++e) {
            TownTableEntry& entry = state.townTable.Edit(e);
            // The approach point tells the entries apart: x is 200 for entry 5, so a ship's chart
            // position shows which site it belongs to. Rivers at 4 and from 7 up leave 3, 5 and 6
            // as the dry sites beside the three towns.
            entry.approachX = 100 + 20 * e;
            entry.approachY = 200;
            entry.onRiver = e >= 7 || e == 4 ? 1 : 0;
        }
    }

    CPirateNest& Nest(int slot) { return *state.ships.Nest(slot); }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    // A ship can hang in two chains at once, the settlement's fleet through nextOfOwner and its
    // harbour through next. The head passed in and the flag must match, or the walk follows the
    // links of another list.
    int Count(uint16_t head, bool fleet) {
        int n = 0;
        state.ships.Ships().ForEachInChain(head, fleet ? &CShip::nextOfOwner : &CShip::next,
                                           [&](uint16_t, const CShip&) { ++n; });
        return n;
    }
    // The settlement's harbour ships repaired and crewed with pirates.
    void ReadyHarbour(int slot) {
        // A fresh settlement has damaged ships and one captain among them. This gives each ship in
        // harbour a full hull and a captain, so a launch can follow at once without days of
        // repair.
        state.ships.Ships().ForEachInChain(Nest(slot).harbour, &CShip::next, [&](uint16_t, CShip& s) {
            s.hull = s.maxHull;
            if (!s.HasCaptain(state.ships)) s.captain = state.ships.AllocCaptain(state.world, true);
            state.ships.GetPerson(s.captain)->kind = 40;
        });
    }
    std::vector<uint8_t> SaveShips() {
        ByteWriter w;
        state.ships.Save(state.world, w);
        return w.Take();
    }

    CGameState state;
};

TEST_F(PirateNests, ASettlementIsSetUpOnAFreeDryEntryWithItsFleet) {
    // After the slot come the site draw, the level and the flags. The level decides the fleet: 2
    // brings three ships here, and tests below use 1 for two ships and 0 for a single one.
    SetupNest(state, 0, 1, 2, 0b0110);
    const CPirateNest& n = Nest(0);
    EXPECT_EQ(n.site, 5) << "the free entries off the river are 3, 5, 6; seed 1 takes the second";
    EXPECT_EQ(n.level, 2);
    EXPECT_EQ(n.strength, 1000);
    EXPECT_EQ(n.size, 0 + 0) << "flags 6 mod 3 is 0";
    // Main building, two storehouses, three berths.
    std::vector<uint8_t> kinds;
    n.ForEachItem([&](uint16_t, const CTownBuilding& b) { kinds.push_back(b.kind); });
    EXPECT_EQ(kinds, (std::vector<uint8_t>{36, 48, 48, 27, 27, 27}));
    // One captained ship and two more, all to be repaired first.
    EXPECT_EQ(Count(n.fleet, true), 3);
    EXPECT_EQ(Count(n.harbour, false), 3);
    int captained = 0;
    state.ships.Ships().ForEachInChain(n.fleet, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
        EXPECT_EQ(s.hull, 1);
        EXPECT_EQ(s.owner, 255);
        EXPECT_EQ(s.ChartX(), 100 + 20 * 5);
        captained += s.HasCaptain(state.ships);
    });
    EXPECT_EQ(captained, 1);

    // A second settlement takes another entry; with none free, entry 0.
    SetupNest(state, 1, 0, 0, 1);
    EXPECT_EQ(Nest(1).site, 3);
    EXPECT_EQ(Nest(1).size, 2) << "flags 1 mod 3 plus one";
    SetupNest(state, 2, 0, 0, 0);
    EXPECT_EQ(Nest(2).site, 6);
    EXPECT_EQ(ChooseNestSite(state, 12345), 0) << "no free entry";
    EXPECT_EQ(FindFreeSite(state, 4), 4) << "the river does not matter here";
    EXPECT_EQ(FindFreeSite(state, 8), 8);
}

TEST_F(PirateNests, LootFallsWithDamage) {
    CPirateNest n;
    for (int i = 0; i < 4; ++i) n.AllocItem();
    // An item of kind 49 is worth 490,000 whole and loses 2,450 for each point of damage: 100
    // points leave 245,000 and 200 leave nothing. Kind 48 starts at 196,000 and loses 980 a point,
    // so at 199 the last 980 remain. The other kinds tried and an item number past the block give
    // 0.
    struct Case {
        uint16_t item;
        uint8_t kind, damage;
        uint32_t worth;
    } cases[] = {
        {1, 49, 100, 245000}, {1, 49, 200, 0}, {1, 49, 0, 490000}, {2, 48, 0, 196000},
        {2, 48, 199, 980},    {3, 27, 0, 0},   {0, 36, 0, 0},       {500, 49, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.item < n.ItemCount()) {
            n.items[c.item].kind = c.kind;
            n.items[c.item].workLeft = c.damage;
        }
        EXPECT_EQ(n.GetLootValue(c.item), c.worth) << int(c.item) << " " << int(c.kind) << " " << int(c.damage);
    }
}

TEST_F(PirateNests, BerthsFollowStrength) {
    // With no berth yet, one is added even at 599. A second is not given at 600 but is at 800. At
    // 32 the number stops, even with a strength of 8,000.
    struct Case {
        uint16_t strength;
        int berthsBefore;
        int berthsAfter;
    } cases[] = {
        {599, 0, 1},  {599, 1, 1},   {600, 1, 1},   {800, 1, 2},
        {8000, 31, 32}, {8000, 32, 32}, {7000, 32, 32}, {6800, 32, 32},
    };
    for (const Case& c : cases) {
        state.ships.FreeNest(0);
        CPirateNest& n = state.ships.MakeNest(0);
        n.AllocItem();
        n.items[0].kind = CPirateNest::kMainBuilding;
        // A fresh item counts as a berth as it comes, which is why item 0 alone is given a kind:
        // the main building must not be counted with them.
        for (int i = 0; i < c.berthsBefore; ++i) n.AllocItem();
        n.strength = c.strength;
        AddNestBerth(state, 0);
        EXPECT_EQ(n.CountItems(CPirateNest::kBerth), c.berthsAfter) << c.strength << " with " << c.berthsBefore;
    }
}

TEST_F(PirateNests, TheDayRepairsAndAsksTheHostToLaunch) {
    SetupNest(state, 0, 1, 1, 0);
    CPirateNest& n = Nest(0);
    state.world.dayOfYear = 1;
    // Day by day the hulls come back 1000 at a time; once the captained
    // ship is whole the settlement asks for a launch (181), on the host only.
    int days = 0;
    // Hulls start at 1, so the request takes many days to come. The bound of 400 ends the loop if
    // it never does, and the check of the outbox after it then fails.
    while (state.outbox.empty() && days < 400) {
        NestDailyStep(state, 0);
        ++days;
    }
    ASSERT_EQ(state.outbox.size(), 1u);
    const CGameCommand& cmd = state.outbox.front();
    EXPECT_EQ(cmd.id, kLaunchNestPirates);
    EXPECT_EQ(cmd.a1, 0);
    // The request carries the slot, then the arming figure, 220, then the number of ships, 2.
    // LaunchPirates takes the last two the other way round.
    EXPECT_EQ(cmd.a2, 1 * 100 + 120);
    EXPECT_EQ(cmd.a3, 1 + 1);
    state.outbox.clear();

    int32_t ownSlot = 3;
    std::swap(ownSlot, state.seat.ownSlot);
    NestDailyStep(state, 0);
    EXPECT_TRUE(state.outbox.empty()) << "a client never asks";
    std::swap(ownSlot, state.seat.ownSlot);
    state.world.setupPhase = 1;
    NestDailyStep(state, 0);
    EXPECT_TRUE(state.outbox.empty()) << "nor while the world is set up";
    state.world.setupPhase = 0;

    // While its own convoy exists, the day only names the settlement on its
    // ships: no repair, no request.
    uint16_t noList = kNoIndex;
    const uint16_t ship = n.harbour;
    // Harbour and convoy both link ships through next, so the ship must leave the harbour chain
    // before the convoy takes it. The unlinking also moves n.harbour on, so the hull of 5 set
    // below belongs to the second ship. noList stands in as the list head, which keeps the convoy
    // out of state.ships.convoyList.
    state.ships.UnlinkFromChain(n.harbour, ship);
    n.convoy = state.ships.NewConvoy(noList, ship);
    S(n.harbour).hull = 5;
    S(ship).nest = 4;
    NestDailyStep(state, 0);
    EXPECT_EQ(S(n.harbour).hull, 5);
    EXPECT_EQ(S(ship).nest, 0);
    EXPECT_TRUE(state.outbox.empty());
}

TEST_F(PirateNests, LaunchArmsAConvoyFromOneCompoundingFigure) {
    SetupNest(state, 0, 1, 2, 0);
    ReadyHarbour(0);
    // Only the captained ship leads; strip the others of captains.
    state.ships.Ships().ForEachInChain(Nest(0).harbour, &CShip::next, [&](uint16_t i, CShip& s) {
        // ReadyHarbour gave each ship a captain; the head of the fleet keeps its own and the rest
        // lose theirs, so the crew check below meets both shares.
        if (i != Nest(0).fleet) state.ships.ReleaseCaptain(s.captain);
    });
    state.settings.battleDifficulty = 2;
    LaunchPirates(state, 0, 3, 400);
    const uint16_t c = state.ships.convoyList;
    ASSERT_LT(c, state.ships.ConvoyCount());
    const CConvoy& cv = *state.ships.GetConvoy(c);
    EXPECT_EQ(cv.state, kShipPirate);
    EXPECT_EQ(cv.owner, 255);
    EXPECT_EQ(state.ships.CountConvoyShips(c), 3);
    EXPECT_EQ(Count(Nest(0).harbour, false), 0);
    state.ships.Ships().ForEachInChain(cv.firstShip, &CShip::next, [&](uint16_t, const CShip& s) {
        EXPECT_EQ(s.state, kShipPirate);
        EXPECT_EQ(s.supplies, 1792);
        EXPECT_EQ(s.ChartX(), 100 + 20 * Nest(0).site);
        // At the hardest battles a captained pirate sails fully crewed, the
        // others with nine in ten.
        const int share = s.HasCaptain(state.ships) ? 100 : 90;
        // Adding 99 rounds the division up: of 25 places nine in ten are 22.5, and 2,250 + 99
        // divided by 100 gives 23.
        EXPECT_EQ(s.crew, (s.GetMaxCrew() * share + 99) / 100);
    });
    // Every ship armed from one figure scales it again, as the launch does:
    // 400 -> 600 -> 900 -> 1350.
    int32_t figure = 400;
    std::vector<int32_t> seen;
    state.ships.Ships().ForEachInChain(cv.firstShip, &CShip::next, [&](uint16_t, CShip& s) {
        ArmPirateShip(state, &s, figure);
        seen.push_back(figure);
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{600, 900, 1350}));
    // -1 is the merchants' average first: none of them has a ship, so 0.
    figure = -1;
    ArmPirateShip(state, nullptr, figure);
    EXPECT_EQ(figure, 0);
}

TEST_F(PirateNests, APrizeIsSoldAndOneSaleInTenIsAccused) {
    int accused = 0, sold = 0;
    for (uint32_t t = 0; t < 200; ++t) {
        state.ships.Clear(0, 3);
        state.events.Clear();
        state.letters.Clear();
        state.world.tick = kStart + 1000 + t;
        SetupNest(state, 0, 1, 0, 0);
        ReadyHarbour(0);
        CShip& prize = S(Nest(0).harbour);
        prize.formerOwner = 0;
        prize.builtTick = state.world.tick - 1;
        LaunchPirates(state, 0, 1, -1);
        EXPECT_EQ(state.ships.convoyList, kNoIndex) << "a prize is not launched";
        EXPECT_EQ(Count(Nest(0).fleet, true), 0) << "and is gone from the fleet";
        sold += static_cast<int>(state.letters.ListOf(kToGlobalList).size());
        const bool event = !state.events.PendingIndices().empty();
        accused += event;
        // The draw: the buyer first, then one chance in ten.
        CRandom rng(state.world.tick);
        // The test repeats the launch's own draws from the same seed, the tick. This first value
        // is thrown away, so a draw added or moved in the launch would shift the second one and
        // break the match.
        rng.Next();
        EXPECT_EQ(event, rng.NextBelow(10) == 0) << t;
    }
    EXPECT_EQ(sold, 200);
    EXPECT_GT(accused, 5);
    EXPECT_LT(accused, 40);
}

TEST_F(PirateNests, WithoutComputerMerchantsAPrizeIsBrokenUpUnseen) {
    state.world.GetMerchant(1)->computerFlags = 0;
    state.world.GetMerchant(2)->computerFlags = 0;
    SetupNest(state, 0, 1, 0, 0);
    ReadyHarbour(0);
    S(Nest(0).harbour).formerOwner = 1;
    S(Nest(0).harbour).builtTick = 0;
    const uint16_t prize = Nest(0).harbour;
    LaunchPirates(state, 0, 1, -1);
    EXPECT_TRUE(state.letters.ListOf(kToGlobalList).empty());
    EXPECT_TRUE(state.events.PendingIndices().empty());
    EXPECT_FALSE(S(prize).IsUsed()) << "the prize is deleted all the same";
}

TEST_F(PirateNests, PlunderHomeBecomesStrength) {
    SetupNest(state, 0, 1, 1, 0);
    ReadyHarbour(0);
    LaunchPirates(state, 0, 2, 300);
    const uint16_t c = state.ships.convoyList;
    ASSERT_LT(c, state.ships.ConvoyCount());
    CShip& lead = S(state.ships.GetConvoy(c)->firstShip);
    lead.cargo[20] = 10000; // weapons at 10.0 a unit
    lead.cargo[11] = 4000;  // timber at 0.0275
    // The convoy is taken off the list first: ReceiveConvoy frees its record, and the list must
    // not lead to a freed one.
    state.ships.UnlinkConvoyFromList(state.ships.convoyList, c);
    ReceiveConvoy(state, 0, c);
    // 10,000 weapons at 10.0 make 100,000 and 4,000 timber at 0.0275 make 110. The division by
    // 1,000 drops the remainder, so 100 is added and the strength is 1,100.
    EXPECT_EQ(Nest(0).strength, 1000 + (100000 + 110) / 1000);
    EXPECT_EQ(Count(Nest(0).harbour, false), 2);
    EXPECT_EQ(lead.cargo[20], 0);
    EXPECT_EQ(lead.convoy, kNoIndex);
    EXPECT_FALSE(state.ships.GetConvoy(c)->IsUsed());
}

TEST_F(PirateNests, ADestroyedSettlementIsReplacedAndDissolvesWithItsFleet) {
    SetupNest(state, 0, 1, 1, 0);
    SetupNest(state, 1, 2, 1, 0);
    CPirateNest& n = Nest(0);
    const uint8_t site = n.site;
    state.world.GetMerchant(0)->markedSite = site;
    // A task on the settlement, waiting for its end.
    CEvent* task = state.events.Schedule(kStart + 5000);
    task->type = EREIGNIS_ELDERMANNAUFGABE;
    task->params = {};
    task->SetU8At(12, 3);
    task->SetU8At(16, 0);
    task->SetU8At(17, site);
    task->SetU8At(18, 1);
    // The defenders all sank and every storehouse burnt.
    PrepareDefence(state, 0);
    ASSERT_TRUE(n.grid);
    state.ships.Ships().ForEachInChain(state.ships.GetConvoy(n.convoy)->firstShip, &CShip::next,
                                       [](uint16_t, CShip& s) { s.hull = 0; });
    n.ForEachItem([](uint16_t, CTownBuilding& b) { b.workLeft = 220; });
    AfterAttack(state, 0);
    EXPECT_EQ(n.abandoned, 1);
    ASSERT_EQ(state.outbox.size(), 1u);
    EXPECT_EQ(state.outbox[0].id, kCreatePirateNests);
    EXPECT_EQ(state.outbox[0].a1, 2) << "the first empty slot";
    EXPECT_EQ(state.world.GetMerchant(0)->markedSite, 255);
    EXPECT_FALSE(n.grid);
    EXPECT_EQ(task->U8At(18), 2);

    // Its day deletes what lies in harbour; once no ship is left the slot
    // empties.
    for (int d = 0; d < 3 && state.ships.NestExists(0); ++d) NestDailyStep(state, 0);
    EXPECT_FALSE(state.ships.NestExists(0));
    EXPECT_TRUE(state.ships.NestExists(1));

    // On a client no replacement is asked for.
    state.outbox.clear();
    // With another own slot the defeat is carried out in the same way, but the request is left to
    // the host; otherwise each machine would ask for a replacement.
    state.seat.ownSlot = 2;
    state.ships.Ships().ForEachInChain(Nest(1).harbour, &CShip::next, [](uint16_t, CShip& s) { s.hull = 0; });
    PrepareDefence(state, 1);
    state.ships.Ships().ForEachInChain(state.ships.GetConvoy(Nest(1).convoy)->firstShip, &CShip::next,
                                       [](uint16_t, CShip& s) { s.hull = 0; });
    Nest(1).ForEachItem([](uint16_t, CTownBuilding& b) { b.workLeft = 220; });
    AfterAttack(state, 1);
    EXPECT_EQ(Nest(1).abandoned, 1);
    EXPECT_TRUE(state.outbox.empty());
}

TEST_F(PirateNests, AStorehouseBurnsDownAndIsLostToTheLists) {
    SetupNest(state, 0, 1, 1, 0);
    PrepareDefence(state, 0);
    CPirateNest& n = Nest(0);
    const CTownBuilding store = n.items[1];
    ASSERT_EQ(store.kind, CPirateNest::kStore);
    EXPECT_FALSE(DamageNestBuilding(state, 0, store.row + 1, store.col + 40)) << "nothing there";
    int burning = 0;
    while (DamageNestBuilding(state, 0, store.row, store.col)) ++burning;
    // The first hit puts the damage at 201 and each later one adds 1. The 49 hits that leave 201
    // to 249 return true; the fiftieth reaches 250 and returns false, as the storehouse is gone.
    EXPECT_EQ(burning, 49) << "201 up to 249";
    EXPECT_EQ(n.items[1].workLeft, 250);
    // The item leaves the list and is not given back: it is in neither.
    EXPECT_FALSE(n.InItemList(1));
    EXPECT_FALSE(n.InFreeList(1));
    // A strong reinforcement draw may build it again, half ruined.
    for (uint32_t t = 0; t < 400 && !n.InItemList(1); ++t) {
        state.world.tick = kStart + t;
        // Convoy and level are set again in each round so that an earlier round can't hold back
        // the draw, which changes with the tick. The loop ends as soon as item 1 is back in the
        // list.
        n.convoy = kNoIndex;
        n.level = 3;
        ReinforceNest(state, 0);
    }
    EXPECT_TRUE(n.InItemList(1));
    EXPECT_EQ(n.items[1].workLeft, 100);
}

TEST_F(PirateNests, SettlementsSaveLoadAndSaveTheSameBytes) {
    SetupNest(state, 0, 1, 2, 5);
    SetupNest(state, 3, 2, 1, 7);
    // One settlement is saved with its defence up, so its record contains a grid, and the other
    // with a convoy at sea, so these optional parts go through the round trip as well.
    PrepareDefence(state, 3);
    ReadyHarbour(0);
    LaunchPirates(state, 0, 2, 300);
    const std::vector<uint8_t> first = SaveShips();
    EXPECT_EQ(first.size(), state.ships.GetSaveSize(state.world));
    CGameState loaded;
    for (uint8_t t = 0; t < 3; ++t) loaded.world.AppendTown(t, 0, loaded.names);
    ByteReader r(first);
    std::string error;
    ASSERT_TRUE(loaded.ships.Load(loaded.world, state.townTable, state.navigator, r, &error)) << error;
    EXPECT_TRUE(r.AtEnd());
    ASSERT_TRUE(loaded.ships.NestExists(3));
    EXPECT_TRUE(loaded.ships.Nest(3)->grid);
    EXPECT_FALSE(loaded.ships.NestExists(1));
    ByteWriter w;
    loaded.ships.Save(loaded.world, w);
    EXPECT_TRUE(w.Data() == first);
}

TEST_F(PirateNests, DamagedSettlementRecordsFailTheLoad) {
    SetupNest(state, 3, 2, 1, 0);
    SetupNest(state, 4, 1, 1, 0);
    const std::vector<uint8_t> good = SaveShips();
    const CPirateNest& n = Nest(4);
    // The last slot's record: marker, then the fields.
    const size_t rec = good.size() - n.GetSaveSize();
    // From the record's start the item count is at 0, the head of the free list at 2, the fleet at
    // 4, the convoy at 8, the grid marker at 16 and the items from 17 on, 8 bytes each with the
    // link at 4. Item 1's link is thus at 17 + 8 + 4 = 29.
    const size_t itemsAt = rec + 17;
    auto tryLoad = [&](std::vector<uint8_t> bytes, const char* what) {
        CGameState other;
        for (uint8_t t = 0; t < 3; ++t) other.world.AppendTown(t, 0, other.names);
        ByteReader r(bytes);
        std::string error;
        EXPECT_FALSE(other.ships.Load(other.world, state.townTable, state.navigator, r, &error)) << what;
        // A load can fail for other reasons, so the message must name the settlement to show that
        // the damage was caught by the check meant for it.
        EXPECT_NE(error.find("settlement"), std::string::npos) << what << ": " << error;
    };
    auto patch16 = [&](size_t at, uint16_t v) {
        std::vector<uint8_t> b = good;
        b.at(at) = static_cast<uint8_t>(v);
        b.at(at + 1) = static_cast<uint8_t>(v >> 8);
        return b;
    };
    tryLoad(patch16(rec, 0x7FFF), "an item count beyond the block");
    // Item 1's link back to item 1: the list loops.
    tryLoad(patch16(itemsAt + 8 * 1 + 4, 1), "an item list in a circle");
    tryLoad(patch16(rec + 2, 0), "item 0 on the free list");
    {
        std::vector<uint8_t> b = good;
        b.at(rec + 16) = 55;
        tryLoad(b, "a grid marker that is neither");
        // 127 promises a grid block after the items, and this record has none, so the reader finds
        // nothing to read there.
        b.at(rec + 16) = 127;
        tryLoad(b, "a grid block that is not there");
    }
    tryLoad(patch16(rec + 8, 900), "a convoy beyond the pool");
    // The number is that of a real ship, so a check of its range would let it through; the records
    // are wrong because two settlements claim one chain.
    tryLoad(patch16(rec + 4, Nest(3).fleet), "two settlements sharing a fleet");
    // The harbour sharing the port list's ships.
    {
        std::vector<uint8_t> b = good;
        const size_t portListAt = 8;
        b.at(portListAt) = static_cast<uint8_t>(n.harbour);
        b.at(portListAt + 1) = static_cast<uint8_t>(n.harbour >> 8);
        tryLoad(b, "a harbour ship in the port list too");
    }
}

TEST_F(PirateNests, BattleSpeedTable) {
    uint16_t i = kNoIndex;
    CShip& s = *state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
    // A capacity of 0 or a largest hull of 0 gives a speed of 1. A hull shot down to 0 still makes
    // 112 of the full 173, and a full load costs 26, down to 147.
    struct Case {
        uint8_t shipClass;
        int32_t capacity, maxHull, hull, load;
        uint32_t speed;
    } cases[] = {
        {0, 20000, 30000, 30000, 0, 173}, {1, 20000, 30000, 30000, 0, 173}, {2, 20000, 30000, 30000, 0, 144},
        {0, 0, 30000, 30000, 0, 1},       {0, 20000, 0, 0, 0, 1},           {0, 20000, 30000, 0, 0, 112},
        {0, 20000, 30000, 30000, 20000, 147},
    };
    for (const Case& c : cases) {
        s.shipClass = c.shipClass;
        s.capacity = c.capacity;
        s.maxHull = c.maxHull;
        s.hull = c.hull;
        s.load = c.load;
        EXPECT_EQ(CSeaBattleList::GetShipSpeed(state.ships, i), c.speed)
            << int(c.shipClass) << " " << c.capacity << " " << c.maxHull << " " << c.hull << " " << c.load;
    }
}

TEST_F(PirateNests, CommandsCarryOutSetUpAndLaunch) {
    const CGameCommand setup(kCreatePirateNests, 2, 1, 1, 0);
    ExecuteCommand(state, setup);
    ASSERT_TRUE(state.ships.NestExists(2));
    ReadyHarbour(2);
    const uint64_t before = HashState(state);
    // Each has one thing wrong: an empty slot, a figure below -1, a negative number of ships, a
    // figure that needs more than 16 bits, and a slot beyond the five. The settlement in slot 2 is
    // ready to sail, so nothing else holds a launch back.
    for (const CGameCommand& bad : {CGameCommand(kLaunchNestPirates, 1, 300, 2), CGameCommand(kLaunchNestPirates, 2, -2, 2),
                                    CGameCommand(kLaunchNestPirates, 2, 300, -1),
                                    CGameCommand(kLaunchNestPirates, 2, 0x10000, 1), CGameCommand(kCreatePirateNests, 5, 1, 1, 0)}) {
        ExecuteCommand(state, bad);
        EXPECT_EQ(HashState(state), before) << bad.id << " " << bad.a1 << " " << bad.a2 << " " << bad.a3;
    }
    // -1 is accepted as a figure, unlike -2 above, and asks for the merchants' average.
    ExecuteCommand(state, CGameCommand(kLaunchNestPirates, 2, -1, 2));
    EXPECT_LT(state.ships.convoyList, state.ships.ConvoyCount());
}

} // namespace
