#pragma once
// The trade window: a table of the goods with what two partners hold and,
// per good, two buttons that move goods one way or the other. One window
// serves six pairs of partners (the kinds): a ship, a convoy or the player's
// trading office trading with a town's market, goods moved between the
// office and a ship or a convoy, and a ship's weapons moved to and from the
// office. The window never changes the game: it reads the records every
// frame and turns every click into a command for the session, and shows
// what really happened on a later frame.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "common/Goods.h"
#include "parchments/DialogBG.h"
#include "parchments/ParchmentChart.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CGameSession;
class CGameState;
class CKontor;
class CShip;
class CTown;

class CTradeParchment : public CDialogBG {
public:
    // The pairs of partners: left partner, right partner.
    enum Kind : int32_t {
        kShipOffice = 0,   // a ship and its owner's office in the town
        kTownShip = 1,     // the town's market and a ship
        kTownOffice = 2,   // the town's market and a merchant's office
        kConvoyOffice = 3, // a convoy and its owner's office in the town
        kTownConvoy = 4,   // the town's market and a convoy
        kWeapons = 5,      // a ship's weapons and the office's
    };
    static constexpr int kKinds = 6;
    static constexpr int kColumns = 6;
    static constexpr int kGoodRows = kTradeGoodsCount;
    // Kind 5: the four hand weapons, the daggers and the six ship weapons.
    static constexpr int kHandWeaponRows = 4;
    static constexpr int kShipWeaponRows = 7;
    static constexpr int kWeaponRows = kHandWeaponRows + kShipWeaponRows;
    // The quantity steps; the last one moves all the giving partner has.
    static constexpr int kQuantities = 4;
    static constexpr int kMaxQuantity = 3;
    static constexpr std::array<int32_t, 3> kSteps = {1, 5, 50};
    // A store: per good its amount in display units, and at kUsedRoom the
    // used room in barrels.
    static constexpr int kUsedRoom = kGoodsCount;
    using Store = std::array<int32_t, kGoodsCount + 1>;
    // The no-room flag.
    static constexpr int kRoomFits = 0;
    static constexpr int kLeftFull = 1;
    static constexpr int kRightFull = 2;
    // The hovered price fades in steps of this much alpha, this far apart.
    static constexpr uint32_t kFadeStep = 0x0F000000;
    static constexpr uint32_t kFadeMs = 15;
    static constexpr uint32_t kPriceColour = 0xFFFFFFFF;
    static constexpr uint32_t kFadedPrice = 0x00FFFFFF;
    static constexpr uint32_t kTooExpensiveColour = 0xFFFF0000;
    static constexpr uint32_t kTextColour = 0xFF000000;
    static constexpr uint32_t kNoRoomColour = 0xFFC00000;
    // The ship's deck picture sits this wide, this far above the bottom.
    static constexpr int kDeckWidth = 248;
    static constexpr int kDeckLift = 200;
    static constexpr int kTitleFont = 3;

    CTradeParchment();
    ~CTradeParchment() override;

    std::string GetClassName() const override { return "CTradeParchment"; }
    // Section "Tradeparchment<section>" of the script and the chart it
    // names. False without "ChartFile" or without the barrel, load and money
    // pictures. "PaperTexID" names the window's own sheet; without it the
    // shared decoration picture is the window.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    void ExcludeFromClip() override;

    // Opens the window for a pair of partners; `index` is the ship, the
    // convoy or (kind 2) the merchant. A ship or convoy that is not lying in
    // a town opens nothing. Open already, the window keeps its place.
    void OpenFor(int32_t kind, int32_t index, int32_t town);
    // Closes the window and forgets everything (a new window and the end of
    // a game).
    void Reset();

    // The clicks of this frame, each turned into a command.
    void HandleButtons();
    // The prices per display unit shown on the buy and sell buttons of the
    // market kinds, for a trade of the chosen size.
    void ComputeUnitPrices();
    // Whether a hovered transfer to the ship or convoy fits its room.
    void CheckTransferRoom();

    // The session whose game is read and which takes the commands; the
    // program's own when none is set.
    void SetSession(CGameSession* session) { m_session = session; }
    // Draws a ship's deck with its weapon slots at a screen point, as the
    // ship side menu draws it; the game hands it over when it makes the
    // window, and the weapons kind shows it under the table.
    using DeckPainter = std::function<void(int x, int y, const CShip& ship)>;
    void SetDeckPainter(DeckPainter painter) { m_deckPainter = std::move(painter); }

    // What the window shows, for the game screen and the tests.
    bool IsShown() const { return m_shown; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetIndex() const { return m_index; }
    int32_t GetTown() const { return m_town; }
    const Store& GetLeft() const { return m_left; }
    const Store& GetRight() const { return m_right; }
    int32_t GetLeftCapacity() const { return m_leftCapacity; }
    int32_t GetRightCapacity() const { return m_rightCapacity; }
    int32_t GetUnitPurchasePrice(int good) const { return m_buyPrice[static_cast<size_t>(good)]; }
    int32_t GetUnitSalePrice(int good) const { return m_sellPrice[static_cast<size_t>(good)]; }
    const std::array<int32_t, kGoodsCount>& GetAveragePrices() const { return m_average; }
    const std::array<int32_t, kShipWeaponRows>& GetShipWeapons() const { return m_shipWeapons; }
    const std::array<int32_t, kShipWeaponRows>& GetOfficeWeapons() const { return m_officeWeapons; }
    const std::string& GetLeftInfo() const { return m_leftInfo; }
    const std::string& GetRightInfo() const { return m_rightInfo; }
    const std::string& GetPriceText() const { return m_priceText; }
    bool IsTooExpensive() const { return m_tooExpensive; }
    int GetNoRoom() const { return m_noRoom; }
    int GetQuantity() const { return m_quantity; }
    uint32_t GetPriceColour() const { return m_priceColour; }
    int GetHoverRow() const { return m_hoverRow; }
    int GetHoverColumn() const { return m_hoverColumn; }
    bool IsTradeAllowed() const { return m_tradeAllowed; }
    CKestrelButton& GetFirstButton(int row) { return *m_first[static_cast<size_t>(row)]; }
    CKestrelButton& GetSecondButton(int row) { return *m_second[static_cast<size_t>(row)]; }
    CKestrelButton& GetQuantityButton(int i) { return m_quantityButtons[static_cast<size_t>(i)]; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CParchmentChart& GetChart() { return m_chart; }
    int GetRowCount() const { return static_cast<int>(m_first.size()); }

    static bool IsMarketKind(int32_t kind) { return kind == kTownShip || kind == kTownOffice || kind == kTownConvoy; }

private:
    struct Settings {
        int paperTexture = 0;
        int barrelTexture = 0, loadTexture = 0, moneyTexture = 0;
        int officeTexture = 0, marketTexture = 0, shipTexture = 0;
        int chartId = 0;
        std::string chartFile;
        int titleY = 0, infoY = 0, infoXOffset = 0, quantitySpacing = 0;
        Point3 chartPos{}, quantityPos{}, pricePos{}, closePos{}, leftImagePos{}, rightImagePos{};
    };

    CGameSession& Session() const;
    const CGameState& State() const;
    uint32_t LocalMerchant() const;
    // The ship of kinds 0, 1 and 5, the convoy's lead ship of kinds 3 and 4.
    const CShip* PartnerShip() const;
    const CKontor* PartnerOffice() const;
    const CTown* PartnerTown() const;
    // Whether the ship or the convoy's lead ship has left the town.
    bool PartnerLeft() const;
    int32_t Step() const;
    // Free room in barrels of a partner.
    static int32_t FreeBarrels(int32_t capacity, const Store& store);

    // The readers: each fills a store and tells whether a shown value
    // changed.
    bool ReadTown(Store& store) const;
    bool ReadShip(Store& store, bool averages);
    bool ReadConvoy(Store& store, bool averages);
    bool ReadOffice(Store& store, bool averages);
    bool ReadWeapons();
    void ReadOfficeCapacity();
    bool UpdateMarketAccess();
    bool UpdateFade();
    void UpdateHover();
    void ComputeHoverPrice();
    bool HandleQuantity();
    void HandleMarketRow(int row, bool buy);
    bool HandleTransferRow(int row, bool toLeft);
    bool HandleWeaponRow(int row, bool toShip);
    void SetRowCaptions();
    void PlaceControls();
    void DrawRows(Point3 at, bool weapons);
    // The window's sheet: its own paper, else the shared decoration picture;
    // and the two shadows' depths.
    void GetSheetSize(FrameRect& sheet, int& shadowRight, int& shadowBottom) const;

    CGameSession* m_session = nullptr;
    DeckPainter m_deckPainter;
    Settings m_settings;
    CParchmentChart m_chart;
    std::vector<std::unique_ptr<CKestrelButton>> m_first;
    std::vector<std::unique_ptr<CKestrelButton>> m_second;
    std::array<CKestrelButton, kQuantities> m_quantityButtons;
    std::array<CListValue, kQuantities> m_quantityValues;
    CKestrelButton m_close;
    int m_hoverRow = -1, m_hoverColumn = -1;
    int32_t m_kind = kTownShip, m_index = 0, m_town = 0;
    int m_quantity = 0;
    Store m_left{}, m_right{};
    std::array<int32_t, kTradeGoodsCount> m_buyPrice{}, m_sellPrice{};
    std::array<int32_t, kGoodsCount> m_average{};
    std::array<int32_t, kShipWeaponRows> m_shipWeapons{}, m_officeWeapons{};
    std::string m_leftInfo, m_rightInfo, m_priceText = "0";
    int m_centreX = 0;
    int32_t m_leftCapacity = 0, m_rightCapacity = 0;
    bool m_tooExpensive = false;
    int m_noRoom = kRoomFits;
    uint32_t m_priceColour = kFadedPrice;
    uint32_t m_nextFade = 0;
    bool m_rebuild = false;
    bool m_tradeAllowed = true;
    bool m_shown = false;
    // The whole window is drawn again on the next frame: it opened, or
    // something it shows changed.
    bool m_redraw = true;
};

// What the ship side menu's trade action opened: the trade window of a
// kind (with the weapons radio for a single ship), or, for a town without a
// market, pier or council, the town information instead. The office radios
// show where the ship's owner keeps an office in the town.
struct TradeOpening {
    bool opened = false;
    bool townInfo = false;
    bool officeRadios = false;
    bool weaponsRadio = false;
    int32_t kind = CTradeParchment::kTownShip;
};
inline constexpr uint16_t kNoConvoy = 0xFFFF;

// The trade action for the first selected ship, or for a convoy (`convoy`
// not kNoConvoy) led from it: closes the parchments and opens the game's
// trade window or town information dialog in the ship's town.
TradeOpening OpenTradeForSelection(const CGameState& state, uint16_t ship, uint16_t convoy = kNoConvoy);

} // namespace velmora
