#pragma once
// The side menu of a production building (a farm, a brewery, a workshop):
// whose it is and how far its building has come, how many of its kind the
// town has, and whether it works; to its owner it shows the workers, the
// week's cost, the goods it uses and makes, and the share of the
// workplaces he wants filled, which he sets from 0 to 100 percent. The
// owner may pull it down or sell it (the house menu's questions).

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "buildings/HouseMenu.h"
#include "buildings/TileMenu.h"
#include "world/BuildingInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CWorkshopMenu : public CTileMenu {
public:
    static constexpr int kMaxRate = 100;
    static constexpr int kRateButtonTemplate = 0;
    static constexpr int kRateBoxSection = 1;
    static constexpr int kRateBoxFont = 0;
    static constexpr int kRateTop = 100;
    static constexpr int kRateLeft = 10;
    static constexpr int kRateUpGap = 65;
    static constexpr int kPercentX = 200;
    static constexpr int kPercentGap = 16;
    static constexpr int kPercentY = 101;
    static constexpr int kDetailStep = 27;
    static constexpr uint32_t kShortageInk = 0xFFFF0000;
    static constexpr uint8_t kTownWorkshop = CHouseMenu::kTownOwned;

    CWorkshopMenu() = default;
    ~CWorkshopMenu() override;

    bool Load(std::string file, int section) override;
    void Update() override;
    void RenderToCache() override;
    void SlideIn() override;
    void SlideOut() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;

    void ToggleFor(const BuildingTile& tile) override;
    void ReleaseControls();

    // "%10.1f" of a weekly amount in tenths.
    static std::string AmountText(int32_t tenths);
    std::vector<MenuLine> ComposeStatus() const override;

    const BuildingInfo& GetInfo() const { return m_info; }
    CKestrelButton& GetRateDown() { return m_rateDown; }
    CKestrelButton& GetRateUp() { return m_rateUp; }
    CNumericEditBox& GetRateBox() { return m_rateBox; }
    CKestrelButton& GetDemolishButton() { return m_demolish; }
    CKestrelButton& GetAuctionButton() { return m_auction; }

protected:
    // Reads the building at the tile; false when nothing stands there.
    bool ReadBuilding() override;
    std::string_view MenuTitle() const override;

private:
    bool OwnedByPlayer() const;
    bool Finished() const { return m_info.construction == 0; }
    void PlaceControls();
    void ShowRateControls(bool shown);
    void SendRate();
    // The building's item in its owner's office list (none for the town's).
    uint16_t OwnersItem() const;

    CKestrelButton m_rateDown;
    CKestrelButton m_rateUp;
    CKestrelButton m_demolish;
    CKestrelButton m_auction;
    CNumericEditBox m_rateBox;
    CListValue m_rateValue;
    BuildingInfo m_info;
    bool m_editing = false;
    int m_sentRate = -1;
    // Where the percent sign beside the box stands, from the menu's left.
    int m_percentX = kPercentX;
};

} // namespace velmora
