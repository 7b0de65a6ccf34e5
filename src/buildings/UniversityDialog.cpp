#include "buildings/UniversityDialog.h"

#include "ui/Session.h"
#include "common/Cp1252.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
const std::string kUniversityDialogDonorFormat("\\f1_Donada por %s %s %s %s %s."_cp);
}

CUniversityDialog::CUniversityDialog() : CBuildingInfoDialog("CUniversityDialog") {}

std::string CUniversityDialog::GetTitle() const { return std::string("Universidad"_cp); }

const char* CUniversityDialog::DonorFormat() const { return kUniversityDialogDonorFormat.c_str(); }

void CUniversityDialog::OpenFor(BuildingTile tile) {
    if (!OpenShared()) return;
    m_tile = tile;
    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_town);
    m_donor = DonorOrLocal(state, town ? FindDonor(*town, tile, kUniversityKind, true) : -1);
}

std::string CUniversityDialog::SecondSentence(const CGameState&) const {
    return std::string("\\f1_Aumenta el número de habitantes de la ciudad."_cp);
}

} // namespace velmora
