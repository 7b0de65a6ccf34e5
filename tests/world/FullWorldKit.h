#pragma once
// A full world: the towns of the town table with the figures a new game
// gives them, one human and 25 computer merchants with four offices each
// (100 in all), ships sailing between the towns, the events of a new game,
// the merchants' own events and events waiting in the queue. The recorded
// run of the full world and the world benchmark build it the same way. The
// town table and the sea chart must be loaded into the state first.
//
// The computer merchants' captains trade on their own round trips from the
// town of their first office; the human's ships follow a fixed rota: at each
// day's start every one lying idle in port sails on to another town. Header
// only, so the benchmark builds the same world.

#include "TownDayKit.h"

#include "rules/MerchantDecide.h"
#include "rules/Tick.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/World.h"

#include <cstdint>

namespace velmora::test {

struct FullWorldSize {
    int towns = 40;
    int ships = 300;
    // Besides the events of a new game.
    int waitingEvents = 400;
};

inline constexpr int kFullWorldMerchants = 26;
inline constexpr int kOfficesPerComputer = 4;

// Every ship of the human lying idle in port sets out for another town, a
// different one each day.
inline void SailIdleShipsOn(CGameState& state) {
    CShipManager& ships = state.ships;
    const uint32_t towns = state.world.GetTownCount();
    if (towns < 2) return;
    const uint32_t day = state.world.tick / kTicksPerDay;
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) {
        CShip& s = *ships.GetShip(i);
        if (s.state != kShipIdle || s.town >= towns || s.owner != 0) continue;
        s.destTown = static_cast<uint8_t>((s.town + 1u + (i + day) % (towns - 1)) % towns);
        s.state = kShipLeaving;
        s.timer = 0;
        s.supplies = 1792;
    }
}

inline void MakeFullWorld(CGameState& state, const FullWorldSize& size = {}) {
    CWorld& world = state.world;
    const int towns = size.towns;
    MakeTownWorld(state, towns, kFullWorldMerchants);
    for (int m = 1; m < kFullWorldMerchants; ++m)
        for (int k = 1; k < kOfficesPerComputer; ++k)
            AddOffice(world, static_cast<uint16_t>(m), static_cast<uint8_t>((m * 11 + k * 13) % towns), {9, 6});
    state.navigator.BuildTownRoutes(world, state.townTable);

    // Ships of every merchant, in port with their departures spread over the
    // first days, so that they sail at different times.
    CShipManager& ships = state.ships;
    ships.Clear(0, 1);
    for (int i = 0; i < size.ships; ++i) {
        uint16_t index = 0;
        CShip* s = ships.AllocShip(world, state.townTable, &index, static_cast<uint8_t>(i % towns), ShipKind::InPort);
        if (!s) break;
        s->shipClass = static_cast<uint8_t>(i % 4);
        s->capacity = 40000;
        s->maxHull = s->hull = 2000000;
        s->crew = 20;
        s->supplies = 1792;
        s->cargo[i % 20] = 2000 * (1 + i % 5);
        s->state = kShipWaiting;
        s->timer = static_cast<uint16_t>((i * 37) % 1024);
        const uint16_t merchant = static_cast<uint16_t>(i % kFullWorldMerchants);
        s->owner = static_cast<uint8_t>(merchant);
        s->homeTown = static_cast<uint8_t>((merchant * 11) % towns);
        s->fromTown = 255;
        CMerchant& owner = *world.GetMerchant(merchant);
        s->nextOfOwner = owner.firstShip;
        owner.firstShip = index;
    }

    // A queue full of the game's errands: loans that owe nothing and go at
    // their first run, and wagons, travellers and supply contracts that
    // carry next to nothing.
    state.events.ScheduleInitialEvents(world.tick, 0x1235);
    // Every merchant's own event, as the commands that create merchants arm
    // it, spread over the first day.
    for (uint16_t m = 0; m < kFullWorldMerchants; ++m)
        ArmMerchantEvent(state.events, m, world.tick + 1 + (m * 97u) % kTicksPerDay);
    static constexpr uint16_t kWaitingTypes[] = {EREIGNIS_KREDITE, EREIGNIS_GEBURTSTAG, EREIGNIS_REISENDER,
                                                 EREIGNIS_LIEFERUNG};
    for (int k = 0; k < size.waitingEvents; ++k) {
        const uint32_t spread = (static_cast<uint32_t>(k) * 2654435761u >> 12) % (7 * kTicksPerDay);
        CEvent* e = state.events.Schedule(world.tick + 1 + spread);
        if (!e) break;
        e->type = kWaitingTypes[k % 4];
        e->params = {};
        e->SetU32At(12, static_cast<uint32_t>(k));
    }
}

// Runs whole days, the rota at each day's start.
inline void RunFullWorldDays(CGameState& state, uint32_t days) {
    for (uint32_t d = 0; d < days; ++d) {
        SailIdleShipsOn(state);
        AdvanceTime(state, state.world.tick + kTicksPerDay);
    }
}

} // namespace velmora::test
