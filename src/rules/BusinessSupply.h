#pragma once
// Whether a business of a trading office gets the raw materials it works
// with: the office's screens and the town view's warning signs read it.

#include <cstdint>

namespace velmora {

class CGameState;
class CKontor;
class CBusiness;

// Supply and need as bytes; the business is short when supply < need.
struct BusinessSupply {
    uint8_t supply = 0;
    uint8_t need = 0;
    bool Short() const { return need != 0 && supply < need; }
};

BusinessSupply CheckBusinessSupply(const CGameState& state, const CKontor& office, const CBusiness& business);

} // namespace velmora
