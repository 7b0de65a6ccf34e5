// The water of the home town's harbour in the real program on a virtual X
// server: the player's ship sailing in stirs it, and the water behind the
// ship ripples where the calm picture showed still water.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "ships/Ship.h"
#include "world/Merchant.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// A tick every 1.17 s: the ship takes some 75 s to sail in, and is still
// under way once the loaded game shows its lane.
constexpr uint32_t kPace = 1170;

// Open water: blue over red and green.
bool Water(const uint8_t* p) { return p[2] > p[0] + 40 && p[2] > 90; }
// Water shaded by a ripple stays bluer than it is red, darkened or
// brightened; a hull is brown and sails are white.
bool ShadedWater(const uint8_t* p) { return p[2] > p[0] + 15; }

// The 8 x 8 blocks of the view that show water in both grabs and where
// both differ in many of those pixels: the ripples shift and shade the
// water below them; the water's glitter changes a pixel here and there,
// a ship's hull and sails are no water.
int RippledBlocks(const Grab& calm, const Grab& now) {
    int blocks = 0;
    for (int top = kViewTop; top + 8 <= kViewBottom; top += 8)
        for (int left = kViewLeft; left + 8 <= kViewRight; left += 8) {
            int changed = 0;
            for (int y = top; y < top + 8; ++y)
                for (int x = left; x < left + 8; ++x) {
                    const uint8_t *a = calm.At(x, y), *b = now.At(x, y);
                    if (!Water(a) || !ShadedWater(b)) continue;
                    changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 40;
                }
            blocks += changed >= 12;
        }
    return blocks;
}

// The player's ship, which lay at its berth at home, sails into the
// harbour anew.
void SailsIn(CGameState& state, uint16_t me) {
    const uint16_t ship = state.world.GetMerchant(me)->firstShip;
    ASSERT_LT(ship, state.ships.ShipCount());
    CShip& s = *state.ships.GetShip(ship);
    ASSERT_EQ(s.state, kShipIdle);
    s.state = kShipEntering;
    s.timer = 0;
}

class HarbourWaterOnX : public TownOnX {};

} // namespace

// Off: the measure is not yet shown to see ripples. It counts 16 to 31
// blocks from the first grab on; nearly all lie along the ship's way (the
// rest of the view stays quiet), but among them are the blocks of the
// ship's name label and the edges of its sails, so it does not yet tell
// the ripples behind the ship from the ship's own picture.
TEST_F(HarbourWaterOnX, DISABLED_AShipSailingInLeavesRipplesBehindIt) {
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "olas", SailsIn, kPace));
    PathLists paths;
    ASSERT_EQ(ParsePathFile(Bytes("iso/maps/" + std::to_string(home->layout) + ".nod"), paths), "");
    ASSERT_FALSE(paths[kPathHarbourLanes].empty());
    const std::vector<TownPoint>& lane = paths[kPathHarbourLanes][0];
    ASSERT_GE(lane.size(), 2u);
    // The lane's middle, in the middle of the view.
    const TownPoint middle = lane[lane.size() / 2];
    const MapPress press = PressFor(home->map, middle.col / kTileWidth, middle.row / kRowPairHeight * 2);

    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    const std::optional<Grab> shown = TakeGrab();
    ASSERT_TRUE(shown) << Log();
    Click(press.x, press.y);
    ASSERT_TRUE(Await([&](const Grab& g) { return ShiftMatch(*shown, g, 0, 0) < 60; }, 20)) << "the view did not move";
    const std::optional<Grab> calm = TakeGrab();
    ASSERT_TRUE(calm) << Log();
    Keep(*calm, "harbour_water_calm.png");
    std::string seen;
    int most = 0;
    std::optional<Grab> rippled;
    for (int i = 0; i < 12; ++i) {
        SleepMs(600);
        std::optional<Grab> g = TakeGrab();
        ASSERT_TRUE(g) << Log();
        const int n = RippledBlocks(*calm, *g);
        seen += " " + std::to_string(n);
        if (n > most) most = n, rippled = g;
    }
    if (rippled) Keep(*rippled, "harbour_water_ripples.png");
    EXPECT_GE(most, 10) << "rippled blocks:" << seen;
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(HarbourWaterOnX, DISABLED_AShipSailingInLeavesRipplesBehindIt) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
