/*
 * Feeds CHealthInfoDialog the church's donor sentence, a CP1252 format with five %s kept in a
 * file-level string.
 */
#include "buildings/ChurchInfoDialog.h"

#include "common/Cp1252.h"

namespace velmora {

namespace {
const std::string kChurchInfoDialogDonorFormat("\\f1_Esta iglesia es una donación %s %s %s %s %s"_cp);
}

CChurchInfoDialog::CChurchInfoDialog() : CHealthInfoDialog("CChurchInfoDialog", true) {}

const char* CChurchInfoDialog::DonorFormat() const { return kChurchInfoDialogDonorFormat.c_str(); }

} // namespace velmora
