#pragma once
// The mint's dialog ("Casa de la Moneda"): who gave the mint, and what it does
// for the town.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CMintDialog : public CBuildingInfoDialog {
public:
    CMintDialog();
    // The clicked mint's cell; the dialog keeps its own copy.
    void OpenFor(BuildingTile tile);
    const BuildingTile& GetTile() const { return m_tile; }

    std::string GetTitle() const override;
    std::string SecondSentence(const CGameState& state) const override;

protected:
    const char* DonorFormat() const override;
    const char* FemaleArticle() const override { return "de la"; }
    const char* MaleArticle() const override { return "del"; }
    bool LowerCaseTitles() const override { return false; }
    void ForgetTile() override { m_tile = {}; }

private:
    BuildingTile m_tile;
};

} // namespace velmora
