#pragma once
// Running the due events, and what the events ask of the ships.
//
// Handlers live with the rules they carry out and register per type (see
// EventHandlers.cpp); the dispatcher itself carries out the few types that
// need no handler of their own and the keep-or-free rule of every type.

#include "world/Event.h"

#include <array>
#include <cstdint>

namespace velmora {

class CGameState;

// A handler runs the event at `index` (the head record, `ev`). Its result
// decides types kept "by result": true keeps the record (re-sorted by the due
// tick the handler set), false frees it.
using EventHandler = bool (*)(CGameState& state, uint16_t index, CEvent& ev);

class CEventHandlerTable {
public:
    // Attaches the handler of a type; false when the type is out of range,
    // has no handler of its own or already has one.
    bool SetHandler(uint16_t type, EventHandler handler);
    // Replaces a handler (tests put recorders in); returns the previous one.
    EventHandler ReplaceHandler(uint16_t type, EventHandler handler);
    bool HasHandler(uint16_t type) const;
    EventHandler Handler(uint16_t type) const { return type < kEventTypeCount ? m_handlers[type] : nullptr; }

private:
    std::array<EventHandler, kEventTypeCount> m_handlers{};
};

// The one handler table of the game, filled on first use.
const CEventHandlerTable& GameEventHandlers();
// Fills a table with every handler group of the game (EventHandlers.cpp).
void InstallEventHandlers(CEventHandlerTable& table);

// Runs every event of the state's queue due at or before `now`, in order,
// through the game's handlers (or the given table).
void DispatchEvents(CGameState& state, uint32_t now);
void DispatchEvents(CGameState& state, const CEventHandlerTable& handlers, uint32_t now);

// An expedition event for a convoy that left the chart, due now
// (rules/Expeditions.cpp).
void ScheduleExpedition(CGameState& state, uint16_t convoy);
// Whether the ship may join the convoy gathering for a league action (a
// boycott's, blockade's or war fleet's, while it musters).
bool CanServeEvent(CGameState& state, uint16_t convoy, uint16_t ship);
// A ship joined a league fleet: its owner's standing rises and his call-up
// is answered.
void RewardFleetService(CGameState& state, uint16_t convoy, uint16_t ship);
// Whether the convoy is the fleet of a war-fleet event (type 52 naming it);
// active once the fleet gathers or hunts (stage above 6).
bool IsWarFleetOf(const CGameState& state, uint16_t convoy);
bool IsActiveWarFleetOf(const CGameState& state, uint16_t convoy);

} // namespace velmora
