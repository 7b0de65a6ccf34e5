#pragma once
// What the church's and the hospital's dialogs share: the clicked
// building's donor, and what the town's hospitals, churches and paved
// streets do against the plague, kept up to date while the dialog shows.

#include "buildings/BuildingInfoDialog.h"

namespace velmora {

class CHealthInfoDialog : public CBuildingInfoDialog {
public:
    // The clicked building's cell; the dialog keeps its own copy.
    void OpenFor(BuildingTile tile);
    const HealthFigures& GetFigures() const { return m_figures; }

    std::string SecondSentence(const CGameState& state) const override;

protected:
    // `donorInBothLists`: the donor is looked for in both building lists.
    CHealthInfoDialog(const char* className, bool donorInBothLists);
    bool Refresh(const CGameState& state) override;

private:
    HealthFigures m_figures;
    bool m_donorInBothLists;
};

} // namespace velmora
