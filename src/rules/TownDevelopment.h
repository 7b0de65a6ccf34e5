#pragma once
// How towns grow on their own: a town founded during play is watched over
// until it has a mayor, an open market and a money lender; a mayor who
// keeps his office is honoured with the town's monument; a town founded for
// the alderman lays out its next wall ring whenever the last one stands.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Command 70 carries this in its fourth argument when the development of a
// new town settles a computer mayor: the appointment then needs no rank in
// his home town. Only the host's command may use it.
inline constexpr int32_t kSettleMayorMarker = 0x4D415952;

// Fields of the development watcher's record.
namespace watcher {
inline constexpr size_t kTown = 12;
inline constexpr size_t kStages = 16;
inline constexpr size_t kStageTick = 20;
inline constexpr uint32_t kMayorSettled = 0x1;
inline constexpr uint32_t kMarketOpened = 0x100;
inline constexpr uint32_t kLenderPresent = 0x800;
} // namespace watcher

// The development watcher: false frees it (a town no longer in play).
bool OnDarlehengebercontrol(CGameState& state, uint16_t index, CEvent& ev);
// A monument decision: true decides later, false is done.
bool OnDenkmalEntscheidung(CGameState& state, uint16_t index, CEvent& ev);
// The automatic wall extension: true keeps it.
bool OnAutoMauerErweiterung(CGameState& state, uint16_t index, CEvent& ev);

void RegisterTownDevelopmentEvents(CEventHandlerTable& table);

} // namespace velmora
