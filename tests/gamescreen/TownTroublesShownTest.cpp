// The shown town's troubles in the running game on the generated data set:
// the town view's eight icons near the top right of the screen, each shown
// frame by frame exactly while the town's situation word has its bit, cut
// from the sea chart's trouble picture; and a frame with a besieged town
// and a line typed into the chat bar.
#include "gamescreen/DataSetGame.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "parchments/ChatInputLine.h"
#include "parchments/TownStatusIcon.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::kSea;

class TownTroublesShownTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        // The view puts its icons on the program's game screen.
        g_ScreenList.SetGameScreen(&screen);
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        g_ScreenList.SetGameScreen(nullptr);
    }
    CGameState& State() { return TheSession().MutableState(); }
    uint8_t Home() {
        return State().world.GetMerchant(static_cast<uint16_t>(State().seat.localMerchant))->homeTown;
    }
    CTown& Town(uint8_t t) { return *State().world.GetTown(t); }
    // The statuses of the icons shown after a frame.
    std::set<int32_t> ShownAfterAFrame() {
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        std::set<int32_t> shown;
        for (int k = 0; k < CLightningView::kStatusIconCount; ++k) {
            const CTownStatusIcon* icon = FindWindow<CLightningView>()->GetStatusIcon(k);
            if (icon && icon->IsVisible()) shown.insert(icon->GetStatus());
        }
        return shown;
    }
};

TEST_F(TownTroublesShownTest, EightIconsStandInARowNearTheTopRight) {
    CLightningView& view = *FindWindow<CLightningView>();
    const int xs[CLightningView::kStatusIconCount] = {780, 748, 709, 670, 631, 592, 553, 553};
    for (int k = 0; k < CLightningView::kStatusIconCount; ++k) {
        SCOPED_TRACE(k);
        const CTownStatusIcon* icon = view.GetStatusIcon(k);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetStatus(), CLightningView::kStatusIconBits[static_cast<size_t>(k)]);
        EXPECT_FALSE(icon->IsVisible());
        EXPECT_EQ(icon->GetX(), xs[k]);
        EXPECT_EQ(icon->GetY(), 30);
        // Drawn after the view, whose edge the row reaches.
        EXPECT_GT(screen.IndexOfChild(icon), screen.IndexOfChild(&view));
    }
    // Another width lays the row out again from the new right edge.
    g_ScreenWidth = 1024;
    view.SetSize(view.GetWidth(), view.GetHeight(), 0);
    EXPECT_EQ(view.GetStatusIcon(0)->GetX(), 1004);
    EXPECT_EQ(view.GetStatusIcon(6)->GetX(), 777);
    g_ScreenWidth = 800;
    view.SetSize(view.GetWidth(), view.GetHeight(), 0);
    EXPECT_EQ(view.GetStatusIcon(0)->GetX(), 780);
}

TEST_F(TownTroublesShownTest, EachFrameShowsTheShownTownsTroublesOnly) {
    using namespace TownSituation;
    const uint8_t home = Home();
    const uint8_t other = static_cast<uint8_t>((home + 3) % State().world.GetTownCount());
    EXPECT_TRUE(ShownAfterAFrame().empty());

    Town(home).situation |= kEpidemic | kFire | kWinter;
    EXPECT_EQ(ShownAfterAFrame(), (std::set<int32_t>{0x8, 0x8000}));
    for (int k = 0; k < CLightningView::kStatusIconCount; ++k) {
        const CTownStatusIcon* icon = FindWindow<CLightningView>()->GetStatusIcon(k);
        if (!icon->IsVisible()) continue;
        // Their size comes from the chart's picture, loaded after the view.
        EXPECT_EQ(icon->GetWidth(), 20) << k;
        EXPECT_EQ(icon->GetHeight(), 20) << k;
    }

    Town(home).situation &= ~(kEpidemic | kFire);
    EXPECT_TRUE(ShownAfterAFrame().empty()) << "cleared bits hide their icons at the next frame";

    // Another town shown takes its own word.
    Town(home).situation |= kFire;
    Town(other).situation |= kSiege | 0x400 | kIce;
    FindWindow<CLightningView>()->ShowTown(other, false, false, true, true);
    ASSERT_EQ(FindWindow<CLightningView>()->GetTown(), other);
    EXPECT_EQ(ShownAfterAFrame(), (std::set<int32_t>{0x10, 0x400, 0x4000000}));

    // Leaving the town for the sea chart hides them.
    FindWindow<CLightningView>()->SetVisible(false);
    EXPECT_TRUE(ShownAfterAFrame().empty());
}

TEST_F(TownTroublesShownTest, TheChartsPicturePaintsEachTroubleItsOwnEmblem) {
    // The chart loaded its picture with the game and handed it over.
    const CPackedTexture* picture = g_ResourceTable.FindByID(CTownStatusIcon::GetPictureID());
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(picture->GetFrameCount(), 15);
    std::map<int32_t, std::vector<uint32_t>> emblems;
    for (int32_t status : CLightningView::kStatusIconBits) {
        SCOPED_TRACE(status);
        CTownStatusIcon icon;
        icon.SetStatus(status);
        ASSERT_EQ(icon.GetWidth(), 20);
        ASSERT_EQ(icon.GetHeight(), 20);
        icon.SetPos(100, 100);
        icon.SetVisible(true);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, 800, 600);
        rdx_SetConstantColor(kSea);
        rdx_FillSolidRect(0, 0, 800, 600);
        icon.Draw(kRdxBackBuffer, Point3{});
        std::vector<uint32_t>& pixels = emblems[status];
        int painted = 0;
        std::set<uint32_t> colours;
        for (int y = 100; y < 120; ++y)
            for (int x = 100; x < 120; ++x) {
                pixels.push_back(test::PixelAt(x, y));
                painted += pixels.back() != kSea;
                colours.insert(pixels.back());
            }
        // A painted medallion, not a blank or a flat square: most of its
        // square, in several colours, with the sea at its corners.
        EXPECT_GT(painted, 200);
        EXPECT_LT(painted, 400);
        EXPECT_GE(colours.size(), 3u);
    }
    for (auto a = emblems.begin(); a != emblems.end(); ++a)
        for (auto b = std::next(a); b != emblems.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " look alike";
}

// What the player sees: the besieged town's icons at the top right and the
// line he types in the oak bar along the bottom of the view.
TEST_F(TownTroublesShownTest, AFrameShowsABesiegedTownsIconsAndTheTypedLine) {
    const uint8_t home = Home();
    const CTownStatusIcon& siege = *FindWindow<CLightningView>()->GetStatusIcon(3);
    ASSERT_EQ(siege.GetStatus(), TownSituation::kSiege);
    // The icon's square before and after the siege, with the frame's own
    // picture in both.
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::vector<uint32_t> before = FramePixels(670, 30, 20, 20);
    Town(home).situation |= TownSituation::kSiege;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_TRUE(siege.IsVisible());
    const std::vector<uint32_t> after = FramePixels(670, 30, 20, 20);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_GT(changed, 150);

    // The chat line typed through the main window's keys.
    struct Keys : IEditKeyboard {
        int KeyToChar(int key) override { return key >= 0x1000 ? key - 0x1000 : 0; }
        bool QueryKey(int key) override { return key == kEditKeyReturn && enter; }
        bool enter = false;
    } keys;
    SetEditKeyboard(&keys);
    screen.OnKeyDown(kVkReturn, 1, 0);
    CChatInputLine& line = screen.GetChatLine();
    ASSERT_TRUE(line.IsVisible());
    for (char c : std::string("Socorro en Lubeca")) screen.OnKeyDown(0x1000 + static_cast<unsigned char>(c), 1, 0);
    ASSERT_EQ(line.GetText(), "Socorro en Lubeca");
    const int barY = line.GetY();
    const std::vector<uint32_t> bar = FramePixels(0, barY, line.GetWidth(), CChatInputLine::kBarHeight);
    int oak = 0, writing = 0;
    for (size_t i = 0; i < bar.size(); ++i) {
        const int r = static_cast<int>(bar[i] >> 16 & 0xFF), g = static_cast<int>(bar[i] >> 8 & 0xFF),
                  b = static_cast<int>(bar[i] & 0xFF);
        const int x = static_cast<int>(i % static_cast<size_t>(line.GetWidth()));
        if (r > g && g > b && r < 0x60) ++oak;
        // The light writing stands in the bar's left part only.
        if (r > 0xC0 && g > 0xA0) {
            ++writing;
            EXPECT_LT(x, 200) << "writing at " << x;
        }
    }
    EXPECT_GT(oak, static_cast<int>(bar.size()) * 3 / 4);
    EXPECT_GT(writing, 30);
    // The frame as the player sees it, for a look.
    std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR);
    rdx_GrabScreen(0, (std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "besieged_town_chat.png").c_str());
    SetEditKeyboard(nullptr);
    CKestrelEditBox::s_hasFocus = false;
}

} // namespace
} // namespace velmora
