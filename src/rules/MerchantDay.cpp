#include "rules/MerchantDay.h"

#include "sim/GameState.h"

namespace velmora {

// Weekly bills, fleet recount, company value, career.
void MerchantDaily(CGameState&, uint16_t) {}

// The merchant has been in the town.
void MarkTownVisited(CGameState&, uint32_t, uint16_t) {}

// A ship of the merchant put to sea with this share of its hold filled.
void AddVoyageLoad(CGameState&, uint16_t, float) {}

// Escort credit of a convoy's owner for the foreign ships it took along.
void RecordEscort(CGameState& state, uint16_t merchant, int ships, bool success) {
    if (CMerchant* m = state.world.GetMerchant(merchant)) m->RecordEscort(state.world, ships, success);
}

// Computer merchants' new businesses (host, by command).
void NewBusinessStep(CGameState&) {}

// Computer merchants build their businesses (host, by command).
void BuildBusinessesAI(CGameState&) {}

} // namespace velmora
