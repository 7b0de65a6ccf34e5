#pragma once
// The town hall's menu ("Ayuntamiento"): notices, the patrol ship, the
// mayor's and the governor's pages, the council chamber, the beer house,
// the town's coffers and, in the league's seat, the governor's office.
// Which may be chosen follows the player's offices and rights and the
// council's and the league's business of the day, looked at every frame.
// The hall's bell rings now and then while the player is inside.

#include "buildings/BuildingMenu.h"

#include <cstdint>

namespace velmora {

class CTownHallMenu : public CBuildingMenu {
public:
    static constexpr int kPages = 8;
    static constexpr int kInteriorSet = 7;
    static constexpr int kNotices = 0;
    static constexpr int kCouncilRoom = 4;
    static constexpr int kCoffers = 6;
    static constexpr int kGovernorOffice = 7;
    // A councillor's rank in a town.
    static constexpr uint8_t kCouncillorRank = 4;
    // The council chamber opens for a town of one of these kinds.
    static constexpr uint32_t kCouncilKinds = 0x20 | 0x40 | 0x80;
    // The bell: first this long after the player came in, then at random
    // between the two bounds.
    static constexpr int kBellAnimation = 4;
    static constexpr uint32_t kFirstBellMs = 5000;
    static constexpr uint32_t kBellPauseMs = 10000;

    CTownHallMenu();
    void ToggleSelf(Opener opener) override;
    // Enables each page by the player's rights and the day's business.
    void UpdateButtonStates();

    uint32_t GetBellTime() const { return m_bellTime; }

protected:
    std::string GetTitle() const override { return "Ayuntamiento"; }
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    bool ShowsButton(int button) const override;
    int EnablesButton(int) const override { return -1; }
    void PlaceButtons() override;
    // A rolled-up menu has nothing to show.
    void UpdateOwnState() override {
        if (GetSlideState() != kClosed) UpdateButtonStates();
    }
    void UpdateAmbient() override;

private:
    bool IsLeagueSeat() const;
    bool MayUseCouncilRoom() const;

    uint32_t m_bellTime = 0;
};

} // namespace velmora
