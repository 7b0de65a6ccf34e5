// A direct-texture button showing stretched copies of the data set's wood
// and parchment, and the status bar in its five types (the standard gauge
// among them), on one screen: the player points at the button, presses and
// lets go; drawn and compared with the kept picture, on the null video and
// in a real window on a virtual X server driven by the X server's pointer.
#include "2DLib/2DAnimation.h"
#include "2DLib/DirectTextureBtn.h"
#include "2DLib/RDX2DStatusBar.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScriptCache.h"
#include "kit/DataSetScreen.h"
#include "kit/GoldenGrab.h"

#if VELMORA_HAVE_XTEST
#include "kit/ScreenOnX.h"
#endif

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 190;
constexpr const char* kGolden = "gauges.png";
constexpr Point3 kButtonAt{20, 20, 0};
constexpr Point3 kButtonSize{120, 40, 0};
constexpr Point3 kOnButton{kButtonAt.x + 60, kButtonAt.y + 20, 0};
constexpr uint32_t kGroove = 0xFF0C1A2C;

class GaugesScreen : public CScreen {
public:
    GaugesScreen() : CScreen("GaugesScreen") {}
    ~GaugesScreen() override {
        for (int copy : m_copies) rdx_FreeMemoryTexture(copy);
    }

    bool Build() {
        SetSize(kWidth, kHeight, 0);
        SetVisible(true);
        // The button: wood when resting, parchment under the pointer, the
        // wood one pixel down and right while pressed.
        const int wood = button.MakeStretchedTexture("textures/interface/wood.png", 0, kButtonSize.x, kButtonSize.y);
        const int parchment =
            button.MakeStretchedTexture("textures/interface/parchment.png", 0, kButtonSize.x, kButtonSize.y);
        if (!wood || !parchment) return false;
        m_copies = {wood, parchment};
        button.SetSize3(kButtonSize);
        const std::array<int, 4> faces = {0, wood, wood, parchment};
        for (int state = kStateNeutral; state <= kStateHover; ++state) {
            button.SetTexture(state, faces[static_cast<size_t>(state)]);
            const int shift = state == kStatePressed ? 1 : 0;
            button.SetAnchor(state, shift, shift, 0);
            button.SetHAlign(state, CDirectTextureBtn::kAlignLeft);
            button.SetVAlign(state, CDirectTextureBtn::kAlignTop);
        }
        button.SetText("Zarpar");
        button.SetFontIndex(1);
        button.SetColor(1, 0xFFE8D6AC);
        button.SetColor(2, 0xFF2E1C10);
        button.SetState(kStateNeutral);
        AddChildAt(&button, kButtonAt);

        // The five types, each at a value of its own.
        if (!gauge.Load("", 0) || !dialLeft.Load(kDefaultScriptFile, 15030) || !dialUp.Load(kDefaultScriptFile, 15031)) return false;
        gauge.SetValue(65);
        Setup(filled, CRDX2DStatusBar::kHorizontal, {160, 14, 0}, 70, 0xFFB07828, nullptr);
        Setup(fromRight, CRDX2DStatusBar::kHorizontalLeft, {160, 14, 0}, 40, 0xFF962428, nullptr);
        Setup(across, CRDX2DStatusBar::kHorizontalMiddle, {160, 24, 0}, 50, 0, &dialUp);
        Setup(down, CRDX2DStatusBar::kVerticalMiddle, {24, 120, 0}, 25, 0, &dialLeft);
        for (const Placed& p : Bars()) AddChildAt(p.bar, p.at);
        return true;
    }
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override {
        const int old = rdx_SetRenderDest(frame);
        rdx_SetConstantColor(0xFF1E3C64);
        rdx_FillSolidRect(origin.x, origin.y, kWidth, kHeight);
        // A groove under each bar, so that its unfilled part shows.
        rdx_SetConstantColor(kGroove);
        for (const Placed& p : Bars())
            if (p.bar != &gauge) rdx_FillSolidRect(origin.x + p.at.x, origin.y + p.at.y, p.bar->GetWidth(), p.bar->GetHeight());
        rdx_SetRenderDest(old);
        CScreen::Draw(frame, origin);
    }

    CDirectTextureBtn button;
    CRDX2DStatusBar gauge, filled, fromRight, across, down;
    C2DAnimation dialLeft, dialUp;

private:
    struct Placed {
        CRDX2DStatusBar* bar;
        Point3 at;
    };
    std::array<Placed, 5> Bars() {
        return {Placed{&filled, {20, 90, 0}}, Placed{&fromRight, {20, 114, 0}}, Placed{&across, {20, 150, 0}},
                Placed{&gauge, {200, 20, 0}}, Placed{&down, {240, 20, 0}}};
    }
    // A bar on a screen is enabled, so it shows its neutral state.
    static void Setup(CRDX2DStatusBar& bar, int type, Point3 size, int value, uint32_t color, C2DAnimation* marker) {
        bar.SetSize3(size);
        bar.SetType(type);
        bar.SetRange(0, 100);
        bar.SetValue(value);
        bar.SetColor(kStateNeutral, color);
        bar.SetAnimation(kStateNeutral, marker);
    }
    std::vector<int> m_copies;
};

// The button's display states the player saw: on it, pressed, let go.
const std::vector<int> kStatesSeen = {kStateHover, kStatePressed, kStateHover};

TEST(GaugesGrabTest, ButtonAndBarsOnTheNullVideo) {
    test::DataSetScreen data;
    ASSERT_TRUE(data.Open(kWidth, kHeight));
    ASSERT_TRUE(g_ResourceTable.LoadTexList("./scripts/default.ini", 15000));
    GaugesScreen screen;
    ASSERT_TRUE(screen.Build());

    std::vector<int> seen;
    screen.OnMouseMove(0, kOnButton.x, kOnButton.y);
    seen.push_back(screen.button.GetDisplayState());
    screen.OnLButtonDown(1, kOnButton.x, kOnButton.y);
    seen.push_back(screen.button.GetDisplayState());
    screen.OnLButtonUp(0, kOnButton.x, kOnButton.y);
    seen.push_back(screen.button.GetDisplayState());
    EXPECT_EQ(seen, kStatesSeen);
    EXPECT_TRUE(screen.button.WasClicked());

    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, kWidth, kHeight);
    screen.Draw(kRdxBackBuffer);
    test::ExpectLikeGoldenIn("2DLib", test::BackBufferPicture(0, 0, kWidth, kHeight), kGolden);
}

#if VELMORA_HAVE_XTEST
// The same screen in a real window on `display`; 0 on success, else the
// step that failed.
int RunGaugesOnX(const std::string& display, const std::string& grabFile) {
    test::xgrab::ScreenWindow window;
    if (const int failed = window.Open(display)) return failed;
    std::vector<int> seen;
    bool clicked = false;
    test::xgrab::DrivenOnX<GaugesScreen> screen(
        window, {[] {}, [&] { window.Move(kOnButton); },
                 [&] {
                     seen.push_back(screen.button.GetDisplayState());
                     window.Button(true);
                 },
                 [&] {
                     seen.push_back(screen.button.GetDisplayState());
                     window.Button(false);
                 },
                 [&] {
                     seen.push_back(screen.button.GetDisplayState());
                     clicked = screen.button.WasClicked();
                 }});
    if (!screen.Build()) return 7;
    if (!window.RunAndGrab(screen, grabFile)) return 8;
    if (seen != kStatesSeen) return 9;
    if (!clicked) return 10;
    return 0;
}

TEST(GaugesGrabTest, ButtonAndBarsInAWindowOnX) {
    test::xgrab::ExpectGrabOnXLikeGolden(RunGaugesOnX, kWidth, kHeight, kGolden);
}
#endif

} // namespace
} // namespace velmora
