#pragma once
// The money lenders of the towns: each town's lender has three loans on
// offer and three citizens asking for one. One record for the whole game
// keeps them supplied; the host draws the new offers and sends them to every
// machine as commands, so every machine fills the same slots.

#include <array>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// The room the lender leaves in the outgoing command block.
inline constexpr int kLenderCommandRoom = 52;

// Draws the six bytes of one lender slot (0..2 loans on offer, 3..5
// citizens asking) for a town with the given citizens (rich, middle, poor,
// beggars): risk class, first name, family name, term, amount (u16).
std::array<uint8_t, 6> DrawLenderSlot(CGameState& state, uint8_t slot, const std::array<int32_t, 4>& citizens);

// The lender record's run; the record is always kept.
bool OnKreditupdater(CGameState& state, uint16_t index, CEvent& ev);

void RegisterMoneyLenderEvents(CEventHandlerTable& table);

} // namespace velmora
