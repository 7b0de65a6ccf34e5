#pragma once
// The well's dialog ("Pozo"): who gave the well, and how the town's wells
// provide for its people.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CWellDialog : public CBuildingInfoDialog {
public:
    CWellDialog();
    // The donor byte of the clicked well; another byte names the player.
    void OpenFor(uint8_t donor);
    int GetWellsShown() const { return m_wells; }

    std::string GetTitle() const override { return "Pozo"; }
    std::string SecondSentence(const CGameState& state) const override;

protected:
    bool Refresh(const CGameState& state) override;
    const char* DonorFormat() const override;

private:
    uint16_t m_wells = 0;
};

} // namespace velmora
