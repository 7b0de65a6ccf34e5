// The mission queries on a small world, and the proving-ground missions of
// the data set started, saved, loaded and run on as a game would.

#include "MissionAssembler.h"
#include "kit/DataFolder.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "rules/MissionScript.h"
#include "rules/Tick.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "world/LetterPool.h"
#include "world/MissionImage.h"
#include "world/TownDayKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

class MissionQueries : public ::testing::Test {
protected:
    void SetUp() override { test::MakeTownWorld(state, 8, 4); }

    // Runs `statement` (naming variables a, b, c, d, e) once as mission
    // `number` with a, b, c, d, e set; the variables after it, or nothing
    // when the mission ended.
    std::vector<int32_t> Ask(const std::string& statement, std::vector<int32_t> vars, int16_t number = 1) {
        const std::string source = "var a b c d e day\n" + statement + "\nwait_ticks day top\ntop:\nend\n";
        const missionasm::Assembled image = missionasm::Assemble(source);
        EXPECT_TRUE(image.ok) << image.error;
        state.missions.Clear();
        EXPECT_TRUE(state.missions.AddScript(number, image.image));
        const uint16_t ev = state.events.ScheduleIndex(state.world.tick);
        CEvent& e = *state.events.GetEvent(ev);
        e.type = EREIGNIS_MISSION;
        e.params = {};
        e.SetU32At(mission::kEventScript, state.missions.GetScript(number));
        e.SetU16At(mission::kEventNumber, static_cast<uint16_t>(number));
        vars.resize(5);
        vars.push_back(256);
        state.events.SetMissionVariables(ev, vars);
        const bool kept = RunMissionScript(state, ev, e);
        std::vector<int32_t> out;
        if (kept) out = *state.events.MissionVariables(ev);
        state.events.RemoveAllOfType(EREIGNIS_MISSION);
        if (!out.empty()) out.pop_back();
        return out;
    }

    CGameState state;
};

TEST_F(MissionQueries, TableOfCases) {
    CWorld& world = state.world;
    // Merchant 0 is human, 1..3 computer merchants; merchant 1 has an office
    // in town 3.
    const uint16_t ship = test::AddFleetShip(state, 0, 2, "Santa Clara", kShipIdle);
    state.ships.GetShip(ship)->cargo[0] = 4000;
    const auto spot = CLetterPool::MapTarget(0);
    const uint16_t seaShip = test::AddFleetShip(state, 0, 2, "Santa Ana", kShipAtSea);
    state.ships.GetShip(seaShip)->SetChartPos(spot.first, spot.second + 8);
    world.GetTown(3)->stock[5] = 2000;
    world.FindKontor(1, 3, false)->stock[5] = 400;

    struct Case {
        const char* name;
        std::string statement;
        std::vector<int32_t> in;
        std::vector<int32_t> expected; // empty: the mission ends
        int16_t number = 1;
    };
    const std::vector<Case> cases = {
        // A single human: 4 picks him whatever town seeds it, 63 returns
        // the merchant asked about.
        {"pick human beyond the town count", "pick_human a", {8 * 3 + 5}, {0, 0, 0, 0, 0}},
        {"next human of the only one", "next_human a b", {0}, {0, 0, 0, 0, 0}},
        {"no ships: none", "strongest_ship a b", {3}, {3, 0xFFFF, 0, 0, 0}},
        {"map spot within the wide radius only for 308", "ship_near_map_spot a b c", {0, 0}, {0, 0, -1, 0, 0}},
        {"map spot of mission 308", "ship_near_map_spot a b c", {0, 0}, {0, 0, seaShip, 0, 0}, 308},
        {"every human's idle ship with grain", "human_ship_in_port_with a b c", {-1, 0}, {-1, 0, ship, 0, 0}},
        {"a computer merchant named directly", "human_ship_in_port_with a b c", {1, 0}, {1, 0, -1, 0, 0}},
        {"good before town", "town_stock a b c", {5, 3}, {5, 3, 10, 0, 0}},
        {"merchant, town, good", "office_stock a b c d", {1, 3, 5}, {1, 3, 5, 2, 0}},
        {"an office that does not exist", "office_stock a b c d", {2, 3, 5}, {}},
        {"modulo 0 ends", "random_mod a b", {0}, {}},
        {"merchant without offices ends", "random_office_town a b", {0}, {}},
        {"town out of range ends", "population a b", {8}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.statement, c.in, c.number), c.expected) << c.name;

    // Without humans: 4, 8 and 63 give -1.
    world.GetMerchant(0)->computerFlags = 1;
    EXPECT_EQ(Ask("pick_human a", {3})[0], -1);
    EXPECT_EQ(Ask("leading_human a", {3})[0], -1);
    EXPECT_EQ(Ask("next_human a b", {2})[1], -1);
}

TEST_F(MissionQueries, ShipsOfAFleetAreChosenByTheirRules) {
    // Merchant 1's fleet in town 4, in list order: lead, member, heavy, light.
    const uint16_t light = test::AddFleetShip(state, 1, 4, "Ligera", kShipIdle);
    const uint16_t heavy = test::AddFleetShip(state, 1, 4, "Pesada", kShipIdle);
    const uint16_t member = test::AddFleetShip(state, 1, 4, "Miembro", kShipIdle);
    const uint16_t lead = test::AddFleetShip(state, 1, 4, "Capitana", kShipIdle);
    CShipManager& sm = state.ships;
    uint16_t convoys = kNoIndex;
    const uint16_t convoy = sm.NewConvoy(convoys, lead);
    ASSERT_LT(convoy, sm.ConvoyCount());
    sm.GetShip(member)->convoy = convoy;
    for (uint16_t s : {lead, member, heavy}) {
        sm.GetShip(s)->strength = s == heavy ? 5000 : 2;
        sm.GetShip(s)->load = sm.GetShip(s)->capacity;
    }
    sm.GetShip(light)->strength = 1;
    sm.GetShip(light)->load = 0;
    auto ask = [&](const std::string& statement, std::vector<int32_t> in, size_t out) { return Ask(statement, in)[out]; };

    EXPECT_EQ(ask("strongest_ship_in a b c", {1, 4}, 2), heavy);
    EXPECT_EQ(ask("fastest_ship_in a b c", {1, 4}, 2), light);
    // 116: the last ship outside a convoy; with none, the first in one.
    EXPECT_EQ(ask("ship_with_room_in a b c d e", {1, 4, 0, 0, 4}, 3), light);
    // 54 leaves convoys out; 112 judges their members by the lead.
    const int32_t loose = ask("fit_ship a b c", {1, 0, 1}, 1);
    EXPECT_TRUE(loose == heavy || loose == light) << loose;
    for (uint16_t s : {heavy, light}) sm.GetShip(s)->crew = 0;
    EXPECT_EQ(ask("fit_ship a b c", {1, 0, 1}, 1), -1);
    const int32_t inConvoy = ask("fit_ship_any a b c", {1, 0, 1}, 1);
    EXPECT_TRUE(inConvoy == lead || inConvoy == member) << inConvoy;
    for (uint16_t s : {heavy, light}) sm.GetShip(s)->state = kShipAtSea;
    EXPECT_EQ(ask("ship_with_room_in a b c d e", {1, 4, 0, 0, 4}, 3), lead);
    // Counted by itself, the member is fit; judged by its crewless lead it
    // is not, and the pick runs short.
    sm.GetShip(lead)->crew = 0;
    EXPECT_EQ(ask("fit_ship_any a b c", {1, 0, 1}, 1), -1);
    // A town with no walls to build counts as walled all round.
    state.world.GetTown(4)->grid.cells.clear();
    EXPECT_EQ(ask("wall_stage a b", {4}, 1), -1);
}

// The proving-ground missions of the data set, started for campaign 9 from
// the generated list: run, saved, loaded and run on, they match the run
// that was never saved.
TEST(MissionGame, StartedMissionsSurviveSaveAndLoad) {
    test::InDataFolder here;
    auto game = std::make_unique<CGameState>();
    test::MakeTownWorld(*game, 8, 4);
    game->settings.gameType = CGameSettings::kCampaign;
    game->settings.campaign = 9;
    game->missions.LoadForGameMode(game->settings, true, game->events, game->world.tick);
    ASSERT_EQ(game->missions.LastRefusal(), "");
    size_t started = 0;
    for (uint16_t i : game->events.PendingIndices()) started += game->events.GetEvent(i)->type == EREIGNIS_MISSION;
    ASSERT_EQ(started, 2u);

    auto runDays = [](CGameState& s, int days) {
        for (int t = 0; t < days * static_cast<int>(kTicksPerDay); ++t) {
            AdvanceTick(s);
            s.outbox.clear();
        }
    };
    runDays(*game, 9);

    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(*game, w);
    auto loaded = std::make_unique<CGameState>();
    loaded->settings = game->settings;
    ByteReader r(w.Data());
    for (const SaveBlock& b : SaveBlocks()) {
        std::string error;
        ASSERT_TRUE(b.load(*loaded, r, kSaveVersion, &error)) << b.name << ": " << error;
    }
    AfterLoadBlocks(*loaded, false);
    loaded->statistics = game->statistics;
    loaded->rand.Seed(game->rand.State());
    ASSERT_EQ(test::SharedGameHash(*loaded), test::SharedGameHash(*game));

    runDays(*game, 30);
    runDays(*loaded, 30);
    EXPECT_EQ(test::SharedGameHash(*loaded), test::SharedGameHash(*game));
    // By then both missions have ended and given back their scripts.
    for (uint16_t i : game->events.PendingIndices()) EXPECT_NE(game->events.GetEvent(i)->type, EREIGNIS_MISSION);
}

} // namespace
