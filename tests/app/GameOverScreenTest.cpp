// The end of a game: the ranking table with its humans and best computer
// traders in their colours, a game of fewer than eight ranked merchants,
// the goal line for a campaign, a free game's goal and a game without one
// (also when nobody reached the goal), and the ways the player leaves.
#include "app/ScreenFixture.h"
#include "app/GameOverScreen.h"
#include "kit/DrawnTexts.h"
#include "kit/FakeAudio.h"
#include "2DLib/ScreenList.h"
#include "common/Cp1252.h"
#include "common/InterfaceTexts.h"
#include "parchments/GoalTexts.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Checks the end-of-game screen against a small world built in the session's own state. A test
// fills that world with Game, adjusts the settings it is about and calls screen.Start, which must
// come after those changes. The results are then read from the screen's getters or from the texts
// Drawn records in one frame. PlaceColours and At pick single texts out of that record by their
// box, so the expected layout is fixed in these tests. World and settings are shared session
// state, so each Game call clears the world first.
class GameOverScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A failed load here is fatal, so the test body does not run with a screen that was never
        // loaded.
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    }
    // A game of the twenty world merchants and the player merchants after
    // them, `computers` of these computer traders and the rest human, each
    // richer than the one before; the local player plays merchant 20.
    CGameState& Game(int humans, int computers) {
        // This is a reference to the session's state, so what a test changes later is what the
        // screen sees at its next Start.
        CGameState& state = TheSession().MutableState();
        state.names.Load();
        state.world.Clear(1300 * kTicksPerYear);
        for (uint8_t t = 0; t < 3; ++t) state.world.AppendTown(t, 0, state.names);
        for (int m = 0; m < 20 + humans + computers; ++m) {
            const bool human = m >= 20 && m < 20 + humans;
            // The tests count on the index being m: 0 to 19 are the world's merchants, then the
            // humans, then the computer traders. With m % 3 each home town is one of the three
            // appended above.
            const uint16_t i = state.world.AddMerchant(static_cast<uint8_t>(m % 3), human ? 0 : 1, 3, 4);
            CMerchant& merchant = *state.world.GetMerchant(i);
            // Merchant 20 gets 100000 and merchant 32 gets 16900000. The square also makes
            // merchant 0 worth 36100000, more than any trader here, so a ranking that wrongly took
            // in the world's merchants would show them on top.
            merchant.companyValue = 100000 * (m - 19) * (m - 19);
            // First and family name indices differ by one, so a mix-up of the two shows: merchant
            // 21 has first name 21 and family name 22.
            merchant.firstNameIndex = static_cast<uint8_t>(m);
            merchant.familyNameIndex = static_cast<uint8_t>(m + 1);
        }
        state.world.setupPhase = 0;
        state.world.UpdateDate();
        state.seat.localMerchant = 20;
        return state;
    }
    std::vector<DrawnText> Drawn() {
        g_ScreenList.AddScreen(&screen);
        screen.Invalidate();
        // The recorder starts just before the frame, so it holds the texts of this one frame.
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        // Taken off the list again because tests call this repeatedly and the screen is a member
        // that ends with the test.
        g_ScreenList.RemoveScreen(&screen);
        return recorder.texts;
    }
    // The place numbers of the table, by row, with their colours.
    static std::vector<uint32_t> PlaceColours(const std::vector<DrawnText>& texts) {
        std::vector<uint32_t> colours;
        // Going by row first gives table order whatever the drawing order. The box must match as
        // well as the digit: row 0 has its top at 164 and row 7 at 486.
        for (int k = 0; k < CGameOverScreen::kRows; ++k)
            for (const DrawnText& t : texts)
                if (t.text == std::to_string(k + 1) && t.box.right == 63 && t.box.top == 182 + 46 * k - 18)
                    colours.push_back(t.colour);
        return colours;
    }
    // The result points into `texts`, so the caller must keep that vector alive; it is null when
    // no text starts at `top`.
    static const DrawnText* At(const std::vector<DrawnText>& texts, int top) {
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.box.top == top; });
        return it == texts.end() ? nullptr : &*it;
    }

    CGameOverScreen screen;
};

TEST_F(GameOverScreen, TheTableShowsTheHumanAndTheBestComputerTradersInTheirColours) {
    CGameState& state = Game(1, 12);
    // With 0xFFFF no merchant is the local one, so the same human must appear in the colour for
    // other humans.
    for (uint32_t local : {20u, 0xFFFFu}) {
        SCOPED_TRACE(local);
        state.seat.localMerchant = local;
        screen.Start(false, 0);
        ASSERT_EQ(screen.GetRowCount(), 8);
        // The seven richest computer traders best first, then the human.
        for (int place = 0; place < 7; ++place) EXPECT_EQ(screen.GetRanking()[place].merchant, 32 - place);
        // The human keeps a row although traders 21 to 25, all richer than he is, are left out.
        EXPECT_EQ(screen.GetRanking()[7].merchant, 20);
        const std::vector<DrawnText> texts = Drawn();
        const uint32_t human = local == 20 ? CGameOverScreen::kLocalColour : CGameOverScreen::kHumanColour;
        EXPECT_EQ(PlaceColours(texts), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, human}));
        // The human's name line, dimmed, names him and his home town.
        const CMerchant& m = *state.world.GetMerchant(20);
        const std::string name = std::string(m.isMale ? "El " : "La ") +
                                 std::string(StandingAdjective(m.GetRankValue())) + " mercader " +
                                 std::string(state.names.GetFirstName(m.firstNameIndex)) + " " +
                                 std::string(state.names.GetFamilyName(m.familyNameIndex)) + " de " +
                                 std::string(state.names.GetTownName(m.homeTown)) + ".";
        const auto line = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == name; });
        ASSERT_NE(line, texts.end()) << name;
        EXPECT_EQ(line->box.left, 73);
        // The same red, green and blue as his place number, with the top byte lowered from FF to
        // C0.
        EXPECT_EQ(line->colour, (human & 0xFFFFFF) | 0xC0000000);
        EXPECT_EQ(test::TextsThatDoNotFit(texts, RdxRect{0, 0, 800, 600}), "");
        // On the board's oak beside the table.
        const uint32_t oak = test::BackBufferRgb(10, 300);
        // Red above green rules out a grey or black pixel, and the next check one that is nearly
        // black.
        EXPECT_GT(oak >> 16, (oak >> 8) & 0xFF) << std::hex << oak;
        EXPECT_GT(oak >> 16, 0x18u) << std::hex << oak;
    }
}

TEST_F(GameOverScreen, FewerThanEightRankedMerchantsFillOnlyTheirRows) {
    // The second pair leaves just the twenty world merchants, who must fill no row.
    for (auto [humans, computers] : {std::pair{2, 1}, {0, 0}}) {
        SCOPED_TRACE(humans + computers);
        Game(humans, computers);
        screen.Start(false, 0);
        EXPECT_EQ(screen.GetRowCount(), humans + computers);
        EXPECT_EQ(PlaceColours(Drawn()).size(), static_cast<size_t>(humans + computers));
    }
}

TEST_F(GameOverScreen, TheGoalLineNamesTheWinnerOrSaysTheGoalWasNotReached) {
    const std::string notReached = "El objetivo de la partida no ha sido alcanzado.";
    CGameState& state = Game(1, 2);
    const std::string winner = std::string(state.names.GetFirstName(21)) + " " +
                               std::string(state.names.GetFamilyName(22)) +
                               " ha alcanzado el objetivo de la partida.";
    // One past the last valid index, here 23.
    const uint16_t nobody = state.world.GetMerchantCount();
    // An empty `line` means nothing is expected at the goal line's place, and `described` asks for
    // the goal's description in brackets below it.
    const struct {
        uint8_t gameType;
        uint8_t goal;
        bool reached;
        uint16_t winner;
        std::string line;
        bool described;
    } cases[] = {
        {CGameSettings::kCampaign, 0, true, 21, winner, false},
        {CGameSettings::kCampaign, 0, false, 21, notReached, false},
        {CGameSettings::kSinglePlayer, 5, true, 21, winner, true},
        // The goal's end names nobody (the merchant count): no name is read.
        {CGameSettings::kSinglePlayer, 5, true, nobody, notReached, true},
        {CGameSettings::kSinglePlayer, 0, true, 21, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " " + std::to_string(c.gameType) + " " + std::to_string(c.winner));
        state.settings.gameType = c.gameType;
        state.settings.goal = c.goal;
        state.settings.goalTarget = 2;
        screen.Start(c.reached, c.winner);
        const std::vector<DrawnText> texts = Drawn();
        const DrawnText* line = At(texts, 85);
        // A text that was not drawn counts as empty, which is how the free game without a goal
        // passes even though `reached` is true.
        EXPECT_EQ(line ? line->text : "", c.line);
        const DrawnText* description = At(texts, 107);
        EXPECT_EQ(description ? description->text : "",
                  c.described ? "(" + GoalDescription(c.goal, 2) + ")" : std::string());
    }
}

TEST_F(GameOverScreen, AClickOKOrAKeyEndsItAndStopsItsMusic) {
    Game(1, 0);
    test::ScopedFakeAudio audio;
    g_SoundManager->LoadConfig();
    g_SoundManager->Startup();
    // Without sound the music checks below would prove nothing.
    ASSERT_TRUE(g_SoundManager->IsSoundOn());
    // 0 stands for a click on the screen and 1 for the OK button; the rest are key codes that
    // index g_KeyState.
    for (int way : {0, 1, int(kVkEscape), int(kVkSpace), int(kVkReturn)}) {
        SCOPED_TRACE(way);
        screen.Start(true, 20);
        EXPECT_TRUE(g_SoundManager->HasMusic()) << "the screen's music plays";
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
        if (way == 0) {
            // The click itself returns nothing here; the next OnFrame reports the leave.
            screen.HandleMouseEvent({400, 300, 0}, kMouseLeftUp);
            EXPECT_EQ(screen.OnFrame(), kScreenLeave);
        } else if (way == 1) {
            EXPECT_EQ(Click(screen.GetOkButton(), screen), kScreenLeave);
        } else {
            g_KeyState[way] = kKeyPressed;
            EXPECT_EQ(screen.OnFrame(), kScreenLeave);
            // The screen must use up the key press, so that it does not act a second time.
            EXPECT_EQ(g_KeyState[way], 0);
        }
        EXPECT_FALSE(g_SoundManager->HasMusic()) << "the music stops with the screen";
        EXPECT_EQ(screen.OnFrame(), kScreenContinue) << "once ended it waits for the next end";
    }
    // Shut down while the fake audio is still in scope.
    g_SoundManager->Shutdown();
}

// The game screen starts the registered screen through its kind, with the
// end's reason and winner.
TEST_F(GameOverScreen, TheRegisteredKindStartsTheScreen) {
    CGameState& state = Game(1, 2);
    // A campaign has a goal line even with goal 0, which the last check needs.
    state.settings.gameType = CGameSettings::kCampaign;
    RegisterGameOverScreen();
    const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::GameOver);
    ASSERT_TRUE(kind && kind->startGameOver);
    kind->startGameOver(screen, true, 21);
    EXPECT_EQ(screen.GetRowCount(), 3);
    EXPECT_NE(screen.GoalLine().find("ha alcanzado"), std::string::npos);
}

} // namespace
