// One-shot animations in the town view: the variant a number picks, the
// depth of the lowered numbers, the fades, the animals' switch and the
// late-drawn figures, and a damaged file.
#include "creatures/SingleAnim.h"

#include "creatures/CreatureClasses.h"
#include "kit/GoldenGrab.h"
#include "kit/MessageBoxes.h"
#include "platform/base/FilePath.h"
#include "townview/CreatureKit.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

class SingleAnimTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        textures.available.push_back("oneshot.tga");
        RegisterCreatureClasses();
    }
    void TearDown() override {
        view.Reset();
        CSingleAnim::Variants().Release();
        test::ViewFiguresTest::TearDown();
    }
    void AddVariant(uint8_t number, uint32_t sub = 0, uint32_t frames = 4) {
        ICreatureFileReader reader;
        ASSERT_TRUE(CSingleAnim::Variants().Add().Load(datagen::WriteLcr(test::OneShotFile(number, sub, frames)),
                                                       "oneshot.lcr", 0, reader, textures.Source()));
    }
    // A one-shot at the anchor of a tile.
    CSingleAnim* Spawn(int32_t col, int32_t row, uint32_t param) {
        int32_t x = 0, y = 0;
        const IsoTile tile{col, row};
        view.TileToPixel(&tile, &x, &y);
        return dynamic_cast<CSingleAnim*>(view.AddCreature(x << 16, y << 16, CSingleAnim::kTypeCode, param, 0, 0, nullptr));
    }
    bool InAnyChain(uint16_t slot) {
        for (int32_t row = 0; row < 40; ++row)
            for (int32_t col = 0; col < 20; ++col) {
                const std::vector<uint16_t> chain = ChainAt(col, row);
                if (std::find(chain.begin(), chain.end(), slot) != chain.end()) return true;
            }
        return false;
    }
    bool Alive(uint16_t slot) { return view.GetCreatures().GetAt(slot) != nullptr; }
};

TEST_F(SingleAnimTest, ANumberPicksEachOfItsVariantsAlikeAndOnlyThoseOfItsSubNumber) {
    // Fire (number 5) of sub-number 1 has three pictures, of sub-number 2
    // one; number 6 another.
    for (uint32_t sub : {1u, 1u, 2u, 1u}) AddVariant(5, sub);
    AddVariant(6, 1);
    InterfaceRand().Seed(1234);
    std::map<uint8_t, int> picked;
    for (int i = 0; i < 3000; ++i) {
        CSingleAnim anim;
        anim.Spawn(0, 0, 0, 1, CSingleAnim::Param(5, 1));
        ++picked[anim.GetVariant()];
    }
    ASSERT_EQ(picked.size(), 3u) << "only the variants of number 5, sub-number 1";
    for (uint8_t v : {0, 1, 3}) {
        EXPECT_GE(picked[v], 900) << int(v);
        EXPECT_LE(picked[v], 1100) << int(v);
    }
    // A number without sub-numbers takes any variant of it.
    AddVariant(0x30, 7);
    CSingleAnim anim;
    anim.Spawn(0, 0, 0, 1, CSingleAnim::Param(0x30, 0));
    EXPECT_EQ(anim.GetVariant(), 5);
}

TEST_F(SingleAnimTest, LoweredNumbersStandBelowTheirPointButAreDrawnAtIt) {
    struct Case {
        uint8_t number;
        int32_t lowered;
    };
    for (const Case c : {Case{0x01, 0}, Case{0x30, 48}, Case{0x24, 48}, Case{0x81, 11}}) {
        SCOPED_TRACE(int(c.number));
        AddVariant(c.number);
        AddVariant(0x01);
        CSingleAnim* plain = Spawn(6, 10, CSingleAnim::Param(0x01));
        const Rect plainRect = view.rects.back();
        CSingleAnim* anim = Spawn(6, 10, CSingleAnim::Param(c.number));
        ASSERT_TRUE(plain && anim);
        EXPECT_EQ(anim->WholeY(), plain->WholeY() + c.lowered);
        // The picture is marked where the plain one is.
        EXPECT_EQ(view.rects.back().top, plainRect.top);
        EXPECT_EQ(view.rects.back().left, plainRect.left);
        // The chain it stands in is the one under its lowered foot.
        IsoTile foot;
        view.PixelToTile(anim->WholeX(), anim->WholeY() + 1, &foot);
        const std::vector<uint16_t> chain = ChainAt(foot.col, foot.row);
        EXPECT_NE(std::find(chain.begin(), chain.end(), anim->GetSlot()), chain.end());
        const uint16_t slot = anim->GetSlot();
        view.GetCreatures().DestroyAll();
        EXPECT_FALSE(InAnyChain(slot)) << "a removed one-shot leaves its tiles";
        CSingleAnim::Variants().Release();
        view.rects.clear();
    }
}

TEST_F(SingleAnimTest, OnceNumbersEndAfterTheirLastFrameLoopingOnesPlayOn) {
    AddVariant(0x01);
    AddVariant(0x90);
    const uint16_t once = Spawn(4, 10, CSingleAnim::Param(0x01))->GetSlot();
    const uint16_t loop = Spawn(8, 10, CSingleAnim::Param(0x90))->GetSlot();
    // Four frames at 100 ms each.
    for (int i = 0; i < 3; ++i) Step(100);
    EXPECT_TRUE(Alive(once));
    Step(100);
    EXPECT_FALSE(Alive(once));
    EXPECT_FALSE(InAnyChain(once));
    for (int i = 0; i < 20; ++i) Step(100);
    EXPECT_TRUE(Alive(loop));
}

TEST_F(SingleAnimTest, AFadeHoldsForItsDelayThenStepsBySixteenUntilItEnds) {
    AddVariant(0x90);
    struct Case {
        uint32_t delay;
        int32_t rate;
        uint8_t startAlpha;
        uint32_t heldMs;    // unchanged this long
        uint32_t endsAtMs;  // gone by then, not 125 ms before
    };
    // -128 a second from 255: 16 steps of 16 take 2 s; -18 a second from
    // 180 after a second's hold: 12 steps of 16 (the last one below 1) take
    // about 10.7 s more.
    for (const Case c : {Case{0, -128, 255, 0, 2000}, Case{1000, -18, 180, 1000, 11750}}) {
        SCOPED_TRACE(c.rate);
        CSingleAnim* anim = Spawn(6, 10, CSingleAnim::Param(0x90));
        ASSERT_TRUE(anim);
        anim->SetFade(c.delay, c.rate);
        anim->SetAlpha(c.startAlpha);
        const uint16_t slot = anim->GetSlot();
        std::vector<int> changes;
        int last = c.startAlpha;
        uint32_t t = 0;
        while (Alive(slot) && t < 20000) {
            Step(125);
            t += 125;
            if (!Alive(slot)) break;
            const int alpha = anim->GetAlpha();
            if (alpha != last) changes.push_back(last - alpha);
            if (t <= c.heldMs) {
                EXPECT_EQ(alpha, c.startAlpha) << t;
            }
            last = alpha;
        }
        EXPECT_GT(t, c.endsAtMs - 250);
        EXPECT_LE(t, c.endsAtMs);
        ASSERT_FALSE(changes.empty());
        for (int d : changes) EXPECT_EQ(d % 16, 0) << "alpha moves in steps of 16";
    }
}

TEST_F(SingleAnimTest, AnimalsShowOnlyWithTheAnimalSwitchAndAreDrawnAfterTheTiles) {
    AddVariant(0x41, 3);
    // On: a late-drawn figure, in no tile chain.
    CSingleAnim* shown = Spawn(6, 10, CSingleAnim::Param(0x41, 3));
    ASSERT_TRUE(shown);
    EXPECT_EQ(view.GetLateCreatures(), std::vector<CCreature*>{shown});
    EXPECT_FALSE(InAnyChain(shown->GetSlot()));
    view.GetCreatures().RemoveAt(shown->GetSlot());
    EXPECT_TRUE(view.GetLateCreatures().empty()) << "a removed figure leaves the late list";

    // Off: neither listed, anchored nor marked for drawing.
    uint8_t params[7] = {};
    std::copy(CLightningView::kDetailRows[3], CLightningView::kDetailRows[3] + 7, params);
    params[5] = 0;
    view.SetViewParams(params);
    ASSERT_FALSE(view.GetAmbientEnabled());
    view.rects.clear();
    CSingleAnim* hidden = Spawn(6, 10, CSingleAnim::Param(0x41, 3));
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(view.GetLateCreatures().empty());
    EXPECT_FALSE(InAnyChain(hidden->GetSlot()));
    EXPECT_TRUE(view.rects.empty());
    Step(100);
    EXPECT_TRUE(view.rects.empty());
}

TEST_F(SingleAnimTest, AFileWithoutFramesInItsFirstDirectionIsRefusedByName) {
    datagen::LcrFile bad = test::OneShotFile(0x05, 1);
    bad.directions.assign(1, {});
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    dir.Write("smoke_bad.lcr", text(datagen::WriteLcr(bad)));
    dir.Write("smoke_good.lcr", text(datagen::WriteLcr(test::OneShotFile(0x05, 1))));
    test::MessageBoxRecorder boxes;
    CSingleAnim prototype;
    EXPECT_FALSE(prototype.Load(dir.File("smoke_bad.lcr")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("smoke_bad.lcr"), std::string::npos);
    EXPECT_EQ(CSingleAnim::Variants().Count(), 0u);
    prototype.Load(dir.File("smoke_good.lcr"));
    EXPECT_EQ(CSingleAnim::Variants().Count(), 1u) << "the game goes on with the good files";
    // A number no file plays makes a figure that ends at once.
    const uint16_t slot = Spawn(6, 10, CSingleAnim::Param(0x07))->GetSlot();
    Step(10);
    EXPECT_FALSE(Alive(slot));
}

// The data set's one-shot files as the game loads them: a burning
// building's sparks are sparks that play once, the siege's tents (number
// 0x80, kinds 1 to 4) stand while the camp is shown.
TEST_F(SingleAnimTest, TheDataSetsSparksGlowAndPassAndTheSiegesTentsStand) {
    const std::filesystem::path data = VELMORA_DATA_DIR;
    std::string list;
    ASSERT_TRUE(ReadWholeFile((data / "iso/creatures/files.lst").string(), list));
    std::vector<std::string> loaded, sheets;
    const CreatureTextureSource any{[&loaded](const std::string& name, uint32_t, uint32_t) {
                                        loaded.push_back(name);
                                        return int(loaded.size());
                                    },
                                    [](int) {}};
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\0', at), list.size());
        const std::string name = list.substr(at, end - at);
        at = end + 1;
        const std::string path = (data / "iso/creatures" / name).string();
        uint32_t type = 0;
        ASSERT_TRUE(ReadLcrIndex(path, type)) << name;
        if (type != CSingleAnim::kTypeCode) continue;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes)) << name;
        const size_t before = loaded.size();
        ICreatureFileReader reader;
        ASSERT_TRUE(CSingleAnim::Variants().Add().Load(bytes, name, 0, reader, any)) << name;
        sheets.push_back(loaded.size() > before ? loaded[before] : "");
    }
    ASSERT_EQ(sheets.size(), CSingleAnim::Variants().Count());

    // The sparks a burning building throws up over a frame 120 high.
    CSingleAnim* sparks = Spawn(4, 10, CSingleAnim::Param(0x24, 0, 30));
    ASSERT_NE(sparks, nullptr);
    const uint16_t sparkSlot = sparks->GetSlot();
    ASSERT_LT(size_t(sparks->GetVariant()), sheets.size()) << "a file plays the sparks";
    test::GoldenPicture sheet;
    ASSERT_TRUE(test::ReadGoldenPng(data / sheets[sparks->GetVariant()], sheet)) << sheets[sparks->GetVariant()];
    // Glowing specks: the sheet's strong pixels are bright and warm.
    int strong = 0, glowing = 0;
    for (const uint32_t p : sheet.pixels) {
        const int a = int(p >> 24), r = int(p >> 16 & 0xFF), b = int(p & 0xFF);
        if (a < 128) continue;
        ++strong;
        glowing += r > 180 && r > b + 80;
    }
    ASSERT_GT(strong, 0);
    EXPECT_GT(glowing * 10, strong * 8) << glowing << " of " << strong << " pixels glow";
    // Numbers below 0x80 play once; within the two seconds they may last.
    for (int i = 0; i < 21 && Alive(sparkSlot); ++i) Step(100);
    EXPECT_FALSE(Alive(sparkSlot)) << "the sparks have flown";

    std::vector<uint16_t> tents;
    for (uint8_t kind = 1; kind <= 4; ++kind) {
        CSingleAnim* tent = Spawn(4 + kind * 2, 14, CSingleAnim::Param(0x80, kind));
        ASSERT_NE(tent, nullptr);
        EXPECT_LT(size_t(tent->GetVariant()), sheets.size()) << "a file for the tents of kind " << int(kind);
        tents.push_back(tent->GetSlot());
    }
    for (int i = 0; i < 50; ++i) Step(100);
    for (const uint16_t slot : tents) EXPECT_TRUE(Alive(slot)) << "the tents stand while the camp is shown";
}

} // namespace
} // namespace velmora
