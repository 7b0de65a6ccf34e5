#include "buildings/HealthInfoDialog.h"

#include "ui/Session.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

CHealthInfoDialog::CHealthInfoDialog(const char* className, bool donorInBothLists)
    : CBuildingInfoDialog(className), m_donorInBothLists(donorInBothLists) {}

void CHealthInfoDialog::OpenFor(BuildingTile tile) {
    if (!OpenShared()) return;
    m_tile = tile;
    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_town);
    m_donor = DonorOrLocal(state, town ? FindDonor(*town, tile, 0, m_donorInBothLists) : -1);
    m_figures = town ? Health(*town) : HealthFigures{};
}

bool CHealthInfoDialog::Refresh(const CGameState& state) {
    const CTown* town = state.world.GetTown(m_town);
    if (!town) return false;
    const HealthFigures now = Health(*town);
    const bool changed = now.paving != m_figures.paving || now.hospitals != m_figures.hospitals ||
                         now.churches != m_figures.churches;
    m_figures = now;
    return changed;
}

std::string CHealthInfoDialog::SecondSentence(const CGameState&) const { return HealthSentence(m_figures); }

} // namespace velmora
