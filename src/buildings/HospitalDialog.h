#pragma once
// El hospital's dialog ("Hospital"): who gave the hospital, and what the town's
// hospitals, churches and paved streets do against the plague.

#include "buildings/HealthInfoDialog.h"

namespace velmora {

class CHospitalDialog : public CHealthInfoDialog {
public:
    CHospitalDialog();
    std::string GetTitle() const override { return "Hospital"; }

protected:
    const char* DonorFormat() const override;
};

} // namespace velmora
