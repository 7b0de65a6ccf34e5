// Shots, splinters and cannon balls in the town view: the arc and frames of
// a flight, a target on the shooter's own tile, debris that flies flat and
// short, a ball moved in place, and damaged files.
#include "creatures/Shots.h"

#include "creatures/CreatureClasses.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ShotsTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        textures.available.push_back("shot.tga");
        // The landings' one-shots are stand-ins that note how they were made.
        SetCreatureMaker(CSchuss::kTypeCode, [] () -> CCreature* { return new CSchuss; });
        SetCreatureMaker(CSplinter::kTypeCode, [] () -> CCreature* { return new CSplinter; });
        SetCreatureMaker(CCannonBall::kTypeCode, [] () -> CCreature* { return new CCannonBall; });
    }
    void TearDown() override {
        view.Reset();
        CSchuss().ReleaseClassData();
        CSplinter().ReleaseClassData();
        CCannonBall::ClassData().Release();
        test::ViewFiguresTest::TearDown();
    }
    // Loads a file through its class's prototype, as the view does.
    bool LoadFile(CCreature& prototype, const std::string& name, const datagen::LcrFile& file) {
        dir.Write(name, Text(datagen::WriteLcr(file)));
        prototype.Load(dir.File(name));
        return prototype.GetVariantList()->Count() > 0;
    }
    IsoTile Pixel(int32_t col, int32_t row) {
        IsoTile p{};
        const IsoTile tile{col, row};
        view.TileToPixel(&tile, &p.col, &p.row);
        return p;
    }
    CSchuss* Fire(IsoTile from, uint8_t col, uint8_t row, uint8_t key, uint8_t startHeight = 0, uint8_t endHeight = 0) {
        const IsoTile at = Pixel(from.col, from.row);
        return dynamic_cast<CSchuss*>(view.AddCreature(at.col << 16, at.row << 16, CSchuss::kTypeCode,
                                                       CSchuss::Target(col, row, startHeight, endHeight), key, 0, nullptr));
    }
    // The one-shots the landings made: (animation, direction), in the
    // order of their slots.
    std::vector<std::pair<uint32_t, uint32_t>> OneShots() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const test::StandInFigure* s : OneShotFigures()) out.emplace_back(s->second, s->first);
        return out;
    }
    std::vector<test::StandInFigure*> OneShotFigures() {
        std::vector<test::StandInFigure*> out;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* s = dynamic_cast<test::StandInFigure*>(view.GetCreatures().GetAt(uint16_t(i))); s && s->code == 18)
                out.push_back(s);
        return out;
    }
    bool Alive(uint16_t slot) { return view.GetCreatures().GetAt(slot) != nullptr; }
    test::StandInClasses standIns;
};

// An arrow from (4, 8) to (14, 30): it rises, tops and falls, its picture
// never goes back a frame, its peak is base × √length / 32 when the arc has
// no range, and it lands where it was aimed after length / speed.
TEST_F(ShotsTest, AShotFliesItsArcWithFramesThatNeverGoBackAndLandsOnTime) {
    CSchuss prototype;
    ASSERT_TRUE(LoadFile(prototype, "arrow.lcr", test::ShotFile(CSchuss::kArrow, 64, 0)));
    const IsoTile from = Pixel(4, 8), to = Pixel(14, 30);
    CSchuss* shot = Fire({4, 8}, 14, 30, CSchuss::kArrow);
    ASSERT_NE(shot, nullptr);
    const int32_t dx = to.col - from.col, dy = (to.row - from.row) * 34 / 22;
    const auto length = uint32_t(std::sqrt(double(dx * dx + dy * dy)));
    EXPECT_EQ(shot->GetLength(), length);
    EXPECT_EQ(shot->GetPeak(), uint8_t(64 * uint32_t(std::sqrt(double(length))) >> 5));
    EXPECT_EQ(shot->direction, 96) << "down and to the right";

    const uint16_t slot = shot->GetSlot();
    const uint8_t peak = shot->GetPeak();
    std::vector<uint8_t> frames;
    uint8_t highest = 0;
    uint32_t flownMs = 0;
    while (Alive(slot) && flownMs < 100000) {
        frames.push_back(shot->frame);
        highest = std::max(highest, shot->GetArcHeight());
        Step(20);
        flownMs += 20;
    }
    EXPECT_FALSE(Alive(slot));
    // 100 pixels a second.
    EXPECT_NEAR(double(flownMs), length * 10.0, 20.0);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames.back(), 2);
    EXPECT_NEAR(highest, peak, 1);
    EXPECT_TRUE(OneShots().empty()) << "an arrow lands without a picture";
}

// The arc's random part stays within its range; a range of 0 draws nothing.
TEST_F(ShotsTest, ThePeakVariesOnlyWithinTheArcRange) {
    CSchuss prototype;
    ASSERT_TRUE(LoadFile(prototype, "stone.lcr", test::ShotFile(CSchuss::kStone, 32, 0)));
    ASSERT_TRUE(LoadFile(prototype, "bolt.lcr", test::ShotFile(CSchuss::kBolt, 32, 16)));
    InterfaceRand().Seed(7);
    std::set<uint8_t> stones, bolts;
    for (int i = 0; i < 40; ++i) {
        CSchuss* stone = Fire({4, 8}, 4, 24, CSchuss::kStone);
        CSchuss* bolt = Fire({4, 8}, 4, 24, CSchuss::kBolt);
        ASSERT_TRUE(stone && bolt);
        EXPECT_EQ(stone->GetVariant(), 0);
        EXPECT_EQ(bolt->GetVariant(), 1);
        const uint32_t root = uint32_t(std::sqrt(double(stone->GetLength())));
        stones.insert(stone->GetPeak());
        bolts.insert(bolt->GetPeak());
        EXPECT_GE(bolt->GetPeak(), 32 * root >> 5);
        EXPECT_LE(bolt->GetPeak(), 47 * root >> 5);
    }
    EXPECT_EQ(stones.size(), 1u);
    EXPECT_GT(bolts.size(), 3u);
}

// A target on the shooter's own tile is a flight of one pixel: it lands in
// the first frame that moves it at all, even with nothing else changing.
TEST_F(ShotsTest, ATargetOnTheShootersOwnTileLandsAtOnce) {
    CSchuss prototype;
    ASSERT_TRUE(LoadFile(prototype, "stone.lcr", test::ShotFile(CSchuss::kStone, 64, 10)));
    CSchuss* shot = Fire({6, 10}, 6, 10, CSchuss::kStone, 8, 8);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetLength(), 1);
    const uint16_t slot = shot->GetSlot();
    Step(20);
    EXPECT_FALSE(Alive(slot));
    // The stone strikes the dry ground at its own height.
    EXPECT_EQ(OneShots(), (std::vector<std::pair<uint32_t, uint32_t>>{{8 * 65536 + 32, 32}}));
}

// Debris flies along its direction, flat when its peak is 0, and never
// further than its length: at most 255 pixels, and at least one.
TEST_F(ShotsTest, ASplinterOfPeakZeroFliesFlatAndNoFurtherThanItsLength) {
    struct Case {
        uint32_t lengthBase, lengthRange, speed;
        uint32_t length;
    } cases[] = {{0x1FF, 0, 100000, 255}, {40, 0, 1000, 40}, {0x100, 0, 1000, 1}, {20, 1, 1000, 20}};
    for (const Case& c : cases) {
        CSplinter prototype;
        ASSERT_TRUE(LoadFile(prototype, "wood.lcr", test::SplinterFile(0, 0, c.lengthBase, c.lengthRange, c.speed)));
        const IsoTile at = Pixel(2, 20);
        auto* s = dynamic_cast<CSplinter*>(
            view.AddCreature(at.col << 16, at.row << 16, CSplinter::kTypeCode, 0, 64, 0, nullptr));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPeak(), 0);
        EXPECT_EQ(s->GetLength(), c.length) << c.lengthBase;
        const uint16_t slot = s->GetSlot();
        const size_t before = OneShotFigures().size();
        for (int i = 0; i < 200 && Alive(slot); ++i) {
            EXPECT_EQ(s->GetArcHeight(), 0);
            EXPECT_EQ(s->WholeY(), at.row);
            Step(c.speed > 1000 ? 1000 : 20);
        }
        EXPECT_FALSE(Alive(slot));
        const auto landed = OneShotFigures();
        ASSERT_EQ(landed.size(), before + 1);
        EXPECT_EQ(landed.back()->second, CSplinter::kStrikeAnim);
        EXPECT_EQ(landed.back()->first, 32u);
        EXPECT_EQ(landed.back()->WholeX() - at.col, int32_t(c.length)) << "it lands at its length";
        prototype.ReleaseClassData();
    }
}

// A ball that the battle moves to where it is changes nothing on the
// screen; moved on, it is drawn raised but stays in its ground tile's chain.
TEST_F(ShotsTest, ACannonBallMovedToItsOwnPlaceInvalidatesNothing) {
    ICreatureFileReader reader;
    ASSERT_TRUE(CCannonBall::ClassData().Load(datagen::WriteLcr(test::WalkerFile(1, 1, "shot.tga", "")), "ball.lcr", 0,
                                              reader, textures.Source()));
    const IsoTile at = Pixel(6, 10);
    auto* ball = dynamic_cast<CCannonBall*>(
        view.AddCreature(at.col << 16, at.row << 16, CCannonBall::kTypeCode, 30, 64, 0, nullptr));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetBallHeight(), 30);
    view.rects.clear();
    ball->MoveTo(at.col, at.row, 64, 30);
    EXPECT_TRUE(view.rects.empty());
    Step(500);
    EXPECT_TRUE(view.GetCreatures().GetAt(ball->GetSlot())) << "a ball never ends by itself";

    const IsoTile to = Pixel(8, 14);
    ball->MoveTo(to.col, to.row, 64, 20);
    ASSERT_EQ(view.rects.size(), 2u);
    // The frame box (10 x 16 over its point) drawn 20 pixels higher.
    EXPECT_EQ(view.rects[1].top, view.GetY() + to.row - view.GetScrollY() - 15 - 20);
    // Its foot stands on the ground under its point.
    IsoTile oldTile{}, newTile{};
    view.PixelToTile(at.col, at.row + 1, &oldTile);
    view.PixelToTile(to.col, to.row + 1, &newTile);
    const std::vector<uint16_t> chain = ChainAt(newTile.col, newTile.row);
    EXPECT_NE(std::find(chain.begin(), chain.end(), ball->GetSlot()), chain.end());
    EXPECT_TRUE(ChainAt(oldTile.col, oldTile.row).empty());
}

TEST_F(ShotsTest, AFileWithoutItsClassWordsIsRefusedByName) {
    test::MessageBoxRecorder boxes;
    CSchuss shots;
    datagen::LcrFile bad = test::ShotFile(CSchuss::kArrow, 64, 0);
    bad.classWords.resize(2);
    EXPECT_FALSE(LoadFile(shots, "arrow_bad.lcr", bad));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("arrow_bad.lcr"), std::string::npos);
    CSplinter splinters;
    datagen::LcrFile badSplinter = test::SplinterFile(4, 4, 40, 10);
    badSplinter.classWords.resize(3);
    EXPECT_FALSE(LoadFile(splinters, "wood_bad.lcr", badSplinter));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[1].find("wood_bad.lcr"), std::string::npos);

    // Without the arrow's picture a shooter's arrow ends at once; the good
    // files after it load.
    CSchuss* orphan = Fire({4, 8}, 10, 20, CSchuss::kArrow);
    ASSERT_NE(orphan, nullptr);
    const uint16_t orphanSlot = orphan->GetSlot();
    Step(20);
    EXPECT_FALSE(Alive(orphanSlot));
    EXPECT_TRUE(LoadFile(shots, "bolt.lcr", test::ShotFile(CSchuss::kBolt, 64, 0)));
    EXPECT_EQ(CSchuss::Records().size(), 1u);
    EXPECT_EQ(CSchuss::Records()[0].key, CSchuss::kBolt);
    EXPECT_NE(Fire({4, 8}, 10, 20, CSchuss::kBolt), nullptr);
}

} // namespace
} // namespace velmora
