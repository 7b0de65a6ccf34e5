// The contact finder of a scene: which boxes it reports as touching, and
// how its boxes are counted and refused.

#include "battles/ShipScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

// A scene that writes down what it is told.
class RecordingScene : public CShipScene {
public:
    void OnContact(uint16_t a, uint16_t b) override { reported.emplace_back(a, b); }
    std::vector<std::pair<uint16_t, uint16_t>> reported;
};

struct Bounds {
    int16_t left, top, right, bottom;
};

bool Overlaps(const Bounds& a, const Bounds& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST(ShipSceneContacts, TouchingBoxesAreNoContactAndOverlappingPairsComeTwice) {
    RecordingScene scene;
    const uint16_t a = scene.AddBox(kBoxHull, 0, 0, 0, 100, 100);
    const uint16_t touching = scene.AddBox(kBoxHull, 1, 100, 0, 200, 100); // right edge on a's left
    const uint16_t below = scene.AddBox(kBoxReef, 2, 0, 100, 100, 150);    // bottom edge on a's top
    const uint16_t inside = scene.AddBox(kBoxShot, 3, 50, 50, 60, 60);
    scene.UpdateContacts();
    const std::vector<std::pair<uint16_t, uint16_t>> want = {{a, inside}, {inside, a}};
    EXPECT_EQ(scene.reported, want);
    EXPECT_EQ(scene.BoxKind(inside), kBoxShot);
    EXPECT_EQ(scene.BoxOwner(below), 2);

    // Moved one unit into a, the touching box overlaps it.
    scene.reported.clear();
    scene.SetBox(touching, 99, 0, 200, 100);
    scene.UpdateContacts();
    EXPECT_EQ(scene.reported.size(), 4u);
    EXPECT_NE(std::find(scene.reported.begin(), scene.reported.end(), std::pair{touching, a}), scene.reported.end());
}

TEST(ShipSceneContacts, RemovingTheHighestBoxLowersTheCountByOne) {
    RecordingScene scene;
    for (int16_t i = 0; i < 4; ++i) scene.AddBox(kBoxHull, 0, 0, 0, 10, 10);
    EXPECT_EQ(scene.UsedBoxCount(), 4);
    scene.RemoveBox(2);
    EXPECT_EQ(scene.UsedBoxCount(), 4); // not the top one
    scene.RemoveBox(3);
    EXPECT_EQ(scene.UsedBoxCount(), 3); // one down, though box 2 below it is free too
    scene.RemoveBox(3);                 // already free: nothing
    EXPECT_EQ(scene.UsedBoxCount(), 3);
    // The freed boxes are taken again, the last freed first.
    EXPECT_EQ(scene.AddBox(kBoxRock, 9, 0, 0, 10, 10), 3);
    EXPECT_EQ(scene.AddBox(kBoxRock, 9, 0, 0, 10, 10), 2);
    scene.UpdateContacts();
    EXPECT_EQ(scene.reported.size(), 12u); // four boxes on one spot: every ordered pair
}

TEST(ShipSceneContacts, NoBoxBeyond65471Edges) {
    RecordingScene scene;
    uint32_t made = 0;
    while (scene.AddBox(kBoxShot, 0, -100, -100, -99, -99) != CShipScene::kNone) ++made;
    EXPECT_GE(scene.EdgeCapacity(), CShipScene::kMaxEdges);
    EXPECT_EQ(made, scene.BoxCapacity());
    EXPECT_EQ(made * 2u, scene.EdgeCapacity());
    EXPECT_EQ(scene.AllocBox(), CShipScene::kNone);
    // A freed box is there again.
    scene.RemoveBox(7);
    EXPECT_EQ(scene.AddBox(kBoxHull, 1, 0, 0, 5, 5), 7);
}

TEST(ShipSceneContacts, ReportsExactlyThePairsABruteForceFinds) {
    RecordingScene scene;
    std::vector<Bounds> bounds;
    std::vector<bool> used;
    uint32_t seed = 12345;
    auto draw = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto randomBounds = [&]() {
        const auto x = static_cast<int16_t>(draw(2000)), y = static_cast<int16_t>(draw(2000));
        return Bounds{x, y, static_cast<int16_t>(x + 1 + draw(300)), static_cast<int16_t>(y + 1 + draw(300))};
    };
    for (int round = 0; round < 60; ++round) {
        for (int change = 0; change < 25; ++change) {
            const uint32_t what = draw(10);
            if (what < 4 || bounds.empty()) { // add
                const Bounds b = randomBounds();
                const uint16_t box = scene.AddBox(kBoxHull, 0, b.left, b.top, b.right, b.bottom);
                ASSERT_NE(box, CShipScene::kNone);
                if (box >= bounds.size()) {
                    bounds.resize(box + 1u);
                    used.resize(box + 1u, false);
                }
                bounds[box] = b;
                used[box] = true;
            } else {
                const auto box = static_cast<uint16_t>(draw(static_cast<uint32_t>(bounds.size())));
                if (!used[box]) continue;
                if (what < 8) { // move
                    const Bounds b = randomBounds();
                    scene.SetBox(box, b.left, b.top, b.right, b.bottom);
                    bounds[box] = b;
                } else { // remove
                    scene.RemoveBox(box);
                    used[box] = false;
                }
            }
        }
        scene.reported.clear();
        scene.UpdateContacts();
        std::set<std::pair<uint16_t, uint16_t>> want;
        for (uint16_t i = 0; i < bounds.size(); ++i)
            for (uint16_t j = 0; j < bounds.size(); ++j)
                if (i != j && used[i] && used[j] && Overlaps(bounds[i], bounds[j])) want.emplace(i, j);
        const std::set<std::pair<uint16_t, uint16_t>> got(scene.reported.begin(), scene.reported.end());
        ASSERT_EQ(got.size(), scene.reported.size()) << "a pair came twice in one order, round " << round;
        ASSERT_EQ(got, want) << "round " << round;
        // Reported box by box, each box's partners in ascending order.
        ASSERT_TRUE(std::is_sorted(scene.reported.begin(), scene.reported.end())) << "round " << round;
    }
}
