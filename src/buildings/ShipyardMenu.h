#pragma once
// The shipyard's menu ("Astillero"): repairs, a new ship, the contracts,
// the repair list, improvements and a ship's name, each a page of the
// shipyard window. The menu itself says when the yard will be free and
// what it is building for whom. Repairing, improving and renaming are
// offered while the player has a ship in port that fits; a yard that only
// repairs offers no new ships.

#include "buildings/BuildingMenu.h"

#include <cstdint>
#include <string>

namespace velmora {

class CShipyardMenu : public CBuildingMenu {
public:
    static constexpr int kPageButtons = 6;
    static constexpr int kInteriorSet = 2;
    static constexpr int kRepair = 0;
    static constexpr int kOrder = 1;
    static constexpr int kContracts = 2;
    static constexpr int kRepairList = 3;
    static constexpr int kUpgrade = 4;
    static constexpr int kRename = 5;
    // The first page chosen leaves the picture clear above the first line,
    // every later one above the second.
    static constexpr uint16_t kFirstVeilLine = 210;
    static constexpr uint16_t kVeilLine = 260;
    static constexpr int kTextLeft = 15;

    CShipyardMenu();
    bool PrepareOpen() override;
    void ToggleSelf(Opener opener) override;
    void SlideIn() override;
    void OnOpened() override;

    // The dates, and the buttons the player's ships in port allow.
    void RefreshYard();
    bool BuildsShips() const;
    const std::string& GetFreeDate() const { return m_freeDate; }
    const std::string& GetFinishDate() const { return m_finishDate; }
    uint32_t GetFreeTick() const { return m_freeTick; }
    uint32_t GetFinishTick() const { return m_finishTick; }
    // The ship the yard is building; 0xFFFF none.
    uint16_t GetShipUnderConstruction() const { return m_building; }
    // The lines under the title, as drawn.
    std::string ConstructionLine() const;
    CKestrelButton& GetPageButton(int i) { return GetButton(i); }

protected:
    std::string GetTitle() const override { return "Astillero"; }
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void StartOpeningAnimations() override;
    bool ShowsButton(int button) const override;
    int EnablesButton(int) const override { return -1; }
    void PlaceButtons() override;
    void VeilPicture(int button) override;
    void OnPageChosen(int button) override;
    void UpdateOwnState() override;
    void DrawStatus(Point3 menu) override;

private:
    std::string m_finishDate;
    std::string m_freeDate;
    uint32_t m_freeTick = 0;
    uint32_t m_finishTick = 0;
    uint16_t m_building = 0xFFFF;
    bool m_plainOpening = true;
    bool m_datesKnown = false;
};

} // namespace velmora
