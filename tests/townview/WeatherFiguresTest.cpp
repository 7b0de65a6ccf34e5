// The weather's figures in the town view: the clouds' pictures by detail
// level, their wrap and shadow, the snowflakes' streaks, the particles that
// settle and fade, damaged particle files, and the view's own falling
// figures when its table is cleared under them.
#include "creatures/Weather.h"

#include "creatures/CreatureClasses.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"
#include "ui/FrontEnd.h"
#include "world/Random.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velmora {
namespace {

// Checks the weather's figures by running them in a town view's creature table and reading back
// their class data, frames, positions, alphas and slots. A test first loads picture variants into
// the static list of a figure class, then starts figures through the view, moves time on with Step
// and looks at what is left. The variant lists, the detail option and the interface's random
// numbers outlive a single test, so SetUp seeds the numbers and notes the option, and TearDown
// puts the option back and empties the lists.
class WeatherFiguresTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        textures.available.push_back("weather.tga");
        RegisterCreatureClasses();
        details = g_GameOptions.details;
        // A fixed seed makes the random choices the same in each run.
        InterfaceRand().Seed(99);
    }
    void TearDown() override {
        // The view goes first: its figures refer to class data from the variant lists, which are
        // released below.
        view.Reset();
        g_GameOptions.details = details;
        // The lists are static, so variants left here would still be found by the next test. The
        // test of damaged files relies on this when it reads At(0) as its own entry.
        CWolke::Variants().Release();
        CNebelWolke::Variants().Release();
        CWeatherParticle::Variants().Release();
        test::ViewFiguresTest::TearDown();
    }
    // A type code other than the two cloud codes gets the particles' list.
    static CCreatureVarsList& ListOf(uint32_t type) {
        return type == CWolke::kTypeCode ? CWolke::Variants()
               : type == CNebelWolke::kTypeCode ? CNebelWolke::Variants()
                                                : CWeatherParticle::Variants();
    }
    // Builds a weather file in memory and loads it into the list of its class. For a particle the
    // words are the record in the class chunk: first the landing divisor, then the fade step. A
    // failed load ends only this helper, not the test that called it.
    void AddVariant(uint32_t type, uint32_t variant, std::vector<uint32_t> words = {}) {
        ICreatureFileReader reader;
        ASSERT_TRUE(ListOf(type).Add().Load(datagen::WriteLcr(test::WeatherFile(type, variant, std::move(words))),
                                            "weather.lcr", 0, reader, textures.Source()));
    }
    // The visible part of the world.
    Rect Visible() const {
        return {view.GetScrollX(), view.GetScrollY(), view.GetScrollX() + view.GetWidth(), view.GetScrollY() + view.GetHeight()};
    }
    // A figure started at a whole world point of the visible area's middle.
    CCreature* Start(int type, uint32_t second, CCreature* figure = nullptr, int32_t dx = 0, int32_t dy = 0) {
        const Rect v = Visible();
        // World positions are passed in 16.16 fixed point, hence the shifts. Without a figure of
        // the caller's the view supplies one itself.
        return view.AddCreature((v.left + v.Width() / 2 + dx) << 16, (v.top + v.Height() / 2 + dy) << 16, type, second, 0, 0,
                                figure);
    }
    // Compares addresses, so a slot that is empty or holds another figure counts as not alive.
    // Callers note the slot while the figure still stands in the table.
    bool Alive(uint16_t slot, const CCreature* figure) { return view.GetCreatures().GetAt(slot) == figure; }
    // The falling figures' streak: bits 16..23 across, 24..31 down.
    static uint32_t Streak(int8_t dx, int8_t dy) { return uint32_t(uint8_t(dx)) << 16 | uint32_t(uint8_t(dy)) << 24; }

    int details = 0;
    // Falling figures the table never deletes: they outlive the view's
    // figures, which go in TearDown.
    CSchneeFlocke flake, shortFlake;
    CWeatherParticle settling, falling;
};

TEST_F(WeatherFiguresTest, TheDetailLevelChoosesTheCloudPictures) {
    struct Case {
        int details;
        std::set<uint32_t> variants;
    };
    // At level 1 either of two variants may come up; at the other levels there is just one right
    // answer.
    const Case cases[] = {{0, {1}}, {1, {2, 3}}, {2, {3}}, {3, {3}}};
    // Variants 1 and 2 are loaded twice, so the choice has to work with several entries of the
    // same number.
    for (uint32_t v : {1u, 2u, 3u, 2u, 1u}) AddVariant(CWolke::kTypeCode, v);
    for (const Case& c : cases) {
        g_GameOptions.details = c.details;
        std::set<uint32_t> seen;
        // Forty starts give level 1 ample chance to show both of its variants, and the set drops
        // the repeats.
        for (int i = 0; i < 40; ++i) {
            auto* cloud = dynamic_cast<CWolke*>(Start(CWolke::kTypeCode, CWolke::Wind(0, 0)));
            ASSERT_NE(cloud, nullptr);
            ASSERT_NE(cloud->GetClassData(), nullptr);
            seen.insert(cloud->GetClassData()->variant);
            view.GetCreatures().RemoveAt(cloud->GetSlot());
        }
        EXPECT_EQ(seen, c.variants) << "details " << c.details;
    }
}

TEST_F(WeatherFiguresTest, ACloudDriftsWithTheWindWrapsFromRightToLeftAndCastsItsShadowFromDetailTwo) {
    AddVariant(CWolke::kTypeCode, 3);
    // Level 1 lies just below the shadow's threshold and level 2 on it.
    for (int level : {1, 2}) {
        g_GameOptions.details = level;
        // At 195 the cloud is five points short of the wrap width of 200 set below, and the wind
        // blows to the right. Without the wrap it would end the step beyond 195 instead of under
        // 20.
        auto* cloud = dynamic_cast<CWolke*>(view.AddCreature(195 << 16, 50 << 16, CWolke::kTypeCode, CWolke::Wind(100, 0), 0, 0, nullptr));
        ASSERT_NE(cloud, nullptr);
        cloud->SetWrapArea(200, 100);
        // Drops the rectangles noted so far, so that the search below sees only what the step
        // redraws.
        view.rects.clear();
        Step(1000);
        EXPECT_GE(cloud->WholeX(), 0) << "past the right edge it is back at the left";
        EXPECT_LT(cloud->WholeX(), 20);
        EXPECT_NEAR(cloud->WholeY(), 50, 4);
        const Rect frame = cloud->FrameRectOnScreen(cloud->GetClassData());
        // The shadow is the cloud's frame moved 30 right and 150 down. It is taken after the step,
        // because the redrawn rectangle must match the new position exactly.
        const Rect shadow{frame.left + 30, frame.top + 150, frame.right + 30, frame.bottom + 150};
        const bool shadowRedrawn = std::find(view.rects.begin(), view.rects.end(), shadow) != view.rects.end();
        EXPECT_EQ(shadowRedrawn, level >= 2) << "details " << level;
        // The wavering must not add up: after 31 steps in all, the speed across still lies within
        // 68 to 132 and the speed down within -22 to 22.
        for (int i = 0; i < 30; ++i) Step(1000);
        EXPECT_LE(std::abs(cloud->GetVelocityX() - 100), 32) << "it wavers round the wind";
        EXPECT_LE(std::abs(cloud->GetVelocityY()), 22);
        view.GetCreatures().RemoveAt(cloud->GetSlot());
    }
}

TEST_F(WeatherFiguresTest, ASnowflakesStreakShortensAsItFallsItsColourFollowsItsLengthAndAShortOneEnds) {
    struct Colour {
        int8_t dy;
        uint32_t argb;
    };
    // From a dy of 7 upwards the alpha is 0xB4; below that each point of length takes off 0x28,
    // down to 0x3C at 4. The grey itself stays the same.
    const Colour colours[] = {{60, 0xB4969696}, {7, 0xB4969696}, {6, 0x8C969696}, {5, 0x64969696}, {4, 0x3C969696}};
    for (const Colour& c : colours) EXPECT_EQ(CSchneeFlocke::ColourOf(c.dy), c.argb) << int(c.dy);

    ASSERT_EQ(Start(CSchneeFlocke::kTypeCode, Streak(-10, 60), &flake), &flake);
    CreatureFrame f;
    ASSERT_TRUE(flake.GetCurrentFrame(f));
    // The picture is as wide as the streak leans, whatever the sign: a dx of -10 gives a width of
    // 10, and the offset of -10 puts the picture to the left of the point.
    EXPECT_EQ(f.source, (FrameRect{0, 0, 10, 60}));
    EXPECT_EQ(f.offsetX, -10);
    EXPECT_EQ(f.offsetY, 0);
    const int16_t x0 = flake.WholeX(), y0 = flake.WholeY();
    Step(100);
    EXPECT_GT(flake.WholeY(), y0 + 20) << "a long streak falls fast";
    EXPECT_LT(flake.WholeX(), x0) << "and drifts the way it leans";
    // In 256ths the length goes from 15360 to 15000, which is 58.6 points and reads as 58. Only
    // the length down shrinks; the lean keeps its -10.
    EXPECT_EQ(flake.GetDy(), 58) << "60 loses 6/256 of itself: 15360 - 360";
    EXPECT_EQ(flake.GetDx(), -10);
    EXPECT_TRUE(Alive(flake.GetSlot(), &flake));

    // The slot is noted before the step that ends the flake. The flake is a member the table does
    // not delete, so its address can still be compared afterwards.
    const uint16_t slot = Start(CSchneeFlocke::kTypeCode, Streak(0, 3), &shortFlake, 40)->GetSlot();
    Step(100);
    EXPECT_FALSE(Alive(slot, &shortFlake)) << "a flake of dy 3 ends at its next move";
}

TEST_F(WeatherFiguresTest, AParticleInALowViewSettlesAtItsNextFrameThenFadesByItsStepAndEnds) {
    // A view 300 high and a landing divisor of 1 give a quotient of 0: the
    // chance is one in one, not a division by nothing.
    AddVariant(CWeatherParticle::kTypeCode, 0, {1, 100});
    const uint16_t slot = Start(CWeatherParticle::kTypeCode, Streak(0, 50), &settling)->GetSlot();
    EXPECT_FALSE(settling.IsSettled());
    // The first frame settles the particle at full alpha; each later one takes off the fade step
    // of 100.
    const uint8_t alphas[] = {255, 155, 55};
    for (uint8_t alpha : alphas) {
        Step(100);
        ASSERT_TRUE(Alive(slot, &settling));
        EXPECT_TRUE(settling.IsSettled());
        EXPECT_EQ(settling.GetAlpha(), alpha);
    }
    Step(50);
    EXPECT_EQ(settling.GetAlpha(), 55) << "it fades only at its frame times";
    // The two halves make up one frame time of 100. The alpha of 55 is not above 100, so the
    // particle ends instead of going below zero.
    Step(50);
    EXPECT_FALSE(Alive(slot, &settling)) << "an alpha not above the fade step ends it";

    // Without a landing divisor a particle falls on.
    CWeatherParticle::Variants().Release();
    AddVariant(CWeatherParticle::kTypeCode, 0, {0, 100});
    // Starting 100 above the middle leaves more room to fall during the ten steps.
    Start(CWeatherParticle::kTypeCode, Streak(3, 50), &falling, 0, -100);
    const int16_t y0 = falling.WholeY();
    for (int i = 0; i < 10; ++i) Step(100);
    EXPECT_FALSE(falling.IsSettled());
    EXPECT_GT(falling.WholeY(), y0);
}

TEST_F(WeatherFiguresTest, AParticleFileWhoseClassChunkLacksTheRecordIsRefusedByName) {
    struct Case {
        const char* file;
        std::vector<uint32_t> words;
        bool kept;
    };
    // The record needs both words: none or one is refused, two are accepted.
    const Case cases[] = {{"rain_none.lcr", {}, false}, {"rain_one.lcr", {4}, false}, {"rain_good.lcr", {4, 20}, true}};
    // Copies by range, so zero bytes in the file do not cut the string short.
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    CWeatherParticle prototype;
    for (const Case& c : cases) {
        dir.Write(c.file, text(datagen::WriteLcr(test::WeatherFile(CWeatherParticle::kTypeCode, 0, c.words))));
        // A new recorder for each file, so the count of boxes below belongs to that file alone.
        test::MessageBoxRecorder boxes;
        const size_t before = CWeatherParticle::Variants().Count();
        // A good file's texture is not among the archives: it loads its
        // tables all the same.
        const bool loaded = prototype.Load(dir.File(c.file));
        if (!c.kept) {
            EXPECT_FALSE(loaded) << c.file;
        }
        // The list's growth, not the return value, shows that the good file was kept; a refused
        // file must leave no entry behind.
        EXPECT_EQ(CWeatherParticle::Variants().Count(), before + (c.kept ? 1 : 0)) << c.file;
        // Stops the test if the box is missing, before its text is read below.
        ASSERT_EQ(boxes.texts.size(), c.kept ? 0u : 1u) << c.file;
        if (!c.kept) {
            EXPECT_NE(boxes.texts[0].find(c.file), std::string::npos);
        }
    }
    // Only the good file is in the list, so entry 0 holds its words 4 and 20.
    EXPECT_EQ(CWeatherParticle::LandingDivisor(*CWeatherParticle::Variants().At(0)), 4u);
    EXPECT_EQ(CWeatherParticle::FadeStep(*CWeatherParticle::Variants().At(0)), 20u);
}

TEST_F(WeatherFiguresTest, TheViewsFallingFiguresOutliveAClearedTableAndAreFreedOnce) {
    // Snow without a shown town; rain (type 29) in a town with the rain bit.
    AddVariant(CWeatherParticle::kTypeCode, 0, {0, 30});
    const Rect visible = Visible();
    for (bool rain : {false, true}) {
        if (rain) {
            Game().world.GetTown(1)->viewByte3 |= 0x10;
            view.SetTown(1);
        }
        view.SetWeatherCount(50, true);
        ASSERT_EQ(view.SpawnWeatherParticles(&visible, 50), 50);
        for (int i = 0; i < 50; ++i) {
            CCreature* p = view.GetWeatherParticle(i);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetClassFlags(), rain ? CWeatherParticle::kTypeCode : CSchneeFlocke::kTypeCode);
            // The table must not delete these figures, since the view owns them.
            EXPECT_FALSE(p->DeleteOnRemove());
        }
        for (int i = 0; i < 5; ++i) Step(60);
        // The table lets go of every figure without deleting the view's own.
        view.GetCreatures().DestroyAll();
        // The view must get through a step while its figures are no longer in the table.
        Step(60);
        // A count of 0 makes the view free its figures. Had the table deleted them already, they
        // would be freed a second time here.
        view.SetWeatherCount(0, true);
        EXPECT_EQ(view.GetWeatherActive(), 0u);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(view.GetWeatherParticle(i), nullptr);
    }
    view.SetTown(-1);
}

TEST_F(WeatherFiguresTest, AParticleStartedInAStripAtTheTopOrASideShowsWholeAtThatEdge) {
    AddVariant(CWeatherParticle::kTypeCode, 0, {0, 30});
    Game().world.GetTown(1)->viewByte3 |= 0x10;
    view.SetTown(1);
    view.SetWeatherCount(50, true);
    const Rect v = Visible();
    enum Edge { Top, Left, Right };
    struct Case {
        Edge edge;
        Rect strip;
    };
    // The pictures stand above and either side of their points, so a point
    // on the edge would leave part of its picture out of sight.
    const Case cases[] = {{Top, {v.left, v.top, v.right, v.top + 1}},
                          {Left, {v.left, v.top, v.left + 2, v.bottom}},
                          {Right, {v.right - 2, v.top, v.right, v.bottom}}};
    for (const Case& c : cases) {
        // Figures of the earlier edges stay active, so each case looks only at the ten it has
        // added: 0 to 9, 10 to 19, then 20 to 29. The count of 50 set above leaves room for them.
        const uint32_t first = view.GetWeatherActive();
        ASSERT_EQ(view.SpawnWeatherParticles(&c.strip, 10), int32_t(first + 10));
        for (uint32_t i = first; i < first + 10; ++i) {
            CCreature* p = view.GetWeatherParticle(int(i));
            CreatureFrame f;
            ASSERT_TRUE(p->GetCurrentFrame(f));
            // The picture must reach above its point, or the check at the top edge would prove
            // nothing.
            ASSERT_LT(f.offsetY, 0);
            int32_t x = 0, y = 0;
            p->GetPosition(x, y);
            switch (c.edge) {
            case Top: EXPECT_GE(y + f.offsetY, v.top); break;
            case Left: EXPECT_GE(x + f.offsetX, v.left); break;
            // On the right the far side of the picture counts, so its width is added to the
            // offset.
            case Right: EXPECT_LE(x + f.offsetX + f.source.width, v.right); break;
            }
        }
    }
    view.SetWeatherCount(0, true);
    view.SetTown(-1);
}

} // namespace
} // namespace velmora
