// The tutorial in the real program on a virtual X server: the title's
// tutorial entry shows the chapters with the first one's picture, "Jugar"
// starts its game under the tutorial's panel (its text and buttons along
// the bottom), "Siguiente" shows the next window, which frames the ship
// list's button, and the options offer neither loading nor saving meanwhile.
// The campaign entry shows the campaigns with the first one's picture, and
// "Jugar" brings its game up at the player's home town.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

#include <png.h>

#include <string>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

constexpr int kTitleTutorialX = 343, kTitleTutorialY = 194;
constexpr int kTitleCampaignX = 317, kTitleCampaignY = 220;
constexpr int kPlayX = 672, kPlayY = 542;
// The chapter's picture in its frame.
constexpr int kPictureLeft = 41, kPictureTop = 123, kPictureRight = 361, kPictureBottom = 363;
// The panel's buttons: 64 x 24 at the panel's right end, next below.
constexpr int kPanelWidth = 509;
constexpr int kNextX = kPanelWidth - 96 + 16 + 32, kNextY = 600 - 10 - 12;
// The ship list's button the second window frames ("rect 12,322,36,36").
constexpr int kFrameLeft = 800 - 12 - 1 - 36, kFrameTop = 322, kFrameRight = 800 - 12 - 1, kFrameBottom = 358;

void Keep(const Grab& g, const std::string& name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(g.width);
    image.height = png_uint_32(g.height);
    image.format = PNG_FORMAT_RGB;
    const std::string file = std::string(VELMORA_TEST_OUTPUT_DIR) + "/" + name;
    png_image_write_to_file(&image, file.c_str(), 0, g.rgb.data(), 0, nullptr);
}

int Count(const Grab& g, int left, int top, int right, int bottom, bool (*is)(const uint8_t*)) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += is(g.At(x, y)) ? 1 : 0;
    return n;
}

// The chapter board with a picture in its frame (the first chapter's sky).
bool ChaptersShown(const Grab& g) {
    return Count(g, kPictureLeft, kPictureTop, kPictureRight, kPictureTop + 60,
                 [](const uint8_t* p) { return p[2] > 150 && p[0] > 120; }) > 320 * 40;
}

// The panel: pale along the screen's bottom left of its buttons, with dark
// letters in it.
bool PanelShown(const Grab& g) {
    const int pale = Count(g, 0, 560, 400, 598, [](const uint8_t* p) { return p[0] > 190 && p[1] > 190 && p[2] > 190; });
    const int ink = Count(g, 0, 530, 400, 598, [](const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; });
    return pale > 400 * 38 / 2 && ink > 100;
}

// The highlight's rings: blue-white, around the framed area.
int Rings(const Grab& g) {
    return Count(g, kFrameLeft, kFrameTop, kFrameRight, kFrameTop + 3,
                 [](const uint8_t* p) { return p[2] > 200 && p[2] >= p[0]; }) +
           Count(g, kFrameLeft, kFrameBottom - 3, kFrameRight, kFrameBottom,
                 [](const uint8_t* p) { return p[2] > 200 && p[2] >= p[0]; });
}

using TutorialOnX = GameOnX;

} // namespace

TEST_F(TutorialOnX, AChapterFromTheTitleShowsItsWindowsOverItsGame) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleTutorialX, kTitleTutorialY);
    const std::optional<Grab> chapters = Await(ChaptersShown);
    ASSERT_TRUE(chapters) << "no chapter choice with its picture; " << Log();
    Keep(*chapters, "tutorial_chapters.png");

    Click(kPlayX, kPlayY);
    const std::optional<Grab> first = Await(PanelShown, 60);
    ASSERT_TRUE(first) << "no tutorial panel over the game; " << Log();
    Keep(*first, "tutorial_first.png");

    Click(kNextX, kNextY);
    const std::optional<Grab> second = Await([](const Grab& g) { return PanelShown(g) && Rings(g) > 40; });
    if (std::optional<Grab> g = TakeGrab()) Keep(*g, "tutorial_second.png");
    ASSERT_TRUE(second) << "the second window framed no ship button; " << Log();

    // The options over the tutorial: load and save stay grey.
    Press(XK_Escape);
    const std::optional<Grab> options = Await(OptionsShown);
    ASSERT_TRUE(options) << "no options; " << Log();
    Keep(*options, "tutorial_options.png");
    auto white = [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
    EXPECT_LT(Count(*options, 190, 545, 310, 572, white), 10) << "the load button's caption is lit";
    EXPECT_LT(Count(*options, 320, 545, 440, 572, white), 10) << "the save button's caption is lit";
    EXPECT_TRUE(m_program.Running()) << Log();
}

TEST_F(TutorialOnX, TheFirstCampaignFromTheTitleStartsAtItsHomeTown) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleCampaignX, kTitleCampaignY);
    // The first campaign's picture is a sky over the sea, like the chapters'.
    const std::optional<Grab> campaigns = Await(ChaptersShown);
    ASSERT_TRUE(campaigns) << "no campaign choice with its picture; " << Log();
    Keep(*campaigns, "campaign_choice.png");

    Click(kPlayX, kPlayY);
    const std::optional<Grab> town = Await(TownShown, 60);
    if (std::optional<Grab> g = TakeGrab()) Keep(*g, "campaign_town.png");
    ASSERT_TRUE(town) << "the campaign's game did not show its town; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TutorialOnX, AChapterFromTheTitleShowsItsWindowsOverItsGame) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(TutorialOnX, TheFirstCampaignFromTheTitleStartsAtItsHomeTown) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
