#pragma once
// A small world for the world's tests, and the helpers that run it.

#include "world/TownTable.h"
#include "common/Hash.h"
#include "world/NameLists.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// Runs the world's ticks up to `target` and caps cash, in the test
// session's game: its other records (ships, events, letters) take part.
inline void RunWorld(CWorld& w, uint32_t target) {
    CGameState& state = TestState();
    std::swap(state.world, w);
    AdvanceTime(state, target);
    std::swap(state.world, w);
}

// A world of `towns` towns and `merchants` merchants, the first one human,
// starting at the first tick of a day.
inline void MakeWorld(CWorld& w, int towns, int merchants, uint32_t start = 1250 * kTicksPerYear) {
    w.Clear(start);
    for (int i = 0; i < towns; ++i) w.AppendTown(static_cast<uint8_t>(i), static_cast<uint8_t>(i % 7), TestState().names);
    for (int i = 0; i < merchants; ++i)
        w.AddMerchant(static_cast<uint8_t>(i % (towns ? towns : 1)), i == 0 ? 0 : 1, 3, 4);
}

// Opens every town's market with stock thresholds 10,000 / 20,000 / 30,000 /
// 40,000 for every good, so trading tests read round prices.
inline void OpenMarkets(CWorld& w) {
    for (uint32_t i = 0; i < w.GetTownCount(); ++i) {
        CTown& t = *w.GetTown(i);
        t.buildingFlags |= TownBuildings::kMarketOpen;
        for (auto& th : t.thresholds) th = {10000, 20000, 30000, 40000};
    }
}

// An empty, sound ship of merchant `owner` lying in `town`, with room for
// 40,000; its index.
inline uint16_t NewShipInPort(uint16_t owner, uint8_t town) {
    uint16_t index = 0xFFFF;
    CShip* s = TestState().ships.AllocShip(TestState().world, TestState().townTable, &index, town, ShipKind::InPort);
    if (!s) return index;
    s->owner = owner;
    s->town = town;
    s->state = 0;
    s->capacity = 40000;
    s->maxHull = s->hull = 10000;
    s->RecountCargo();
    return index;
}

inline uint64_t WorldHash(const CWorld& w) {
    ByteWriter out;
    w.Save(out);
    return HashBytes(out.Data());
}

inline std::vector<uint8_t> WorldBytes(const CWorld& w) {
    ByteWriter out;
    w.Save(out);
    return out.Take();
}

// Restores the session state the world reads.
// A one-player game at this machine, with no local merchant.
struct SessionReset {
    SessionReset() {
        TestSession().Reset();
        TestSession().OpenLocalGame(kSessionSingle);
        // Steps called straight from a test leave their commands waiting:
        // the session only sends them on after a tick or a command it runs.
        TestSession().MutableState().outbox.clear();
    }
    ~SessionReset() {
        TestSession().MutableState().outbox.clear();
        TestSession().Reset();
    }
};

} // namespace velmora::test
