// The town tavern: who sits there from day to day, what a merchant finds,
// the arms dealer's prices, the travelling trader's offer, the supply
// contracts and the captains waiting for a ship.
#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/Tavern.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace velmora;

namespace {

constexpr uint32_t kStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;

// `towns` towns and four merchants of town 0: 0 human, 1..3 computer
// merchants; every town open for trade.
std::unique_ptr<CGameState> TavernWorld(int towns = 2) {
    auto state = std::make_unique<CGameState>();
    CWorld& w = state->world;
    w.Clear(kStart);
    for (int i = 0; i < towns; ++i) w.AppendTown(static_cast<uint8_t>(i), 0, state->names);
    for (int m = 0; m < 4; ++m) w.AddMerchant(0, m == 0 ? 0 : 1, 3, 4);
    w.FinishSetup(0);
    w.setupPhase = 0;
    w.UpdateDate();
    state->ships.Clear(0, 3);
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        CTown& town = *w.GetTown(t);
        town.buildingFlags |= TownBuildings::kMarketOpen;
        for (auto& th : town.thresholds) th = {10000, 20000, 30000, 40000};
        town.citizens = {100, 300, 600, 200};
        town.population = 1200;
        town.stock.fill(2000);
    }
    return state;
}

void AddOffices(CGameState& state, uint8_t town, int count) {
    for (int m = 1; m <= count; ++m) state.world.FindKontor(static_cast<uint16_t>(m), town, true);
}

uint16_t ShipInPort(CGameState& state, uint16_t owner, uint8_t town, int32_t capacity) {
    uint16_t index = 0xFFFF;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, town, ShipKind::InPort);
    if (!s) return index;
    s->owner = static_cast<uint8_t>(owner);
    s->town = town;
    s->capacity = capacity;
    return index;
}

} // namespace

TEST(Tavern, TheThiefComesWithTheBeggarsAndOnlyWhereThreeOfficesAre) {
    auto state = TavernWorld();
    CTown& town = *state->world.GetTown(0);
    town.citizens = {2000, 3000, 3000, 2000};
    town.population = 10000;
    town.guards[0] = 1;
    // g = 2000 x 0.01 + 1 - 500 / 10000 = 20.95; h = g / 30.
    const double h = 20.95 / 30;

    AddOffices(*state, 0, 2);
    for (uint8_t d = 1; d <= 31; ++d) {
        state->world.day = d;
        UpdateTavern(*state, town);
        EXPECT_EQ(town.thief, 0) << "two offices, day " << int(d);
        for (uint16_t m = 0; m < 4; ++m) EXPECT_FALSE(IsThiefAvailable(*state, town, m));
    }

    AddOffices(*state, 0, 3);
    int present = 0;
    for (uint8_t d = 1; d <= 31; ++d) {
        state->world.day = d;
        UpdateTavern(*state, town);
        const double v = d * h;
        const bool expected = v - std::floor(v) < h;
        EXPECT_EQ(town.thief, expected ? 255 : 0) << "day " << int(d);
        EXPECT_EQ(IsThiefAvailable(*state, town, 0), expected) << "day " << int(d);
        present += expected;
    }
    EXPECT_GT(present, 0);
    EXPECT_LT(present, 31);

    // Enough beggars make him sure; a town without people has none; a
    // thief engaged by a merchant stays his.
    struct Case {
        int32_t beggars, population;
        uint8_t thief, expected;
    } cases[] = {{3000, 10000, 0, 255}, {2900, 0, 255, 0}, {2000, 10000, 2, 2}};
    for (const Case& c : cases) {
        town.citizens[3] = c.beggars;
        town.population = c.population;
        town.thief = c.thief;
        state->world.day = 2;
        UpdateTavern(*state, town);
        EXPECT_EQ(town.thief, c.expected) << c.beggars << " beggars, " << c.population << " people";
    }
    EXPECT_TRUE(IsThiefAvailable(*state, town, 2));
    EXPECT_FALSE(IsThiefAvailable(*state, town, 1));
}

TEST(Tavern, TravellerBeerAndTraderComeAndGo) {
    auto state = TavernWorld();
    CWorld& w = state->world;
    CTown& town = *w.GetTown(0);
    const uint32_t nine = 9 * kTicksPerDay;
    struct Case {
        uint8_t traveller;
        uint32_t deadline;
        uint8_t expected;
    } cases[] = {{255, w.tick + nine - 1, 0}, {255, w.tick + nine, 255}, {2, w.tick + 1, 2}, {0, w.tick + nine, 0}};
    for (const Case& c : cases) {
        town.traveller = c.traveller;
        town.travellerTick = c.deadline;
        UpdateTavern(*state, town);
        EXPECT_EQ(town.traveller, c.expected) << int(c.traveller) << " due in " << c.deadline - w.tick;
    }
    town.traveller = 2;
    EXPECT_TRUE(IsTravellerAvailable(town, 2));
    EXPECT_FALSE(IsTravellerAvailable(town, 1));
    town.traveller = 255;
    EXPECT_TRUE(IsTravellerAvailable(town, 1));
    town.traveller = 0;
    EXPECT_FALSE(IsTravellerAvailable(town, 0));

    // Days without beer count up to 9 and back down to 0.
    town.beerShortDays = 0;
    town.stock[3] = 0;
    for (int d = 1; d <= 12; ++d) {
        UpdateTavern(*state, town);
        EXPECT_EQ(town.beerShortDays, std::min(d, 9)) << "dry day " << d;
    }
    town.stock[3] = 200;
    for (int d = 1; d <= 11; ++d) {
        UpdateTavern(*state, town);
        EXPECT_EQ(town.beerShortDays, std::max(9 - d, 0)) << "day " << d << " with beer";
    }

    // The trader comes when (town + day) XOR the poor has its low bits clear
    // and the market is open; a trader engaged stays.
    town.citizens[2] = 600;
    for (uint8_t d = 1; d <= 8; ++d) {
        w.day = d;
        UpdateTavern(*state, town);
        EXPECT_EQ(town.trader, ((d ^ 600) & 3) == 0 ? 255 : 0) << "day " << int(d);
    }
    town.buildingFlags &= ~TownBuildings::kMarketOpen;
    w.day = 4;
    UpdateTavern(*state, town);
    EXPECT_EQ(town.trader, 0);
    town.trader = 3;
    UpdateTavern(*state, town);
    EXPECT_EQ(town.trader, 3);
}

TEST(Tavern, TheTraderOffersTheLargestSurplus) {
    auto state = TavernWorld();
    CWorld& w = state->world;
    CTown& town = *w.GetTown(0);
    town.trader = 255;
    // Nothing above the second threshold + 40,000: no offer.
    town.stock[0] = 20000 + 40000;
    EXPECT_FALSE(BuildTraderOffer(*state, town, 0).has_value());
    EXPECT_FALSE(HasTraderOffer(town, 0));
    // Salt (good 4) lies outside his goods.
    town.stock[4] = 500000;
    EXPECT_FALSE(BuildTraderOffer(*state, town, 0).has_value());

    // Grain 100,000 above: the town sells 30,000, 15 loads, at the mean of
    // what the market pays and asks for them.
    town.stock[0] = 20000 + 40000 + 100000;
    town.stock[3] = 20000 + 40000 + 99999;
    ASSERT_TRUE(HasTraderOffer(town, 0));
    auto offer = BuildTraderOffer(*state, town, 0);
    ASSERT_TRUE(offer.has_value());
    const MarketGood grain = CPriceModel::MarketOf(town, 0);
    const int64_t mean =
        (int64_t{state->prices.GetSaleRevenue(0, grain, 30000)} + state->prices.GetPurchaseCost(0, grain, 30000)) / 2;
    EXPECT_EQ(offer->good, 0);
    EXPECT_EQ(offer->units, 15);
    EXPECT_EQ(offer->seller, 0) << "the town sells";
    EXPECT_EQ(offer->buyer, 0);
    EXPECT_EQ(offer->price, static_cast<uint32_t>(mean));
    EXPECT_EQ(offer->tick, w.tick);
    EXPECT_EQ(offer->destination, 0xFFFF);
    EXPECT_EQ(offer->town, town.index);

    // Ships in port: a merchant of this town, a computer merchant of
    // another town without the flag, then one with it: the last sells, up
    // to his ship's hold.
    w.GetMerchant(1)->homeTown = 0;
    w.GetMerchant(1)->computerFlags = 0x5;
    w.GetMerchant(2)->homeTown = 1;
    w.GetMerchant(2)->computerFlags = 0x1;
    w.GetMerchant(3)->homeTown = 1;
    w.GetMerchant(3)->computerFlags = 0x5;
    ShipInPort(*state, 3, 1, 90000); // lies in the other town
    ShipInPort(*state, 3, 0, 9000);
    ShipInPort(*state, 2, 0, 90000);
    ShipInPort(*state, 1, 0, 90000);
    struct Case {
        int32_t capacity;
        uint16_t units;
    } cases[] = {{9000, 4}, {1000, 1}, {400000, 70}};
    for (const Case& c : cases) {
        state->ships.GetShip(1)->capacity = c.capacity;
        offer = BuildTraderOffer(*state, town, 0);
        ASSERT_TRUE(offer.has_value());
        EXPECT_EQ(offer->seller, 3) << c.capacity;
        EXPECT_EQ(offer->units, c.units) << c.capacity << ": at most the hold, and at most the stock above T1";
    }

    // A trader engaged by another merchant offers nothing to this one.
    town.trader = 2;
    EXPECT_FALSE(HasTraderOffer(town, 0));
    EXPECT_TRUE(HasTraderOffer(town, 2));
    town.trader = 0;
    EXPECT_FALSE(HasTraderOffer(town, 0));
}

TEST(Tavern, TheArmsDealerPricesFallWithStockAndAmount) {
    auto state = TavernWorld();
    CTown& town = *state->world.GetTown(0);
    town.stock[20] = 9;
    EXPECT_EQ(town.GetWeaponSellPrice(0, 10), 0) << "nine swords: nothing to sell";

    // Swords and bows; a large town scales by population / 10, a small one
    // by 50.
    const int32_t owned[4] = {30, 30, 0, 0};
    town.stock[22] = town.stock[23] = 0;
    struct Case {
        int32_t population, swords, bows;
        uint32_t mode;
        int32_t swordSell, swordBuy, bowSell, bowBuy;
    } cases[] = {
        {10000, 1000, 1000, 0, 102, 100, 81, 80},
        {10000, 1000, 1000, 1, 107, 98, 85, 79},
        {10000, 1000, 1000, 2, 163, 80, 130, 64},
        {10000, 1000, 1000, 3, 225, 88, 180, 71},
        {400, 20, 20, 0, 275, 140, 220, 112},
        {400, 20, 20, 2, 300, 60, 240, 48},
        {400, 1000, 20, 3, 70, 60, 240, 48},
    };
    for (const Case& c : cases) {
        town.population = c.population;
        town.stock[20] = c.swords;
        town.stock[21] = c.bows;
        int32_t available[4], sell[4], buy[4];
        town.GetArmsDealerPrices(c.mode, available, sell, buy, owned);
        const std::string what = std::to_string(c.population) + " people, mode " + std::to_string(c.mode);
        EXPECT_EQ(available[0], c.swords / 10) << what;
        EXPECT_EQ(sell[0], c.swordSell) << what;
        EXPECT_EQ(buy[0], c.swordBuy) << what;
        EXPECT_EQ(sell[1], c.bowSell) << what;
        EXPECT_EQ(buy[1], c.bowBuy) << what;
        EXPECT_EQ(sell[2], 0) << what << ": no crossbows";
    }
    EXPECT_EQ(town.GetWeaponBuyPrice(0, 0), 0);
    // A stock too large for 32-bit products still prices at the floor.
    town.stock[20] = 2000000000;
    EXPECT_EQ(town.GetWeaponSellPrice(0, 10), 70);
    EXPECT_EQ(town.GetWeaponBuyPrice(0, 10), 60);

    struct Take {
        int32_t stock, amount, taken;
    } takes[] = {{35, 50, 30}, {100, 40, 40}, {5, 10, 0}, {100, -20, 0}};
    for (const Take& t : takes) {
        town.stock[22] = t.stock;
        int32_t amount = t.amount;
        town.TakeWeapons(2, amount);
        EXPECT_EQ(amount, t.taken) << t.stock << " in stock, " << t.amount << " asked";
        EXPECT_EQ(town.stock[22], t.stock - t.taken);
    }
}

TEST(Tavern, TheArmsDealerHidesWhileTheSmithsWork) {
    auto state = TavernWorld();
    CTown& town = *state->world.GetTown(0);
    struct Case {
        uint16_t smiths;
        bool siege;
        int32_t muskets;
        uint8_t dealer;
        bool forMerchant1, forMerchant2;
    } cases[] = {
        {5, false, 0, 255, false, false}, {5, false, 0, 1, true, false},  {5, false, 10, 255, true, true},
        {0, false, 0, 255, true, true},   {5, true, 0, 255, true, true},  {0, false, 0, 2, false, true},
        {0, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        town.production[3].workers = c.smiths;
        town.situation = c.siege ? TownSituation::kSiege : 0;
        town.stock[20] = town.stock[21] = town.stock[22] = 0;
        town.stock[23] = c.muskets;
        town.armsDealer = c.dealer;
        EXPECT_EQ(HasArmsDealer(town, 1), c.forMerchant1) << int(c.dealer) << " smiths " << c.smiths;
        EXPECT_EQ(HasArmsDealer(town, 2), c.forMerchant2) << int(c.dealer) << " smiths " << c.smiths;
    }
}

TEST(Tavern, SupplyContractsAreFoundOrOfferedBlank) {
    auto state = TavernWorld();
    CTown& town = *state->world.GetTown(1);
    const uint16_t index = state->events.ScheduleIndex(kStart + 100);
    CEvent& ev = *state->events.GetEvent(index);
    ev.type = EREIGNIS_LIEFERUNG;
    for (size_t i = 0; i < ev.params.size(); ++i) ev.params[i] = static_cast<uint8_t>(0x40 + i);
    ev.SetU8At(22, 2);
    town.supplyEvents = {0xFFFF, index};

    EXPECT_TRUE(HasSupplyContractFor(*state, town, 2));
    EXPECT_FALSE(HasSupplyContractFor(*state, town, 1));
    SupplyContract out{};
    EXPECT_EQ(GetSupplyContract(*state, town, 2, out), index);
    EXPECT_EQ(out, ev.params);

    EXPECT_EQ(GetSupplyContract(*state, town, 1, out), 0xFFFF);
    const uint32_t due = state->world.tick + kTicksPerYear;
    const SupplyContract blank = {1, 0, 0, 0, uint8_t(due), uint8_t(due >> 8), uint8_t(due >> 16), uint8_t(due >> 24),
                                  0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(out, blank);

    // An index that no longer names a supply event is no contract.
    ev.type = EREIGNIS_STADTFEST;
    EXPECT_FALSE(HasSupplyContractFor(*state, town, 2));
    town.supplyEvents = {0xFFF0, 0xFFFF};
    EXPECT_FALSE(HasSupplyContractFor(*state, town, 2));
}

TEST(Tavern, CaptainsWaitForAShipAndLeaveWithOne) {
    auto state = TavernWorld();
    CTown& town = *state->world.GetTown(0);
    town.AddTavernCaptain(state->world, state->ships, false);
    const uint16_t captain = town.tavernPersons;
    ASSERT_NE(captain, 0xFFFF);
    const CCaptain& c = *state->ships.GetPerson(captain);
    EXPECT_FALSE(c.IsPirate());
    EXPECT_EQ(c.wage, (c.skills[0] + c.skills[1] + c.skills[2]) / 50 + c.kind % 11 + 10) << "a captain asks a wage";

    // A pirate whose draw makes him one, at the head of the list.
    uint16_t pirate = 0xFFFF;
    for (int i = 0; i < 20 && pirate == 0xFFFF; ++i) {
        town.AddTavernCaptain(state->world, state->ships, true);
        if (state->ships.GetPerson(town.tavernPersons)->IsPirate()) pirate = town.tavernPersons;
    }
    ASSERT_NE(pirate, 0xFFFF);
    EXPECT_EQ(town.FindTavernPirate(state->ships, 0), pirate);
    EXPECT_EQ(town.FindTavernCaptain(state->ships, 0), captain);

    // A second captain reserved for merchant 2 goes to him first.
    town.AddTavernCaptain(state->world, state->ships, false);
    const uint16_t reserved = town.tavernPersons;
    state->ships.GetPerson(reserved)->reservedFor = 2;
    EXPECT_EQ(town.FindTavernCaptain(state->ships, 2), reserved);
    EXPECT_EQ(town.FindTavernCaptain(state->ships, 1), captain);

    // A computer merchant's ship takes the free captain, who leaves the
    // tavern; the next ship finds no free captain left.
    const uint16_t first = ShipInPort(*state, 1, 0, 20000);
    const uint16_t second = ShipInPort(*state, 3, 0, 20000);
    HireTavernCaptain(*state, first);
    EXPECT_EQ(state->ships.GetShip(first)->captain, captain);
    EXPECT_EQ(town.FindTavernCaptain(state->ships, 1), 0xFFFF);
    EXPECT_FALSE(town.RemoveTavernPerson(state->ships, captain)) << "no longer a guest";
    HireTavernCaptain(*state, second);
    EXPECT_EQ(state->ships.GetShip(second)->captain, 0xFFFF);
    EXPECT_EQ(town.FindTavernCaptain(state->ships, 2), reserved);
    HireTavernCaptain(*state, 0xFFF0); // no such ship
}

namespace {

// Forty towns of all sizes, some with offices, some dry; their tavern days
// for `days` days.
void FortyTaverns(CGameState& state) {
    CWorld& w = state.world;
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        CTown& town = *w.GetTown(t);
        town.citizens = {int32_t(50 + t * 7), int32_t(300 + t * 31), int32_t(500 + t * 53), int32_t(100 + t * 97)};
        town.population = town.citizens[0] + town.citizens[1] + town.citizens[2] + town.citizens[3];
        town.guards[0] = static_cast<uint8_t>(t % 4);
        town.stock[3] = t % 5 == 0 ? 0 : 400;
        town.travellerTick = w.tick + t * 3 * kTicksPerDay;
        town.traveller = 255;
        if (t % 3 == 0) AddOffices(state, static_cast<uint8_t>(t), 3);
    }
}

void RunTavernDays(CGameState& state, int days) {
    CWorld& w = state.world;
    for (int d = 0; d < days; ++d) {
        w.tick += kTicksPerDay;
        w.UpdateDate();
        for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
            CTown& town = *w.GetTown(t);
            // The beer runs dry and comes back in spells.
            if ((w.tick / kTicksPerDay + t) % 17 == 0) town.stock[3] = town.stock[3] > 0 ? 0 : 400;
            UpdateTavern(state, town);
        }
    }
}

} // namespace

TEST(Tavern, AYearOfTavernDaysRunsTheSameEveryTimeAndAcrossASave) {
    auto run = [](int days) {
        auto state = TavernWorld(40);
        FortyTaverns(*state);
        RunTavernDays(*state, days);
        return state;
    };
    auto year = run(365);
    const uint64_t first = test::HashState(*year);
    EXPECT_EQ(test::HashState(*run(365)), first);

    // Half a year, saved and loaded, then the rest: the year's state. (The
    // session seeds its generator afresh at a load, so the game's records
    // are compared, not the generator.)
    auto half = run(182);
    ByteWriter saved;
    TestSession().SaveGameState(*half, saved);
    auto loaded = std::make_unique<CGameState>();
    ByteReader r(saved.Data());
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    RunTavernDays(*loaded, 183);
    loaded->rand = year->rand;
    EXPECT_EQ(test::HashState(*loaded), first);
}
