// The town's own planning on the host: its proposals to the council and its
// building planner's eight-day rota, as the commands they queue.

#include "WallWorld.h"

#include "rules/TownDefences.h"
#include "rules/TownPlanning.h"
#include "sim/GameCommand.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Random.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

class TownPlanning : public WallWorld {
protected:
    // The base SetUp has to run first, because the lines after it write through town and state. A
    // nextRequestTick of 0 lets PlanRequests act at once; a tick still to come would silence it.
    void SetUp() override {
        WallWorld::SetUp();
        // PublicBuildingsInOrderOrTheirMaterials seeds its own generator with the same 12345 to
        // foretell the planner's draw, so the two numbers must change together.
        state.rand.Seed(12345);
        town->guardLimit = 100;
        town->taxRate = 5;
        town->nextRequestTick = 0;
    }

    // The tick follows from the date set here, so tests may read state.world.tick afterwards as
    // the start of that day.
    void OnDay(uint16_t dayOfYear) { state.world.SetDate(dayOfYear, 1300); }

    // A cell of the ground at which the kind can be built, in either facing.
    void MakeSite(uint8_t row, uint8_t col, uint8_t kind) {
        // Tries the cell values in turn and leaves the first one the grid accepts for the kind, so
        // the test need not know which value that is.
        for (int v = 0; v < 256; ++v) {
            town->grid.SetCell(row, col, static_cast<uint8_t>(v));
            if (town->grid.IsSiteOf(row, col, kind, 32)) return;
        }
        // FAIL leaves only this helper: the test is marked as failed but goes on with the last
        // value tried, 255, in the cell.
        FAIL() << "no cell value takes kind " << int(kind);
    }

    // Swapping with an empty vector also clears the outbox, so each call returns just the commands
    // queued since the one before.
    std::vector<CGameCommand> Take() {
        std::vector<CGameCommand> out;
        out.swap(state.outbox);
        return out;
    }

    // Puts a new item in front of the list whose head is passed in: the old head becomes the
    // item's link, then the head moves to the item. What is queued last is therefore met first.
    uint16_t Queue(uint16_t& head, uint8_t kind, uint8_t owner = kTownOwner) {
        const uint16_t i = town->AllocBuildingItem();
        town->buildings[i] = CTownBuilding{5, 5, owner, kind, head, 0, 0};
        head = i;
        return i;
    }
};

// The plan holds just two pieces, yet twelve orders are expected, so the number of orders is not
// bounded by the length of the plan. A gate at the head cuts the day to one order.
TEST_F(TownPlanning, WallDayOrdersTwelvePiecesOrOneGate) {
    struct Case {
        const char* what;
        bool gateFirst;
        uint8_t mayor;
        uint16_t payerFlags; // computer flags of merchant 1, who has an office
        uint8_t payer;
        size_t orders;
    } cases[] = {
        {"wall pieces, the town pays", false, 0xFF, 1, kTownOwner, 12},
        {"a gate first, one order", true, 0xFF, 1, kTownOwner, 1},
        {"a merchant mayor supplies", false, 0, 1, 0, 12},
        {"an office owner with the value-4 flag", false, 0xFF, 5, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets the fixture up once per test, so each case rebuilds the world by
        // hand; otherwise the plan and office of one case would leak into the next.
        TearDown();
        SetUp();
        OnDay(8);
        // Gives merchant 1 his office in the town. Flags of 5 contain the value 4 and make him the
        // payer, while with flags of 1 the town itself pays.
        state.world.FindKontor(1, 0, true);
        state.world.GetMerchant(1)->computerFlags = c.payerFlags;
        town->mayor = c.mayor;
        PlanBuildings(state, *town);
        EXPECT_TRUE(Take().empty()) << "no plan pending";
        Queue(town->wallPlanHead, kKindWallPiece, 254);
        // Queued second and so at the head of the plan: this is the piece that decides between a
        // gate order and wall orders.
        Queue(town->wallPlanHead, c.gateFirst ? 55 : kKindWallPiece, 254);
        PlanBuildings(state, *town);
        const std::vector<CGameCommand> orders = Take();
        ASSERT_EQ(orders.size(), c.orders);
        for (const CGameCommand& o : orders) {
            EXPECT_EQ(o.id, kExtendWalls);
            EXPECT_EQ(o.a1, c.payer);
            EXPECT_EQ(o.a2, 0);
            // a3 tells a gate from a wall piece, a1 names the payer and a2 the town, which is how
            // CarryOutTownCommands hands them to OrderWallPiece.
            EXPECT_EQ(o.a3, c.gateFirst ? 1 : 0);
        }
    }
}

TEST_F(TownPlanning, HousesAreOrderedWhereTheClassLacksRoom) {
    struct Case {
        const char* what;
        uint16_t day;
        // The class picks the entry in citizens and housingSpace as well as the kind: 21 + 3 * cls
        // gives 21 for the rich, 24 for the middle class and 27 for the poor. Their days are 1, 3
        // and 5.
        int cls;
        int32_t citizens;
        // Places are set close to the limit. 1,000 rich are served by 1,030 places, but 1,040 are
        // too few for the middle class and 1,051 for the poor. In a league town 1,000 places do
        // for the rich, and the poor need 1,020.
        uint16_t room;
        bool leagueTown;
        bool queued;
        uint8_t kind; // 0: none ordered
    } cases[] = {
        {"1,000 rich need 1,030 places", 1, 0, 1000, 1000, false, false, 21},
        {"one rich house at a time", 1, 0, 1000, 1000, false, true, 0},
        {"1,030 places are enough", 1, 0, 1000, 1030, false, false, 0},
        {"a league town counts heads", 1, 0, 1000, 1000, true, false, 0},
        {"the middle class", 3, 1, 1000, 1040, false, false, 24},
        {"the poor", 5, 2, 1000, 1051, false, false, 27},
        {"the poor of a league town", 5, 2, 1000, 1019, true, false, 27},
        {"the poor of a league town housed", 5, 2, 1000, 1020, true, false, 0},
        {"not on another day", 2, 2, 5000, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        OnDay(c.day);
        const uint8_t kind = static_cast<uint8_t>(21 + 3 * c.cls);
        // Row 47, column 41 is the site the order must name, so the cell is made fit for exactly
        // the kind under test.
        MakeSite(47, 41, kind);
        town->citizens[static_cast<size_t>(c.cls)] = c.citizens;
        town->housingSpace[static_cast<size_t>(c.cls)] = c.room;
        if (c.leagueTown) town->situation |= TownSituation::kLeagueTown;
        // A house of the same kind already in the construction queue holds back the next one,
        // although places are still short.
        if (c.queued) Queue(town->constructionHead, kind);
        PlanBuildings(state, *town);
        const std::vector<CGameCommand> out = Take();
        if (c.kind == 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, kOrderBuildingByKind);
        // Packed as payer, town, row and column from the low byte up. The kind sits in the low
        // byte of a2; the byte above it, the variant, is masked off because MakeSite accepts
        // either facing.
        EXPECT_EQ(out[0].a1, CGameCommand::Pack8(kTownOwner, 0, 47, 41));
        EXPECT_EQ(out[0].a2 & 0xFF, c.kind);
    }
}

// No site is made here, so the 2,000 rich lack places and have no ground to build on. The planner
// then turns to the council, unless a wider ring is already laid out, planned or before a session.
TEST_F(TownPlanning, HousesWithoutRoomAskForAPressingWallExtension) {
    struct Case {
        const char* what;
        bool ringTwoLaidOut;
        bool planPending;
        bool sessionPending;
        bool asks;
    } cases[] = {
        {"no room, ring 2 still to come", false, false, false, true},
        {"ring 2 laid out", true, false, false, false},
        {"a ring planned", false, true, false, false},
        {"the council sits on it already", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        OnDay(1);
        town->citizens[0] = 2000;
        // An empty anchor point stands for a ring that has been laid out, so there is no further
        // ring to ask for.
        if (c.ringTwoLaidOut) town->grid.points[2] = GridPoint{};
        if (c.planPending) Queue(town->wallPlanHead, kKindWallPiece, 253);
        if (c.sessionPending) {
            // The session lies 40 days ahead, far beyond the 7 days of a pressing request, and
            // still blocks a second one. Byte 12 holds the town and byte 13 the subject, here 1
            // for the walls.
            CEvent* e = state.events.Schedule(state.world.tick + 40 * kTicksPerDay);
            e->type = EREIGNIS_STADTRATSSITZUNG;
            e->SetU8At(12, 0);
            e->SetU8At(13, 1);
        }
        PlanBuildings(state, *town);
        const std::vector<CGameCommand> out = Take();
        if (!c.asks) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, kTaxProposal);
        EXPECT_EQ(out[0].a1, static_cast<int32_t>(state.world.tick + 7 * kTicksPerDay));
        EXPECT_EQ(out[0].a2, 0);
        // The last byte is 1 for a pressing request, which is due in 7 days; the ordinary requests
        // of PlanRequests carry 0 there and are due in 14.
        EXPECT_EQ(out[0].a3, CGameCommand::Pack8(0, 1, 0, 1));
        EXPECT_EQ(out[0].a4, 255);
    }
}

// At most one request leaves per run, so the cases also fix the order: pressing guards, subject 2,
// and businesses outside the walls, subject 1, both go before the tax, subject 3, even at a rate
// of 12.
TEST_F(TownPlanning, CouncilRequestsWeighGuardsWallsAndTax) {
    struct Case {
        const char* what;
        uint8_t rate;
        uint16_t guardLimit; // with 2,000 people and no guards, the room for guards
        uint16_t total, inside;
        int subject; // -1 none
        uint8_t rateProposed;
    } cases[] = {
        {"tax 12 proposes 10", 12, 100, 1, 1, 3, 10},
        {"tax 10 never", 10, 100, 1, 1, -1, 0},
        {"guards of urgency 2 come first", 12, 2, 1, 1, 2, 0},
        {"guards of urgency 1 do not", 12, 3, 1, 1, 3, 10},
        {"businesses outside the walls", 12, 100, 40, 4, 1, 0},
        {"a save with no businesses counted", 10, 100, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        OnDay(30);
        town->population = 2000;
        town->guards = {};
        town->guardLimit = c.guardLimit;
        // The rate is in the low byte alone. The 0xAB above it would make any rate look huge if
        // the planner compared the whole field.
        town->taxRate = 0xAB00u | c.rate;
        // With 4 of 40 businesses inside, the walls are asked for; 0 of 0 must not be read as a
        // town whose businesses all lie outside.
        town->businessesTotal = c.total;
        town->businessesInside = c.inside;
        PlanRequests(state, *town);
        const std::vector<CGameCommand> out = Take();
        if (c.subject < 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, kTaxProposal);
        EXPECT_EQ(out[0].a1, static_cast<int32_t>(state.world.tick + 14 * kTicksPerDay));
        EXPECT_EQ(out[0].a3, CGameCommand::Pack8(0, static_cast<uint8_t>(c.subject), c.rateProposed, 0));
        EXPECT_EQ(out[0].a4, 255);
    }

    // Nothing while a session is pending or before the council listens again.
    OnDay(30);
    // A rate of 12 led to a proposal in the table above, so an empty outbox below can only come
    // from the pending session or the waiting time.
    town->taxRate = 12;
    CEvent* e = state.events.Schedule(state.world.tick + 3 * kTicksPerDay);
    e->type = EREIGNIS_STADTRATSSITZUNG;
    e->SetU8At(12, 0);
    // The session is about subject 2 while the tax would be subject 3: a session on another
    // subject is enough to hold the request back.
    e->SetU8At(13, 2);
    PlanRequests(state, *town);
    EXPECT_TRUE(Take().empty());
    // The session has to go before the next check, or it would hide whether nextRequestTick alone
    // keeps the planner quiet.
    state.events.Clear();
    town->nextRequestTick = state.world.tick + 1;
    PlanRequests(state, *town);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TownPlanning, MeetingDayKeepsClearOfOtherMeetings) {
    OnDay(30);
    const uint32_t day = state.world.tick;
    auto add = [&](uint16_t type, uint32_t due, uint8_t townByte, size_t townOffset) {
        CEvent* e = state.events.Schedule(due);
        e->type = type;
        // Byte 13 stays 0 for the sessions, so the mask checked at the end has bit 0 set for town
        // 0.
        e->params.fill(0);
        e->SetU8At(townOffset, townByte);
    };
    add(EREIGNIS_STADTRATSSITZUNG, day + 100, 0, 12);   // this town, the same day
    add(EREIGNIS_STADTRATSSITZUNG, day + 200, 1, 12);   // another town's
    add(EREIGNIS_AELDERMANNWAHL, day + 700, 9, 8);      // any town's election
    // The tick is passed by reference and replaced. A day has 256 ticks, so day + 77 and the
    // sessions at day + 100 and day + 200 share one day, and the next choice is day + 512.
    uint32_t tick = day + 77;
    state.events.FindFreeMeetingDay(tick, 0);
    EXPECT_EQ(tick, day + 512) << "two days after the session; the election lies outside the first window";
    uint32_t other = day + 77;
    state.events.FindFreeMeetingDay(other, 1);
    EXPECT_EQ(other, day + 512);
    uint32_t free = day + 77;
    state.events.FindFreeMeetingDay(free, 2);
    EXPECT_EQ(free, day) << "the start of its day";
    EXPECT_EQ(state.events.GetCouncilSessionMask(0, day), 1u << 0);
    EXPECT_EQ(state.events.GetCouncilSessionMask(2, day), 0u);
}

TEST_F(TownPlanning, PublicBuildingsInOrderOrTheirMaterials) {
    OnDay(4);
    // With these goods in stock the hall itself could be ordered; without them the planner asks
    // for its materials instead.
    for (int good : kBuildMaterialGoods) town->stock[good] = 0;
    CRand expected;
    expected.Seed(12345);
    PlanBuildings(state, *town);
    std::vector<CGameCommand> out = Take();
    ASSERT_EQ(out.size(), 1u) << "no market hall and nothing to build it with";
    // This repeats the planner's sum: the draw gives 24 to 39, and m * 200 >> 5 then gives 150 to
    // 243. A further draw in the planner before this one would shift the result.
    const int32_t m = (expected.Next() & 15) + 24;
    const int32_t t = (m * 200) >> 5;
    const BuildingKindInfo& hall = BuildingKind(35);
    EXPECT_EQ(out[0].id, kSupplyBuildingMaterials);
    EXPECT_EQ(out[0].a1, 0);
    EXPECT_EQ(out[0].a2, hall.bricks * 10 * t);
    EXPECT_EQ(out[0].a3, hall.timber * 10 * t);
    EXPECT_EQ(out[0].a4, hall.tools * t);

    // The first four standing, no walls: ring 0 is laid out first.
    town->buildingFlags = TownBuildings::kMarketHall | TownBuildings::kTownHall | TownBuildings::kWeaponsMaster |
                          TownBuildings::kArsenal;
    // The flags were assigned afresh, so no wall bit is set. The stock is still empty, yet laying
    // out a ring needs no materials and is ordered directly.
    PlanBuildings(state, *town);
    out = Take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, kLayOutWallRing);
    EXPECT_EQ(out[0].a1, 0);
    EXPECT_EQ(out[0].a2, 0);

    // The wall bit is still missing at this point, so it is the cathedral that ends the planning
    // and not a finished list.
    town->buildingFlags |= TownBuildings::kCathedral;
    PlanBuildings(state, *town);
    EXPECT_TRUE(Take().empty()) << "a town with its cathedral plans no more";
}

TEST_F(TownPlanning, WellsFollowThePopulation) {
    // House plots south of the entry, where the fourth well is looked for.
    for (int r = 10; r < 20; ++r)
        for (int c = 30; c < 50; ++c) town->grid.SetCell(r, c, grid::kHousePlot);
    struct Case {
        int32_t population;
        bool leagueTown;
        bool orders;
    } cases[] = {{2000, false, false}, {2001, false, true}, {2001, true, false}};
    // The world is not rebuilt between these cases, so every field that differs is assigned again.
    // Four wells do for 2,000 people; one more person asks for the fifth, except in a league town.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.population);
        OnDay(6);
        town->wells = 4;
        town->population = c.population;
        town->situation = c.leagueTown ? TownSituation::kLeagueTown : 0;
        PlanBuildings(state, *town);
        const std::vector<CGameCommand> out = Take();
        if (!c.orders) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        uint8_t row = 0, col = 0;
        // The order was only queued and the ground is unchanged, so asking again must give the
        // cell the planner chose.
        ASSERT_TRUE(town->PickWellSite(&row, &col));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].a1, CGameCommand::Pack8(kTownOwner, 0, row, col));
        EXPECT_EQ(out[0].a2, CGameCommand::Pack8(40, 0, 0, 0));
    }
}

TEST(TownWellSite, DirectionByWellsAndNarrowGround) {
    struct Case {
        uint8_t wells;
        int rows, cols;
        bool found;
        int row, col; // the plot found
    } cases[] = {
        {4, 80, 80, true, 15, 40},  // w = 3: 25 rows up
        {1, 80, 80, true, 40, 65},  // w = 0: 25 columns right
        {0, 80, 80, true, 40, 15},  // no wells counts as w = 1: 25 columns left
        {4, 4, 80, false, 0, 0},    // ground too narrow to fold onto
        {4, 80, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.wells) << " wells, " << c.rows << " x " << c.cols);
        CTown t;
        t.grid.Resize(c.rows, c.cols);
        // The entry is kept on the ground when it is narrow: with 4 rows it moves from row 40 to
        // row 3.
        t.grid.entry = GridPoint{static_cast<uint8_t>(std::min(40, c.rows - 1)), static_cast<uint8_t>(std::min(40, c.cols - 1))};
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col) t.grid.SetCell(r, col, 0);
        // One lot of three plots at the expected cell (col and col + 1).
        if (c.found) {
            t.grid.SetCell(c.row, c.col, grid::kHousePlot);
            t.grid.SetCell(c.row, c.col + 1, grid::kHousePlot);
            // The third plot lies in the next column, a row down for an odd column and a row up
            // for an even one: 40, 65 goes with 41, 66, and 15, 40 with 14, 41.
            t.grid.SetCell((c.col & 1) ? c.row + 1 : c.row - 1, c.col + 1, grid::kHousePlot);
        } else {
            // Every cell is a house plot, so a refusal can only come from the size of the ground.
            for (int r = 0; r < c.rows; ++r)
                for (int col = 0; col < c.cols; ++col) t.grid.SetCell(r, col, grid::kHousePlot);
        }
        t.wells = c.wells;
        // 0xEE is 238, beyond the largest ground used here, so a write on failure would show.
        uint8_t row = 0xEE, col = 0xEE;
        EXPECT_EQ(t.PickWellSite(&row, &col), c.found);
        if (c.found) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(col, c.col);
        } else {
            EXPECT_EQ(row, 0xEE) << "the cell is left alone";
        }
    }
}

TEST_F(TownPlanning, DefencesOnTheTownsOwnDay) {
    struct Case {
        const char* what;
        // Days 7 and 135 are this town's own; day 15, one round of the eight-day rota later, is
        // not. On its day the number of poor modulo 7 picks the work: 5, 6 or, for 7 people, 0.
        uint16_t day;
        int32_t poor; // s = poor mod 7
        int kind;     // the build command's kind; -1 none
    } cases[] = {
        {"s 5: the harbour bombard becomes a cannon", 7, 5, 51},
        {"another town's day", 15, 5, -1},
        {"s 6: a loophole over the gate", 7, 6, 52},
        {"s 0: a gate bombard beside the gate", 7 + 128, 7, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        OnDay(c.day);
        town->citizens[2] = c.poor;
        town->LayOutWallRing(0);
        // Each order takes one piece off the plan, and the last argument says whether the piece at
        // its head is a gate, so the loop ends with the ring fully ordered.
        while (town->wallPlanHead < town->Capacity())
            ASSERT_TRUE(OrderWallPiece(state, *town, kTownOwner, town->buildings[town->wallPlanHead].kind != 54));
        // Guns and loopholes go on standing pieces, so the ring must be finished before the
        // planner looks for a place.
        FinishAllConstruction(state, *town);
        Queue(town->defenceHead, kKindHarbourBombard);
        // Drops whatever the preparation may have queued, so the count below covers PlanBuildings
        // alone.
        Take();
        PlanBuildings(state, *town);
        const std::vector<CGameCommand> out = Take();
        if (c.kind < 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, kOrderBuildingByKind);
        EXPECT_EQ(out[0].a2 & 0xFF, c.kind);
    }
}

} // namespace
