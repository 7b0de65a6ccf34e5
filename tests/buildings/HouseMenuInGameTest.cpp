// The house, workshop and warehouse menus in a one-player game on the
// generated data set with the null video: a click on the player's own
// building in the town view slides its menu in, which shows the house's
// weekly rent, the workshop's rate box and the warehouses' weekly cost.
// Each leaves a grab in the tests' output folder.
#include "buildings/HouseMenuKit.h"
#include "buildings/WarehouseMenu.h"
#include "buildings/WorkshopMenu.h"

#include "2DLib/ScreenList.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/WindowRegistry.h"
#include "world/BuildingKinds.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace velmora {
namespace {

constexpr int kInGameBuildingTips = 30000;
constexpr uint8_t kInGameStoneHouse = 24, kInGameBrewery = 6;

class HouseMenusInGame : public test::HouseMenuFixture {
protected:
    // The player's building of `kind` where the view looks, as the builders
    // leave a finished one: its record in his office and its object in the
    // view. Returns a point over it, found by the name the view gives there.
    std::optional<Point3> Build(uint8_t kind) {
        CLightningView& view = *FindWindow<CLightningView>();
        const IsoTile centre = view.GetCentreTile();
        const int32_t row = centre.col - view.GetGridOriginX(), col = centre.row - view.GetGridOriginY();
        const uint8_t type = BuildingKind(kind).viewType;
        if (!view.PlaceObject(row, col, type, 0, static_cast<uint8_t>(player))) return std::nullopt;
        LayAt(BuildingTile{row, col}, kind);
        for (int i = 0; i < 2; ++i) g_ScreenList.RunFrame();
        for (int y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 6)
            for (int x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 6) {
                g_MouseX = x;
                g_MouseY = y;
                if (view.GetToolTipID() != kInGameBuildingTips + type) continue;
                // This building, not another of the type the town's ground shows.
                IsoTile picked{}, anchor{};
                if (view.PickObject(x, y, &picked) &&
                    view.GetAnchorTile(uint32_t(picked.col), uint32_t(picked.row), kLayerObjects, anchor) &&
                    anchor.col == centre.col && anchor.row == centre.row)
                    return Point3{x, y, 0};
            }
        return std::nullopt;
    }
    void LayAt(const BuildingTile& tile, uint8_t kind) {
        CTown& t = Town();
        const uint16_t item = t.AllocBuildingItem();
        ASSERT_NE(item, kNoBuilding);
        uint16_t& head = kind >= kFirstHouseKind && kind <= kLastHouseKind ? office->firstHouse : office->firstBuilding;
        t.buildings[item] = CTownBuilding{static_cast<uint8_t>(tile.row), static_cast<uint8_t>(tile.col),
                                          static_cast<uint8_t>(player), kind, head, 0, 0};
        head = item;
        office->UpdateFromBuildings(State().world);
    }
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
    template <class Menu> void ClickOpens(Point3 at, Menu& menu, const char* grab) {
        FindWindow<CLightningView>()->ClickAt(at, kMouseLeftUp);
        ASSERT_TRUE(FramesUntil([&] { return menu.GetSlideState() == CMenuBase::kOpen; }))
            << grab;
        g_ScreenList.RunFrame();
        Grab(grab);
    }
};

TEST_F(HouseMenusInGame, ClickingThePlayersBuildingsSlidesTheirMenusIn) {
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    office->residents = {0, 140, 0};
    office->rentLevel = {2, 2, 2, 2};
    const std::optional<Point3> house = Build(kInGameStoneHouse);
    ASSERT_TRUE(house) << "no house under the pointer";
    ASSERT_NO_FATAL_FAILURE(ClickOpens(*house, *FindWindow<CHouseMenu>(), "housemenu.png"));
    EXPECT_NE(Shown(*FindWindow<CHouseMenu>()).find("539 \\C"), std::string::npos) << Shown(*FindWindow<CHouseMenu>());
    EXPECT_TRUE(FindWindow<CHouseMenu>()->GetRentUp().IsVisible());
    // A second click on it rolls it up.
    FindWindow<CLightningView>()->ClickAt(*house, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CHouseMenu>()->GetSlideState() == CMenuBase::kClosed; }));

    const std::optional<Point3> brewery = Build(kInGameBrewery);
    ASSERT_TRUE(brewery) << "no brewery under the pointer";
    ASSERT_NO_FATAL_FAILURE(ClickOpens(*brewery, *FindWindow<CWorkshopMenu>(), "workshopmenu.png"));
    EXPECT_TRUE(FindWindow<CWorkshopMenu>()->GetRateBox().IsVisible());
    EXPECT_TRUE(FindWindow<CWorkshopMenu>()->GetDemolishButton().IsVisible());

    const std::optional<Point3> store = Build(CWarehouseMenu::kWarehouseKind);
    ASSERT_TRUE(store) << "no warehouse under the pointer";
    office->guards = 2;
    ASSERT_NO_FATAL_FAILURE(ClickOpens(*store, *FindWindow<CWarehouseMenu>(), "warehousemenu.png"));
    EXPECT_NE(Shown(*FindWindow<CWarehouseMenu>()).find("Coste total semanal: 420\\C"), std::string::npos)
        << "one warehouse and two guards\n" << Shown(*FindWindow<CWarehouseMenu>());
}

} // namespace
} // namespace velmora
