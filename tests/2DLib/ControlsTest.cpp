#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextButton.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace velmora {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The data set's fonts, so that widths and heights are real.
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        fs::path old = fs::current_path();
        fs::current_path(VELMORA_DATA_DIR);
        g_ScriptCache.Clear();
        LoadGlobalFonts();
        fs::current_path(old);
    }
    static void TearDownTestSuite() { ReleaseGlobalFonts(); }
    void SetUp() override {
        g_ScriptCache.Clear();
        g_ResStrings.Clear();
        g_FrameClock = CFrameClock{};
        fs::create_directories(dir.File("scripts"));
        fs::copy_file(fs::path(VELMORA_DATA_DIR) / "scripts/default.ini", dir.File("scripts/default.ini"));
        dir.Write("scripts/textos_spa.txt", "100\tAceptar\n");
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
    if (over) b.OnMouseEnter(0);
    for (int e : events) b.HandleMouseEvent(Point3{}, e);
    return b.WasClicked();
}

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
    EXPECT_EQ(b.GetDelay(), 70);
    EXPECT_EQ(b.GetStartDelay(), 380);
    EXPECT_EQ(b.GetTag(), 4);
}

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
    EXPECT_EQ(check.GetPicture(kStateDisabled), nullptr);
    EXPECT_EQ(check.GetType(), CKestrelButton::kCheck);
    EXPECT_EQ(check.GetText(), "Aceptar");
    EXPECT_EQ(check.GetCheckText(), "Aceptar");
    EXPECT_EQ(check.GetTextOffset(), (Point3{3, 0, 0}));
    check.SetType(3);
    EXPECT_EQ(check.GetType(), CKestrelButton::kCheck);

    CKestrelButton normal;
    normal.Load("ui.ini", 6);
    EXPECT_EQ(normal.GetType(), CKestrelButton::kNormal); // "normal" is looked for first
    EXPECT_EQ(normal.GetAlignment(), 1);
    EXPECT_EQ(normal.GetDelay(), 50);
    EXPECT_EQ(normal.SetText(555), 0); // no such text: refused, caption kept
    EXPECT_EQ(normal.SetText(100), 1);
    EXPECT_EQ(normal.GetText(), "Aceptar");

    CKestrelButton hidden;
    hidden.Load("ui.ini", 8); // its motion cannot load
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_EQ(hidden.GetWidth(), 1);
    EXPECT_EQ(hidden.GetPicture(kStateNeutral), nullptr);
}

TEST_F(ControlsTest, ClickLatch) {
    struct Case {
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
        CKestrelButton b;
        b.Load("ui.ini", 4);
        EXPECT_EQ(Clicked(b, c.events, c.over), c.clicked);
        EXPECT_FALSE(b.WasClicked()); // one click, collected once
    }
    CKestrelButton disabled;
    disabled.Load("ui.ini", 4);
    disabled.Enable(false);
    EXPECT_FALSE(Clicked(disabled, {kMouseLeftDown, kMouseLeftUp}));
}

TEST_F(ControlsTest, CheckButtonsNeedABoundValue) {
    CKestrelButton b;
    b.Load("ui.ini", 5);
    EXPECT_FALSE(b.SetChecked(true));
    Clicked(b, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_FALSE(b.IsChecked());
    EXPECT_NE(b.GetDisplayState(), kStatePressed);

    CListValue value;
    b.BindValue(&value);
    b.OnMouseLeave(false);
    Clicked(b, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_TRUE(b.IsChecked());
    EXPECT_EQ(value.GetFlag(), 1);
    b.OnMouseLeave(false);
    EXPECT_EQ(b.GetDisplayState(), kStatePressed); // checked shows pressed
    Clicked(b, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_FALSE(b.IsChecked());
}

TEST_F(ControlsTest, PermanentButtonRepeats) {
    CKestrelButton b;
    b.Load("ui.ini", 7);
    b.OnMouseEnter(0);
    g_FrameClock.gameClock = 1000;
    b.HandleMouseEvent(Point3{}, kMouseLeftDown);
    std::vector<uint32_t> fired;
    for (uint32_t t = 1000; t <= 2000; t += 20) {
        g_FrameClock.gameClock = t;
        b.HandleMouseEvent(Point3{}, kMouseLeftDown); // still held
        if (b.WasClicked()) fired.push_back(t);
    }
    ASSERT_GE(fired.size(), 5u);
    EXPECT_EQ(fired[0], 1000u);
    EXPECT_GE(fired[1] - fired[0], 380u);
    EXPECT_LE(fired[1] - fired[0], 400u);
    for (size_t i = 2; i < fired.size(); ++i) {
        EXPECT_GE(fired[i] - fired[i - 1], 70u);
        EXPECT_LE(fired[i] - fired[i - 1], 80u);
    }
    b.HandleMouseEvent(Point3{}, kMouseLeftUp);
    g_FrameClock.gameClock = 5000;
    EXPECT_FALSE(b.WasClicked());
}

TEST_F(ControlsTest, TextAndScrollButtons) {
    CTextButton t;
    EXPECT_EQ(t.GetClassName(), "CKestrelButton");
    EXPECT_EQ(t.GetPressedShift(), (Point3{1, 1, 1}));
    t.SetPressedShift(Point3{2, 3, 0});
    CTextButton copy;
    t.CopyTo(copy);
    EXPECT_EQ(copy.GetPressedShift().x, 2);
    EXPECT_EQ(copy.GetPressedShift().y, 3);

    CScrollButton thumb;
    thumb.SetPos(500, 130);
    thumb.SetTrack(200);
    thumb.SetDragging(true);
    struct Case {
        int x, y, ex, ey;
    } drags[] = {{480, 90, 500, 130}, {520, 400, 500, 330}, {505, 200, 500, 200}};
    for (const auto& d : drags) {
        thumb.SetPos(d.x, d.y);
        thumb.HandleMouseEvent(Point3{d.x, d.y, 0}, kMouseLeftDown);
        EXPECT_EQ(thumb.GetX(), d.ex);
        EXPECT_EQ(thumb.GetY(), d.ey);
    }
    CScrollButton other;
    other.SetPos(7, 8);
    other.SetTrack(5);
    thumb.CopyTo(other);
    EXPECT_EQ(other.GetTrackLength(), 200);
    EXPECT_EQ(other.GetTrackStart(), (Point3{7, 8, 10}));
}

TEST_F(ControlsTest, TextBoxLayout) {
    CKestrelTextBox box;
    ASSERT_TRUE(box.Load("ui.ini", 4));
    EXPECT_TRUE(box.IsVisible());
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
    EXPECT_EQ(right.GetMarginLeft(), 0);
    EXPECT_EQ(right.GetTextAnchor().x, 100); // right-aligned text ends at the edge
    EXPECT_EQ(right.GetText(), "Hola");
    EXPECT_TRUE(right.SetText("Hola"));
    right.SetText("Adi\xF3s");
    EXPECT_EQ(right.GetText(), "Adi\xF3s");

    CKestrelTextBox left;
    left.Load("ui.ini", 6);
    EXPECT_EQ(left.GetMarginLeft(), 1);
    EXPECT_EQ(left.GetMarginTop(), 0);
    EXPECT_EQ(left.GetBorderColor(0), 0xFF000000u);
    EXPECT_EQ(left.GetBorderColor(2), 0u);
    EXPECT_EQ(left.GetTextAnchor(), (Point3{1, 0, 0}));
    EXPECT_EQ(left.GetSpecial(), CKestrelTextBox::kOutline);
    EXPECT_FALSE(left.SetHAlign(4));
    EXPECT_FALSE(left.SetVAlign(3));
    EXPECT_FALSE(left.SetSpecial(3));

    CListValue shared;
    shared.SetText("Lübeck");
    EXPECT_TRUE(left.SetValue(&shared));
    EXPECT_EQ(left.GetText(), "Lübeck");
    EXPECT_FALSE(left.SetValue(nullptr));
    EXPECT_EQ(left.GetValue(), &shared);

    // Drawing: the background, the black left line, the text clipped inside.
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 64, 64);
    CKestrelTextBox drawn;
    drawn.Load("ui.ini", 6);
    drawn.SetBackgroundColor(0xFF00FF00);
    drawn.SetSize(30, 10, 0);
    drawn.SetPos(5, 5);
    drawn.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(20, 10), 0xFF00FF00u);
    EXPECT_EQ(test::PixelAt(5, 10), 0xFF000000u);
    EXPECT_EQ(test::PixelAt(40, 10), 0xFF000000u);
}

class FakeKeyboard : public IEditKeyboard {
public:
    int KeyToChar(int key) override { return chars.count(key) ? chars[key] : 0; }
    bool QueryKey(int key) override { return held.count(key) > 0; }
    std::map<int, int> chars;
    std::set<int> held;
};

class EditBoxTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        SetEditKeyboard(&keys);
        ASSERT_TRUE(edit.Load("ui.ini", 7));
    }
    void TearDown() override {
        SetEditKeyboard(nullptr);
        CKestrelEditBox::s_hasFocus = false;
        ControlsTest::TearDown();
    }
    // Types characters (each its own fake key).
    void Type(const std::string& text) {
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
    Type("abc");
    EXPECT_EQ(edit.GetText(), "");
    edit.SetKeyFocus();
    EXPECT_TRUE(CKestrelEditBox::s_hasFocus);
    edit.SetValidChars("0123456789");
    edit.AddValidChars(".9");
    EXPECT_EQ(edit.GetValidChars(), "0123456789.");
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
    Type("Bremen y Rig");
    EXPECT_EQ(edit.GetText().size(), 12u);
    Type("a");
    EXPECT_EQ(edit.GetText().size(), 12u);
    edit.OnKeyDown(kEditKeyBack, 1, 0);
    Type("a");
    EXPECT_EQ(edit.GetText(), "Bremen y Ria");

    edit.SetText("");
    edit.m_maxLength = INT_MAX;
    edit.m_widthLimit = true;
    edit.m_maxWidth = GetFont(0).GetTextWidth("WW");
    ASSERT_GT(edit.m_maxWidth, 0);
    Type("WWW");
    EXPECT_EQ(edit.GetText(), "W"); // "WW" would be exactly as wide as the limit
}

TEST_F(EditBoxTest, CursorKeysEscapeAndUndo) {
    CListValue value;
    value.SetText("Hansa");
    value.SetInt(42);
    edit.SetValue(&value);
    edit.SetKeyFocus();
    EXPECT_EQ(edit.GetCursorIndex(), 5);
    edit.OnKeyDown(kEditKeyLeft, 1, 0);
    edit.OnKeyDown(kEditKeyLeft, 1, 0);
    edit.OnKeyDown(kEditKeyDelete, 1, 0);
    EXPECT_EQ(value.GetText(), "Hana");
    Type("\xF1");
    EXPECT_EQ(value.GetText(), "Han\xF1" "a");
    value.SetInt(7);
    edit.OnKeyDown(kEditKeyEscape, 1, 0);
    EXPECT_EQ(value.GetText(), "Hansa");
    EXPECT_EQ(value.GetInt(), 42);
    EXPECT_FALSE(edit.HasKeyFocus());
    // Delete at the end and Backspace at the start change nothing.
    edit.SetKeyFocus(); // the cursor is where it was left
    keys.held.insert(kEditKeyEnd);
    edit.OnKeyDown(0x7777, 1, 0);
    EXPECT_EQ(edit.GetCursorIndex(), 5);
    edit.OnKeyDown(kEditKeyDelete, 1, 0);
    keys.held.clear();
    keys.held.insert(kEditKeyHome);
    edit.OnKeyDown(0x7777, 1, 0);
    EXPECT_EQ(edit.GetCursorIndex(), 0);
    edit.OnKeyDown(kEditKeyBack, 1, 0);
    EXPECT_EQ(value.GetText(), "Hansa");
}

TEST_F(EditBoxTest, LongTextScrollsToTheCursor) {
    edit.SetKeyFocus();
    Type("Stockholm Danzig Reval");
    int width = edit.GetWidth();
    Point3 cursor = edit.GetCursorPos();
    EXPECT_LT(edit.GetTextAnchor().x, 0); // scrolled left
    EXPECT_LE(cursor.x, width);
    EXPECT_GE(cursor.x, 0);
    keys.held.insert(kEditKeyHome);
    edit.OnKeyDown(0x7777, 1, 0);
    EXPECT_EQ(edit.GetTextAnchor().x, edit.GetMarginLeft());
    EXPECT_EQ(edit.GetCursorPos().x, edit.GetMarginLeft());
}

TEST_F(EditBoxTest, CursorShapeAndBlink) {
    edit.SetBlinkPeriod(50);
    EXPECT_EQ(edit.GetBlinkPeriod(), 100);
    edit.SetBlinkPeriod(5000);
    EXPECT_EQ(edit.GetBlinkPeriod(), 2000);
    edit.SetCursorSize(-1, -1);
    EXPECT_EQ(edit.GetCursorSize().x, 1);
    EXPECT_EQ(edit.GetCursorSize().y, GetFont(0).GetHeight());
    edit.SetCursorSize(3, 500); // taller than the box: the font's height
    EXPECT_EQ(edit.GetCursorSize().y, GetFont(0).GetHeight());

    edit.SetBlinkPeriod(1000);
    edit.SetKeyFocus();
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
        keys.held = {key};
        box.OnKeyDown(0x7777, 1, 0);
        keys.held.clear();
    }
    FakeKeyboard keys;
    CListValue value;
    CNumericEditBox box;
};

TEST_F(NumericEditBoxTest, KeepsItsNumberWithinTheLimitsWhileTyping) {
    Start("12");
    struct Step {
        int key; // a digit character, or a virtual key
        const char* text;
    } steps[] = {{'5', "125"}, {'0', "500"}, {kEditKeyBack, "50"}, {kEditKeyBack, "5"}, {kEditKeyBack, "1"}};
    for (const Step& s : steps) {
        if (s.key >= '0' && s.key <= '9') Type(std::string(1, char(s.key)));
        else box.OnKeyDown(s.key, 1, 0);
        EXPECT_EQ(value.GetText(), s.text);
        EXPECT_EQ(box.m_value, std::atoi(s.text));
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
    Held(kEditKeyHome);
    box.OnKeyDown(kEditKeyDelete, 1, 0);
    EXPECT_EQ(value.GetText(), "0");
    EXPECT_EQ(box.m_value, 0);
}

TEST_F(NumericEditBoxTest, ALeadingZeroGoesAndOnlyDigitsGoIn) {
    box.m_minimum = 0;
    Start("0");
    Type("7");
    EXPECT_EQ(value.GetText(), "7");
    Start("0");
    Held(kEditKeyHome);
    Type("7");
    EXPECT_EQ(value.GetText(), "70");
    EXPECT_EQ(box.m_value, 70);

    Start("12");
    Type("a-\xF1 ");
    EXPECT_EQ(value.GetText(), "12");
    EXPECT_TRUE(box.m_changed); // every handled key sets it

    // A row of digits longer than an int reads is the maximum, not a wrap.
    box.SetMaximum(INT_MAX);
    Start("9");
    Type("99999999999");
    EXPECT_EQ(box.m_value, INT_MAX);
    EXPECT_EQ(value.GetText(), std::to_string(INT_MAX));
}

TEST_F(NumericEditBoxTest, EscapeAndLeavingTheBox) {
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
    Held(kEditKeyReturn);
    EXPECT_FALSE(box.HasKeyFocus());
    EXPECT_EQ(value.GetText(), "42");
    // Without the focus keys do nothing.
    Type("1");
    EXPECT_EQ(value.GetText(), "42");
}

TEST_F(NumericEditBoxTest, SetValueKeepsTheLimits) {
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
        box.SetValue(c.set); // the same value again
        EXPECT_FALSE(box.m_changed) << c.set;
    }
    box.Reset();
    EXPECT_EQ(box.m_value, -1);
    EXPECT_EQ(box.m_maximum, 0);
    EXPECT_FALSE(box.m_changed);
}

} // namespace
} // namespace velmora
