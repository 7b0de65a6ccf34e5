// The credits: an ensemble's schedule of fading in, staying and fading out
// and the sequence starting again, fades of no length, where and in which
// colour the lines stand, the ways the player ends them, damaged or missing
// credits files, and the generated credits on their board.
#include "app/ScreenFixture.h"
#include "app/CreditsScreen.h"
#include "kit/DrawnTexts.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"

#include <algorithm>
#include <fstream>
#include <string>

using namespace velmora;

namespace {

struct Moment {
    uint32_t ms;
    CCreditsEnsemble::State state;
    int alpha;
};

class CreditsScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    }
    // A credits file of the test's own, read as the screen's, and a run
    // started at the game clock's `start`.
    void UseCredits(const std::string& name, const std::string& ini) {
        std::ofstream(name, std::ios::binary) << ini;
        screen.ReadCredits(name);
        g_FrameClock.gameClock = start;
        screen.Start();
    }
    // Three frames at `ms` after the start: the screen advances once in
    // every three.
    void AdvanceTo(uint32_t ms) {
        g_FrameClock.gameClock = start + ms;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(screen.OnFrame(), kScreenContinue);
    }
    // The texts one drawing of the screen shows.
    std::vector<DrawnText> Drawn() {
        g_ScreenList.AddScreen(&screen);
        screen.Invalidate();
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        g_ScreenList.RemoveScreen(&screen);
        return recorder.texts;
    }

    // The ensemble's state and alpha at each moment, in order.
    void ExpectSchedule(const CCreditsEnsemble& e, std::initializer_list<Moment> moments) {
        for (const Moment& m : moments) {
            AdvanceTo(m.ms);
            EXPECT_EQ(e.GetState(), m.state) << m.ms << " ms";
            EXPECT_EQ(e.GetAlpha(), m.alpha) << m.ms << " ms";
        }
    }

    CCreditsScreen screen;
    uint32_t start = 20000;
};

} // namespace

TEST_F(CreditsScreen, AnEnsembleFadesInStaysFadesOutAndTheSequenceStartsAgain) {
    UseCredits("fade.ini",
               "[GENERAL]\r\nCount = 1\r\nTotalTime = 5000\r\n[ENSEMBLE0]\r\nTextCount = 1\r\n"
               "Text_0 = 2|C|400|100|line\r\n");
    ASSERT_EQ(screen.GetEnsembleCount(), 1);
    const CCreditsEnsemble& e = screen.GetEnsemble(0);
    ASSERT_TRUE(e.IsEnabled());
    using S = CCreditsEnsemble;
    ExpectSchedule(e,
                   {{0, S::kWaiting, 0},      {1, S::kFadingIn, 0},     {500, S::kFadingIn, 128},
                    {1000, S::kFadingIn, 255}, {1001, S::kShown, 255},  {2000, S::kShown, 255},
                    {2001, S::kFadingOut, 255}, {2500, S::kFadingOut, 127}, {3001, S::kGone, 0},
                    {5000, S::kGone, 0},       {5001, S::kWaiting, 0}});
    EXPECT_EQ(screen.GetCreditsTime(), 0) << "past the total time the credits start again";
    // From the new start the ensemble fades in again.
    start += 5001;
    ExpectSchedule(e, {{1, S::kFadingIn, 0}, {500, S::kFadingIn, 128}});
}

TEST_F(CreditsScreen, AFadeOfNoLengthSwitchesAtOnce) {
    UseCredits("nofade.ini",
               "[GENERAL]\r\nCount = 1\r\nTotalTime = 5000\r\n[ENSEMBLE0]\r\ntimes = 100|0|1000|0\r\n"
               "TextCount = 1\r\nText_0 = 2||10|10|line\r\n");
    using S = CCreditsEnsemble;
    ExpectSchedule(screen.GetEnsemble(0),
                   {{100, S::kWaiting, 0}, {101, S::kFadingIn, 0}, {102, S::kShown, 255},
                    {1101, S::kFadingOut, 255}, {1102, S::kGone, 0}});
}

TEST_F(CreditsScreen, LinesStandByTheirAlignmentInTheirColour) {
    UseCredits("lines.ini",
               "[GENERAL]\r\nCount = 1\r\n[ENSEMBLE0]\r\ntimes = 0|0|100000|0\r\nTextCount = 3\r\n"
               "Text_0 = 2|C|400|100|line|second\r\n"
               "Text_1 = |r|700|300|\\CFF0000word\r\n"
               "Text_2 = 3|x|50|400|left\r\n");
    AdvanceTo(1);
    AdvanceTo(2);
    ASSERT_EQ(screen.GetEnsemble(0).GetAlpha(), 255);
    const std::vector<DrawnText> texts = Drawn();
    struct Expected {
        const char* text;
        int font;
        uint32_t colour;
        int anchorX;  // the left, centre or right of the box, by alignment
        int mode;
        int top;
    };
    const Expected expected[] = {{"line", 2, 0xFFFFFFFF, 400, kTextCentre, 110},
                                 {"second", 2, 0xFFFFFFFF, 400, kTextCentre, 130},
                                 {"word", 2, 0xFFFF0000, 700, kTextRight, 310},
                                 {"left", 3, 0xFFFFFFFF, 50, kTextLeft, 410}};
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.text);
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == x.text; });
        ASSERT_NE(it, texts.end());
        EXPECT_EQ(it->font, x.font);
        EXPECT_EQ(it->colour, x.colour);
        EXPECT_EQ(it->box.top, x.top);
        const int anchor = x.mode == kTextLeft    ? it->box.left
                           : x.mode == kTextRight ? it->box.right
                                                  : (it->box.left + it->box.right) / 2;
        EXPECT_NEAR(anchor, x.anchorX, 1);
    }
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const DrawnText& t) { return t.text.find('\\') != std::string::npos; }),
              0) << "the colour mark is not shown";
}

TEST_F(CreditsScreen, AClickEscapeSpaceOrReturnEndsTheCredits) {
    UseCredits("end.ini", "[GENERAL]\r\nCount = 0\r\n");
    for (int key : {0, int(kVkEscape), int(kVkSpace), int(kVkReturn)}) {
        SCOPED_TRACE(key);
        screen.Start();
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
        if (key) g_KeyState[key] = kKeyPressed;
        else screen.HandleMouseEvent({400, 300, 0}, kMouseLeftUp);
        EXPECT_EQ(screen.OnFrame(), kScreenLeave);
        EXPECT_EQ(g_KeyState[key], 0) << "the key is used up";
    }
    // A click that ended one run does not end the next.
    screen.Start();
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
}

TEST_F(CreditsScreen, DamagedOrMissingCreditsShowWhatTheyCan) {
    // More ensembles than the screen holds: the first fifty stay.
    std::string many = "[GENERAL]\r\nCount = 60\r\n";
    for (int d = 0; d < 60; ++d)
        many += "[ENSEMBLE" + std::to_string(d) + "]\r\nTextCount = 1\r\nText_0 = 2||10|10|n" + std::to_string(d) + "\r\n";
    UseCredits("many.ini", many);
    ASSERT_EQ(screen.GetEnsembleCount(), CCreditsScreen::kMaxEnsembles);
    EXPECT_EQ(screen.GetEnsemble(49).GetLines().at(0).text, "n49");

    // A picture whose texture the table does not hold is left out; one it
    // holds stands 30 pixels above its y with the texture's size.
    ASSERT_NE(g_ResourceTable.FindByID(40000), nullptr) << "the credits' pictures were loaded";
    UseCredits("pictures.ini",
               "[GENERAL]\r\nCount = 2\r\n[ENSEMBLE0]\r\nTextureCount = 2\r\nTexture_0 = 10|50|99999\r\n"
               "Texture_1 = 10|50|40000\r\n[ENSEMBLE1]\r\nTextureCount = 2\r\nTexture_0 = 10|50|12345\r\n");
    const CCreditsEnsemble& e = screen.GetEnsemble(0);
    ASSERT_EQ(e.GetPictures().size(), 1u);
    EXPECT_EQ(e.GetPictures()[0].id, 40000);
    EXPECT_EQ(e.GetPictures()[0].rect.left, 10);
    EXPECT_EQ(e.GetPictures()[0].rect.top, 20);
    EXPECT_GT(e.GetPictures()[0].rect.right, 10);
    EXPECT_FALSE(screen.GetEnsemble(1).IsEnabled()) << "nothing to show: never drawn";

    // No credits file at all: the board alone, whatever the time.
    screen.ReadCredits("scripts/missing_credits.ini");
    g_FrameClock.gameClock = start;
    screen.Start();
    EXPECT_EQ(screen.GetEnsembleCount(), 0);
    AdvanceTo(100);
    AdvanceTo(2000);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(CreditsScreen, TheGeneratedCreditsShowEveryEnsembleOnTheBoard) {
    screen.ReadCredits(CCreditsScreen::kCreditsScript);
    ASSERT_GT(screen.GetEnsembleCount(), 0);
    int pictures = 0;
    for (int d = 0; d < screen.GetEnsembleCount(); ++d) {
        const CCreditsEnsemble& e = screen.GetEnsemble(d);
        EXPECT_TRUE(e.IsEnabled()) << d;
        EXPECT_LE(e.GetEnd(), screen.GetTotalTime()) << d << " ends after the sequence starts again";
        pictures += static_cast<int>(e.GetPictures().size());
        // Each ensemble's words, fully shown, stay on the screen.
        g_FrameClock.gameClock = start;
        screen.Start();
        const uint32_t shown = static_cast<uint32_t>(e.GetStart()) + 1;
        AdvanceTo(shown);
        for (int step = 0; step < 3 && e.GetState() != CCreditsEnsemble::kShown; ++step) AdvanceTo(shown + 2000);
        ASSERT_EQ(e.GetState(), CCreditsEnsemble::kShown) << d;
        EXPECT_EQ(test::TextsThatDoNotFit(Drawn(), RdxRect{0, 0, 800, 600}), "") << d;
    }
    EXPECT_EQ(pictures, 2) << "the cog and the seal";
    // Behind them the board: the moon bright over the dark sea.
    EXPECT_GT(test::BackBufferRgb(660, 90) & 0xFF, 0xB0u);
    EXPECT_LT(test::BackBufferRgb(100, 300) >> 16, 0x40u);
}

// The front end's titles: the text in its colour, its shadow two pixels down
// and right in translucent black, on the pixels as on the record.
TEST_F(CreditsScreen, ATitlesShadowLiesTwoPixelsDownAndRight) {
    const int previous = rdx_SetRenderDest(kRdxBackBufferTexture);
    rdx_SetConstantColor(0xFF808080);
    rdx_FillSolidRect(80, 80, 200, 100);
    test::DrawnTextRecorder recorder;
    DrawShadowedText(kRdxBackBufferTexture, 100, 100, "HH", kTextLeft);
    rdx_SetRenderDest(previous);
    ASSERT_EQ(recorder.texts.size(), 2u);
    const DrawnText& shadow = recorder.texts[0];
    const DrawnText& text = recorder.texts[1];
    EXPECT_EQ(shadow.colour, 0x90000000u);
    EXPECT_EQ(text.colour, 0xFFFFFFFFu);
    EXPECT_EQ(shadow.font, kFrontEndTitleFont);
    EXPECT_EQ(shadow.box.left - text.box.left, 2);
    EXPECT_EQ(shadow.box.top - text.box.top, 2);
    // Where the white ink ends along a row, the shadow shows two pixels on:
    // darker than the grey it lies on.
    int white = 0, shaded = 0;
    for (int y = text.box.top; y < text.box.bottom; ++y)
        for (int x = text.box.left; x < text.box.right; ++x) {
            if (test::BackBufferRgb(x, y) != 0xFFFFFF) continue;
            ++white;
            const uint32_t below = test::BackBufferRgb(x + 2, y + 2);
            if (below != 0xFFFFFF && (below & 0xFF) < 0x80) ++shaded;
        }
    EXPECT_GT(white, 20) << "no white ink";
    EXPECT_GT(shaded, 5) << "no shadow beside the ink";
}
