/*
 * Checks what founding an office and adding a merchant tell the rest of the game, and how a
 * merchant's standing is worked out. FoundKontor reports a new office to the game view and, in
 * some phases, puts a letter into the global list; AddMerchant does the latter for human
 * merchants. The tests read these letters back by byte offset, so the layout is part of what they
 * hold fixed. The world and the letter pool are shared state, which the fixture sets up and clears
 * around each test, while the standing is tested on bare merchants.
 */
#include "WorldFixture.h"

#include "rules/Founding.h"
#include "world/LetterPool.h"
#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

class Founding : public ::testing::Test {
protected:
    // Old letters have to go first, because the tests count the entries of the global list. The
    // world has three towns and two merchants, so the next merchant added gets index 2.
    void SetUp() override {
        TestState().letters.Clear();
        MakeWorld(TestState().world, 3, 2);
    }
    void TearDown() override {
        TestState().letters.Clear();
        TestState().world.Clear(0);
    }
    std::vector<uint16_t> Chronicle() const { return TestState().letters.ListOf(kToGlobalList); }
    SessionReset session;
    CGameState& state = TestState();
};

struct OfficeView : IGameView {
    std::vector<uint16_t> founded;
    void KontorFounded(uint16_t kontor) override { founded.push_back(kontor); }
};

} // namespace

// The steps build on each other, since both office counts in the letter include the new one. In
// the fourth step merchant 1 has towns 0 and 1, and town 1 has offices of both merchants: 2 and 2.
// Reordering the rows changes these numbers.
TEST_F(Founding, ANewOfficeIsToldToTheViewAndAnnouncedOnceTheGameRuns) {
    OfficeView view;
    IGameView* previous = SetGameView(&view);
    struct Step {
        const char* what;
        uint8_t setupPhase;
        uint16_t merchant, town;
        bool announced;
        uint16_t ownerOffices, townOffices;
    };
    // Merchant 0 is human, merchant 1 a computer merchant.
    const Step steps[] = {
        {"the home offices of a new game", 0, 0, 0, false, 0, 0},
        {"", 0, 1, 0, false, 0, 0},
        {"a human's office while the game is set up", 1, 0, 1, false, 0, 0},
        {"a computer merchant's office while set up", 1, 1, 1, true, 2, 2},
        {"a human's office in the running game", 0, 0, 2, true, 3, 1},
    };
    size_t letters = 0;
    for (const Step& s : steps) {
        TestState().world.setupPhase = s.setupPhase;
        CKontor* office = FoundKontor(state, s.merchant, s.town);
        ASSERT_NE(office, nullptr) << s.what;
        // The view hears of each office, including those that get no letter.
        EXPECT_EQ(view.founded.back(), TestState().world.GetKontorIndex(office)) << s.what;
        const auto list = Chronicle();
        ASSERT_EQ(list.size(), letters + (s.announced ? 1 : 0)) << s.what;
        if (!s.announced) continue;
        ++letters;
        // The newest letter stands at the front of the list.
        const CLetter& letter = *TestState().letters.GetLetter(list.front());
        const CMerchant& m = *TestState().world.GetMerchant(s.merchant);
        EXPECT_EQ(letter.type, 13) << s.what;
        EXPECT_EQ(letter.key, s.town) << s.what;
        EXPECT_EQ(letter.U16At(8), s.merchant) << s.what;
        EXPECT_EQ(letter.U16At(10), s.ownerOffices) << s.what;
        EXPECT_EQ(letter.U16At(12), s.townOffices) << s.what;
        // Two values share this field: the rank in the home town above the low four bits, the
        // standing within them. Rank 2 and standing 5 give 2 x 16 + 5 = 37.
        EXPECT_EQ(letter.U16At(14), m.townRank[m.homeTown] * 16 + (m.GetRankValue() & 15)) << s.what;
    }
    // An office he has already is found, not founded again.
    CKontor* again = FoundKontor(state, 0, 2);
    EXPECT_EQ(again, TestState().world.FindKontor(0, 2, false));
    EXPECT_EQ(view.founded.size(), 5u);
    EXPECT_EQ(Chronicle().size(), 2u);
    // The view lives on this test's stack, so the previous one must be put back before it goes.
    SetGameView(previous);
}

TEST_F(Founding, AHumanMerchantIsAnnouncedToEverybody) {
    // A computer merchant comes without news.
    AddMerchant(state, 1, 1, 3, 4);
    EXPECT_TRUE(Chronicle().empty());

    const uint16_t human = AddMerchant(state, 2, 0, 3, 4);
    ASSERT_EQ(human, 3);
    const auto list = Chronicle();
    ASSERT_EQ(list.size(), 1u);
    const CLetter& letter = *TestState().letters.GetLetter(list[0]);
    const CMerchant& m = *TestState().world.GetMerchant(human);
    EXPECT_EQ(letter.type, 14);
    EXPECT_EQ(letter.key, 2);
    EXPECT_EQ(letter.U16At(8), human);
    EXPECT_EQ(letter.U16At(10), 0xFFFF); // no old home: a family founds its company
    // Packed the other way round from the office letter: standing 5 and town rank 2 give 5 x 8 + 2
    // = 42.
    EXPECT_EQ(letter.U16At(12), m.GetRankValue() * 8 + (m.townRank[2] & 7));
    EXPECT_EQ(letter.U16At(14), 1);
    EXPECT_EQ(letter.day, TestState().world.day);
    EXPECT_EQ(letter.year, TestState().world.year);
}

// Social points are kept in 256ths and 40000 of company value counts as one point, so 4000000 adds
// 100. The result is not simply the higher of two standings: a title score of 60 alone gives 11,
// but with 150 social points beside it only 6.
TEST(MerchantStanding, SocialPointsCompanyValueAndTitle) {
    struct Case {
        uint16_t socialPoints;
        int32_t companyValue;
        uint8_t titleScore;
        uint8_t standing;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {20 << 8, 0, 0, 2},          // 20 social points
        {0, 39999, 0, 0},            // too little company value to count
        {0, 8000000, 0, 7},          // 200 from the company value
        {10 << 8, 4000000, 0, 5},    // 10 + 100
        {0, 0, 4, 0},                // a title score below 5 gives nothing
        {0, 0, 60, 11},              // the title weighs more than the rest
        {0, 0, 200, 14},
        {150 << 8, 0, 60, 6},        // ... unless the rest weighs more
    };
    for (const Case& c : cases) {
        CMerchant m;
        m.socialPoints = c.socialPoints;
        m.companyValue = c.companyValue;
        m.titleScore = c.titleScore;
        EXPECT_EQ(m.GetRankValue(), c.standing) << c.socialPoints << " " << c.companyValue << " " << int(c.titleScore);
    }
}
