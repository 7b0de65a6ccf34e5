#pragma once
// Another merchant's trading office: a scroll with the merchants who keep an
// office in the town, and, once the player picks a fellow player among
// them, a letter offering him gold, a quantity of one good or a ship for an
// amount of gold in return. The letter goes out as one command; the offer
// then waits for the other player's answer. Computer traders take no offers.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/ScrollList.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/DialogBG.h"
#include "sim/GameCommand.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CDialogParchment;
class CGameState;

class CRivalOfficeParchment : public CDialogBG {
public:
    static constexpr const char* kSection = "GegnerKontorparchment";
    static constexpr int kTextureList = 32000;
    static constexpr int kBoxSection = 2;
    static constexpr int kScrollbarSection = 1;
    // The buttons' templates in the buttons script.
    static constexpr int kCloseTemplate = 5;
    static constexpr int kWideTemplate = 4;
    static constexpr int kSmallTemplate = 1;
    // The icon texture's pictures: a house for a merchant of this town, a
    // figure for a player.
    static constexpr int kResidentIcon = 0;
    static constexpr int kPlayerIcon = 1;
    // The size in background tiles: 13 across; the list grows with its
    // merchants up to 14 down; the letter is 10 down.
    static constexpr int kTilesAcross = 13;
    static constexpr int kTallListTiles = 14;
    static constexpr int kLetterTiles = 10;
    static constexpr int kShortListMost = 9;
    static constexpr int kListRowPixels = 16;
    static constexpr int kListExtraTiles = 7;
    // The list: its rows, where the pointer finds them, and from how many
    // merchants its bar shows.
    static constexpr int kListLeft = 80;
    static constexpr int kListRight = 350;
    static constexpr int kListTop = 100;
    static constexpr int kListRows = 15;
    static constexpr int kBarFrom = 11;
    static constexpr int kNameRight = 330;
    static constexpr int kCountRight = 380;
    static constexpr int kMaxAskedGold = 1'000'000;
    // The letter: its margin, and the gaps of its amount rows (after the
    // item, before a field, and after a field, where the unit sign sits).
    static constexpr int kLetterMargin = 30;
    static constexpr int kItemGap = 55;
    static constexpr int kFieldGap = 5;
    static constexpr int kSymbolGap = 25;
    static constexpr int kDepth = 100;
    static constexpr int kTitleFont = 3;
    static constexpr int kHeadingFont = 0;
    static constexpr int kTextFont = 1;
    static constexpr uint32_t kHoverColour = 0xFF0020CC;
    static constexpr uint32_t kSelectedColour = 0xFF003C8C;
    static constexpr uint32_t kDisabledText = 0xFF404040;
    // Unit symbols after the fields.
    static constexpr int kMoneySymbol = 16014;
    static constexpr int kBarrelSymbol = 16030;
    static constexpr int kLoadSymbol = 16031;
    // Barrels and loads in units of the goods.
    static constexpr int32_t kBarrel = 200;
    static constexpr int32_t kLoad = 2000;

    enum ItemKind : int16_t { kNoItem = -1, kGoldItem = 1, kGoodsItem = 2, kShipItem = 3 };

    // A good the player may offer here: how many barrels or loads he has.
    struct OfferGood {
        uint8_t good = 0;
        int32_t units = 0;
        bool loads = false;
        bool operator==(const OfferGood&) const = default;
    };

    CRivalOfficeParchment();
    ~CRivalOfficeParchment() override;

    std::string GetClassName() const override { return "CDialogBG"; }
    // The building script's texture list, the buttons and the two fields,
    // "HausID", the bar and the choice list. Always true.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    // The list of the merchants with an office in the town view's town;
    // nothing when it shows already.
    void Open() override;
    void ExcludeFromClip() override;
    // Closes the buttons and frees the lists (the end of a game).
    void ReleaseControls();

    // The town to list (the game screen gives the town view's).
    void SetTownSource(std::function<int()> town) { m_townSource = std::move(town); }
    // The shared text parchment that warns about goods left on a ship.
    void SetTextParchment(CDialogParchment* text) { m_text = text; }

    // What the player may offer in a town: goods of his office there and
    // of his ships in its port, in the display order, with at least one
    // barrel or load.
    static std::vector<OfferGood> OfferableGoods(const CGameState& state, uint16_t merchant, uint8_t town);
    // The command the letter sends now; none without an item, or for a
    // ship that is no longer free in the town.
    std::optional<CGameCommand> BuildOffer() const;
    // A merchant's row: rank word, initial and family name.
    static std::string MerchantName(const CGameState& state, uint16_t merchant);
    // The letter's date line: the town and the day the letter was begun.
    std::string DateLine() const;

    // What the controls do.
    void PressRow(int row);
    void PressSend();
    void PressItem();

    // The paper between the rollers, where the places are measured.
    int GetPaperX() const;
    int GetPaperWidth() const;

    bool IsShown() const { return m_shown; }
    int GetPage() const { return m_page; }
    int GetTown() const { return m_town; }
    int GetHoverRow() const { return m_hover; }
    int GetSelectedRow() const { return m_selected; }
    int GetMerchantCount() const { return static_cast<int>(m_merchants.size()); }
    const std::vector<uint16_t>& GetMerchants() const { return m_merchants; }
    const std::vector<uint16_t>& GetBuildingCounts() const { return m_counts; }
    const std::vector<OfferGood>& GetGoods() const { return m_goods; }
    const std::vector<uint16_t>& GetShips() const { return m_ships; }
    int16_t GetItemKind() const { return m_kind; }
    int GetOfferedMaximum() const { return m_offered.m_maximum; }
    uint32_t GetOfferTick() const { return m_offerTick; }
    uint16_t GetAddressee() const { return m_addressee; }
    bool IsBarShown() const { return m_scroll.m_scrollbar.IsVisible(); }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetSendButton() { return m_send; }
    CKestrelButton& GetItemButton() { return m_item; }
    CKestrelButton& GetAskedMinus() { return m_askedMinus; }
    CKestrelButton& GetAskedPlus() { return m_askedPlus; }
    CKestrelButton& GetOfferedMinus() { return m_offeredMinus; }
    CKestrelButton& GetOfferedPlus() { return m_offeredPlus; }
    CNumericEditBox& GetAskedBox() { return m_asked; }
    CNumericEditBox& GetOfferedBox() { return m_offered; }
    CChoiceParchment& GetChoiceList() { return m_choice; }

private:
    const CGameState& State() const;
    int RollerWidth() const;
    uint16_t LocalMerchant() const;
    void SortMerchants();
    void OpenLetter();
    void UpdateList();
    void UpdateLetter();
    void TakeChoice();
    void ApplyChosenItem();
    void EnableLetterControls(bool on);
    void StepButtons(CNumericEditBox& box, CKestrelButton& minus, CKestrelButton& plus, int maximum);
    void ShowLetterControls(bool shown);
    void Repaint();
    void RemoveFromScreen(CDrawable& d);

    CKestrelButton m_close, m_send, m_item;
    CKestrelButton m_askedMinus, m_askedPlus, m_offeredMinus, m_offeredPlus;
    CNumericEditBox m_asked, m_offered;
    CListValue m_askedValue, m_offeredValue;
    CScrollList m_scroll;
    CChoiceParchment m_choice;
    int m_iconId = 0;
    std::function<int()> m_townSource;
    CDialogParchment* m_text = nullptr;

    int m_town = -1;
    int m_hover = -1;
    int m_selected = -1;
    int m_page = 0;
    uint32_t m_offerTick = 0;
    uint16_t m_addressee = 0;
    int m_firstRow = -1;
    std::vector<uint16_t> m_merchants;
    std::vector<uint16_t> m_counts;
    std::vector<OfferGood> m_goods;
    std::vector<uint16_t> m_ships;
    int32_t m_choiceResult = 0;
    uint8_t m_chosen = CChoiceParchment::kNoneChosen;
    uint8_t m_goldEntries = 0;
    uint8_t m_goldAndGoods = 0;
    uint8_t m_allEntries = 0;
    // The item last picked from the list.
    struct PickedItem {
        int16_t kind = kNoItem;
        uint8_t good = 0;
        bool loads = false;
        uint16_t ship = 0;
    };
    PickedItem m_picked;
    int16_t m_kind = kNoItem;
    bool m_goldChosen = false;
    bool m_barrelChosen = false;
    bool m_loadChosen = false;
    bool m_itemChosenBefore = false;
    bool m_shown = false;
};

} // namespace velmora
