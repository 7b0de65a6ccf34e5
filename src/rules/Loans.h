#pragma once
// Loans: every debt between two parties, a merchant or nobody (the town's
// money lender, a citizen, the town's levy), is one pending loan event. When
// it falls due its holder hears first, and ten days later it is collected,
// again every ten days until it is paid.

#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// The loan event's run: a notice, or a collection; true keeps the record
// (with its next due tick set), false frees it.
bool OnKredite(CGameState& state, uint16_t index, CEvent& ev);

void RegisterLoanEvents(CEventHandlerTable& table);

} // namespace velmora
