// The game's missions from the generated data set, played for a year in a
// one-player game run as a host and as a client fed the host's commands: the
// player hears from the missions, answers them while they are open, the hunted pirate puts to
// sea, and both machines hold the same game every day.

#include "kit/DataFolder.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "rules/MissionLetters.h"
#include "sim/GameState.h"
#include "world/MissionImage.h"
#include "world/TownDayKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kDaysOfTheYear = 365;

std::unique_ptr<CGameState> MissionSeat(int32_t slot) {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = slot;
    state->seat.modeFlags = 0x4;
    state->seat.localMerchant = slot == 0 ? 0 : 0xFFFF;
    state->slotMerchant.fill(kNoSlotMerchant);
    state->slotMerchant[0] = 0;
    state->names.Load();
    test::MakeTownWorld(*state, 8, 4, 1300 * kTicksPerYear + 2 * kTicksPerDay);
    std::string error;
    EXPECT_TRUE(state->navigator.Load(&error)) << error;
    state->ships.Clear(0, 3);
    // The player's office and ship, so that the missions find him at work.
    test::AddOffice(state->world, 0, 2, {9, 6});
    test::AddFleetShip(*state, 0, 2, "Santa Marta", kShipIdle);
    state->settings.gameType = CGameSettings::kSinglePlayer;
    state->missions.LoadForGameMode(state->settings, true, state->events, state->world.tick);
    EXPECT_EQ(state->missions.LastRefusal(), "");
    return state;
}

bool IsMissionLetter(const CLetter& l) {
    return (l.type >= BRIEFSINN_MISSION_OEFFENTLICH && l.type <= BRIEFSINN_MISSION_UNSICHTBARE) ||
           l.type == BRIEFSINN_MISSION_KNEIPENTYP || l.type == BRIEFSINN_MISSIONSKARTENEU ||
           l.type == BRIEFSINN_MISSIONSKARTE || l.type == BRIEFSINN_WERBER_2NDBRIEF;
}

TEST(MissionYear, TheGamesMissionsPlayAYearInLockstep) {
    test::InDataFolder here;
    auto host = MissionSeat(0);
    auto client = MissionSeat(1);
    host->rand.Seed(1300);
    size_t missions = 0;
    for (uint16_t i : host->events.PendingIndices()) missions += host->events.GetEvent(i)->type == EREIGNIS_MISSION;
    ASSERT_EQ(missions, 7u);
    ASSERT_EQ(test::SharedGameHash(*host), test::SharedGameHash(*client));

    std::set<uint8_t> kinds;
    std::set<uint16_t> answered;
    int answers = 0;
    bool pirateSailed = false;
    std::vector<int32_t> sent;
    for (uint32_t day = 0; day < kDaysOfTheYear; ++day) {
        ASSERT_NO_FATAL_FAILURE(test::RunLockstepDay(*host, *client, sent)) << "day " << day;
        // The player takes up every question put to him, with its first
        // answer, as the letter's window would send it.
        for (uint16_t i : host->letters.ListOf(0)) {
            const CLetter& l = *host->letters.GetLetter(i);
            if (!IsMissionLetter(l)) continue;
            kinds.insert(l.type);
            if (l.Payload() != LetterPayload::Mission || l.HeaderU8(mission::kHeadAnswers) == 0 || answered.count(i))
                continue;
            answered.insert(i);
            // The letter's window offers the answers only until the tick
            // the letter names.
            EXPECT_GT(l.HeaderU32(4), host->world.tick) << "a question whose answers are already closed";
            const uint16_t event = l.HeaderU16(mission::kHeadEvent);
            const uint8_t variable = l.HeaderU8(mission::kHeadAnswerVar);
            CGameCommand answer(kSetMissionVariable, event, variable, 0, i);
            answer.sender = 0;
            ExecuteCommand(*host, answer);
            ExecuteCommand(*client, answer);
            const std::vector<int32_t>* vars = host->events.MissionVariables(event);
            ASSERT_NE(vars, nullptr);
            EXPECT_EQ((*vars)[variable], 0) << "the answer lands in its variable";
            ++answers;
        }
        for (uint16_t s = 0; s < host->ships.ShipCount(); ++s) {
            const CShip& ship = *host->ships.GetShip(s);
            pirateSailed |= ship.state == kShipPirate && (ship.autoFlags & 0x80) != 0;
        }
        ASSERT_EQ(test::SharedGameHash(*host), test::SharedGameHash(*client)) << "day " << day;
    }
    EXPECT_TRUE(kinds.count(BRIEFSINN_MISSION_AMTLICH));
    EXPECT_TRUE(kinds.count(BRIEFSINN_MISSIONSKARTE));
    EXPECT_TRUE(kinds.count(BRIEFSINN_WERBER_2NDBRIEF));
    EXPECT_GE(answers, 1);
    EXPECT_TRUE(pirateSailed);
    auto posted = [&](int32_t id) { return std::count(sent.begin(), sent.end(), id); };
    EXPECT_EQ(posted(kSpawnMissionPirate), 1);
    EXPECT_GT(posted(kStartFire), 0);
}

} // namespace
