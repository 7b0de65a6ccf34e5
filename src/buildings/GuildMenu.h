#pragma once
// The merchants' guild's menu (its title the town's guild name): joining,
// the auctions and their room, the guild's convoys, its members, the trade
// routes and the trade contracts. A merchant who is not a member can only
// join; the auction room is open only while an auction runs in the town.

#include "buildings/BuildingMenu.h"

#include <array>
#include <cstdint>

namespace velmora {

class CGuildMenu : public CBuildingMenu {
public:
    static constexpr int kPages = 7;
    static constexpr int kInteriorSet = 6;
    static constexpr int kJoin = 0;
    static constexpr int kAuctionRoom = 2;
    static constexpr int kConvoys = 3;
    static constexpr int kMembers = 4;
    static constexpr int kContracts = 6;
    // The contracts button shows the window's page 8.
    static constexpr int kContractsPage = 8;
    // An auction's room stays open up to this stage.
    static constexpr uint8_t kLastRoomStage = 7;

    CGuildMenu();
    void ToggleSelf(Opener opener) override;
    void OnOpened() override;
    // The enabled flags by membership and the town's auction; true when
    // the join button's or the auction room's flag changed.
    bool UpdateButtonStates();
    // The column again from (x, y): placed, enabled by the flags, shown,
    // the chosen page checked.
    void PlacePageButtons(int x, int y);

    bool IsButtonEnabled(int button) const {
        return button >= 0 && button < kPages && m_enabled[static_cast<size_t>(button)];
    }

protected:
    std::string GetTitle() const override;
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void StartOpeningAnimations() override;
    int EnablesButton(int) const override { return -1; }
    void PlaceButtons() override;
    int PageOfButton(int i) const override { return i == kContracts ? kContractsPage : i; }
    void UpdateOwnState() override;
    void UpdateAmbient() override;

private:
    void EnableByFlags();

    std::array<bool, kPages> m_enabled{};
};

} // namespace velmora
