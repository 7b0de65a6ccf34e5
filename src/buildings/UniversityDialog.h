#pragma once
// The university's dialog ("Universidad"): who gave the university, and what it does
// for the town.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CUniversityDialog : public CBuildingInfoDialog {
public:
    CUniversityDialog();
    // Opens for the clicked university's cell; nothing while the dialog shows.
    void OpenFor(BuildingTile tile) { OpenAt(tile, kUniversityKind, true); }

    std::string GetTitle() const override;
    std::string SecondSentence(const CGameState& state) const override;

protected:
    const char* DonorFormat() const override;
    const char* FemaleArticle() const override { return "la"; }
    const char* MaleArticle() const override { return "el"; }
    bool LowerCaseTitles() const override { return true; }
};

} // namespace velmora
