/*
 * Supplies the university's title, donor sentence and effect on the town to the building dialog it
 * derives from.
 */
#include "buildings/UniversityDialog.h"

#include "common/Cp1252.h"

namespace velmora {

namespace {
// Lives as long as the program, because DonorFormat hands out a pointer into it.
const std::string kUniversityDialogDonorFormat("\\f1_Donada por %s %s %s %s %s."_cp);
}

CUniversityDialog::CUniversityDialog() : CBuildingInfoDialog("CUniversityDialog") {}

std::string CUniversityDialog::GetTitle() const { return std::string("Universidad"_cp); }

const char* CUniversityDialog::DonorFormat() const { return kUniversityDialogDonorFormat.c_str(); }

std::string CUniversityDialog::SecondSentence(const CGameState&) const {
    return std::string("\\f1_Aumenta el número de habitantes de la ciudad."_cp);
}

} // namespace velmora
