#pragma once
// The fleet list: a parchment that lists ships in two parts, the ships of
// one merchant first ("own") and then other merchants' ships. It shows a
// merchant's whole fleet, a group of ships picked on the sea chart, or the
// ships lying in a town's harbour. A click selects a ship in the ship side
// menu, a row button takes the view to the ship or takes a wreck off the
// fleet, the sort button steps through five orders, and the list follows the
// fleet from frame to frame. It reads the game and queues commands; it never
// writes a ship.

#include "2DLib/KestrelButton.h"
#include "2DLib/ScrollList.h"
#include "parchments/DialogBG.h"
#include "parchments/ParchmentChart.h"
#include "sidemenus/PictureButton.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CGameState;
class CPackedTexture;
class CShip;
class CSideMenu_Ship;

// What the list is opened for. The request carries its own copy of the
// ships it lists.
struct ShipListRequest {
    static constexpr uint8_t kFleet = 0;  // a merchant's fleet
    static constexpr uint8_t kGiven = 1;  // the ships given
    static constexpr uint8_t kHarbour = 2; // the ships in a town's harbour
    // What a given list selects in the ship side menu when it opens.
    static constexpr uint8_t kSelectNone = 0;
    static constexpr uint8_t kSelectFirst = 1;
    static constexpr uint8_t kSelectOwn = 2;

    uint8_t kind = kFleet;
    uint8_t town = 0;
    // The merchant whose ships come first.
    uint16_t merchant = 0;
    std::vector<uint16_t> ships;
    // A harbour: the other merchants' ships lying there as well.
    bool includeOthers = false;
    // A given list: another merchant's ship stays only while one of the
    // local merchant's ships has it in sight.
    bool seenOnly = false;
    uint8_t selection = kSelectNone;
};

// Exchanges two entries of an index array.
void SwapIndexEntries(size_t i, size_t j, std::span<uint16_t> array);

class CShipList : public CDialogBG {
public:
    static constexpr const char* kSectionFormat = "ShipList%u";
    // The sort keys, in the order the sort button steps through them.
    enum SortKey : uint8_t { kByConvoy = 0, kByName = 1, kByType = 2, kByWeapons = 3, kByCondition = 4, kSortKeyCount };
    // The icons of the script, in the order of their keys.
    enum Icon : int {
        kSunkenIcon = 0, kSailingIcon, kAnchorIcon, kCaptainIcon, kGoodsIcon, kMoneyIcon, kWeaponsIcon, kCrewIcon,
        kRepairIcon, kBuildIcon, kIconCount
    };
    // The game screen's shared icons the list draws.
    struct ScreenIcons {
        const CPackedTexture* health = nullptr;
        const CPackedTexture* upgrade = nullptr;
        const CPackedTexture* laidUp = nullptr;
        const CPackedTexture* guild = nullptr;
        const CPackedTexture* offered = nullptr;
    };
    // A removal for which the list drops the ship (the record was deleted).
    static constexpr int kDeletedReason = 23;
    // A second press on the same row within this many milliseconds.
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int kConditionWarning = 40;
    static constexpr uint32_t kTextColour = 0xFF000000;
    static constexpr uint32_t kWarningColour = 0xFFFF0000;
    static constexpr uint32_t kHoveredColour = 0xFF0020CC;
    static constexpr uint32_t kSelectedColour = 0xFF003C8C;
    static constexpr uint32_t kGreyColour = 0xFF404040;
    static constexpr uint32_t kRowBackground = 0x64FFE6CA;
    static constexpr int kTitleFont = 3;
    static constexpr int kDepth = 100;

    CShipList();
    ~CShipList() override;

    std::string GetClassName() const override { return "CShipList"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    void ExcludeFromClip() override;

    // Shows the list for the request (closing it first when open).
    void Open(ShipListRequest request);
    using CDialogBG::Open;
    // A ship left a fleet: for a deleted record the ship leaves the list.
    // Its row before the removal, or -1.
    int OnShipRemoved(uint16_t ship, int reason);
    // Closes and forgets everything; the next list opens sorted by name.
    void Reset();

    // Sorts a range of ship indices by name (byte order).
    static void SortByName(size_t first, size_t end, std::span<uint16_t> ships, bool descending);

    // The neighbours the list works with (none owned): the ship side menu
    // it selects in, the way to a ship's view, and the screen's icons.
    void SetShipMenu(CSideMenu_Ship* menu) { m_shipMenu = menu; }
    void SetGotoShip(std::function<void(uint16_t ship, bool show)> go) { m_gotoShip = std::move(go); }
    void SetScreenIcons(const ScreenIcons& icons) { m_screenIcons = icons; }

    // What the controls do.
    void PressSort();
    void PressChange();
    void RowAction(int ownRow);
    // A left press on a row of the own (false) or other part; -1 no row.
    void ClickRow(bool other, int row, bool ctrl, uint32_t now);

    // --- read by the game screen and by tests ---
    bool IsShown() const { return m_shown; }
    const ShipListRequest& GetRequest() const { return m_request; }
    std::span<const uint16_t> GetShips() const { return m_ships; }
    int GetOwnCount() const { return m_ownCount; }
    int GetOtherCount() const { return m_otherCount; }
    uint8_t GetSortKey() const { return m_sortKey; }
    int GetToggle() const { return m_toggle; }
    // The rows each part shows at once.
    int GetOwnRows() const { return m_ownChart.GetRowCount(); }
    int GetOtherRows() const { return m_otherChart.GetRowCount(); }
    const CParchmentChart& GetOwnChart() const { return m_ownChart; }
    const CParchmentChart& GetOtherChart() const { return m_otherChart; }
    CScrollList& GetOwnScroll() { return m_ownScroll; }
    CScrollList& GetOtherScroll() { return m_otherScroll; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetSortButton() { return m_sort; }
    CKestrelButton& GetChangeButton(int which) { return m_change[static_cast<size_t>(which & 1)]; }
    int GetRowButtonCount() const { return static_cast<int>(m_rowButtons.size()); }
    CKestrelButton* GetRowButton(int row);
    CPictureButton& GetMask(int which) { return m_masks[static_cast<size_t>(which & 1)]; }
    // Rows with a band below them: the next row's ship is in another convoy.
    bool HasConvoyBand(int index) const;
    // The state text and icon of an own row, and the owner text of another's.
    static std::string StateText(const CGameState& state, const CShip& ship, int& icon, bool& grey);
    static std::string OwnerText(const CGameState& state, const CShip& ship);

    // The texts of the sort keys.
    static const std::array<std::string, kSortKeyCount>& SortCaptions();

    // The list rebuilt from the game; true when it changed.
    bool Rebuild(const CGameState& state);
    // Sorts both parts by the current key.
    void Sort(const CGameState& state);

private:
    void Layout();
    void PlaceRowButtons();
    void RemoveRowButtons();
    // What a row's button does for the ship: go to it, delete the wreck, or
    // nothing (disabled).
    enum : uint8_t { kRowGoto = 0, kRowDelete = 1, kRowDisabled = 2 };
    static uint8_t RowButtonKind(const CShip& ship);
    void CreateRowButtons();
    void Redraw();
    void InvalidateRows();
    void UpdateHover();
    void UpdateSelection();
    uint32_t RowColour(const CGameState& state, uint16_t index, int row, bool other) const;
    void DrawHeadings(Point3 origin, const CParchmentChart& chart, bool other) const;
    void DrawRows(const CGameState& state, Point3 origin, bool other);
    void DrawOwnRow(const CGameState& state, const CShip& ship, uint16_t index, int x, int y, uint32_t colour);
    void DrawOtherRow(const CGameState& state, const CShip& ship, uint16_t index, int x, int y, uint32_t colour);
    const CPackedTexture* IconTexture(int icon) const;
    void DrawIconAt(const CPackedTexture* texture, int x, int y, uint32_t colour = 0xFFFFFFFF) const;
    int IconWidth(const CPackedTexture* texture) const;
    void SortPart(const CGameState& state, size_t first, size_t end);
    bool IsSelectedShip(uint16_t index) const;
    uint32_t LocalMerchant() const;
    void ShowShipAlone(uint16_t ship);

    std::array<int, kIconCount> m_iconIds{};
    ScreenIcons m_screenIcons;
    CScrollList m_ownScroll, m_otherScroll;
    int m_hoveredOwn = -1, m_hoveredOther = -1;
    CParchmentChart m_ownChart, m_otherChart;
    Point3 m_chartPos{};
    int m_titleY = 0;
    ShipListRequest m_request;
    std::vector<uint16_t> m_ships;
    int m_ownCount = 0, m_otherCount = 0;
    std::vector<uint16_t> m_lastSelection;
    Point3 m_closePos{}, m_changePos{};
    CKestrelButton m_close;
    std::array<CKestrelButton, 2> m_change;
    std::vector<std::unique_ptr<CKestrelButton>> m_rowButtons;
    std::vector<uint8_t> m_rowButtonKinds;
    CKestrelButton m_sort;
    int m_toggle = 0;
    uint8_t m_sortKey = kByName;
    int m_buttonsXOffset = 0;
    CKestrelButton m_deleteTemplate, m_gotoTemplate;
    uint32_t m_lastClickTime = 0;
    int m_lastClickRow = -1;
    std::array<CPictureButton, 2> m_masks;
    CSideMenu_Ship* m_shipMenu = nullptr;
    std::function<void(uint16_t, bool)> m_gotoShip;
    bool m_shown = false;
};

} // namespace velmora
