// A brewery of the player's in the shown home town whose office lacks its
// grain and timber, on the generated data set: the game screen's frames show
// the sign over it, red for nothing at hand, blinking through its frames,
// and the sign goes once the office holds a day's need.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "creatures/WarnZeichen.h"
#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

constexpr uint8_t kBrewery = 6;

class WorkshopSignOnData : public test::DataSetGameFixture {
protected:
    // The standard map's home town has room for a brewery beside the office.
    WorkshopSignOnData() { standardGame = true; }
    static CGameState& State() { return TheSession().MutableState(); }
    // Frames of the game screen, `ms` apart.
    static void Frames(int n, uint32_t ms) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.gameClock += ms;
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        }
    }
};

TEST_F(WorkshopSignOnData, ABreweryShortOfGrainShowsItsBlinkingSign) {
    ASSERT_TRUE(InitAtScreenSize());
    CLightningView& view = *FindWindow<CLightningView>();
    CWorld& world = State().world;
    const uint8_t local = uint8_t(State().seat.localMerchant);
    const uint8_t home = world.GetMerchant(local)->homeTown;
    view.ShowTown(home, true, false, true, true);
    ASSERT_TRUE(view.HasMap());
    CKontor* office = world.FindKontor(local, home, true);
    ASSERT_NE(office, nullptr);
    // A finished brewery of his beside the office, fifteen brewers at work,
    // and no grain or timber in the office.
    CTown& town = *world.GetTown(home);
    uint8_t row = 0, col = 0;
    bool site = false;
    for (int r = 0; r < 256 && !site; ++r)
        for (int c = 0; c < 256 && !site; ++c)
            if (town.grid.InGrid(r, c) && town.grid.IsSiteOf(r, c, kBrewery, 0)) {
                site = true;
                row = uint8_t(r);
                col = uint8_t(c);
            }
    ASSERT_TRUE(site) << "no site for a brewery in the home town";
    const uint16_t item = town.AllocBuildingItem();
    ASSERT_NE(item, kNoBuilding);
    town.buildings[item] = CTownBuilding{row, col, local, kBrewery, office->firstBuilding, 0, 32};
    office->firstBuilding = item;
    office->UpdateFromBuildings(world);
    CBusiness* brewery = nullptr;
    for (uint16_t k = office->firstBusiness; k != 0xFFFF && world.GetBusiness(k); k = world.GetBusiness(k)->next)
        if (world.GetBusiness(k)->type == kBrewery) brewery = world.GetBusiness(k);
    ASSERT_NE(brewery, nullptr);
    brewery->workers = 15;
    brewery->efficiency = 1024;
    office->stock.fill(0);
    RefreshIsoObjects(State(), town, local);
    view.UpdateWorkshopWarnings();
    ASSERT_EQ(CWarnZeichen::Signs().size(), 1u);
    CWarnZeichen* sign = CWarnZeichen::Signs()[0];
    EXPECT_EQ(sign->GetKind(), 0) << "nothing at hand";
    view.CenterOnTile(sign->GetTileX(), sign->GetTileY());
    Frames(5, 16);
    ASSERT_EQ(CWarnZeichen::Signs().size(), 1u);
    ASSERT_NE(CWarnZeichen::ClassData().texture, 0) << "the data set's sign picture";

    // The sign's picture stands on its point; over the town, in red, its
    // brightness pulsing from frame to frame.
    const int32_t sx = view.GetX() + sign->WholeX() - view.GetScrollX();
    const int32_t sy = view.GetY() + sign->WholeY() - view.GetScrollY();
    const auto redness = [&] {
        int red = 0;
        for (int y = sy - 26; y < sy - 10; ++y)
            for (int x = sx - 6; x <= sx + 6; ++x) {
                const uint32_t p = test::PixelAt(x, y);
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                if (r > 100 && g < r / 3 && b < r / 3) red += r;
            }
        return red;
    };
    // Each of the sign's frames as the game screen draws it.
    std::vector<int> seen(CWarnZeichen::ClassData().FrameCount(0), -1);
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 400 && std::count(seen.begin(), seen.end(), -1) > 0; ++i) {
        view.Invalidate();
        Frames(1, 16);
        if (seen[sign->frame] < 0) {
            seen[sign->frame] = redness();
            if (sign->frame == 0) Grab("workshop_sign.png");
        }
    }
    ASSERT_EQ(std::count(seen.begin(), seen.end(), -1), 0) << "the sign went through its frames";
    EXPECT_GT(*std::min_element(seen.begin(), seen.end()), 0) << "red in every frame";
    EXPECT_GT(*std::max_element(seen.begin(), seen.end()), *std::min_element(seen.begin(), seen.end()) * 5 / 4)
        << "the sign blinks";

    // A day's need of everything arrives: the sign goes.
    office->stock.fill(100000);
    for (int i = 0; i < 400 && !CWarnZeichen::Signs().empty(); ++i) Frames(1, 16);
    EXPECT_TRUE(CWarnZeichen::Signs().empty());
}

} // namespace
} // namespace velmora
