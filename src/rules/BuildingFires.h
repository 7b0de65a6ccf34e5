#pragma once
// Buildings that burn down: a defence hit by fire in a siege or a harbour
// battle (or a storehouse of a pirate settlement), and any building the
// besiegers set on fire. Each fire is one event that burns its building down
// step by step, five ticks apart.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;
class CTown;

// Fire event fields (both kinds).
namespace fire {
inline constexpr size_t kItem = 8;
inline constexpr size_t kLeft = 10;
inline constexpr size_t kRow = 12;
inline constexpr size_t kCol = 14;
inline constexpr size_t kTown = 16;
inline constexpr size_t kFirstRun = 17;
// Town bytes 250..254 name pirate settlement 254 - byte.
inline constexpr uint8_t kFirstNestByte = 250;
inline constexpr uint8_t kLastNestByte = 254;
inline constexpr int16_t kFull = 100;
inline constexpr uint32_t kStepTicks = 5;
} // namespace fire

// The lists of a town's buildings as a fire moves items between them.
// Takes the item out of the list at `head`; false when it is not in it.
bool UnlinkTownBuilding(CTown& town, uint16_t& head, uint16_t item);
// Puts the item at the head of the list.
void PushTownBuilding(CTown& town, uint16_t& head, uint16_t item);
// A building that has burnt down leaves the fire list and the town view and
// is torn down alone.
void BurnOutBuilding(CTown& town, uint8_t townIndex, uint16_t item);

// True keeps the record (with its next due tick set), false frees it.
bool OnTurmfeuer(CGameState& state, uint16_t index, CEvent& ev);
bool OnBelagerungsfeuer(CGameState& state, uint16_t index, CEvent& ev);

void RegisterBuildingFireEvents(CEventHandlerTable& table);

} // namespace velmora
