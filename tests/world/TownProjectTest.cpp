#include "world/TownProject.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
struct Giver {
    int32_t cash = 1'000'000;
    int32_t donations = 0;
    ProjectPurse Purse() { return {cash, donations}; }
};

CTownProject PaidStage(uint8_t stage, int difficulty) {
    CTownProject p;
    p.stage = stage;
    p.stageMoney = CTownProject::StageMoney(stage, difficulty);
    p.daysSinceStage = 300;
    return p;
}
} // namespace

TEST(TownProject, DonationsFillTheFundUpToItsLimit) {
    CTownProject p;
    Giver g;
    p.fund = 11950;
    // Difficulty 0: the limit is 12,000; everything is paid, 50 counts.
    EXPECT_EQ(p.Donate(g.Purse(), 200, 0), 50);
    EXPECT_EQ(p.fund, 11999);
    EXPECT_EQ(g.cash, 1'000'000 - 200);
    EXPECT_EQ(g.donations, 200);
    // A full fund takes more money without counting any of it.
    EXPECT_EQ(p.Donate(g.Purse(), 500, 0), 1);
    EXPECT_EQ(p.fund, 11999);
    EXPECT_EQ(p.Donate(g.Purse(), 500, 0), 1);

    // Capped at the giver's cash; a negative gift takes nothing.
    CTownProject q;
    Giver poor{300, 0};
    EXPECT_EQ(q.Donate(poor.Purse(), 1000, 2), 300);
    EXPECT_EQ(poor.cash, 0);
    EXPECT_EQ(q.fund, 300);
    Giver h;
    EXPECT_EQ(q.Donate(h.Purse(), -5000, 2), 0);
    EXPECT_EQ(h.cash, 1'000'000);
    EXPECT_EQ(q.fund, 300);
}

TEST(TownProject, DonationLevel) {
    struct Case {
        int difficulty;
        int32_t fund;
        int level;
    };
    for (Case c : {Case{1, 1999, 0}, Case{1, 2000, 1}, Case{0, 999, 0}, Case{0, 1000, 1}, Case{0, 11999, 5},
                   Case{4, 59999, 5}}) {
        CTownProject p;
        p.fund = c.fund;
        EXPECT_EQ(p.GetDonationLevel(c.difficulty), c.level) << c.difficulty << " " << c.fund;
    }
}

TEST(TownProject, StagePayments) {
    CTownProject p;
    Giver g;
    // A fresh project takes money (the rest days of the last stage are over).
    EXPECT_EQ(p.PayStage(g.Purse(), 15000, 1), 15000);
    EXPECT_EQ(p.GetMoneyState(1), -1);
    EXPECT_EQ(p.GetStatus(1, false), 1);
    EXPECT_EQ(p.GetStatus(1, true), 4); // the cathedral is being built
    // Only what the stage still needs counts; the whole payment is paid.
    EXPECT_EQ(p.PayStage(g.Purse(), 20000, 1), 15000);
    EXPECT_EQ(p.stageMoney, 30000);
    EXPECT_EQ(g.cash, 1'000'000 - 35000);
    EXPECT_EQ(p.GetMoneyState(1), 0);
    EXPECT_EQ(p.GetStatus(1, false), 3);
    // A paid stage refuses more, at no cost.
    EXPECT_EQ(p.PayStage(g.Purse(), 100, 1), 0);
    EXPECT_EQ(g.cash, 1'000'000 - 35000);

    // During the hundred days after a finished stage a payment is refused
    // and costs nothing.
    CTownProject rest;
    rest.stage = 1;
    rest.daysSinceStage = 100;
    Giver h;
    EXPECT_EQ(rest.PayStage(h.Purse(), 5000, 0), 0);
    EXPECT_EQ(h.cash, 1'000'000);
    EXPECT_EQ(h.donations, 0);
    EXPECT_EQ(rest.GetMoneyState(0), 1);
    EXPECT_EQ(rest.GetStatus(0, false), 4);
    rest.daysSinceStage = 101;
    EXPECT_EQ(rest.PayStage(h.Purse(), 5000, 0), 5000);

    CTownProject done;
    done.stage = CTownProject::kFinished;
    EXPECT_EQ(done.PayStage(h.Purse(), 5000, 0), 0);
    EXPECT_EQ(done.GetStatus(0, false), 5);
    EXPECT_EQ(done.GetMoneyState(0), 2);
}

TEST(TownProject, TheTownDeliversMaterialsAboveHalfItsFirstThreshold) {
    std::array<int32_t, kGoodsCount> stock{}, t0{};
    // 99 loads of bricks against a first threshold of 100 loads: 49 loads.
    stock[19] = 99 * 2000;
    t0[19] = 100 * 2000;
    stock[11] = 5 * 2000 + 1999; // 5 whole loads of timber to spare, t0 0
    stock[12] = 0;
    CTownProject p = PaidStage(0, 0);
    p.fund = 150;
    EXPECT_FALSE(p.DailyUpdate(stock, t0, 0));
    EXPECT_EQ(p.delivered[2], 49);
    EXPECT_EQ(stock[19], 50 * 2000);
    EXPECT_EQ(p.delivered[0], 5);
    EXPECT_EQ(stock[11], 1999);
    EXPECT_EQ(p.delivered[1], 0);
    EXPECT_EQ(p.fund, 50);
    EXPECT_EQ(p.daysSinceStage, 301);

    // Enough of everything: the stage completes, the next begins.
    stock[11] = 100 * 2000;
    stock[12] = 100 * 200;
    stock[19] = 100 * 2000;
    t0.fill(0);
    EXPECT_TRUE(p.DailyUpdate(stock, t0, 0));
    EXPECT_EQ(p.stage, 1);
    EXPECT_EQ(p.stageMoney, 0);
    EXPECT_EQ(p.daysSinceStage, 0);
    EXPECT_EQ(p.delivered, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(stock[11], 85 * 2000); // 20 loads, 5 already given
    EXPECT_EQ(stock[12], 80 * 200);  // 20 barrels of tools
    EXPECT_EQ(stock[19], 99 * 2000); // the one load still missing
    EXPECT_EQ(p.fund, 0);

    // An unpaid stage takes nothing.
    EXPECT_FALSE(p.DailyUpdate(stock, t0, 0));
    EXPECT_EQ(stock[19], 99 * 2000);
}

TEST(TownProject, SaveFormat) {
    CTownProject p;
    p.fund = 0x01020304;
    p.stageMoney = -2;
    p.daysSinceStage = 77;
    p.delivered = {1, 2, 3};
    p.stage = 2;
    ByteWriter w;
    p.Save(w);
    const std::vector<uint8_t> expected = {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 77, 0, 0, 0, 1, 2, 3, 2};
    EXPECT_EQ(w.Data(), expected);

    // Versions 12 to 48 hold four more bytes before the last four.
    std::vector<uint8_t> old = expected;
    old.insert(old.begin() + 12, {9, 9, 9, 9});
    CTownProject q;
    ByteReader r(old);
    q.Load(r, 40);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(q.delivered, p.delivered);
    EXPECT_EQ(q.stage, 2);
    EXPECT_EQ(q.fund, p.fund);
}

TEST(TownProject, TakeWholeUnits) {
    struct Case {
        int32_t store, wanted, unit, taken, left;
    };
    for (Case c : {Case{5000, 2, 2000, 4000, 1000}, Case{4000, 2, 2000, 4000, 0}, Case{3999, 2, 2000, 2000, 1999},
                   Case{150, 1, 200, 0, 150}, Case{-10, 1, 200, 0, -10}, Case{1000, 0, 200, 0, 1000}}) {
        int32_t store = c.store;
        EXPECT_EQ(TakeWholeUnits(store, c.wanted, c.unit), c.taken) << c.store << " " << c.wanted;
        EXPECT_EQ(store, c.left);
    }
}
