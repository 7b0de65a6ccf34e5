#pragma once
// The mint's dialog ("Casa de la Moneda"): who gave the mint, and what it does
// for the town.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CMintDialog : public CBuildingInfoDialog {
public:
    CMintDialog();
    // Opens for the clicked mint's cell; nothing while the dialog shows.
    void OpenFor(BuildingTile tile) { OpenAt(tile, kMintKind, true); }

    std::string GetTitle() const override;
    std::string SecondSentence(const CGameState& state) const override;

protected:
    const char* DonorFormat() const override;
};

} // namespace velmora
