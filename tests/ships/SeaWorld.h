#pragma once
// The ship tests' world: open sea with the towns a test places on it, the
// merchants it adds, and the clock, all in the running game's state. Every
// town-table entry a test does not place lies far off the chart. The world,
// the ship manager, the navigator and the town table are emptied on entry
// and exit so that no test sees another's records. Interruptions of fast
// time are recorded (merchant, kind).

#include "world/NameLists.h"
#include "session/GameSession.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/TownTable.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <utility>
#include <vector>

namespace velmora {
// The running game's way at sea, for ship movement calls.
inline SeaWay RunningSea() {
    CGameState& state = TestState();
    return SeaWay{state.world, state.townTable, state.navigator, state.seat.localMerchant};
}
} // namespace velmora

namespace velmora::test {

class SeaWorld : public IGameView {
public:
    SeaWorld() : state(TestState()), world(state.world) {
        Empty();
        m_previousView = SetGameView(this);
    }
    ~SeaWorld() override {
        SetGameView(m_previousView);
        Empty();
    }
    SeaWorld(const SeaWorld&) = delete;
    SeaWorld& operator=(const SeaWorld&) = delete;

    // Town `t` in play, at table entry `t`, with its approach point and
    // symbol box; the towns before it come into play too.
    void PlaceTown(uint8_t t, int ax, int ay, int sx, int sy) {
        TownTableEntry& e = state.townTable.Edit(t);
        e.approachX = ax;
        e.approachY = ay;
        e.symbolX = sx;
        e.symbolY = sy;
        while (world.GetTownCount() <= t) world.AppendTown(static_cast<uint8_t>(world.GetTownCount()), 0, TestState().names);
        SetDistance(m_distance);
    }
    // Every two different towns lie `d` apart.
    void SetDistance(uint8_t d) {
        m_distance = d;
        for (uint32_t a = 0; a < world.GetTownCount(); ++a)
            for (uint32_t b = 0; b < world.GetTownCount(); ++b) world.SetTownDistance(a, b, d);
    }
    CTown& Town(uint32_t t) { return *world.GetTown(t); }

    // Open water over a chart of 200 x 150 cells, with town 0 at (150, 150)
    // and town 1 at (400, 300): a voyage of a few days. False when the
    // navigator refuses the chart.
    bool OpenSeaTwoTowns() {
        std::vector<uint8_t> cells(200u * 150u, 0);
        if (!state.navigator.SetData(200, 150, cells, {{0, 0}}, {NavMatrixEntry{}})) return false;
        PlaceTown(0, 150, 150, 130, 139);
        PlaceTown(1, 400, 300, 420, 289);
        return true;
    }

    // A merchant with no money.
    uint16_t AddMerchant(bool human, uint8_t home = 0) {
        const uint16_t m = world.AddMerchant(home, human ? 0 : 1, 3, 4);
        Merchant(m).cash = 0;
        return m;
    }
    CMerchant& Merchant(uint16_t m) { return *world.GetMerchant(m); }
    // Puts the ship at the head of the merchant's fleet list.
    void AddToFleet(uint16_t merchant, uint16_t ship) {
        CShip* s = state.ships.GetShip(ship);
        CMerchant& m = Merchant(merchant);
        s->owner = static_cast<uint8_t>(merchant);
        s->nextOfOwner = m.firstShip;
        m.firstShip = ship;
    }

    void InterruptForEvent(uint16_t merchant, int, int, int, int kind, uint16_t) override {
        interrupts.emplace_back(merchant, kind);
    }

    CGameState& state;
    CWorld& world;
    std::vector<std::pair<uint16_t, int>> interrupts;

private:
    void Empty() {
        world.Clear(0);
        state.ships.Clear();
        state.navigator.Clear();
        state.townTable.Clear();
        for (uint8_t e = 0; e < kTownTableSize; ++e) {
            TownTableEntry& t = state.townTable.Edit(e);
            t.approachX = t.approachY = t.symbolX = t.symbolY = 30000;
        }
        TestSession().localMerchant = 0xFFFF;
    }

    IGameView* m_previousView = nullptr;
    uint8_t m_distance = 10;
};

} // namespace velmora::test
