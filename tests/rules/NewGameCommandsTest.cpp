// The commands that build a new game's world: the clock and the emptied
// game (183), town names in pieces (176), the towns' own merchants (177,
// 178), the extra merchants (179), the rules (172), the towns' logic (126)
// and the town workshops (174), with what each refuses.

#include "kit/StateHash.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;

// A start value this small is taken as an offset: 4,672,000 plus its low byte. The value 100 gives
// 4,672,100 and 0x1FF gives 4,672,255, while 4,672,356 is kept as it stands. Tests that check due
// ticks count from kStartTick.
constexpr int32_t kStart = 100; // taken as tick 4,672,100
constexpr uint32_t kStartTick = 4672100;

// A game begun by 183, with `towns` towns in play (town t on table entry t;
// every second town a league town, town 1 on a river).
class NewGameCommands : public ::testing::Test {
protected:
    // Load() is given no path, so the working directory points at the data set while it runs. It
    // is put back afterwards because other suites in the same process share it.
    static void SetUpTestSuite() {
        const std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        names().Load();
        std::filesystem::current_path(old);
    }
    // The lists are loaded once for the suite and assigned to each state in Begin(), so a test
    // that renames a town changes its own state's lists and not the ones the next test starts
    // from.
    static CNameLists& names() {
        static CNameLists lists;
        return lists;
    }

    void SetUp() override { Begin(*state, 6); }

    // 183 has to run before the towns are appended, because it empties the world of towns. It also
    // leaves the set-up phase open, which 177, 179 and 172 need in order to be accepted. The state
    // is a parameter so that a test can build further games beside the fixture's own.
    static void Begin(CGameState& s, int towns) {
        s.names = names();
        Run(s, Cmd(kNewGameStart, kStart, Cmd::Pack16(7, 300), Cmd::Pack16(99, 0), 1));
        for (int t = 0; t < towns; ++t) {
            const uint8_t i = s.world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t % 7), s.names);
            CTown& town = *s.world.GetTown(i);
            // Even towns join the league, so with six towns 0, 2 and 4 are inside it and 1, 3 and
            // 5 outside. The merchants' flags, the home towns of the extra merchants and the towns
            // in the town logic event are checked against this split.
            town.situation = 0x20 | (t % 2 == 0 ? TownSituation::kLeagueTown | 0x80 : 0);
            if (t == 2) town.situation |= TownSituation::kNoLargeShips;
        }
    }

    static void Run(CGameState& s, Cmd cmd, int32_t slot = kHostSlot) {
        cmd.sender = slot;
        ExecuteCommand(s, cmd);
    }
    void Run(const Cmd& cmd, int32_t slot = kHostSlot) { Run(*state, cmd, slot); }

    // The command is refused and changes nothing.
    void ExpectIgnored(Cmd cmd, const std::string& what, int32_t slot = kHostSlot) {
        // The sender is set before the checks, so the table's answer and the execution concern the
        // same command. The hash then shows that ExecuteCommand really stopped, which the table's
        // refusal alone would not prove.
        cmd.sender = slot;
        const uint64_t before = HashState(*state);
        EXPECT_FALSE(GameCommandTable().Accepts(*state, cmd)) << what;
        ExecuteCommand(*state, cmd);
        EXPECT_EQ(HashState(*state), before) << what;
    }

    // The sixteen argument bytes hold up to 13 characters, then the slot, the length of the whole
    // name and the offset of this piece. For a 30-character name at offset 26, bytes 0 to 3 carry
    // characters 26 to 29, bytes 4 to 12 stay zero, byte 14 is 30 and byte 15 is 26.
    static Cmd NamePiece(uint8_t slot, const std::string& name, size_t offset) {
        Cmd cmd(kSetTownNames);
        std::array<uint8_t, 16> bytes{};
        for (size_t c = 0; c < 13 && offset + c < name.size(); ++c) bytes[c] = static_cast<uint8_t>(name[offset + c]);
        bytes[13] = slot;
        bytes[14] = static_cast<uint8_t>(std::min<size_t>(name.size(), CNameLists::kTownNameMax));
        bytes[15] = static_cast<uint8_t>(offset);
        cmd.SetArgBytes(bytes);
        return cmd;
    }

    // Walks the owner's chain from its head, where the newest ship stands, so back() is the first
    // one built. 0xFFFF ends the chain, and the bound of 64 stops the walk if the links ever form
    // a circle.
    std::vector<uint16_t> ShipsOf(uint16_t merchant) const {
        std::vector<uint16_t> out;
        for (uint16_t s = state->world.GetMerchant(merchant)->firstShip; s != 0xFFFF && out.size() < 64;
             s = state->ships.GetShip(s)->nextOfOwner)
            out.push_back(s);
        return out;
    }

    const CEvent* MerchantEvent(uint16_t merchant) const {
        for (uint16_t i : state->events.PendingIndices()) {
            const CEvent* e = state->events.GetEvent(i);
            if (e->type == EREIGNIS_HANDLER && e->U16At(8) == merchant) return e;
        }
        return nullptr;
    }

    std::unique_ptr<CGameState> state = std::make_unique<CGameState>();
};

TEST_F(NewGameCommands, NewGameStartSetsTheClockAndEmptiesTheGame) {
    // The name step is the seed less 285 when the seed reaches that far, and a small result moves
    // on by 150: 286 gives 1 and then 151, 300 gives 15 and stays, 5 is below 285 and gives 155.
    struct Case {
        int32_t tick;
        uint32_t start;
        uint16_t seed, step;
    } cases[] = {
        {100, 4672100, 300, 15},          // 300 - 285
        {0x1FF, 4672255, 5, 155},         // small steps move on by 150
        {4672356, 4672356, 0x1FF, 226},   // 511 - 285
        {0x7FFFFF, 0x7FFFFF, 286, 151},
    };
    for (const Case& c : cases) {
        CGameState s;
        Begin(s, 4);
        // The state gets merchants, ships and merchant events first; on an empty game the checks
        // for zero after the second 183 would pass without proving anything.
        Run(s, Cmd(kCreateComputerMerchants, 0, 750000, 1, 2));
        ASSERT_GT(s.world.GetMerchantCount(), 0);
        Run(s, Cmd(kNewGameStart, c.tick, Cmd::Pack16(42, c.seed), 7, 2));
        EXPECT_EQ(s.world.tick, c.start) << c.tick;
        EXPECT_EQ(s.world.startTick, c.start);
        EXPECT_EQ(s.world.setupPhase, 1);
        EXPECT_EQ(s.world.GetTownCount(), 0u);
        EXPECT_EQ(s.world.GetMerchantCount(), 0);
        EXPECT_EQ(s.ships.nameIndex, 42);
        EXPECT_EQ(s.ships.nameStep, c.step) << c.seed;
        EXPECT_EQ(s.ships.ShipCount(), 0);
        // Only the events of a new game wait.
        for (uint16_t i : s.events.PendingIndices()) EXPECT_NE(s.events.GetEvent(i)->type, EREIGNIS_HANDLER);
    }
    ExpectIgnored(Cmd(kNewGameStart, kStart, 0, 0, 3), "an unknown price level");
}

TEST_F(NewGameCommands, TownNamesArriveInPiecesAndBadPiecesAreIgnored) {
    const std::string name = "Villanueva de los Pescadores ";
    ASSERT_EQ(name.size(), 29u);
    const std::string thirty = name + "X";
    for (size_t offset : {0, 13, 26}) Run(NamePiece(3, thirty, offset));
    EXPECT_EQ(state->names.GetEntryName(3), thirty);
    EXPECT_EQ(state->names.GetTownName(3), thirty);
    // A shorter name ends with the zero after its last character.
    Run(NamePiece(3, "Ab", 0));
    EXPECT_EQ(state->names.GetEntryName(3), "Ab");

    // The offset is written into a finished piece, so its text, slot and length are valid and the
    // offset alone is the reason for the refusal. Offset 39 is accepted further down, so 40 is the
    // first one out of range.
    Cmd atForty = NamePiece(3, "Zz", 0);
    auto bytes = atForty.ArgBytes();
    bytes[15] = 40;
    atForty.SetArgBytes(bytes);
    ExpectIgnored(atForty, "a piece at offset 40");
    ExpectIgnored(NamePiece(40, "Zz", 0), "town slot 40");
    Cmd tooLong = NamePiece(3, "Zz", 0);
    bytes = tooLong.ArgBytes();
    bytes[14] = 48;
    tooLong.SetArgBytes(bytes);
    ExpectIgnored(tooLong, "a name of 48 characters");

    // A piece at offset 39 fills the name up to its last character only.
    const std::string longest = std::string(39, 'a') + "bcdefghijklmn";
    // The name has 52 characters and the piece at 39 carries the last 13, b to n. Room is left for
    // positions 39 to 46, so b to i are kept and the name ends at 47 characters.
    for (size_t offset : {0, 13, 26, 39}) Run(NamePiece(5, longest, offset));
    EXPECT_EQ(state->names.GetEntryName(5), longest.substr(0, 47));
}

TEST_F(NewGameCommands, EveryTownGetsItsOwnMerchantOnce) {
    // Draws at their largest: the running values wrap at 32 bits.
    const Cmd create(kCreateComputerMerchants, Cmd::Pack16(0, 2), 750000, -1, -1);
    Run(create);
    const uint16_t n = state->world.GetMerchantCount();
    ASSERT_EQ(n, 6);
    const uint64_t once = HashState(*state);
    ExpectIgnored(create, "a second 177");
    EXPECT_EQ(HashState(*state), once);

    std::set<uint16_t> families;
    for (uint16_t m = 0; m < n; ++m) {
        const CMerchant& merchant = *state->world.GetMerchant(m);
        const CTown& home = *state->world.GetTown(m);
        EXPECT_EQ(merchant.homeTown, m);
        EXPECT_EQ(merchant.computerFlags & 0xFF, (home.situation & TownSituation::kLeagueTown) ? 5 : 7) << m;
        EXPECT_EQ(merchant.cash, 750000);
        EXPECT_NE(state->world.FindKontor(m, m), nullptr);
        families.insert(merchant.familyNameIndex);
        const std::vector<uint16_t> ships = ShipsOf(m);
        ASSERT_EQ(ships.size(), 4u) << m;
        // The first two built are large where the harbour takes them; the
        // list holds the last built first.
        for (size_t k = 0; k < ships.size(); ++k) {
            const CShip& s = *state->ships.GetShip(ships[k]);
            // Index 0 is the newest ship, so 2 and 3 are the two built first. Merchant 0 has small
            // ships at 0 and 1 and large ones at 2 and 3; merchant 2 has four small ones.
            const bool large = k >= 2 && m != 2;
            EXPECT_EQ(s.shipClass, large ? 2 : 0) << m << " ship " << k;
            EXPECT_EQ(s.autoFlags & 0x10, large ? 0x10 : 0);
            EXPECT_EQ(s.town, m);
            EXPECT_EQ(s.homeTown, m);
            EXPECT_EQ(s.hull, s.maxHull);
            EXPECT_EQ(s.crew, large ? 10 : 5);
        }
        const CEvent* e = MerchantEvent(m);
        ASSERT_NE(e, nullptr) << m;
        EXPECT_EQ(e->dueTick, kStartTick + 2560 + m);
        EXPECT_EQ(e->U16At(10), 0x8300);
        EXPECT_EQ(e->U8At(15), (m + 7) & 15);
    }
    EXPECT_EQ(families.size(), n) << "two town merchants share a family name";
    // The distance matrix is whole: no pair left unknown.
    for (uint32_t a = 0; a < 6; ++a)
        for (uint32_t b = 0; b < 6; ++b) EXPECT_NE(state->world.GetTownDistance(a, b), 255);
}

TEST_F(NewGameCommands, AddTownMerchantOnlyWhereNoOfficeIs) {
    Run(Cmd(kCreateComputerMerchants, 0, 750000, 0x12345678, 0x0BADF00D));
    ExpectIgnored(Cmd(kAddTownMerchant, 3, 500000, 1, 2), "a town with an office");
    ExpectIgnored(Cmd(kAddTownMerchant, 6, 500000, 1, 2), "a town beyond the towns");
    ExpectIgnored(Cmd(kAddTownMerchant, -1, 500000, 1, 2), "town -1");

    const uint8_t fresh = state->world.AppendTown(6, 0, state->names);
    // The new town follows towns 0 to 5 and takes number 6, the one refused just above: that the
    // town now exists makes the difference. Once its merchant has an office there, the same
    // command is refused again.
    Run(Cmd(kAddTownMerchant, fresh, 500000, 0x00010002, 0x00030004));
    ASSERT_EQ(state->world.GetMerchantCount(), 7);
    const CMerchant& added = *state->world.GetMerchant(6);
    EXPECT_EQ(added.homeTown, fresh);
    EXPECT_EQ(added.cash, 500000);
    EXPECT_NE(state->world.FindKontor(6, fresh), nullptr);
    for (uint16_t m = 0; m < 6; ++m) EXPECT_NE(state->world.GetMerchant(m)->familyNameIndex, added.familyNameIndex);
    ExpectIgnored(Cmd(kAddTownMerchant, fresh, 500000, 1, 2), "the same town again");
}

TEST_F(NewGameCommands, ExtraMerchantsLiveInLeagueTownsAtMostThirty) {
    Run(Cmd(kCreateExtraMerchants, Cmd::Pack16(40, 2), 10000, Cmd::Pack16(5, 9), Cmd::Pack16(0xFFFF, 3)));
    ASSERT_EQ(state->world.GetMerchantCount(), 30);
    std::set<uint16_t> families;
    for (uint16_t m = 0; m < 30; ++m) {
        const CMerchant& merchant = *state->world.GetMerchant(m);
        EXPECT_TRUE(state->world.GetTown(merchant.homeTown)->situation & TownSituation::kLeagueTown);
        // The league towns 0, 2 and 4 take turns: merchant 4 gives 8 mod 6, which is town 2, and
        // each of the three ends up with ten.
        EXPECT_EQ(merchant.homeTown, (2 * m) % 6) << "league towns in turn";
        EXPECT_EQ(merchant.cash, 10000);
        EXPECT_EQ(merchant.targetCapacity, 480000);
        EXPECT_LT(merchant.familyNameIndex, 64);
        families.insert(merchant.familyNameIndex);
        const std::vector<uint16_t> ships = ShipsOf(m);
        ASSERT_EQ(ships.size(), 2u);
        EXPECT_EQ(state->ships.GetShip(ships.back())->shipClass, 0) << "the first built is small";
        EXPECT_EQ(state->ships.GetShip(ships.front())->shipClass, merchant.homeTown == 2 ? 0 : 2)
            << "large where the harbour takes them";
        const CEvent* e = MerchantEvent(m);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->dueTick, kStartTick + 2565 + m);
        EXPECT_EQ(e->U16At(12), 0xF448);
    }
    EXPECT_EQ(families.size(), 30u);
}

TEST_F(NewGameCommands, ExtraMerchantsFindAnEndWhenEveryNameIsTaken) {
    // Sixty-four merchants hold the first sixty-four family names.
    for (uint16_t m = 0; m < 64; ++m) {
        const uint16_t i = state->world.AddMerchant(0, 1, 0, 0);
        state->world.GetMerchant(i)->familyNameIndex = static_cast<uint8_t>(m);
    }
    // A search for an unused name can't succeed here and has to give up, or this call would never
    // return. The count also shows that thirty bounds one command and not the world: 64 merchants
    // are there already and three more are still added.
    Run(Cmd(kCreateExtraMerchants, Cmd::Pack16(3, 1), 10000, 1, 2));
    EXPECT_EQ(state->world.GetMerchantCount(), 67);
}

TEST_F(NewGameCommands, GameRulesSetTheSeaRangesAndTheEndCondition) {
    // The ranges are kept as squares: choice 1 attacks within 60 (3,600) and makes contact within
    // 70 (4,900). The window equals the attack range before squaring, and the contact range is 10
    // more. Choice 5 falls back to the same figures as choices 0 and 2.
    struct Case {
        uint8_t choice;
        uint16_t attack, contact, window;
    } cases[] = {{0, 10000, 12100, 100}, {1, 3600, 4900, 60}, {2, 10000, 12100, 100},
                 {3, 19600, 22500, 140}, {5, 10000, 12100, 100}};
    for (const Case& c : cases) {
        Run(Cmd(kSetGameRules, Cmd::Pack16(6, 17), c.choice));
        EXPECT_EQ(state->ships.attackRange2, c.attack) << int(c.choice);
        EXPECT_EQ(state->ships.contactRange2, c.contact);
        EXPECT_EQ(state->ships.contactWindow, c.window);
    }
    int ends = 0;
    for (uint16_t i : state->events.PendingIndices()) {
        const CEvent* e = state->events.GetEvent(i);
        if (e->type != EREIGNIS_ENDBEDINGUNG) continue;
        ++ends;
        EXPECT_EQ(e->dueTick, kStartTick + 256);
        EXPECT_EQ(e->U16At(8), 6);
        EXPECT_EQ(e->U16At(10), 17);
    }
    EXPECT_EQ(ends, 5);
}

TEST_F(NewGameCommands, TownLogicFallsOnDay59To74OfTheComingSeason) {
    struct Case {
        uint32_t dayOfYear;
        uint32_t yearsOn;
    } cases[] = {{10, 0}, {58, 0}, {59, 1}, {70, 1}};
    for (const Case& c : cases) {
        CGameState s;
        Begin(s, 6);
        const uint32_t year = s.world.tick / kTicksPerYear;
        s.world.tick = (year * kDaysPerYear + c.dayOfYear) * kTicksPerDay + 5;
        s.world.UpdateDate();
        Run(s, Cmd(kScheduleTownLogic, 0x0307, 0x1010, 0x0206, 0x0105));
        const CEvent* logic = nullptr;
        for (uint16_t i : s.events.PendingIndices())
            if (s.events.GetEvent(i)->type == EREIGNIS_STADTLOGIK) logic = s.events.GetEvent(i);
        ASSERT_NE(logic, nullptr);
        // On day 58 the walk still falls in the same year; on day 59 it moves to the next. With
        // these draws it comes on day 59 + 7 = 66, 16 ticks into the day.
        EXPECT_EQ(logic->dueTick, ((year + c.yearsOn) * kDaysPerYear + 59 + 7) * kTicksPerDay + 0x10) << c.dayOfYear;
        // Towns 1, 3, 5 lie outside the league; the draws' low bits swap them
        // about (byte 0 of a1 = 7 swaps nothing, a2 swaps pairs).
        std::multiset<uint8_t> towns;
        for (int b = 0; b < 8; ++b) towns.insert(logic->U8At(8 + b));
        EXPECT_EQ(towns, (std::multiset<uint8_t>{1, 3, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(logic->U8At(16), 0x07);
        EXPECT_EQ(logic->U8At(17), 0x03);
        EXPECT_EQ(logic->U8At(23), 0x01);
    }
}

TEST_F(NewGameCommands, ExpeditionTargetsComeFromTheirRegionEntry) {
    // Both entries agree with a remainder by 50: 230 leaves 30 and 75 leaves 25. Destinations run
    // from 0 to 14.
    Run(Cmd(kSetupExpeditionTarget, Cmd::Pack8(230, 0, 1, 2), 0, 0, 14));
    const CForeignPlace& village = state->world.foreignPlaces[14];
    EXPECT_EQ(village.place, 30) << "entry 230 is entry 30, a native village";
    EXPECT_EQ(village.size, CForeignPlace::kVillage);
    Run(Cmd(kSetupExpeditionTarget, Cmd::Pack8(75, 0, 0, 1), 0, 0, 0));
    EXPECT_EQ(state->world.foreignPlaces[0].place, 25);
    ExpectIgnored(Cmd(kSetupExpeditionTarget, 1, 0, 0, 15), "destination 15");
    ExpectIgnored(Cmd(kSetupExpeditionTarget, 1, 0, 0, -1), "destination -1");
}

TEST_F(NewGameCommands, WorkshopsGoToTheHeadOfTheTownsList) {
    Run(Cmd(kAddTownWorkshop, 2, 4, 5000));
    Run(Cmd(kAddTownWorkshop, 2, 16, 300));
    const std::vector<CTownWorkshop>& list = state->world.GetTown(2)->workshops;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].type, 16);
    EXPECT_EQ(list[0].capacity, 300);
    EXPECT_EQ(list[1].capacity, 1024) << "capacities are at most 1024";
    EXPECT_EQ(list[1].town, 2);
    ExpectIgnored(Cmd(kAddTownWorkshop, 6, 4, 100), "a town beyond the towns");
    ExpectIgnored(Cmd(kAddTownWorkshop, 2, 21, 100), "a workshop type beyond 20");
    ExpectIgnored(Cmd(kAddTownWorkshop, 2, 4, -1), "a negative capacity");
}

TEST_F(NewGameCommands, TheSeriesRunsOnlyWhileTheWorldIsSetUp) {
    // Leaving the set-up phase is what turns these commands down; others of the same kind are
    // accepted in the tests above.
    state->world.FinishSetup(0);
    ExpectIgnored(Cmd(kCreateComputerMerchants, 0, 750000, 1, 2), "177 in play");
    ExpectIgnored(Cmd(kCreateExtraMerchants, 3, 10000, 1, 2), "179 in play");
    ExpectIgnored(Cmd(kSetGameRules, 0, 2), "172 in play");
    // In play the town logic asks for next year's walk itself; only while
    // a walk is pending is another refused.
    state->events.Schedule(state->world.tick + 1)->type = EREIGNIS_STADTLOGIK;
    ExpectIgnored(Cmd(kScheduleTownLogic, 1, 2, 3, 4), "126 in play with a walk pending");
    // 180 also replaces a destroyed settlement in play; only a slot beyond
    // the five (none was free) does nothing.
    ExpectIgnored(Cmd(kCreatePirateNests, 5, 1, 2, 3), "180 without a free slot");
}

TEST_F(NewGameCommands, TheSameSeriesBuildsTheSameWorld) {
    // The two states share nothing but the commands and the loaded name lists, so a draw taken
    // from anywhere else, such as the machine's clock, would make the hashes differ.
    auto build = [](CGameState& s) {
        Begin(s, 6);
        Run(s, Cmd(kCreateComputerMerchants, Cmd::Pack16(0, 1), 750000, 0x7FFF1234, 0x4321ABCD));
        Run(s, Cmd(kSetGameRules, 0, 2));
        Run(s, Cmd(kScheduleTownLogic, 11, 22, 33, 44));
        Run(s, Cmd(kCreateExtraMerchants, Cmd::Pack16(12, 2), 10000, 0x00050006, 0x00070008));
    };
    CGameState a, b;
    build(a);
    build(b);
    EXPECT_EQ(a.world.GetMerchantCount(), 18);
    EXPECT_EQ(HashState(a), HashState(b));
}

} // namespace
