#pragma once
// The money lender's menu ("Prestamista"): loans taken, repaid and granted,
// company shares bought and sold, and the loans the player granted. The
// last button sits in a row of its own between the loan and share buttons.

#include "buildings/BuildingMenu.h"

namespace velmora {

class CBankMenu : public CBuildingMenu {
public:
    static constexpr int kInteriorSet = 4;
    // The picture stays clear above this line while a page shows.
    static constexpr uint16_t kVeilLine = 205;
    static constexpr int kGrantedLoansButton = 5;

    CBankMenu();

protected:
    std::string GetTitle() const override { return "Prestamista"; }
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void PlaceButtons() override;
    void VeilPicture(int button) override;
    void OnPageChosen(int button) override;
    void UpdateAmbient() override;
};

} // namespace velmora
