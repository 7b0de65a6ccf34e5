// Land wagons as the event queue runs them: loading at the office, the wait
// at the gate, the road, robbers, closed towns and the unloading, with the
// carriage the town view is told about.

#include "rules/EventDispatch.h"
#include "rules/LandWagons.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kStart = 1300 * kTicksPerYear + 100 * kTicksPerDay;
constexpr int kGrain = 0; // counted in loads
constexpr int kBeer = 3;  // counted in barrels

// Records what the town view is told; it shows every town.
class CarriageView : public IGameView {
public:
    bool ShowsTown(uint8_t) const override { return true; }
    void AddWagonCarriage(uint8_t town, uint16_t event) override { calls.push_back("add " + Place(town, event)); }
    void ReleaseWagonCarriage(uint8_t town, uint16_t event) override {
        calls.push_back("release " + Place(town, event));
    }
    using IGameView::InterruptForEvent;
    void InterruptForEvent(uint16_t merchant, int a, int x, int y, int kind, uint16_t subject) override {
        calls.push_back("interrupt " + std::to_string(merchant) + " " + std::to_string(a) + " " + std::to_string(x) +
                        " " + std::to_string(y) + " " + std::to_string(kind) + " " + std::to_string(subject));
    }
    static std::string Place(uint8_t town, uint16_t event) { return std::to_string(town) + "/" + std::to_string(event); }
    std::vector<std::string> calls;
};

class LandWagons : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(kStart);
        // Table entries 3 and 4 are joined by a land route (factor 32); 20
        // has none to either.
        for (uint8_t table : {3, 4, 20}) state.world.AppendTown(table, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // human
        state.world.GetMerchant(0)->cash = 100000;
        from = state.world.FindKontor(0, 0, true);
        to = state.world.FindKontor(0, 1, true);
        from->stock.fill(0);
        to->stock.fill(0);
        previous = SetGameView(&view);
    }
    void TearDown() override { SetGameView(previous); }

    // A wagon as the stables' command schedules it, due now.
    uint16_t Wagon(uint8_t origin, uint8_t destination, int good, uint16_t amount, uint8_t notice = wagon::kTold,
                   uint16_t cost = 300) {
        const uint16_t i = state.events.ScheduleIndex(state.world.tick);
        CEvent& e = *state.events.GetEvent(i);
        e.type = EREIGNIS_GEBURTSTAG;
        e.params = {};
        e.SetU8At(wagon::kOrigin, origin);
        e.SetU8At(wagon::kDestination, destination);
        e.SetU8At(wagon::kOwner, 0);
        e.SetU8At(wagon::kNotice, notice);
        e.SetU16At(wagon::kCost, cost);
        e.SetU16At(wagon::kAmount, amount);
        e.SetU8At(wagon::kGood, static_cast<uint8_t>(good));
        return i;
    }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }

    // Runs the queue tick by tick until the wagon's record is freed; the
    // tick of its last run.
    uint32_t RunToEnd(uint16_t i, uint32_t limit = 4000) {
        for (uint32_t n = 0; n < limit; ++n) {
            DispatchEvents(state, state.world.tick);
            if (Ev(i).IsFree()) return state.world.tick;
            ++state.world.tick;
        }
        ADD_FAILURE() << "the wagon never ended";
        return 0;
    }
    // Runs the wagon's record once, as the queue would at its due tick.
    bool Step(uint16_t i) {
        state.world.tick = Ev(i).dueTick;
        return OnGeburtstag(state, i, Ev(i));
    }

    std::vector<uint8_t> LetterTypes() const {
        std::vector<uint8_t> out;
        for (uint16_t i : state.letters.ListOf(0)) out.push_back(state.letters.GetLetter(i)->type);
        return out;
    }
    const CLetter* NewestLetter() const {
        const auto list = state.letters.ListOf(0);
        return list.empty() ? nullptr : state.letters.GetLetter(list.front());
    }

    CGameState state;
    CKontor* from = nullptr;
    CKontor* to = nullptr;
    CarriageView view;
    IGameView* previous = nullptr;
};

TEST_F(LandWagons, LoadingTakesOnlyWholeUnitsAndChargesTheJourney) {
    from->stock[kGrain] = 4500;
    from->avgPrice[kGrain] = 0.07f;
    const uint16_t w = Wagon(0, 1, kGrain, 3);
    ASSERT_TRUE(Step(w));
    // Three loads asked for, two in the office: two leave, 500 stay.
    EXPECT_EQ(Ev(w).U16At(wagon::kAmount), 2);
    EXPECT_EQ(from->stock[kGrain], 500);
    EXPECT_EQ(Ev(w).F32At(wagon::kPrice), 0.07f);
    EXPECT_EQ(state.world.GetMerchant(0)->cash, 100000 - 300);
    EXPECT_EQ(state.world.GetMerchant(0)->accounts[kAccOtherPayments], 300);
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kAtGate);
    EXPECT_EQ(Ev(w).dueTick, kStart + 1);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"add 0/" + std::to_string(w)}));

    // Enough in the office: the whole order leaves.
    from->stock[kBeer] = 5000;
    const uint16_t full = Wagon(0, 1, kBeer, 20);
    ASSERT_TRUE(Step(full));
    EXPECT_EQ(Ev(full).U16At(wagon::kAmount), 20);
    EXPECT_EQ(from->stock[kBeer], 1000);
}

TEST_F(LandWagons, AWagonWithoutItsOfficeOrDestinationNeverSetsOut) {
    const uint16_t noOffice = Wagon(2, 1, kGrain, 1);
    EXPECT_FALSE(Step(noOffice));
    const uint16_t nowhere = Wagon(0, 3, kGrain, 1);
    from->stock[kGrain] = 4000;
    EXPECT_FALSE(Step(nowhere));
    EXPECT_EQ(from->stock[kGrain], 4000);
    EXPECT_EQ(state.world.GetMerchant(0)->cash, 100000);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(LandWagons, TheRoadTakesItsLandRoutesTime) {
    EXPECT_EQ(WagonTravelTicks(state, 0, 1), 16u * 32);
    EXPECT_EQ(WagonTravelTicks(state, 1, 0), 16u * 32);
    EXPECT_EQ(WagonTravelTicks(state, 0, 2), 16u);
    EXPECT_EQ(WagonTravelTicks(state, 0, 9), 16u); // no such town: no route

    // A wagon between towns without a land route is 16 ticks on the road.
    const uint16_t w = Wagon(0, 2, 99, 0);
    Ev(w).SetU8At(wagon::kStage, wagon::kOnRoad);
    ASSERT_TRUE(Step(w));
    EXPECT_EQ(Ev(w).dueTick, kStart + 16);
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kArriving);
    EXPECT_EQ(Ev(w).U8At(wagon::kCountdown), 255);
}

TEST_F(LandWagons, AJourneyUnloadsAtTheAveragePriceAndTellsTheOwner) {
    from->stock[kBeer] = 2000;
    from->avgPrice[kBeer] = 0.5f;
    to->stock[kBeer] = 1000;
    to->avgPrice[kBeer] = 0.2f;
    const uint16_t w = Wagon(0, 1, kBeer, 10);
    const uint32_t end = RunToEnd(w);
    // Loading; 256 runs at the gate (ticks 1..256); the road from tick 257,
    // 512 ticks; the arrival at 769; 256 runs entering (770..1025); the
    // unloading four ticks after the last.
    EXPECT_EQ(end, kStart + 1029);
    EXPECT_EQ(from->stock[kBeer], 0);
    EXPECT_EQ(to->stock[kBeer], 3000);
    EXPECT_EQ(to->avgPrice[kBeer], static_cast<float>((1000.0 * 0.2f + 2000.0 * 0.5f) / 3000.0));
    EXPECT_EQ(LetterTypes(), (std::vector<uint8_t>{kLetterWagonArrived}));
    const CLetter& l = *NewestLetter();
    EXPECT_EQ(l.key, 1);
    EXPECT_EQ(l.U16At(8), 0);
    EXPECT_EQ(l.U16At(10), 1);
    const std::string ev = std::to_string(w);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"add 0/" + ev, "release 0/" + ev, "add 1/" + ev,
                                                    "interrupt 0 0 0 1 41 256", "release 1/" + ev}));
}

TEST_F(LandWagons, TheCarriageAtTheGateAndAtTheOfficeShortensTheWaits) {
    from->stock[kBeer] = 200;
    const uint16_t w = Wagon(0, 1, kBeer, 1);
    ASSERT_TRUE(Step(w));
    // The carriage reached the gate: the wagon leaves on its next run.
    Ev(w).SetU8At(wagon::kCountdown, 255);
    ASSERT_TRUE(Step(w));
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kOnRoad);
    ASSERT_TRUE(Step(w)); // the road
    ASSERT_TRUE(Step(w)); // arrival
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kEntering);
    // The carriage reached the office: unloading follows four ticks on.
    Ev(w).SetU8At(wagon::kCountdown, 0);
    const uint32_t at = Ev(w).dueTick;
    ASSERT_TRUE(Step(w));
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kUnloading);
    EXPECT_EQ(Ev(w).dueTick, at + 4);
    EXPECT_FALSE(Step(w));
    EXPECT_EQ(to->stock[kBeer], 200);
}

TEST_F(LandWagons, AClosedOriginTurnsTheWagonBackIntoItsOwnOffice) {
    from->stock[kGrain] = 6000;
    const uint16_t w = Wagon(0, 1, kGrain, 3);
    ASSERT_TRUE(Step(w));
    EXPECT_EQ(from->stock[kGrain], 0);
    state.world.GetTown(0)->situation |= TownSituation::kSiege;
    ASSERT_TRUE(Step(w));
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kEntering);
    EXPECT_EQ(Ev(w).U8At(wagon::kDestination), 0);
    EXPECT_EQ(NewestLetter()->type, kLetterWagonTurnedBack);
    EXPECT_EQ(NewestLetter()->key, 0);
    RunToEnd(w);
    // Back in the same office, without the arrival letter; the cost stays paid.
    EXPECT_EQ(from->stock[kGrain], 6000);
    EXPECT_EQ(to->stock[kGrain], 0);
    EXPECT_EQ(LetterTypes(), (std::vector<uint8_t>{kLetterWagonTurnedBack}));
    EXPECT_EQ(state.world.GetMerchant(0)->cash, 100000 - 300);
}

TEST_F(LandWagons, RobbersTakeTheirShareOfTheCargo) {
    struct Case {
        uint8_t share;
        uint16_t amount, kept;
    } cases[] = {{10, 25, 23}, {0, 25, 25}, {50, 7, 4}, {127, 25, 0}};
    for (const Case& c : cases) {
        const uint16_t w = Wagon(0, 1, kBeer, c.amount, static_cast<uint8_t>(wagon::kTold | c.share << 1));
        Ev(w).SetU8At(wagon::kStage, wagon::kArriving);
        ASSERT_TRUE(Step(w));
        EXPECT_EQ(Ev(w).U16At(wagon::kAmount), c.kept) << int(c.share);
        EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kEntering);
        EXPECT_EQ(c.share != 0, NewestLetter() && NewestLetter()->type == kLetterWagonRobbed) << int(c.share);
        state.letters.Clear();
        state.events.Clear();
    }
}

TEST_F(LandWagons, AWagonShutOutAtBothEndsBreaksUp) {
    from->stock[kGrain] = 2000;
    const uint16_t w = Wagon(0, 1, kGrain, 1);
    ASSERT_TRUE(Step(w));
    Ev(w).SetU8At(wagon::kStage, wagon::kArriving);
    state.world.GetTown(1)->situation |= TownSituation::kSiege;
    ASSERT_TRUE(Step(w));
    // Turned back at the destination: the towns swap and it drives home.
    EXPECT_EQ(NewestLetter()->type, kLetterWagonTurnedBack);
    EXPECT_EQ(NewestLetter()->key, 1);
    EXPECT_EQ(Ev(w).U8At(wagon::kOrigin), 1);
    EXPECT_EQ(Ev(w).U8At(wagon::kDestination), 0);
    EXPECT_EQ(Ev(w).U8At(wagon::kStage), wagon::kOnRoadHome);
    const uint32_t at = Ev(w).dueTick;
    ASSERT_TRUE(Step(w));
    EXPECT_EQ(Ev(w).dueTick, at + 512);
    // Home is closed too: the wagon breaks up and the grain is gone.
    state.world.GetTown(0)->situation |= TownSituation::kSiege;
    EXPECT_FALSE(Step(w));
    EXPECT_EQ(NewestLetter()->type, kLetterWagonDissolved);
    EXPECT_EQ(NewestLetter()->key, 0);
    EXPECT_EQ(NewestLetter()->U16At(8), 0);
    EXPECT_EQ(from->stock[kGrain] + to->stock[kGrain], 0);
}

TEST_F(LandWagons, AnOwnerNotToldStillMovesGoodsAndMoney) {
    from->stock[kBeer] = 4000;
    const uint16_t w = Wagon(0, 1, kBeer, 20, static_cast<uint8_t>(10 << 1)); // robbed, not told
    RunToEnd(w);
    EXPECT_EQ(to->stock[kBeer], 18 * 200);
    EXPECT_EQ(state.world.GetMerchant(0)->cash, 100000 - 300);
    EXPECT_TRUE(LetterTypes().empty());
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(LandWagons, WithoutAnOfficeAtTheEndTheCargoIsLostSilently) {
    from->stock[kBeer] = 4000;
    const uint16_t w = Wagon(0, 2, kBeer, 20);
    RunToEnd(w);
    EXPECT_EQ(from->stock[kBeer], 0);
    EXPECT_EQ(state.world.FindKontor(0, 2, false), nullptr);
    EXPECT_TRUE(LetterTypes().empty());
    // The owner still hears that the wagon came in.
    EXPECT_EQ(view.calls.back(), "release 2/" + std::to_string(w));
}

// ---- The robbers' rules -------------------------------------------------------

TEST(LandConvoyRules, RobbersStrikeOneTimeInFourPerMissingLevel) {
    for (uint32_t draw = 0; draw < 8; ++draw) {
        EXPECT_FALSE(landconvoy::IsRobbed(draw, 1, 1)) << "the escort asked for";
        EXPECT_FALSE(landconvoy::IsRobbed(draw, 2, 1)) << "a stronger one";
        EXPECT_EQ(landconvoy::IsRobbed(draw, 1, 2), (draw & 3) == 0) << draw;
        EXPECT_EQ(landconvoy::IsRobbed(draw, 0, 2), (draw & 3) < 2) << draw;
    }
}

TEST(LandConvoyRules, RobbersTakeTheDearestGoodsFirstInWholeUnits) {
    constexpr int kSpices = 6, kPelts = 9;
    // A barrel of pelts is worth 676, of spices 280, a load of grain 110.
    landconvoy::GoodAmounts amounts{};
    amounts[kPelts] = 2;
    amounts[kSpices] = 5;
    amounts[kGrain] = 4;
    struct Case {
        uint32_t value;
        uint16_t pelts, spices, grain;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{500, 1, 0, 0}, Case{1000, 2, 0, 0}, Case{2000, 2, 3, 0},
                         Case{2900, 2, 5, 2}, Case{1000000, 2, 5, 4}}) {
        const landconvoy::GoodAmounts lost = landconvoy::RobberyLosses(amounts, c.value);
        EXPECT_EQ(lost[kPelts], c.pelts) << c.value;
        EXPECT_EQ(lost[kSpices], c.spices) << c.value;
        EXPECT_EQ(lost[kGrain], c.grain) << c.value;
        for (size_t g = 0; g < lost.size(); ++g) EXPECT_LE(lost[g], amounts[g]) << c.value;
    }
}

} // namespace
