#pragma once
// The weapons master's window beside his side menu, over the forge's
// picture. Page 0 trades ship weapons and daggers between the town's
// armoury and the player's office in the town, one piece a click, at the
// master's price and back at half of it; page 1 buys hand weapons from the
// town's stock into the office and lets the town's mayor choose the hand
// weapon the town's workshops make first. Both pages show what the town and
// the office hold and why the workshops stopped, if they did. The window
// changes nothing itself: trades and the choice are commands queued
// through the session.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "buildings/BuildingParchment.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CKontor;
class CTown;

class CSmithyParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Schmiedparchment";
    static constexpr const char* kButtonScript = "./scripts/buttons.ini";
    static constexpr int kShipWeaponsPage = 0;
    static constexpr int kHandWeaponsPage = 1;
    static constexpr int kShipRows = 7;
    static constexpr int kHandRows = 4;
    // The forge's picture set and tune.
    static constexpr int kInteriorSet = 9;
    // Where the rows stand (their buy buttons' tops) below the window's top.
    static constexpr int kShipRowsTop = 110;
    static constexpr int kHandRowsTop = 266;
    static constexpr int kRowStep = 52;
    // The weapons picture: frames 0..6 the ship weapons' rows, 7..10 the
    // hand weapons'.
    static constexpr int kHandFramesFrom = 7;
    // Sections of the button script: the buy and sell buttons, the
    // priority boxes; the priority mark is an animation of the window's own
    // script.
    static constexpr int kTradeButtonSection = 2;
    static constexpr int kPriorityBoxSection = 0;
    static constexpr int kPriorityMarkSection = 12;
    // No hand weapon comes first; what command 87 sends to clear the choice.
    static constexpr uint8_t kNoPriority = 255;
    static constexpr int32_t kClearPriority = 275;
    // Hand weapons are goods 20..23; a piece is ten units.
    static constexpr int kFirstHandWeaponGood = 20;
    static constexpr int32_t kPieceUnits = 10;
    // The stop line: its strip at the window's foot.
    static constexpr int kStopLineAbove = 35;
    static constexpr int kStopStripBottom = 15;
    static constexpr uint32_t kInk = 0xFF000000;

    CSmithyParchment();
    ~CSmithyParchment() override;

    std::string GetClassName() const override { return "CSmithyParchment"; }
    // "WaffenTex" of section "Schmiedparchment" (the weapons picture), the
    // trade buttons (repeating), the priority boxes and the mark.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // Also hangs the forge's picture over the town and plays its tune.
    void Open() override;
    void Close() override;
    void SetPage(int page) override;
    void ReleaseControls() override;

    // The text of the lowest reason set in the workshops' stop flags; empty
    // when none of bits 0..4 is set.
    static std::string_view ProductionStopText(uint8_t flags);
    // The two label lines of a ship-weapons row (the second may be empty).
    static std::array<std::string_view, 2> ShipRowLabel(int row);

    // ---- What the window shows, for its menu and the tests ----
    int GetWeaponsPicture() const { return m_picture; }
    int32_t GetTownCount(int row) const { return m_townCounts[static_cast<size_t>(row)]; }
    int32_t GetOfficeCount(int row) const { return m_officeCounts[static_cast<size_t>(row)]; }
    uint8_t GetPriorityRow() const { return m_priority; }
    uint8_t GetStopFlags() const { return m_stopFlags; }
    CKestrelButton& GetBuyButton(int row) { return m_buy[static_cast<size_t>(row)]; }
    CKestrelButton& GetSellButton(int row) { return m_sell[static_cast<size_t>(row)]; }
    CKestrelButton& GetPriorityBox(int row) { return m_boxes[static_cast<size_t>(row)]; }
    C2DAnimation& GetPriorityMark() { return m_mark; }
    // Where a row stands, relative to the window's top.
    static int RowTop(int page, int row) {
        return (page == kHandWeaponsPage ? kHandRowsTop : kShipRowsTop) + kRowStep * row;
    }

    // The heading "Prioridad" and the boxes show for the town's mayor only.
    bool IsMayor() const;
    // The master's price of a row of the page today.
    int32_t Price(int page, int row) const;

private:
    const CTown* Town() const;
    const CKontor* Office() const;
    void HidePageControls();
    void ShowShipWeapons();
    void ShowHandWeapons();
    void PlaceMark(int row);
    void RepaintRow(int page, int row, const CKestrelButton& tallest) const;
    void RepaintMark() const;
    void SetCaption(CKestrelButton& button, int32_t value, int page, int row) const;
    void ReadCounts(int page, int row, const CTown& town, const CKontor& office, bool repaint);
    void UpdateShipWeapons();
    void UpdateHandWeapons();
    void WatchProductionStop();

    void DrawShipWeaponsPage(int x, int y) const;
    void DrawHandWeaponsPage(int x, int y) const;
    void DrawProductionStopLine(int x, int y) const;
    void DrawRowPicture(int frame, int x, int rowY) const;
    // A row's count in the town's armoury, ending at `armoury`, and in the
    // player's office, from `office`.
    void DrawRowCounts(size_t row, int armoury, int office, int rowY) const;

    std::array<CKestrelButton, kShipRows> m_buy;
    std::array<CKestrelButton, kShipRows> m_sell;
    std::array<CKestrelButton, kHandRows> m_boxes;
    std::array<CListValue, kHandRows> m_boxValues;
    C2DAnimation m_mark;
    int m_picture = 0;
    std::array<int32_t, kShipRows> m_townCounts{};
    std::array<uint16_t, kShipRows> m_officeCounts{};
    uint8_t m_priority = kNoPriority;
    uint8_t m_stopFlagsDrawn = 0;
    uint8_t m_stopFlags = 0;
    bool m_countsShown = false;
    bool m_loaded = false;
};

} // namespace velmora
