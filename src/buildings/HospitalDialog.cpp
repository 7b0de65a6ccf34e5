/*
 * Supplies the shared health dialog with the hospital's class name, its donor sentence and a donor
 * search not covering both lists.
 */
#include "buildings/HospitalDialog.h"

#include "common/Cp1252.h"

namespace velmora {

namespace {
const std::string kHospitalDialogDonorFormat("\\f1_Este hospital es una donación %s %s %s %s %s."_cp);
}

CHospitalDialog::CHospitalDialog() : CHealthInfoDialog("CHospitalDialog", false) {}

const char* CHospitalDialog::DonorFormat() const { return kHospitalDialogDonorFormat.c_str(); }

} // namespace velmora
