// The prince's goodwill toward the towns and the dealings with him: the
// daily fall that ends in a siege, the towns that put a siege off, the
// wanted goods and the tribute, presents, sales, standing requests, supply
// contracts from offer to settlement, the plunder, and the guard's record
// in the saved game.

#include "kit/CommandRun.h"
#include "kit/Lockstep.h"
#include "kit/Reload.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "../world/TownDayKit.h"
#include "battles/TownGuard.h"
#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/Tick.h"
#include "rules/TownGuardDay.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using C = CGameCommand;

// Goods are indexes into the stock, cargo and base price arrays. Beer, spices, tools and pitch are
// counted in barrels of 200 stock units, timber and grain in loads of 2000, so a test that sets a
// stock multiplies by one or the other.
constexpr int kBeer = 3;
constexpr int kSpices = 6;
constexpr int kTimber = 11;
constexpr int kTools = 12;
constexpr int kPitch = 15;
constexpr int kGrain = 0;
constexpr int kSwords = 20;
constexpr uint16_t kHuman = 0;
// Day 2 of a year: no month's first, no serving day, no tribute week.
constexpr uint32_t kStart = 1300 * kTicksPerYear + 1 * kTicksPerDay;

// Towns 0..3 in region 0, 4..7 in region 1; merchant 0 (human) lives in
// town 0; the others are computer merchants.
std::unique_ptr<CGameState> PrinceWorld(int towns = 8, int32_t slot = 0) {
    // The slot decides which side of a network game the state plays: with 0 it acts as the host
    // and may send commands, with another slot it is a client that waits for them.
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    MakeTownWorld(*state, towns, 3, kStart);
    // The region split is fixed at town 4, so in a world of forty towns all from 4 on share region
    // 1. Tests about neighbours rely on towns 0 to 3 being a region of their own.
    for (int t = 0; t < towns; ++t) state->townTable.Edit(static_cast<uint8_t>(t)).region = t < 4 ? 0 : 1;
    // Activity 1 is the normal prince. Tests that need the gentle or the hard one write 0 or 2
    // over it.
    state->settings.princeActivity = 1;
    state->world.GetMerchant(kHuman)->homeTown = 0;
    return state;
}

void Walls(CTown& t, int defences) {
    // The flag and the buildings are separate conditions of a siege, so this helper sets both. It
    // sets the flag even for zero defences; a test that wants a town without walls has to clear it
    // afterwards.
    t.buildingFlags |= kSiegeWallsFlag;
    // The items alternate between kinds 56 and 55, beginning with 56, so the count of defences is
    // shown to take both kinds.
    for (int i = 0; i < defences; ++i) AddTownItem(t, t.defenceHead, i % 2 ? 55 : 56, kTownOwner);
}

C From(C cmd, int32_t slot) {
    cmd.sender = slot;
    return cmd;
}

std::vector<CLetter> LettersOf(const CGameState& s, int owner) {
    // The letters are copied out of the pool, so a test can still read them after later commands
    // have changed the pool.
    std::vector<CLetter> out;
    for (uint16_t i : s.letters.ListOf(owner)) out.push_back(*s.letters.GetLetter(i));
    return out;
}

TEST(TownGuard, DailyFallGrowsWithTheTownAndTheDifficulty) {
    struct Row {
        int32_t population;
        uint8_t difficulty;
        int32_t fall;
    };
    // The zero and negative populations give 41 like the 800, so a small or empty town never falls
    // below the least rate of its difficulty. The second argument in these rows is a tribute
    // countdown of 0, which stands for a town with a human resident.
    const Row rows[] = {{800, 1, 41}, {10000, 1, 79}, {800, 0, 29}, {10000, 0, 55}, {800, 2, 62}, {10000, 2, 119},
                        {0, 1, 41},   {-5, 1, 41}};
    for (const Row& r : rows)
        EXPECT_EQ(CTownGuard::DailyFall(r.population, 0, r.difficulty), r.fall) << r.population << " " << int(r.difficulty);
    // Without a human resident the prince grows impatient slowly anywhere.
    EXPECT_EQ(CTownGuard::DailyFall(10000, kNoResidentCountdown, 1), 41);
}

TEST(TownGuard, GoodwillRunsOutIntoASiegeOnTheHostOnly) {
    // Goodwill must fall alike on the host and on a client, since both hold the same game; only
    // the sending of the siege command differs.
    for (int32_t slot : {0, 1}) {
        auto s = PrinceWorld(8, slot);
        CTown& t = *s->world.GetTown(2);
        t.population = 800;
        CTownGuard& g = *s->world.GetTownGuard(2);
        g.goodwill = 100;
        g.tributeCountdown = 3;
        std::vector<uint16_t> seen;
        for (int day = 0; day < 3; ++day) {
            TownGuardDailyStep(*s, 2);
            seen.push_back(g.goodwill);
        }
        // A town of 800 loses 41 a day at normal difficulty: 100 - 41 = 59, then 18, and the third
        // day stops at 0 instead of wrapping round in the unsigned 16-bit value.
        EXPECT_EQ(seen, (std::vector<uint16_t>{59, 18, 0})) << "slot " << slot;
        if (slot == 0) {
            ASSERT_EQ(s->outbox.size(), 1u);
            const C& siege = s->outbox.front();
            EXPECT_EQ(siege.id, kStartSiege);
            EXPECT_EQ(siege.a1, 2);
            EXPECT_EQ(siege.a2, 0) << "before 1350 the prince's army is of the first kind";
            // The third argument can be any value of a byte, so only its range is checked and not
            // a fixed number.
            EXPECT_GE(siege.a3, 0);
            EXPECT_LE(siege.a3, 255);
            EXPECT_EQ(siege.a4, 1);
        } else {
            EXPECT_TRUE(s->outbox.empty()) << "a client waits for the host's command";
        }
        // Used up, it stays so: no second siege is asked for.
        s->outbox.clear();
        TownGuardDailyStep(*s, 2);
        EXPECT_EQ(g.goodwill, 0);
        EXPECT_TRUE(s->outbox.empty());
    }
}

TEST(TownGuard, TroubledTownsPutASiegeOff) {
    // Town 2 of region 0 runs out. A town plundered lately counts as
    // troubled: in its own region at once, elsewhere by the difficulty.
    struct Row {
        const char* what;
        uint8_t difficulty;
        std::vector<uint32_t> plundered;
        bool putOff;
    };
    // One troubled town in the region is enough even for the hard prince. Elsewhere the gentle
    // prince needs one, the normal prince is not satisfied with one, and the hard prince needs
    // three, as two still let the siege go ahead.
    const Row rows[] = {
        {"nobody troubled", 1, {}, false},
        {"the town itself", 2, {2}, true},
        {"a neighbour of the region", 2, {0}, true},
        {"one elsewhere, gentle prince", 0, {5}, true},
        {"one elsewhere, normal prince", 1, {5}, false},
        {"two elsewhere, hard prince", 2, {5, 6}, false},
        {"three elsewhere, hard prince", 2, {4, 5, 6}, true},
    };
    for (const Row& r : rows) {
        auto s = PrinceWorld();
        s->settings.princeActivity = r.difficulty;
        // The plunder is dated exactly kTroubledTicks ago, the edge of the span, so the rows also
        // show that the last tick still counts.
        for (uint32_t t : r.plundered) s->world.GetTownGuard(t)->lastPlunder = s->world.tick - kTroubledTicks;
        CTownGuard& g = *s->world.GetTownGuard(2);
        // Ten points are less than the daily fall at every difficulty, the smallest being 29, so a
        // single step brings the decision.
        g.goodwill = 10;
        TownGuardDailyStep(*s, 2);
        // A siege put off leaves goodwill at 1 and not 0. Zero means used up and asks for no
        // further siege, while 1 can run out again on a later day.
        EXPECT_EQ(g.goodwill, r.putOff ? 1 : 0) << r.what;
        EXPECT_EQ(s->outbox.size(), r.putOff ? 0u : 1u) << r.what;
    }
}

TEST(TownGuard, ASiegeNeedsWallsAndThreeDefences) {
    struct Row {
        bool walls;
        int defences;
        bool starts;
    };
    // The second row is the sharp one: two defences and the wall piece added below make three
    // items, yet the siege must not start. Only the third row has both the flag and three real
    // defences.
    for (const Row& r : {Row{false, 5, false}, Row{true, 2, false}, Row{true, 3, true}}) {
        auto s = PrinceWorld();
        CTown& t = *s->world.GetTown(5);
        t.buildingFlags &= ~kSiegeWallsFlag;
        Walls(t, r.defences);
        // Walls has just set the flag whatever the row says, so the row without walls must clear
        // it here, after the call.
        if (!r.walls) t.buildingFlags &= ~kSiegeWallsFlag;
        // Wall pieces are no defence buildings of the count.
        AddTownItem(t, t.defenceHead, kKindWallPiece, kTownOwner);
        // The stance is reset first so that a 2 afterwards can only come from the command; a siege
        // that is not allowed leaves it at 0.
        s->world.GetTownGuard(5)->stance = 0;
        ExecuteCommand(*s, ToCommand(cmd::StartSiege{5, 1, 200, 1}));
        EXPECT_EQ(s->world.GetTownGuard(5)->stance, r.starts ? 2 : 0) << r.walls << " " << r.defences;
    }
    // A loophole still being built counts when the finished ones are few.
    auto s = PrinceWorld();
    CTown& t = *s->world.GetTown(5);
    Walls(t, 2);
    // The item goes into the list of buildings under construction, not the finished ones. Two
    // finished defences and this one make the three a siege needs.
    AddTownItem(t, t.constructionHead, 52, kTownOwner, 10);
    EXPECT_EQ(CountDefenceBuildings(t), 3);
}

TEST(TownGuard, WantedGoodsAreTheTopFourAndNeverWeapons) {
    CTownGuard g;
    g.town = 3;
    // Goods 2 and 8 tie at 700 and the lower index goes first, which gives 5, 2, 8, 9. The 256 of
    // good 1 is large enough to be wanted but comes fifth, and there are only four places.
    std::array<int64_t, kGoodsCount> v{};
    v[kSwords] = 1'000'000; // a caller's weapon value is passed over
    v[5] = 900;
    v[8] = 700;
    v[2] = 700;
    v[9] = 400;
    v[1] = 256;
    v[4] = 255;
    g.ChooseWantedGoods(v);
    EXPECT_EQ(g.wantedGoods, (std::array<uint8_t, 4>{5, 2, 8, 9}));
    EXPECT_EQ(g.wantLevels, (std::array<uint8_t, 4>{1, 1, 1, 1}));
    // Wanted again, a good climbs a level, up to 3; below 256 no good is wanted.
    v[9] = 200;
    v[1] = 100;
    // The levels stood at 1, so three more months would make 4, and the limit holds them at 3.
    // Good 4 with its 255 is now the best after the first three, but it is one short of 256, so
    // the fourth place empties and its level returns to 0.
    for (int month = 0; month < 3; ++month) g.ChooseWantedGoods(v);
    EXPECT_EQ(g.wantedGoods, (std::array<uint8_t, 4>{5, 2, 8, kNoWantedGood}));
    EXPECT_EQ(g.wantLevels, (std::array<uint8_t, 4>{3, 3, 3, 0}));
    // The city gate's pick turns among the level-3 goods with the month.
    EXPECT_EQ(g.PickWantedGood(0), 8); // town 3 + month 0: 1 and 3 divide 3
    // Places are counted from one, and the last level-3 place whose number divides town plus month
    // wins. Here 3 + 1 = 4, which 4 divides as well, but the fourth place is empty, so the pick is
    // place 2, good 2.
    EXPECT_EQ(g.PickWantedGood(1), 2); // 4: 1 and 2 divide
    EXPECT_EQ(g.PickWantedGood(2), 5); // 5: only 1 divides
    // A first choice keeps the best good even below 256.
    CTownGuard fresh;
    // The record has no wanted goods yet, and that is what lets a value of 30 in. The other goods
    // are worth 0 and fill none of the remaining places.
    std::array<int64_t, kGoodsCount> low{};
    low[7] = 30;
    low[kSwords] = 0;
    fresh.ChooseWantedGoods(low);
    EXPECT_EQ(fresh.wantedGoods, (std::array<uint8_t, 4>{7, kNoWantedGood, kNoWantedGood, kNoWantedGood}));
}

TEST(TownGuard, WantedGoodsFromTheWorldsLargeStocksDoNotOverflow) {
    auto s = PrinceWorld(2);
    CWorld& world = s->world;
    // Only two towns exist and both are emptied, so the world totals in the expected values below
    // are just the stocks and uses set here.
    for (uint32_t t = 0; t < 2; ++t) {
        CTown& town = *world.GetTown(t);
        town.stock.fill(0);
        town.consumedToday.fill(0);
        town.demandToday.fill(0);
        town.population = 1000;
    }
    // Spices: 4,000,000 in each town, so the product passes 32 bits while
    // the stock stays below the rescaling mark; its daily use is small.
    world.GetTown(0)->stock[kSpices] = 4'000'000;
    world.GetTown(1)->stock[kSpices] = 4'000'000;
    world.GetTown(0)->consumedToday[kSpices] = 100'000;
    // Pitch lies in quantities past the mark and is rescaled.
    world.GetTown(0)->stock[kPitch] = 200'000'000;
    world.GetTown(0)->consumedToday[kPitch] = 1'000'000;
    // Swords are plentiful but never wanted.
    world.GetTown(1)->stock[kSwords] = 100'000'000;
    // The choice is made for town 0, but it weighs the stocks of both towns: the 8,000,000 spices
    // expected below are the sum of the two.
    ChooseWantedGoods(*s, 0);
    const CTownGuard& g = *world.GetTownGuard(0);
    // Pitch: (200e6 >> 9) * (f) / (1e6 >> 9) / 14 with f = 204 + (200e6 + 1000) % 102.
    const int64_t pitchF = (200'000'000 + 1000) % 102 + 204;
    // In numbers: 200,001,000 mod 102 is 12, so the factor is 216; 390,625 * 216 / 1,953 is
    // 43,202, and a fourteenth of that is 3,085. Each division rounds down, so their order matters
    // to the result.
    const int64_t pitch = (200'000'000 >> 9) * pitchF / (1'000'000 >> 9) / 14;
    const int64_t spiceF = (8'000'000 + 1000) % 102 + 204;
    // Spices are not rescaled: 8,001,000 mod 102 is 18, the factor is 222, and 8,000,000 * 222 /
    // 100,000 / 14 gives 1,268. Pitch with 3,085 therefore comes first.
    const int64_t spices = 8'000'000 * spiceF / 100'000 / 14;
    // Both values must reach 256, because only the very best good may enter a first choice below
    // that mark; otherwise the second place would be empty and the comparison below would mean
    // nothing.
    ASSERT_GT(pitch, 255);
    ASSERT_GT(spices, 255);
    EXPECT_EQ(g.wantedGoods[0], pitch > spices ? kPitch : kSpices);
    EXPECT_EQ(g.wantedGoods[1], pitch > spices ? kSpices : kPitch);
    EXPECT_EQ(std::count(g.wantedGoods.begin(), g.wantedGoods.end(), kSwords), 0);
}

TEST(TownGuard, RaisesStopAtTheTopAndPresentsCount) {
    CTownGuard g;
    g.goodwill = 50000;
    g.RaiseGoodwill(5000);
    g.RaiseGoodwillToTop();
    g.AddGoodsCredit(kBeer, 10);
    EXPECT_EQ(g.goodwill, 50000) << "set above the top, it is never raised";
    g.goodwill = 0x4F00;
    g.RaiseGoodwill(1000);
    EXPECT_EQ(g.goodwill, kGoodwillTop);
    // A penalty takes 410 points, as 1000 to 590 shows, but stops at 1. Goodwill of 0 is kept for
    // a prince whose patience is used up, which the daily step alone brings about in these tests.
    g.goodwill = 300;
    g.LowerGoodwill();
    EXPECT_EQ(g.goodwill, 1);
    g.goodwill = 1000;
    g.LowerGoodwill();
    EXPECT_EQ(g.goodwill, 590);
    // Loads count five times; a thousand barrels' worth fills it.
    g.goodwill = 100;
    // Ten loads count as 50 barrels, and 50 * 512 / 25 is 1,024 points, so goodwill comes to
    // 1,124.
    g.AddGoodsCredit(kGrain, 10);
    EXPECT_EQ(g.goodwill, 100 + 50 * 512 / 25);
    g.AddGoodsCredit(kBeer, 1000);
    EXPECT_EQ(g.goodwill, kGoodwillTop);

    auto s = PrinceWorld();
    CTownGuard& guard = *s->world.GetTownGuard(1);
    CTown& town = *s->world.GetTown(1);
    // Presents are paid from the treasury in the mayor's name, so the human has to be mayor of the
    // town.
    town.mayor = kHuman;
    town.treasury = 1'000'000;
    struct Row {
        uint16_t before;
        int32_t present;
        uint16_t after;
    };
    // A present of 3125 is worth 256 points and one of 1 is worth none. That single coin leaves
    // 3000 as it is but brings 9000 back to 8191, while 50000, above the top, stays untouched by
    // the larger present.
    const Row rows[] = {{1000, 3125, 1256}, {9000, 1, 8191}, {3000, 1, 3000}, {100, 250000, kGoodwillTop},
                        {50000, 3125, 50000}};
    for (const Row& r : rows) {
        guard.goodwill = r.before;
        ExecuteCommand(*s, ToCommand(cmd::GivePresent{1, r.present}));
        EXPECT_EQ(guard.goodwill, r.after) << r.before << " " << r.present;
    }
    // The treasury pays in every row, also in those where goodwill does not rise.
    EXPECT_EQ(town.treasury, 1'000'000 - 3125 - 1 - 1 - 250000 - 3125);
    // A present above what the treasury holds gives what it holds.
    town.treasury = 3125;
    guard.goodwill = 1000;
    ExecuteCommand(*s, ToCommand(cmd::GivePresent{1, 1'000'000}));
    EXPECT_EQ(town.treasury, 0);
    EXPECT_EQ(guard.goodwill, 1256);
    // A negative present, or one from a client who is not the mayor, is no
    // present.
    s->slotMerchant.fill(kNoSlotMerchant);
    // Slot 1 plays merchant 1, who is not the mayor. The 5000 in the treasury would cover 3125, so
    // want of money cannot be the reason for the refusal.
    s->slotMerchant[1] = 1;
    town.treasury = 5000;
    for (C c : {From(ToCommand(cmd::GivePresent{1, -3125}), 0), From(ToCommand(cmd::GivePresent{1, 3125}), 1)})
        EXPECT_FALSE(GameCommandTable().Accepts(*s, c));
}

TEST(TownGuard, TheEmissaryPaysTheGoodsWorthTurnedByTownAndMonth) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) world.GetTownGuard(t)->wantedGoods = {kBeer, 4, 14, kTimber};
    // Worth: beer 35 (34.8), salt 29 (28.5), wool 880, timber 55; the turn
    // (month + town) x year, taken mod three tenths of the worth.
    struct Case {
        int good;
        uint32_t town;
        uint8_t month;
        uint16_t year;
        int32_t price;
    };
    const Case cases[] = {
        {kBeer, 1, 0, 1300, 35},   // 1,300 mod 10 = 0
        {kBeer, 2, 0, 1301, 37},   // 2,602 mod 10 = 2
        {4, 3, 4, 1301, 32},       // 9,107 mod 8 = 3
        {14, 2, 11, 1350, 1006},   // 17,550 mod 264 = 126
        {kTimber, 0, 5, 1299, 70}, // 6,495 mod 16 = 15
        {kTools, 1, 0, 1300, 0},   // not wanted
        {kSwords, 1, 0, 1300, 0},  // never a weapon
    };
    for (const Case& c : cases) {
        // The price is worked out from the world's month and year at the moment of asking, so the
        // test sets them directly and lets no time pass. Months count from 0.
        world.month = c.month;
        world.year = c.year;
        EXPECT_EQ(PrinceSalePrice(*s, c.town, c.good), c.price) << c.good << " in " << c.town;
    }
}

TEST(TownGuard, GateOffersTurnWithinTheirTenthsAndNeverDivideByNothing) {
    // Grain: worth 110; a sale pays 110..142, a contract 121..131.
    EXPECT_EQ(PrinceGateWorth(kGrain), 110);
    int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {0, 0};
    for (int64_t turn = 0; turn < 2000; ++turn)
        for (PrinceDeal d : {PrinceDeal::Sale, PrinceDeal::Contract}) {
            const int64_t p = PrinceGateOffer(110, turn, d);
            // The kind of deal serves as the index: 0 for a sale, 1 for a contract. Two thousand
            // turns run through both spans many times over, so the least and the greatest offer
            // are both met.
            const auto i = static_cast<size_t>(d);
            lo[i] = std::min(lo[i], p);
            hi[i] = std::max(hi[i], p);
        }
    EXPECT_EQ(lo[0], 110);
    // Three tenths of 110 are 33, so a sale adds 0 to 32 to the worth.
    EXPECT_EQ(hi[0], 142);
    EXPECT_EQ(lo[1], 121);
    // A contract starts a tenth higher, at 110 + 11 = 121, and turns within one more tenth, adding
    // 0 to 10.
    EXPECT_EQ(hi[1], 131);
    // A worth with no whole tenth to turn in pays no turn, and nothing for
    // nothing.
    struct Row {
        int64_t worth;
        PrinceDeal deal;
        int64_t price;
    };
    // With turn 2601, a contract for 20 has a tenth of 2: 20 + 2 + 2601 mod 2 = 23. For 10 the
    // tenth is 1, which adds 1 and a turn of 0. For 9 the tenth rounds to 0, and taking the turn
    // modulo that would divide by zero, so the plain worth is paid. A sale has its first whole
    // step at 4, where 4 * 3 / 10 is 1.
    const Row rows[] = {{0, PrinceDeal::Sale, 0},      {1, PrinceDeal::Sale, 1},      {3, PrinceDeal::Sale, 3},
                        {4, PrinceDeal::Sale, 4},      {9, PrinceDeal::Contract, 9},  {10, PrinceDeal::Contract, 11},
                        {0, PrinceDeal::Contract, 0},  {-5, PrinceDeal::Sale, 0},     {20, PrinceDeal::Contract, 23}};
    for (const Row& r : rows)
        EXPECT_EQ(PrinceGateOffer(r.worth, 2601, r.deal), r.price) << r.worth << " " << int(r.deal);
}

TEST(TownGuard, EveryGateOfferOfAGameIsOneItsCommandsAccept) {
    auto s = PrinceWorld(kMaxTowns);
    CWorld& world = s->world;
    s->slotMerchant.fill(kNoSlotMerchant);
    // The commands name the human as seller, and a sender is only accepted for the merchant its
    // slot plays, so slot 0 is given to him.
    s->slotMerchant[0] = kHuman;
    // Each good's dearest offer of either kind, over every town, month and
    // year a game reaches, and the check of the command that carries it.
    for (int good = 0; good < kFirstWeaponGood; ++good) {
        for (PrinceDeal deal : {PrinceDeal::Sale, PrinceDeal::Contract}) {
            int32_t best = -1;
            uint32_t bestTown = 0;
            uint8_t bestMonth = 0;
            uint16_t bestYear = 0;
            // The dearest offer is the one nearest to an upper limit in the command's check. If
            // that limit were set too low, a price shown at the gate would be refused when the
            // player agrees to it.
            for (uint32_t town = 0; town < world.GetTownCount(); ++town)
                for (uint8_t month = 0; month < 12; ++month)
                    for (uint16_t year = 1300; year <= 2200; ++year) {
                        world.month = month;
                        world.year = year;
                        const int32_t p = PrinceGatePrice(*s, town, good, deal);
                        // The strict comparison keeps the first of equal offers, together with the
                        // town and date that belong to it.
                        if (p > best) best = p, bestTown = town, bestMonth = month, bestYear = year;
                    }
            ASSERT_GT(best, 0) << good;
            // The search has left the clock at the last month of 2200. A sale is checked against
            // the price of the present month, so the date of the best offer must be put back
            // before the command is tried.
            world.month = bestMonth;
            world.year = bestYear;
            const auto town = static_cast<uint8_t>(bestTown);
            // The search asked for prices without looking at the wanted list, but the sale command
            // takes only wanted goods, so the good is entered now.
            world.GetTownGuard(bestTown)->wantedGoods = {static_cast<uint8_t>(good), kNoWantedGood, kNoWantedGood,
                                                         kNoWantedGood};
            const C c = deal == PrinceDeal::Sale
                            ? ToCommand(cmd::SellGoodsToPrince{1, best, static_cast<uint8_t>(good), kHuman, town})
                            : ToCommand(cmd::AddRequest{10, best, static_cast<uint8_t>(good), kHuman, town, 0});
            EXPECT_TRUE(GameCommandTable().Accepts(*s, From(c, 0)))
                << "good " << good << " deal " << int(deal) << " at " << best;
        }
    }
}

TEST(TownGuard, SaleTakesTheOfficeFirstThenShipsInTown) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    s->ships.Clear(0, 3);
    CKontor& office = *world.FindKontor(kHuman, 1, true);
    // Four whole barrels and 150 units. A sale of ten takes the four, leaves the rest, and finds
    // the other six on the ship in town.
    office.stock[kBeer] = 4 * 200 + 150;
    const uint16_t ship = AddFleetShip(*s, kHuman, 1, "Kogge", kShipIdle);
    const uint16_t away = AddFleetShip(*s, kHuman, 2, "Holk", kShipIdle);
    s->ships.GetShip(ship)->cargo[kBeer] = 9 * 200;
    s->ships.GetShip(away)->cargo[kBeer] = 9 * 200;
    // The cargo was written straight into the array, so the ship has to count its load anew.
    s->ships.GetShip(ship)->RecountCargo();
    CMerchant& m = *world.GetMerchant(kHuman);
    m.cash = 1000;
    CTownGuard& g = *world.GetTownGuard(1);
    g.goodwill = 1000;
    g.wantedGoods = {kSpices, kBeer, kNoWantedGood, kNoWantedGood};
    world.month = 2;
    world.year = 1303;
    const int32_t price = PrinceSalePrice(*s, 1, kBeer);
    // Town 1 plus month 2 is 3; 3 * 1303 = 3,909, and mod 10 that is 9, so the price is 44.
    ASSERT_EQ(price, 35 + 3 * 1303 % 10);

    // A price the emissary does not pay, for a good he does not want or
    // from a client who does not play the seller, changes nothing.
    s->slotMerchant.fill(kNoSlotMerchant);
    s->slotMerchant[1] = kHuman;
    // Slot 2 plays a real merchant, so the row with another's goods is refused because he is not
    // the seller and not because the slot is empty.
    s->slotMerchant[2] = 1;
    struct Forged {
        const char* what;
        C cmd;
        int32_t slot;
    };
    // Each row departs in one respect from the sale accepted further down, so a row that gets
    // through points to the one check that failed.
    const Forged forged[] = {
        {"a unit more", ToCommand(cmd::SellGoodsToPrince{10, price + 1, kBeer, kHuman, 1}), 1},
        {"a unit less", ToCommand(cmd::SellGoodsToPrince{10, price - 1, kBeer, kHuman, 1}), 1},
        {"the gate's top", ToCommand(cmd::SellGoodsToPrince{10, 45, kBeer, kHuman, 1}), 1},
        {"nothing", ToCommand(cmd::SellGoodsToPrince{10, 0, kBeer, kHuman, 1}), 1},
        {"a good not wanted", ToCommand(cmd::SellGoodsToPrince{10, price, kTools, kHuman, 1}), 1},
        {"a weapon", ToCommand(cmd::SellGoodsToPrince{10, price, kSwords, kHuman, 1}), 1},
        {"another town's gate", ToCommand(cmd::SellGoodsToPrince{10, price, kBeer, kHuman, 2}), 1},
        {"another's goods", ToCommand(cmd::SellGoodsToPrince{10, price, kBeer, kHuman, 1}), 2},
        {"no units", ToCommand(cmd::SellGoodsToPrince{0, price, kBeer, kHuman, 1}), 1},
    };
    for (const Forged& f : forged) {
        // A refused command must leave the hashed state as it was; the comparison would show
        // money, goods or goodwill changed before the refusal.
        const uint64_t before = HashState(*s);
        EXPECT_FALSE(RunCommandFrom(*s, f.cmd, f.slot)) << f.what;
        EXPECT_EQ(HashState(*s), before) << f.what;
    }

    ASSERT_TRUE(RunCommandFrom(*s, ToCommand(cmd::SellGoodsToPrince{10, price, kBeer, kHuman, 1}), 1));
    EXPECT_EQ(m.cash, 1000 + 10 * price);
    // 10 * 512 / 25 rounds down to 204, so goodwill comes to 1,204.
    EXPECT_EQ(g.goodwill, 1000 + 10 * 512 / 25);
    EXPECT_EQ(office.stock[kBeer], 150) << "whole barrels only";
    EXPECT_EQ(s->ships.GetShip(ship)->cargo[kBeer], 3 * 200);
    EXPECT_EQ(s->ships.GetShip(away)->cargo[kBeer], 9 * 200) << "a ship in another town gives nothing";
    // A standing request has an upper price limit of its own; one unit above it is already
    // refused.
    EXPECT_FALSE(GameCommandTable().Accepts(
        *s, ToCommand(cmd::AddRequest{1, static_cast<int32_t>(PrinceTopPrice(kBeer, kRequestTopTenths) + 1), kBeer,
                                      kHuman, 1, 0})));
}

TEST(TownGuard, ARequestWithTheSkipFlagDeliversFromTheSecondServingSixTimes) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    CKontor& office = *world.FindKontor(kHuman, 1, true);
    office.stock[kBeer] = 100 * 200;
    CMerchant& m = *world.GetMerchant(kHuman);
    m.cash = 0;
    ExecuteCommand(*s, ToCommand(cmd::AddRequest{5, 40, kBeer, kHuman, 1, 1}));
    ExecuteCommand(*s, ToCommand(cmd::AddRequest{7, 40, kBeer, kHuman, 1, 0}));
    CTownGuard& g = *world.GetTownGuard(1);
    // The first request stays and the second is dropped: the stock below falls by 5 a serving, not
    // by 7.
    ASSERT_EQ(g.requests.size(), 1u) << "one request per merchant and town";
    g.goodwill = 1000;
    std::vector<int32_t> stock;
    // Eight servings cover the whole life of the request: the first is skipped, six deliver, and
    // the eighth finds no request left and takes nothing.
    for (int serving = 0; serving < 8; ++serving) {
        ServeRequests(*s, 1);
        stock.push_back(office.stock[kBeer] / 200);
    }
    EXPECT_EQ(stock, (std::vector<int32_t>{100, 95, 90, 85, 80, 75, 70, 70}));
    EXPECT_TRUE(g.requests.empty());
    EXPECT_EQ(m.cash, 6 * 5 * 40);
    // Goodwill is credited at each serving and rounded down each time: 5 * 512 / 25 is 102, six
    // times 612. Crediting all 30 barrels at once would give 614.
    EXPECT_EQ(g.goodwill, 1000 + 6 * (5 * 512 / 25));
    // A serving the office cannot meet costs goodwill.
    ExecuteCommand(*s, ToCommand(cmd::AddRequest{500, 40, kBeer, kHuman, 1, 0}));
    // The office holds 70 barrels against the 500 asked for. Without the skip flag the first
    // serving counts at once, and though it fails it uses up one of the six.
    ServeRequests(*s, 1);
    EXPECT_EQ(g.goodwill, 1000 + 6 * (5 * 512 / 25) - kGoodwillPenalty);
    EXPECT_EQ(g.requests.front().servingsLeft, 5);
}

TEST(TownGuard, ContractsStayInDueOrderAndSettleByTheSiegesEnd) {
    CTownGuard g;
    auto contract = [](uint32_t due, uint8_t merchant) {
        CSupplyContract c;
        c.dueTick = due;
        c.merchant = merchant;
        return c;
    };
    // The contracts are put in out of order and two fall due on the same tick, so both the sorting
    // and equal dates are covered. The order is a rule of the record: loading refuses contracts
    // that break it.
    for (uint32_t due : {500u, 300u, 900u, 100u, 300u}) g.InsertContract(contract(due, static_cast<uint8_t>(due / 100)));
    std::vector<uint32_t> order;
    for (const CSupplyContract& c : g.contracts) order.push_back(c.dueTick);
    EXPECT_EQ(order, (std::vector<uint32_t>{100, 300, 300, 500, 900}));

    // 40 loads of timber and grain, 80 barrels of beer, tools and pitch.
    CSupplyContract c;
    c.timber = c.grain = 40;
    c.beer = c.tools = c.pitch = 80;
    // The value is amount times units per barrel or load times the base price of a unit. The sum
    // is built in floating point and cut to a whole number once at the end; cutting each good
    // separately could give a different result.
    const int64_t v = c.Value();
    EXPECT_EQ(v, static_cast<int64_t>(40.0 * 2000 * double(kGoodBasePrice[kTimber]) +
                                      40.0 * 2000 * double(kGoodBasePrice[kGrain]) +
                                      80.0 * 200 * double(kGoodBasePrice[kTools]) +
                                      80.0 * 200 * double(kGoodBasePrice[kPitch]) +
                                      80.0 * 200 * double(kGoodBasePrice[kBeer])));
    struct Row {
        const char* what;
        uint8_t besieged, accepted, delivered, bonus;
        int32_t goods; // 0: no goods at all
        int64_t paid;
        int goodwillChange;
    };
    const int64_t pop = 5000;
    // A contract tied to no siege pays its plain value. A successful siege adds half and a turn
    // below a fifth of the value; a failed one takes off a turn below three tenths. With no goods
    // the value is 0 and both of these moduli would be 0, so nothing is paid and no turn is taken.
    const Row rows[] = {
        {"for no siege", kNoBesiegedTown, 1, 1, 0, 1, v, 0},
        {"the prince plundered", 5, 1, 1, 1, 1, v + v / 2 + pop % (v / 5), 0},
        {"the siege failed", 5, 1, 1, 0, 1, v - pop % (3 * v / 10), 0},
        {"no goods, no divisor", 5, 1, 1, 0, 0, 0, 0},
        {"accepted, never delivered", 5, 1, 0, 0, 1, 0, -int(kGoodwillPenalty)},
        {"never accepted", 5, 0, 0, 0, 1, 0, 0},
    };
    for (const Row& r : rows) {
        auto s = PrinceWorld();
        s->world.GetTown(1)->population = static_cast<int32_t>(pop);
        CMerchant& m = *s->world.GetMerchant(kHuman);
        m.cash = 0;
        CSupplyContract k = r.goods ? c : CSupplyContract{};
        k.merchant = kHuman;
        k.besiegedTown = r.besieged;
        k.accepted = r.accepted;
        k.delivered = r.delivered;
        k.siegeBonus = r.bonus;
        // The due tick lies one tick in the past, so the contract is ready to be settled in this
        // call.
        k.dueTick = s->world.tick - 1;
        CTownGuard& guard = *s->world.GetTownGuard(1);
        guard.goodwill = 5000;
        guard.InsertContract(k);
        SettleContracts(*s, 1);
        EXPECT_TRUE(guard.contracts.empty()) << r.what;
        EXPECT_EQ(m.cash, r.paid) << r.what;
        EXPECT_EQ(guard.goodwill, 5000 + r.goodwillChange) << r.what;
        // A letter reports only a contract that was accepted and delivered, even when it pays 0.
        // Failing to deliver costs goodwill without a letter.
        const bool letter = r.accepted && r.delivered;
        EXPECT_EQ(LettersOf(*s, kHuman).size(), letter ? 1u : 0u) << r.what;
    }
}

TEST(TownGuard, AContractGoesFromOfferToSettlement) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    s->seat.localMerchant = kHuman;
    // The fixed seed makes the run repeatable; the checks on the amounts test only their limits,
    // not the numbers drawn.
    s->rand.Seed(4711);
    CMerchant& m = *world.GetMerchant(kHuman);
    m.townRank[0] = kContractRank;
    Walls(*world.GetTown(2), 3);
    // The prince besieges town 2 of the human's region: his machine offers.
    ExecuteCommand(*s, ToCommand(cmd::StartSiege{2, 0, 90, 1}));
    ASSERT_EQ(s->outbox.size(), 1u);
    const C offer = s->outbox.front();
    s->outbox.clear();
    EXPECT_EQ(offer.id, kAddContract);
    const cmd::AddContract terms = CommandAs<cmd::AddContract>(offer);
    for (int b : {terms.tools, terms.pitch, terms.beer}) {
        EXPECT_GE(b, 40);
        EXPECT_LE(b, 80);
        EXPECT_EQ(b % 5, 0);
    }
    for (int l : {terms.timber, terms.grain}) {
        EXPECT_GE(l, 20);
        EXPECT_LE(l, 40);
    }
    EXPECT_EQ(terms.home, 0);
    EXPECT_EQ(terms.besieged, 2);
    // The due time is rounded down to the start of a day. The command's check is strict about it:
    // one day later is refused below.
    EXPECT_EQ(terms.dueTick, (world.tick + kContractDueTicks) / kTicksPerDay * kTicksPerDay);
    // Forged offers: other goods, another home town, a far due day.
    cmd::AddContract moreTimber = terms, otherHome = terms, later = terms;
    ++moreTimber.timber;
    otherHome.home = 1;
    later.dueTick += kTicksPerDay;
    // A single load more is enough for refusal, so the sender of an offer cannot choose its
    // amounts freely.
    for (const cmd::AddContract& bad : {moreTimber, otherHome, later})
        EXPECT_FALSE(GameCommandTable().Accepts(*s, ToCommand(bad)));

    ExecuteCommand(*s, offer);
    // The contract is kept by the guard of the merchant's home town, not by that of the besieged
    // town. Accepting, delivering and settling therefore all name town 0.
    CTownGuard& home = *world.GetTownGuard(0);
    ASSERT_EQ(home.contracts.size(), 1u);
    std::vector<CLetter> letters = LettersOf(*s, kHuman);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].type, 100);
    // Byte 15 of the offer letter holds the besieged town. Once the offer is answered, the same
    // byte is overwritten with 0xFE.
    EXPECT_EQ(letters[0].U8At(15), 2);
    // The letter's index is kept because the accepting command must name the letter it answers.
    // The newest letter heads the list, so after the answer the front is a different one.
    const uint16_t offerLetter = s->letters.ListOf(kHuman).front();

    ExecuteCommand(*s, ToCommand(cmd::AcceptContract{0, kHuman, 2, offerLetter}));
    EXPECT_EQ(home.contracts[0].accepted, 1);
    EXPECT_EQ(s->letters.GetLetter(offerLetter)->U8At(15), 0xFE) << "the offer is answered";
    EXPECT_EQ(LettersOf(*s, kHuman).front().type, 101);
    // With a contract running, no second offer is made.
    ExecuteCommand(*s, ToCommand(cmd::StartSiege{3, 0, 90, 1}));
    // The siege of town 3 is ordered once before and once after its walls are put up; neither
    // order may bring a new offer.
    Walls(*world.GetTown(3), 3);
    ExecuteCommand(*s, ToCommand(cmd::StartSiege{3, 0, 90, 1}));
    EXPECT_TRUE(s->outbox.empty());

    // Delivery needs every good in the office at home.
    const CSupplyContract c = home.contracts[0];
    CKontor& office = *world.FindKontor(kHuman, 0, true);
    office.stock.fill(0);
    office.stock[kBeer] = c.beer * 200;
    office.stock[kTools] = c.tools * 200;
    office.stock[kTimber] = c.timber * 2000;
    office.stock[kPitch] = c.pitch * 200;
    // One unit of grain is missing, and that holds back the whole delivery: there is no partial
    // one.
    office.stock[kGrain] = c.grain * 2000 - 1;
    const uint32_t settle = (world.tick + 11000) / kTicksPerDay * kTicksPerDay;
    home.goodwill = 1000;
    ExecuteCommand(*s, ToCommand(cmd::DeliverContract{0, kHuman, 2, settle}));
    EXPECT_EQ(home.contracts[0].delivered, 0);
    office.stock[kGrain] += 1;
    ExecuteCommand(*s, ToCommand(cmd::DeliverContract{0, kHuman, 2, settle}));
    EXPECT_EQ(home.contracts[0].delivered, 1);
    // Delivery replaces the due date of the offer with the settlement day named in the command.
    EXPECT_EQ(home.contracts[0].dueTick, settle);
    EXPECT_EQ(office.stock[kBeer] + office.stock[kGrain] + office.stock[kPitch], 0);
    // Delivery itself earns the goodwill: 128 points for each 3125 of value, half of what a
    // present of that size brings. Settling later pays money and adds no goodwill.
    EXPECT_EQ(home.goodwill, 1000 + c.Value() * 128 / 3125);

    // The prince takes the town: the contract earns the bonus when settled.
    RaiseGoodwillAfterSiege(*s, 2, true);
    // The siege ended in town 2, but the contract lies with town 0, so the bonus has to be found
    // by the besieged town written in the contract.
    EXPECT_EQ(home.contracts[0].siegeBonus, 1);
    m.cash = 0;
    world.tick = settle + 1;
    SettleContracts(*s, 0);
    // The value comes from the copy made before delivery, because settling removes the contract
    // from the guard's list.
    const int64_t v = c.Value();
    EXPECT_EQ(m.cash, v + v / 2 + world.GetTown(0)->population % (v / 5));
}

TEST(TownGuard, GoodwillSetAtTheStartByMovesAndAfterASiege) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    for (uint32_t t = 0; t < 2; ++t) InitGoodwill(*s, t);
    EXPECT_EQ(world.GetTownGuard(0)->goodwill, kGoodwillStart);
    EXPECT_EQ(world.GetTownGuard(0)->tributeCountdown, 0);
    // Population times tick is computed in unsigned 32 bits, so a large product wraps round. The
    // expected value must use the same type to reach the same remainder.
    const uint32_t seed1 = static_cast<uint32_t>(world.GetTown(1)->population) * world.tick;
    // The remainder is 0 to 40960, so a town without a resident starts between 18432 and 59392,
    // which still fits the 16-bit goodwill.
    EXPECT_EQ(world.GetTownGuard(1)->goodwill, seed1 % 40961 + 0x4800);
    EXPECT_EQ(world.GetTownGuard(1)->tributeCountdown, kNoResidentCountdown);
    EXPECT_NE(world.GetTownGuard(1)->wantedGoods[0], kNoWantedGood) << "the game starts with wanted goods";

    // The human moves from town 0 to town 1.
    world.GetMerchant(kHuman)->homeTown = 1;
    // Both towns are told once the merchant's home has been changed: the one he left gets the
    // countdown for no resident, the one he enters gets 0. The tick has not moved, so the seed of
    // each town is the same as before.
    OnResidentChange(*s, 0, 0);
    OnResidentChange(*s, 1, 1);
    const uint32_t seed0 = static_cast<uint32_t>(world.GetTown(0)->population) * world.tick;
    EXPECT_EQ(world.GetTownGuard(0)->goodwill, seed0 % 40961 + 10240);
    EXPECT_EQ(world.GetTownGuard(0)->tributeCountdown, kNoResidentCountdown);
    // A town that gains its resident is set between 6144 and 18432, a narrower span than that of a
    // town without one.
    EXPECT_EQ(world.GetTownGuard(1)->goodwill, seed1 % 12289 + 6144);
    EXPECT_EQ(world.GetTownGuard(1)->tributeCountdown, 0);

    // After a siege: a town with a resident gains, one without is set anew.
    world.GetTownGuard(1)->goodwill = 1;
    RaiseGoodwillAfterSiege(*s, 1, false);
    EXPECT_EQ(world.GetTownGuard(1)->goodwill, 1 + 8191);
    RaiseGoodwillAfterSiege(*s, 1, true);
    // A siege the prince wins gives 0x2FFF, that is 12287 points, against 8191 for one he loses,
    // and it is added to what is there: 8192 becomes 20479.
    EXPECT_EQ(world.GetTownGuard(1)->goodwill, 1 + 8191 + 0x2FFF);
    RaiseGoodwillAfterSiege(*s, 0, true);
    // Setting the town anew uses the same population, tick and formula as when the resident left,
    // so it gives the same number again.
    EXPECT_EQ(world.GetTownGuard(0)->goodwill, seed0 % 40961 + 10240);
}

TEST(TownGuard, TributeTakesTheSurplusOfWantedGoods) {
    auto s = PrinceWorld();
    CTown& t = *s->world.GetTown(0);
    CTownGuard& g = *s->world.GetTownGuard(0);
    g.wantedGoods = {kBeer, kGrain, kNoWantedGood, kNoWantedGood};
    g.wantLevels = {1, 1, 0, 0};
    t.thresholds[kBeer] = {1000, 2000, 3000, 4000};
    t.thresholds[kGrain] = {10000, 20000, 30000, 40000};
    t.stock[kBeer] = 2001 + 3 * 200; // above the second mark: 8 barrels over the first
    // The stock equals the second mark exactly. Only a stock above it is touched, so no grain is
    // taken although it lies far over the first mark.
    t.stock[kGrain] = 20000;         // not above it
    g.goodwill = 5000;
    g.tributeCountdown = 1;
    // The first call only brings the countdown from 1 to 0. Tribute is taken by the next call,
    // which finds 0 and starts the countdown again.
    CollectTribute(*s, 0);
    EXPECT_EQ(g.tributeCountdown, 0);
    EXPECT_EQ(t.stock[kBeer], 2601) << "a running countdown takes nothing";
    CollectTribute(*s, 0);
    // Beer is taken down toward the first mark in whole barrels: (2601 - 1000) / 200 is 8, which
    // leaves 1001.
    EXPECT_EQ(t.stock[kBeer], 2601 - 8 * 200);
    EXPECT_EQ(t.stock[kGrain], 20000);
    // Tribute counts as goods given: 8 * 512 / 25 rounds down to 163 points.
    EXPECT_EQ(g.goodwill, 5000 + 8 * 512 / 25);
    EXPECT_EQ(g.tributeCountdown, kTributeWeeks);
}

TEST(TownGuard, PlunderRestsFourteenDaysAndSparesSomeOffices) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    s->ships.Clear(0, 3);
    CTown& t = *world.GetTown(4);
    t.citizens = {100, 200, 300, 0};
    t.treasury = 1000;
    // The town's own stock is emptied, so the goods plundered here can come only from the offices.
    t.stock.fill(0);
    // A human's office and a computer merchant's, both holding goods.
    world.GetMerchant(1)->computerFlags = 1;
    CKontor& mine = *world.FindKontor(kHuman, 4, true);
    CKontor& theirs = *world.FindKontor(1, 4, true);
    mine.stock.fill(0);
    theirs.stock.fill(0);
    mine.stock[9] = 5 * 200 + 50;  // skins, the dearest barrel good
    mine.stock[kSpices] = 100 * 200;
    mine.stock[kTimber] = 10 * 2000; // loads are left
    theirs.stock[9] = 10 * 200;
    // The citizens are weighted 4, 2 and 1: 16 * (400 + 400 + 300) = 17,600 is the worth the
    // prince is after. The treasury counts toward it first, then the skins, and spices fill up the
    // rest.
    const int64_t target = 16 * (4 * 100 + 2 * 200 + 300);
    // The starting values of -1 show that the call writes both results itself.
    int32_t money = -1, offices = -1;
    // The last argument is the plundering convoy; 0xFFFF stands for none, so this is the prince's
    // own plunder with a target to reach.
    ASSERT_TRUE(Plunder(*s, 4, &money, &offices, 0xFFFF));
    EXPECT_EQ(money, 1000);
    EXPECT_EQ(offices, 1);
    EXPECT_EQ(t.treasury, 0);
    EXPECT_EQ(mine.stock[9], 50) << "skins first, in whole barrels";
    EXPECT_EQ(theirs.stock[9], 10 * 200) << "a computer merchant's office is passed over";
    EXPECT_EQ(mine.stock[kTimber], 10 * 2000);
    // Spices up to the target, in barrels.
    const int64_t skins = static_cast<int64_t>(5 * 200 * double(kGoodBasePrice[9]));
    const int64_t spiceRoom = static_cast<int64_t>((target - 1000 - skins) / double(kGoodBasePrice[kSpices]));
    // The room left is cut down to whole barrels, so the plunder stays at or just under the
    // target.
    EXPECT_EQ(mine.stock[kSpices], 100 * 200 - spiceRoom / 200 * 200);
    // The plunder is dated to the start of its day, so the days of rest are counted from there and
    // not from the hour.
    EXPECT_EQ(world.GetTownGuard(4)->lastPlunder, world.tick / kTicksPerDay * kTicksPerDay);

    // Fourteen days on, the town has nothing to give; the fifteenth it has.
    t.treasury = 500;
    const uint32_t plundered = world.tick;
    // Fourteen full days later the refusal still holds, and it sets the money to 0 without
    // touching the treasury. One more day ends the rest.
    world.tick = plundered + 14 * kTicksPerDay;
    EXPECT_FALSE(Plunder(*s, 4, &money, &offices, 0xFFFF));
    EXPECT_EQ(money, 0);
    EXPECT_EQ(t.treasury, 500);
    world.tick = plundered + 15 * kTicksPerDay;
    EXPECT_TRUE(Plunder(*s, 4, &money, &offices, 0xFFFF));
    EXPECT_EQ(money, 500);
}

TEST(TownGuard, PlunderFillsTheConvoysShips) {
    auto s = PrinceWorld();
    CWorld& world = s->world;
    s->ships.Clear(0, 3);
    CTown& t = *world.GetTown(4);
    // With the treasury empty and skins the only good in stock, the robber's gain below can come
    // from the skins alone.
    t.treasury = 0;
    t.stock.fill(0);
    t.stock[9] = 300 * 200;
    const uint16_t lead = AddFleetShip(*s, 1, 4, "Raubgut", kShipIdle);
    const uint16_t second = AddFleetShip(*s, 1, 4, "Beute", kShipIdle);
    // The convoy is formed around the lead ship first, because the second ship needs one to join.
    const uint16_t convoy = s->ships.FormConvoy(world, lead, true, 0, 4);
    ASSERT_NE(convoy, 0xFFFF);
    ASSERT_TRUE(JoinConvoy(*s, lead, second));
    CMerchant& robber = *world.GetMerchant(1);
    robber.cash = 0;
    int32_t money = 0, offices = 0;
    ASSERT_TRUE(Plunder(*s, 4, &money, &offices, convoy));
    // A merchant's convoy takes whatever fits, in whole barrels: the lead
    // ship fills up and hands over to the next.
    int64_t aboard = 0, worth = 0;
    for (uint16_t ship : {lead, second}) {
        const int32_t skins = s->ships.GetShip(ship)->cargo[9];
        EXPECT_GT(skins, 0);
        EXPECT_EQ(skins % 200, 0);
        EXPECT_EQ(s->ships.GetShip(ship)->avgPrice[9], 0.0f) << "plunder costs nothing";
        aboard += skins;
        // The worth is cut to a whole number for each ship before it is added. Cutting only the
        // total could differ from the robber's cash by one.
        worth += static_cast<int64_t>(skins * double(kGoodBasePrice[9]));
    }
    // What is aboard and what stays in the town add up to the stock at the start, so no barrel is
    // lost or made on the way.
    EXPECT_EQ(aboard + t.stock[9], 300 * 200);
    EXPECT_EQ(robber.cash, worth);
    EXPECT_EQ(robber.notoriety, 65);
}

TEST(TownGuard, ContractGoodsReadAsAList) {
    struct Row {
        int beer, tools, timber, pitch, grain;
        std::string text;
    };
    // The list runs in the order of the arguments and leaves out goods of amount 0. Commas part
    // the entries except the last two, which are joined by the Spanish word for and. After the
    // number, \B marks barrels and \L marks loads.
    const Row rows[] = {
        {80, 40, 20, 0, 30, "80\\B cerveza, 40\\B herramientas, 20\\L madera y 30\\L grano"},
        {10, 0, 0, 5, 0, "10\\B cerveza y 5\\B brea"},
        {0, 0, 0, 0, 25, "25\\L grano"},
        {0, 0, 0, 0, 0, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(FormatGoodsAmountList(r.beer, r.tools, r.timber, r.pitch, r.grain), r.text);
}

TEST(TownGuard, TheRecordSavesAndLoadsAndRefusesDamage) {
    CTownGuard g;
    g.town = 7;
    g.lastPlunder = 123456;
    g.goodwill = 777;
    g.stance = 1;
    g.tributeCountdown = 12;
    g.wantedGoods = {3, 5, kNoWantedGood, kNoWantedGood};
    g.wantLevels = {2, 1, 0, 0};
    g.AddRequest({kBeer, 4, 2, 1, 10, 40});
    g.AddRequest({kSpices, 6, kSkipFirstServing, 2, 3, 90});
    CSupplyContract c;
    c.beer = 40;
    c.merchant = 1;
    c.besiegedTown = 3;
    c.dueTick = 5000;
    g.InsertContract(c);
    // The second contract falls due earlier, so it goes in ahead of the first. The offsets used
    // for the damage below count from this order.
    c.dueTick = 4000;
    c.accepted = 1;
    g.InsertContract(c);
    ByteWriter w;
    g.Save(w);
    const std::vector<uint8_t> bytes = w.Data();
    // The layout is 17 bytes of fixed fields, the request count, 8 bytes a request, the contract
    // count, 16 bytes a contract and one byte that tells whether an army follows: 20 + 16 + 32 =
    // 68.
    ASSERT_EQ(bytes.size(), 20u + 8 * 2 + 16 * 2);
    ASSERT_EQ(g.GetSaveSize(), bytes.size());

    CTownGuard back;
    // The town is set before loading, because the record names its own town and is refused for any
    // other.
    back.town = 7;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, kSaveVersion));
    EXPECT_EQ(back, g);
    ByteWriter again;
    back.Save(again);
    EXPECT_EQ(again.Data(), bytes);

    struct Damage {
        const char* what;
        size_t at;
        uint8_t value;
        const char* message;
    };
    // The requests start at byte 18, the contract count is at 34 and the contracts start at 35.
    // Writing 0x10 into the last byte of the first contract raises the top byte of its due tick,
    // so 4000 becomes far later than the 5000 after it.
    const Damage damages[] = {
        {"a request count past the end", 17, 200, "damaged"},
        {"a contract count past the end", 18 + 16, 9, "damaged"},
        {"a weapon requested", 18, kSwords, "damaged"},
        {"a contract for no town", 18 + 16 + 1 + 6, 77, "damaged"},
        {"contracts out of order", 18 + 16 + 1 + 15, 0x10, "damaged"},
        {"an army byte with no army after it", bytes.size() - 1, 1, "army is damaged"},
        {"another town's record", 4, 6, "another town"},
    };
    for (const Damage& d : damages) {
        // Every row starts from a fresh copy, so the record differs from a good one in a single
        // byte.
        std::vector<uint8_t> bad = bytes;
        bad[d.at] = d.value;
        CTownGuard into;
        into.town = 7;
        ByteReader br(bad);
        std::string error;
        EXPECT_FALSE(into.Load(br, kSaveVersion, &error)) << d.what;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
    }
    // An old save holds only an army, which these bytes are too few for.
    CTownGuard old;
    ByteReader br(bytes);
    std::string error;
    EXPECT_FALSE(old.Load(br, 86, &error));
    EXPECT_NE(error.find("army is damaged"), std::string::npos);
}

TEST(TownGuard, EveryTownsGuardHasItsDay) {
    auto s = PrinceWorld(40);
    for (uint32_t t = 0; t < 40; ++t) {
        CTownGuard& g = *s->world.GetTownGuard(t);
        g.goodwill = 5000;
        g.tributeCountdown = 5;
    }
    // The day is run by the game's own clock instead of calling the daily step directly, which
    // shows that within one day all forty towns get their turn.
    AdvanceTime(*s, s->world.tick + kTicksPerDay);
    for (uint32_t t = 0; t < 40; ++t)
        EXPECT_LT(s->world.GetTownGuard(t)->goodwill, 5000) << "town " << t;
}

// A year of forty towns whose prince loses patience here and there: the
// host and a client fed the host's commands hold the same game, a second
// run is the same game, and a save taken halfway plays on alike.
std::unique_ptr<CGameState> ImpatientPrinces(int32_t slot) {
    auto s = PrinceWorld(40, slot);
    s->ships.Clear(0, 3);
    for (uint32_t t = 0; t < 40; ++t) {
        // The ordinary start comes first and the low goodwill is written over it; the other way
        // round it would be lost.
        InitGoodwill(*s, t);
        if (t % 5 == 0) {
            // Towns 0, 5, 10 and so on up to 35 start at 200, 1700, 3200 and up to 10700, so their
            // patience ends on different days. Each of them also gets the walls and three defences
            // without which no siege starts.
            s->world.GetTownGuard(t)->goodwill = static_cast<uint16_t>(200 + 300 * t);
            Walls(*s->world.GetTown(t), 3);
        }
    }
    s->world.GetTown(0)->mayor = kHuman;
    ExecuteCommand(*s, ToCommand(cmd::AddRequest{2, 20, kBeer, kHuman, 0, 1}));
    // Six servings of 2 barrels need 12, so the 20 in the office keep the request from failing for
    // want of goods.
    s->world.FindKontor(kHuman, 0, true)->stock[kBeer] = 20 * 200;
    return s;
}

TEST(TownGuard, AYearOfFortyTownsIsOneGameOnEveryMachineAndEveryRun) {
    uint64_t finals[2] = {};
    std::vector<int32_t> sent;
    for (uint64_t& final : finals) {
        auto host = ImpatientPrinces(0);
        auto client = ImpatientPrinces(1);
        // Only the host's generator is seeded here. The client has to arrive at the same shared
        // game through the commands it is fed, so a random draw made outside a command would show
        // up as a difference.
        host->rand.Seed(1350);
        sent.clear();
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            ASSERT_NO_FATAL_FAILURE(RunLockstepDay(*host, *client, sent)) << "day " << day;
            // Comparing every sixty days narrows down when two games part, without hashing them
            // each day.
            if (day % 60 == 0) {
                ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client)) << "day " << day;
            }
        }
        ASSERT_EQ(SharedGameHash(*host), SharedGameHash(*client));
        final = HashState(*host);
    }
    EXPECT_EQ(finals[0], finals[1]);
    // At least one siege must have been sent, or the equal hashes would only speak for a year in
    // which nothing happened. The list is cleared for each run, so it holds the commands of the
    // second.
    EXPECT_GT(std::count(sent.begin(), sent.end(), kStartSiege), 0);
}

TEST(TownGuard, SavedLoadedAndPlayedOnIsTheSameGame) {
    auto play = [](CGameState& s, int days) {
        for (int d = 0; d < days; ++d) {
            AdvanceTime(s, s.world.tick + kTicksPerDay);
            std::vector<CGameCommand> commands;
            // The outbox is emptied into a local list first, because a command may itself send a
            // new one, as a siege does with its contract offer. The new ones wait for the next
            // day.
            commands.swap(s.outbox);
            for (CGameCommand c : commands) ExecuteCommand(s, From(c, 0));
            // The sync check's reports go to the session, never to the world.
            std::erase_if(s.outbox, [](const CGameCommand& c) { return c.id > kLoadMissions; });
        }
    };
    auto state = ImpatientPrinces(0);
    state->rand.Seed(99);
    play(*state, 40);
    // The request must still be running when the game is saved, or the reload would not cover it.
    ASSERT_FALSE(state->world.GetTownGuard(0)->requests.empty());
    CSupplyContract c;
    c.beer = 40;
    c.merchant = kHuman;
    // The contract falls due twenty days after the save, so both games settle it within the sixty
    // days played afterwards.
    c.dueTick = state->world.tick + 20 * kTicksPerDay;
    state->world.GetTownGuard(0)->InsertContract(c);
    auto loaded = ReloadedGame(*state);
    ASSERT_NE(loaded, nullptr);
    play(*state, 60);
    play(*loaded, 60);
    // Both games play on before they are compared, so a value the save loses has sixty days to
    // make them part. The images are compared as a truth value, which keeps a failure from
    // printing their bytes.
    EXPECT_TRUE(SavedGameImage(*loaded) == SavedGameImage(*state));
}

} // namespace
