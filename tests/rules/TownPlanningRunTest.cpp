// Forty towns on their generated ground plan for themselves through a year:
// the same start gives the same game, and a game saved, loaded and played on
// saves the same image as the game played on unsaved.

#include "../world/TownDayKit.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/Tick.h"
#include "rules/TownBuildings.h"
#include "rules/TownDefences.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Statistics.h"
#include "world/EventQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// The town commands the planner queues, carried out as the session's command
// handlers will: buildings, wall rings, wall pieces and materials. Council
// proposals wait for the council.
void CarryOutTownCommands(CGameState& state) {
    std::vector<CGameCommand> commands;
    commands.swap(state.outbox);
    auto town = [&](int32_t index) { return state.world.GetTown(static_cast<uint32_t>(index)); };
    for (const CGameCommand& c : commands) {
        switch (c.id) {
        case kOrderBuildingByKind: {
            CTown* t = town((c.a1 >> 8) & 0xFF);
            const auto merchant = static_cast<uint8_t>(c.a1), row = static_cast<uint8_t>(c.a1 >> 16),
                       col = static_cast<uint8_t>(c.a1 >> 24), kind = static_cast<uint8_t>(c.a2),
                       variant = static_cast<uint8_t>(c.a2 >> 8);
            if (!t) break;
            if (kind < 48) StartBuilding(state, *t, merchant, row, col, kind, variant);
            else if (kind <= 51) BuildCannon(state, *t, row, col, merchant);
            else if (kind <= 53) AddPitchLoophole(state, *t, row, col, merchant);
            break;
        }
        case kLayOutWallRing:
            if (CTown* t = town(c.a2)) t->LayOutWallRing(static_cast<uint32_t>(c.a1));
            break;
        case kExtendWalls:
            if (CTown* t = town(c.a2)) OrderWallPiece(state, *t, static_cast<uint8_t>(c.a1), c.a3 != 0);
            break;
        case kSupplyBuildingMaterials:
            if (CTown* t = town(c.a1 & 0xFF)) {
                t->stock[19] += c.a2;
                t->stock[11] += c.a3;
                t->stock[12] += c.a4;
            }
            break;
        default:
            break;
        }
    }
}

// Forty towns with offices, each on its generated ground; every other town
// has yet to build its walls. Planned on the host.
std::unique_ptr<CGameState> PlanningWorld() {
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = 0;
    state->rand.Seed(2024);
    MakeTownWorld(*state, 40, 8);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    for (uint32_t i = 0; i < 40; ++i) {
        CTown& t = *state->world.GetTown(i);
        EXPECT_TRUE(t.grid.LoadTow(i));
        if (i % 2 == 0) t.buildingFlags &= ~TownBuildings::kTownWall;
        t.production[kBuildersUnit].workers = 30;
        for (int good : kBuildMaterialGoods) t.stock[good] += 400 * GoodTradeUnit(good);
        t.treasury += 400000;
    }
    std::filesystem::current_path(cwd);
    return state;
}

void PlayDays(CGameState& state, int days) {
    for (int d = 0; d < days; ++d) {
        AdvanceTime(state, state.world.tick + kTicksPerDay);
        CarryOutTownCommands(state);
    }
}

TEST(TownPlanningRun, FortyTownsForAYearTwiceGiveOneGame) {
    uint64_t hashes[2] = {};
    int walled = 0, levies = 0;
    for (uint64_t& h : hashes) {
        auto state = PlanningWorld();
        PlayDays(*state, 365);
        h = HashState(*state);
        walled = levies = 0;
        for (uint32_t i = 0; i < 40; ++i) {
            const CTown& t = *state->world.GetTown(i);
            walled += i % 2 == 0 && (t.buildingFlags & TownBuildings::kTownWall) != 0;
        }
        // The daily samples move the day's payments into the history.
        for (uint16_t m = 0; m < state->world.GetMerchantCount(); ++m) {
            double paid = state->world.GetMerchant(m)->accounts[kAccOtherPayments];
            if (const CMerchantHistory* history = state->statistics.FindMerchantHistory(m)) {
                for (const CMerchantSample& s : history->monthly) paid += s.otherExpenses1;
                for (const CMerchantSample& s : history->daily) paid += s.otherExpenses1;
            }
            levies += paid > 0;
        }
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_GT(walled, 0) << "towns without walls built their first ring";
    EXPECT_GT(levies, 0) << "and levied the offices for it";
}

TEST(TownPlanningRun, SavedLoadedAndPlayedOnIsTheSameGame) {
    auto state = PlanningWorld();
    PlayDays(*state, 120);
    auto loaded = ReloadedGame(*state);
    ASSERT_NE(loaded, nullptr);
    PlayDays(*state, 60);
    PlayDays(*loaded, 60);
    EXPECT_TRUE(SavedGameImage(*loaded) == SavedGameImage(*state));
}

} // namespace
