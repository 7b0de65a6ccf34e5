#pragma once
// La iglesia's dialog ("Iglesia"): who gave the church, and what the town's
// hospitals, churches and paved streets do against the plague.

#include "buildings/HealthInfoDialog.h"

namespace velmora {

class CChurchInfoDialog : public CHealthInfoDialog {
public:
    CChurchInfoDialog();
    std::string GetTitle() const override { return "Iglesia"; }

protected:
    const char* DonorFormat() const override;
};

} // namespace velmora
