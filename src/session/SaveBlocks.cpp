#include "session/SaveBlocks.h"

#include "battles/SeaBattle.h"
#include "common/Hash.h"
#include "common/Refusal.h"
#include "rules/SeaBattleRules.h"
#include "rules/SiegeArmy.h"
#include "world/Statistics.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/World.h"

#include <cstring>

namespace velmora {

namespace {

// --- world ---
size_t WorldSize(const CGameState& state) { return state.world.GetSaveSize(); }
void WorldSave(const CGameState& state, ByteWriter& w) { state.world.Save(w); }
bool WorldLoad(CGameState& state, ByteReader& r, uint32_t version, std::string* error) {
    if (!state.world.Load(r, version, error)) return false;
    // The guild's shared discoveries are not saved: the members' own
    // records give them back.
    state.world.sharedDiscovery.Clear();
    state.world.sharedDiscovery.MergeGuildMembers(state.world);
    // Each town takes its names again from its town-table entry.
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
        state.names.AssignTownName(t, state.world.townTableIndex[t]);
    // The ships' town paths, read next, are the routes between the loaded
    // world's towns, not the running game's (the chart keeps them all).
    state.navigator.BuildTownRoutes(state.world, state.townTable);
    // The armies before the towns find their wall pieces and guns again.
    RestoreLoadedArmies(state);
    return true;
}

// --- ships ---
size_t ShipsSize(const CGameState& state) { return state.ships.GetSaveSize(state.world); }
void ShipsSave(const CGameState& state, ByteWriter& w) { state.ships.Save(state.world, w); }
bool ShipsLoad(CGameState& state, ByteReader& r, uint32_t, std::string* error) {
    return state.ships.Load(state.world, state.townTable, state.navigator, r, error);
}

// --- letters ---
size_t LettersSize(const CGameState& state) { return state.letters.GetSaveSize(); }
void LettersSave(const CGameState& state, ByteWriter& w) { state.letters.Save(w); }
bool LettersLoad(CGameState& state, ByteReader& r, uint32_t, std::string* error) {
    return state.letters.Load(r, error);
}

// --- route stops: the stops of the automatic trade routes ---
size_t RouteStopsSize(const CGameState& state) { return state.ships.Routes().GetSaveSize(); }
void RouteStopsSave(const CGameState& state, ByteWriter& w) { state.ships.Routes().Save(w); }
bool RouteStopsLoad(CGameState& state, ByteReader& r, uint32_t, std::string* error) {
    CRouteStops& routes = state.ships.Routes();
    if (!routes.Load(r, error)) return false;
    // The ships, read before, must point at stops of a route.
    for (const CShip& s : state.ships.Ships())
        if (s.routeStop != kNoIndex && (!routes.IsStop(s.routeStop) || routes.IsFree(s.routeStop)))
            return Refuse(error, "a ship's route stop is not a stop of any route");
    routes.RebuildFreeList(state.ships.Ships());
    return true;
}

// --- events ---
size_t EventsSize(const CGameState& state) { return state.events.GetSaveSize(); }
void EventsSave(const CGameState& state, ByteWriter& w) { state.events.Save(w); }
bool EventsLoad(CGameState& state, ByteReader& r, uint32_t version, std::string* error) {
    const MissionLoad missions{state.missions, state.settings};
    return state.events.Load(r, version, error, &missions);
}

// --- battles: the sea battles under way ---
size_t BattlesSize(const CGameState& state) { return state.battles.GetSaveSize(); }
void BattlesSave(const CGameState& state, ByteWriter& w) { state.battles.Save(w); }
bool BattlesLoad(CGameState& state, ByteReader& r, uint32_t version, std::string* error) {
    if (!state.battles.Load(r, version, state.ships.ShipCount(), error)) return false;
    // The loaded battles go on where they were, without showing themselves.
    for (uint8_t i = 0; i < state.battles.UsedCount(); ++i)
        if (CSeaBattle* battle = state.battles.Battle(i)) BeginBattle(state, *battle, false);
    return true;
}

// --- names ---
size_t NamesSize(const CGameState& state) { return static_cast<size_t>(state.names.GetSaveSize()); }
void NamesSave(const CGameState& state, ByteWriter& w) { state.names.Save(w); }
bool NamesLoad(CGameState& state, ByteReader& r, uint32_t, std::string* error) {
    return state.names.LoadBlock(r) || Refuse(error, "The saved name lists are damaged.");
}

} // namespace

const std::array<SaveBlock, kSaveBlockCount>& SaveBlocks() {
    static const std::array<SaveBlock, kSaveBlockCount> blocks = {{
        {"world", WorldSize, WorldSave, WorldLoad},
        {"ships", ShipsSize, ShipsSave, ShipsLoad},
        {"letters", LettersSize, LettersSave, LettersLoad},
        {"route stops", RouteStopsSize, RouteStopsSave, RouteStopsLoad},
        {"events", EventsSize, EventsSave, EventsLoad},
        {"battles", BattlesSize, BattlesSave, BattlesLoad},
        {"names", NamesSize, NamesSave, NamesLoad},
    }};
    return blocks;
}

void TakeProgramTables(const CGameState& running, CGameState& into) {
    into.navigator = running.navigator;
    into.expeditions = running.expeditions;
    into.townTable = running.townTable;
    into.harbourCuts = running.harbourCuts;
    into.names = running.names;
}

void AfterLoadBlocks(CGameState& state, bool assignNames) {
    // Ship names are matched with the lists loaded just before. The session's
    // rand is drawn only for an unknown preset name of a mission save; it is
    // seeded from the loaded world, so every machine that loads the same
    // image draws the same.
    state.rand.Seed(state.world.tick);
    auto resolve = [&](CShip& ship) {
        std::string name(ship.name, strnlen(ship.name, sizeof ship.name));
        state.names.ResolveShipName(&ship.nameIndex, name, ship.shipClass, assignNames,
                                    [&state] { return state.rand.Next(); });
        std::memset(ship.name, 0, sizeof ship.name);
        std::memcpy(ship.name, name.data(), std::min(name.size(), sizeof ship.name - 1));
    };
    for (uint16_t m = state.world.GetMerchantCount(); m-- > 0;)
        state.ships.Ships().ForEachInChain(state.world.GetMerchant(m)->firstShip, &CShip::nextOfOwner,
                                           [&](uint16_t, CShip& ship) { resolve(ship); });
    state.ships.RestorePaths(SeaWay{state.world, state.townTable, state.navigator, state.seat.localMerchant});
}

namespace {
void WriteSharedGame(const CGameState& state, ByteWriter& w) {
    for (const SaveBlock& b : SaveBlocks()) b.save(state, w);
    state.statistics.Save(w);
}
} // namespace

uint64_t HashGameState(const CGameState& state) {
    ByteWriter w;
    WriteSharedGame(state, w);
    w.U32(state.rand.State());
    return HashBytes(w.Data());
}

uint64_t HashSharedGame(const CGameState& state) {
    ByteWriter w;
    WriteSharedGame(state, w);
    return HashBytes(w.Data());
}

} // namespace velmora
