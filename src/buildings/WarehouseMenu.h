#pragma once
// The side menu of a warehouse: whose it is, how far its building has
// come, or, once it stands, how many warehouses its owner has in the town,
// how many are being built and what the owner's warehouses and guards cost
// a week. The owner may pull it down (the house menu's question).

#include "2DLib/KestrelButton.h"
#include "buildings/HouseMenu.h"
#include "buildings/TileMenu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CKontor;

// An office's warehouses: those standing, those being built, and the
// week's cost of the standing ones and the office's guards.
struct WarehouseFigures {
    int32_t finished = 0;
    int32_t pending = 0;
    int32_t weeklyCost = 0;
    bool operator==(const WarehouseFigures&) const = default;
};

class CWarehouseMenu : public CTileMenu {
public:
    static constexpr uint8_t kWarehouseKind = 30;
    static constexpr int32_t kWarehouseRoom = 200;
    static constexpr int32_t kOfficeOwnRoom = 50;
    static constexpr int32_t kWarehouseWeeklyCost = 280;
    static constexpr int32_t kGuardWeeklyCost = 70;

    CWarehouseMenu() = default;
    ~CWarehouseMenu() override;

    bool Load(std::string file, int section) override;
    void Update() override;
    void SlideIn() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;

    void ReleaseControls();

    // The office's storage less its own 50 loads, in warehouses of 200; an
    // office still being built has none.
    static WarehouseFigures ReadFigures(const CKontor& office);

    std::vector<MenuLine> ComposeStatus() const override;

    uint8_t GetOwner() const { return m_owner; }
    const WarehouseFigures& GetFigures() const { return m_figures; }
    int32_t GetConstructionStatus() const { return m_status; }
    CKestrelButton& GetDemolishButton() { return m_demolish; }

protected:
    // Finds the warehouse again; false when it is gone.
    bool ReadBuilding() override;
    std::string_view MenuTitle() const override;

private:
    bool OwnedByPlayer() const;
    void PlaceDemolish();

    CKestrelButton m_demolish;
    uint8_t m_owner = CHouseMenu::kTownOwned;
    uint16_t m_item = 0xFFFF;
    bool m_underConstruction = false;
    int32_t m_status = 0;
    WarehouseFigures m_figures;
};

} // namespace velmora
