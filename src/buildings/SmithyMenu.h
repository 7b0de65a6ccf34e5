#pragma once
// The weapons master's menu ("Maestro armero"): ship weapons for merchants
// with an office in the town, hand weapons for the town's mayor or for the
// league's alderman where he has an office. The smithy has no inside
// picture and no tune.

#include "buildings/BuildingMenu.h"

namespace velmora {

class CGameState;

class CSmithyMenu : public CBuildingMenu {
public:
    static constexpr int kShipWeaponsButton = 0;
    static constexpr int kHandWeaponsButton = 1;

    CSmithyMenu();
    void ToggleSelf(Opener opener) override;

    // Whether the merchant may use a button of the smithy in the town.
    static bool MayUse(const CGameState& state, int button, uint32_t merchant, int town);

protected:
    std::string GetTitle() const override { return "Maestro armero"; }
    std::string GetCaption(int button) const override;
    int EnablesButton(int button) const override;
    void PlaceButtons() override;
    // No picture: choosing a page veils nothing.
    void VeilPicture(int) override {}
};

} // namespace velmora
