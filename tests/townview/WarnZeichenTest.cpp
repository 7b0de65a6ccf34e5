// The warning signs over short workshops: a sign stays while the view asks
// for it, goes a frame after the view stops, blinks through its frames,
// shows its level as a colour from red to yellow and draws over the town.
#include "creatures/WarnZeichen.h"

#include "creatures/CreatureClasses.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Four frames of one direction in "sign.tga" at ten frames a second.
datagen::LcrFile SignFile(uint32_t frames = 4) {
    datagen::LcrFile f = test::WalkerFile(1, frames, "sign.tga", "");
    f.typeCode = CWarnZeichen::kTypeCode;
    f.speed = 0;
    f.hasParts = false;
    f.sequences = {{0, frames ? frames - 1 : 0, 0}};
    return f;
}

constexpr uint32_t kFrameMs = 100;

class WarnZeichenTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        textures.available.push_back("sign.tga");
        ICreatureFileReader reader;
        ASSERT_TRUE(CWarnZeichen::ClassData().Load(datagen::WriteLcr(SignFile()), "sign.lcr", 0, reader,
                                                   textures.Source()));
        RegisterCreatureClasses();
    }
    void TearDown() override {
        view.Reset();
        CWarnZeichen().ReleaseClassData();
        CLightningView::SetWarningSignSteps({});
        test::ViewFiguresTest::TearDown();
    }
    // A sign over the tile (col, row) at a world point, as the view puts one up.
    CWarnZeichen* Put(int32_t col, int32_t row, int32_t px = 100, int32_t py = 100) {
        auto* sign = dynamic_cast<CWarnZeichen*>(view.AddCreature(px << 16, py << 16, CWarnZeichen::kTypeCode,
                                                                  uint32_t(row) * 65536u + uint32_t(col), 0, 0, nullptr));
        return sign;
    }
    bool Standing(const CWarnZeichen* sign, uint16_t slot) {
        return view.GetCreatures().GetAt(slot) == sign &&
               std::find(CWarnZeichen::Signs().begin(), CWarnZeichen::Signs().end(), sign) != CWarnZeichen::Signs().end();
    }
    // A frame of the game: time passes, the view asks for the tiles it still
    // warns of, then every sign steps.
    void Frame(uint32_t ms, std::initializer_list<std::pair<int32_t, int32_t>> asked = {}, uint8_t kind = 100) {
        Step(ms);
        for (auto [col, row] : asked) CWarnZeichen::Touch(col, row, kind);
        CWarnZeichen::UpdateAll(view);
    }
};

TEST_F(WarnZeichenTest, ASignStaysWhileAskedForAndGoesAFrameAfterTheViewStops) {
    InterfaceRand().Seed(5);
    CWarnZeichen* kept = Put(3, 7);
    CWarnZeichen* dropped = Put(4, 7);
    ASSERT_TRUE(kept && dropped);
    const uint16_t keptSlot = kept->GetSlot(), droppedSlot = dropped->GetSlot();
    EXPECT_EQ(kept->GetTileX(), 3);
    EXPECT_EQ(kept->GetTileY(), 7);
    EXPECT_EQ(kept->GetKind(), CWarnZeichen::kNoKind);
    // Two seconds of frames of 30 ms: the kept tile is asked for only every
    // third frame, yet once between every two frame steps; the other is
    // asked for every frame until 480 ms, then no more.
    constexpr uint32_t kLastAsked = 480;
    bool droppedGone = false;
    uint32_t goneAt = 0;
    for (uint32_t t = 30; t <= 2000; t += 30) {
        const bool askKept = (t / 30) % 3 == 0;
        if (t <= kLastAsked)
            Frame(30, askKept ? std::initializer_list<std::pair<int32_t, int32_t>>{{3, 7}, {4, 7}}
                              : std::initializer_list<std::pair<int32_t, int32_t>>{{4, 7}});
        else
            Frame(30, askKept ? std::initializer_list<std::pair<int32_t, int32_t>>{{3, 7}}
                              : std::initializer_list<std::pair<int32_t, int32_t>>{});
        ASSERT_TRUE(Standing(kept, keptSlot)) << "at " << t;
        if (!droppedGone && !Standing(dropped, droppedSlot)) {
            droppedGone = true;
            goneAt = t;
        }
    }
    // It went at the first frame step that found it not asked for since
    // the step before: a whole frame duration at least, two at most (each
    // step waiting for the next 30 ms frame), after it was last asked for.
    ASSERT_TRUE(droppedGone);
    EXPECT_GE(goneAt, kLastAsked + kFrameMs);
    EXPECT_LE(goneAt, kLastAsked + 2 * (kFrameMs + 30));
    EXPECT_EQ(CWarnZeichen::Signs().size(), 1u);
    EXPECT_FALSE(CWarnZeichen::Touch(4, 7, 0)) << "no sign stands there any more";
}

TEST_F(WarnZeichenTest, TheSignBlinksThroughItsFramesOnePerFrameDuration) {
    CWarnZeichen* sign = Put(1, 1);
    ASSERT_TRUE(sign);
    std::vector<int> frames;
    for (int i = 0; i < 12; ++i) {
        Frame(kFrameMs, {{1, 1}});
        frames.push_back(sign->frame);
    }
    // The first step falls within the first frame duration (signs put up
    // together blink out of step); then one frame a step, round again.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}));
    // The creature table's own pass leaves the signs to their class.
    Step(kFrameMs * 5);
    EXPECT_EQ(sign->frame, 0);
}

TEST_F(WarnZeichenTest, ANewKindRedrawsTheSignTheSameKindDoesNot) {
    CWarnZeichen* sign = Put(2, 2);
    ASSERT_TRUE(sign);
    ASSERT_TRUE(CWarnZeichen::Touch(2, 2, 40));
    EXPECT_EQ(sign->GetKind(), 40);
    view.rects.clear();
    EXPECT_TRUE(CWarnZeichen::Touch(2, 2, 40));
    EXPECT_TRUE(view.rects.empty());
    EXPECT_TRUE(CWarnZeichen::Touch(2, 2, 41));
    EXPECT_EQ(sign->GetKind(), 41);
    ASSERT_EQ(view.rects.size(), 1u);
    EXPECT_FALSE(view.rects[0].IsEmpty());
}

TEST_F(WarnZeichenTest, TheLevelIsTheColourFromRedToYellowDrawnOverTheView) {
    // A white 10 x 16 picture for every frame.
    const int white = rdx_CreateMemoryTexture(40, 16, kRdxFormatArgb32);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(white, &lock, kRdxLockWrite));
    ASSERT_NE(base, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) *reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch) + size_t(x) * 4) = 0xFFFFFFFF;
    rdx_UnlockTexture(white);
    CWarnZeichen::ClassData().texture = white;

    const struct {
        int32_t col;
        uint8_t level;
    } signs[] = {{0, 0}, {1, 128}, {2, 255}};
    for (const auto& s : signs) {
        CWarnZeichen* sign = Put(s.col, 0, 50 + 40 * s.col, 100);
        ASSERT_TRUE(sign);
        sign->TakeKind(s.level);
    }
    rdx_SetClipRect_4i(0, 0, 640, 480);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 640, 480);
    rdx_SetConstantColor(0xFFFFFFFF);
    CLightningView::GetWarningSignSteps().drawAll(view);
    for (const auto& s : signs) {
        // The middle of the picture, which stands on the point: 8 pixels
        // above it, in the view at (0, 20) on the screen.
        const uint32_t pixel =
            test::PixelAt(50 + 40 * s.col - view.GetScrollX(), 20 + 100 - 8 - view.GetScrollY()) & 0xFFFFFF;
        EXPECT_EQ(pixel, 0xFF0000u | uint32_t(s.level) << 8) << int(s.level);
    }
    EXPECT_EQ(rdx_GetConstantColor(), 0xFFFFFFFFu) << "the colour is put back";
    CWarnZeichen::ClassData().texture = 0;
    rdx_FreeMemoryTexture(white);
}

TEST_F(WarnZeichenTest, ASignFileWithoutFramesIsRefusedByName) {
    test::TempDir here(true);
    here.Write("leer.lcr", [] {
        const std::vector<uint8_t> bytes = datagen::WriteLcr(SignFile(0));
        return std::string(bytes.begin(), bytes.end());
    }());
    test::MessageBoxRecorder boxes;
    CWarnZeichen prototype;
    EXPECT_FALSE(prototype.Load("leer.lcr"));
    EXPECT_EQ(std::count_if(boxes.texts.begin(), boxes.texts.end(),
                            [](const std::string& t) {
                                return t.find("leer.lcr") != std::string::npos && t.find("no frames") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(CWarnZeichen::ClassData().FrameCount(0), 0u);
    // Without class data a sign stands but draws nothing and never blinks.
    CWarnZeichen* sign = Put(1, 1);
    ASSERT_TRUE(sign);
    Frame(kFrameMs * 3, {{1, 1}});
    EXPECT_EQ(sign->frame, 0);
}

} // namespace
} // namespace velmora
