#pragma once
// The market hall's menu ("Lonja"): three pages of the town's market, its
// goods, production and consumption, beside the market hall's table.

#include "buildings/BuildingMenu.h"

namespace velmora {

class CMarketHallMenu : public CBuildingMenu {
public:
    static constexpr int kInteriorSet = 5;

    CMarketHallMenu();
    bool PrepareOpen() override;

protected:
    std::string GetTitle() const override;
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void StartOpeningAnimations() override;
    void UpdateAmbient() override;
    bool ReshowsWhileOpen() const override { return false; }
};

} // namespace velmora
