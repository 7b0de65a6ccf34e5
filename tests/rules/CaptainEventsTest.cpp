// Captains coming and going: the taverns' supply of captains and pirates,
// an old captain's farewell, another merchant's offer for a captain, and a
// poached captain waiting in the tavern.

#include "kit/SmallGame.h"
#include "rules/CaptainEvents.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace velmora;

namespace {

// Fifty-nine whole days into the year 1300. The supply tests below state their due times as
// offsets from this tick, with 256 ticks to a day.
constexpr uint32_t kCaptainsStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;

// `towns` towns and `merchants` merchants of town 0; the first `humans` are
// human, the rest computer merchants.
std::unique_ptr<CGameState> CaptainWorld(int towns, int merchants, int humans = 2) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = 0;
    CWorld& w = state->world;
    w.Clear(kCaptainsStart);
    for (int t = 0; t < towns; ++t) w.AppendTown(static_cast<uint8_t>(t), 0, state->names);
    // With the default of two humans, a world of three merchants has humans in slots 0 and 1 and a
    // computer merchant in slot 2. The tests pick their ship owners by these slots.
    for (int m = 0; m < merchants; ++m) w.AddMerchant(0, m < humans ? 0 : 1, 3, 4);
    w.FinishSetup(0);
    w.setupPhase = 0;
    w.UpdateDate();
    state->ships.Clear(0, 3);
    return state;
}

// Queues a record due at the current tick, so the next dispatch runs it. The parameters are
// cleared and then filled, so an offer or bidder left out is zero. What a slot means depends on
// the type: a release record keeps a town in kShip, not a ship. The returned index lets a test
// look at the record after it has run.
uint16_t ScheduleCaptainRecord(CGameState& state, uint16_t type, uint32_t ship, uint32_t person, uint32_t offer = 0,
                  uint32_t bidder = 0) {
    const uint16_t i = state.events.ScheduleIndex(state.world.tick);
    CEvent& e = *state.events.GetEvent(i);
    e.type = type;
    e.params = {};
    e.SetU32At(captain::kShip, ship);
    e.SetU32At(captain::kPerson, person);
    e.SetU32At(captain::kOffer, offer);
    e.SetU32At(captain::kBidder, bidder);
    return i;
}

// Runs the head event; whether it was kept.
bool RunCaptainRecord(CGameState& state, uint16_t index) {
    // Dispatching is given the current tick, so a record that has put itself off runs again only
    // after the test has moved world.tick to its new due time. A kept record stays in its slot,
    // which is why the same index can be asked afterwards.
    DispatchEvents(state, state.world.tick);
    return !state.events.GetEvent(index)->IsFree();
}

std::vector<uint16_t> TavernGuests(const CGameState& state, uint8_t town) {
    std::vector<uint16_t> out;
    // Walks the town's chain of persons through CCaptain::next, so captains and pirates both
    // appear, in chain order. A tavern whose head is 0xFFFF gives an empty list.
    state.ships.Persons().ForEachInChain(state.world.GetTown(town)->tavernPersons, &CCaptain::next,
                                         [&](uint16_t i, const CCaptain&) { out.push_back(i); });
    return out;
}

std::vector<uint8_t> CaptainLetterTypes(const CGameState& state, uint16_t merchant) {
    std::vector<uint8_t> out;
    for (uint16_t i : state.letters.ListOf(merchant)) out.push_back(state.letters.GetLetter(i)->type);
    return out;
}

} // namespace

// Each row sets one ship state and runs the farewell once. There are three outcomes: the record is
// kept and put off by `wait` ticks, the captain leaves and the record goes, or the record goes and
// he stays aboard, as on a lost or pirate ship. Leading a convoy delays him in the yard, by 32
// ticks, but not in port, where the convoy is dissolved.
TEST(CaptainEvents, AFarewellWaitsOnTheShipsState) {
    struct Case {
        const char* what;
        uint16_t shipState;
        uint16_t timer;
        bool leadsConvoy;
        bool kept;
        uint32_t wait;
        bool leaves;
    } cases[] = {
        {"at sea", kShipAtSea, 0, false, true, 64, false},
        {"leaving port", kShipLeaving, 0, false, true, 64, false},
        {"in a battle", kShipInBattle, 0, false, true, 64, false},
        {"entering port", kShipEntering, 20, false, true, 45, false},
        {"in the yard, leading a convoy", kShipInRepair, 0, true, true, 32, false},
        {"in the yard", kShipInRepair, 0, false, false, 0, true},
        {"upgraded", kShipUpgrading, 0, false, false, 0, true},
        {"in port, leading a convoy", kShipWaiting, 0, true, false, 0, true},
        {"guarding a town", kShipHoldingOff, 0, false, false, 0, true},
        {"lost", kShipLost, 0, false, false, 0, false},
        {"a pirate", kShipPirate, 0, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = CaptainWorld(2, 3);
        // The owner is merchant 2, the computer merchant. A human's captain is sent home by
        // command instead, which has its own test below.
        const uint16_t ship = test::AddFleetShip(*state, 2, 0, "Ana", kShipIdle);
        const uint16_t person = state->ships.GetShip(ship)->captain;
        uint16_t convoy = 0xFFFF;
        if (c.leadsConvoy) {
            // The convoy is formed while the ship still lies idle in port; the row's state is
            // written over it afterwards. 0xFFFF means that no convoy came about.
            convoy = state->ships.FormConvoy(state->world, ship, true, 0, 0);
            ASSERT_NE(convoy, 0xFFFF);
        }
        CShip& s = *state->ships.GetShip(ship);
        s.state = c.shipState;
        s.timer = c.timer;
        // Set for all rows, though only the guarding ship is expected to have the town's hire
        // cleared again.
        state->world.GetTown(0)->hiredShip = ship;
        const uint16_t e = ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_ABSCHIED, ship, person);
        ASSERT_EQ(RunCaptainRecord(*state, e), c.kept);
        if (c.kept) {
            EXPECT_EQ(state->events.GetEvent(e)->dueTick, state->world.tick + c.wait);
        }
        // Leaving has two halves that must agree: the ship loses its captain, and his person
        // record becomes free. If he stays, neither may happen.
        EXPECT_EQ(s.captain == 0xFFFF, c.leaves);
        EXPECT_EQ(state->ships.IsPersonFree(person), c.leaves);
        if (c.leadsConvoy) {
            EXPECT_EQ(s.convoy == convoy, !c.leaves) << "dissolved when he leaves";
        }
        // A guarding ship without a captain cannot go on guarding: it falls back to idle, and the
        // town forgets that it hired it.
        if (c.shipState == kShipHoldingOff) {
            EXPECT_EQ(s.state, kShipIdle);
            EXPECT_EQ(state->world.GetTown(0)->hiredShip, 0xFFFF);
        }
    }
}

TEST(CaptainEvents, AFarewellFollowsTheCaptainToTheShipThatCarriesHim) {
    auto state = CaptainWorld(2, 3);
    const uint16_t first = test::AddFleetShip(*state, 2, 0, "Ana", kShipIdle);
    const uint16_t second = test::AddFleetShip(*state, 1, 0, "Eva", kShipIdle);
    const uint16_t person = state->ships.GetShip(first)->captain;
    // He was handed to another merchant's ship since.
    state->ships.ReleaseCaptain(state->ships.GetShip(second)->captain);
    // Both ships are changed by hand, so the person is aboard `second` alone while the record
    // below still names `first`. The handler has to find him by person, not by the ship it was
    // given.
    state->ships.GetShip(second)->captain = person;
    state->ships.GetShip(first)->captain = 0xFFFF;
    // At sea the farewell must wait, which keeps the record alive long enough to see that its ship
    // parameter was rewritten to the new ship.
    state->ships.GetShip(second)->state = kShipAtSea;
    const uint16_t e = ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_ABSCHIED, first, person);
    ASSERT_TRUE(RunCaptainRecord(*state, e)) << "his new ship is at sea";
    EXPECT_EQ(state->events.GetEvent(e)->U32At(captain::kShip), second);
    state->ships.GetShip(second)->state = kShipIdle;
    // 64 ticks is the wait for a ship at sea, so the record is due again exactly now, and with the
    // ship idle the captain goes.
    state->world.tick += 64;
    EXPECT_FALSE(RunCaptainRecord(*state, e));
    EXPECT_EQ(state->ships.GetShip(second)->captain, 0xFFFF);

    // No ship carries him any more: the record goes, nothing else.
    const uint16_t loose = state->ships.AllocCaptain(state->world, false);
    const uint16_t e2 = ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_ABSCHIED, first, loose);
    EXPECT_FALSE(RunCaptainRecord(*state, e2));
    // The person stays allocated: without a ship to leave, the farewell must not free a captain
    // who may be somewhere else.
    EXPECT_FALSE(state->ships.IsPersonFree(loose));
}

TEST(CaptainEvents, AHumansOldCaptainIsSentHomeByCommand) {
    auto state = CaptainWorld(2, 3);
    const uint16_t ship = test::AddFleetShip(*state, 0, 0, "Ana", kShipIdle);
    const uint16_t person = state->ships.GetShip(ship)->captain;
    ExecuteCommand(*state, CGameCommand(kCaptainLeaves, ship, person));
    EXPECT_EQ(state->ships.GetPerson(person)->busy, 1);
    // The command marks the captain busy; his departure is checked after dispatching up to the
    // next tick. The empty queue at the end shows that no farewell is left to run a second time.
    DispatchEvents(*state, state->world.tick + 1);
    EXPECT_EQ(state->ships.GetShip(ship)->captain, 0xFFFF);
    EXPECT_TRUE(state->ships.IsPersonFree(person));
    EXPECT_EQ(state->events.PendingCount(), 0u);
}

TEST(CaptainEvents, APoachersPriceFollowsSkillsSuppliesShipAndPerson) {
    const uint8_t skills[3] = {60, 60, 30};
    // These are the figures of the poaching test below: supplies of 0x200 there are 2 × 256, the
    // ship is 6 and the person 5. The need of 5000 is therefore the limit that an offer of 4999
    // misses and one of 5000 meets.
    const CaptainPrice p = PoachingPrice(skills, 2, 6, 5);
    EXPECT_EQ(p.price, 6500);
    EXPECT_EQ(p.need, 5000);
}

// A refusal leaves everything as it was but for one letter to the bidder: 78 if the captain will
// not come, 79 if the money is lacking. High supplies make him refuse even 100000. On success the
// bidder pays his offer, here 5000, and not the higher price of 6500, and the same record lives on
// as the captain's release.
TEST(CaptainEvents, PoachingEndsWithALetterOrTakesTheCaptainToTheTavern) {
    struct Case {
        const char* what;
        int16_t supplies;
        uint32_t offer;
        int32_t cash;
        uint8_t letter; // to the bidder; 0 when the captain comes
    } cases[] = {
        {"below his need", 0x200, 4999, 100000, 78},
        {"his ship well supplied", 0x400, 100000, 100000, 78},
        {"more than the bidder has", 0x200, 5000, 4999, 79},
        {"taken", 0x200, 5000, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = CaptainWorld(2, 3);
        // Ship 6 of merchant 1, its captain person 5, skills 60, 60, 30.
        uint16_t ship = 0;
        // Adds ships until one gets index 6, because the price depends on the ship's and the
        // person's numbers. The earlier ships are only there to fill the indices.
        while ((ship = test::AddFleetShip(*state, 1, 1, "Eva", kShipIdle)) < 6) {}
        ASSERT_EQ(ship, 6);
        CShip& s = *state->ships.GetShip(ship);
        // The two captains are swapped, not just one overwritten, so that person 5 is not aboard
        // two ships at once.
        state->ships.GetShip(5)->captain = 6;
        s.captain = 5;
        CCaptain& cap = *state->ships.GetPerson(5);
        cap.skills[0] = 60;
        cap.skills[1] = 60;
        cap.skills[2] = 30;
        s.supplies = c.supplies;
        CMerchant& bidder = *state->world.GetMerchant(0);
        bidder.cash = c.cash;
        const int32_t account = bidder.accounts[captain::kAccountPoaching];
        const uint16_t e = ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_ABWERBEN, ship, 5, c.offer, 0);
        const bool kept = RunCaptainRecord(*state, e);
        if (c.letter != 0) {
            EXPECT_FALSE(kept);
            EXPECT_EQ(CaptainLetterTypes(*state, 0), std::vector<uint8_t>{c.letter});
            EXPECT_EQ(s.captain, 5);
            EXPECT_EQ(bidder.cash, c.cash);
            continue;
        }
        ASSERT_TRUE(kept);
        EXPECT_EQ(CaptainLetterTypes(*state, 0), std::vector<uint8_t>{81});
        EXPECT_EQ(CaptainLetterTypes(*state, 1), std::vector<uint8_t>{80});
        EXPECT_EQ(bidder.cash, 0);
        EXPECT_EQ(bidder.accounts[captain::kAccountPoaching], account + 5000);
        EXPECT_EQ(s.captain, 0xFFFF);
        // The captain waits in town 1, where his ship lay, and not in the bidder's home town 0.
        // The bidder still has to hire him there.
        EXPECT_EQ(TavernGuests(*state, 1), std::vector<uint16_t>{5});
        EXPECT_EQ(cap.reservedFor, 0);
        const CEvent& rec = *state->events.GetEvent(e);
        // The record was turned into a release in its own slot, so `e` remains valid and `rec`
        // shows the new contents.
        EXPECT_EQ(rec.type, EREIGNIS_KAPITAEN_FREIGEBEN);
        EXPECT_EQ(rec.dueTick, state->world.tick + 14 * 256);
        EXPECT_EQ(rec.U32At(captain::kShip), 1u) << "the town";

        // Fourteen days reserved for his new master, then free to all.
        EXPECT_EQ(state->world.GetTown(1)->FindTavernCaptain(state->ships, 1), 0xFFFF);
        // The first release lifts the reservation: 255 stands for nobody, so merchant 1 now finds
        // him. The record is put off another fourteen days, to look again whether he is still
        // waiting.
        state->world.tick += 14 * 256;
        ASSERT_TRUE(RunCaptainRecord(*state, e));
        EXPECT_EQ(cap.reservedFor, 255);
        EXPECT_EQ(state->world.GetTown(1)->FindTavernCaptain(state->ships, 1), 5);
        EXPECT_EQ(rec.dueTick, state->world.tick + 14 * 256);
        // Somebody hires him: the record goes.
        ASSERT_TRUE(state->world.GetTown(1)->RemoveTavernPerson(state->ships, 5));
        state->world.tick += 14 * 256;
        EXPECT_FALSE(RunCaptainRecord(*state, e));
        // He was taken out of the tavern, not released, so his person record must survive the end
        // of the release record.
        EXPECT_FALSE(state->ships.IsPersonFree(5));
    }
}

TEST(CaptainEvents, AWaitingCaptainOfKindZeroLeavesTheGame) {
    auto state = CaptainWorld(2, 3);
    state->world.GetTown(1)->AddTavernCaptain(state->world, state->ships, false);
    const uint16_t person = TavernGuests(*state, 1).at(0);
    // Here 1 is the town, and the final 0 goes into the offer slot, which for a release decides
    // his fate: with zero he is removed from the tavern and his person freed, instead of staying
    // on for others to hire.
    const uint16_t e = ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_FREIGEBEN, 1, person, 0);
    EXPECT_FALSE(RunCaptainRecord(*state, e));
    EXPECT_TRUE(TavernGuests(*state, 1).empty());
    EXPECT_TRUE(state->ships.IsPersonFree(person));
    // A town or person out of range: nothing but the record going.
    EXPECT_FALSE(RunCaptainRecord(*state, ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_FREIGEBEN, 7, person, 1)));
    EXPECT_FALSE(RunCaptainRecord(*state, ScheduleCaptainRecord(*state, EREIGNIS_KAPITAEN_FREIGEBEN, 1, 9999, 1)));
}

namespace {

// Queues a supply record with known starting points for its two walks through the towns: captains
// at town 5 with step 9, pirates at town 2 with step 4. The expected towns below are worked out
// from these.
uint16_t SupplyRecord(CGameState& state) {
    const uint16_t i = state.events.ScheduleIndex(state.world.tick);
    CEvent& e = *state.events.GetEvent(i);
    e.type = EREIGNIS_KAPITAENUPDATE;
    e.params = {};
    e.SetU32At(supply::kCaptainTown, 5);
    e.SetU32At(supply::kCaptainStep, 9);
    e.SetU32At(supply::kPirateTown, 2);
    e.SetU32At(supply::kPirateStep, 4);
    return i;
}

size_t GuestCount(const CGameState& state) {
    size_t n = 0;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) n += TavernGuests(state, static_cast<uint8_t>(t)).size();
    return n;
}

// A pirate is a person of a kind above 32, which a new pirate captain's
// person only mostly is; the tavern gets new ones until it has one.
void GivePirate(CGameState& state, uint8_t town) {
    CTown& t = *state.world.GetTown(town);
    // A try that yields no pirate still leaves its captain in the tavern, so a town can end up
    // with several guests. The limit of 50 keeps the loop finite.
    for (int n = 0; n < 50 && t.FindTavernPirate(state.ships, 0xFF) == 0xFFFF; ++n)
        t.AddTavernCaptain(state.world, state.ships, true);
}

} // namespace

TEST(CaptainEvents, TheSupplyAddsOnePirateWhileFewTownsHaveOne) {
    auto state = CaptainWorld(12, 3);
    const uint16_t e = SupplyRecord(*state);
    ASSERT_TRUE(RunCaptainRecord(*state, e));
    const CEvent& rec = *state->events.GetEvent(e);
    // A pirate in the pirates' next town; with no ship asking, a captain for
    // want of any in the captains' next town.
    EXPECT_EQ(rec.U32At(supply::kPirateStep), (4u + 3) % 23 + 1);
    // The step changes first, from 4 to 8, and the town then moves by the new step: 2 + 8 = 10,
    // which is one of the twelve towns and so is taken at once.
    EXPECT_EQ(rec.U32At(supply::kPirateTown), (2u + 8) % 37);
    EXPECT_EQ(rec.U32At(supply::kCaptainStep), 12u);
    // 5 + 12 = 17 and 29 lie beyond the twelve towns; 41 mod 37 = 4 is one.
    EXPECT_EQ(rec.U32At(supply::kCaptainTown), 4u);
    EXPECT_EQ(TavernGuests(*state, 4).size(), 1u);
    EXPECT_EQ(TavernGuests(*state, 10).size(), 1u);
    EXPECT_EQ(GuestCount(*state), 2u);
    EXPECT_EQ(rec.dueTick, kCaptainsStart + 512);

    // Three towns with a pirate: no more pirates.
    auto full = CaptainWorld(12, 3);
    for (uint8_t t = 0; t < 3; ++t) GivePirate(*full, t);
    for (uint8_t t = 3; t < 11; ++t) full->world.GetTown(t)->AddTavernCaptain(full->world, full->ships, false);
    // Counted only now, since the number of guests GivePirate leaves behind varies.
    const size_t before = GuestCount(*full);
    const uint16_t e2 = SupplyRecord(*full);
    ASSERT_TRUE(RunCaptainRecord(*full, e2));
    EXPECT_EQ(GuestCount(*full), before) << "eight towns with a captain: none added either";
    EXPECT_EQ(full->events.GetEvent(e2)->dueTick, kCaptainsStart + 7 * 256) << "a week later";
}

TEST(CaptainEvents, TheSupplyNeverChoosesTheLastThreeTownsAndEndsWhenAllHaveOne) {
    auto state = CaptainWorld(40, 3);
    const uint16_t e = SupplyRecord(*state);
    std::set<uint32_t> chosen;
    for (int run = 0; run < 200; ++run) {
        // Jumps straight to the record's due time, whatever wait the last run chose, so each of
        // the 200 rounds runs the supply once.
        state->world.tick = state->events.GetEvent(e)->dueTick;
        ASSERT_TRUE(RunCaptainRecord(*state, e));
        // The taverns are emptied again, so every run adds.
        for (uint32_t t = 0; t < 40; ++t) {
            CTown& town = *state->world.GetTown(t);
            if (town.tavernPersons == 0xFFFF) continue;
            chosen.insert(t);
            while (town.tavernPersons != 0xFFFF) {
                // The head is copied because removing it changes town.tavernPersons. He is
                // unlinked before he is released, so the chain never runs through a freed person.
                uint16_t p = town.tavernPersons;
                town.RemoveTavernPerson(state->ships, p);
                state->ships.ReleaseCaptain(p);
            }
        }
    }
    EXPECT_GT(chosen.size(), 30u);
    // Towns are reckoned modulo 37, giving 0 to 36, so 37, 38 and 39 of the forty stay out of
    // reach. That the highest is exactly 36 also shows the walk gets to its end.
    EXPECT_EQ(*chosen.rbegin(), 36u);

    // One town, holding a captain and a pirate: no walk finds a town, and
    // the supply adds nobody.
    auto lone = CaptainWorld(1, 3);
    lone->world.GetTown(0)->AddTavernCaptain(lone->world, lone->ships, false);
    lone->world.GetTown(0)->AddTavernCaptain(lone->world, lone->ships, true);
    const uint16_t e2 = SupplyRecord(*lone);
    ASSERT_TRUE(RunCaptainRecord(*lone, e2));
    EXPECT_EQ(TavernGuests(*lone, 0).size(), 2u);
    // Although nobody was added, the next run is two days off, not the week that follows when
    // enough towns are supplied.
    EXPECT_EQ(lone->events.GetEvent(e2)->dueTick, kCaptainsStart + 512);
}

TEST(CaptainEvents, ANewGameGivesThePiratesWalkItsStartFromTheGamesValue) {
    CEventQueue a, b;
    a.ScheduleInitialEvents(kCaptainsStart, 0xBEEF);
    b.ScheduleInitialEvents(kCaptainsStart, 0xBEEF);
    auto supplyOf = [](const CEventQueue& q) {
        for (uint16_t i : q.PendingIndices())
            if (q.GetEvent(i)->type == EREIGNIS_KAPITAENUPDATE) return *q.GetEvent(i);
        return CEvent{};
    };
    const CEvent ea = supplyOf(a), eb = supplyOf(b);
    EXPECT_EQ(ea.params, eb.params);
    // 0xBEEF >> 4 is 3054, and 3054 mod 37 gives town 20. 0xBEEF >> 9 is 95, and 95 mod 23 + 1
    // gives step 4. The + 1 keeps the step from being zero, which would hold the walk at one town.
    EXPECT_EQ(ea.U32At(supply::kPirateTown), (0xBEEFu >> 4) % 37);
    EXPECT_EQ(ea.U32At(supply::kPirateStep), (0xBEEFu >> 9) % 23 + 1);
}
