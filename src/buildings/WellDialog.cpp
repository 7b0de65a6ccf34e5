/*
 * Keeps the well count that the dialog shows. OpenFor takes it from the town, Refresh reports
 * whether it has since changed, and SecondSentence turns it into text with the population of the
 * moment.
 */
#include "buildings/WellDialog.h"

#include "ui/Session.h"
#include "common/Cp1252.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
const std::string kWellDonorFormat("\\f1_Este pozo es una donación %s %s %s %s %s."_cp);
}

CWellDialog::CWellDialog() : CBuildingInfoDialog("CWellDialog") {}

const char* CWellDialog::DonorFormat() const { return kWellDonorFormat.c_str(); }

void CWellDialog::OpenFor(uint8_t donor) {
    if (!OpenShared()) return;
    const CGameState& state = TheSession().State();
    m_donor = DonorOrLocal(state, donor);
    const CTown* town = state.world.GetTown(m_town);
    m_wells = town ? town->wells : 0;
}

bool CWellDialog::Refresh(const CGameState& state) {
    const CTown* town = state.world.GetTown(m_town);
    // A missing town counts as no change and keeps the last count; a change in population alone
    // also returns false.
    if (!town || town->wells == m_wells) return false;
    m_wells = town->wells;
    return true;
}

std::string CWellDialog::SecondSentence(const CGameState& state) const {
    const CTown* town = state.world.GetTown(m_town);
    return WellSentence(m_wells, town ? town->population : 0);
}

} // namespace velmora
