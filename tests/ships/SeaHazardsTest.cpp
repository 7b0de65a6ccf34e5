// Sea hazards on open water: a hazard placed by its command at (300, 200)
// among ships lying in the x chain near it, updated as the tick does every
// eighth tick.

#include "SeaWorld.h"

#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/SeaHazards.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;

constexpr int kHazardX = 300, kHazardY = 200;

class SeaHazards : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        owner = sea.AddMerchant(false);
    }
    CShipManager& Ships() { return sea.state.ships; }
    CShip& Ship(uint16_t i) { return *Ships().GetShip(i); }

    // A sound ship of the merchant at sea at (x, y), in the sea list and
    // the x chain.
    uint16_t AtSea(int x, int y, int32_t maxHull = 3200) {
        uint16_t i = kNoIndex;
        CShip* s = Ships().AllocShip(sea.world, sea.state.townTable, &i, 0, ShipKind::Pirate);
        s->state = kShipAtSea;
        s->owner = static_cast<uint8_t>(owner);
        s->maxHull = s->hull = maxHull;
        s->SetChartPos(x, y, 0x8000);
        // Into the chain next to the sea list's head, then at the head.
        Ships().InsertByX(i, kNoIndex);
        Ships().PushSeaList(i);
        return i;
    }
    // A convoy led by `lead` with `member` behind it; only the lead is in
    // the chains of ships at sea.
    void MakeConvoy(uint16_t lead, uint16_t member) {
        Ships().DetachShipLinks(member);
        Ships().UnlinkFromChain(Ships().seaList, member);
        uint16_t none = kNoIndex;
        const uint16_t c = Ships().NewConvoy(none, lead);
        Ship(lead).next = member;
        Ship(member).next = kNoIndex;
        Ship(member).convoy = c;
    }
    void Place(int kind, int lifetime, int x = kHazardX, int y = kHazardY) {
        Cmd c = ToCommand(cmd::StartWeather{kind, lifetime, x, y});
        c.sender = kHostSlot;
        ExecuteCommand(sea.state, c);
    }

    SeaWorld sea;
    uint16_t owner = 0;
};

} // namespace

TEST_F(SeaHazards, AColdAreaSinksALoneShipButConvoyMembersKeepOnePoint) {
    const uint16_t lone = AtSea(kHazardX - 10, kHazardY);
    const uint16_t lead = AtSea(kHazardX + 5, kHazardY + 5, 6400);
    const uint16_t member = AtSea(kHazardX + 5, kHazardY + 5);
    MakeConvoy(lead, member);
    Place(2, 4000);
    ASSERT_LT(Ships().hazards[0].ship, Ships().ShipCount());
    UpdateHazards(sea.state);
    EXPECT_EQ(Ship(lone).hull, 3200 - 100);
    EXPECT_EQ(Ship(lead).hull, 6400 - 200);
    EXPECT_EQ(Ship(member).hull, 3200 - 100);
    EXPECT_TRUE(Ship(lone).changeFlags & kShipChangedHull);
    for (int update = 1; update < 40; ++update) UpdateHazards(sea.state);
    EXPECT_LE(Ship(lone).hull, 0) << "the lone ship sinks";
    EXPECT_EQ(Ship(lead).hull, 1);
    EXPECT_EQ(Ship(member).hull, 1);
}

TEST_F(SeaHazards, AStormDamagesAndHoldsBackButAShipLyingStillStays) {
    const uint16_t moving = AtSea(kHazardX - 20, kHazardY);
    const uint16_t still = AtSea(kHazardX + 20, kHazardY);
    Ship(moving).stepX = 0x3000;
    Ship(moving).stepY = -0x100;
    Ship(moving).posX = (kHazardX - 20) << 16 | 0xA000;
    Ship(moving).posY = kHazardY << 16 | 0x8000;
    Ship(still).posX = (kHazardX + 20) << 16 | 0xA000;
    Place(0, 4000);
    UpdateHazards(sea.state);
    EXPECT_EQ(Ship(moving).hull, 3200 - 50);
    EXPECT_EQ(Ship(still).hull, 3200 - 50);
    // Three steps back in x still keep the pixel (0xA000 - 3 * 0x3000).
    EXPECT_EQ(Ship(moving).posX, (kHazardX - 20) << 16 | 0x1000);
    EXPECT_EQ(Ship(moving).posY, kHazardY << 16 | (0x8000 + 3 * 0x100));
    EXPECT_EQ(Ship(still).posX, (kHazardX + 20) << 16 | 0xA000);
    // A squall only holds back.
    Ship(moving).posX = (kHazardX - 20) << 16 | 0xA000;
    Place(1, 4000);
    UpdateHazards(sea.state);
    EXPECT_EQ(Ship(moving).hull, 3200 - 100) << "the storm again, not the squall";
}

TEST_F(SeaHazards, ACaptainedShipThirtyPixelsOffIsLedRoundNotDamaged) {
    const uint16_t ship = AtSea(kHazardX - 30, kHazardY);
    CShip& s = Ship(ship);
    s.captain = Ships().AllocCaptain(sea.world, false);
    auto route = std::make_shared<SeaRoute>();
    route->points = {{kHazardX - 60, kHazardY}, {kHazardX, kHazardY}, {kHazardX + 60, kHazardY}};
    s.path = route;
    s.pathIndex = 1;
    s.replanIndex = 3;
    s.stepX = 0x8000;
    Place(2, 4000);
    UpdateHazards(sea.state);
    EXPECT_EQ(s.hull, 3200);
    EXPECT_NE(s.path.get(), route.get()) << "a new path round the hazard";
    EXPECT_EQ(s.ownPath, 1);
    EXPECT_EQ(s.replanIndex, s.pathIndex);
    EXPECT_EQ(s.stepX, 0);
    ASSERT_GT(s.path->points.size(), route->points.size());
    EXPECT_EQ(s.path->points.back(), route->points.back());
    // Led round once: the next update leaves the path alone.
    const SeaRoute* detour = s.path.get();
    UpdateHazards(sea.state);
    EXPECT_EQ(s.path.get(), detour);
}

TEST_F(SeaHazards, SixteenHazardsFillTheSlotsAndAHazardEndsWithItsLifetime) {
    AtSea(100, 100);
    for (int k = 0; k < CShipManager::kHazardSlots; ++k) Place(0, 16 + 8 * k, 200 + 10 * k, 300);
    for (const SeaHazard& h : Ships().hazards) EXPECT_LT(h.ship, Ships().ShipCount());
    const uint16_t ships = Ships().ShipCount();
    const auto before = Ships().hazards;
    Place(2, 1000, 400, 400);
    EXPECT_EQ(Ships().ShipCount(), ships);
    for (int k = 0; k < CShipManager::kHazardSlots; ++k) EXPECT_EQ(Ships().hazards[k].x, before[k].x);
    // Lifetime 16: two updates it lasts, at the third it ends and its
    // marker is free again.
    const uint16_t marker = Ships().hazards[0].ship;
    UpdateHazards(sea.state);
    UpdateHazards(sea.state);
    EXPECT_EQ(Ships().hazards[0].ship, marker);
    UpdateHazards(sea.state);
    EXPECT_EQ(Ships().hazards[0].ship, kNoIndex);
    EXPECT_EQ(Ship(marker).state, kShipFree);
    EXPECT_EQ(Ships().Ships().FreeHead(), marker);
    EXPECT_EQ(Ship(marker).prevByX, kNoIndex);
    // The freed slot takes the next hazard.
    Place(2, 1000, 400, 400);
    EXPECT_LT(Ships().hazards[0].ship, Ships().ShipCount());
    EXPECT_EQ(Ships().hazards[0].x, 400);
}
