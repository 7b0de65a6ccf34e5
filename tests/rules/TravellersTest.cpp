// Travellers aboard merchants' ships and towns' supply contracts: the fare
// by the day of arrival, the ships' traveller counts, and the reckoning of a
// contract with the goods it brings to the market.

#include "kit/SmallGame.h"
#include "rules/EventDispatch.h"
#include "rules/Travellers.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace velmora;

namespace {

// Whole years plus whole days, so the tick stands at the very start of a day and the day counts
// further down begin at zero.
constexpr uint32_t kStart = 1300 * kTicksPerYear + 100 * kTicksPerDay;
// The three towns that SetUp appends. Each has a part of its own, so a letter's key shows which
// town the handler took.
constexpr uint8_t kBoarded = 0;
constexpr uint8_t kDestination = 1;
constexpr uint8_t kElsewhere = 2;

// Builds a world of three towns, a human and a computer merchant, and one idle ship of merchant 0
// in the destination town. Traveller() writes an event record by hand and Run() passes it straight
// to the handler, so a test controls the ship, the clock and the record separately.
class Travellers : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(kStart);
        for (uint8_t table = 0; table < 3; ++table) state.world.AppendTown(table, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // human
        state.world.AddMerchant(1, 1, 3, 4); // computer
        state.world.GetMerchant(0)->firstNameIndex = 7;
        state.world.GetMerchant(0)->familyNameIndex = 8;
        state.ships.Clear(0, 3);
        // Only the index is kept; Ship() looks the ship up afresh at each use.
        ship = test::AddFleetShip(state, 0, kDestination, "Hansa", kShipIdle);
        Ship().travellers = 1;
    }

    CShip& Ship() { return *state.ships.GetShip(ship); }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }

    // Writes only the event record. The ship's traveller count is not touched, so a test that
    // schedules more than one traveller sets the count itself.
    uint16_t Traveller(uint32_t deadline, uint16_t fare = 1000, uint32_t due = kStart) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& e = Ev(i);
        e.type = EREIGNIS_REISENDER;
        // Cleared before the fields are set, so that bytes not named below are zero.
        e.params = {};
        e.SetU16At(traveller::kShip, ship);
        e.SetU8At(traveller::kFrom, kBoarded);
        e.SetU8At(traveller::kTo, kDestination);
        e.SetU16At(traveller::kFare, fare);
        e.SetU32At(traveller::kDeadline, deadline);
        return i;
    }
    // Moves the clock to the record's own due tick before calling the handler. True means the
    // record lives on, with a new due tick; false means it is finished, but freeing it is left to
    // the caller, since the queue is bypassed here.
    bool Run(uint16_t i) {
        state.world.tick = Ev(i).dueTick;
        return OnReisender(state, i, Ev(i));
    }
    // Copies the letters in the order of the owner's list. The newest comes first, which is why
    // tests that never clear the pool can read front().
    std::vector<CLetter> Letters(int owner) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }

    CGameState state;
    uint16_t ship = 0;
};

TEST_F(Travellers, TheFareFallsByAFifthForEveryDayLate) {
    // A day late is 256 ticks, and a day begun counts in full: 1 tick late costs one fifth (800 of
    // 1000), 256 ticks cost two (600), 1023 cost four (200), and 1024 leave nothing. The mood is 0
    // on time, 1 when late but still paying, 2 when nothing is paid.
    struct Case {
        int32_t late; // ticks past the deadline at arrival
        uint16_t mood;
        int32_t paid;
    } cases[] = {
        {-10, 0, 1000}, {0, 0, 1000}, {1, 1, 800}, {256, 1, 600}, {3 * 256, 1, 200}, {4 * 256 - 1, 1, 200},
        {4 * 256, 2, 0}, {40 * 256, 2, 0},
    };
    for (const Case& c : cases) {
        CMerchant& owner = *state.world.GetMerchant(0);
        owner.cash = 5000;
        owner.accounts[kAccOtherIncome] = 0;
        Ship().travellers = 1;
        // Reckoned in signed 64 bits because late may be negative: -10 puts the deadline at kStart
        // + 10, ten ticks after the arrival.
        const uint16_t i = Traveller(static_cast<uint32_t>(static_cast<int64_t>(kStart) - c.late));
        EXPECT_FALSE(Run(i)) << c.late;
        EXPECT_EQ(owner.cash, 5000 + c.paid) << c.late;
        EXPECT_EQ(owner.accounts[kAccOtherIncome], c.paid) << c.late;
        EXPECT_EQ(Ship().travellers, 0) << c.late;
        const CLetter l = Letters(0).front();
        EXPECT_EQ(l.type, kLetterTravellerLeft);
        EXPECT_EQ(l.key, kDestination);
        EXPECT_EQ(l.U16At(8), c.mood) << c.late;
        EXPECT_EQ(l.U16At(10), c.paid) << c.late;
        EXPECT_EQ(l.U16At(12), kBoarded);
        // The handler has returned false, but its record still sits in the queue, so each case
        // starts by emptying it here.
        state.events.Clear();
    }
}

// Each Run starts at the due tick the previous one set, so the waits add up: 54, then 1, then 32,
// then 256 ticks, all still before the deadline at kStart + 1000.
TEST_F(Travellers, HeWaitsWhileTheShipSailsOrEntersAndWhileOnTimeElsewhere) {
    const uint16_t i = Traveller(kStart + 1000);
    // Entering the harbour: he leaves when the ship is in.
    Ship().state = kShipEntering;
    Ship().timer = 10;
    ASSERT_TRUE(Run(i));
    EXPECT_EQ(Ev(i).dueTick, kStart + 54);
    // A higher timer means a shorter wait: 10 gave 54 ticks, 70 gives one. Even then the record
    // moves on by a tick rather than falling due again at once.
    Ship().timer = 70;
    ASSERT_TRUE(Run(i));
    EXPECT_EQ(Ev(i).dueTick, kStart + 55);
    // At sea.
    Ship().state = kShipAtSea;
    Ship().town = 255;
    ASSERT_TRUE(Run(i));
    EXPECT_EQ(Ev(i).dueTick, kStart + 55 + 32);
    // In another town before his deadline, then after it: he leaves unpaid.
    Ship().state = kShipIdle;
    Ship().town = kElsewhere;
    ASSERT_TRUE(Run(i));
    EXPECT_EQ(Ev(i).dueTick, kStart + 55 + 32 + 256);
    // One tick past the deadline. Run takes its clock from the due tick, so setting this is enough
    // to make him late.
    Ev(i).dueTick = kStart + 1001;
    const int32_t cash = state.world.GetMerchant(0)->cash;
    EXPECT_FALSE(Run(i));
    EXPECT_EQ(state.world.GetMerchant(0)->cash, cash);
    const CLetter l = Letters(0).front();
    EXPECT_EQ(l.key, kElsewhere);
    EXPECT_EQ(l.U16At(8), traveller::kTooLate);
    EXPECT_EQ(l.U16At(10), 0);
    EXPECT_EQ(Ship().travellers, 0);
}

TEST_F(Travellers, ALostShipTakesItsTravellerWithoutALetter) {
    // The deadline is still ahead in each case, so it is the ship's state and not lateness that
    // ends the record.
    for (uint16_t lost : {uint16_t{kShipLost}, uint16_t{kShipPirate}, uint16_t{kShipFree}}) {
        Ship().town = 255;
        Ship().state = lost;
        Ship().travellers = 1;
        EXPECT_FALSE(Run(Traveller(kStart + 1000))) << lost;
        EXPECT_EQ(Ship().travellers, 0) << lost;
        state.events.Clear();
    }
    EXPECT_TRUE(Letters(0).empty());
    // No such ship: the record ends.
    const uint16_t i = Traveller(kStart);
    Ev(i).SetU16At(traveller::kShip, 999);
    EXPECT_FALSE(Run(i));
}

TEST_F(Travellers, OnlyTheLastTravellerAboardLowersTheCount) {
    Ship().travellers = 2;
    Traveller(kStart, 100, kStart);
    // The second record falls due ten ticks later, so each dispatch handles exactly one traveller
    // and the count can be read in between.
    Traveller(kStart + 10, 200, kStart + 10);
    state.world.tick = kStart;
    DispatchEvents(state, kStart);
    EXPECT_EQ(Ship().travellers, 2);
    EXPECT_EQ(state.events.PendingCount(), 1u);
    state.world.tick = kStart + 10;
    DispatchEvents(state, kStart + 10);
    EXPECT_EQ(Ship().travellers, 1);
    EXPECT_EQ(state.events.PendingCount(), 0u);
    // Both arrive exactly at their deadlines, which counts as on time, so the full fares are
    // booked: 100 + 200.
    EXPECT_EQ(state.world.GetMerchant(0)->accounts[kAccOtherIncome], 300);
}

TEST_F(Travellers, AShipOfNoMerchantCarriesHimForNothing) {
    // The world has only merchants 0 and 1, so 200 names none. The traveller still leaves the
    // ship, but there is nobody to pay or to write to; merchant 0 is watched to see that he is not
    // paid instead.
    Ship().owner = 200;
    const int32_t cash = state.world.GetMerchant(0)->cash;
    EXPECT_FALSE(Run(Traveller(kStart)));
    EXPECT_EQ(state.world.GetMerchant(0)->cash, cash);
    EXPECT_TRUE(Letters(0).empty());
    EXPECT_EQ(Ship().travellers, 0);
}

// Uses the same world as the travellers' tests, but its own Run hides the inherited one and calls
// the contract handler.
class SupplyContracts : public Travellers {
protected:
    uint16_t Contract(uint8_t merchant, uint16_t missing, uint16_t units, uint8_t paid) {
        const uint16_t i = state.events.ScheduleIndex(kStart);
        CEvent& e = Ev(i);
        e.type = EREIGNIS_LIEFERUNG;
        e.params = {};
        e.SetU8At(contract::kTown, kDestination);
        e.SetU8At(contract::kGood, kGood);
        // The high and low parts differ, so a letter that swapped them would show it.
        e.SetU8At(contract::kShownHigh, 1);
        e.SetU8At(contract::kShownLow, 2);
        e.SetU16At(contract::kMissing, missing);
        e.SetU16At(contract::kUnits, units);
        e.SetU16At(contract::kPrice, 300);
        e.SetU8At(contract::kContractor, merchant);
        e.SetU8At(contract::kPaid, paid);
        // The contract takes the second slot. The 7 in the first stands for another record, which
        // must still be there when the contract's own slot is cleared.
        state.world.GetTown(kDestination)->supplyEvents = {7, i};
        return i;
    }
    bool Run(uint16_t i) {
        state.world.tick = Ev(i).dueTick;
        return OnLieferung(state, i, Ev(i));
    }
    static constexpr uint8_t kGood = 16; // iron, in loads
};

TEST_F(SupplyContracts, TheContractorIsReckonedWithOnceAtTheDeadline) {
    // Full delivery earns 61 esteem, and with payment promised also 5 units × 300 = 1500. A broken
    // promise costs 66 (100 to 34). The limits only stop a further change and do not clamp the
    // result: at 30000 nothing is added, but 29990 still rises by the full 61 to 30051.
    struct Case {
        uint16_t missing;
        uint8_t paid;
        int16_t esteemBefore, esteemAfter;
        int32_t money;
        uint8_t letter;
    } cases[] = {
        {0, 0, 100, 161, 0, 0},        // delivered, nothing promised: esteem alone
        {0, 1, 100, 161, 1500, kLetterContractKept},
        {2, 1, 100, 34, 0, kLetterContractBroken},
        {2, 0, 100, 136, 0, 0},        // three of five: 3 × 61 / 5
        {9, 0, 100, 100, 0, 0},        // more missing than contracted: no gain, no loss
        {0, 0, 30000, 30000, 0, 0},
        {0, 1, 29990, 30051, 1500, kLetterContractKept},
        {2, 1, -30000, -30000, 0, kLetterContractBroken},
    };
    for (const Case& c : cases) {
        CMerchant& m = *state.world.GetMerchant(0);
        m.esteem = c.esteemBefore;
        m.cash = 1000;
        m.accounts[kAccOtherReceipts] = 0;
        state.letters.Clear();
        const uint16_t i = Contract(0, c.missing, 5, c.paid);
        ASSERT_TRUE(Run(i));
        EXPECT_EQ(m.esteem, c.esteemAfter) << c.missing << " " << int(c.paid) << " " << c.esteemBefore;
        EXPECT_EQ(m.cash, 1000 + c.money) << c.missing << " " << int(c.paid);
        EXPECT_EQ(m.accounts[kAccOtherReceipts], c.money);
        // Clearing the contractor to 0xFF is what makes the reckoning happen once: the record
        // lives on to deliver its remaining units, but names nobody any more.
        EXPECT_EQ(Ev(i).U16At(contract::kMissing), 0);
        EXPECT_EQ(Ev(i).U8At(contract::kContractor), 0xFF);
        const auto letters = Letters(0);
        ASSERT_EQ(letters.size(), c.letter ? 1u : 0u) << c.missing << " " << int(c.paid);
        if (c.letter == kLetterContractKept) {
            // Words are stored low byte first: 0x2C, 0x01 is the price of 300, then the good, the
            // 5 units, and the family name before the first name.
            EXPECT_EQ(letters[0].params, (std::array<uint8_t, 8>{0x2C, 0x01, kGood, 0, 5, 0, 8, 7}));
        } else if (c.letter == kLetterContractBroken) {
            // Here the 5 units come first, then the good, then the shown low and high parts, 2 and
            // 1, and the names.
            EXPECT_EQ(letters[0].params, (std::array<uint8_t, 8>{5, 0, kGood, 0, 2, 1, 8, 7}));
        }
        // The next day's unit brings no second reckoning.
        const int16_t esteem = m.esteem;
        ASSERT_TRUE(Run(i));
        EXPECT_EQ(m.esteem, esteem);
        state.events.Clear();
    }

    // A computer contractor is paid but gets no letter.
    CMerchant& computer = *state.world.GetMerchant(1);
    computer.cash = 0;
    state.letters.Clear();
    ASSERT_TRUE(Run(Contract(1, 0, 2, 1)));
    EXPECT_EQ(computer.cash, 600);
    EXPECT_TRUE(Letters(1).empty());
}

TEST_F(SupplyContracts, TheGoodsReachTheMarketAUnitADayFromTheDeadline) {
    CTown& town = *state.world.GetTown(kDestination);
    town.stock[kGood] = 0;
    // With no contractor there is nothing to reckon, so only the flow of goods is tested.
    const uint16_t i = Contract(0xFF, 0, 5, 0);
    std::vector<uint32_t> days;
    // Goes tick by tick for ten days, twice as long as five units need, so that a unit too many or
    // two on one day would show.
    for (uint32_t t = kStart; t < kStart + 10 * kTicksPerDay; ++t) {
        const int32_t before = town.stock[kGood];
        state.world.tick = t;
        DispatchEvents(state, t);
        if (town.stock[kGood] != before) days.push_back((t - kStart) / kTicksPerDay);
        if (t == kStart) {
            // The town lets go of the contract with the first unit, although four more are still
            // to come.
            EXPECT_EQ(town.supplyEvents, (std::array<uint16_t, 2>{7, 0xFFFF}));
        }
    }
    EXPECT_EQ(days, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // One load is 2000 of the stock's internal units.
    EXPECT_EQ(town.stock[kGood], 5 * 2000);
    EXPECT_TRUE(Ev(i).IsFree());
}

TEST_F(SupplyContracts, AContractWithoutTownOrUnitsEnds) {
    CTown& town = *state.world.GetTown(kDestination);
    const int32_t stock = town.stock[kGood];
    const uint16_t empty = Contract(0, 0, 0, 1);
    EXPECT_FALSE(Run(empty));
    // Its slot is cleared all the same, so that it names no later record.
    EXPECT_EQ(town.supplyEvents, (std::array<uint16_t, 2>{7, 0xFFFF}));
    const uint16_t nowhere = Contract(0, 0, 3, 1);
    // Only towns 0 to 2 exist. Contract() has entered the record in the real destination's slots,
    // so this changes just the town the record itself names.
    Ev(nowhere).SetU8At(contract::kTown, 9);
    EXPECT_FALSE(Run(nowhere));
    EXPECT_EQ(town.stock[kGood], stock);
    EXPECT_EQ(state.world.GetMerchant(0)->esteem, 1);
}

} // namespace
