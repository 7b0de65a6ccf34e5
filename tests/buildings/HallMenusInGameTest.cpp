// The tavern's and the shipyard's menus in a one-player game on the
// generated data set with the null video: the tavern's menu with the
// persons waiting there over the tavern's inside, and the shipyard's menu
// with its dates while a ship is built. Each leaves a grab in the tests'
// output folder.
#include "2DLib/RDXWnd.h"
#include "buildings/BuildingParchment.h"
#include "buildings/ShipyardMenu.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/TavernMenu.h"
#include "buildings/TavernParchment.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <filesystem>
#include <functional>

namespace velmora {
namespace {

class HallMenusInGame : public test::DataSetGameFixture {
protected:
    bool FramesUntil(const std::function<bool()>& done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (g_ScreenList.RunFrame() != kScreenContinue) return false;
        }
        return done();
    }
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    // Dark pixels of a band of the menu.
    int InkIn(const CMenuBase& menu, int top, int bottom) {
        const std::vector<uint32_t> pixels = FramePixels(menu.GetX(), menu.GetY() + top, menu.GetWidth(), bottom - top);
        int n = 0;
        for (uint32_t p : pixels)
            if (((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60) ++n;
        return n;
    }
    CTown& Home() { return *TheSession().MutableState().world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown())); }
};

TEST_F(HallMenusInGame, TheTavernMenuShowsThePersonsThereOverTheTavern) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CTavernMenu>(), nullptr);
    ASSERT_NE(FindWindow<CTavernParchment>(), nullptr);
    CTavernParchment& window = *FindWindow<CTavernParchment>();
    CTown& home = Home();
    home.informantTown = 2;
    home.traveller = 255;
    home.AddTavernCaptain(TheSession().MutableState().world, TheSession().MutableState().ships, false);
    FindWindow<CTavernMenu>()->PrepareOpen();
    FindWindow<CTavernMenu>()->ToggleSelf(nullptr);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CTavernMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_TRUE(FindWindow<CInteriorPanel>()->IsVisible());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CTavernMenu::kInteriorSet);
    for (int p : {CTavernMenu::kCaptain, CTavernMenu::kInformant, CTavernMenu::kTraveller}) {
        const CKestrelButton& b = FindWindow<CTavernMenu>()->GetButton(p);
        EXPECT_TRUE(b.IsVisible()) << p;
        EXPECT_LE(b.GetY() + b.GetHeight(), screenHeight) << p << " lies below the screen";
    }
    EXPECT_FALSE(FindWindow<CTavernMenu>()->GetButton(CTavernMenu::kPirate).IsVisible());
    for (int i = 0; i < 3; ++i) g_ScreenList.RunFrame();
    // The title and the three buttons put ink on the menu.
    EXPECT_GT(InkIn(*FindWindow<CTavernMenu>(), 0, 40), 20);
    const CKestrelButton& first = FindWindow<CTavernMenu>()->GetButton(CTavernMenu::kCaptain);
    EXPECT_GT(InkIn(*FindWindow<CTavernMenu>(), first.GetY() - FindWindow<CTavernMenu>()->GetY(),
                    first.GetY() - FindWindow<CTavernMenu>()->GetY() + first.GetHeight()),
              10);
    Grab("tavern_menu.png");
    // The tavern's window came with the menu, on no page; the captain's
    // button turns it to his page.
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetPage(), CTavernParchment::kNoPage);
    FindWindow<CTavernMenu>()->GetButton(CTavernMenu::kCaptain).SetChecked(true);
    ASSERT_TRUE(FramesUntil([&] { return window.GetPage() == CTavernMenu::kCaptain; }));
    EXPECT_EQ(FindWindow<CTavernMenu>()->GetSelectedPage(), CTavernMenu::kCaptain);
    // Closing the window rolls the menu up.
    window.Close();
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CTavernMenu>()->GetSlideState() == CMenuBase::kClosed; }));
}

// Unrolled again while it rolled up, the tavern's menu still follows who
// comes and goes.
TEST_F(HallMenusInGame, ATavernMenuUnrolledAgainMidwayKeepsLookingWhoIsThere) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    CTavernMenu& menu = *FindWindow<CTavernMenu>();
    CTown& home = Home();
    home.informantTown = CTavernMenu::kInformantLimit;
    menu.PrepareOpen();
    menu.ToggleSelf(nullptr);
    ASSERT_TRUE(FramesUntil([&] { return menu.GetSlideState() == CMenuBase::kOpen; }));
    menu.ToggleSelf(nullptr);
    ASSERT_TRUE(FramesUntil([&] { return menu.GetSlideState() == CMenuBase::kClosing; }));
    menu.ToggleSelf(nullptr);
    ASSERT_TRUE(FramesUntil([&] { return menu.GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_FALSE(menu.IsPresent(CTavernMenu::kInformant));
    home.informantTown = 2;
    ASSERT_TRUE(FramesUntil([&] { return menu.IsPresent(CTavernMenu::kInformant); }))
        << "an informant who sits down shows";
    EXPECT_TRUE(menu.GetButton(CTavernMenu::kInformant).IsVisible());
}

TEST_F(HallMenusInGame, TheShipyardMenuSaysWhenTheYardIsFreeAndWhatItBuilds) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CShipyardMenu>(), nullptr);
    CGameState& state = TheSession().MutableState();
    CTown& home = Home();
    home.buildingFlags |= TownBuildings::kShipOnSlipway | TownBuildings::kMarketOpen;
    home.situation &= ~TownSituation::kNoLargeShips;
    home.production[1].workers = 20;
    home.shipyardBytes = {};
    // The market holds the yard's materials.
    home.stock.fill(1'000'000);
    uint16_t ship = 0xFFFF;
    ASSERT_TRUE(OrderShip(state, home, uint16_t(state.seat.localMerchant), 0, true, &ship));
    FindWindow<CShipyardMenu>()->PrepareOpen();
    FindWindow<CShipyardMenu>()->ToggleSelf(nullptr);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CShipyardMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_TRUE(FindWindow<CShipyardParchment>()->IsShown());
    EXPECT_EQ(FindWindow<CShipyardMenu>()->GetShipUnderConstruction(), ship);
    // The four lines between the title and the buttons.
    EXPECT_GT(InkIn(*FindWindow<CShipyardMenu>(), 36, 104), 60);
    Grab("shipyard_menu.png");
    FindWindow<CShipyardParchment>()->Close();
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CShipyardMenu>()->GetSlideState() == CMenuBase::kClosed; }));
}

} // namespace
} // namespace velmora
