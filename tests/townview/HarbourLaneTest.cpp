// The harbour lanes' passage law on a fixture lane: where a ship stands, how
// it faces and how much sail it shows at each lane position, sailing out
// from its berth and in toward it, with the rounded corner between.
#include "townview/HarbourTraffic.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace velmora {
namespace {

using Pose = CHarbourTraffic::Pose;
using Points = std::vector<std::array<int32_t, 2>>;

// In file order, sea end first: up from the sea end to a corner, then left
// to the berth. In the square space the berth leg is 1000 long, the sea leg
// 884 (572 view pixels): with the 100 beyond the sea end one lane position
// is one unit of distance.
const Points kLane = {{1000, 0}, {1000, 572}, {0, 572}};

Pose Walk(int32_t b, bool in) {
    return CHarbourTraffic::WalkLane(CHarbourTraffic::CopyLane(kLane), CHarbourTraffic::LaneLength(kLane), b, in);
}

TEST(HarbourLane, TheWalkPlacesTheShipAlongTheLaneAsThePassageLawSays) {
    ASSERT_EQ(CHarbourTraffic::LaneLength(kLane), 1884);
    struct Case {
        int32_t b;
        bool in;
        Pose pose;
    } const cases[] = {
        // At rest on the berth, facing the way it came in (left).
        {0, true, {0, 884, 192, 0}},
        {0, false, {0, 884, 64, 0}},
        {1, false, {0, 884, 64, 1}},
        {1, true, {0, 884, 192, 0}},
        // Gathering speed: b² / 256 from the berth, the stage rising.
        {64, false, {16, 884, 64, 2}},
        {64, true, {16, 884, 192, 2}},
        {127, true, {63, 884, 192, 3}},
        {127, false, {63, 884, 64, 4}},
        // Full speed on the straight, up to 128 before the corner.
        {936, false, {872, 884, 64, 4}},
        // At the corner: 32 back along the incoming leg, 32 on along the
        // outgoing one, the heading half-way round.
        {1064, false, {968, 852, 32, 4}},
        {1064, true, {968, 852, 160, 4}},
        // 128 past the corner the ship runs straight again.
        {1192, false, {1000, 756, 0, 4}},
        // Sailing in from lane parameter 0: 100 beyond the sea end.
        {2048, true, {1000, -100, 128, 4}},
        {5000, false, {1000, -100, 0, 4}},
    };
    for (const Case& c : cases) {
        const Pose got = Walk(c.b, c.in);
        EXPECT_EQ(got, c.pose) << "b " << c.b << (c.in ? " in" : " out") << ": got (" << got.x << ", " << got.y << ") heading "
                               << int(got.heading) << " stage " << int(got.stage);
    }
}

TEST(HarbourLane, TheCurveNeverJumpsAndTurnsTheShortWay) {
    Pose before = Walk(900, false);
    for (int32_t b = 901; b <= 1240; ++b) {
        const Pose now = Walk(b, false);
        EXPECT_LE(std::abs(now.x - before.x) + std::abs(now.y - before.y), 3) << "b " << b;
        // From 64 (right) down to 0 (up), never by way of 128.
        EXPECT_TRUE(now.heading <= 64) << "b " << b << " heading " << int(now.heading);
        before = now;
    }
}

TEST(HarbourLane, HeadingsOfVectorsGoClockwiseFromUp) {
    struct Case {
        int32_t dx, dy;
        uint8_t heading;
    } const cases[] = {
        {0, -5, 0},       {5, 0, 64},       {0, 5, 128},     {-5, 0, 192}, {7, -7, 32},
        {7, 7, 96},       {-7, 7, 160},     {-7, -7, 224},   {100, -1, 63}, {1, -100, 1},
        {90000, -90000, 32}, {-90000, 1, 192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHarbourTraffic::HeadingOf(c.dx, c.dy), c.heading) << c.dx << ", " << c.dy;
}

TEST(HarbourLane, ALaneTooLongOrOfOnePointStaysInsideItsCopy) {
    // Nine points: the copy keeps the seven nearest the berth, berth first.
    Points nine;
    for (int32_t i = 0; i < 9; ++i) nine.push_back({100 * i, 0});
    const CHarbourTraffic::LaneCopy copy = CHarbourTraffic::CopyLane(nine);
    ASSERT_EQ(copy.count, CHarbourTraffic::kLaneCopyPoints);
    EXPECT_EQ(copy.x[1], 800);
    EXPECT_EQ(copy.kind[1], 2);
    EXPECT_EQ(copy.x[7], 200);
    EXPECT_EQ(copy.kind[7], 1);
    // Walked past its sea end the ship leaves along the last leg.
    const Pose out = CHarbourTraffic::WalkLane(copy, CHarbourTraffic::LaneLength(nine), 2048, false);
    EXPECT_EQ(out.heading, 192);
    EXPECT_LT(out.x, 200);

    // One point: nowhere to go, the ship stays on it.
    const Points one = {{40, 22}};
    const CHarbourTraffic::LaneCopy single = CHarbourTraffic::CopyLane(one);
    for (int32_t b : {0, 1024, 2048}) {
        const Pose p = CHarbourTraffic::WalkLane(single, CHarbourTraffic::LaneLength(one), b, false);
        EXPECT_EQ(p.x, 40);
        EXPECT_EQ(p.y, 34);
    }
}

} // namespace
} // namespace velmora
