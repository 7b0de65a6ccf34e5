#pragma once
// The bath house's menu ("Baños públicos"): the bath itself and the town's
// councillors who happen to be bathing. Who is there is drawn anew once a
// day has passed since the player last left; within that day the same
// councillors are found again.

#include "buildings/BuildingMenu.h"
#include "world/WorldLimits.h"

#include <array>
#include <cstdint>

namespace velmora {

class CBathMenu : public CBuildingMenu {
public:
    static constexpr int kInteriorSet = 8;
    static constexpr int kCouncillors = 4;
    // Bit 0 the bath, bits 1 to 4 the councillors present.
    static constexpr uint8_t kBathOnly = 1;
    // Each councillor is in the bath with this chance in a hundred.
    static constexpr int kPresencePercent = 7;
    static constexpr uint32_t kStayTicks = 256;

    CBathMenu();
    void ToggleSelf(Opener opener) override;

    uint8_t GetMask(int town) const;
    uint32_t GetRenewalTick(int town) const;
    // The people of a town's bath; the bath itself is always there.
    void SetMask(int town, uint8_t mask);
    int CountShown() const;

protected:
    std::string GetTitle() const override;
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void StartOpeningAnimations() override;
    bool ShowsButton(int button) const override;
    void PlaceButtons() override;
    void UpdateAmbient() override;
    void CleanUpClosed() override;

private:
    std::array<uint8_t, kMaxTowns> m_masks{};
    std::array<uint32_t, kMaxTowns> m_renewal{};
};

} // namespace velmora
