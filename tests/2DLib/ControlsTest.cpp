/*
 * Drives the 2D controls by hand and checks their state, texts and pixels. A common fixture loads
 * the real fonts once for a suite and gives each test fresh scripts, while the derived fixtures
 * add a fake keyboard or list scripts. A test loads a control from a numbered section, sends it
 * mouse and key events, and sets the frame clock itself, so timing does not depend on real time.
 * Scripts, texts, clock, key marks and keyboard hook are globals, which is why set-up and
 * tear-down reset most of them.
 */
#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelComboBox.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/KestrelListBox.h"
#include "2DLib/KestrelStateSwitch.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextButton.h"
#include "kit/DrawnTexts.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Base of every fixture here. What is slow to load and never changed by a test, the fonts, belongs
// to the suite; what a test can change is rebuilt before each test.
class ControlsTest : public ::testing::Test {
protected:
    // GoogleTest calls this once for each suite, and a derived fixture inherits it, so the fonts
    // are loaded and released again for each fixture class.
    static void SetUpTestSuite() {
        // The data set's fonts, so that widths and heights are real.
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        // LoadGlobalFonts takes no path, so the data directory is made current around the call.
        // The old one is put back afterwards so that relative names mean again what they meant
        // before.
        fs::path old = fs::current_path();
        fs::current_path(VELMORA_DATA_DIR);
        g_ScriptCache.Clear();
        LoadGlobalFonts();
        fs::current_path(old);
    }
    static void TearDownTestSuite() { ReleaseGlobalFonts(); }
    void SetUp() override {
        // Several tests write scripts of the same name with their own contents, so nothing cached
        // by an earlier test may answer for them. The clock restarts too, since delays are
        // measured on it.
        g_ScriptCache.Clear();
        g_ResStrings.Clear();
        g_FrameClock = CFrameClock{};
        fs::create_directories(dir.File("scripts"));
        // Controls fall back on this standard script for what their own section leaves out, and
        // take a whole section from it when Load gets an empty name. It must therefore be in place
        // before a control is loaded.
        fs::copy_file(fs::path(VELMORA_DATA_DIR) / "scripts/default.ini", dir.File("scripts/default.ini"));
        // Text 100 is what the key "Text = #100" in Button5 and the call SetText(100) look up.
        // There is no other entry, so 555 serves as the unknown number.
        dir.Write("scripts/textos_spa.txt", "100\tAceptar\n");
        // Button4 and TextBox4 are empty on purpose and show the defaults. Button8 names a motion
        // that does not exist, and Button5 writes its type in quotes with stray blanks and a
        // capital to show that it is still recognised.
        dir.Write("ui.ini",
                  "[Button4]\n"
                  "[Button5]\nDisable = -1\nType = \"  Check \"\nText = #100\nSize = 120 30\nTextOffs = 3\n"
                  "[Button6]\nType = normalcheck\nAlign = Left\nFontID = 2\nDelay = 50\n"
                  "[Button7]\nType = Permanent\nSize = 20 20\n"
                  "[Button8]\nMotion = 99\nSize = 50 50\n"
                  "[TextBox4]\n"
                  "[TextBox5]\nDecoration = 0 0 0 0\nSize = 100 20\nHAlign = right\nText = Hola\n"
                  "[TextBox6]\nDecoration = 2 0 0 0\nSize = 100 20\nHAlign = LEFT\nVAlign = top\nSpecial = outline\n"
                  "[TextBox7]\nSize = 60 24\nHAlign = left\nCursorCol = 0xFF102030\n");
    }
    void TearDown() override {
        g_ScriptCache.Clear();
        g_ResStrings.Clear();
        g_FrameClock = CFrameClock{};
    }
    test::TempDir dir{true};
};

// Enter, then the events, with the mouse over the button unless said.
bool Clicked(CKestrelButton& b, std::initializer_list<int> events, bool over = true) {
    // Without the enter the button receives the same events but does not count as being under the
    // mouse, and the release then gives no click.
    if (over) b.OnMouseEnter(0);
    for (int e : events) b.HandleMouseEvent(Point3{}, e);
    // Asking also takes the click away, so the result of this helper is the one report of it.
    return b.WasClicked();
}

// An empty section is not the same as no section. It does not inherit the size of Button0: the
// button here is 1 by 1, whereas Button0, loaded in the next test, is 128 wide.
TEST_F(ControlsTest, ButtonDefaultsFromTheStandardScript) {
    CKestrelButton b;
    ASSERT_TRUE(b.Load("ui.ini", 4));
    EXPECT_TRUE(b.IsVisible());
    EXPECT_TRUE(b.IsEnabled());
    for (int s = 0; s < 4; ++s) {
        ASSERT_NE(b.GetPicture(s), nullptr) << s;
        EXPECT_EQ(b.GetPicture(s)->GetTag(), 0) << "ANIM0 of default.ini";
    }
    ASSERT_NE(b.GetMotion(), nullptr);
    EXPECT_EQ(b.GetMotion()->GetWaypoints().size(), 2u);
    EXPECT_EQ(b.GetWidth(), 1);
    EXPECT_EQ(b.GetHeight(), 1);
    EXPECT_EQ(b.GetAlignment(), 3);
    EXPECT_EQ(b.GetFontIndex(), 0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(b.GetColor(c), 0x80000000u);
    // Button7 sets neither delay, so PermanentButtonRepeats runs on these defaults: 380 ms from
    // the press to the first repeat and 70 ms between later ones.
    EXPECT_EQ(b.GetDelay(), 70);
    EXPECT_EQ(b.GetStartDelay(), 380);
    EXPECT_EQ(b.GetTag(), 4);
}

// An empty file name with section -1 selects section 0 of the standard script, and the control
// then reports tag 0, not -1.
TEST_F(ControlsTest, ControlsWithoutASectionOfTheirOwn) {
    CKestrelButton b;
    ASSERT_TRUE(b.Load("", -1)); // Button0 of the standard script
    EXPECT_EQ(b.GetTag(), 0);
    EXPECT_EQ(b.GetWidth(), 128);
    ASSERT_NE(b.GetPicture(kStateHover), nullptr);
    EXPECT_EQ(b.GetPicture(kStateHover)->GetTag(), 15011);
    EXPECT_EQ(b.GetPicture(kStateDisabled)->GetTag(), 15013);
    CKestrelEditBox e;
    ASSERT_TRUE(e.Load("", -1));
    EXPECT_EQ(e.GetWidth(), 200);
    EXPECT_EQ(e.GetHAlign(), CKestrelTextBox::kLeft);
    EXPECT_EQ(e.GetCursorColor(), 0xFFF8E096u);
    EXPECT_TRUE(e.IsEnabled());
}

TEST_F(ControlsTest, ButtonKeysTypesAndTexts) {
    CKestrelButton check;
    check.Load("ui.ini", 5);
    // The key "Disable = -1" leaves this state without a picture, where an absent key would have
    // given it the default ANIM0. Callers of GetPicture must therefore expect null.
    EXPECT_EQ(check.GetPicture(kStateDisabled), nullptr);
    EXPECT_EQ(check.GetType(), CKestrelButton::kCheck);
    EXPECT_EQ(check.GetText(), "Aceptar");
    // The section has no separate key for the checked caption, and the getter then answers with
    // the normal one.
    EXPECT_EQ(check.GetCheckText(), "Aceptar");
    // TextOffs holds the single number 3. It goes to x, and the coordinates that are not given
    // stay 0.
    EXPECT_EQ(check.GetTextOffset(), (Point3{3, 0, 0}));
    // A type number that is not known is ignored and the button stays a check button.
    check.SetType(3);
    EXPECT_EQ(check.GetType(), CKestrelButton::kCheck);

    CKestrelButton normal;
    normal.Load("ui.ini", 6);
    EXPECT_EQ(normal.GetType(), CKestrelButton::kNormal); // "normal" is looked for first
    EXPECT_EQ(normal.GetAlignment(), 1);
    EXPECT_EQ(normal.GetDelay(), 50);
    // The return value tells success from refusal, 0 or 1. A refused number leaves the caption
    // alone, so the button never shows an empty text because of it.
    EXPECT_EQ(normal.SetText(555), 0); // no such text: refused, caption kept
    EXPECT_EQ(normal.SetText(100), 1);
    EXPECT_EQ(normal.GetText(), "Aceptar");

    CKestrelButton hidden;
    hidden.Load("ui.ini", 8); // its motion cannot load
    // A motion that fails to load stops the button half way: it is hidden, has no pictures and is
    // still 1 by 1 although the section asks for 50 by 50. ComboBox5 relies on the same failure
    // through Button9.
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_EQ(hidden.GetWidth(), 1);
    EXPECT_EQ(hidden.GetPicture(kStateNeutral), nullptr);
}

// A click is a press followed by a release while the mouse is over the button. A held button is
// reported as repeated kMouseLeftDown events, so a kMouseMove between the two means that the press
// is over, and the second case gives no click.
TEST_F(ControlsTest, ClickLatch) {
    struct Case {
        // The lists are initialised in place as members of an aggregate, so the arrays behind them
        // live as long as the table of cases.
        std::initializer_list<int> events;
        bool over;
        bool clicked;
    } cases[] = {
        {{kMouseLeftDown, kMouseLeftUp}, true, true},
        {{kMouseLeftDown, kMouseMove, kMouseLeftUp}, true, false},
        {{kMouseLeftUp}, true, false},
        {{kMouseLeftDown, kMouseLeftUp}, false, false},
    };
    for (const auto& c : cases) {
        // A new button for each case keeps a press or hover left by one case from deciding the
        // next.
        CKestrelButton b;
        b.Load("ui.ini", 4);
        EXPECT_EQ(Clicked(b, c.events, c.over), c.clicked);
        EXPECT_FALSE(b.WasClicked()); // one click, collected once
    }
    CKestrelButton disabled;
    disabled.Load("ui.ini", 4);
    // The events are those of the first case, which do click an enabled button, so disabling is
    // the one difference.
    disabled.Enable(false);
    EXPECT_FALSE(Clicked(disabled, {kMouseLeftDown, kMouseLeftUp}));
}

// The checked state lives in the bound value and not in the button. Without one, SetChecked
// reports failure and a click leaves the button unchecked.
TEST_F(ControlsTest, CheckButtonsNeedABoundValue) {
    CKestrelButton b;
    b.Load("ui.ini", 5);
    EXPECT_FALSE(b.SetChecked(true));
    Clicked(b, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_FALSE(b.IsChecked());
    EXPECT_NE(b.GetDisplayState(), kStatePressed);

    CListValue value;
    b.BindValue(&value);
    // The helper enters the button again on each call, so the mouse leaves in between to make
    // every click start from the same state.
    b.OnMouseLeave(false);
    Clicked(b, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_TRUE(b.IsChecked());
    EXPECT_EQ(value.GetFlag(), 1);
    // With the mouse gone, neither hover nor a held press can explain the pressed picture, so it
    // must come from the check.
    b.OnMouseLeave(false);
    EXPECT_EQ(b.GetDisplayState(), kStatePressed); // checked shows pressed
    Clicked(b, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_FALSE(b.IsChecked());
}

// A permanent button fires at the press and then again and again while it is held. Each poll sends
// another press event, as a held mouse does, and collects the click at once, so the recorded times
// are those of separate clicks.
TEST_F(ControlsTest, PermanentButtonRepeats) {
    CKestrelButton b;
    b.Load("ui.ini", 7);
    b.OnMouseEnter(0);
    // The clock is set before the press because the first delay counts from there.
    g_FrameClock.gameClock = 1000;
    b.HandleMouseEvent(Point3{}, kMouseLeftDown);
    std::vector<uint32_t> fired;
    // Polling every 20 ms rounds the delays up. The first repeat is due after 380 ms, which falls
    // on a poll, so it comes at 1380; the next is due 70 ms later, at 1450, and is seen at 1460, a
    // gap of 80. The bounds below allow for this rounding.
    for (uint32_t t = 1000; t <= 2000; t += 20) {
        g_FrameClock.gameClock = t;
        b.HandleMouseEvent(Point3{}, kMouseLeftDown); // still held
        if (b.WasClicked()) fired.push_back(t);
    }
    // This must stop the test when it fails, because the lines below index the first entries
    // directly.
    ASSERT_GE(fired.size(), 5u);
    EXPECT_EQ(fired[0], 1000u);
    EXPECT_GE(fired[1] - fired[0], 380u);
    EXPECT_LE(fired[1] - fired[0], 400u);
    for (size_t i = 2; i < fired.size(); ++i) {
        EXPECT_GE(fired[i] - fired[i - 1], 70u);
        EXPECT_LE(fired[i] - fired[i - 1], 80u);
    }
    // After the release even 3000 ms of further time bring no click, so the repeat depends on the
    // button being held and not on the delay alone.
    b.HandleMouseEvent(Point3{}, kMouseLeftUp);
    g_FrameClock.gameClock = 5000;
    EXPECT_FALSE(b.WasClicked());
}

TEST_F(ControlsTest, TextAndScrollButtons) {
    CTextButton t;
    // The text button answers with the class name of the plain button, so this name cannot be used
    // to tell the two apart.
    EXPECT_EQ(t.GetClassName(), "CKestrelButton");
    EXPECT_EQ(t.GetPressedShift(), (Point3{1, 1, 1}));
    t.SetPressedShift(Point3{2, 3, 0});
    CTextButton copy;
    t.CopyTo(copy);
    EXPECT_EQ(copy.GetPressedShift().x, 2);
    EXPECT_EQ(copy.GetPressedShift().y, 3);

    CScrollButton thumb;
    thumb.SetPos(500, 130);
    // The track starts where the thumb stands when the track is set, so the position has to come
    // first. Here it runs from y 130 to y 330.
    thumb.SetTrack(200);
    thumb.SetDragging(true);
    // Each row is a wanted position and the one expected. The thumb moves along y alone: 90 is
    // raised to 130, 400 is cut to 130 + 200 = 330, and 200 is kept. Any x goes back to 500.
    struct Case {
        int x, y, ex, ey;
    } drags[] = {{480, 90, 500, 130}, {520, 400, 500, 330}, {505, 200, 500, 200}};
    for (const auto& d : drags) {
        // The thumb is first put freely under the mouse, as a drag would do, and the event then
        // pulls it back onto its track.
        thumb.SetPos(d.x, d.y);
        thumb.HandleMouseEvent(Point3{d.x, d.y, 0}, kMouseLeftDown);
        EXPECT_EQ(thumb.GetX(), d.ex);
        EXPECT_EQ(thumb.GetY(), d.ey);
    }
    CScrollButton other;
    other.SetPos(7, 8);
    other.SetTrack(5);
    // Copying hands over the length of the track but not its place. The target keeps its own start
    // at 7, 8, so a copied thumb still belongs where it was put.
    thumb.CopyTo(other);
    EXPECT_EQ(other.GetTrackLength(), 200);
    EXPECT_EQ(other.GetTrackStart(), (Point3{7, 8, 10}));
}

TEST_F(ControlsTest, TextBoxLayout) {
    CKestrelTextBox box;
    ASSERT_TRUE(box.Load("ui.ini", 4));
    EXPECT_TRUE(box.IsVisible());
    // A plain text box starts disabled, unlike the edit box built on it, which loads enabled.
    EXPECT_FALSE(box.IsEnabled());
    EXPECT_EQ(box.GetMarginLeft(), 2);
    EXPECT_EQ(box.GetMarginTop(), 2);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(box.GetBorderColor(e), 0xFFAAAAAAu);
    EXPECT_EQ(box.GetBackgroundColor(), 0x80000000u);
    EXPECT_EQ(box.GetTextColor(), 0xFFAAAAAAu);
    EXPECT_EQ(box.GetHAlign(), CKestrelTextBox::kCentre);
    EXPECT_EQ(box.GetFont(), 0);

    CKestrelTextBox right;
    right.Load("ui.ini", 5);
    // Four zeros in Decoration remove the borders and with them the default margin of 2, so the
    // anchor of the right-aligned text is the full width of 100.
    EXPECT_EQ(right.GetMarginLeft(), 0);
    EXPECT_EQ(right.GetTextAnchor().x, 100); // right-aligned text ends at the edge
    EXPECT_EQ(right.GetText(), "Hola");
    EXPECT_TRUE(right.SetText("Hola"));
    right.SetText("Adi\xF3s");
    EXPECT_EQ(right.GetText(), "Adi\xF3s");

    CKestrelTextBox left;
    left.Load("ui.ini", 6);
    // Only the first of the four Decoration values is set, so there is a line on the left and none
    // at the top. The text moves one pixel right and none down, which gives the anchor 1, 0.
    EXPECT_EQ(left.GetMarginLeft(), 1);
    EXPECT_EQ(left.GetMarginTop(), 0);
    EXPECT_EQ(left.GetBorderColor(0), 0xFF000000u);
    EXPECT_EQ(left.GetBorderColor(2), 0u);
    EXPECT_EQ(left.GetTextAnchor(), (Point3{1, 0, 0}));
    EXPECT_EQ(left.GetSpecial(), CKestrelTextBox::kOutline);
    // The setters refuse values they do not know by returning false, so a caller can tell that the
    // old setting still holds.
    EXPECT_FALSE(left.SetHAlign(4));
    EXPECT_FALSE(left.SetVAlign(3));
    EXPECT_FALSE(left.SetSpecial(3));

    CListValue shared;
    shared.SetText("Lübeck");
    // The box holds a pointer to the value and reads its text through it, so the value can be
    // shared. Null is refused and leaves the earlier binding in place.
    EXPECT_TRUE(left.SetValue(&shared));
    EXPECT_EQ(left.GetText(), "Lübeck");
    EXPECT_FALSE(left.SetValue(nullptr));
    EXPECT_EQ(left.GetValue(), &shared);

    // Drawing: the background, the black left line, the text clipped inside.
    rdx_SetRenderDest(kRdxBackBuffer);
    // The screen is cleared to black first, so that a green pixel can come from the box alone and
    // nothing is left from an earlier test.
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 64, 64);
    CKestrelTextBox drawn;
    drawn.Load("ui.ini", 6);
    drawn.SetBackgroundColor(0xFF00FF00);
    drawn.SetSize(30, 10, 0);
    drawn.SetPos(5, 5);
    drawn.Draw(kRdxBackBuffer);
    // At 5, 5 with size 30 by 10 the box covers x from 5 to 34. Pixel 20 is background and pixel 5
    // is the left line drawn over it; pixel 40 lies outside and still has the cleared colour.
    EXPECT_EQ(test::PixelAt(20, 10), 0xFF00FF00u);
    EXPECT_EQ(test::PixelAt(5, 10), 0xFF000000u);
    EXPECT_EQ(test::PixelAt(40, 10), 0xFF000000u);
}

// Stands in for the keyboard with two separate tables. KeyToChar turns the key of an event into a
// character, with 0 for none, and QueryKey tells which keys are down. A held key stays down until
// the test removes it.
class FakeKeyboard : public IEditKeyboard {
public:
    int KeyToChar(int key) override { return chars.count(key) ? chars[key] : 0; }
    bool QueryKey(int key) override { return held.count(key) > 0; }
    std::map<int, int> chars;
    std::set<int> held;
};

class EditBoxTest : public ControlsTest {
protected:
    // The base comes first because it writes the ui.ini that the box is loaded from.
    void SetUp() override {
        ControlsTest::SetUp();
        SetEditKeyboard(&keys);
        ASSERT_TRUE(edit.Load("ui.ini", 7));
    }
    void TearDown() override {
        // The hook points at a member of this fixture and has to be cleared before that member is
        // destroyed. The focus flag is static and would otherwise carry over into the next test.
        SetEditKeyboard(nullptr);
        CKestrelEditBox::s_hasFocus = false;
        ControlsTest::TearDown();
    }
    // Types characters (each its own fake key).
    void Type(const std::string& text) {
        // The casts matter for characters above 127. Where char is signed, \xF1 is -15 and would
        // give key 0x0FF1 and a negative character; through unsigned char it gives 0x10F1 and 241.
        for (char c : text) {
            keys.chars[0x1000 + static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
            edit.OnKeyDown(0x1000 + static_cast<unsigned char>(c), 1, 0);
        }
    }
    FakeKeyboard keys;
    CKestrelEditBox edit;
};

TEST_F(EditBoxTest, TypesOnlyWithFocusAndAcceptedCharacters) {
    EXPECT_TRUE(edit.IsEnabled());
    EXPECT_EQ(edit.GetCursorColor(), 0xFF102030u);
    // Typing before the box has the focus must leave no trace.
    Type("abc");
    EXPECT_EQ(edit.GetText(), "");
    edit.SetKeyFocus();
    EXPECT_TRUE(CKestrelEditBox::s_hasFocus);
    edit.SetValidChars("0123456789");
    // A character already in the set is not added twice: of ".9" only the point is new.
    edit.AddValidChars(".9");
    EXPECT_EQ(edit.GetValidChars(), "0123456789.");
    // The letter is dropped and typing goes on, so one bad key does not end the edit by itself.
    Type("1a2.3");
    EXPECT_EQ(edit.GetText(), "12.3");
    keys.held.insert(kEditKeyReturn);
    Type("x"); // not accepted: the key table's Return ends the edit
    EXPECT_FALSE(edit.HasKeyFocus());
    EXPECT_FALSE(CKestrelEditBox::s_hasFocus);
    EXPECT_EQ(edit.GetText(), "12.3");
}

TEST_F(EditBoxTest, LengthAndWidthLimits) {
    edit.SetKeyFocus();
    edit.m_maxLength = 12;
    // The text is exactly 12 characters long, so it just fits and the next key is refused. After
    // Backspace there is room for one, and the final g becomes an a.
    Type("Bremen y Rig");
    EXPECT_EQ(edit.GetText().size(), 12u);
    Type("a");
    EXPECT_EQ(edit.GetText().size(), 12u);
    edit.OnKeyDown(kEditKeyBack, 1, 0);
    Type("a");
    EXPECT_EQ(edit.GetText(), "Bremen y Ria");

    edit.SetText("");
    // The length limit is lifted so that the width alone can refuse a character.
    edit.m_maxLength = INT_MAX;
    edit.m_widthLimit = true;
    edit.m_maxWidth = GetFont(0).GetTextWidth("WW");
    // A width of 0 would mean that the font has no measured letters, and the check below would
    // then prove nothing.
    ASSERT_GT(edit.m_maxWidth, 0);
    Type("WWW");
    EXPECT_EQ(edit.GetText(), "W"); // "WW" would be exactly as wide as the limit
}

TEST_F(EditBoxTest, CursorKeysEscapeAndUndo) {
    CListValue value;
    value.SetText("Hansa");
    value.SetInt(42);
    edit.SetValue(&value);
    // Taking the focus stores the text and the number of the bound value for Escape, so both must
    // be set before this call.
    edit.SetKeyFocus();
    EXPECT_EQ(edit.GetCursorIndex(), 5);
    // Two steps left from 5 put the cursor at 3, before the s. Delete takes the character after
    // the cursor, giving Hana, and the next one typed goes in at the same place.
    edit.OnKeyDown(kEditKeyLeft, 1, 0);
    edit.OnKeyDown(kEditKeyLeft, 1, 0);
    edit.OnKeyDown(kEditKeyDelete, 1, 0);
    EXPECT_EQ(value.GetText(), "Hana");
    Type("\xF1");
    // The literal is split because a hex escape takes every hex digit that follows, and the a
    // would become part of it.
    EXPECT_EQ(value.GetText(), "Han\xF1" "a");
    // The number is changed during the edit to show that Escape puts it back along with the text.
    value.SetInt(7);
    edit.OnKeyDown(kEditKeyEscape, 1, 0);
    EXPECT_EQ(value.GetText(), "Hansa");
    EXPECT_EQ(value.GetInt(), 42);
    EXPECT_FALSE(edit.HasKeyFocus());
    // Delete at the end and Backspace at the start change nothing.
    edit.SetKeyFocus(); // the cursor is where it was left
    // Key 0x7777 has no character in the fake keyboard, so the box looks at the held keys instead
    // and finds End. Home and Return are sent in the same way.
    keys.held.insert(kEditKeyEnd);
    edit.OnKeyDown(0x7777, 1, 0);
    EXPECT_EQ(edit.GetCursorIndex(), 5);
    edit.OnKeyDown(kEditKeyDelete, 1, 0);
    // End must be released first, or both keys would be down and the result would depend on which
    // one the box asks for first.
    keys.held.clear();
    keys.held.insert(kEditKeyHome);
    edit.OnKeyDown(0x7777, 1, 0);
    EXPECT_EQ(edit.GetCursorIndex(), 0);
    edit.OnKeyDown(kEditKeyBack, 1, 0);
    EXPECT_EQ(value.GetText(), "Hansa");
}

TEST_F(EditBoxTest, LongTextScrollsToTheCursor) {
    edit.SetKeyFocus();
    // The text is much wider than the box of 60, so the box has to move the text to keep the
    // cursor in sight. The anchor goes below 0 while the cursor stays between 0 and the width.
    Type("Stockholm Danzig Reval");
    int width = edit.GetWidth();
    Point3 cursor = edit.GetCursorPos();
    EXPECT_LT(edit.GetTextAnchor().x, 0); // scrolled left
    EXPECT_LE(cursor.x, width);
    EXPECT_GE(cursor.x, 0);
    // Home undoes the scrolling completely: text and cursor are both back at the left margin, not
    // merely inside the box.
    keys.held.insert(kEditKeyHome);
    edit.OnKeyDown(0x7777, 1, 0);
    EXPECT_EQ(edit.GetTextAnchor().x, edit.GetMarginLeft());
    EXPECT_EQ(edit.GetCursorPos().x, edit.GetMarginLeft());
}

TEST_F(EditBoxTest, CursorShapeAndBlink) {
    // The period is kept between 100 and 2000 ms: 50 is raised and 5000 is cut.
    edit.SetBlinkPeriod(50);
    EXPECT_EQ(edit.GetBlinkPeriod(), 100);
    edit.SetBlinkPeriod(5000);
    EXPECT_EQ(edit.GetBlinkPeriod(), 2000);
    // Negative sizes ask for the defaults, one pixel wide and as high as the font.
    edit.SetCursorSize(-1, -1);
    EXPECT_EQ(edit.GetCursorSize().x, 1);
    EXPECT_EQ(edit.GetCursorSize().y, GetFont(0).GetHeight());
    edit.SetCursorSize(3, 500); // taller than the box: the font's height
    EXPECT_EQ(edit.GetCursorSize().y, GetFont(0).GetHeight());

    edit.SetBlinkPeriod(1000);
    edit.SetKeyFocus();
    // The fade depends on the time since the last frame, which the test sets by hand. Of a 1000 ms
    // period 100 ms have passed, so alpha falls by 25500 / 1000 = 25 in whole numbers, plus 1,
    // which is 26. The added 1 keeps a very short frame from changing nothing.
    g_FrameClock.frameDelta = 100;
    uint8_t before = edit.GetCursorAlpha();
    edit.Draw(kRdxBackBuffer);
    EXPECT_EQ(edit.GetCursorAlpha(), before - (100 * 255 / 1000 + 1));
}

// The numeric box bound to a value, limits 1..500 unless a case says.
class NumericEditBoxTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        SetEditKeyboard(&keys);
        // The value is bound before the limits are set, and the tests read the result from it and
        // not from the box.
        box.SetValue(&value);
        box.m_minimum = 1;
        box.SetMaximum(500);
    }
    void TearDown() override {
        SetEditKeyboard(nullptr);
        CKestrelEditBox::s_hasFocus = false;
        ControlsTest::TearDown();
    }
    // Starts an edit of `text` with the cursor at the end.
    void Start(const std::string& text) {
        // The text goes in before the focus is taken, so that it is what Escape brings back. The
        // flag is cleared last, so that afterwards it tells of the keys alone.
        box.SetText(text);
        box.SetKeyFocus();
        box.m_changed = false;
    }
    void Type(const std::string& text) {
        for (char c : text) {
            keys.chars[0x1000 + static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
            box.OnKeyDown(0x1000 + static_cast<unsigned char>(c), 1, 0);
        }
    }
    void Held(int key) {
        // The set is replaced and emptied again around the event, so a held key acts once and
        // cannot affect the digits typed next.
        keys.held = {key};
        box.OnKeyDown(0x7777, 1, 0);
        keys.held.clear();
    }
    FakeKeyboard keys;
    // Declared before the box and therefore destroyed after it, so the box's pointer stays valid
    // for its whole life.
    CListValue value;
    CNumericEditBox box;
};

TEST_F(NumericEditBoxTest, KeepsItsNumberWithinTheLimitsWhileTyping) {
    Start("12");
    // The limits are applied after each key. From 12, a 5 gives 125 and a 0 gives 1250, which is
    // cut to 500. Backspace then leaves 50 and 5, and removing the last digit leaves 0, which is
    // raised to the minimum of 1.
    struct Step {
        int key; // a digit character, or a virtual key
        const char* text;
    } steps[] = {{'5', "125"}, {'0', "500"}, {kEditKeyBack, "50"}, {kEditKeyBack, "5"}, {kEditKeyBack, "1"}};
    for (const Step& s : steps) {
        if (s.key >= '0' && s.key <= '9') Type(std::string(1, char(s.key)));
        else box.OnKeyDown(s.key, 1, 0);
        EXPECT_EQ(value.GetText(), s.text);
        EXPECT_EQ(box.m_value, std::atoi(s.text));
        // The cursor must end behind the last digit even when the limit has replaced the whole
        // text, as when 1250 becomes 500.
        EXPECT_EQ(box.GetCursorIndex(), int(std::string(s.text).size()));
    }
    EXPECT_TRUE(box.m_changed);

    // Deleting the only digit shows 0, then the minimum.
    box.m_minimum = 5;
    Start("7");
    box.OnKeyDown(kEditKeyBack, 1, 0);
    EXPECT_EQ(value.GetText(), "5");
    box.m_minimum = 0;
    Start("7");
    // Delete works to the right of the cursor, so the cursor has to go to the start to reach the
    // digit. With a minimum of 0 the zero then stays.
    Held(kEditKeyHome);
    box.OnKeyDown(kEditKeyDelete, 1, 0);
    EXPECT_EQ(value.GetText(), "0");
    EXPECT_EQ(box.m_value, 0);
}

TEST_F(NumericEditBoxTest, ALeadingZeroGoesAndOnlyDigitsGoIn) {
    box.m_minimum = 0;
    Start("0");
    // A lone zero before the cursor is replaced, so 07 becomes 7. In the next case the 7 goes in
    // front of it, and the zero is then a real digit of 70.
    Type("7");
    EXPECT_EQ(value.GetText(), "7");
    Start("0");
    Held(kEditKeyHome);
    Type("7");
    EXPECT_EQ(value.GetText(), "70");
    EXPECT_EQ(box.m_value, 70);

    Start("12");
    // A minus sign is refused like any letter, so a negative number cannot be typed.
    Type("a-\xF1 ");
    EXPECT_EQ(value.GetText(), "12");
    EXPECT_TRUE(box.m_changed); // every handled key sets it

    // A row of digits longer than an int reads is the maximum, not a wrap.
    box.SetMaximum(INT_MAX);
    Start("9");
    // The tenth nine passes INT_MAX and the text becomes 2147483647. Each further nine makes an
    // even longer number, 21474836479, which is cut to the same maximum.
    Type("99999999999");
    EXPECT_EQ(box.m_value, INT_MAX);
    EXPECT_EQ(value.GetText(), std::to_string(INT_MAX));
}

TEST_F(NumericEditBoxTest, EscapeAndLeavingTheBox) {
    // Text set from outside keeps its zeros during the edit, and a typed digit is simply added:
    // 0075. Escape restores the text as it was, and leaving the box is what rewrites it from the
    // number as 7.
    Start("007");
    Type("5");
    EXPECT_EQ(value.GetText(), "0075");
    box.OnKeyDown(kEditKeyEscape, 1, 0);
    EXPECT_EQ(value.GetText(), "007");
    EXPECT_TRUE(box.HasKeyFocus()); // unlike the plain edit box
    EXPECT_EQ(box.m_value, 7);
    box.ClearKeyFocus();
    EXPECT_EQ(value.GetText(), "7");
    EXPECT_FALSE(CKestrelEditBox::s_hasFocus);
    // Return leaves the box the same way.
    Start("0042");
    // Return gives up the focus, and the text is tidied on the way out, from 0042 to 42.
    Held(kEditKeyReturn);
    EXPECT_FALSE(box.HasKeyFocus());
    EXPECT_EQ(value.GetText(), "42");
    // Without the focus keys do nothing.
    Type("1");
    EXPECT_EQ(value.GetText(), "42");
}

TEST_F(NumericEditBoxTest, SetValueKeepsTheLimits) {
    // The order of the cases matters. m_changed is set when the number after limiting differs from
    // the one before, and the results run 500, 1, 250, 1. With -7 directly after 0 the number
    // would stay 1 and the flag would not be set.
    struct Case {
        int set;
        const char* text;
    } cases[] = {{900, "500"}, {0, "1"}, {250, "250"}, {-7, "1"}};
    for (const Case& c : cases) {
        box.m_changed = false;
        box.SetValue(c.set);
        EXPECT_EQ(value.GetText(), c.text) << c.set;
        EXPECT_EQ(box.m_value, std::atoi(c.text));
        EXPECT_TRUE(box.m_changed) << c.set;
        box.m_changed = false;
        // The comparison uses the limited number: 900 becomes 500 again, which the box already
        // holds.
        box.SetValue(c.set); // the same value again
        EXPECT_FALSE(box.m_changed) << c.set;
    }
    // Reset also drops the limits, so a box that is used again needs its maximum set anew.
    box.Reset();
    EXPECT_EQ(box.m_value, -1);
    EXPECT_EQ(box.m_maximum, 0);
    EXPECT_FALSE(box.m_changed);
}

// --- List box, combo box, state switch ------------------------------------------------

// Lists of rows ten pixels high: 4 and 6 hold eight rows, 5 has a scroll
// bar, 6 rows of no height, 7 a scroll bar of a damaged width.
class ListControlsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // HeaderHeight is the height of a row, so 80 / 10 = 8 rows fit. Button9 and Background 99
        // cannot be loaded and give ComboBox5 and ComboBox6 one part that fails, a different one
        // for each.
        dir.Write("lists.ini", "[ListBox4]\nHeaderHeight = 10\nSize = 300 80\nFGColor = 0xFF101010\nHLColor = 0xFFE0E0E0\n"
                               "[ListBox5]\nHeaderHeight = 10\nSize = 200 80\nScroll = yes\nScrollWidth = 12\n"
                               "FGColor = 0xFF101010\nHLColor = 0xFFE0E0E0\n"
                               "[ListBox6]\nHeaderHeight = 0\nSize = 100 50\n"
                               "[ListBox7]\nSize = 300 80\nScroll = true\nScrollWidth = -20\n"
                               "[Button9]\nMotion = 99\n"
                               "[ComboBox4]\nSize = 200 80\nListFile = lists.ini\nListID = 5\nButtonID = 15020\n"
                               "Background = 15020\nFontID = 1\nTextColor = 0xFF2E1C10\n"
                               "[ComboBox5]\nSize = 200 80\nListFile = \"lists.ini\"\nListID = 5\nBtnFile = lists.ini\n"
                               "ButtonID = 9\nBackground = 15020\nFontID = 9\n"
                               "[ComboBox6]\nSize = 200 80\nListFile = lists.ini\nListID = 5\nButtonID = 15020\n"
                               "Background = 99\n");
    }

public:
    // Public because the lambdas in the case table call it through a ListControlsTest reference,
    // and a derived test class may not reach protected members that way.
    CListValue* Value(const std::string& text, int number = 0) {
        CListValue& v = values.emplace_back();
        v.SetText(text);
        v.SetInt(number);
        return &v;
    }
    // A loaded list of one column and rows "r0", "r1", ... numbered alike.
    void Fill(CKestrelListBox& list, int section, int rows) {
        // A failed assertion here leaves Fill but not the test that called it, so the caller goes
        // on with an unfilled list.
        ASSERT_TRUE(list.Load("lists.ini", section));
        // A width of -1 gives the column all the room there is, which is 300 in section 4.
        list.AddColumn(nullptr, -1, -1);
        for (int r = 0; r < rows; ++r) list.AddRow(Value("r" + std::to_string(r), r));
    }
    static std::vector<std::string> Texts(const CKestrelListBox& list, int column = 0) {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetRowCount(); ++r) out.push_back(list.GetCellText(r, column));
        return out;
    }
    // A press and a release at a point.
    template <class T>
    static void Click(T& control, int x, int y) {
        // The control is a template parameter because lists and combo boxes are clicked in the
        // same way, each in its own coordinates.
        control.HandleMouseEvent(Point3{x, y, 0}, kMouseLeftDown);
        control.HandleMouseEvent(Point3{x, y, 0}, kMouseLeftUp);
    }
    // The lists keep pointers to these values. A deque leaves its elements in place when it grows
    // at the end, where a vector could move them and leave the pointers dangling.
    std::deque<CListValue> values;
};

TEST_F(ListControlsTest, ListBoxCases) {
    using Words = std::vector<std::string>;
    // One table row is a name for failure messages, the number of rows to start with and the
    // checks to run. The fixture is passed along so that a check can make further values.
    struct Case {
        const char* name;
        int rows;
        std::function<void(CKestrelListBox&, ListControlsTest&)> check;
    } cases[] = {
        {"selecting past either end takes the nearest row", 3,
         [](CKestrelListBox& l, ListControlsTest&) {
             l.SelectRow(5);
             EXPECT_EQ(l.GetSelectedRow(), 2);
             EXPECT_EQ(l.GetRowTextColor(2), 0xFFE0E0E0u);
             l.SelectRow(-3);
             EXPECT_EQ(l.GetSelectedRow(), 0);
             EXPECT_EQ(l.GetRowTextColor(2), 0xFF101010u) << "the old row gets its colour back";
         }},
        {"column 0 removes the row, another column only the cell", 3,
         [](CKestrelListBox& l, ListControlsTest& t) {
             l.AddColumn(nullptr, -1, 100);
             for (int r = 0; r < 3; ++r) ASSERT_EQ(l.SetCell(r, 1, t.Value("c" + std::to_string(r))), r);
             EXPECT_TRUE(l.RemoveRow(1, 0));
             EXPECT_EQ(Texts(l), (Words{"r0", "r2"}));
             // The cells of a row move together: c2 has come up to row 1 with r2.
             EXPECT_EQ(l.GetCellText(1, 1), "c2");
             EXPECT_TRUE(l.RemoveRow(0, 1));
             EXPECT_EQ(l.GetRowCount(), 2);
             // The row stays with a gap in it, so GetCell can give null for a valid position.
             EXPECT_EQ(l.GetCell(0, 1), nullptr);
             EXPECT_EQ(l.GetCellText(0, 0), "r0");
         }},
        {"sorting from row 2 keeps rows 0 and 1 and selects row 0", 0,
         [](CKestrelListBox& l, ListControlsTest& t) {
             for (const char* w : {"e", "d", "c", "b", "a"}) l.AddRow(t.Value(w));
             l.SelectRow(3);
             // The result is the number of rows sorted, 5 - 2 = 3. The selected b is at row 3 both
             // before and after, so its plain colour there shows that the highlight was really
             // taken off and not just covered by another row.
             EXPECT_EQ(l.Sort(0, CKestrelListBox::CompareText, 2), 3);
             EXPECT_EQ(Texts(l), (Words{"e", "d", "a", "b", "c"}));
             EXPECT_EQ(l.GetSelectedRow(), 0);
             EXPECT_EQ(l.GetRowTextColor(0), 0xFFE0E0E0u);
             EXPECT_EQ(l.GetRowTextColor(3), 0xFF101010u) << "the highlight went with its row";
             // Starting at row 5 of five leaves nothing to sort, and the result is 0.
             EXPECT_EQ(l.Sort(0, CKestrelListBox::CompareTextDescending, 5), 0);
             EXPECT_EQ(l.Sort(0, CKestrelListBox::CompareIDDescending), 5);
         }},
        {"twenty rows, eight fit: scrolled to 15 shows 12 to 19", 20,
         [](CKestrelListBox& l, ListControlsTest&) {
             EXPECT_EQ(l.RowsThatFit(), 8);
             // The first row shown is limited so that the last page stays full: 20 - 8 = 12,
             // whatever larger number is asked for.
             l.ScrollTo(15);
             EXPECT_EQ(l.GetFirstVisibleRow(), 12);
             EXPECT_EQ(l.GetLastVisibleRow(), 19);
             // Reading the flag clears it, so a scroll is reported to one caller once.
             EXPECT_TRUE(l.TakeScrolled());
             EXPECT_FALSE(l.TakeScrolled());
             EXPECT_FALSE(l.GetCell(11, 0)->IsVisible());
             EXPECT_TRUE(l.GetCell(12, 0)->IsVisible());
             EXPECT_EQ(l.GetCell(12, 0)->GetY(), 0);
             // Positions count from the first row shown: (19 - 12) * 10 = 70.
             EXPECT_EQ(l.GetCell(19, 0)->GetY(), 70);
         }},
        {"cell colours are refused while the selection shows", 3,
         [](CKestrelListBox& l, ListControlsTest&) {
             // The selection draws rows in its own two colours, so a cell's colour can be set only
             // once the selection is hidden.
             EXPECT_FALSE(l.SetCellTextColor(1, 0, 0xFF00FF00));
             EXPECT_EQ(l.GetRowTextColor(1), 0xFF101010u);
             EXPECT_TRUE(l.ShowSelection(false));
             EXPECT_TRUE(l.SetCellTextColor(1, 0, 0xFF00FF00));
             EXPECT_EQ(l.GetRowTextColor(1), 0xFF00FF00u);
         }},
        {"a wider column takes its room from the others alike", 0,
         [](CKestrelListBox& l, ListControlsTest&) {
             l.AddColumn(nullptr, -1, 100);
             l.AddColumn(nullptr, -1, 100);
             // Setting the size shares the width out again. The assertion makes sure that the
             // columns start at 300 / 3 = 100 each, which the numbers below rest on.
             l.SetSize3(Point3{300, 80, 0});
             ASSERT_EQ(l.GetColumnWidth(0), 100);
             // Column 0 gains 100, and the other two give up 50 each, so the sum stays 300.
             EXPECT_EQ(l.SetColumn(0, nullptr, -1, 200), 0);
             EXPECT_EQ(l.GetColumnWidth(0), 200);
             EXPECT_EQ(l.GetColumnWidth(1), 50);
             EXPECT_EQ(l.GetColumnWidth(2), 50);
             l.AddRow(nullptr);
             l.SetCell(0, 2, nullptr);
             // Column 2 starts at 200 + 50 = 250. The cell is one pixel narrower than its column.
             EXPECT_EQ(l.GetCell(0, 2)->GetX(), 250);
             EXPECT_EQ(l.GetCell(0, 2)->GetWidth(), 49);
         }},
        {"cell frames: top line on the first row shown, bottom on the last", 20,
         [](CKestrelListBox& l, ListControlsTest& t) {
             ASSERT_TRUE(l.SetListType(1));
             // The frame word differs by place: 0x0100 is the line at the top and 0x2000 the one
             // at the bottom, and a row in the middle has neither.
             EXPECT_EQ(l.GetCell(0, 0)->GetDecoration(), 0x0121u);
             EXPECT_EQ(l.GetCell(3, 0)->GetDecoration(), 0x0021u);
             EXPECT_EQ(l.GetCell(7, 0)->GetDecoration(), 0x2021u);
             // Scrolling has to hand the two lines on to the rows that are now first and last, or
             // they would move off with the old ones.
             l.ScrollTo(15);
             EXPECT_EQ(l.GetCell(12, 0)->GetDecoration(), 0x0121u);
             EXPECT_EQ(l.GetCell(19, 0)->GetDecoration(), 0x2021u);
             ASSERT_TRUE(l.SetListType(2));
             EXPECT_EQ(l.GetCell(12, 0)->GetDecoration(), 0x0111u);
             ASSERT_TRUE(l.SetListType(127));
             // With this type even a row in the middle has both lines.
             EXPECT_EQ(l.GetCell(14, 0)->GetDecoration(), 0x2121u);
             EXPECT_FALSE(l.SetListType(3));
             EXPECT_EQ(l.GetListType(), 127);
             // A refused decoration type must leave everything as it was, which the row count and
             // the frame word below confirm.
             EXPECT_EQ(l.SetCell(0, 0, t.Value("x"), 3), -1);
             EXPECT_EQ(l.SetCellValue(4, 0, nullptr, 3), -1);
             EXPECT_EQ(l.GetRowCount(), 20);
             EXPECT_EQ(l.GetCell(14, 0)->GetDecoration(), 0x2121u);
         }},
        {"bad rows, columns and types are refused, never read", 3,
         [](CKestrelListBox& l, ListControlsTest& t) {
             EXPECT_EQ(l.SetCell(3, 1, t.Value("x")), -1);
             EXPECT_EQ(l.SetCell(-1, 0, t.Value("x")), -1);
             EXPECT_EQ(l.SetCell(0, 4, t.Value("x")), -1);
             // After this append there are four rows, so index 4 in the calls below is the first
             // one past the end.
             EXPECT_EQ(l.SetCell(9, 0, t.Value("r3")), 3) << "column 0 past the end appends";
             EXPECT_EQ(l.SetCellValue(9, 0, nullptr), -1);
             EXPECT_EQ(l.SetColumn(4, nullptr, -1, 10), -1);
             EXPECT_FALSE(l.RemoveColumn(4, true));
             EXPECT_FALSE(l.RemoveRow(4, 0));
             EXPECT_FALSE(l.RemoveRow(0, 4));
             EXPECT_FALSE(l.SetRowTextColor(4, 0xFF00FF00));
             EXPECT_EQ(l.GetCellBackgroundColor(9, 9), CKestrelListBox::kNoColor);
             EXPECT_EQ(l.GetCellID(9, 0), 0u);
             EXPECT_EQ(l.Sort(3, CKestrelListBox::CompareText), 0);
             // A null comparison is refused like a missing column, with 0 rows sorted.
             EXPECT_EQ(l.Sort(0, nullptr), 0);
             EXPECT_FALSE(l.SetHeaderType(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a list of its own, so that columns, sorting and list types do not leak
        // into the next.
        CKestrelListBox list;
        Fill(list, 4, c.rows);
        c.check(list, *this);
    }
}

TEST_F(ListControlsTest, ListBoxLoadsDefaultsForAMissingSection) {
    CKestrelListBox list;
    // A missing section is no failure. The list takes the number as its tag and becomes visible,
    // but its width is 0 until someone sizes it.
    EXPECT_TRUE(list.Load("lists.ini", 40));
    EXPECT_EQ(list.GetTag(), 40);
    EXPECT_TRUE(list.IsVisible());
    EXPECT_EQ(list.GetTextColor(), 2u);
    EXPECT_EQ(list.GetHighlightColor(), 1u);
    EXPECT_EQ(list.GetRowHeight(), 10);
    EXPECT_FALSE(list.IsScrollBarShown());
    EXPECT_EQ(list.GetWidth(), 0);
    EXPECT_EQ(list.GetLineColor(0), 0xB2000000u);

    CKestrelListBox standard;
    ASSERT_TRUE(standard.Load("", -1)); // ListBox0 of the standard script
    EXPECT_TRUE(standard.IsScrollBarShown());
    EXPECT_GT(standard.GetWidth(), 0);
    EXPECT_EQ(standard.GetListType(), 1);
}

TEST_F(ListControlsTest, ListBoxArithmeticWithoutDivisionByZero) {
    // Rows of no height: none fits, nothing scrolls past the rows.
    CKestrelListBox flat;
    Fill(flat, 6, 3);
    EXPECT_EQ(flat.RowsThatFit(), 0);
    flat.ScrollTo(2);
    EXPECT_EQ(flat.GetFirstVisibleRow(), 2);
    EXPECT_FALSE(flat.GetCell(2, 0)->IsVisible());

    // Sizing a list without columns.
    CKestrelListBox empty;
    ASSERT_TRUE(empty.Load("lists.ini", 4));
    // Sharing the width among columns must cope with there being none.
    EXPECT_TRUE(empty.SetSize3(Point3{120, 40, 0}));
    EXPECT_EQ(empty.GetColumnCount(), 0);

    // One column and a damaged scroll bar width: no other column to take
    // the deficit from.
    CKestrelListBox lone;
    ASSERT_TRUE(lone.Load("lists.ini", 7));
    EXPECT_EQ(lone.AddColumn(nullptr, -1, -1), 0);
    // The bar's width is subtracted from the list's, so the damaged value makes the column wider:
    // 300 - (-20) = 320.
    EXPECT_EQ(lone.GetColumnWidth(0), 320);

    // The removed column spanned the whole width: the rest share it.
    CKestrelListBox spread;
    Fill(spread, 4, 2);
    ASSERT_EQ(spread.GetColumnWidth(0), 300);
    // The new column has no width, while the one to be removed holds all 300. A share worked out
    // from the width that is left would divide by 300 - 300 = 0, yet the remaining column has to
    // end up with the full 300.
    spread.AddColumn(nullptr, -1, 0);
    ASSERT_TRUE(spread.RemoveColumn(0, true));
    EXPECT_EQ(spread.GetColumnWidth(0), 300);
    EXPECT_EQ(spread.GetRowCount(), 2);
}

TEST_F(ListControlsTest, ClearedListTouchesNoMissingRow) {
    CKestrelListBox list;
    Fill(list, 4, 3);
    list.SelectRow(1);
    // Clear removes the columns as well as the rows, so a column has to be added again before the
    // list can be filled.
    list.Clear();
    EXPECT_EQ(list.GetSelectedRow(), 0) << "row 0 counts as selected";
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_FALSE(list.SetRowTextColor(0, 0xFF00FF00));
    // With no row to ask, the getter answers with the list's own text colour.
    EXPECT_EQ(list.GetRowTextColor(0), 0xFF101010u);
    // The calls from here to the mouse release have no expectations. They show that selecting, key
    // and mouse handling get along with a selected row 0 that does not exist.
    list.SelectRow(4);
    list.ShowSelection(false);
    list.ShowSelection(true);
    g_KeyState[kVkDown] = kKeyPressed;
    list.OnKeyDown(kVkDown, 1, 0);
    list.HandleMouseEvent(Point3{5, 5, 0}, kMouseLeftUp);
    // Rows come back and the list works as before.
    list.AddColumn(nullptr, -1, -1);
    list.AddRow(Value("a"));
    list.AddRow(Value("b"));
    list.SelectRow(1);
    EXPECT_EQ(list.GetRowTextColor(1), 0xFFE0E0E0u);
    EXPECT_EQ(list.GetRowTextColor(0), 0xFF101010u);
}

TEST_F(ListControlsTest, SortKeepsTheOrderOfEqualRows) {
    CKestrelListBox list;
    Fill(list, 4, 40);
    list.AddColumn(nullptr, -1, 100);
    // Every third row is an x with number 1 and the others are y with number 2, so both the text
    // and the number sort into two large groups of equal rows.
    for (int r = 0; r < 40; ++r) list.SetCell(r, 1, Value(r % 3 == 0 ? "x" : "y", r % 3 == 0 ? 1 : 2));
    ASSERT_EQ(list.Sort(1, CKestrelListBox::CompareText), 40);
    std::vector<std::string> expected;
    // The expected order is built in two passes, first the x rows and then the y rows, each in the
    // original order. An unstable sort of 40 rows would very likely mix them.
    for (int pass : {0, 1})
        for (int r = 0; r < 40; ++r)
            if ((r % 3 == 0) == (pass == 0)) expected.push_back("r" + std::to_string(r));
    EXPECT_EQ(Texts(list), expected);
    ASSERT_EQ(list.Sort(1, CKestrelListBox::CompareIDDescending), 40);
    // Descending numbers bring the y rows to the front. The first of them is r1, and the last of
    // the x rows, r39, closes the list.
    EXPECT_EQ(list.GetCellText(0, 0), "r1");
    EXPECT_EQ(list.GetCellText(39, 0), "r39");
}

TEST_F(ListControlsTest, ListBoxMouseAndKeys) {
    CKestrelListBox list;
    Fill(list, 5, 20);
    ASSERT_TRUE(list.IsScrollBarShown());

    // A click on a cell selects its row, and says so once.
    Click(list, 20, 35);
    // Rows are 10 high and the list is not scrolled, so y 35 falls in row 35 / 10 = 3.
    EXPECT_EQ(list.GetSelectedRow(), 3);
    EXPECT_TRUE(list.TakeSelectionChanged());
    EXPECT_FALSE(list.TakeSelectionChanged());

    // Dragging the thumb moves the rows; the selection stays.
    const Point3 bar = list.GetScrollBar().GetThumbPos();
    // The bar is 12 wide and ends one pixel before the right edge of 200. Adding half its width
    // gives x 193, the middle of the bar.
    const int x = 200 - 12 - 1 + 6;
    // The first press takes hold of the thumb. The next ones, further down, count as the same held
    // button and drag it.
    list.HandleMouseEvent(Point3{x, bar.y + 5, 0}, kMouseLeftDown);
    list.HandleMouseEvent(Point3{x, bar.y + 45, 0}, kMouseLeftDown);
    list.HandleMouseEvent(Point3{x - 40, bar.y + 65, 0}, kMouseLeftDown); // off the bar, still held
    list.HandleMouseEvent(Point3{x - 40, bar.y + 65, 0}, kMouseLeftUp);
    EXPECT_GT(list.GetFirstVisibleRow(), 0);
    EXPECT_EQ(list.GetFirstVisibleRow(), list.GetScrollPosition());
    EXPECT_TRUE(list.TakeScrolled());
    EXPECT_FALSE(list.TakeSelectionChanged()) << "a drag selects nothing";
    EXPECT_EQ(list.GetSelectedRow(), 3);
    EXPECT_FALSE(list.IsDraggingBar());

    // Down and Up move the selection and take the key's mark.
    g_KeyState[kVkDown] = kKeyPressed;
    list.OnKeyDown(kVkDown, 1, 0);
    EXPECT_EQ(list.GetSelectedRow(), 4);
    EXPECT_EQ(g_KeyState[kVkDown], 0);
    g_KeyState[kVkUp] = kKeyPressed;
    list.OnKeyDown(kVkUp, 1, 0);
    // The first call took the mark, so this second one does nothing and the selection moves from 4
    // to 3, not to 2.
    list.OnKeyDown(kVkUp, 1, 0);
    EXPECT_EQ(list.GetSelectedRow(), 3);
    EXPECT_TRUE(list.TakeSelectionChanged());
}

TEST_F(ListControlsTest, ComboBoxItemsAndLook) {
    CKestrelComboBox combo;
    ASSERT_TRUE(combo.Load("lists.ini", 4));
    EXPECT_TRUE(combo.IsVisible());
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_EQ(combo.GetFontIndex(), 1);
    EXPECT_EQ(combo.GetTextColor(), 0xFF2E1C10u);
    EXPECT_EQ(combo.GetItem(0), nullptr);
    EXPECT_EQ(combo.GetItem(3), nullptr);

    // The first name is split because b and e are hex digits and would be read as part of the
    // escape.
    for (const char* w : {"L\xFC" "beck", "Bergen", "Visby"}) {
        // The value dies at the end of each round, so the combo box has to keep a copy. The
        // lookups below would otherwise read destroyed values.
        CListValue v;
        v.SetText(w);
        combo.AddItem(v);
    }
    // An index past the end gives the last item, while a negative one gives null. With no items at
    // all, null comes back for any index tried.
    ASSERT_NE(combo.GetItem(7), nullptr);
    EXPECT_EQ(combo.GetItem(7)->GetText(), "Visby");
    EXPECT_EQ(combo.GetItem(-1), nullptr);
    EXPECT_EQ(combo.FindItem("Bergen"), 1);
    EXPECT_EQ(combo.FindItem("Riga"), -1);
    EXPECT_EQ(combo.GetRowCount(), 3);
    EXPECT_EQ(combo.SelectItem(3), -1);
    EXPECT_EQ(combo.SelectItem(1), 1);
    EXPECT_EQ(combo.GetChosenItem(), 1);
    EXPECT_EQ(combo.GetSelectedRow(), 1);
    CListValue riga;
    riga.SetText("Riga");
    EXPECT_EQ(combo.SetItem(3, riga), -1);
    // Inserting at 0 moves Bergen from 1 to 2. The chosen index and the selected row have to move
    // along, or the box would show Lübeck.
    EXPECT_EQ(combo.InsertItem(0, riga), 0);
    EXPECT_EQ(combo.GetChosenItem(), 2) << "the chosen item stays Bergen";
    EXPECT_EQ(combo.GetSelectedRow(), 2);

    // Closed, the box shows the chosen item in its font and colour.
    rdx_SetRenderDest(kRdxBackBuffer);
    {
        test::DrawnTextRecorder drawn;
        combo.Draw(kRdxBackBuffer);
        ASSERT_EQ(drawn.texts.size(), 1u);
        EXPECT_EQ(drawn.texts[0].text, "Bergen");
        EXPECT_EQ(drawn.texts[0].colour, 0xFF2E1C10u);
    }

    // The button on its side, the list under the picture; both follow.
    auto buttonAt = [&combo] {
        Point3 p;
        combo.GetButton().GetPos3(p);
        return p;
    };
    // The button sits near the right side at first. Changing sides moves it along x alone, from
    // 138 to 2.
    EXPECT_EQ(buttonAt(), (Point3{138, 2, 0}));
    combo.SetButtonLeft(true);
    EXPECT_EQ(buttonAt(), (Point3{2, 2, 0}));
    Point3 listPos;
    combo.GetList().GetPos3(listPos);
    EXPECT_EQ(listPos.y, 24);
    // The list has a frame of its own, and placing or sizing the list must carry the frame along.
    combo.GetList().SetPos3(Point3{5, 30, 0});
    combo.GetList().SetSize3(Point3{90, 40, 0});
    Point3 framePos, frameSize;
    combo.GetList().GetFrame().GetPos3(framePos);
    combo.GetList().GetFrame().GetSize3(frameSize);
    EXPECT_EQ(framePos, (Point3{5, 30, 0}));
    EXPECT_EQ(frameSize, (Point3{90, 40, 0}));

    combo.ClearItems();
    EXPECT_EQ(combo.GetItemCount(), 0);
    EXPECT_EQ(combo.GetChosenItem(), -1);
    EXPECT_EQ(combo.GetItem(0), nullptr);
}

TEST_F(ListControlsTest, ComboBoxOpensChoosesAndCloses) {
    CKestrelComboBox combo;
    ASSERT_TRUE(combo.Load("lists.ini", 4));
    // Twelve rows of 10 are more than the eight that fit into 80, so the list can scroll, which
    // the bar test below needs.
    for (int i = 0; i < 12; ++i) {
        CListValue v;
        v.SetText("Item " + std::to_string(i));
        combo.AddItem(v);
    }
    combo.SetKeyFocus();
    // The point lies just inside the button, whose corner is at 138, 2 in this section.
    const int buttonX = 140, buttonY = 5;

    // A release on the button while the box is dragged opens nothing.
    combo.SetDragging(true);
    Click(combo, buttonX, buttonY);
    EXPECT_FALSE(combo.IsOpen());
    combo.SetDragging(false);

    Click(combo, buttonX, buttonY);
    ASSERT_TRUE(combo.IsOpen());
    // The open box reaches over its list, 24 for the box itself and 80 for the list, so that
    // clicks on the rows arrive here too.
    EXPECT_EQ(combo.GetHeight(), 24 + 80);

    // The list's scroll bar scrolls without closing the list.
    const int barX = 200 - 12 - 1 + 6, listTop = 24;
    // A click near the lower end of the bar, well below the thumb at the top, scrolls down.
    Click(combo, barX, listTop + 70);
    EXPECT_TRUE(combo.IsOpen());
    EXPECT_GT(combo.GetList().GetFirstVisibleRow(), 0);

    // Choosing a row closes the list and shows that row's item.
    const int first = combo.GetList().GetFirstVisibleRow();
    // The point is in the third row shown, 25 / 10 = 2 counted from 0, so the item expected is two
    // after the first visible one and not item 2.
    Click(combo, 40, listTop + 2 * 10 + 5);
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_EQ(combo.GetChosenItem(), first + 2);
    EXPECT_EQ(combo.GetSelectedRow(), first + 2);
    rdx_SetRenderDest(kRdxBackBuffer);
    test::DrawnTextRecorder drawn;
    combo.Draw(kRdxBackBuffer);
    ASSERT_EQ(drawn.texts.size(), 1u);
    EXPECT_EQ(drawn.texts[0].text, "Item " + std::to_string(first + 2));

    // Losing the focus closes an open list.
    Click(combo, buttonX, buttonY);
    ASSERT_TRUE(combo.IsOpen());
    combo.ClearKeyFocus();
    EXPECT_FALSE(combo.IsOpen());
}

TEST_F(ListControlsTest, ComboBoxWithAPartMissingStaysHidden) {
    struct Case {
        int section;
        bool visible;
    } cases[] = {{4, true}, {5, false}, {6, false}};
    for (const Case& c : cases) {
        CKestrelComboBox combo;
        // Load reports success even when a part could not be loaded. The failure shows in the box
        // staying hidden, so callers have to look at IsVisible.
        EXPECT_TRUE(combo.Load("lists.ini", c.section));
        EXPECT_EQ(combo.IsVisible(), c.visible) << c.section;
        EXPECT_FALSE(combo.IsOpen());
        if (c.section == 5) {
            EXPECT_EQ(combo.GetFontIndex(), 5) << "font 9 is the last of the six";
        }
    }
    CKestrelComboBox standard;
    ASSERT_TRUE(standard.Load("", -1));
    EXPECT_TRUE(standard.IsVisible());
}

TEST_F(ListControlsTest, StateSwitchSteps) {
    CKestrelStateSwitch sw;
    ASSERT_TRUE(sw.Load("", -1)); // State0: three dial pictures, no states
    EXPECT_EQ(sw.GetPictureCount(), 3);
    EXPECT_EQ(sw.GetStateCount(), 0);
    EXPECT_EQ(sw.GetValue(), 0);
    sw.HandleMouseEvent(Point3{}, kMouseLeftUp);
    EXPECT_EQ(sw.GetCurrentState(), -1) << "no state to step to";

    // Value 0 is refused because GetValue returns it when there is no current state.
    EXPECT_EQ(sw.AddState(15030, 0), -1);
    EXPECT_EQ(sw.AddState(15030, 10), 0);
    EXPECT_EQ(sw.AddState(15031, 20), 1);
    EXPECT_EQ(sw.AddState(15032, 30), 2);
    // A state may have a picture that does not exist. It is still added and counts as a state,
    // with picture index -1.
    EXPECT_EQ(sw.AddState(99, 40), 3);
    EXPECT_EQ(sw.GetStatePicture(3), -1);
    // States are removed by value, not by index: 40 finds the state at index 3, and selecting
    // index 3 then fails.
    EXPECT_EQ(sw.RemoveState(40), 3);
    EXPECT_FALSE(sw.SetCurrentState(3));
    EXPECT_TRUE(sw.SetCurrentState(2));
    EXPECT_EQ(sw.GetValue(), 30);

    // Releases step through the three states and wrap at both ends. Without the focus nothing
    // moves; with it the left button goes 2 to 0 and the right button 0 to 2 and on to 1. A press
    // alone does nothing.
    struct Step {
        int event;
        bool focus;
        int state;
    } steps[] = {{kMouseLeftUp, false, 2}, {kMouseRightUp, false, 2}, {kMouseLeftUp, true, 0},
                 {kMouseRightUp, true, 2}, {kMouseRightUp, true, 1},  {kMouseLeftDown, true, 1}};
    for (const Step& s : steps) {
        if (s.focus) sw.SetKeyFocus();
        else sw.ClearKeyFocus();
        sw.HandleMouseEvent(Point3{}, s.event);
        EXPECT_EQ(sw.GetCurrentState(), s.state) << s.event << " focus " << s.focus;
    }
    // Space steps forward like the left button, from 1 to 2, and uses up the key's mark.
    g_KeyState[kVkSpace] = kKeyPressed;
    sw.OnKeyDown(kVkSpace, 1, 0);
    EXPECT_EQ(sw.GetCurrentState(), 2);
    EXPECT_EQ(g_KeyState[kVkSpace], 0);
    sw.OnKeyDown(kVkSpace, 1, 0);
    EXPECT_EQ(sw.GetCurrentState(), 2) << "the mark was taken";

    // Removing a picture: its states show none, later ones keep theirs.
    EXPECT_EQ(sw.RemovePicture(15031), 1);
    EXPECT_EQ(sw.RemovePicture(15031), -1);
    EXPECT_EQ(sw.GetStatePicture(0), 0);
    EXPECT_EQ(sw.GetStatePicture(1), -1);
    // The third picture has moved down from index 2 to 1, and the state that shows it was changed
    // to match.
    EXPECT_EQ(sw.GetStatePicture(2), 1);
    EXPECT_EQ(sw.GetPicture(1)->GetTag(), 15032);
}

TEST_F(ListControlsTest, StateSwitchSetUpFromARecord) {
    const std::string files[] = {"./scripts/default.ini", "./scripts/default.ini", "./scripts/default.ini"};
    const int sections[] = {0, 1, 15032};
    // The records are all zero, so the values 1, 2 and 3 found below come from the position in the
    // list and not from the contents.
    int records[3] = {};
    const void* states[] = {&records[0], &records[1], &records[2]};
    StateSwitchSetup setup;
    setup.tag = 7;
    setup.size = {24, 24, 0};
    setup.offset = {10, 12, 0};
    setup.frameWord = 0x2121;
    setup.count = 3;
    setup.files = files;
    setup.sections = sections;
    setup.states = states;
    CKestrelStateSwitch sw;
    sw.Setup(setup);
    EXPECT_EQ(sw.GetTag(), 7);
    EXPECT_EQ(sw.GetOffsetX(), 10);
    EXPECT_EQ(sw.GetFrameWord(), 0x2121);
    ASSERT_EQ(sw.GetStateCount(), 3) << "the first entry, index 0, does not stop the set-up";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sw.FindState(i + 1), i) << "values count from 1";
    // A picture that cannot be loaded keeps its place as an empty one. The count stays 3 and the
    // third state still finds its picture at index 2.
    EXPECT_EQ(sw.GetPictureCount(), 3);
    EXPECT_EQ(sw.GetPicture(1), nullptr) << "ANIM1 is no picture of the standard script";
    EXPECT_TRUE(sw.IsVisible());

    // The other lists and the count of 3 stay set, so the missing one alone decides. Setting up
    // again also drops the states and pictures from before.
    setup.states = {};
    sw.Setup(setup);
    EXPECT_EQ(sw.GetStateCount(), 0) << "a missing list counts as no entries";
    EXPECT_EQ(sw.GetPictureCount(), 0);
}

} // namespace
} // namespace velmora
