// The town council: its set-up with names nobody else bears, the mayor
// election with its votes and letters, the councillors' ranks, the ranking
// of the league's alderman candidates and his election's letters, and what
// the town hall asks of the council.
#include "common/Cp1252.h"
#include "kit/TempDir.h"
#include "rules/Council.h"
#include "rules/TownFounding.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

// The start is the first tick of a day, well inside the year. Days can then be added in the vote
// test, and one taken off in the election date test, without crossing into another year by
// accident.
constexpr uint32_t kStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;
// The reports are compared byte for byte with the letter's text, so the accented letters must be
// in the game's own code page. The _cp suffix turns the literal into it.
constexpr std::string_view kMayorReportHead =
    "\\cElección de alcalde en Villa0\n\\l\nLos votos emitidos se han repartido entre los consejeros que se "
    "presentaban a la elección de la siguiente forma:\n\n"_cp;
constexpr std::string_view kAldermanReportHead =
    "\\cConsejo de la Liga en Villa5\n\\l\nLos votos emitidos se han repartido entre los alcaldes que se "
    "presentaban a la elección de la siguiente manera:\n\n"_cp;

// Each name carries its own position, so Numbered("Villa", 2) gives Villa0 and Villa1. An expected
// text can therefore name town 5 as Villa5 without looking it up.
std::string Numbered(const std::string& prefix, int n, const std::string& end = "\n") {
    std::string s;
    for (int i = 0; i < n; ++i) s += prefix + std::to_string(i) + end;
    return s;
}

// Name lists of `men` men and `families` families in the test's folder.
void WriteNames(const test::TempDir& dir, int men, int families) {
    // The counts in the ini file must match the number of lines written to the lists below, which
    // is why both come from the same arguments. The line ends differ by file: town names are
    // followed by a blank line, guild and tavern names end in a carriage return and line feed.
    dir.Write("scripts/Namen_spa.ini", "[PERSONENNAMEN]\nMaennernamen=" + std::to_string(men) +
                                           "\nFrauennamen=2\nFamiliennamen=" + std::to_string(families) +
                                           "\nPiratennamen=0\nSchiffsnamen=3\n");
    dir.Write("scripts/NamenStaedte_spa.txt",
              Numbered("Villa", 40, "\n\n") + Numbered("Gremio", 40, "\r\n") + Numbered("Taberna", 40, "\r\n"));
    dir.Write("scripts/NamenMaenner.txt", Numbered("Hombre", men));
    dir.Write("scripts/NamenFrauen.txt", "Ana\nMarta\n");
    dir.Write("scripts/NamenFamilien.txt", Numbered("Familia", families));
    dir.Write("scripts/NamenSchiffe_spa.txt", "Santa Ana\nLa Gaviota\nEl Halcon\n");
}

class Council : public ::testing::Test {
protected:
    // `towns` towns (town 0 a league town), four merchants: 0 a human of
    // town 0, 1..3 computer merchants of town 1.
    void MakeWorld(int towns = 6, int men = 30, int families = 40) {
        // The order matters. The files must exist before the names are loaded, and the names must
        // be loaded before towns take theirs. Councils come last, when the towns and merchants are
        // in place.
        WriteNames(dir, men, families);
        state = std::make_unique<CGameState>();
        state->names.Load();
        CWorld& w = state->world;
        w.Clear(kStart);
        for (int i = 0; i < towns; ++i) w.AppendTown(static_cast<uint8_t>(i), 0, state->names);
        for (int m = 0; m < 4; ++m) w.AddMerchant(m == 0 ? 0 : 1, m == 0 ? 0 : 1, 3, 4);
        w.FinishSetup(0);
        // A world still being set up sends no election letters, as the end of the vote test shows.
        // The phase is cleared here so that the tests get theirs.
        w.setupPhase = 0;
        w.UpdateDate();
        w.aldermanTown = 0xFF;
        for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
            CTown& town = *w.GetTown(t);
            // The draw differs by town, 1000, 1077, 1154 and so on, so the councils do not all
            // start from the same names. Every town also gets the league flag, and a test that
            // needs one outside the league clears it again.
            town.SetupCouncil(w, state->names, true, 1000 + t * 77, 13);
            town.situation |= TownSituation::kLeagueTown;
        }
    }
    CTown& Town(uint32_t t) { return *state->world.GetTown(t); }
    CMerchant& Merchant(uint16_t m) { return *state->world.GetMerchant(m); }

    // A merchant of town 0 who stands for mayor there with `reputation`.
    void StandForMayor(uint16_t m, float reputation) {
        // Merchants 1 to 3 live in town 1, so standing in town 0 means moving them there first.
        // The rank of 5 and the standing are both in town 0, and the standing becomes the weight
        // with which the merchant draws votes.
        CMerchant& merchant = Merchant(m);
        merchant.homeTown = 0;
        merchant.AddTownBit(0);
        merchant.townRank[0] = 5;
        merchant.standing[0] = reputation;
    }

    // The letters keep the order of the owner's list, newest first, so front() is the latest one.
    // The pointers lead into the letter pool and are not copies.
    std::vector<const CLetter*> Letters(int owner, uint8_t type) const {
        std::vector<const CLetter*> out;
        for (uint16_t i : state->letters.ListOf(owner))
            if (state->letters.GetLetter(i)->type == type) out.push_back(state->letters.GetLetter(i));
        return out;
    }
    static std::string Text(const CLetter& l) {
        const auto block = l.TextBlock();
        return std::string(block.begin(), block.end());
    }
    int CountEvents(uint16_t type) const {
        int n = 0;
        for (uint16_t i : state->events.PendingIndices()) n += state->events.GetEvent(i)->type == type;
        return n;
    }
    std::string Name(uint8_t first, uint8_t family) const {
        return std::string(state->names.GetFirstName(first)) + " " + std::string(state->names.GetFamilyName(family));
    }

    test::TempDir dir{true};
    std::unique_ptr<CGameState> state;
};

// Whether two councillors of different towns share both names.
std::pair<int, int> NameClash(const CWorld& w) {
    // A town's pairs are gathered in a set of their own before they meet those of the earlier
    // towns. A repeat inside one council therefore does not count, only one between towns. The
    // first shared pair is returned, or -1 and -1 when there is none.
    std::set<std::pair<int, int>> seen;
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        const CTown& town = *w.GetTown(t);
        std::set<std::pair<int, int>> own;
        for (int c = 0; c < 4; ++c) own.insert({town.councilFirstName[c], town.councilFamilyName[c]});
        for (const auto& pair : own)
            if (!seen.insert(pair).second) return pair;
    }
    return {-1, -1};
}

} // namespace

TEST_F(Council, FortyCouncilsBearNamesOfTheirOwn) {
    MakeWorld(40);
    CWorld& w = state->world;
    // The same figures everywhere: every town starts from the same names.
    for (uint32_t t = 0; t < 40; ++t) Town(t).SetupCouncil(w, state->names, t % 2 == 0, 123456, 7);
    EXPECT_EQ(NameClash(w), std::make_pair(-1, -1));
    for (uint32_t t = 0; t < 40; ++t) {
        const CTown& town = Town(t);
        EXPECT_EQ(town.treasury, t % 2 == 0 ? 250000 : 0);
        EXPECT_EQ(town.councilMarks, (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(town.councilRankValue, (std::array<uint8_t, 4>{3, 2, 2, 2}));
        EXPECT_EQ(town.councilRank, (std::array<uint8_t, 4>{5, 5, 5, 5}));
        // The mask keeps the low 14 bits of the draw. For 123456 that leaves 8768 ticks, a little
        // over 34 days, and no draw can put the first request more than 16383 ticks ahead.
        EXPECT_EQ(town.nextRequestTick, w.tick + (123456 & 0x3FFF));
        EXPECT_EQ(town.TaxRate(), 10);
        std::set<int> families(town.councilFamilyName.begin(), town.councilFamilyName.end());
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(town.councilFirstName[i], 30);
            EXPECT_LT(town.officialFirstName[i], 30);
            // The set begins with the councillors' family names and grows with each official. An
            // insert therefore fails if an official shares a family with a councillor or with an
            // official before him.
            EXPECT_TRUE(families.insert(town.officialFamilyName[i]).second) << "town " << t << " official " << i;
        }
    }
    // The first town set up drew the names the others made way from.
    EXPECT_EQ(Town(0).councilFirstName[0], 123456 % 30);
}

TEST_F(Council, ShortOrMissingNameListsStillGiveACouncil) {
    // Three men and two families cannot name four councillors apart.
    MakeWorld(3, 3, 2);
    for (uint32_t t = 0; t < 3; ++t) {
        // Three towns need twelve councillors, but there are only 3 * 2 = 6 pairs. The search for
        // free names must give up at some point and accept repeats, and the indices must still lie
        // inside the short lists.
        Town(t).SetupCouncil(state->world, state->names, false, 5, 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(Town(t).councilFirstName[i], 3);
            EXPECT_LT(Town(t).councilFamilyName[i], 2);
            EXPECT_LT(Town(t).officialFamilyName[i], 2);
        }
    }
    // With no lists loaded there is no count to draw from. Every name index then falls back to 0,
    // so the draw of 99 has no effect on them.
    CNameLists none;
    Town(0).SetupCouncil(state->world, none, true, 99, 3);
    EXPECT_EQ(Town(0).councilFirstName, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(Town(0).officialFamilyName, (std::array<uint8_t, 4>{}));
}

TEST_F(Council, FoundingANewGamesTownsSetsUpCouncilsAndTaverns) {
    const std::filesystem::path old = std::filesystem::current_path();
    // This test reads the real data files, which are found relative to the working directory. The
    // old directory is noted first and put back once the towns are founded. It builds its own
    // state and does not go through MakeWorld.
    std::filesystem::current_path(VELMORA_DATA_DIR);
    state = std::make_unique<CGameState>();
    ASSERT_TRUE(state->townTable.LoadAll());
    state->names.Load();
    state->ships.UseNameLists(state->names);
    state->world.Clear(kStart);
    // The towns are founded from the last slot to the first, and each must still come back with
    // its own slot as its index. The index thus follows the slot in the entry and not the order of
    // founding.
    for (int slot = 39; slot >= 0; --slot) {
        const auto s = static_cast<uint8_t>(slot);
        // The slot is written into each of the three low bytes and a 1 into the top byte, so slot
        // 5 gives 0x01050505.
        const uint32_t entry = s | (uint32_t{s} << 8) | (uint32_t{s} << 16) | (1u << 24);
        ASSERT_EQ(FoundTown(*state, 0x20 | 0x40, 0x3u << (slot % 17), 0x1u << (slot % 13), entry), s);
    }
    std::filesystem::current_path(old);
    EXPECT_EQ(NameClash(state->world), std::make_pair(-1, -1));
    for (uint32_t t = 0; t < 40; ++t) {
        const CTown& town = Town(t);
        // The full treasury, less what the town's first buildings cost.
        EXPECT_GT(town.treasury, 200000);
        EXPECT_EQ(town.councilMarks[0], 0xFF);
        // A pirate and a captain with his wage wait in every tavern.
        int guests = 0;
        state->ships.Persons().ForEachInChain(town.tavernPersons, &CCaptain::next, [&](uint16_t, const CCaptain&) {
            ++guests;
        });
        EXPECT_EQ(guests, 2) << "town " << t;
        const uint16_t captain = town.FindTavernCaptain(state->ships, 0);
        ASSERT_NE(captain, 0xFFFF);
        EXPECT_GT(state->ships.GetPerson(captain)->wage, 0);
    }
}

// Each share is pool * weight / sum, rounded down, and the votes lost to rounding go to nobody. In
// the first case the weights add up to 321, so 120 * 111 / 321 gives 41, and the four shares make
// 118 of 120. A negative weight is kept as long as the sum is above zero: 120 * -20 / 80 is -30.
TEST(CouncilVotes, ThePoolIsSharedByWeight) {
    struct Case {
        int32_t pool;
        std::array<int32_t, 4> weights, shares;
    } cases[] = {
        {120, {111, 80, 70, 60}, {41, 29, 26, 22}},
        {114, {100, 80, 70, 65}, {36, 28, 25, 23}},
        {120, {0, 0, 0, 0}, {30, 30, 30, 30}},     // nothing to weigh: an even share
        {120, {-90, 40, 20, 10}, {30, 30, 30, 30}}, // a sum below nothing likewise
        {120, {100, -20, 0, 0}, {150, -30, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShareMayorVotes(c.pool, c.weights), c.shares) << c.weights[0];
}

TEST_F(Council, CouncillorsAloneShareTheVotesByWeightAndTheDate) {
    MakeWorld();
    CWorld& w = state->world;
    CTown& town = Town(0);
    Merchant(0).homeTown = 0;
    // A human from another town is needed for the check at the end. A computer merchant gets no
    // letters anyway, so his empty list would prove nothing about the town.
    Merchant(2).computerFlags = 0; // a human of another town
    for (uint32_t day : {0u, 1u, 17u, 200u, 333u}) {
        w.tick = kStart + day * kTicksPerDay;
        w.UpdateDate();
        // The mayor is put back to slot 0 with three terms before each round. If he wins again the
        // count must be 4. If another slot wins it must drop to 0, so both outcomes can be told
        // apart on any day.
        town.mayor = 0xFF;
        town.mayorTerms = 3;
        ElectMayor(*state, town);

        // Slots 3, 2, 1, 0; slot 3 (weight 80) always gains 31.
        const int32_t base[4] = {80, 70, 65, 59};
        int32_t weight[4], total = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            // The remainder is taken before the mask, so a remainder of 40 gives 40 & 31 = 8. The
            // gain lies between 0 and 31 and depends only on the position and the day, which lets
            // the test work out the same result as the election.
            weight[i] = base[i] + (i == 0 ? 31 : static_cast<int32_t>(((i + 7) * (w.tick >> 8)) % 67 & 31));
            total += weight[i];
        }
        int32_t votes[4], cast = 0;
        uint32_t winner = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            votes[i] = 120 * weight[i] / total;
            cast += votes[i];
            // Only a larger count replaces the leader, so equal votes leave the earlier position
            // in front. Position i stands for slot 3 - i, and the mayor is stored as the
            // complement of that slot: position 0 is slot 3, or 0xFC.
            if (votes[i] > votes[winner]) winner = i;
        }
        const uint8_t slot = static_cast<uint8_t>(3 - winner);
        EXPECT_EQ(town.mayor, static_cast<uint8_t>(~slot)) << "day " << day;
        EXPECT_EQ(town.mayorTerms, slot == 0 ? 4 : 0) << "day " << day;

        std::string text(kMayorReportHead);
        for (uint32_t i = 0; i < 4; ++i) {
            const uint8_t s = static_cast<uint8_t>(3 - i);
            text += "\\l" + Name(town.councilFirstName[s], town.councilFamilyName[s]) + ":\n\\c" +
                    std::to_string(votes[i]) + " votos\n";
        }
        text += "\\l\nPor lo tanto, " + Name(town.councilFirstName[slot], town.councilFamilyName[slot]) +
                " ha sido elegido alcalde.";
        const auto report = Letters(0, BRIEFSINN_MEISTERWAHL);
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(Text(*report.front()), text) << "day " << day;
        EXPECT_EQ(report.front()->key, 0);
        const auto chronicle = Letters(kToGlobalList, 85);
        ASSERT_FALSE(chronicle.empty());
        const CLetter& c = *chronicle.front();
        EXPECT_EQ(c.U16At(8), town.councilFirstName[slot]);
        EXPECT_EQ(c.U16At(10), town.councilFamilyName[slot]);
        EXPECT_EQ(c.U16At(12), votes[winner]);
        // The votes cast are the sum of the rounded shares, not the full pool of 120. The winner's
        // count and this sum travel together, and the monument's date is worked out from the two.
        EXPECT_EQ(c.U16At(14), cast);
    }
    // Only the humans of the town hear of it; nobody while a game is set up.
    EXPECT_TRUE(Letters(2, BRIEFSINN_MEISTERWAHL).empty());
    const size_t before = Letters(0, BRIEFSINN_MEISTERWAHL).size();
    w.setupPhase = 1;
    ElectMayor(*state, town);
    EXPECT_EQ(Letters(0, BRIEFSINN_MEISTERWAHL).size(), before);
}

TEST_F(Council, AMerchantsWonVotesCountThreeEach) {
    MakeWorld();
    CTown& town = Town(0);
    Merchant(0).homeTown = 0;
    StandForMayor(1, 100.0f);
    // Merchant 1 holds two seats, worth 2 * 3 = 6 votes, which leaves 120 - 6 = 114 to share. His
    // part of those is 114 * 100 / 315 = 36, so he ends with 42. The seat marked by merchant 2
    // takes nothing from the pool, as he is no candidate.
    town.councilMarks = {1, 1, 2, 0xFF};
    ElectMayor(*state, town);
    // Merchant 1 first, then slots 3, 2, 1; 114 votes left to share over
    // 100 + 80 + 70 + 65, with no stirring while a merchant stands.
    const int32_t votes[4] = {6 + 114 * 100 / 315, 114 * 80 / 315, 114 * 70 / 315, 114 * 65 / 315};
    EXPECT_EQ(town.mayor, 1);
    // The marks of the candidate are used up by the election and return to 0xFF. A mark of someone
    // who did not stand remains for a later one.
    EXPECT_EQ(town.councilMarks, (std::array<uint8_t, 4>{0xFF, 0xFF, 2, 0xFF})) << "merchant 2 does not stand";
    const auto chronicle = Letters(kToGlobalList, 85);
    ASSERT_EQ(chronicle.size(), 1u);
    EXPECT_EQ(chronicle.front()->U16At(12), votes[0]);
    EXPECT_EQ(chronicle.front()->U16At(14), votes[0] + votes[1] + votes[2] + votes[3]);
    EXPECT_EQ(Merchant(1).townRank[0], 6) << "the new mayor's rank";
}

TEST_F(Council, OnlyAMerchantsFirstReElectionCallsForAMonument) {
    MakeWorld();
    CWorld& w = state->world;
    CTown& town = Town(0);
    // A standing of 500 is far above the councillors' weights, so merchant 1 wins every round and
    // the test can follow his terms from 0 upwards.
    StandForMayor(1, 500.0f);
    ElectMayor(*state, town);
    EXPECT_EQ(town.mayor, 1);
    EXPECT_EQ(town.mayorTerms, 0);
    EXPECT_EQ(CountEvents(EREIGNIS_DENKMAL_ENTSCHEIDUNG), 0);

    ElectMayor(*state, town);
    EXPECT_EQ(town.mayorTerms, 1);
    ASSERT_EQ(CountEvents(EREIGNIS_DENKMAL_ENTSCHEIDUNG), 1);
    const CLetter& c = *Letters(kToGlobalList, 85).front();
    // The wait is 186 days, less up to 93 days by the winner's part of the votes. With 80 of 119
    // votes it is 47616 - 23808 * 80 / 120 = 31744 ticks, or 124 days. The 1 added to the divisor
    // keeps it above zero.
    const uint32_t due = w.tick - 23808 * c.U16At(12) / (c.U16At(14) + 1) + 47616;
    for (uint16_t i : state->events.PendingIndices()) {
        const CEvent& ev = *state->events.GetEvent(i);
        if (ev.type != EREIGNIS_DENKMAL_ENTSCHEIDUNG) continue;
        EXPECT_EQ(ev.dueTick, due);
        EXPECT_EQ(ev.U8At(8), 0);
        EXPECT_EQ(ev.U8At(9), 1);
    }
    for (uint8_t terms = 2; terms <= 4; ++terms) {
        ElectMayor(*state, town);
        EXPECT_EQ(town.mayorTerms, terms);
    }
    EXPECT_EQ(CountEvents(EREIGNIS_DENKMAL_ENTSCHEIDUNG), 1);
    // At 250 the count no longer rises. It is kept in one byte, and climbing on past 255 would
    // bring it back to 0, which means a first term.
    town.mayorTerms = 250;
    ElectMayor(*state, town);
    EXPECT_EQ(town.mayorTerms, 250);

    // A councillor's first re-election calls for none.
    CTown& other = Town(2);
    // Slot 3 is the safe choice for a councillor who must win again. In the vote test he always
    // reaches 80 + 31 = 111, while the next slot can come to 70 + 31 = 101 at most, so the date
    // cannot change the outcome.
    other.mayor = 0xFC;
    other.mayorTerms = 0;
    ElectMayor(*state, other);
    EXPECT_EQ(other.mayor, 0xFC);
    EXPECT_EQ(other.mayorTerms, 1);
    EXPECT_EQ(CountEvents(EREIGNIS_DENKMAL_ENTSCHEIDUNG), 1);
}

TEST_F(Council, ATieGoesToTheEarlierCandidate) {
    MakeWorld();
    CTown& town = Town(0);
    // Merchants are listed from the last: merchant 3 enters first, and
    // merchant 2 with as much does not pass him.
    StandForMayor(2, 90.0f);
    StandForMayor(3, 90.0f);
    // The list holds blocks of four, one entry per candidate: who he is from 0, his rank value
    // from 4, his rank from 8 and his first name from 12. Entry 12 + 2 is thus the first name of
    // the third candidate. A councillor appears as the complement of his slot, so 252 is slot 3.
    const MayorCandidates list = ListMayorCandidates(*state, town);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 252) << "then the strongest councillor";
    EXPECT_EQ(list[4], Merchant(3).GetRankValue());
    EXPECT_EQ(list[8], 5);
    EXPECT_EQ(list[12 + 2], town.councilFirstName[3]);
    ElectMayor(*state, town);
    EXPECT_EQ(town.mayor, 3);
    // A computer merchant kept out of elections does not stand.
    Merchant(3).computerFlags |= 0x4;
    EXPECT_EQ(ListMayorCandidates(*state, town)[0], 2);
}

TEST_F(Council, RanksFollowTheMayorAndTheAlderman) {
    MakeWorld();
    CWorld& w = state->world;
    struct Case {
        // Slots 0 and 1 hold rank 5 and slots 2 and 3 rank 4. The mayor's slot is then raised to
        // 6, or to 7 when the alderman is the same councillor of the same town. Mayor 0xFD is slot
        // 2, hence 5, 5, 7, 4 in the first case.
        uint8_t mayor, aldermanTown, aldermanMerchant;
        std::array<uint8_t, 4> ranks;
    } cases[] = {
        {0xFD, 0, 0xFD, {5, 5, 7, 4}}, // the alderman's own slot in the meeting town
        {0xFD, 0, 0xFE, {5, 5, 6, 4}}, // another councillor is alderman
        {0xFD, 1, 0xFD, {5, 5, 6, 4}}, // he sits in another town
        {0xFD, 0, 2, {5, 5, 6, 4}},    // a merchant is alderman
        {0xFF, 0, 0xFF, {7, 5, 4, 4}},
        {1, 0, 0xFF, {5, 5, 4, 4}}, // a merchant is mayor
    };
    for (const Case& c : cases) {
        CTown& town = Town(0);
        town.mayor = c.mayor;
        w.aldermanTown = c.aldermanTown;
        w.aldermanMerchant = c.aldermanMerchant;
        town.RefreshCouncilRanks(w);
        EXPECT_EQ(town.councilRank, c.ranks) << int(c.mayor) << " " << int(c.aldermanTown) << " "
                                             << int(c.aldermanMerchant);
    }
}

TEST_F(Council, TheSittingAldermansCouncilKeepsItsPlace) {
    MakeWorld(8);
    CWorld& w = state->world;
    w.aldermanTown = 0;
    w.aldermanMerchant = 0xFE; // councillor slot 1 of town 0, its mayor
    Town(0).mayor = 0xFE;
    // Town 0 is the smallest and can only come first because its council holds the office. The
    // others follow by people: town 2 with 9,000, town 5 with 8,000 and town 3 with 7,000. Towns 6
    // and 7 are larger still, so their absence shows that they were left out and not outranked.
    const int32_t people[8] = {100, 5000, 9000, 7000, 3000, 8000, 9500, 9900};
    for (uint32_t t = 0; t < 8; ++t) Town(t).population = people[t];
    Town(6).mayor = 2;                                      // a merchant mayor: no council candidate
    Town(7).situation &= ~TownSituation::kLeagueTown;       // not of the league
    AldermanCandidates out = RankAldermanCandidates(*state);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{0, 2, 5, 3}));
    // The entries from 20 on are 255 for a council. Anything else there marks a merchant, which
    // matters because a council's first entry is just its town number.
    EXPECT_EQ(out[20], 255);
    EXPECT_EQ(out[4], Town(0).councilRankValue[1]);
    EXPECT_EQ(out[8], 7);
    EXPECT_EQ(out[12], Town(0).councilFirstName[1]);
    EXPECT_EQ(out[16], Town(0).councilFamilyName[1]);
    EXPECT_EQ(out[9], 6);
    EXPECT_EQ(out[13], Town(2).councilFirstName[0]);

    // Merchants enter by their total reputation: 250 beats every council,
    // 150 none; one who does not stand is left out.
    auto reputation = [&](uint16_t m, float r) {
        Merchant(m).homeTown = 1;
        Merchant(m).reputation[3][2] = r; // trade reputation in town 3
        Merchant(m).aldermanCandidate = 4;
    };
    // A sitting or other council weighs 200 here, so 250 enters at the top and pushes town 3 off
    // the list, while 150 stays below all of them. Merchant 3 would lead with 400, but his
    // candidate value is 3 and not 4.
    reputation(1, 250.0f);
    reputation(2, 150.0f);
    reputation(3, 400.0f);
    Merchant(3).aldermanCandidate = 3;
    out = RankAldermanCandidates(*state);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{1, 0, 2, 5}));
    EXPECT_EQ((std::array<uint8_t, 4>{out[20], out[21], out[22], out[23]}), (std::array<uint8_t, 4>{1, 255, 255, 255}));
    EXPECT_EQ(out[4], Merchant(1).GetRankValue());

    // A merchant alderman weighs his reputation: the councils of 200 pass
    // him when it is less.
    w.aldermanMerchant = 2;
    w.aldermanTown = 1;
    out = RankAldermanCandidates(*state);
    EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint8_t, 4>{1, 2, 5, 3}));
    EXPECT_EQ((std::array<uint8_t, 4>{out[20], out[21], out[22], out[23]}), (std::array<uint8_t, 4>{1, 255, 255, 255}));
}

TEST_F(Council, TheAldermanElectionIsReportedToEveryone) {
    MakeWorld();
    CWorld& w = state->world;
    Merchant(1).homeTown = 3;
    Merchant(1).townRank[3] = 4;
    Merchant(2).computerFlags = 0; // a second human
    Town(2).mayor = 0xFE;
    // Town 2's council won: its mayor's councillor is the new alderman.
    w.aldermanTown = 2;
    w.aldermanMerchant = 0xFE;
    // An entry with the top bit set is a merchant, so 0x81 is merchant 1, while 2 and 4 are towns
    // whose mayors stand. 0x8F names merchant 15, who does not exist, and his three votes get no
    // line in the text. The meeting town, 5, gives the heading and the letter's key.
    ReportAldermanElection(*state, {0x81, 2, 4, 0x8F}, {10, 20, 5, 3}, 5, 2);
    const CTown& t2 = Town(2);
    const CTown& t4 = Town(4);
    const std::string winner = Name(t2.councilFirstName[1], t2.councilFamilyName[1]);
    const std::string text = std::string(kAldermanReportHead) + "\\l" + Name(Merchant(1).firstNameIndex, Merchant(1).familyNameIndex) + " de Villa3:\n\\c10 votos\n" +
        "\\l" + winner + " de Villa2:\n\\c20 votos\n" + "\\l" +
        Name(t4.councilFirstName[0], t4.councilFamilyName[0]) + " de Villa4:\n\\c5 votos\n" +
        "\\l\nPor lo tanto " + winner + " ha sido elegido gobernador.";
    EXPECT_TRUE(Letters(1, BRIEFSINN_MEISTERWAHL).empty()) << "computer merchants read no letters";
    for (uint16_t m : {0, 2}) {
        const auto report = Letters(m, BRIEFSINN_MEISTERWAHL);
        ASSERT_EQ(report.size(), 1u) << "merchant " << m;
        EXPECT_EQ(Text(*report.front()), text);
        EXPECT_EQ(report.front()->key, 5);
    }
    auto chronicle = Letters(kToGlobalList, 87);
    ASSERT_EQ(chronicle.size(), 1u);
    const CLetter& c = *chronicle.front();
    EXPECT_EQ(c.key, 5);
    // The six bytes are the alderman's town, his sex, his rank value, his two names and his rank.
    // For a councillor they come from the slot behind 0xFE, which is 1, and the second byte is 1.
    EXPECT_EQ((std::array<uint8_t, 6>{c.U8At(8), c.U8At(9), c.U8At(10), c.U8At(11), c.U8At(12), c.U8At(13)}),
              (std::array<uint8_t, 6>{2, 1, t2.councilRankValue[1], t2.councilFirstName[1], t2.councilFamilyName[1],
                                      t2.councilRank[1]}));

    // A merchant won.
    w.aldermanMerchant = 1;
    w.aldermanTown = 3;
    // The merchant's isMale is cleared so that the second byte of the chronicle must become 0.
    // That shows it is read from the merchant and is not a fixed 1.
    Merchant(1).isMale = 0;
    ReportAldermanElection(*state, {0x81, 2, 4, 0}, {30, 2, 1, 0}, 2, 3);
    chronicle = Letters(kToGlobalList, 87);
    ASSERT_EQ(chronicle.size(), 2u);
    const CLetter& m = *chronicle.front();
    EXPECT_EQ((std::array<uint8_t, 6>{m.U8At(8), m.U8At(9), m.U8At(10), m.U8At(11), m.U8At(12), m.U8At(13)}),
              (std::array<uint8_t, 6>{3, 0, Merchant(1).GetRankValue(), Merchant(1).firstNameIndex,
                                      Merchant(1).familyNameIndex, 4}));
}

TEST_F(Council, TheTownHallsQuestions) {
    MakeWorld();
    CWorld& w = state->world;
    CTown& town = Town(0);
    CMerchant& m1 = Merchant(1);
    m1.townRank[1] = 4;

    // Bribes: 8,000 + 2,000 a step of the rank, up to 5,000 more by the draw.
    for (uint32_t draw = 0; draw < 40; ++draw) {
        const uint32_t bribe = GetCouncillorBribe(w, town, 1, 2, draw);
        EXPECT_GE(bribe, 18000u);
        EXPECT_LE(bribe, 23000u);
        EXPECT_EQ(bribe % 500, 0u);
    }
    // The draw adds steps of 500 to a base of 18,000, and draw 10 adds the full 5,000. The loop
    // goes on to draw 39 and stays within the same bounds, so larger draws wrap round.
    EXPECT_EQ(GetCouncillorBribe(w, town, 1, 2, 10), 23000u);
    town.councilMarks[2] = 3;
    // A seat already marked by another merchant costs twice the base, 2 * 18,000. The mark is
    // cleared afterwards so that the next price shows the effect of the rank alone.
    EXPECT_EQ(GetCouncillorBribe(w, town, 1, 2, 0), 36000u) << "a seat a merchant won";
    town.councilMarks[2] = 0xFF;
    m1.townRank[1] = 7;
    EXPECT_EQ(GetCouncillorBribe(w, town, 1, 2, 0), 38000u);
    // There are four merchants and four seats, each numbered from 0, so 4 is out of range in
    // either place. Both calls must answer kNoBribe instead of a price.
    EXPECT_EQ(GetCouncillorBribe(w, town, 4, 2, 0), kNoBribe);
    EXPECT_EQ(GetCouncillorBribe(w, town, 1, 4, 0), kNoBribe);

    // The mayor's and the alderman's standing.
    town.mayor = 0xFD;
    town.councilRankValue = {3, 4, 9, 2};
    EXPECT_EQ(GetMayorRank(w, town), 9);
    // Slot 2 has a standing of 70, the same figure that he weighs in the election. For a merchant
    // mayor it is his standing in that town, given as a whole number.
    EXPECT_EQ(GetMayorReputation(w, town), 70);
    town.mayor = 1;
    m1.standing[0] = 321.0f;
    m1.socialPoints = 60 << 8;
    EXPECT_EQ(GetMayorRank(w, town), m1.GetRankValue());
    EXPECT_EQ(GetMayorReputation(w, town), 321);
    w.aldermanTown = 0;
    w.aldermanMerchant = 0xFE;
    EXPECT_EQ(GetAldermanRankValue(w), 4);
    w.aldermanMerchant = 1;
    EXPECT_EQ(GetAldermanRankValue(w), m1.GetRankValue());

    // The next election: this year while its day is still ahead.
    uint8_t day = 0, month = 0;
    int16_t year = 0;
    GetNextMayorElection(*state, Town(3), &day, &month, &year);
    // No election is scheduled for town 3 yet, and the last day of the current year is given
    // instead.
    EXPECT_EQ((std::array<int, 3>{day, month, year}), (std::array<int, 3>{31, 12, w.year}));
    CEvent& ev = *state->events.Schedule(w.tick + 50 * kTicksPerDay);
    ev.type = EREIGNIS_BM_WAHL;
    ev.params.fill(0);
    ev.SetU8At(14, 3);
    // The day of the year at offset 8 only decides between this year and the next. The day and
    // month shown are read from bytes 15 and 16 as they stand, which is why 20 and 4 come back
    // unchanged. Once the stored day has passed, the year moves on by one.
    ev.SetU16At(8, static_cast<uint16_t>(w.dayOfYear + 50));
    ev.SetU8At(15, 20);
    ev.SetU8At(16, 4);
    GetNextMayorElection(*state, Town(3), &day, &month, &year);
    EXPECT_EQ((std::array<int, 3>{day, month, year}), (std::array<int, 3>{20, 4, w.year}));
    ev.SetU16At(8, static_cast<uint16_t>(w.dayOfYear - 1));
    GetNextMayorElection(*state, Town(3), &day, &month, &year);
    EXPECT_EQ(year, w.year + 1);
    EXPECT_EQ(FindMayorElection(state->events, 2), nullptr);
}

namespace {

// The view only records what the rules ask it to show. The test can then count the calls and
// compare their arguments without any display.
class ElectionView : public IGameView {
public:
    void InterruptForEvent(uint16_t merchant, int a, int x, int y, int kind, uint16_t ship) override {
        interrupts.push_back({merchant, a, x, y, kind, ship});
    }
    // The mayor's picture names the new mayor and his town.
    void ShowEventPicture(int kind, int mayor, int town, std::string_view, std::string_view) override {
        pictures.push_back({kind, town});
        mayors.push_back(mayor);
    }
    std::vector<int> mayors;
    std::vector<std::array<int, 6>> interrupts;
    std::vector<std::pair<int, int>> pictures;
};

} // namespace

TEST_F(Council, AHumanMayorIsToldAndShownHisElection) {
    MakeWorld();
    ElectionView view;
    // SetGameView hands back the view that was in place. It must be put back before the test ends,
    // because this one lives on the stack and the rules would otherwise keep a pointer to it.
    IGameView* old = SetGameView(&view);
    StandForMayor(0, 200.0f);
    // Merchant 0 is elected while the seat belongs to merchant 1. The interrupt is still sent,
    // since it carries the merchant it is meant for, but the picture is held back until the seat
    // is his own.
    state->seat.localMerchant = 1;
    ElectMayor(*state, Town(0));
    ASSERT_EQ(view.interrupts.size(), 1u);
    EXPECT_EQ(view.interrupts[0], (std::array<int, 6>{0, 1, 0, 0, 24, 0}));
    EXPECT_TRUE(view.pictures.empty()) << "another player's machine shows no picture";
    state->seat.localMerchant = 0;
    ElectMayor(*state, Town(0));
    EXPECT_EQ(view.pictures, (std::vector<std::pair<int, int>>{{5, 0}}));
    EXPECT_EQ(view.mayors, std::vector<int>{0});
    // A computer merchant elected interrupts nobody.
    StandForMayor(1, 900.0f);
    ElectMayor(*state, Town(0));
    EXPECT_EQ(Town(0).mayor, 1);
    // The two interrupts are those of merchant 0's elections. A standing of 900 against his 200
    // gives merchant 1 the office, and the count must not move.
    EXPECT_EQ(view.interrupts.size(), 2u);
    SetGameView(old);
}
