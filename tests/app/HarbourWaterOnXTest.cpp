// The water of the home town's harbour in the real program on a virtual X
// server: the player's ship sailing in stirs it, and the water behind the
// ship ripples where the calm picture showed still water.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "ships/Ship.h"
#include "world/Merchant.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// A tick every 1.17 s: the ship takes some 75 s to sail in, and is still
// under way once the loaded game shows its lane.
constexpr uint32_t kPace = 1170;

// The harbour's water, dark or light: far bluer than it is red and bluer
// than green. The pale flecks of its texture are not, nor the pale box of a
// ship's name label, a hull, sails or the water's glints.
bool DeepWater(const uint8_t* p) { return p[2] >= p[0] + 45 && p[2] >= p[1] + 20; }
// A hull, sails and the ink of a name label are as red as they are blue.
bool ShipColour(const uint8_t* p) { return p[0] >= p[2]; }

// The pixels of the view on a ship's colours or next to one: a sail's edge
// blends into the water around it.
std::vector<bool> NearShip(const Grab& g) {
    std::vector<bool> near(size_t(g.width) * size_t(g.height), false);
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x)
            if (ShipColour(g.At(x, y)))
                for (int ny = std::max(y - 1, kViewTop); ny <= std::min(y + 1, kViewBottom - 1); ++ny)
                    for (int nx = std::max(x - 1, kViewLeft); nx <= std::min(x + 1, kViewRight - 1); ++nx)
                        near[size_t(ny) * size_t(g.width) + size_t(nx)] = true;
    return near;
}

// The 8 x 8 blocks of the view where the water is stirred: water in both
// grabs, away from any ship, changed much in at least 8 pixels, lighter in
// some and darker in others. The ripples shift the water's light and dark
// texture and shade it both ways; a ship's picture and label change no
// water into water, and a bird's shadow only darkens it.
std::set<std::pair<int, int>> StirredBlocks(const Grab& calm, const std::vector<bool>& calmShip, const Grab& now) {
    const std::vector<bool> nowShip = NearShip(now);
    std::set<std::pair<int, int>> blocks;
    for (int top = kViewTop; top + 8 <= kViewBottom; top += 8)
        for (int left = kViewLeft; left + 8 <= kViewRight; left += 8) {
            // The news lines come and go there.
            if (left < kNewsRight && top < kNewsBottom) continue;
            int lighter = 0, darker = 0;
            for (int y = top; y < top + 8; ++y)
                for (int x = left; x < left + 8; ++x) {
                    const size_t at = size_t(y) * size_t(now.width) + size_t(x);
                    const uint8_t *a = calm.At(x, y), *b = now.At(x, y);
                    if (calmShip[at] || nowShip[at] || !DeepWater(a) || !DeepWater(b)) continue;
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 40) continue;
                    ++(b[0] + b[1] + b[2] > a[0] + a[1] + a[2] ? lighter : darker);
                }
            if (lighter + darker >= 8 && lighter >= 2 && darker >= 2) blocks.insert({left / 8, top / 8});
        }
    return blocks;
}

// The most stirred blocks that touch one another (corners too): ripples
// spread over a patch of neighbouring blocks behind a ship; a glint or a
// wave's crest on the water stirs a block alone.
int LargestStir(const std::set<std::pair<int, int>>& blocks) {
    std::set<std::pair<int, int>> seen;
    size_t most = 0;
    for (const auto& first : blocks) {
        if (!seen.insert(first).second) continue;
        std::vector<std::pair<int, int>> patch{first};
        for (size_t i = 0; i < patch.size(); ++i)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::pair<int, int> next{patch[i].first + dx, patch[i].second + dy};
                    if (blocks.count(next) && seen.insert(next).second) patch.push_back(next);
                }
        most = std::max(most, patch.size());
    }
    return int(most);
}

// Ripples: a patch of at least this many stirred blocks. Seen up to 10
// while the ship sails in; with the water's ripples off, never more than 1.
constexpr int kRipplePatch = 5;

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

// The ship sails in from the view's right edge; the water stirred close
// under and behind its hull ripples.
TEST_F(HarbourWaterOnX, AShipSailingInLeavesRipplesBehindIt) {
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
    const std::vector<bool> calmShip = NearShip(*calm);
    std::string seen;
    const std::optional<Grab> rippled = Await(
        [&](const Grab& g) {
            const int patch = LargestStir(StirredBlocks(*calm, calmShip, g));
            seen += " " + std::to_string(patch);
            return patch >= kRipplePatch;
        },
        24);
    if (rippled) Keep(*rippled, "harbour_water_ripples.png");
    EXPECT_TRUE(rippled) << "largest stirred patches:" << seen;
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(HarbourWaterOnX, AShipSailingInLeavesRipplesBehindIt) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
