#pragma once
// A merchant's day and what his ships' voyages add to his records.

#include <cstdint>

namespace velmora {

class CGameState;

void MerchantDaily(CGameState& state, uint16_t merchant);
void MarkTownVisited(CGameState& state, uint32_t town, uint16_t merchant);
void AddVoyageLoad(CGameState& state, uint16_t merchant, float loadFactor);
void RecordEscort(CGameState& state, uint16_t merchant, int ships, bool success);
void NewBusinessStep(CGameState& state);
void BuildBusinessesAI(CGameState& state);

} // namespace velmora
