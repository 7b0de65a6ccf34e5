#pragma once
// What the shipyard window's tests share: the window in a one-player game
// on the generated data set, where the player's home town gets a shipyard
// that builds, a market with the yard's materials, and cash; the window
// opens on the town view's town and every click it turns into a command is
// read back from the session's outgoing block. The on-screen fixture runs
// whole frames of the game screen and grabs the window's pixels.

#include "buildings/BuildingTexts.h"
#include "buildings/ShipyardMenu.h"
#include "buildings/ShipyardParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/TextLayout.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentPainter.h"
#include "rules/Shipyard.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmora {

constexpr int kTimberMaterial = 0; // the yard's first material

class ShipyardParchmentTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CShipyardParchment>(), nullptr);
        CGameState& state = TheSession().MutableState();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        town = state.world.GetTown(home);
        ASSERT_NE(town, nullptr);
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        // A yard that builds every class, a market full of its materials.
        town->buildingFlags |= TownBuildings::kShipOnSlipway | TownBuildings::kMarketOpen;
        town->situation &= ~TownSituation::kNoLargeShips;
        town->shipyardBytes = {};
        town->production[1].workers = 20;
        Restock();
        town->ComputeThresholds(true, 3, 0);
        me->cash = 1'000'000;
        window().SetSession(&TheSession());
        Sent();
    }

    CShipyardParchment& window() { return *FindWindow<CShipyardParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    void OpenOn(int page) {
        window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
        window().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    // The action button pressed and a frame of the window: what it sent.
    std::vector<CGameCommand> SentByAction() {
        Click(window().GetActionButton());
        window().Update();
        return Sent();
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    // An order on the yard's slipways for a merchant, paid for by the game.
    uint16_t Order(uint16_t merchant, int shipClass = 0) {
        uint16_t ship = kNoShip;
        EXPECT_TRUE(OrderShip(State(), *town, merchant, shipClass, true, &ship));
        Restock();
        return ship;
    }
    void Restock() {
        for (int good : kShipyardMaterialGoods) town->stock[good] = 60 * GoodTradeUnit(good);
    }
    // A press on row `row` of the list pages.
    void PressRow(int row) {
        const int rh = DefaultTextMetrics().FontHeight(1);
        window().HandleMouseEvent({window().GetX() + 60, window().GetY() + CShipyardParchment::kRowsTop + row * rh + 1, 0},
                                  kMouseLeftUp);
    }
    static bool SameCommand(const CGameCommand& c, int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
        return c.id == id && c.a1 == a1 && c.a2 == a2 && c.a3 == a3 && c.a4 == a4;
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
    CTown* town = nullptr;
};

// The town view's click on an object, as a test reaches it.
struct YardViewClicks : CLightningView {
    using CLightningView::OnClickObject;
};

class ShipyardOnScreenTest : public ShipyardParchmentTest {
protected:
    // A tile of the shown town holding its shipyard.
    bool FindShipyard(IsoTile& tile) {
        CLightningView& view = *FindWindow<CLightningView>();
        for (int32_t row = 0; row < view.GetMapHeight(); ++row)
            for (int32_t col = 0; col < view.GetMapWidth(); ++col) {
                const uint32_t* cell = view.CellAt(kLayerObjects, col, row);
                CStdObj* obj = cell ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
                if (obj && (obj->GetType() == 1 || obj->GetType() == 27)) {
                    tile = {col, row};
                    return true;
                }
            }
        return false;
    }
    // A click on the town's shipyard (its hall raised on free ground where
    // the small game's town has none) unrolls the menu; its "Construcción"
    // button shows the order page, settled.
    void OpenOrderPageFromTown() {
        IsoTile yard{};
        for (int32_t c = 4; c < 60 && !FindShipyard(yard); c += 3)
            for (int32_t r = 4; r < 60 && !FindWindow<CLightningView>()->PlaceObject(c, r, 1, 0, 255); r += 3) {}
        ASSERT_TRUE(FindShipyard(yard));
        auto click = &YardViewClicks::OnClickObject;
        (FindWindow<CLightningView>()->*click)(Point3{}, yard, true, kMouseLeftUp);
        ASSERT_NE(FindWindow<CShipyardMenu>(), nullptr);
        ASSERT_TRUE(RunUntil([] { return FindWindow<CShipyardParchment>()->IsShown(); }));
        // Opened from the town view, for no ship: no page is chosen yet. The
        // window opens as the menu starts to unroll; its buttons take clicks
        // once it has.
        EXPECT_EQ(FindWindow<CShipyardParchment>()->GetPage(), CShipyardParchment::kNoPage);
        ASSERT_TRUE(RunUntil([] { return FindWindow<CShipyardMenu>()->GetSlideState() == CMenuBase::kOpen; }));
        // Until then the yard's inside shows where the window will write:
        // the harbour's sky through the shed's gate, not an empty sheet.
        const CShipyardParchment& yardWindow = *FindWindow<CShipyardParchment>();
        const uint32_t gate = FramePixels(yardWindow.GetX() + 212, yardWindow.GetY() + 80, 1, 1)[0];
        EXPECT_GT(int(gate & 0xFF), int(gate >> 16 & 0xFF) + 20) << std::hex << gate;
        Click(FindWindow<CShipyardMenu>()->GetPageButton(CShipyardParchment::kOrderPage));
        ASSERT_TRUE(RunUntil([] { return FindWindow<CShipyardParchment>()->GetPage() == CShipyardParchment::kOrderPage; }));
        ASSERT_TRUE(RunUntil([] { return FindWindow<CShipyardParchment>()->GetPreviousSelection() == -1; }));
    }
    // Frames of the game screen, 20 ms of clock each, until `done`.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            g_FrameClock.gameClock += 20;
            if (g_ScreenList.RunFrame() != kScreenContinue) return false;
        }
        return done();
    }
    // A hash of the pixels of a rectangle of the screen.
    static uint64_t Grab(const std::vector<uint32_t>& pixels) {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t p : pixels) h = (h ^ (p & 0xFFFFFF)) * 1099511628211ull;
        return h;
    }
};

} // namespace velmora
