#include "buildings/ChurchInfoDialog.h"

#include "app/VelmoraApp.h"
#include "common/Cp1252.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
const std::string kChurchInfoDialogDonorFormat("\\f1_Esta iglesia es una donación %s %s %s %s %s"_cp);
}

CChurchInfoDialog::CChurchInfoDialog() : CBuildingInfoDialog("CChurchInfoDialog") {}

const char* CChurchInfoDialog::DonorFormat() const { return kChurchInfoDialogDonorFormat.c_str(); }

void CChurchInfoDialog::OpenFor(BuildingTile tile) {
    if (!OpenShared()) return;
    m_tile = tile;
    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_town);
    m_donor = DonorOrLocal(state, town ? FindDonor(*town, tile, 0, true) : -1);
    m_figures = town ? Health(*town) : HealthFigures{};
}

bool CChurchInfoDialog::Refresh(const CGameState& state) {
    const CTown* town = state.world.GetTown(m_town);
    if (!town) return false;
    const HealthFigures now = Health(*town);
    const bool changed = now.paving != m_figures.paving || now.hospitals != m_figures.hospitals ||
                         now.churches != m_figures.churches;
    m_figures = now;
    return changed;
}

std::string CChurchInfoDialog::SecondSentence(const CGameState&) const { return HealthSentence(m_figures); }

} // namespace velmora
