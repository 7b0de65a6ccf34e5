// Tab in the town view: the player's ships in a harbour one after the
// other through the real ship menu, and his offices one town after another.
#include "townview/LightningView.h"

#include "gamescreen/GameScreenTownView.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// A harbour ship's figure lying at a world point.
struct LyingShip : CCreature, CHarbourShipFigure {
    LyingShip(uint16_t ship, int32_t px, int32_t py) : ship(ship), px(px), py(py) { LinkShip(); }
    uint16_t GetId() const override { return ship; }
    void GetPosition(int32_t& outX, int32_t& outY) const override {
        outX = px;
        outY = py;
    }
    void DrawHull() override {}
    void DrawTargetArrow() override {}
    void DrawStateOverlay() override {}
    void DrawNameLabel() override {}
    Rect GetFrameRect() const override { return {px, py, px + 10, py + 10}; }
    void FlashMarker() override {}
    CCreature* GetFlag() const override { return nullptr; }
    uint32_t GetOwnerColour() const override { return 0; }
    uint16_t ship;
    int32_t px, py;
};

TEST(ViewShortcuts, TabStepsThroughTheOwnShipsLyingInTheHarbour) {
    CGameSession& session = TheSession();
    test::MakeSmallGame(session);
    CGameState& state = session.MutableState();
    const uint8_t own = uint8_t(state.seat.localMerchant), rival = uint8_t(own + 1);
    const uint16_t a = test::AddFleetShip(state, own, 0, "Ana", kShipIdle);
    const uint16_t b = test::AddFleetShip(state, own, 0, "Berta", kShipIdle);
    const uint16_t c = test::AddFleetShip(state, rival, 0, "Clara", kShipIdle);
    const uint16_t d = test::AddFleetShip(state, own, 0, "Dora", kShipIdle);
    const uint16_t e = test::AddFleetShip(state, own, 0, "Eva", kShipIdle);
    state.ships.GetShip(d)->state = 15;
    state.ships.GetShip(e)->state = 20;
    CSideMenu_Ship menu;
    CSideMenu_Ship* const was = FindWindow<CSideMenu_Ship>();
    Windows().Attach<CSideMenu_Ship>(WindowId::SideMenuShip, &menu);
    CLightningView view;
    ConnectTownView(view);
    view.SetSize(640, 400, 0);
    view.SetGameState(&state);
    view.SetWorld(&state.world);
    view.SetTown(128);
    auto selected = [&] {
        uint8_t flags = 0;
        const auto ships = menu.GetSelectedShips(&flags, false);
        return std::vector<uint16_t>(ships.begin(), ships.end());
    };
    {
        // The sprite list runs newest first: e, d, c, b, a.
        LyingShip sa(a, 100, 100), sb(b, 200, 100), sc(c, 300, 100), sd(d, 400, 100), se(e, 500, 100);
        struct Step {
            bool backwards;
            uint16_t then;
        } steps[] = {{false, e}, {false, b}, {false, a}, {false, e}, {true, a}, {true, b}, {true, e}};
        for (const Step& s : steps) {
            view.SelectNextShip(s.backwards);
            EXPECT_EQ(selected(), std::vector<uint16_t>{s.then}) << s.backwards;
        }
    }
    {
        // Only the selected ship answers: it is selected again.
        LyingShip only(b, 200, 100);
        view.SelectNextShip(false);
        EXPECT_EQ(selected(), std::vector<uint16_t>{b});
        view.SelectNextShip(true);
        EXPECT_EQ(selected(), std::vector<uint16_t>{b});
    }
    Windows().Attach<CSideMenu_Ship>(WindowId::SideMenuShip, was);
    view.Reset();
    test::EndSmallGame(session);
}

TEST(ViewShortcuts, TabOverTheOfficeMenuShowsTheNextOfficeTown) {
    CGameState state;
    for (uint8_t t = 0; t < 4; ++t) state.world.AppendTown(t, t, state.names);
    state.world.AddMerchant(0, 0, 1, 1);
    state.seat.localMerchant = 0;
    CLightningView view;
    view.SetGameState(&state);
    view.SetTown(2);
    // Nothing without an office here; one office alone stays.
    view.GotoNextOffice(false);
    EXPECT_EQ(view.GetTown(), 2);
    ASSERT_NE(state.world.FindKontor(0, 2, true), nullptr);
    view.GotoNextOffice(false);
    EXPECT_EQ(view.GetTown(), 2);
    // Three offices: on round and back, wrapping at either end.
    ASSERT_NE(state.world.FindKontor(0, 0, true), nullptr);
    ASSERT_NE(state.world.FindKontor(0, 3, true), nullptr);
    std::vector<uint8_t> order;
    for (uint16_t k = state.world.GetMerchant(0)->firstKontor; k != 0xFFFF; k = state.world.GetKontor(k)->nextOfOwner)
        order.push_back(state.world.GetKontor(k)->town);
    ASSERT_EQ(order.size(), 3u);
    size_t at = size_t(std::find(order.begin(), order.end(), 2) - order.begin());
    for (int step = 0; step < 4; ++step) {
        view.GotoNextOffice(false);
        at = (at + 1) % 3;
        EXPECT_EQ(view.GetTown(), order[at]) << step;
    }
    view.GotoNextOffice(true);
    EXPECT_EQ(view.GetTown(), order[(at + 2) % 3]);
    view.Reset();
}

} // namespace
} // namespace velmora
