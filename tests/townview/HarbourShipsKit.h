#pragma once
// What the tests of the harbour's ships in the town view share: a small
// running game whose harbour of town 0 holds five ships (Ana, Berta, Dora
// and Eva the player's, Clara a rival's), the real ship menu in the window
// registry, and a town view connected as the game screen connects it.
// Each ship's figure is a stand-in lying at a world rectangle.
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

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace velmora::test {

// A harbour ship's figure lying at a world rectangle; its position is the
// rectangle's top-left corner. It notes its marker's flashes.
struct LyingShip : CCreature, CHarbourShipFigure {
    LyingShip(uint16_t ship, Rect frame) : ship(ship), frame(frame) { LinkShip(); }
    // A ten-pixel figure at a point.
    LyingShip(uint16_t ship, int32_t px, int32_t py) : LyingShip(ship, Rect{px, py, px + 10, py + 10}) {}
    uint16_t GetId() const override { return ship; }
    void GetPosition(int32_t& outX, int32_t& outY) const override {
        outX = frame.left;
        outY = frame.top;
    }
    void DrawHull() override {}
    void DrawTargetArrow() override {}
    void DrawStateOverlay() override {}
    void DrawNameLabel() override {}
    Rect GetFrameRect() const override { return frame; }
    void FlashMarker() override { ++flashes; }
    CCreature* GetFlag() const override { return nullptr; }
    uint32_t GetOwnerColour() const override { return 0; }
    uint16_t ship;
    Rect frame;
    int flashes = 0;
};

class HarbourShipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeSmallGame(TheSession());
        CGameState& state = State();
        own = uint8_t(state.seat.localMerchant);
        rival = uint8_t(own + 1);
        const char* names[] = {"Ana", "Berta", "Clara", "Dora", "Eva"};
        for (size_t i = 0; i < ships.size(); ++i)
            ships[i] = AddFleetShip(state, i == kClara ? rival : own, 0, names[i], kShipIdle);
        was = FindWindow<CSideMenu_Ship>();
        Windows().Attach<CSideMenu_Ship>(WindowId::SideMenuShip, &menu);
        ConnectTownView(view);
        view.SetSize(640, 400, 0);
        view.SetGameState(&state);
        view.SetWorld(&state.world);
        view.SetTown(0);
    }
    void TearDown() override {
        Windows().Attach<CSideMenu_Ship>(WindowId::SideMenuShip, was);
        view.Reset();
        EndSmallGame(TheSession());
    }
    static CGameState& State() { return TheSession().MutableState(); }
    CShip& Ship(size_t i) { return *State().ships.GetShip(ships[i]); }
    std::vector<uint16_t> Selected() {
        uint8_t flags = 0;
        const auto s = menu.GetSelectedShips(&flags, false);
        return {s.begin(), s.end()};
    }

    static constexpr size_t kAna = 0, kBerta = 1, kClara = 2, kDora = 3, kEva = 4;
    std::array<uint16_t, 5> ships{};
    uint8_t own = 0, rival = 1;
    CSideMenu_Ship menu;
    CSideMenu_Ship* was = nullptr;
    CLightningView view;
};

} // namespace velmora::test
