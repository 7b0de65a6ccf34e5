#pragma once
// La iglesia's dialog ("Iglesia"): who gave the church, and what the town's
// hospitals, churches and paved streets do against the plague.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CChurchInfoDialog : public CBuildingInfoDialog {
public:
    CChurchInfoDialog();
    // The clicked church's cell; the dialog keeps its own copy.
    void OpenFor(BuildingTile tile);
    const HealthFigures& GetFigures() const { return m_figures; }
    const BuildingTile& GetTile() const { return m_tile; }

    std::string GetTitle() const override { return "Iglesia"; }
    std::string SecondSentence(const CGameState& state) const override;

protected:
    bool Refresh(const CGameState& state) override;
    const char* DonorFormat() const override;
    void ForgetTile() override { m_tile = {}; }

private:
    BuildingTile m_tile;
    HealthFigures m_figures;
};

} // namespace velmora
