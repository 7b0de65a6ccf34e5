// A fire in a town: what it reaches and what never catches, its rhythm of
// spreading, a building's burning down, a warehouse's goods, a house up for
// auction, and the fires that end at once.

#include "../world/TownDayKit.h"
#include "rules/Auctions.h"
#include "rules/TownCatastrophes.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint8_t kHouseKind = 27;      // a house of the poor
constexpr uint8_t kWarehouseKind = 30;
constexpr uint8_t kGateKind = 55;
constexpr uint8_t kHospitalKind = 41;
constexpr uint8_t kWellKind = 40;

struct FireViewLog : IGameView {
    std::vector<std::array<int, 4>> fires; // row, col, timer, range
    std::vector<std::array<int, 2>> removed;
    void SendToObjectAt(uint8_t, uint8_t row, uint8_t col, int32_t state, int32_t range, int32_t mode) override {
        if (mode == 1) fires.push_back({row, col, state, range});
    }
    void RemoveTownObject(uint8_t, uint8_t row, uint8_t col) override { removed.push_back({row, col}); }
};

class TownFires : public ::testing::Test {
protected:
    void SetUp() override {
        // Merchant 1 (a computer merchant) will have an office in town 0.
        MakeTownWorld(state, 2, 2);
        FreshTown();
        previous = SetGameView(&view);
    }
    void FreshTown() {
        Town().ClearBuildings();
        Town().grid.Resize(60, 60);
        Town().situation = 0;
    }
    void TearDown() override { SetGameView(previous); }

    CTown& Town() { return *state.world.GetTown(0); }

    uint16_t Build(uint16_t& head, uint8_t kind, uint8_t row, uint8_t col, uint8_t owner = kTownOwner) {
        const uint16_t i = AddTownItem(Town(), head, kind, owner);
        Town().buildings[i].row = row;
        Town().buildings[i].col = col;
        return i;
    }

    // A fire due at a tick on which it may spread (`offset` ticks later),
    // breaking out at (row, col).
    CEvent& Fire(uint16_t limit, uint8_t row, uint8_t col, uint32_t offset = 0, uint8_t town = 0) {
        const uint32_t due = ((state.world.tick + 64) & ~63u) + offset;
        CEvent& e = *state.events.GetEvent(state.events.ScheduleIndex(due));
        e.type = EREIGNIS_FEUERINDERSTADT;
        e.params.fill(0);
        e.SetU32At(townfire::kStartTick, due);
        e.SetU16At(townfire::kLimit, limit);
        e.SetU8At(townfire::kRow, row);
        e.SetU8At(townfire::kCol, col);
        e.SetU8At(townfire::kTown, town);
        return e;
    }

    bool Burns(uint16_t item) {
        return Town().FindInList(Town().fireHead, [&](uint16_t i, const CTownBuilding&) { return i == item; }) == item;
    }

    size_t FireLetters() {
        size_t n = 0;
        for (uint16_t i : state.letters.ListOf(kToGlobalList))
            if (state.letters.GetLetter(i)->type == BRIEFSINN_FEUER) ++n;
        return n;
    }

    CGameState state;
    FireViewLog view;
    IGameView* previous = nullptr;
};

TEST_F(TownFires, ItReachesBurnableBuildingsNearerThanTenCells) {
    struct Case {
        const char* what;
        uint8_t kind;
        int dr, dc;
        bool catches;
    };
    const Case cases[] = {
        {"a house where it breaks out", kHouseKind, 0, 0, true},
        {"a house at squared distance 98", kHouseKind, 7, 7, true},
        {"a house at squared distance 97", kHouseKind, 9, -4, true},
        {"a house exactly 10 cells away", kHouseKind, 10, 0, false},
        {"a house at squared distance 100", kHouseKind, -6, 8, false},
        {"a hospital", kHospitalKind, 1, 1, true},
        {"a town wall", kKindWallPiece, 0, 1, false},
        {"a town gate", kGateKind, 1, 0, false},
        {"the cathedral", kKindCathedral, 1, 1, false},
        {"a well", kWellKind, 0, 0, false},
    };
    for (const Case& c : cases) {
        FreshTown();
        const uint16_t item = Build(Town().publicHead, c.kind, uint8_t(20 + c.dr), uint8_t(20 + c.dc));
        CEvent& e = Fire(5, 20, 20);
        OnFeuerinderstadt(state, 0, e);
        EXPECT_EQ(Burns(item), c.catches) << c.what;
        EXPECT_EQ(e.U16At(townfire::kSetAlight), c.catches ? 1 : 0) << c.what;
        // Nothing to reach: the fire may spread no further.
        if (!c.catches) {
            EXPECT_EQ(e.U16At(townfire::kLimit), 0) << c.what;
        }
    }
}

TEST_F(TownFires, ItSpreadsOnceEverySixtyFourTicksToTheNearestFirst) {
    const uint16_t nearHouse = Build(Town().publicHead, kHouseKind, 21, 20);
    const uint16_t tieHouse = Build(Town().publicHead, kHouseKind, 20, 21); // as near, and found first
    const uint16_t farHouse = Build(Town().publicHead, kHouseKind, 25, 25);
    CEvent& e = Fire(3, 20, 20, 8); // due 8 ticks after a spreading tick
    std::vector<uint32_t> spreadAt;
    uint16_t count = 0;
    for (int run = 0; run < 30; ++run) {
        const uint32_t due = e.dueTick;
        ASSERT_TRUE(OnFeuerinderstadt(state, 0, e));
        EXPECT_EQ(e.dueTick, due + townfire::kStepTicks);
        if (e.U16At(townfire::kSetAlight) != count) {
            count = e.U16At(townfire::kSetAlight);
            spreadAt.push_back(due);
        }
    }
    ASSERT_EQ(spreadAt.size(), 3u);
    for (uint32_t due : spreadAt) EXPECT_EQ(due & townfire::kSpreadMask, 0u) << due;
    EXPECT_EQ(spreadAt[1] - spreadAt[0], 64u);
    EXPECT_TRUE(Burns(nearHouse) && Burns(tieHouse) && Burns(farHouse));
    // The first to catch was the first found at distance 1 (the list holds
    // the latest built first); eight runs later the fire moved on from it.
    EXPECT_EQ(Town().buildings[nearHouse].workLeft, Town().buildings[tieHouse].workLeft + 8);
}

TEST_F(TownFires, ABuildingBurnsFiftyOneRunsAndTheFireEnds) {
    const uint16_t house = Build(Town().publicHead, kHouseKind, 30, 30);
    CEvent& e = Fire(1, 30, 30);
    int runs = 1;
    while (OnFeuerinderstadt(state, 0, e)) {
        ASSERT_LT(++runs, 200);
        if (runs == 2) {
            EXPECT_TRUE(Town().situation & TownSituation::kFire);
            EXPECT_EQ(FireLetters(), 1u);
        }
    }
    EXPECT_EQ(runs, 51);
    EXPECT_EQ(Town().buildings[house].kind, kKindFree);
    EXPECT_GE(Town().fireHead, Town().Capacity());
    EXPECT_FALSE(Town().situation & TownSituation::kFire);
    EXPECT_EQ(FireLetters(), 1u);
    // The view saw the fire burn down from 50 to 0 and the building go.
    ASSERT_EQ(view.fires.size(), 51u);
    EXPECT_EQ(view.fires.front(), (std::array<int, 4>{30, 30, 50, 50}));
    EXPECT_EQ(view.fires.back()[2], 0);
    EXPECT_EQ(view.removed, (std::vector<std::array<int, 2>>{{30, 30}}));
}

TEST_F(TownFires, AWarehouseFireBurnsTheOfficesGoods) {
    CKontor& office = *state.world.FindKontor(1, 0, true);
    const uint16_t store = Build(office.firstBuilding, kWarehouseKind, 12, 12, 1);
    office.UpdateFromBuildings(state.world);
    const uint16_t before = office.buildingCount;
    // A store far from full loses a share of its goods by the tick.
    office.capacity = 1000;
    office.stock[0] = 50 * 2000;
    office.stock[3] = 40 * 200;
    const int64_t stockBefore = std::accumulate(office.stock.begin(), office.stock.end(), int64_t{0});
    CEvent& e = Fire(1, 12, 12);
    state.world.tick = e.dueTick + 13;
    OnFeuerinderstadt(state, 0, e);
    EXPECT_TRUE(Burns(store));
    EXPECT_EQ(office.firstBuilding, kNoBuilding);
    EXPECT_LT(std::accumulate(office.stock.begin(), office.stock.end(), int64_t{0}), stockBefore);
    EXPECT_EQ(office.buildingCount, before - 1);
}

TEST_F(TownFires, ABurningHouseLeavesItsAuction) {
    CKontor& office = *state.world.FindKontor(1, 0, true);
    const uint16_t house = Build(office.firstHouse, kHouseKind, 14, 15, 1);
    state.world.GetMerchant(1)->guildMask |= 1u;
    ASSERT_TRUE(OfferHouseForAuction(state, 0, house));
    ASSERT_TRUE(HasHouseInAuction(state, 1));
    CEvent& e = Fire(1, 14, 15);
    OnFeuerinderstadt(state, 0, e);
    EXPECT_TRUE(Burns(house));
    EXPECT_EQ(office.firstHouse, kNoBuilding);
    EXPECT_FALSE(HasHouseInAuction(state, 1));
}

TEST_F(TownFires, FiresThatEndAtOnce) {
    // A limit of 0 with nothing burning: over in its first run, unannounced.
    Build(Town().publicHead, kHouseKind, 5, 5);
    CEvent& none = Fire(0, 5, 5);
    EXPECT_FALSE(OnFeuerinderstadt(state, 0, none));
    EXPECT_EQ(FireLetters(), 0u);
    EXPECT_FALSE(Town().situation & TownSituation::kFire);
    // A town outside the game.
    CEvent& nowhere = Fire(5, 5, 5, 0, 7);
    EXPECT_FALSE(OnFeuerinderstadt(state, 0, nowhere));
    EXPECT_EQ(FireLetters(), 0u);
}

} // namespace
