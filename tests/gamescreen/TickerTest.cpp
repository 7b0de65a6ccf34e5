// The news and notice tickers with text one pixel a character along a view
// 56 pixels wide: a line fits when its text and the 16-pixel margin do.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::GameScreenFixture;

class TickerTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        Start();
        g_FrameClock.frameTime = 1000;
    }
    std::vector<std::string> NewsTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < screen.GetNewsCount(); ++i) texts.push_back(screen.GetNewsLine(i).GetText());
        return texts;
    }
    std::vector<std::string> TickerTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < screen.GetTickerCount(); ++i) texts.push_back(screen.GetTickerLine(i).GetText());
        return texts;
    }
};

TEST_F(TickerTest, AFullTickerDropsItsOldestLineAndTheOthersKeepTheirTimes) {
    for (int i = 0; i < 6; ++i) {
        g_FrameClock.frameTime = 1000 * (i + 1);
        screen.AddNewsLine("n" + std::to_string(i));
        screen.AddTickerLine("t" + std::to_string(i));
    }
    EXPECT_EQ(NewsTexts(), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5"}));
    EXPECT_EQ(TickerTexts(), (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5"}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(screen.GetNewsExpiry(i), 1000u * (i + 2) + CGameScreen::kTickerLineMs) << i;
        EXPECT_EQ(screen.GetTickerExpiry(i), screen.GetNewsExpiry(i)) << i;
        EXPECT_TRUE(screen.GetNewsLine(i).IsVisible());
        // News lines stay at the left edge, notices are right-aligned.
        EXPECT_EQ(screen.GetNewsLine(i).GetX(), 0);
        const CDynGfxTextBox& t = screen.GetTickerLine(i);
        EXPECT_EQ(t.GetX() + t.GetWidth(), kViewWidth);
    }

    // The oldest expires first; the rest move up with their times.
    g_FrameClock.frameTime = 2000 + CGameScreen::kTickerLineMs + 1;
    screen.ExpireNewsLine();
    screen.ExpireTickerLine();
    EXPECT_EQ(NewsTexts(), (std::vector<std::string>{"n2", "n3", "n4", "n5"}));
    EXPECT_EQ(TickerTexts(), (std::vector<std::string>{"t2", "t3", "t4", "t5"}));
    EXPECT_EQ(screen.GetNewsExpiry(0), 3000u + CGameScreen::kTickerLineMs);
    EXPECT_EQ(screen.GetNewsExpiry(4), 0u);
    EXPECT_FALSE(screen.GetNewsLine(4).IsVisible());
    // Not yet the next one's time.
    screen.ExpireNewsLine();
    EXPECT_EQ(screen.GetNewsCount(), 4);
}

TEST_F(TickerTest, NewsBreaksAtTheLastBlankThatFitsElseBetweenCharacters) {
    // 40 characters fill the view exactly (40 + 16 = 56).
    const std::string forty(40, 'a');
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {forty, {forty}},
        {"short one", {"short one"}},
        // One pixel too wide: the longest start with room to spare is 39
        // characters; it breaks at its last blank, which begins the rest.
        {"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddddd", {"aaaaaaaaa bbbbbbbbb ccccccccc", " ddddddddddd"}},
        // No blank after the first character: whole pieces of 39.
        {std::string(100, 'x'), {std::string(39, 'x'), std::string(39, 'x'), std::string(22, 'x')}},
        {" " + std::string(45, 'y'), {" " + std::string(38, 'y'), std::string(7, 'y')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screen.ClearNews();
        screen.AddNews(c.text);
        EXPECT_EQ(NewsTexts(), c.lines);
        for (int i = 0; i < screen.GetNewsCount(); ++i)
            EXPECT_EQ(screen.GetNewsLine(i).GetWidth(),
                      std::max<int>(static_cast<int>(c.lines[static_cast<size_t>(i)].size()) + 16, 40));
    }
}

TEST_F(TickerTest, RemovingTheNewestNoticeKeepsTheOthers) {
    for (int i = 0; i < 3; ++i) {
        g_FrameClock.frameTime = 1000 * (i + 1);
        screen.AddTickerLine("t" + std::to_string(i));
    }
    screen.RemoveLastTickerLine();
    EXPECT_EQ(TickerTexts(), (std::vector<std::string>{"t0", "t1"}));
    EXPECT_EQ(screen.GetTickerExpiry(0), 1000u + CGameScreen::kTickerLineMs);
    EXPECT_EQ(screen.GetTickerExpiry(1), 2000u + CGameScreen::kTickerLineMs);
    EXPECT_EQ(screen.GetTickerExpiry(2), 0u);
    EXPECT_FALSE(screen.GetTickerLine(2).IsVisible());
    screen.RemoveLastTickerLine();
    screen.RemoveLastTickerLine();
    screen.RemoveLastTickerLine();
    EXPECT_EQ(screen.GetTickerCount(), 0);
}

TEST_F(TickerTest, ADelayMovesTheTimesOfLinesInUseOnly) {
    screen.DelayNewsTimers(500);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(screen.GetNewsExpiry(i), 0u);
    screen.AddNewsLine("n");
    screen.AddTickerLine("t");
    screen.DelayNewsTimers(500);
    EXPECT_EQ(screen.GetNewsExpiry(0), 1000u + CGameScreen::kTickerLineMs + 500);
    EXPECT_EQ(screen.GetTickerExpiry(0), 1000u + CGameScreen::kTickerLineMs + 500);
    EXPECT_EQ(screen.GetNewsExpiry(1), 0u);
    screen.ClearNews();
    screen.ClearTicker();
    EXPECT_EQ(screen.GetNewsCount() + screen.GetTickerCount(), 0);
    EXPECT_EQ(screen.GetNewsExpiry(0) + screen.GetTickerExpiry(0), 0u);
}

} // namespace
} // namespace velmora
