// The list box, the combo box and the state switch of the standard script
// on one screen, worked by the player's clicks and keys through the screen,
// drawn with the data set's art and compared with the kept picture: on the
// null video, and in a real window on a virtual X server driven by the X
// server's own pointer and keyboard.
#include "2DLib/KestrelComboBox.h"
#include "2DLib/KestrelListBox.h"
#include "2DLib/KestrelStateSwitch.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "kit/DataSetScreen.h"
#include "kit/GoldenGrab.h"

#if VELMORA_HAVE_XTEST
#include "kit/ScreenOnX.h"
#endif

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace velmora {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 200;
constexpr Point3 kListAt{10, 10, 0};
constexpr Point3 kComboAt{240, 10, 0};
constexpr Point3 kDialAt{250, 150, 0};
constexpr const char* kGolden = "widgets.png";

// Where the player clicks, in the order he does.
constexpr Point3 kListRow2{kListAt.x + 40, kListAt.y + 2 * 20 + 8, 0};
constexpr Point3 kDial{kDialAt.x + 12, kDialAt.y + 12, 0};
constexpr Point3 kComboButton{kComboAt.x + 145, kComboAt.y + 10, 0};
// Where the pointer rests at the end: on nothing.
constexpr Point3 kAside{kWidth - 20, kHeight - 10, 0};

class WidgetsScreen : public CScreen {
public:
    WidgetsScreen() : CScreen("WidgetsScreen") {}

    bool Build() {
        SetSize(kWidth, kHeight, 0);
        SetVisible(true);
        if (!list.Load("", 0) || !combo.Load("", 0) || !dial.Load("", 0)) return false;
        list.AddColumn(nullptr, -1, 130);
        list.AddColumn(nullptr, -1, -1);
        const char* towns[] = {"L\xFC" "beck", "Hamburg", "Bergen", "Visby", "Riga", "Danzig", "Stockholm", "Br\xFC" "gge"};
        for (int i = 0; i < 8; ++i) {
            const int row = list.AddRow(Value(towns[i]));
            list.SetCell(row, 1, Value(std::to_string(1200 + 370 * i)), -1, CKestrelTextBox::kRight | 0x60000);
        }
        for (const char* good : {"Grano", "Cerveza", "Pescado", "Sal", "Miel", "Lana", "Pa\xF1" "o"}) {
            CListValue v;
            v.SetText(good);
            combo.AddItem(v);
        }
        combo.SelectItem(1);
        for (int p = 0; p < 3; ++p) dial.AddState(15030 + p, 10 * (p + 1));
        dial.SetCurrentState(0);
        AddChildAt(&list, kListAt);
        AddChildAt(&combo, kComboAt);
        AddChildAt(&dial, kDialAt);
        return true;
    }
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override {
        const int old = rdx_SetRenderDest(frame);
        rdx_SetConstantColor(0xFF1E3C64);
        rdx_FillSolidRect(origin.x, origin.y, kWidth, kHeight);
        rdx_SetRenderDest(old);
        CScreen::Draw(frame, origin);
    }
    // What the player has done, as the test expects it.
    void ExpectWorked() {
        EXPECT_EQ(list.GetSelectedRow(), 3) << "row 2 clicked, then Down";
        EXPECT_EQ(dial.GetCurrentState(), 2) << "a click and Space";
        EXPECT_TRUE(combo.IsOpen());
        EXPECT_EQ(combo.GetSelectedRow(), 1);
    }

    CKestrelListBox list;
    CKestrelComboBox combo;
    CKestrelStateSwitch dial;

private:
    CListValue* Value(const std::string& text) {
        CListValue& v = m_values.emplace_back();
        v.SetText(text);
        return &v;
    }
    std::deque<CListValue> m_values;
};

TEST(WidgetsGrabTest, ListComboAndSwitchOnTheNullVideo) {
    test::DataSetScreen data;
    ASSERT_TRUE(data.Open(kWidth, kHeight));
    ASSERT_TRUE(g_ResourceTable.LoadTexList("./scripts/default.ini", 15000));
    WidgetsScreen screen;
    ASSERT_TRUE(screen.Build());

    // The messages the main window hands the screen for the player's input.
    auto click = [&screen](Point3 p) {
        screen.OnMouseMove(0, p.x, p.y);
        screen.OnLButtonDown(1, p.x, p.y);
        screen.OnLButtonUp(0, p.x, p.y);
    };
    auto press = [&screen](int key) {
        g_KeyState[key] = kKeyPressed | kKeyHeld;
        screen.OnKeyDown(key, 1, 0);
        g_KeyState[key] = 0;
    };
    click(kListRow2);
    EXPECT_TRUE(screen.list.TakeSelectionChanged());
    press(kVkDown);
    click(kDial);
    press(kVkSpace);
    click(kComboButton);
    screen.OnMouseMove(0, kAside.x, kAside.y);
    screen.ExpectWorked();

    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, kWidth, kHeight);
    screen.Draw(kRdxBackBuffer);
    // A switch loaded from the script has its pictures but no state yet:
    // it shows nothing where it stands.
    CKestrelStateSwitch bare;
    ASSERT_TRUE(bare.Load("", 0));
    ASSERT_EQ(bare.GetPictureCount(), 3);
    bare.Draw(kRdxBackBuffer, Point3{kDialAt.x + 60, kDialAt.y, 0});
    for (int y = kDialAt.y; y < kDialAt.y + 24; ++y)
        for (int x = kDialAt.x + 60; x < kDialAt.x + 84; ++x) ASSERT_EQ(test::PixelAt(x, y), 0xFF1E3C64u) << x << "," << y;
    test::ExpectLikeGoldenIn("2DLib", test::BackBufferPicture(0, 0, kWidth, kHeight), kGolden);
}

#if VELMORA_HAVE_XTEST
// The same screen in a real window on `display`, the player's input sent
// through the X server, the frames run by the screen list; the window's
// grab goes to `grabFile`. 0 on success, else the step that failed.
int RunWidgetsOnX(const std::string& display, const std::string& grabFile) {
    test::xgrab::ScreenWindow window;
    if (const int failed = window.Open(display)) return failed;
    test::xgrab::DrivenOnX<WidgetsScreen> screen(
        window, {[] {}, [&] { window.Move(kListRow2); }, [&] { window.Button(true); }, [&] { window.Button(false); },
                 [&] { window.Key(XK_Down, true); }, [&] { window.Key(XK_Down, false); }, [&] { window.Move(kDial); },
                 [&] { window.Button(true); }, [&] { window.Button(false); }, [&] { window.Key(XK_space, true); },
                 [&] { window.Key(XK_space, false); }, [&] { window.Move(kComboButton); },
                 [&] { window.Button(true); }, [&] { window.Button(false); }, [&] { window.Move(kAside); }});
    if (!screen.Build()) return 7;
    if (!window.RunAndGrab(screen, grabFile)) return 8;
    if (screen.list.GetSelectedRow() != 3) return 9;
    if (screen.dial.GetCurrentState() != 2) return 10;
    if (!screen.combo.IsOpen()) return 11;
    return 0;
}

TEST(WidgetsGrabTest, ListComboAndSwitchInAWindowOnX) {
    test::xgrab::ExpectGrabOnXLikeGolden(RunWidgetsOnX, kWidth, kHeight, kGolden);
}
#endif

} // namespace
} // namespace velmora
