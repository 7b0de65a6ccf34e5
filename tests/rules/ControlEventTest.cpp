// The world's ten-day pulse: what runs on every machine, and the host's
// draws of the world's happenings, each read from the commands it leaves
// for the session to send. A copy of the session's rand, drawn in the order
// the rules draw, tells what each command must carry.

#include "rules/ControlEvent.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/SyncCheck.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kPulseYear = 1300;
// Day 59 of the year, and day 3 (within the first ten days).
constexpr uint32_t kSpringTick = kPulseYear * kTicksPerYear + 59 * kTicksPerDay;
// Some rules treat the first ten days of a year apart: the auctions are planned then and the count
// of captain runs starts again. Tests of those rules start here, the others in spring.
constexpr uint32_t kNewYearTick = kPulseYear * kTicksPerYear + 3 * kTicksPerDay;

// `towns` towns in the regions t mod 5, `merchants` merchants (the first
// human, the others computer merchants), played at the host.
std::unique_ptr<CGameState> PulseWorld(int towns, int merchants, uint32_t start = kSpringTick) {
    // Builds the world behind every test below. Merchants are spread over the towns in turn, so
    // with more merchants than towns the homes repeat: of nine merchants in four towns, merchant 8
    // lives in town 0 again.
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = 0;
    CWorld& w = state->world;
    w.Clear(start);
    for (int t = 0; t < towns; ++t) {
        w.AppendTown(static_cast<uint8_t>(t), 0, state->names);
        state->townTable.Edit(static_cast<uint8_t>(t)).region = static_cast<uint8_t>(t % 5);
    }
    for (int m = 0; m < merchants; ++m) w.AddMerchant(static_cast<uint8_t>(m % towns), m == 0 ? 0 : 1, 3, 4);
    // The setup phase is set to 0 after FinishSetup, since some draws are held back during the
    // setup. A test that wants the setup sets the phase again itself.
    w.FinishSetup(0);
    w.setupPhase = 0;
    w.UpdateDate();
    // Distances are symmetric and at least 10, so each town has others far enough away for a
    // traveller unless a test shortens them. Towns 1 and 2 lie 13 apart.
    for (uint32_t a = 0; a < w.GetTownCount(); ++a)
        for (uint32_t b = 0; b < w.GetTownCount(); ++b) w.SetTownDistance(a, b, static_cast<uint8_t>(10 + a + b));
    state->ships.Clear(0, 3);
    return state;
}

uint16_t ControlRecord(CGameState& state) {
    // Due at the current tick, so dispatching up to that tick runs it at once. The cleared
    // parameters make phase and captain run start from zero. The index is returned because the
    // same record is read again after the pulse has moved it on.
    const uint16_t i = state.events.ScheduleIndex(state.world.tick);
    CEvent& e = *state.events.GetEvent(i);
    e.type = EREIGNIS_CONTROL;
    e.params = {};
    return i;
}

std::vector<int32_t> ControlCommandIds(const std::vector<CGameCommand>& commands) {
    std::vector<int32_t> ids;
    for (const CGameCommand& c : commands) ids.push_back(c.id);
    return ids;
}

// A ship of the merchant lying in town 0 with a captain born `ageTicks` ago.
uint16_t CaptainedShip(CGameState& state, uint16_t owner, uint32_t ageTicks) {
    uint16_t index = 0xFFFF;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, 0, ShipKind::InPort);
    s->owner = static_cast<uint8_t>(owner);
    s->town = 0;
    s->state = kShipIdle;
    CMerchant& m = *state.world.GetMerchant(owner);
    // The new ship goes to the head of the owner's chain, pointing to the former first ship. The
    // link must be saved before firstShip is overwritten, or the older ships would be lost from
    // the chain.
    s->nextOfOwner = m.firstShip;
    m.firstShip = index;
    s->captain = state.ships.AllocCaptain(state.world, false);
    CCaptain& c = *state.ships.GetPerson(s->captain);
    c.birthTick = state.world.tick - ageTicks;
    c.busy = 0;
    // All skills start at 10, so a gain from training shows as a plain difference.
    c.skills[0] = c.skills[1] = c.skills[2] = 10;
    return index;
}

} // namespace

// Four merchants in four towns is the boundary: the host draws need more merchants than towns. The
// unchanged seed proves that the draws were skipped and did not merely fail.
TEST(ControlEvent, WithNoMoreMerchantsThanTownsOnlyTheHousekeepingRuns) {
    auto state = PulseWorld(4, 4);
    const uint16_t i = ControlRecord(*state);
    state->rand.Seed(77);
    const uint32_t due = state->world.tick;
    DispatchEvents(*state, due);
    const CEvent& e = *state->events.GetEvent(i);
    EXPECT_TRUE(state->outbox.empty());
    EXPECT_EQ(state->rand.State(), 77u) << "nothing drawn";
    EXPECT_EQ(e.type, EREIGNIS_CONTROL);
    EXPECT_EQ(e.dueTick, due + 2560) << "ten days on";
    EXPECT_EQ(e.U32At(control::kPhase), 1u) << "the first run of a game has phase 1";
    EXPECT_EQ(e.U32At(control::kCaptainRun), 1u);
}

// Nine merchants in four towns would be enough for all draws, so it is the setup phase alone that
// holds the others back. Fire and plague are allowed but need not turn up, as both are rare; an
// auction must.
TEST(ControlEvent, DuringTheSetupOnlyPlagueFireAndShipAuctionsAreDrawn) {
    auto state = PulseWorld(4, 9, kNewYearTick);
    state->world.setupPhase = 1;
    state->world.GetTown(2)->situation |= TownSituation::kLeagueTown;
    // Three pulses: the phases 1, 2, 0 give a fire draw and a plague draw.
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Without this, the records of earlier seeds would stay in the queue and run beside the
        // new one, and the three pulses would no longer be the phases 1, 2 and 0.
        state->events.Clear();
        state->outbox.clear();
        ControlRecord(*state);
        state->rand.Seed(seed);
        for (int run = 0; run < 3; ++run) {
            // The world's tick is not advanced here, only the time up to which events are run: 0,
            // 2,560 and 5,120 ticks on. The record puts itself ten days later each time, so each
            // call meets it once.
            DispatchEvents(*state, state->world.tick + run * 2560u);
        }
        for (int32_t id : ControlCommandIds(state->outbox)) seen.insert(id);
    }
    EXPECT_TRUE(seen.count(kScheduleAuction)) << "the year's auctions are planned";
    for (int32_t id : seen)
        EXPECT_TRUE(id == kStartPlague || id == kStartFire || id == kScheduleAuction) << GameCommandName(id);
}

// Each draw, from a seeded rand, sends exactly the command its rule gives.
TEST(ControlEvent, TheHostsDrawsSendTheirCommands) {
    // One rule in three parts: setup shapes a fresh world, draw runs the rule on it, and expect
    // repeats the rule's arithmetic by hand. The rand comes by value, so expect can draw freely
    // without moving the state's own.
    struct Case {
        std::string what;
        std::function<void(CGameState&)> setup;
        std::function<void(CGameState&)> draw;
        // The commands expected, from a copy of the rand as it stood.
        std::function<std::vector<CGameCommand>(const CGameState&, CRand)> expect;
    };
    const Case cases[] = {
        {"a traveller's fare from distance, draw and pirate ships",
         [](CGameState& s) {
             // Only town 0 and town 1 lie more than 2 apart; town 1 is of the
             // kind 0x400 and enters the list three times.
             for (uint32_t a = 0; a < 3; ++a)
                 for (uint32_t b = 0; b < 3; ++b) s.world.SetTownDistance(a, b, 1);
             // Only this pair is far enough apart. A traveller drawn in town 2 therefore finds no
             // candidate, and one drawn in town 0 or 1 can only go to the other.
             s.world.SetTownDistance(0, 1, 9);
             s.world.SetTownDistance(1, 0, 9);
             s.world.GetTown(1)->situation |= 0x400;
             s.world.GetTown(0)->situation |= 0x200;
             // The two pirate ships are the 2 in the last factor of the fare, which raises it by
             // 2/32.
             CPirateNest& nest = s.ships.MakeNest(0);
             for (int k = 0; k < 2; ++k) {
                 uint16_t p = 0;
                 s.ships.AllocShip(s.world, s.townTable, &p, 0, ShipKind::Pirate);
                 nest.AppendToFleet(s.ships, p);
             }
         },
         OfferTraveller,
         [](const CGameState& s, CRand r) -> std::vector<CGameCommand> {
             const uint32_t from = static_cast<uint32_t>(r.Next()) % 3;
             if (from == 2) return {};
             const uint32_t to = 1 - from;
             r.Next(); // the pick among the copies of the one candidate
             // From the last tick of today the deadline lies 11 to 14 days on. Draws go into
             // locals one by one, since C++ leaves the order open in which call arguments are
             // evaluated.
             const uint32_t deadline = (s.world.tick | 255) + ((r.Next() & 3) + 11) * 256u;
             // Distance 9, worked from left to right in whole numbers. A draw of 8 gives 2304 * 40
             // / 40 = 2304, and the two pirate ships make that 2304 * 34 / 32 = 2448. Regrouping
             // the terms would round differently.
             const uint32_t fare = 9u * 256 * (r.Next() % 15 + 32) / 40 * (2 + 32) / 32;
             return {CGameCommand(kAddTraveller, static_cast<int32_t>(from), static_cast<int32_t>(to),
                                  static_cast<int32_t>(deadline), static_cast<int32_t>(fare))};
         }},
        {"no town far enough from the drawn one: no traveller",
         [](CGameState& s) {
             // Exactly 2 is the boundary: a destination has to lie farther away than that.
             for (uint32_t a = 0; a < 3; ++a)
                 for (uint32_t b = 0; b < 3; ++b) s.world.SetTownDistance(a, b, 2);
         },
         OfferTraveller, [](const CGameState&, CRand) { return std::vector<CGameCommand>{}; }},
        {"an accusation of a rich merchant",
         [](CGameState& s) {
             for (uint16_t m = 0; m < s.world.GetMerchantCount(); ++m) s.world.GetMerchant(m)->companyValue = 200000;
             s.world.GetTown(0)->stock[15] = 3; // odd pitch: the cursor moves two
         },
         [](CGameState& s) {
             CEvent control;
             // From 1 the cursor moves on by two to merchant 3, whom the expected command names.
             // Both functions get the same record, as the cursor lives in it.
             control.SetU32At(control::kAccusedCursor, 1);
             AdvanceAccusationCursor(s.world, control);
             DrawAccusation(s, control);
         },
         [](const CGameState& s, CRand r) -> std::vector<CGameCommand> {
             const int merchants = s.world.GetMerchantCount();
             // With five merchants the limit is 1025 / 36 = 28, so 29 of 1,024 draws lead to an
             // accusation, a little under 3 percent. The kind is then 5 to 8 and the delay 256 to
             // 1,279 ticks.
             if ((r.Next() & 1023) > merchants * 205 / 36) return {};
             const int32_t kind = (r.Next() & 3) + 5;
             const int32_t delay = (r.Next() & 1023) + 256;
             return {CGameCommand(kAccuse, 3, kind, delay, s.world.GetMerchant(3)->homeTown)};
         }},
        {"no accusation of a merchant worth 100,000 or less",
         [](CGameState& s) {
             // Every merchant is worth exactly the limit, so it does not matter where the cursor
             // stands.
             for (uint16_t m = 0; m < s.world.GetMerchantCount(); ++m) s.world.GetMerchant(m)->companyValue = 100000;
         },
         [](CGameState& s) {
             CEvent control;
             DrawAccusation(s, control);
         },
         [](const CGameState&, CRand) { return std::vector<CGameCommand>{}; }},
        {"a fire on the last burnable item of the first k",
         [](CGameState& s) {
             CTown& t = *s.world.GetTown(0);
             t.grid.Resize(40, 40);
             t.population = 8000;
             t.wells = 0; // few wells: 5 %
             // Items 0..99: finished houses at (i, i) on the even items,
             // a church (kind 30 and above) or work in progress on the odd.
             while (t.Capacity() < 100) t.AllocBuildingItem();
             for (uint16_t i = 0; i < 100; ++i) {
                 CTownBuilding& b = t.buildings[i];
                 // Places repeat after 40 items, so item 62 lies at (22, 22). The expected command
                 // below takes its place from the item number in the same way.
                 b.row = b.col = static_cast<uint8_t>(i % 40);
                 b.kind = i % 2 == 0 ? 21 : (i % 4 == 1 ? 31 : 22);
                 b.workLeft = i % 4 == 3 ? 5 : 0;
             }
             // The other towns burn already, so a draw that falls on one of them sends nothing and
             // only town 0 can give a command.
             for (uint32_t k = 1; k < s.world.GetTownCount(); ++k)
                 s.world.GetTown(k)->situation |= TownSituation::kFire;
         },
         DrawFire,
         [](const CGameState& s, CRand r) -> std::vector<CGameCommand> {
             const uint32_t t = static_cast<uint32_t>(r.Next()) % s.world.GetTownCount();
             // The percentage is drawn only when town 0 came up, as the right side of the || is
             // skipped otherwise. One seed in 60 or so gives a fire.
             if (t != 0 || r.Next() % 100 >= 5) return {};
             const uint32_t start = s.world.tick + 512 + (r.Next() & 4095);
             const uint32_t k = (r.Next() & 63) + 1;
             // The first k items are 0 to k - 1, and only even ones can burn, so an odd last item
             // gives way to the one before it. For k = 6 the last is 5, a church, and the fire
             // goes to item 4.
             const uint8_t item = static_cast<uint8_t>((k - 1) & ~1u);
             // The upper half of the second argument carries 8000 / 800 = 10, a value that follows
             // from the population.
             return {CGameCommand(kStartFire, static_cast<int32_t>(start), (8000 / 800) << 16,
                                  CGameCommand::Pack8(item % 40, item % 40, 0, 0), 0)};
         }},
        {"a plague in a crowded town",
         [](CGameState& s) {
             // As with the fire, the towns that have an epidemic already are passed over, leaving
             // town 0.
             for (uint32_t k = 1; k < s.world.GetTownCount(); ++k)
                 s.world.GetTown(k)->situation |= TownSituation::kEpidemic;
             CTown& t = *s.world.GetTown(0);
             t.population = 12000;
             t.streets = 10;
             t.streetLimit = 100; // crowded, and no church: e = 2
         },
         DrawPlague,
         [](const CGameState& s, CRand r) -> std::vector<CGameCommand> {
             if (r.Next() % 3 != 0 || r.Next() % 100 >= 5) return {};
             const int f = (r.Next() & 3) + 1;
             uint8_t d[4];
             // Four separate draws, each giving 49 to 80. They must come after f and before the
             // end date, or every later value would be read from the wrong draw.
             for (uint8_t& x : d) x = static_cast<uint8_t>((r.Next() & 31) + 49);
             // The plague ends 21 to 33 days on, as f is 1 to 4 and the draw adds 0 to 9. The same
             // f returns in the last argument, added to 59, the day on which this world starts.
             const uint32_t end = s.world.tick + static_cast<uint32_t>(r.Next() % 10 + f + 20) * 256;
             return {CGameCommand(kStartPlague, CGameCommand::Pack8(d[0], d[1], d[2], d[3]), static_cast<int32_t>(end),
                                  CGameCommand::Pack16(0, 300), CGameCommand::Pack16(59 + f, 0))};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Enough seeds that every branch of the draw is met.
        int sent = 0;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            // A new world for each seed, since the commands of one draw would otherwise be
            // compared with those of the next.
            auto state = PulseWorld(3, 5);
            c.setup(*state);
            state->rand.Seed(seed * 7919u);
            // Copied after seeding and before the draw, so that expect sees exactly the numbers
            // the rule saw.
            const CRand before = state->rand;
            c.draw(*state);
            const std::vector<CGameCommand> expected = c.expect(*state, before);
            // Whole lists are compared, so a missing, surplus or wrongly ordered command fails as
            // well as a wrong argument.
            ASSERT_EQ(state->outbox, expected) << "seed " << seed;
            sent += static_cast<int>(!expected.empty());
        }
        // A title that begins with "no " marks a case in which nothing may be sent. All others
        // must send at least once, or they would pass with empty lists alone. Keep to this when
        // naming a case.
        if (c.what.find("no ") != 0) {
            EXPECT_GT(sent, 0);
        }
    }
}

TEST(ControlEvent, InformantsChangeAtMostEightTimesADuplicateCountingAsOne) {
    auto state = PulseWorld(8, 9);
    CWorld& w = state->world;
    // 255 means that a town has no informant, both here and in the command's bytes.
    for (uint32_t t = 0; t < 8; ++t) w.GetTown(t)->informantTown = 255;
    // Informant 5 (at home in region 1) sits in towns 6 and 1.
    w.GetTown(6)->informantTown = 5;
    w.GetTown(1)->informantTown = 5;
    state->rand.Seed(4711);
    PlaceInformants(*state);
    ASSERT_EQ(state->outbox.size(), 1u);
    const CGameCommand& cmd = state->outbox[0];
    EXPECT_EQ(cmd.id, kSetFeaturedGoods);
    // The bytes are pairs of town and informant, so one command has room for eight changes. Taking
    // informant 5 out of town 1 uses the first pair, and seven placements fill the rest.
    const auto b = cmd.ArgBytes();
    // The later town keeps him; then informants 0, 1, 2 go to the first free
    // towns of their home regions 4, 0, 0.
    const std::vector<std::pair<int, int>> first = {{1, 255}, {4, 0}, {0, 1}, {5, 2}};
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(b[2 * k], first[k].first) << k;
        EXPECT_EQ(b[2 * k + 1], first[k].second) << k;
    }
    // Eight changes in all: the next informants missing, each in a town.
    const int rest[] = {3, 4, 6, 7};
    // Informant 5 is left out because town 6 still has him. For these four the town hangs on the
    // draws, so it is only checked to be a real one.
    for (size_t k = first.size(); k < 8; ++k) {
        EXPECT_LT(b[2 * k], 8) << k;
        EXPECT_EQ(b[2 * k + 1], rest[k - first.size()]) << k;
    }
}

TEST(ControlEvent, InformantsEndWhenEveryTownLiesInTheRegionTheyTellOf) {
    auto state = PulseWorld(3, 5);
    for (uint8_t t = 0; t < 3; ++t) {
        // Replaces the regions PulseWorld dealt out, so that no town is left outside region 3.
        state->townTable.Edit(t).region = 3;
        state->world.GetTown(t)->informantTown = 255;
    }
    state->rand.Seed(99);
    PlaceInformants(*state);
    ASSERT_EQ(state->outbox.size(), 1u);
    const auto b = state->outbox[0].ArgBytes();
    std::vector<int> placed;
    // A town of 255 ends the list early; the count is tested first so that no byte beyond the
    // eighth pair is read.
    for (size_t k = 0; k < 8 && b[2 * k] != 255; ++k) placed.push_back(b[2 * k + 1]);
    // Informants 0, 3 and 7 tell of region 3 and are at home elsewhere:
    // nowhere to go. The others find a town, eight changes in all.
    EXPECT_EQ(placed, (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10}));
}

TEST(ControlEvent, PlagueOddsAreOneThreeAndFivePercent) {
    struct Case {
        int32_t streets;
        uint8_t churches;
        int expectedPercent;
    } cases[] = {{100, 2, 1}, {10, 2, 3}, {10, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedPercent);
        // With a single town the draw of the town always gives 0, so the share of plagues measured
        // is the percentage itself and needs no scaling.
        auto state = PulseWorld(1, 3);
        CTown& t = *state->world.GetTown(0);
        t.population = 12000;
        t.streets = static_cast<uint16_t>(c.streets);
        t.streetLimit = 100;
        t.churchesDone = c.churches;
        int plagues = 0;
        // At 5 percent the share over 20,000 draws scatters by about 0.15 points, so a tolerance
        // of 0.5 still tells 1, 3 and 5 apart. The seed is fixed, so the result repeats.
        constexpr int kDraws = 20000;
        state->rand.Seed(12345);
        for (int n = 0; n < kDraws; ++n) {
            DrawPlague(*state);
            plagues += static_cast<int>(state->outbox.size());
            // The plague is only a waiting command and is thrown away here. The town never falls
            // ill, and each draw meets the same conditions.
            state->outbox.clear();
        }
        EXPECT_NEAR(100.0 * plagues / kDraws, c.expectedPercent, 0.5);
    }
}

TEST(ControlEvent, ShipAuctionsLie123To251DaysApartAndGoOnFromTheLastPending) {
    auto state = PulseWorld(5, 6, kNewYearTick);
    state->world.GetTown(3)->situation |= 0x80;
    const uint32_t yearEnd = (kPulseYear + 1) * kTicksPerYear;
    state->rand.Seed(2024);
    PlanShipAuctions(*state);
    // The first gap is counted from the present day, each later one from the auction before it. At
    // most 251 days from day 3 is still within the year, so at least one auction must come out.
    uint32_t last = state->world.tick;
    ASSERT_FALSE(state->outbox.empty());
    for (const CGameCommand& c : state->outbox) {
        EXPECT_EQ(c.id, kScheduleAuction);
        EXPECT_EQ(c.a2, 3) << "the only town with a shipyard that auctions";
        const uint32_t at = static_cast<uint32_t>(c.a1);
        EXPECT_GE(at - last, 123u * 256);
        EXPECT_LE(at - last, 251u * 256);
        EXPECT_LT(at, yearEnd);
        // As command 56 does: the auction waits in the queue.
        CEvent* e = state->events.Schedule(at);
        e->type = EREIGNIS_VERSTEIGERUNG;
        e->params = {};
        last = at;
    }
    // A second plan in the same year starts after the last pending auction.
    state->outbox.clear();
    PlanShipAuctions(*state);
    for (const CGameCommand& c : state->outbox) EXPECT_GE(static_cast<uint32_t>(c.a1) - last, 123u * 256);

    // Without a town that auctions ships nothing is planned (and the walk
    // ends).
    state->world.GetTown(3)->situation &= ~0xC0u;
    // The pending auctions go too. Otherwise an empty plan might only mean that the year was
    // already full, and not that a town was lacking.
    state->events.Clear();
    state->outbox.clear();
    PlanShipAuctions(*state);
    EXPECT_TRUE(state->outbox.empty());
}

TEST(ControlEvent, OfficesShortOfTwoGuardsAndFullerThanFiftyLoadsAreRobbed) {
    struct Case {
        uint16_t capacity;
        uint8_t guards;
        int32_t loads;
        bool robbed; // on every draw (true) or never
    } cases[] = {
        {249, 0, 900, false}, // below 250: one guard needed, one short
        {450, 1, 900, false}, // needs 3: one short
        {450, 0, 50, false},  // 50 loads or fewer
        {450, 0, 900, true},  // two short, 850 loads above 50: a certain theft
        {1250, 2, 900, true}, // needs 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity * 1000 + c.guards);
        auto state = PulseWorld(2, 3);
        CKontor& office = *state->world.FindKontor(0, 1, true);
        office.capacity = c.capacity;
        office.guards = c.guards;
        // One load of the total is set aside for good 3, so the two goods together make up the
        // loads of the case: 49 and 1 give exactly 50, the most an office can hold without being
        // robbed.
        office.stock[0] = c.loads * 2000 - 2000;
        office.stock[3] = 2000; // a barrel good
        // The outcome must be the same for each of the fifty seeds, which shows that the cases are
        // decided by guards and stock and not by luck.
        for (uint32_t seed = 1; seed <= 50; ++seed) {
            state->outbox.clear();
            state->rand.Seed(seed);
            DrawOfficeTheft(*state);
            ASSERT_EQ(state->outbox.size(), c.robbed ? 1u : 0u);
            if (!c.robbed) continue;
            // Goods stand first, ended by 255, then merchant and town, then the amounts. The delay
            // takes the last two bytes, low byte first: 99 and 8 give 2,147.
            const auto b = state->outbox[0].ArgBytes();
            EXPECT_EQ(state->outbox[0].id, kScheduleBurglary);
            EXPECT_EQ(b[0], 0);
            EXPECT_EQ(b[1], 3);
            EXPECT_EQ(b[2], 255) << "only goods the office holds";
            EXPECT_EQ(b[6], 0) << "the merchant";
            EXPECT_EQ(b[7], 1) << "the town";
            EXPECT_EQ(b[8], 255) << "at most 255 loads";
            EXPECT_EQ(b[9], 255);
            const int delay = b[14] | (b[15] << 8);
            EXPECT_GE(delay, 100);
            EXPECT_LE(delay, 2147);
        }
    }
}

TEST(ControlEvent, TheTheftAmountIsCountedWithoutOverflow) {
    struct Case {
        int64_t stock;
        uint32_t draw; // factor ((r >> 4) & 7) + (r & 15) + 4
        int good;
        uint8_t units;
    } cases[] = {
        {0, 0, 0, 0},
        {2000, 0x00, 0, 3},               // 4 x 2000^2 / 256 / 10 / 2000 = 3.1 loads
        {2000, 0x00, 3, 31},              // the same in barrels
        {16000, 0x00, 0, 200},
        {16000, 0x12, 0, 255},            // factor 7: 350 loads, at most 255
        {160000, 0x7F, 0, 255},           // factor 26: 130,000 loads
        {int64_t{1} << 40, 0x7F, 3, 255}, // its square is beyond 64 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        // For 2,000 units the barrels come to 31, not ten times the 3 whole loads, so rounding
        // down happens after the change to barrels. The largest stock squared is 2 to the power of
        // 80, which needs more than a plain 64-bit product.
        EXPECT_EQ(TheftUnits(c.stock, c.draw, c.good), c.units);
    }
}

TEST(ControlEvent, AComputerMerchantsOldCaptainGetsOneFarewell) {
    auto state = PulseWorld(3, 5);
    const uint16_t ship = CaptainedShip(*state, 2, control::kCaptainOldAge + 10);
    const uint16_t young = CaptainedShip(*state, 2, control::kCaptainOldAge - 10);
    // Noted now, because the ship's captain field reads 0xFFFF once the farewell has run.
    const uint16_t person = state->ships.GetShip(ship)->captain;
    CEvent control;
    // The second run meets the same old captain again. The busy mark set by the first keeps it
    // from scheduling another farewell.
    for (int run = 0; run < 2; ++run) RunCaptainStep(*state, control);
    std::vector<uint16_t> farewells;
    // The queue may hold other events, so only farewells are counted.
    for (uint16_t i : state->events.PendingIndices())
        if (state->events.GetEvent(i)->type == EREIGNIS_KAPITAEN_ABSCHIED) farewells.push_back(i);
    ASSERT_EQ(farewells.size(), 1u);
    const CEvent& e = *state->events.GetEvent(farewells[0]);
    EXPECT_EQ(e.dueTick, state->world.tick + 32);
    EXPECT_EQ(e.U32At(8), ship);
    EXPECT_EQ(e.U32At(12), person);
    EXPECT_EQ(state->ships.GetPerson(person)->busy, 1);
    EXPECT_EQ(state->ships.GetPerson(state->ships.GetShip(young)->captain)->busy, 0);
    EXPECT_TRUE(state->outbox.empty()) << "a computer merchant's farewell is no command";

    // The farewell runs: the ship lies in port, the captain goes.
    DispatchEvents(*state, state->world.tick + 32);
    EXPECT_EQ(state->ships.GetShip(ship)->captain, 0xFFFF);
    EXPECT_TRUE(state->ships.IsPersonFree(person));
}

TEST(ControlEvent, TheCaptainStepTrainsOneGroupAndKeepsToTheBlock) {
    auto state = PulseWorld(3, 5, kNewYearTick);
    // The year's first run trains group 0: a computer merchant's captain at
    // once on every machine, a human's by command.
    std::vector<uint16_t> computerShips;
    // Captains of 1,000 ticks, less than four days, are far from old age, so no farewell mixes
    // with the training.
    for (int k = 0; k < 40; ++k) computerShips.push_back(CaptainedShip(*state, 1, 1000));
    // 25 of the human's captains are in group 0.
    for (int k = 0; k < 200; ++k) CaptainedShip(*state, 0, 1000);
    // Commands already waiting take room from the captain step.
    state->outbox.assign(30, ToCommand(cmd::RequestSyncCheck{}));
    state->rand.Seed(5);
    CEvent control;
    // The 17 must not survive: in the first ten days the count goes back to 0, and it is this that
    // makes group 0 the one trained.
    control.SetU32At(control::kCaptainRun, 17);
    RunCaptainStep(*state, control);
    EXPECT_EQ(control.U32At(control::kCaptainRun), 0u) << "the first ten days start the count again";
    for (uint16_t s : computerShips) {
        // The group is the person's number modulo 8, not the ship's. Members gain 8 in the first
        // skill, from 10 to 18, and everyone else stays as he was.
        const uint16_t person = state->ships.GetShip(s)->captain;
        EXPECT_EQ(state->ships.GetPerson(person)->skills[0], (person & 7) == 0 ? 18 : 10) << person;
    }
    // The 30 waiting commands leave room for 22, so three of the human's 25 captains in group 0 go
    // without training in this run.
    EXPECT_EQ(state->outbox.size(), 52u) << "the block is full";
    for (size_t k = 30; k < state->outbox.size(); ++k) {
        const CGameCommand& c = state->outbox[k];
        EXPECT_EQ(c.id, kTrainCaptain);
        EXPECT_EQ(state->ships.GetShip(static_cast<uint16_t>(c.a1))->captain & 7, 0);
        // A command raises at most one of the two skills it carries, by no more than 50.
        EXPECT_TRUE(c.a2 == 0 || c.a3 == 0);
        EXPECT_LE(std::max(c.a2, c.a3), 50);
    }

    // The year's 33rd run on does nothing.
    state->outbox.clear();
    // Moves the date out of the first ten days, where the count would start again. The stored 31
    // then becomes 32, the 33rd run counted from zero.
    state->world.dayOfYear = 200;
    control.SetU32At(control::kCaptainRun, 31);
    const uint32_t before = state->rand.State();
    RunCaptainStep(*state, control);
    EXPECT_TRUE(state->outbox.empty());
    // The unchanged rand shows that the run stops before its first draw, so every machine stays at
    // the same point.
    EXPECT_EQ(state->rand.State(), before);
}

TEST(ControlEvent, AnAdministratorLearnsByCommandOnTheHost) {
    auto state = PulseWorld(3, 5, kNewYearTick);
    CKontor& office = *state->world.FindKontor(0, 2, true);
    // A person of group 0, as the year's first run trains.
    uint16_t person = state->ships.AllocCaptain(state->world, false);
    while (person & 7) person = state->ships.AllocCaptain(state->world, false);
    // Only this person, whose number is divisible by 8, gets a post. Those allocated on the way to
    // him have neither ship nor office.
    office.administrator = person;
    state->ships.GetPerson(person)->skills[1] = 100;
    int sent = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        state->outbox.clear();
        state->rand.Seed(seed);
        CRand mirror = state->rand;
        // A fresh record for each seed, so that every pass counts as a first run.
        CEvent control;
        RunCaptainStep(*state, control);
        // The first draw decides: 435 of 1,024 values, about 42 percent, let him learn.
        const bool learns = (mirror.Next() & 1023) < 435;
        ASSERT_EQ(state->outbox.size(), learns ? 1u : 0u) << seed;
        if (!learns) continue;
        ++sent;
        // The skill rises by 43 from 100 to 143. It stays 100 in the state, as the command is only
        // queued, so each seed expects the same numbers. The 0 and 2 are those the office was
        // found with.
        EXPECT_EQ(state->outbox[0], CGameCommand(kSetAdministratorPay, person, 0, 2, 143));
    }
    EXPECT_GT(sent, 0);
    // Skill 213 + 43 would pass 255: no command.
    state->ships.GetPerson(person)->skills[1] = 213;
    // The same seeds as before, some of which did send a command, so the silence now comes from
    // the skill and not from the draw.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        state->outbox.clear();
        state->rand.Seed(seed);
        CEvent control;
        RunCaptainStep(*state, control);
        EXPECT_TRUE(state->outbox.empty());
    }
}

TEST(ControlEvent, ALeagueGrievanceNamesAnOutsideTownAndALeagueAccuser) {
    auto state = PulseWorld(18, 20);
    CWorld& w = state->world;
    w.aldermanMerchant = 0; // a human alderman
    // Towns 0..8 belong to the league; of the others all but town 10 trade.
    std::vector<uint32_t> outside, accusers;
    for (uint32_t t = 0; t < 18; ++t) {
        CTown& town = *w.GetTown(t);
        town.mayor = 255;
        // All four councillors of a town look alike, so it does not matter which one the rule
        // picks. First names run from 100 and family names from 120, so each value tells its town
        // and the two cannot be confused.
        for (uint8_t k = 0; k < 4; ++k) {
            town.councilFirstName[k] = static_cast<uint8_t>(100 + t);
            town.councilFamilyName[k] = static_cast<uint8_t>(120 + t);
            town.councilRankValue[k] = 7;
            town.councilRank[k] = 4;
        }
        if (t < 9) {
            town.situation |= TownSituation::kLeagueTown;
            // This leaves eight possible accusers, towns 0 and 2 to 8. The outside list also gets
            // eight, towns 9 and 11 to 17.
            if (t != 1) accusers.push_back(t);
        } else if (t != 10) {
            town.buildingFlags |= TownBuildings::kMarketOpen;
            outside.push_back(t);
        } else {
            town.buildingFlags &= ~TownBuildings::kMarketOpen;
        }
    }
    w.GetTown(0)->mayor = 5; // a computer merchant: he accuses
    w.GetTown(1)->mayor = 0; // a human mayor does not
    CMerchant& mayor = *w.GetMerchant(5);
    mayor.firstNameIndex = 7;
    mayor.familyNameIndex = 8;

    int sent = 0;
    // Two gates of one in four and one in eight let through about one seed in 32, so 600 seeds
    // give some 19 grievances.
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        state->outbox.clear();
        state->rand.Seed(seed);
        CRand r = state->rand;
        DrawLeagueGrievance(*state);
        if ((r.Next() & 3) != 0) {
            ASSERT_TRUE(state->outbox.empty());
            continue;
        }
        // Draws of 0 to 15 become 240 to 255 through the mask and are then held to the last entry,
        // town 17. Only 16 and 17 give 0 and 1, which are towns 9 and 11.
        const int k = ((r.Next() % 18) - 16) & 255;
        const uint32_t accused = outside[std::min<size_t>(k, outside.size() - 1)];
        const int kind = (r.Next() & 1) + 5;
        uint32_t named = static_cast<uint32_t>(r.Next()) % 18;
        // The merchant's number is compared with the town's number and moved on if they are equal.
        // It reaches 18 at most, which the 20 merchants of this world cover.
        if (named == accused) ++named;
        // Draws from 7 to 11 all fall on the last accuser, town 8.
        const uint32_t accuser = accusers[std::min<size_t>(r.Next() % 12, accusers.size() - 1)];
        // This gate comes after the choices, so their draws are used up even when nothing is sent.
        // Testing it earlier would shift every number that follows.
        if ((r.Next() & 7) != 0) {
            ASSERT_TRUE(state->outbox.empty());
            continue;
        }
        ++sent;
        ASSERT_EQ(state->outbox.size(), 1u);
        const CGameCommand& c = state->outbox[0];
        const CMerchant& n = *w.GetMerchant(static_cast<uint16_t>(named));
        EXPECT_EQ(c.id, kScheduleLeagueReason);
        // The last draw in the sequence sets the date, 5 to 12 days ahead.
        EXPECT_EQ(static_cast<uint32_t>(c.a1), w.tick + ((r.Next() & 7) + 5) * 256u);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 0), accused);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 1), kind);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 2), n.firstNameIndex);
        EXPECT_EQ(CGameCommand::Byte(c.a2, 3), n.familyNameIndex);
        EXPECT_EQ(CGameCommand::Byte(c.a3, 0), 6) << "no motion yet";
        EXPECT_EQ(CGameCommand::Byte(c.a3, 3), accuser);
        // Town 0 speaks through its mayor, merchant 5, so his names and rank appear. The other
        // accusers have no mayor, and a councillor's names and rank stand in the command.
        if (accuser == 0) {
            EXPECT_EQ(CGameCommand::Byte(c.a3, 1), 7);
            EXPECT_EQ(CGameCommand::Byte(c.a3, 2), 8);
            EXPECT_EQ(CGameCommand::Byte(c.a4, 0), mayor.GetRankValue());
        } else {
            EXPECT_EQ(CGameCommand::Byte(c.a3, 1), 100 + accuser);
            EXPECT_EQ(CGameCommand::Byte(c.a3, 2), 120 + accuser);
            EXPECT_EQ(CGameCommand::Byte(c.a4, 0), 7);
            EXPECT_EQ(CGameCommand::Byte(c.a4, 1), 4);
        }
    }
    EXPECT_GT(sent, 5);

    // A computer alderman, or a league of fewer than 17 towns: no grievance.
    w.aldermanMerchant = 5;
    state->outbox.clear();
    // The outbox is not emptied between seeds, so a single command from any of the hundred would
    // show at the end.
    for (uint32_t seed = 1; seed <= 100; ++seed) DrawLeagueGrievance(*state);
    EXPECT_TRUE(state->outbox.empty());
}
