/*
 * Builds tiny worlds for tests inside the caller's session, partly by writing the state directly
 * and partly by running game commands. MakeSmallGame and PlaySessionWeek clear and refill the
 * world themselves, while AddFleetShip and GiveShipRoute work on a world that already has its
 * towns and merchants. A ship comes before its route, since the route is built from the ship's
 * index. Ships and stops are passed around as indices, with 0xFFFF for failure.
 */
#include "kit/SmallGame.h"

#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Statistics.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmora::test {

uint16_t AddFleetShip(CGameState& st, uint8_t owner, uint8_t town, const char* name, uint16_t shipState,
                      uint8_t shipClass) {
    uint16_t index = 0xFFFF;
    CShip* s = st.ships.AllocShip(st.world, st.townTable, &index, town, ShipKind::InPort);
    EXPECT_NE(s, nullptr);
    // EXPECT_NE records the failure but carries on, so this return keeps the lines below from
    // writing through null.
    if (!s) return 0xFFFF;
    s->owner = owner;
    CMerchant& m = *st.world.GetMerchant(owner);
    // The old head goes into the new ship before firstShip is overwritten; the other way round the
    // rest of the fleet would be lost.
    s->nextOfOwner = m.firstShip;
    m.firstShip = index;
    // Named as the naming commands name a ship: through the name lists, so
    // that its name index gives its name back (a load matches the two and
    // would otherwise rename it, and save other bytes than it read).
    st.names.AddShipName(name, &s->nameIndex);
    // A longer name is cut, and the field's last byte is not written here.
    std::strncpy(s->name, name, sizeof s->name - 1);
    s->shipClass = shipClass;
    s->capacity = 20000;
    s->maxHull = s->hull = 1000;
    s->crew = 30;
    s->captain = st.ships.AllocCaptain(st.world, false);
    s->state = shipState;
    s->RecountCargo();
    s->strength = 100;  // enough to lead a convoy
    return index;
}

uint16_t GiveShipRoute(CGameState& state, uint16_t ship, std::initializer_list<uint8_t> towns) {
    using C = CGameCommand;
    constexpr uint16_t kTraded = 3;
    const CShip* s = state.ships.GetShip(ship);
    if (!s || towns.size() == 0) return 0xFFFF;
    const uint16_t owner = s->owner;
    // Nothing refused is executed, but commands already run stay in effect, so a refusal midway
    // leaves a partial route behind.
    auto run = [&](C cmd) {
        cmd.sender = kHostSlot;
        const bool accepted = GameCommandTable().Accepts(state, cmd);
        if (accepted) ExecuteCommand(state, cmd);
        return accepted;
    };
    const uint8_t* town = towns.begin();
    if (!run(C(kNewRoute, ship, *town, 1))) return 0xFFFF;
    const CRouteStops& routes = state.ships.Routes();
    // run tells only whether a command was accepted, so the new stop's index is read back from the
    // ship.
    const uint16_t first = state.ships.GetShip(ship)->routeStop;
    uint16_t last = first;
    for (++town; town != towns.end(); ++town) {
        if (!run(C(kAddRouteStop, last, 1, *town, ship))) return 0xFFFF;
        last = routes.Get(last)->next;
    }
    uint16_t stop = first;
    // For three towns the limits are -60, 90, 90. The stops form a ring, so the step after the
    // last one leads back to the first.
    for (size_t k = 0; k < towns.size(); ++k, stop = routes.Get(stop)->next) {
        const int32_t limit = k == 0 ? -60 : 90;
        if (!run(C(kSetStopOrder, C::Pack16(stop, owner), C::Pack16(kTraded, 0), 2000, limit))) return 0xFFFF;
    }
    return first;
}

void MakeSmallGame(CGameSession& session) {
    session.Reset();
    session.OpenLocalGame(kSessionSingle | kSessionRunning);
    session.ResetGameState();
    CGameState& state = session.MutableState();
    CWorld& world = state.world;
    state.settings = CGameSettings{};
    state.settings.gameType = CGameSettings::kSinglePlayer;
    // The rand as a fresh session has it: a game made in a session that
    // played before starts where one made in a new session starts.
    state.rand = CRand{};
    // Nor the chart places of a map an earlier game of the session loaded:
    // the small game's towns lie where a new session's lie.
    state.townTable.Clear();
    world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 5; ++t) world.AppendTown(static_cast<uint8_t>(t), 1, state.names);
    for (int m = 0; m < 4; ++m) world.AddMerchant(static_cast<uint8_t>(m), m == 0 ? 0 : 1, 2, 3);
    world.FindKontor(0, 0, true);
    world.FindKontor(2, 3, true);
    world.GetMerchant(1)->cash = 4242;
    world.FinishSetup(1);
    uint16_t ship = 0;
    // A failed ASSERT_NE leaves only this function, so the caller would go on with a half-built
    // game.
    ASSERT_NE(state.ships.AllocShip(world, state.townTable, &ship, 1, ShipKind::InPort), nullptr);
    ASSERT_NE(state.ships.AllocShip(world, state.townTable, &ship, 2, ShipKind::InPort), nullptr);
    if (CEvent* e = state.events.Schedule(world.tick + 5000)) e->type = 3;
    CLetter letter;
    letter.type = 14;
    letter.key = 1;
    state.letters.PostLetter(0, letter);
    state.letters.PostLetter(kToGlobalList, letter);
    session.localMerchant = 0;
    // Run last, so that the days pass with the ships, event and letters already in place.
    AdvanceTime(state, world.tick + 3 * kTicksPerDay);
}

void EndSmallGame(CGameSession& session) {
    session.ResetGameState();
    session.Reset();
    session.MutableState().world.Clear(0);
    session.MutableState().statistics.Clear();
}

// Clears only the world; the session must come already set up, as nothing here opens or resets it.
bool PlaySessionWeek(CGameSession& session, const std::function<void(int frame)>& beforeFrame) {
    CWorld& world = session.MutableState().world;
    world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 4; ++t) world.AppendTown(static_cast<uint8_t>(t), 0, session.MutableState().names);
    for (int m = 0; m < 3; ++m) world.AddMerchant(static_cast<uint8_t>(m), m == 0 ? 0 : 1, 1, 2);
    world.FinishSetup(1);
    // Both commands wait in the queue until the first ProcessCommands, so beforeFrame(0) runs
    // before they take effect.
    session.QueueCommand(CGameCommand(kSetTimeParams, 234, 25, int32_t(kTimeFast), 1));
    session.QueueCommand(CGameCommand(kGameReady));
    uint32_t clock = 0;
    const uint32_t end = world.tick + kTicksPerWeek;
    // Frame n passes n × 1000 as the clock: 0, 1000, 2000. The frame cap ends the loop if the tick
    // stops advancing.
    for (int frame = 0; session.State().world.tick < end && frame < 1000; ++frame) {
        // The default argument is an empty function, and calling that would throw.
        if (beforeFrame) beforeFrame(frame);
        session.ProcessCommands(clock);
        clock += 1000;
    }
    // Judged by the tick, so a week completed on the very last frame still counts.
    return session.State().world.tick >= end;
}

} // namespace velmora::test
