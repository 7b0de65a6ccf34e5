// The messages side menu in a running game on the generated data set: the
// rows of a kind of letters newest first with their dates, the delete that
// sends its command once, the commands that drop old letters, a letter
// arriving while the list shows, the letter shown and its answer, the
// newest unread letter opened from the messages button, and the menu as
// the player sees it.
#include "sidemenus/SideMenuInfos.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/DrawnTexts.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentKit.h"
#include "sidemenus/LetterText.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;

// The tests write letters straight into the game state, but what the menu asks for lands in the
// session's outgoing queue. Unless a test runs a command itself, the state keeps the letter as it
// was posted.
class SideMenuInfosTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        // Checked once here because Menu() and TextShown() dereference the found windows without a
        // test of their own.
        ASSERT_NE(FindWindow<CSideMenu_Infos>(), nullptr);
        ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
        // Starting from an empty pool makes row numbers and list sizes depend on the letters a
        // test posts and on nothing else.
        State().letters.Clear();
        local = static_cast<int32_t>(State().seat.localMerchant);
        g_FrameClock.gameClock = 100000;
        // Empties the queue of whatever the set-up put there, so that a test counts its own
        // commands.
        Sent();
    }
    void TearDown() override {
        // The key table is global and outlives the fixture; a test that stops early with the key
        // down would hand it to the next one.
        g_KeyState[kVkDelete] = 0;
        DataSetGameFixture::TearDown();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CSideMenu_Infos& Menu() { return *FindWindow<CSideMenu_Infos>(); }

    // A letter for the local merchant dated day.month.1401 (month from 1),
    // newest of his list.
    uint16_t Post(uint8_t type, uint8_t key, uint8_t day, uint8_t month, std::string_view text = "Texto.") {
        // The index is read back from the front of the merchant's list, which is where PostLetter
        // puts a new letter. Posting order therefore sets the row order: the last one posted is
        // row 0.
        CLetter letter = CLetter::OfWords(type, key, 0, 0);
        // Kinds with another payload keep the zeros given by OfWords, and the text argument is
        // ignored for them.
        if (CLetter::PayloadOf(type) == LetterPayload::Text) letter.SetTextBlock(text);
        State().letters.PostLetter(local, letter);
        const uint16_t index = State().letters.ListOf(local).front();
        CLetter& posted = *State().letters.GetLetter(index);
        posted.day = day;
        // Month and unread mark share one byte, the month counted from 0: December is stored as 11
        // with kUnread set. Whoever changes one of the two must leave the other's bits alone.
        posted.month = static_cast<uint8_t>((month - 1) | CLetter::kUnread);
        posted.year = 1401;
        return index;
    }
    // The commands queued since the last call.
    static std::vector<Cmd> Sent() {
        CGameSession& session = TheSession();
        // Copied before the reset, which empties the queue the iterators point into.
        std::vector<Cmd> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
        session.outgoing.Reset();
        return out;
    }
    static std::vector<Cmd> SentOf(int32_t id) {
        // Takes the whole queue and discards the commands with other ids. Two calls in a row for
        // different ids do not work: the second finds nothing.
        std::vector<Cmd> all = Sent();
        std::erase_if(all, [&](const Cmd& c) { return c.id != id; });
        return all;
    }
    // Frames of the side menus until the messages menu rests.
    static void Settle() {
        // At most 200 frames of 20 clock units each, 4000 in all. A menu that does not come to
        // rest ends the wait instead of hanging the test, so callers check the slide state
        // themselves.
        for (int i = 0; i < 200; ++i) {
            g_FrameClock.gameClock += 20;
            FindWindow<CSideMenu_Ship>()->Update();
            Menu().Update();
            const auto s = Menu().GetSlideState();
            // Rest alone is not enough: while another menu is still the current one, a closed
            // messages menu does not end the wait.
            if (CMenuBase::GetCurrent() == &Menu() && (s == CMenuBase::kOpen || s == CMenuBase::kClosed)) return;
        }
    }
    static void Open(int category) {
        // Toggle works both ways, so this is for a menu that is closed; called on an open one it
        // would slide it out and the assertion below would fail.
        CMenuBase::Toggle(&Menu(), nullptr);
        Settle();
        // A failed ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
        Menu().ShowCategory(category, false);
    }
    static void Click(CKestrelButton& button) {
        // The whole pointer sequence is played, with the button entered before it is pressed and
        // left after the release.
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
    }
    // Where the pointer lies over a row of the list.
    static Point3 RowPoint(int row) {
        Point3 pos;
        Menu().GetPos3(pos);
        // 20 into the date column and 2 below the row's upper edge, clear of the borders. Rows
        // count from the top of the visible list, and a row past the last letter gives a point in
        // the empty part.
        return {pos.x + Menu().GetDateX() + 20, pos.y + Menu().GetListTop() + row * Menu().GetLineHeight() + 2, 0};
    }
    static void Press(int row) {
        Menu().HandleMouseEvent(RowPoint(row), kMouseLeftDown);
        Menu().HandleMouseEvent(RowPoint(row), kMouseLeftUp);
    }
    static std::vector<uint16_t> Rows() {
        std::vector<uint16_t> out;
        // Gives the pool indices in display order, as Post returned them, so that lists can be
        // compared directly.
        for (const CSideMenu_Infos::Entry& e : Menu().GetEntries()) out.push_back(e.letter);
        return out;
    }
    static bool TextShown() { return FindWindow<CDialogParchment>()->IsShown(); }

    // Index of the local merchant, set in SetUp; it is both the owner of the posted letters and
    // the first argument of the expected commands.
    int32_t local = 0;
};

TEST_F(SideMenuInfosTest, EachKindListsItsLettersNewestFirstAndNeverTheChronicle) {
    const uint16_t launch = Post(0, 0, 3, 1);
    const uint16_t yard = Post(1, 1, 9, 2);
    // Its index is left out of the expected rows of all the kinds below.
    Post(6, 2, 10, 2); // a promotion: the chronicle's
    const uint16_t charge = Post(10, 2, 11, 12);
    const uint16_t house = Post(3, 3, 28, 2);
    struct Case {
        int category;
        std::vector<uint16_t> rows;
        std::vector<std::string> dates;
    };
    // The expected dates have day and month padded to two digits and the month counted from 1
    // again: the launch letter stores month 0 and shows "03.01.1401".
    const Case cases[] = {
        {1, {charge}, {"11.12.1401"}},
        {2, {house, launch}, {"28.02.1401", "03.01.1401"}},
        {3, {yard}, {"09.02.1401"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        Menu().ShowCategory(c.category, false);
        EXPECT_EQ(Rows(), c.rows);
        std::vector<std::string> dates;
        for (const CSideMenu_Infos::Entry& e : Menu().GetEntries()) dates.push_back(e.date);
        EXPECT_EQ(dates, c.dates);
        EXPECT_TRUE(std::all_of(Menu().GetEntries().begin(), Menu().GetEntries().end(),
                                [](const auto& e) { return e.unread == 1; }));
    }
    // Nothing is dropped here: old letters go by command only.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SideMenuInfosTest, AnOldLetterGoesOnlyWhenTheDroppingCommandRuns) {
    // The keeping times are indexed from 0 while the list kinds count from 1, so entry 1 belongs
    // to kind 2, the one opened below.
    State().world.GetMerchant(static_cast<uint16_t>(local))->letterKeep[1] = 4; // personal letters: five days
    auto dateBack = [&](uint16_t letter, uint32_t days) {
        CLetter& l = *State().letters.GetLetter(letter);
        uint8_t month = 0;
        // A day is 256 ticks, so ten days back is 2560 ticks before now. This replaces the date
        // Post gave, because age has to be measured against the world's clock.
        TicksToDate(State().world.tick - days * 256, &l.day, &month, &l.year);
        l.month = static_cast<uint8_t>((month - 1) | CLetter::kUnread); // the date gives months from 1
    };
    const uint16_t old = Post(BRIEFSINN_SEESCHLACHTTEXT, 0, 1, 1);
    dateBack(old, 10);
    const uint16_t fresh = Post(BRIEFSINN_SEESCHLACHTTEXT, 1, 1, 1);
    // One day old, well inside the five days, so the same command must spare it.
    dateBack(fresh, 1);
    ASSERT_NO_FATAL_FAILURE(Open(2));
    EXPECT_EQ(Rows(), (std::vector<uint16_t>{fresh, old})) << "listed, though past its time";
    // The command sent on sliding in drops it, on every machine alike.
    const std::vector<Cmd> sent = SentOf(kApplyLetterSettings);
    ASSERT_FALSE(sent.empty());
    // The commands are run as coming from the player's own slot; only this step changes the letter
    // pool.
    for (const Cmd& c : sent) EXPECT_TRUE(test::RunCommandFrom(State(), c, TheSession().ownSlot));
    EXPECT_EQ(State().letters.ListOf(local), std::vector<uint16_t>{fresh});
    // The vanished row is passed over and the list built again.
    test::RecordingPainter painter;
    // Drawn before the update on purpose: the entries still hold the index of the dropped letter,
    // and drawing has to cope with that until Update rebuilds the list.
    Menu().Draw(0, Point3{});
    Menu().Update();
    EXPECT_EQ(Rows(), std::vector<uint16_t>{fresh});
}

TEST_F(SideMenuInfosTest, TheNewestUnreadLetterFarDownTheListIsScrolledTo) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    const int lines = Menu().GetVisibleLines();
    ASSERT_GT(lines, 0);
    const uint16_t target = Post(BRIEFSINN_SEESCHLACHTTEXT, 0, 1, 1);
    // These are posted after the target and so stand above it. With 10 visible lines there are 15
    // read letters in rows 0 to 14, and the target is row 15.
    for (int i = 0; i < lines + 5; ++i) {
        const uint16_t read = Post(BRIEFSINN_SEESCHLACHTTEXT, 1, 2, 1);
        // Clears the unread bit alone; the month in the same byte stays.
        State().letters.GetLetter(read)->month &= static_cast<uint8_t>(~CLetter::kUnread);
    }
    Menu().ShowCategory(2, false);
    EXPECT_TRUE(Menu().GetScrollList().IsBarShown());
    EXPECT_EQ(Menu().GetFirstVisible(), 0);
    GameView().ShowFirstUnread();
    const int row = Menu().GetSelected();
    ASSERT_EQ(row, lines + 5);
    EXPECT_EQ(Rows()[static_cast<size_t>(row)], target);
    EXPECT_GT(Menu().GetFirstVisible(), 0);
    // With 10 lines and the target in row 15, the first visible row must be at least 6.
    EXPECT_LT(row - Menu().GetFirstVisible(), lines) << "the chosen row is in sight";
    EXPECT_TRUE(TextShown());
}

TEST_F(SideMenuInfosTest, AKindWithoutLettersShowsItsHeadingAlone) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    EXPECT_FALSE(Menu().HasEntries()) << "no letters at all: no list";
    // A letter of kind 2: the player now has letters, though none of the kind shown. HasEntries
    // tells these two cases apart, while the entry count is 0 here.
    Post(0, 0, 1, 1);
    Menu().ShowCategory(1, false);
    ASSERT_TRUE(Menu().HasEntries());
    EXPECT_EQ(Menu().GetEntryCount(), 0);
    // The state of the delete button is checked after an update, with a list that has no row to
    // select.
    Menu().Update();
    EXPECT_FALSE(Menu().GetButton(CSideMenu_Infos::kDeleteButton).IsEnabled());
    test::RecordingPainter painter;
    Menu().Draw(0, Point3{});
    ASSERT_EQ(painter.texts.size(), 2u) << "the heading and its light edge";
    // The edge is drawn first and the heading over it, so the heading is the second text.
    EXPECT_EQ(painter.texts[1].text, CSideMenu_Infos::CategoryTitle(1));
    EXPECT_EQ(painter.texts[1].font, 3);
}

TEST_F(SideMenuInfosTest, DeletingSendsOneCommandDropsTheRowAndScrollsUp) {
    // Both ways of deleting run through the same checks; the second pass finds the menu still open
    // from the first.
    for (const char* how : {"button", "key"}) {
        SCOPED_TRACE(how);
        State().letters.Clear();
        const uint16_t a = Post(BRIEFSINN_SEESCHLACHTTEXT, 0, 1, 3);
        const uint16_t b = Post(BRIEFSINN_KIPFAENDUNG, 1, 2, 3);
        const uint16_t c = Post(BRIEFSINN_SEESCHLACHTTEXT, 2, 3, 3);
        // Open would toggle an open menu shut, so it is skipped on the second pass.
        if (Menu().GetSlideState() != CMenuBase::kOpen) {
            ASSERT_NO_FATAL_FAILURE(Open(2));
        }
        Menu().ShowCategory(2, false);
        Sent();
        // The list reads c, b, a, so row 1 is b. The middle letter is used so that a neighbour
        // deleted by mistake shows up on either side.
        Press(1);
        ASSERT_EQ(Menu().GetSelected(), 1);
        EXPECT_EQ(SentOf(kMarkLetterRead), std::vector<Cmd>{Cmd(kMarkLetterRead, local, b)});
        EXPECT_TRUE(TextShown());
        EXPECT_TRUE(Menu().GetButton(CSideMenu_Infos::kDeleteButton).IsEnabled());

        if (std::string(how) == "button")
            Click(Menu().GetButton(CSideMenu_Infos::kDeleteButton));
        else
            g_KeyState[kVkDelete] = kKeyPressed | kKeyHeld;
        // The key is read from the global table during the update, so setting it has no effect
        // before this call.
        Menu().Update();
        EXPECT_EQ(SentOf(kDeleteLetter), std::vector<Cmd>{Cmd(kDeleteLetter, local, b)});
        // The row goes at once, although the delete command has only been queued and the letter is
        // still in the state.
        EXPECT_EQ(Rows(), (std::vector<uint16_t>{c, a}));
        EXPECT_EQ(Menu().GetSelected(), CSideMenu_Infos::kNoRow);
        EXPECT_EQ(Menu().GetFirstVisible(), 0);
        EXPECT_FALSE(TextShown());
        EXPECT_FALSE(Menu().GetButton(CSideMenu_Infos::kDeleteButton).IsEnabled());

        // Held on, or pressed again: nothing is selected, nothing more goes.
        for (int frame = 0; frame < 3; ++frame) {
            // Set again before each update, so that every frame sees a fresh press whatever the
            // one before did with the flags.
            g_KeyState[kVkDelete] = kKeyPressed | kKeyHeld;
            Menu().Update();
        }
        EXPECT_TRUE(SentOf(kDeleteLetter).empty());
        EXPECT_EQ(Rows().size(), 2u);
        g_KeyState[kVkDelete] = 0;
    }
}

TEST_F(SideMenuInfosTest, OldLettersAreDroppedByCommandWhenTheMenuSlidesInAndEachTick) {
    Post(0, 0, 1, 1);
    Menu().Update();
    EXPECT_TRUE(SentOf(kApplyLetterSettings).empty()) << "a closed menu sends nothing";
    CMenuBase::Toggle(&Menu(), nullptr);
    Settle();
    std::vector<Cmd> sent = SentOf(kApplyLetterSettings);
    ASSERT_FALSE(sent.empty());
    // The last argument is 1 for the command sent on sliding in and 0 for those sent as ticks
    // pass.
    EXPECT_EQ(sent.front(), Cmd(kApplyLetterSettings, local, 1)) << "repair first, on sliding in";
    EXPECT_EQ(sent.size(), 1u) << "the tick stood still";
    // Steps of 1 and 255 must send a command, steps of 0 must not. Nor must 256, although the tick
    // has moved: its low eight bits are then the same as before.
    for (uint32_t step : {1u, 0u, 255u, 0u, 256u}) {
        SCOPED_TRACE(step);
        State().world.tick += step;
        Menu().Update();
        sent = SentOf(kApplyLetterSettings);
        if (step % 256 == 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(sent, std::vector<Cmd>{Cmd(kApplyLetterSettings, local, 0)});
        }
    }
}

TEST_F(SideMenuInfosTest, ANewLetterRebuildsTheListKeepingTheLetterShown) {
    const uint16_t a = Post(BRIEFSINN_SEESCHLACHTTEXT, 0, 1, 3);
    const uint16_t b = Post(BRIEFSINN_SEESCHLACHTTEXT, 1, 2, 3);
    ASSERT_NO_FATAL_FAILURE(Open(2));
    Press(1);
    // The rows are b, a at this point, so row 1 is a.
    ASSERT_EQ(Rows()[Menu().GetSelected()], a);
    const uint16_t c = Post(BRIEFSINN_KIPFAENDUNG, 2, 3, 3);
    // No ShowCategory here: the update has to notice the new letter by itself. The list becomes c,
    // b, a and the selection moves from row 1 to row 2, following the letter and not the row
    // number.
    Menu().Update();
    EXPECT_EQ(Rows(), (std::vector<uint16_t>{c, b, a}));
    EXPECT_EQ(Menu().GetSelected(), 2) << "still the letter shown";
    EXPECT_TRUE(TextShown());

    // The player closes the letter: the row is no longer chosen.
    FindWindow<CDialogParchment>()->Close();
    // The menu learns of the closed parchment in its update, not at the moment of closing.
    Menu().Update();
    EXPECT_EQ(Menu().GetSelected(), CSideMenu_Infos::kNoRow);

    // A press below the last row closes the letter shown.
    Press(0);
    ASSERT_TRUE(TextShown());
    // Three letters fill rows 0 to 2, so row 3 is the empty space below them.
    Press(3);
    EXPECT_FALSE(TextShown());
    EXPECT_EQ(Menu().GetSelected(), CSideMenu_Infos::kNoRow);
    EXPECT_FALSE(Menu().GetButton(CSideMenu_Infos::kDeleteButton).IsEnabled());
}

TEST_F(SideMenuInfosTest, ALetterShowsInTheLookOfItsKindAndOnlyAShownOneIsRead) {
    struct Case {
        const char* what;
        uint8_t type;
        int category;
        bool shown;
        CDialogBG::Style style;
    };
    const Case cases[] = {
        {"an election result: official, the scroll", BRIEFSINN_MEISTERWAHL, 1, true, CDialogBG::kScroll},
        {"an expedition's trade: commercial", BRIEFSINN_EXPEDITIONSHANDEL, 3, true, CDialogBG::kPlain},
        {"a failed harvest: personal, without a text", 8, 2, false, CDialogBG::kPlain},
    };
    ASSERT_NO_FATAL_FAILURE(Open(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the letter of the case before; otherwise TextShown could still be true for the
        // kind that has no text.
        FindWindow<CDialogParchment>()->Close();
        const uint16_t letter = Post(c.type, 1, 4, 5);
        Menu().ShowCategory(c.category, false);
        Sent();
        Press(0);
        EXPECT_EQ(TextShown(), c.shown);
        // A letter that cannot be shown must not be marked as read, so no command goes out for it.
        EXPECT_EQ(SentOf(kMarkLetterRead).size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(FindWindow<CDialogParchment>()->GetStyle(), c.style);
        }
        // The list's own mark is cleared as soon as the letter is shown, ahead of the state, which
        // waits for the command.
        EXPECT_EQ(Menu().GetEntries()[0].unread, c.shown ? 0 : 1);
        EXPECT_TRUE(State().letters.GetLetter(letter)->IsUnread()) << "read only when the command runs";
    }
}

TEST_F(SideMenuInfosTest, AnAnswerButtonReachesTheLettersAnswer) {
    const uint16_t offer = Post(BRIEFSINN_SPIELERANGEBOTAN, 1, 1, 1);
    struct Case {
        int result;
        int32_t answer; // -1: nothing is sent
    };
    // The answer sent is the button's result counted from kFirstAnswer. None of the commands is
    // run, so the same offer serves all three cases.
    for (const Case c : {Case{CDialogParchment::kFirstAnswer, 0}, Case{CDialogParchment::kFirstAnswer + 1, 1},
                         Case{CDialogParchment::kClosed, -1}}) {
        SCOPED_TRACE(c.result);
        OnLetterParchmentClosed(offer, c.result);
        const std::vector<Cmd> sent = Sent();
        if (c.answer < 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, kCloseOffer);
        EXPECT_EQ(sent[0].a4, c.answer);
    }
    // Capacity is one past the last valid index, the nearest number that can belong to no letter.
    OnLetterParchmentClosed(State().letters.Capacity(), CDialogParchment::kFirstAnswer);
    EXPECT_TRUE(Sent().empty()) << "no such letter";
}

TEST_F(SideMenuInfosTest, TheMessagesButtonOpensTheNewestUnreadLetter) {
    // From the newest down the list holds the chronicle's letter, the read one, the report and
    // this one. The search must pass over the first two and stop at the report, before it gets
    // here.
    Post(BRIEFSINN_MEISTERWAHL, 0, 1, 1);
    const uint16_t report = Post(BRIEFSINN_EXPEDITIONSHANDEL, 1, 2, 1);
    const uint16_t read = Post(BRIEFSINN_SEESCHLACHTTEXT, 2, 3, 1);
    State().letters.GetLetter(read)->month &= static_cast<uint8_t>(~CLetter::kUnread);
    Post(6, 2, 4, 1); // the chronicle's: never opened from here
    screen.AddTickerLine("Una carta");
    const int tickers = screen.GetTickerCount();
    Sent();
    // The game screen's answer to the messages button, F7 and a mission.
    GameView().ShowFirstUnread();
    // Opening the letter also takes one line off the ticker.
    EXPECT_EQ(screen.GetTickerCount(), tickers - 1);
    // The report is commercial, so the menu has to switch to that kind by itself before it can
    // select the row.
    EXPECT_EQ(Menu().GetCategory(), 3);
    ASSERT_NE(Menu().GetSelected(), CSideMenu_Infos::kNoRow);
    EXPECT_EQ(Rows()[Menu().GetSelected()], report);
    EXPECT_TRUE(TextShown());
    EXPECT_EQ(SentOf(kMarkLetterRead), std::vector<Cmd>{Cmd(kMarkLetterRead, local, report)});
    // The letter was selected while the menu was still sliding in; the choice must survive the
    // remaining frames.
    Settle();
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(Rows()[Menu().GetSelected()], report);
}

// The menu drawn by the null video: three letters, one of them open.
TEST_F(SideMenuInfosTest, TheMenuShowsItsRowsAndTheChosenOne) {
    Post(BRIEFSINN_SEESCHLACHTTEXT, 0, 7, 3);
    Post(BRIEFSINN_KIPFAENDUNG, 1, 8, 4);
    Post(BRIEFSINN_SEESCHLACHTTEXT, 2, 9, 5);
    ASSERT_NO_FATAL_FAILURE(Open(2));
    // As in the program: the text parchment joins the game screen.
    g_ScreenList.SetGameScreen(&screen);
    Press(1);
    ASSERT_TRUE(TextShown());
    {
        // The recorder lives in its own block, so it is gone before the pixels of the frame are
        // read further down.
        test::RecordingPainter painter;
        Menu().Draw(0, Point3{});
        std::vector<std::string> dates;
        // Dates are picked out by their shape, ten characters with a dot in the third place, as in
        // "09.05.1401".
        for (const test::PaintedText& t : painter.texts)
            if (t.text.size() == 10 && t.text[2] == '.') dates.push_back(t.text);
        EXPECT_EQ(dates, (std::vector<std::string>{"09.05.1401", "08.04.1401", "07.03.1401"}));
        // Town 0 is named as any other.
        const std::string first(State().names.GetTownName(0));
        EXPECT_TRUE(std::any_of(painter.texts.begin(), painter.texts.end(),
                                [&](const test::PaintedText& t) { return t.text == first && t.mode == 2; }));
    }
    Point3 pos;
    Menu().GetPos3(pos);
    const int width = Menu().GetWidth(), line = Menu().GetLineHeight();
    const std::vector<uint32_t> pixels = FramePixels(pos.x, pos.y, width, Menu().GetHeight());
    // The pixels are stored row by row from the menu's upper left corner, so x and y are menu
    // coordinates, as are the list top and the column positions.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; };
    // Sum of the three colour channels, from 0 for black to 765 for white.
    auto brightness = [](uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); };
    // Each row carries ink in its date column; the chosen one is lit.
    int lit[3] = {};
    for (int row = 0; row < 3; ++row) {
        const int top = Menu().GetListTop() + row * line;
        int ink = 0;
        for (int y = top; y < top + line - 2; ++y)
            for (int x = Menu().GetDateX(); x < Menu().GetTitleX(); ++x) {
                // Below 300 a pixel averages less than 100 per channel, dark enough to count as
                // writing.
                if (brightness(at(x, y)) < 300) ++ink;
                // All pixels of the area are summed, writing included. The areas are equally large
                // and carry dates of equal length, so a clearly larger sum comes from the lit
                // background.
                lit[row] += brightness(at(x, y));
            }
        EXPECT_GT(ink, 10) << "row " << row;
    }
    EXPECT_GT(lit[1], lit[0]);
    EXPECT_GT(lit[1], lit[2]);
    // The letter lies open on its paper.
    const CDialogParchment& text = *FindWindow<CDialogParchment>();
    // Sampled halfway across and 40 below the upper edge of the parchment.
    const uint32_t paper = test::PixelAt(text.GetX() + text.GetWidth() / 2, text.GetY() + 40);
    EXPECT_GT(brightness(paper), 450) << std::hex << paper;
    // A picture for a person to look at, beside the tests' other output.
    const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "sheets";
    std::filesystem::create_directories(folder);
    EXPECT_NE(rdx_GrabScreen(0, (folder / "letters.png").c_str()), 0);
    // The screen list is global and must not keep a pointer to this fixture's screen once the test
    // is over.
    g_ScreenList.SetGameScreen(nullptr);
}

// Unread letters stand in the list in the read ones' font, whole where
// the read ones are whole; a title too long for its column says it was cut
// with an ellipsis, and every text stays on the menu.
TEST_F(SideMenuInfosTest, UnreadTitlesAreWholeAndACutTitleSaysSo) {
    const std::string due(LetterListTitle(CLetter::OfWords(BRIEFSINN_SCHULDENREPAY, 0, 0, 0)));
    // The title is searched for by its exact text below, so a change in the wording should fail
    // here and not as a missing row.
    ASSERT_EQ(due, "Vencimiento");
    Post(BRIEFSINN_SCHULDENREPAY, 1, 7, 3);
    std::vector<DrawnText> shown;
    // All kinds are opened in turn, which checks that each one's texts fit and finds the letter
    // without fixing the kind it belongs to.
    for (int category = 0; category < 5; ++category) {
        ASSERT_NO_FATAL_FAILURE(Open(category));
        test::DrawnTextRecorder recorder;
        Menu().Draw(kRdxBackBuffer, Point3{});
        EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(Menu())), "") << category;
        // The whole recording is kept, because the date in the same list is needed for comparing
        // the fonts.
        for (const DrawnText& t : recorder.texts)
            if (t.text == due) shown = recorder.texts;
        // Closed again after each kind, since the next Open toggles the menu and needs it shut.
        CMenuBase::Toggle(&Menu(), nullptr);
        Settle();
    }
    ASSERT_FALSE(shown.empty()) << "the letter is listed under one kind";
    // The title is known to be among the texts, so a missing date leaves dateFont at -1 and the
    // comparison fails.
    int titleFont = -1, dateFont = -1;
    for (const DrawnText& t : shown) {
        if (t.text == due) titleFont = t.font;
        if (t.text == "07.03.1401") dateFont = t.font;
    }
    EXPECT_EQ(titleFont, dateFont);

    // Cut titles: the same fitting as the list's, on a narrow column.
    ITextMetrics& metrics = DefaultTextMetrics();
    const std::string cut = FitTextWidth(metrics, 1, "Contrato de transporte a Copenhague", 60);
    EXPECT_LE(metrics.TextWidth(1, cut), 60);
    // Must come before the next check: back() on an empty string is undefined.
    ASSERT_FALSE(cut.empty());
    // The ellipsis is a single character, 0x85 in the Windows-1252 code page, not three dots, and
    // it counts towards the width of 60.
    EXPECT_EQ(cut.back(), '\x85') << cut;
    // A text that fits comes back unchanged, without an ellipsis.
    EXPECT_EQ(FitTextWidth(metrics, 1, due, 500), due);
}

} // namespace
} // namespace velmora
