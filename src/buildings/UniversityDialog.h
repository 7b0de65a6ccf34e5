#pragma once
// The university's dialog ("Universidad"): who gave the university, and what it does
// for the town.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CUniversityDialog : public CBuildingInfoDialog {
public:
    CUniversityDialog();
    // The clicked university's cell; the dialog keeps its own copy.
    void OpenFor(BuildingTile tile);
    const BuildingTile& GetTile() const { return m_tile; }

    std::string GetTitle() const override;
    std::string SecondSentence(const CGameState& state) const override;

protected:
    const char* DonorFormat() const override;
    const char* FemaleArticle() const override { return "la"; }
    const char* MaleArticle() const override { return "el"; }
    bool LowerCaseTitles() const override { return true; }
    void ForgetTile() override { m_tile = {}; }

private:
    BuildingTile m_tile;
};

} // namespace velmora
