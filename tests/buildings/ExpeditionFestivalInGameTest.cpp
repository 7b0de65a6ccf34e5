// The expedition window and the festival dialog in a one-player game on the
// generated data set with the null video: the player's private convoy
// ordered to the chart's expedition corner opens the window, which shows
// its title band, the chart with a found place and two numbered stops, and
// the gold row; a click on the home town's festival place opens the
// festival dialog with its proposal. Each leaves a grab in the tests'
// output folder.
#include "buildings/ExpeditionParchment.h"
#include "buildings/FestivalDialog.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SailOrders.h"
#include "kit/ConvoyKit.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/ForeignPlace.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace velmora {
namespace {

constexpr int kFestivalPlaceType = 6;
constexpr int kBuildingTipBase = 30000;

// The ship side menu's selection as the chart reads it: the convoy's lead.
class LeadSelected : public IGameView {
public:
    std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool) const override {
        if (kind) *kind = ships.empty() ? 0 : CNavMap::kSelectOne;
        return ships;
    }
    std::vector<uint16_t> ships;
};

class ExpeditionFestivalInGame : public test::DataSetGameFixture {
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
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    // Pixels of a rectangle of the last frame that are dark as ink.
    static int Ink(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels)
            if (((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60) ++n;
        return n;
    }
    // A point of the town view over a building of the type, placed where
    // the view looks when the town has none.
    std::optional<Point3> FindBuilding(int type) {
        CLightningView& view = *FindWindow<CLightningView>();
        if (std::optional<Point3> p = ScanView(type)) return p;
        const IsoTile centre = view.GetCentreTile();
        if (!view.PlaceObject(centre.col - view.GetGridOriginX(), centre.row - view.GetGridOriginY(), type, 0, 255))
            return std::nullopt;
        for (int i = 0; i < 2; ++i) g_ScreenList.RunFrame();
        return ScanView(type);
    }
    std::optional<Point3> ScanView(int type) {
        CLightningView& view = *FindWindow<CLightningView>();
        for (int y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 6)
            for (int x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 6) {
                g_MouseX = x;
                g_MouseY = y;
                if (view.GetToolTipID() == kBuildingTipBase + type) return Point3{x, y, 0};
            }
        return std::nullopt;
    }
};

TEST_F(ExpeditionFestivalInGame, TheExpeditionCornerOpensTheWindowOnTheChart) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CNavMap>(), nullptr);
    ASSERT_NE(FindWindow<CExpeditionParchment>(), nullptr);
    CGameState& state = TheSession().MutableState();
    const uint8_t player = static_cast<uint8_t>(state.seat.localMerchant);
    CMerchant& me = *state.world.GetMerchant(player);
    me.cash = 20000;
    // Burdeos found and known to the player.
    state.world.foreignPlaces[0].Init(0, 0, 0, 0);
    state.world.foreignPlaces[0].discoveredTick = 0;
    me.discovery.AddRegionBit(0);
    const uint16_t lead = test::ShipAtSea(state, player, 300, 1600);
    const uint16_t second = test::ShipAtSea(state, player, 300, 1600);
    const uint16_t convoy = test::ConvoyOfShips(state.ships, {lead, second}, kShipAtSea);
    state.ships.GetConvoy(convoy)->owner = player;
    state.ships.GetConvoy(convoy)->flags |= kConvoyOwnersOnly;

    LeadSelected selection;
    selection.ships = {lead};
    IGameView* previous = SetGameView(&selection);
    EXPECT_TRUE(FindWindow<CNavMap>()->OrderSelectedShips({93, 1600, 0}));
    SetGameView(previous);
    CExpeditionParchment& window = *FindWindow<CExpeditionParchment>();
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetConvoy(), convoy);
    EXPECT_TRUE(window.IsMarked(0));

    // Two stops: Burdeos and a coast of the southern seas.
    const Point3 o = window.ChartOrigin();
    window.HandleMouseEvent({o.x + 116, o.y + 11, 0}, kMouseLeftUp);
    window.Update();
    Click(window.GetStopButton(0));
    window.Update();
    window.HandleMouseEvent({o.x + 240, o.y + 90, 0}, kMouseLeftUp);
    window.Update();
    Click(window.GetStopButton(1));
    window.Update();
    ASSERT_TRUE(window.GetStartButton().IsEnabled());
    const std::vector<uint32_t> chart = FramePixels(o.x, o.y, CExpeditionParchment::kChartWidth,
                                                    CExpeditionParchment::kChartHeight);
    const std::vector<uint32_t> title = FramePixels(window.GetX(), window.GetY(), window.GetWidth(), o.y - window.GetY());
    Grab("expedition.png");
    // The chart is drawn (not the sea behind the window), the title band
    // carries its words, and the stops' numbers stand in ink on the chart.
    int sea = 0;
    for (uint32_t p : chart) sea += p == test::kSea ? 1 : 0;
    EXPECT_LT(sea, static_cast<int>(chart.size()) / 10);
    EXPECT_GT(Ink(title), 40);
    EXPECT_GT(Ink(chart), 20);
    window.Close();
}

TEST_F(ExpeditionFestivalInGame, TheFestivalPlaceOpensItsProposal) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CFestivalDialog>(), nullptr);
    CGameState& state = TheSession().MutableState();
    const uint16_t player = static_cast<uint16_t>(state.seat.localMerchant);
    const uint8_t town = static_cast<uint8_t>(FindWindow<CLightningView>()->GetTown());
    state.world.FindKontor(player, town, true);
    state.world.GetMerchant(player)->cash = 50000;
    const std::optional<Point3> place = FindBuilding(kFestivalPlaceType);
    ASSERT_TRUE(place) << "no festival place in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*place, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CFestivalDialog>()->IsShown(); }));
    CFestivalDialog& dialog = *FindWindow<CFestivalDialog>();
    EXPECT_TRUE(dialog.GetAnnounceButton().IsVisible());
    const std::vector<uint32_t> text =
        FramePixels(dialog.GetX() + CFestivalDialog::kTextLeft, dialog.GetY() + CFestivalDialog::kTextTop,
                    dialog.GetWidth() - 2 * CFestivalDialog::kTextLeft, 80);
    Grab("festival.png");
    EXPECT_GT(Ink(text), 200) << "the proposal's words";
    dialog.Close();
}

} // namespace
} // namespace velmora
