// A merchant's day: the weekly bills, his standing and company value, and
// the career checks that follow from them.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/MerchantDay.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/NameLists.h"
#include "world/Merchant.h"
#include "world/Town.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint32_t kDay = 256;

class MerchantDay : public ::testing::Test {
protected:
    void Build(int towns) {
        MakeWorld(TestState().world, towns, 2);
        // A day that is neither the first of a month nor a settling day.
        TestState().world.tick = 1250 * kTicksPerYear + 4 * kDay;
        TestState().world.day = 5;
    }
    void SetUp() override { Build(4); }
    void TearDown() override { TestState().world.Clear(0); }
    CMerchant& Human() { return *TestState().world.GetMerchant(0); }
    CMerchant& Computer() { return *TestState().world.GetMerchant(1); }
    std::vector<uint8_t> LetterTypes(uint16_t merchant) {
        std::vector<uint8_t> types;
        for (uint16_t i : TestState().letters.ListOf(merchant)) types.push_back(TestState().letters.GetLetter(i)->type);
        return types;
    }

    SessionReset session;
};

TEST_F(MerchantDay, NoPromotionLettersOnlyWhenTheStandingIsThere) {
    CMerchant& m = Human();
    const uint8_t home = m.homeTown;
    m.companyValue = 99999;
    m.standing[home] = 6.9f;
    UpdateCareerRank(TestState(), 0, home);
    EXPECT_TRUE(LetterTypes(0).empty());

    m.standing[home] = 7.0f;
    UpdateCareerRank(TestState(), 0, home);
    EXPECT_EQ(LetterTypes(0), (std::vector<uint8_t>{95, 94}));
    EXPECT_EQ(m.townRank[home], 0);
    // Not again while the letter of that level is kept.
    UpdateCareerRank(TestState(), 0, home);
    EXPECT_EQ(LetterTypes(0).size(), 2u);
    // Another town is no business of these letters.
    const uint8_t other = static_cast<uint8_t>((home + 1) % 4);
    m.standing[other] = 7.0f;
    UpdateCareerRank(TestState(), 0, other);
    EXPECT_EQ(LetterTypes(0).size(), 2u);

    // Enough money: the step up, and the office permit abroad.
    m.companyValue = 100000;
    UpdateCareerRank(TestState(), 0, other);
    EXPECT_EQ(m.townRank[other], 1);
    EXPECT_EQ(m.officePermits, 1);
    EXPECT_EQ(LetterTypes(0).front(), 130);
}

TEST_F(MerchantDay, HigherRanksNeedTheGuild) {
    CMerchant& m = Computer();
    m.townRank[2] = 2;
    m.standing[2] = 25.0f;
    m.companyValue = 400000;
    UpdateCareerRank(TestState(), 1, 2);
    EXPECT_EQ(m.townRank[2], 2);
    m.AddTownBit(2);
    UpdateCareerRank(TestState(), 1, 2);
    EXPECT_EQ(m.townRank[2], 3);
    // Offices lost: a former mayor is a prominent man, a former alderman
    // keeps what his guild gives him.
    m.townRank[2] = 6;
    m.townRank[3] = 7;
    UpdateCareerRank(TestState(), 1, 2);
    UpdateCareerRank(TestState(), 1, 3);
    EXPECT_EQ(m.townRank[2], 5);
    EXPECT_EQ(m.townRank[3], 2);
}

TEST_F(MerchantDay, MayorWithTotalOf120StandsForAlderman) {
    CMerchant& m = Computer();
    TestState().world.GetTown(0)->mayor = 1;
    m.standing[0] = 59.5f; // total 119
    UpdateCareerRank(TestState(), 1, 0);
    EXPECT_EQ(m.townRank[0], 6);
    EXPECT_EQ(m.aldermanCandidate, 0);
    m.standing[0] = 60.0f; // total 120
    UpdateCareerRank(TestState(), 1, 0);
    EXPECT_EQ(m.aldermanCandidate, 1);
    // The alderman ranks 7 everywhere.
    TestState().world.aldermanMerchant = 1;
    UpdateCareerRank(TestState(), 1, 3);
    EXPECT_EQ(m.townRank[1], 7);
}

// Which towns a computer merchant's day checks: every town gives rank 1 at
// once, so the towns that rose are the towns checked.
std::vector<uint32_t> TownsChecked(CMerchant& m, uint16_t index, uint32_t towns) {
    for (uint32_t t = 0; t < towns; ++t) m.reputation[t][0] = 10.0f;
    MerchantDaily(TestState(), index);
    std::vector<uint32_t> rose;
    for (uint32_t t = 0; t < towns; ++t)
        if (m.townRank[t] == 1) rose.push_back(t);
    return rose;
}

TEST_F(MerchantDay, TwoTownsAreCheckedEachDayHalfTheTableApart) {
    struct Case {
        int towns;
        uint16_t dayOfYear;
        std::vector<uint32_t> checked;
    };
    // The computer merchant (index 1) lives in town 1 and is never checked
    // at home outside the first of a month.
    const Case cases[] = {{40, 10, {11, 31}}, {40, 29, {10, 30}}, {3, 0, {2}}, {3, 1, {0, 2}}, {3, 2, {0}}};
    for (const Case& c : cases) {
        Build(c.towns);
        TestState().world.dayOfYear = c.dayOfYear;
        ASSERT_EQ(Computer().homeTown, 1);
        EXPECT_EQ(TownsChecked(Computer(), 1, static_cast<uint32_t>(c.towns)), c.checked)
            << c.towns << " towns, day " << c.dayOfYear;
    }
}

TEST_F(MerchantDay, EsteemSwingsByOneAroundItsTarget) {
    CMerchant& m = Computer();
    m.esteem = -2;
    std::vector<int16_t> seen;
    for (int i = 0; i < 6; ++i) {
        MerchantDaily(TestState(), 1);
        seen.push_back(m.esteem);
    }
    EXPECT_EQ(seen, (std::vector<int16_t>{-1, 0, 1, 0, 1, 0}));
}

TEST_F(MerchantDay, TheSeventhDaySettlesTheBills) {
    CWorld& w = TestState().world;
    w.tick = (1250 * kTicksPerYear / kDay / 7 + 1) * 7 * kDay; // a settling day
    ASSERT_EQ((w.tick / kDay) % 7, 0u);
    CMerchant& m = Human();
    m.cash = 10000;
    m.accounts[kAccRunningCosts] = 300;
    m.accounts[kAccRentsReceived] = 1000;
    m.accounts[kAccTaxes] = 0;
    m.accounts[kAccRentsPaid] = 200;
    MerchantDaily(TestState(), 0);
    EXPECT_EQ(m.cash, 10000 + 1000 - 300 - 200);
    // Running costs and rents were due; no taxes, so no tax letter.
    EXPECT_EQ(LetterTypes(0), (std::vector<uint8_t>{16, 15}));
    for (int a : {kAccRunningCosts, kAccRentsReceived, kAccWages, kAccTaxes, kAccRentsPaid, kAccTaxesNamed})
        EXPECT_EQ(m.accounts[static_cast<size_t>(a)], 0) << "account " << a;
    // Company value is the cash (no ships, no offices, no loans); the
    // standing everywhere is the wealth's share.
    EXPECT_EQ(m.companyValue, m.cash);
    EXPECT_FLOAT_EQ(m.standing[2], static_cast<float>(m.cash) * 0.00001f);

    // A week with nothing due writes nothing.
    w.tick += 7 * kDay;
    MerchantDaily(TestState(), 0);
    EXPECT_EQ(LetterTypes(0).size(), 2u);
}

} // namespace

namespace {

TEST_F(MerchantDay, JoiningAGuildCostsTheFeeAndWinsTheTownsFavour) {
    CMerchant& m = Computer();
    struct Case {
        const char* what;
        uint32_t town;
        int32_t cash;
        uint32_t guildMask;
        uint8_t setupPhase;
        bool joins;
    };
    const Case cases[] = {
        {"a town outside the towns", 4, 50000, 0, 0, false},
        {"cash below the fee", 2, 9999, 0, 0, false},
        {"already a member", 2, 50000, 1u << 2, 0, false},
        {"while the game is set up", 2, 50000, 0, 1, false},
        {"cash just covers the fee", 2, 10000, 0, 0, true},
    };
    for (const Case& c : cases) {
        TestState().letters.Clear();
        m.cash = c.cash;
        m.guildMask = c.guildMask;
        m.accounts.fill(0);
        m.repFactor = 1.3f;
        m.reputation[2] = {0.0f, 0.5f, 0.0f};
        TestState().world.setupPhase = c.setupPhase;
        JoinGuild(TestState(), 1, c.town, 10000);
        TestState().world.setupPhase = 0;
        std::vector<uint8_t> global;
        for (uint16_t i : TestState().letters.ListOf(-1)) global.push_back(TestState().letters.GetLetter(i)->type);
        if (!c.joins) {
            EXPECT_EQ(m.cash, c.cash) << c.what;
            EXPECT_EQ(m.guildMask, c.guildMask) << c.what;
            EXPECT_TRUE(global.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(m.cash, c.cash - 10000) << c.what;
        EXPECT_EQ(m.accounts[kAccOtherPayments], 10000);
        EXPECT_EQ(m.guildMask, 1u << 2);
        EXPECT_FLOAT_EQ(m.reputation[2][1], 0.5f + 1.3f);
        ASSERT_EQ(global, std::vector<uint8_t>{12}) << c.what;
        const CLetter& l = *TestState().letters.GetLetter(TestState().letters.ListOf(-1)[0]);
        EXPECT_EQ(l.key, 2);
        EXPECT_EQ(l.U16At(8), 1);
    }
}

// The merchant's first name sets how many children he may have: its length
// mod 3, plus 2.
TEST_F(MerchantDay, AFamilyGrowsByTheLengthOfTheFirstName) {
    // The data set's name lists, for this test only.
    const CNameLists kept = TestState().names;
    struct Restore {
        const CNameLists& kept;
        ~Restore() { TestState().names = kept; }
    } restore{kept};
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    TestState().names.Load();
    std::filesystem::current_path(cwd);
    const CNameLists& names = TestState().names;
    uint8_t sixLetters = 0xFF;
    for (uint16_t i = 0; i < names.MaleCount() && i < 128 && sixLetters == 0xFF; ++i)
        if (names.GetFirstName(static_cast<uint8_t>(i)).size() == 6) sixLetters = static_cast<uint8_t>(i);
    ASSERT_NE(sixLetters, 0xFF) << "the name list has a six-letter name";
    CMerchant& m = Human();
    const uint32_t now = TestState().world.tick;
    m.firstNameIndex = sixLetters;
    m.spouseTown = 1;
    m.spouseBirthTick = 0;
    m.marriageTick = static_cast<int32_t>(now - 71424);
    struct Case {
        const char* what;
        uint8_t children;
        int32_t marriageBack;
        bool proposes;
    };
    const Case cases[] = {
        {"one child, wed 279 days ago", 1, 71424, true},
        {"two children: no more", 2, 71424, false},
        {"wed a day too late", 0, 71423, false},
    };
    for (const Case& c : cases) {
        TestState().outbox.clear();
        m.childCount = c.children;
        m.marriageTick = static_cast<int32_t>(now) - c.marriageBack;
        EXPECT_EQ(ProposeChild(TestState(), 0), c.proposes) << c.what;
        ASSERT_EQ(TestState().outbox.size(), c.proposes ? 1u : 0u) << c.what;
        if (!c.proposes) continue;
        const CGameCommand& cmd = TestState().outbox[0];
        EXPECT_EQ(cmd.id, kBirthOfChild);
        EXPECT_EQ(CGameCommand::Byte(cmd.a1, 0), 0);
        const uint8_t name = CGameCommand::Byte(cmd.a1, 1);
        EXPECT_TRUE(name < 0x80 ? name < names.MaleCount() : name - 0x80 < names.FemaleCount()) << int(name);
        for (uint8_t gift : {CGameCommand::Byte(cmd.a1, 2), CGameCommand::Byte(cmd.a1, 3), CGameCommand::Byte(cmd.a2, 0),
                             CGameCommand::Byte(cmd.a2, 1)})
            EXPECT_LT(gift, 128);
    }
    // The proposal born: a child of his family with the name and gifts,
    // letter 122; the same command again within 279 days gives none.
    m.childCount = 0;
    m.marriageTick = static_cast<int32_t>(now) - 71424;
    TestState().outbox.clear();
    ASSERT_TRUE(ProposeChild(TestState(), 0));
    CGameCommand birth = TestState().outbox[0];
    birth.sender = 0;
    TestState().outbox.clear();
    for (int twice = 0; twice < 2; ++twice) ExecuteCommand(TestState(), birth);
    EXPECT_EQ(m.childCount, 1);
    const CCaptain* child = TestState().ships.GetPerson(m.firstChild);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->firstName, CGameCommand::Byte(birth.a1, 1));
    EXPECT_EQ(child->familyName, m.familyNameIndex);
    EXPECT_EQ(child->birthTick, now);
    EXPECT_EQ(child->skills[2], CGameCommand::Byte(birth.a2, 1));
    EXPECT_EQ(child->next, 0xFFFF);
    EXPECT_EQ(LetterTypes(0), std::vector<uint8_t>{122});
    EXPECT_FALSE(ProposeChild(TestState(), 0)) << "a child born lately";
    TestState().ships.Clear(0, 1);
    m.firstChild = 0xFFFF;

    // Unmarried: nothing; and a client proposes nothing.
    m.childCount = 0;
    m.marriageTick = static_cast<int32_t>(now) - 71424;
    TestSession().ownSlot = 1;
    EXPECT_FALSE(ProposeChild(TestState(), 0));
    TestSession().ownSlot = 0;
    m.spouseTown = 0xFF;
    EXPECT_FALSE(ProposeChild(TestState(), 0));
    TestState().outbox.clear();
}

// A step up at home on the first of a month: the town view, showing the
// town of the local player's office, puts up his new house, with the
// construction marker while the office is still being built.
struct HouseView : IGameView {
    std::vector<std::string> seen;
    bool ShowsTown(uint8_t town) const override { return town == 1; }
    void PlaceTownObject(uint8_t town, uint8_t, uint8_t, uint8_t type, int32_t first, int32_t second) override {
        seen.push_back("place " + std::to_string(town) + " " + std::to_string(type) + " " + std::to_string(first) +
                       " " + std::to_string(second));
    }
    void ShowConstruction(uint8_t town, uint8_t, uint8_t, int32_t done, int32_t total) override {
        seen.push_back("site " + std::to_string(town) + " " + std::to_string(done) + "/" + std::to_string(total));
    }
};

TEST_F(MerchantDay, AStepUpShowsTheNewHouseInTheShownTown) {
    CWorld& w = TestState().world;
    w.day = 1;
    CMerchant& m = Human();
    ASSERT_EQ(m.townRank[m.homeTown], 0);
    m.cash = 5000000;
    m.reputation[m.homeTown][0] = 50.0f;
    CKontor* shown = w.FindKontor(0, 1, true);
    ASSERT_NE(shown, nullptr);
    shown->buildDays = 15;
    ASSERT_NE(w.FindKontor(0, 2, true), nullptr);
    TestSession().localMerchant = 0;
    HouseView view;
    IGameView* previous = SetGameView(&view);
    MerchantDaily(TestState(), 0);
    SetGameView(previous);
    ASSERT_EQ(m.townRank[m.homeTown], 1);
    EXPECT_EQ(view.seen, (std::vector<std::string>{"place 1 44 1 0", "site 1 25/40"}));
}

} // namespace
