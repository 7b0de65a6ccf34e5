#pragma once
// The city gate's menu ("Puerta de la ciudad"): in peace the prince's
// emissary (presents, the sale of goods, delivery contracts, a loan, and the
// land route of an alderman's task), in war the besieging army (attack,
// surrender, ransom). Only the town's mayor, or a councillor in his home
// town, is heard; a line under the title says why the emissary or the
// army's leader will not talk.

#include "buildings/BuildingMenu.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CCityGateMenu : public CBuildingMenu {
public:
    static constexpr int kPages = 8;
    static constexpr int kInteriorSet = 10;
    static constexpr int kPresents = 0;
    static constexpr int kSale = 1;
    static constexpr int kDeliveries = 2;
    static constexpr int kLoan = 3;
    static constexpr int kLandRoute = 4;
    static constexpr int kAttack = 5;
    static constexpr int kSurrender = 6;
    static constexpr int kRansom = 7;
    static constexpr uint8_t kCouncillorRank = 4;
    static constexpr int kTextLeft = 15;
    static constexpr int kTextTop = 44;

    // Who stands before the emissary or the army.
    struct Standing {
        bool siege = false;   // the siege column shows
        bool prince = false;  // the prince's army, else barbarians
        bool mayor = false;   // the player is the town's mayor
        bool heard = false;   // his home town, or a town he is mayor of
        uint8_t homeRank = 0; // his rank in his home town
    };
    // The line under the title; empty when nothing needs saying.
    static std::string StatusText(const Standing& s);

    CCityGateMenu();
    bool PrepareOpen() override;
    void ToggleSelf(Opener opener) override;
    void SlideIn() override;
    void OnOpened() override;
    // Which buttons show: the siege's three, or the emissary's four and the
    // land route for an alderman's task.
    void UpdateSiegeButtons();
    // Enables each shown page by the player's standing in the town.
    void UpdateButtonStates();

    bool IsShownButton(int button) const {
        return button >= 0 && button < kPages && m_shown[static_cast<size_t>(button)];
    }
    int GetShownCount() const { return m_shownCount; }
    bool IsSiegeMode() const;
    Standing GetStanding() const;

protected:
    std::string GetTitle() const override { return "Puerta de la ciudad"; }
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    bool ShowsButton(int button) const override { return IsShownButton(button); }
    int EnablesButton(int) const override { return -1; }
    void PlaceButtons() override;
    void UpdateOwnState() override;
    void DrawStatus(Point3 menu) override;

private:
    bool HoldsLandRouteTask() const;

    std::array<bool, kPages> m_shown{};
    int m_shownCount = 0;
};

} // namespace velmora
