#pragma once
// The build side menu: where the local player orders new buildings in the
// town the town view shows. In list mode a headline and up to eight
// building buttons of one of five categories; a building pressed shows its
// price (materials, goods cost, total, duration) and either a button that
// orders it at once (streets, wells, the next wall piece) or hands the
// town view a placement object, which asks this menu where the building
// may stand and sends the order itself.
//
// The menu never changes the game: streets, wells and wall pieces go out
// as commands, and the price and the permission come from the town's own
// cost rules, read on a copy of the order.

#include "2DLib/KestrelButton.h"
#include "rules/TownBuildings.h"
#include "parchments/MenuBase.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameState;
class CScreen;
class CTown;

class CSideMenu_Build : public CMenuBase {
public:
    static constexpr const char* kSection = "SIDEMENU_BUILD";
    static constexpr const char* kDefaultFile = "./scripts/default.ini";
    static constexpr const char* kButtonScript = "./scripts/buttons.ini";
    static constexpr int kBackTemplate = 4;
    static constexpr int kCategories = 5;
    static constexpr int kKindButtons = 8;
    static constexpr int32_t kNoKind = -1;
    // The kind the menu lists for the trading office.
    static constexpr int32_t kOfficeKind = 0;
    static constexpr int32_t kStreetKind = 2;
    static constexpr int32_t kWellKind = 40;
    static constexpr int32_t kWallKind = 54;
    // A category lists a production kind only while the town works it
    // above this figure.
    static constexpr int32_t kProductionShown = 400;
    // One well for every this many citizens; the share is shown against it.
    static constexpr int32_t kCitizensPerWell = 500;
    static constexpr int32_t kWellShareScale = 50000;
    // Colours of the texts.
    static constexpr uint32_t kInk = 0xFF000000;
    static constexpr uint32_t kShortInk = 0xFF960000;
    static constexpr uint32_t kStatusInk = 0xFFFF0000;
    static constexpr uint32_t kKindHighlight = 0xFF0020CC;
    // The object parameter of most placement objects: any look of the type.
    static constexpr uint32_t kAnyLook = 0x200000;

    enum Action : int { kStreetButton = 0, kWellButton, kWallButton, kBackButton, kActions };

    // The town view's object type of each building kind.
    static int ObjectTypeOfKind(int kind);
    // The production kinds of categories 3 (farms and mines) and 4
    // (workshops), in rising order.
    static const std::vector<int>& ProductionKinds(int category);
    static std::string_view CategoryName(int category);
    // A duration in days as the detail view writes it.
    static std::string DurationText(int32_t days);
    // The paved share of the streets: "100%", else a blank or the tens
    // digit, the units digit and the sign.
    static std::string StreetShareText(int32_t paved, int32_t total);
    // Wells against the population, in per cent; 0 without citizens.
    static int32_t WellShare(int32_t wells, int32_t population);

    CSideMenu_Build();
    ~CSideMenu_Build() override;

    bool Load(std::string file, int section) override;
    using CMenuBase::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void RenderToCache() override;
    void SlideOut() override;
    void SlideIn() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;

    // The end of a game: the action and building buttons are let go.
    void Reset();
    // Whether the selected kind may stand on the town's grid cell.
    bool CanPlaceAt(int32_t town, int32_t row, int32_t col);
    // The sites of the selected kind on the town's grid (rows x cols bytes,
    // column-major, non-zero a site); empty for a town not in play.
    std::vector<uint8_t> GetBuildingInfo(int32_t town) const;

    // Fills the building buttons for the category.
    void BuildList();
    // A building button pressed in list mode.
    void SelectKind(int32_t kind);
    // Re-checks the order in detail mode; true when it must be redrawn.
    bool Refresh();
    void FormatCosts();

    // --- read by the game screen and by tests ---
    int GetCategory() const { return m_category; }
    void SetCategory(int category) { m_category = category; }
    int32_t GetKind(int button) const { return m_kinds[static_cast<size_t>(button)]; }
    int32_t GetSelectedKind() const { return m_selectedKind; }
    bool InDetail() const { return m_detail; }
    bool HasHighlight() const { return m_highlight; }
    bool HasPreview() const { return m_preview; }
    bool ReputationTooLow() const { return m_reputation; }
    // The selected kind is placed on the town's ground and no cell of it
    // takes one: the detail says so instead of leaving the player to
    // search the town for a plot.
    bool NoSiteLeft() const { return m_noSite; }
    bool ButtonsAdded() const { return m_buttonsAdded; }
    CKestrelButton& GetCategoryButton(int i) { return m_categoryButtons[static_cast<size_t>(i)]; }
    CKestrelButton& GetKindButton(int i) { return m_kindButtons[static_cast<size_t>(i)]; }
    CKestrelButton& GetAction(int which) { return m_actions[static_cast<size_t>(which)]; }
    const std::string& GetHeadline() const { return m_headline; }
    const CBuildQuote& GetOrder() const { return m_order; }
    uint16_t GetOrderState() const { return m_state; }
    bool IsShort(int material) const { return m_short[static_cast<size_t>(material)] != 0; }
    // The cost texts: material i's required, in office and to buy.
    const std::string& MaterialText(int material, int column) const {
        return m_materialTexts[static_cast<size_t>(material)][static_cast<size_t>(column)];
    }
    const std::string& GoodsCostText() const { return m_goodsCost; }
    const std::string& TotalCostText() const { return m_totalCost; }
    const std::string& DurationTextShown() const { return m_duration; }
    // The status line of detail mode (one or two lines; the last state-0
    // line is the share of a street or a well).
    std::vector<std::string> StatusLines() const;

private:
    const CGameState& State() const;
    // The town the town view shows; null without one.
    const CTown* ShownTown() const;
    uint16_t LocalMerchant() const;
    bool IsMayor(const CTown& town) const;
    bool HasOffice(const CTown& town) const;
    bool Besieged() const;
    // The building buttons after a list, the guns waiting while the town
    // is besieged (`allGuns`: kinds 50 to 54, else 50, 51 and 54).
    void ShowKindButtons(bool allGuns);
    void HideActions();
    void ClearHighlight();
    void ClearPreview();
    void LeaveDetail(bool allGuns);
    // Whether the selected kind is placed by the town view and the town's
    // ground has no site left for it.
    bool FindsNoSite(const CTown& town) const;
    // The town view's placement object of the kind.
    void Highlight(int32_t kind, uint32_t parameter);
    uint32_t PlacementParameter(int32_t kind) const;
    void EnableCategory(int i, bool enable);
    void UpdateCategories();
    bool CategoryClicked();
    bool DetailClicked();
    void QueueWell();
    void DrawDetails(int left, int top, int right);
    // The table's headings below the line at y; gives the y of the first
    // material line.
    int DrawTableHeadings(int textX, int edge, int y) const;
    void DrawSymbol(int id, int x, int y) const;
    // Whether the town's grid changed since the menu last looked (the menu
    // keeps its own copy: the record is the game's).
    bool GridChanged(const CTown& town);

    std::array<CKestrelButton, kCategories> m_categoryButtons;
    std::array<CKestrelButton, kKindButtons> m_kindButtons;
    std::array<int32_t, kKindButtons> m_kinds{};
    std::array<CKestrelButton, kActions> m_actions;
    int32_t m_headlineY = 0, m_listTop = 0, m_lineHeight = 0, m_margin = 0, m_columnWidth = 0;
    int m_category = 0;
    bool m_buttonsAdded = false;
    bool m_detail = false;
    bool m_highlight = false;
    bool m_preview = false;
    bool m_reputation = false;
    bool m_noSite = false;
    int m_coinTexture = 0;
    int32_t m_selectedKind = kNoKind;
    uint16_t m_wallPiece = 0xFFFF;
    std::string m_headline;
    uint32_t m_costTick = 0;
    std::array<std::array<std::string, 3>, kBuildMaterials> m_materialTexts;
    std::string m_goodsCost, m_totalCost, m_duration;
    std::array<uint8_t, kBuildMaterials> m_short{};
    uint8_t m_money = 0, m_office = 0;
    uint16_t m_state = 0;
    CBuildQuote m_order;
    // The grid as the menu last saw it, per town.
    std::vector<uint8_t> m_seenGrid;
    int32_t m_seenTown = -1;
    CScreen* m_screen = nullptr; // not owned
};

} // namespace velmora
