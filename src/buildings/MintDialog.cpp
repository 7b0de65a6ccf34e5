/*
 * Supplies the mint's title, donor line and second sentence to the dialog base class as Cp1252
 * text.
 */
#include "buildings/MintDialog.h"

#include "common/Cp1252.h"

namespace velmora {

namespace {
const std::string kMintDialogDonorFormat("\\f1_Donación de %s %s %s %s %s."_cp);
}

CMintDialog::CMintDialog() : CBuildingInfoDialog("CMintDialog") {}

std::string CMintDialog::GetTitle() const { return std::string("Casa de la Moneda"_cp); }

// The pointer stays valid after the call because the format is a constant at file level.
const char* CMintDialog::DonorFormat() const { return kMintDialogDonorFormat.c_str(); }

std::string CMintDialog::SecondSentence(const CGameState&) const {
    return std::string("\\f1_Aumenta el número de habitantes ricos en la ciudad."_cp);
}

} // namespace velmora
