// A year of tavern dealings in eight towns: land wagons between offices,
// hired burglars and office thieves, accusations tried with and without
// bribes, travellers aboard ships and supply contracts. The same start gives
// the same year, and a game saved and loaded halfway runs on to the state
// the unbroken game reaches.

#include "TownDayKit.h"

#include "common/ByteStream.h"
#include "kit/SmallGame.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/Burglary.h"
#include "rules/LandWagons.h"
#include "rules/Tick.h"
#include "rules/Travellers.h"
#include "rules/Trials.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/Kontor.h"
#include "world/LetterPool.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/Statistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kDealingTowns = 8;
constexpr int kDealingMerchants = 5;
constexpr uint32_t kDealingHalfYear = 180 * kTicksPerDay;

void FreshDealingsGame() {
    TestSession().Reset();
    TestSession().OpenLocalGame(kSessionSingle);
    TestSession().ResetGameState();
    TestState().settings = CGameSettings{};
    TestState().rand = CRand{};
    TestState().prices = CPriceModel{};
    TestState().statistics.Clear();
    TestState().jobRequests.Clear();
}

CEvent& AddDealing(CGameState& state, uint16_t type, uint32_t due) {
    CEvent& ev = *state.events.Schedule(due);
    ev.type = type;
    ev.params = {};
    return ev;
}

// Eight towns (3 and 4 joined by a land route, 5 under siege), the human
// with offices in 3 and 4, four computer merchants with an office each, and
// a year of dealings
// scheduled as the tavern's and stables' commands would.
void MakeDealingsYear(CGameState& state) {
    MakeTownWorld(state, kDealingTowns, kDealingMerchants);
    CWorld& world = state.world;
    state.ships.Clear(0, 3);
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) world.GetTown(t)->councilMarks.fill(trial::kNoMark);
    // Two of the councillors of town 3 took the human's money.
    world.GetTown(3)->councilMarks[0] = 0;
    world.GetTown(3)->councilMarks[2] = 0;
    for (uint8_t t : {3, 4}) {
        CKontor& office = *world.FindKontor(0, t, true);
        office.capacity = 2050;
        office.stock[3] = 400 * 200;
        office.stock[0] = 100 * 2000;
        office.avgPrice[3] = 0.3f;
        office.avgPrice[0] = 0.06f;
    }
    world.GetTown(5)->situation |= TownSituation::kSiege;
    world.GetMerchant(0)->companyValue = 800000;
    world.GetMerchant(2)->companyValue = 3000000;
    // A ship of the human and one of a computer merchant, lying in port.
    const uint16_t ships[2] = {AddFleetShip(state, 0, 4, "", kShipIdle), AddFleetShip(state, 2, 6, "", kShipIdle)};
    for (uint16_t s : ships) {
        CShip* ship = state.ships.GetShip(s);
        ASSERT_NE(ship, nullptr);
        // Unnamed: the session's name lists, which a save does not carry,
        // have no say in the round trip.
        std::memset(ship->name, 0, sizeof ship->name);
        ship->travellers = 2;
    }

    const uint32_t today = world.tick & ~0xFFu;
    for (uint32_t d = 1; d < 360; d += 9) {
        const uint32_t at = today + d * kTicksPerDay + (d * 37) % 200;
        const uint8_t k = static_cast<uint8_t>(d % 5);
        // A wagon either way between the human's offices; some are robbed,
        // some travel untold, one town now and then closed by a siege.
        CEvent& w = AddDealing(state, EREIGNIS_GEBURTSTAG, at);
        w.SetU8At(wagon::kOrigin, d % 2 ? 3 : 4);
        w.SetU8At(wagon::kDestination, d % 2 ? 4 : 3);
        w.SetU8At(wagon::kOwner, 0);
        w.SetU8At(wagon::kNotice, static_cast<uint8_t>((k == 4 ? 0 : 1) | (k == 2 ? 20 << 1 : 0)));
        w.SetU16At(wagon::kCost, 250);
        w.SetU16At(wagon::kAmount, static_cast<uint16_t>(5 + k));
        w.SetU8At(wagon::kGood, k == 3 ? 0 : 3);
        // Every fifth wagon is sent to the besieged town 5 and turns back.
        if (k == 1) w.SetU8At(wagon::kDestination, 5);

        // A burglar, hired by one merchant against another's office.
        CEvent& b = AddDealing(state, EREIGNIS_EINBRECHER, at + 40);
        b.SetU16At(burglary::kDraw, static_cast<uint16_t>(d * 2654435761u >> 7));
        b.SetU8At(burglary::kClient, static_cast<uint8_t>(d % kDealingMerchants));
        b.SetU8At(burglary::kVictim, static_cast<uint8_t>((d + 1) % kDealingMerchants));
        b.SetU8At(burglary::kTown, static_cast<uint8_t>(d % 2 ? 3 : (((d + 1) % kDealingMerchants) * 11) % kDealingTowns));

        // Thieves in one of the human's offices.
        CEvent& th = AddDealing(state, EREIGNIS_NORMALEINBRUCH, at + 90);
        for (size_t i = 0; i < 6; ++i) {
            th.SetU8At(theft::kGoods + i, static_cast<uint8_t>(i < 2 ? 3 * i : 255));
            th.SetU8At(theft::kAmounts + i, static_cast<uint8_t>(2 + k));
        }
        th.SetU8At(theft::kOwner, 0);
        th.SetU8At(theft::kTown, d % 2 ? 3 : 4);

        // An accusation of some kind against a merchant.
        CEvent& a = AddDealing(state, EREIGNIS_ANKLAGE, at + 120);
        a.SetU8At(trial::kAccused, static_cast<uint8_t>(d % 3));
        a.SetU8At(trial::kSecondTown, static_cast<uint8_t>(d % kDealingTowns));
        a.SetU8At(trial::kPlaintiff, static_cast<uint8_t>((d + 2) % kDealingMerchants));
        a.SetU8At(trial::kCourtTown, static_cast<uint8_t>(d % 3 == 0 ? 3 : (d * 5) % kDealingTowns));
        a.SetU32At(trial::kOffenceTick, at);
        a.SetU8At(trial::kKind, static_cast<uint8_t>(d % 16));

        // A traveller aboard one of the ships, and a town's supply contract.
        CEvent& tr = AddDealing(state, EREIGNIS_REISENDER, at + 150);
        tr.SetU16At(traveller::kShip, ships[d % 2]);
        tr.SetU8At(traveller::kFrom, 1);
        tr.SetU8At(traveller::kTo, static_cast<uint8_t>(d % 3 ? 4 : 6));
        tr.SetU16At(traveller::kFare, static_cast<uint16_t>(300 + d));
        tr.SetU32At(traveller::kDeadline, at + 150 - (d % 7) * 200);
        CEvent& c = AddDealing(state, EREIGNIS_LIEFERUNG, at + 200);
        c.SetU8At(contract::kTown, static_cast<uint8_t>(d % kDealingTowns));
        c.SetU8At(contract::kGood, static_cast<uint8_t>(d % 20));
        c.SetU16At(contract::kMissing, static_cast<uint16_t>(d % 3 == 0 ? 2 : 0));
        c.SetU16At(contract::kUnits, 4);
        c.SetU16At(contract::kPrice, 120);
        c.SetU8At(contract::kContractor, static_cast<uint8_t>(d % kDealingMerchants));
        c.SetU8At(contract::kPaid, static_cast<uint8_t>(d % 2));
    }
}

uint64_t RunDealingsYear() {
    FreshDealingsGame();
    MakeDealingsYear(TestState());
    AdvanceTime(TestState(), TestState().world.tick + kTicksPerYear);
    return HashState(TestState());
}

// The session's game emptied again, so that later tests start from nothing.
void EndDealingsGame() {
    FreshDealingsGame();
    TestState().ships.Clear();
    TestState().world.Clear(0);
}

int LettersOfType(const CGameState& state, int owner, uint8_t type) {
    int n = 0;
    for (uint16_t i : state.letters.ListOf(owner)) n += state.letters.GetLetter(i)->type == type;
    return n;
}

TEST(TavernDealingsYear, TheSameStartGivesTheSameYear) {
    const uint64_t first = RunDealingsYear();
    EXPECT_EQ(RunDealingsYear(), first);
    // The year's dealings reached the human: wagons came in, thieves and
    // burglars struck, courts judged him, travellers paid.
    const CGameState& state = TestState();
    EXPECT_GT(LettersOfType(state, 0, kLetterWagonArrived), 0);
    EXPECT_GT(LettersOfType(state, 0, kLetterWagonTurnedBack), 0);
    EXPECT_GT(LettersOfType(state, 0, kLetterOfficeRobbed), 0);
    EXPECT_GT(LettersOfType(state, 0, kLetterVerdict) + LettersOfType(state, 0, kLetterAcquitted), 0);
    EXPECT_GT(LettersOfType(state, 0, kLetterTravellerLeft), 0);
    EndDealingsGame();
}

TEST(TavernDealingsYear, AGameSavedHalfwayRunsOnToTheSameState) {
    FreshDealingsGame();
    CGameState& state = TestState();
    MakeDealingsYear(state);
    const uint32_t end = state.world.tick + kTicksPerYear;
    AdvanceTime(state, state.world.tick + kDealingHalfYear);
    // The same seat as the session's game: the host's decisions run alike.
    auto loaded = ReloadedGame(state);
    ASSERT_NE(loaded, nullptr);
    // The statistics travel in a file of their own.
    ByteWriter statistics;
    state.statistics.Save(statistics);
    ByteReader sr(statistics.Data());
    std::string error;
    ASSERT_TRUE(loaded->statistics.Load(sr, &error)) << error;
    EXPECT_EQ(HashState(*loaded), HashState(state));
    AdvanceTime(state, end);
    AdvanceTime(*loaded, end);
    EXPECT_TRUE(SavedGameImage(*loaded) == SavedGameImage(state));
    EXPECT_EQ(HashState(*loaded), HashState(state));
    EndDealingsGame();
}

} // namespace
