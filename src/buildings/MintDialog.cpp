#include "buildings/MintDialog.h"

#include "ui/Session.h"
#include "common/Cp1252.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
const std::string kMintDialogDonorFormat("\\f1_Donación de %s %s %s %s %s."_cp);
}

CMintDialog::CMintDialog() : CBuildingInfoDialog("CMintDialog") {}

std::string CMintDialog::GetTitle() const { return std::string("Casa de la Moneda"_cp); }

const char* CMintDialog::DonorFormat() const { return kMintDialogDonorFormat.c_str(); }

void CMintDialog::OpenFor(BuildingTile tile) {
    if (!OpenShared()) return;
    m_tile = tile;
    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_town);
    m_donor = DonorOrLocal(state, town ? FindDonor(*town, tile, kMintKind, true) : -1);
}

std::string CMintDialog::SecondSentence(const CGameState&) const {
    return std::string("\\f1_Aumenta el número de habitantes ricos en la ciudad."_cp);
}

} // namespace velmora
