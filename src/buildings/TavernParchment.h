#pragma once
// The tavern's window: the player talks to one of the persons the tavern's
// side menu lists. Each person's page shows his portrait with the animated
// figure in it, a title, his words and the controls of one deal; a deal is
// one command queued with the session, after which the page turns into the
// person's reply page (the sailors and the arms dealer stay on theirs).
//
// Pages: 0 supply contact, 1 trader, 2 sailors, 3 captain, 4 informant,
// 5 traveller, 6 arms dealer, 7 thief, 8 pirate captain, 9 mission contact;
// 10..17 the replies of the captain, pirate, informant, thief, traveller,
// trader, supply contact and mission contact.
//
// The values a visit draws (the visit factor, the pirate's henchmen) come
// from the screens' own generator, never the session's: paging through the
// tavern on one machine must not shift the game on the others.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/ScrollList.h"
#include "buildings/BuildingParchment.h"
#include "parchments/ParchmentChart.h"
#include "rules/Tavern.h"
#include "rules/InformantNews.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CBuildingMenu;
class CCaptain;
class CShip;
class CTown;

class CTavernParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Kneipeparchment";
    // The portraits and the captain's skill icons, beside the building
    // windows' own list.
    static constexpr int kPortraitList = 31000;
    static constexpr int kPersonPages = 10;
    // The tavern's room among the interior picture's sets.
    static constexpr int kInteriorSet = 0;
    static constexpr int kPages = 18;
    enum Page : int {
        kNoPage = -1, kSupplyPage = 0, kTraderPage = 1, kSailorsPage = 2, kCaptainPage = 3, kInformantPage = 4,
        kTravellerPage = 5, kArmsPage = 6, kThiefPage = 7, kPiratePage = 8, kMissionPage = 9,
        kCaptainReply = 10, kPirateReply = 11, kInformantReply = 12, kThiefReply = 13, kTravellerReply = 14,
        kTraderReply = 15, kSupplyReply = 16, kMissionReply = 17
    };
    // The ship list modes of the pages (the ship manager's list filters);
    // kNoShips for pages without a ship list.
    static constexpr int kNoShips = -1;
    static constexpr int kIdleShips = 0;
    static constexpr int kShipsWithoutCaptain = 3;
    static constexpr int kShipsToHandOver = 5;
    static constexpr int kShipsForArms = 8;
    // A page's fixed parts.
    struct PageInfo {
        const char* caption;   // CP1252; empty: no action button
        int portrait;
        int shipMode;
        int introKind, idleKind;
        int replyPage;         // -1: the page stays after its deal
    };
    static const PageInfo& Info(int page);
    // The portrait of any page 0..17 (a reply page shows its person's); 0
    // for none.
    static int PortraitOf(int page);
    // The hole a portrait leaves for its figure, from its top-left corner.
    static Point3 HoleOffset(int portrait);
    // The figure's kinds on a page 0..17; -1 when none.
    static int IntroKindOf(int page);
    static int IdleKindOf(int page);

    // The portrait's top, the ship arrows' row and the sailors' amount row,
    // from the window's top.
    static constexpr int kPortraitTop = 55;
    static constexpr int kShipArrowsTop = 380;
    // The small loops beside the figure: their sections of the window's file
    // and where they stand, from the paper's centre and top.
    static constexpr int kInformantAnimSection = 6;
    static constexpr int kCaptainAnimSection = 11;
    static constexpr int kInformantAnimX = 65, kInformantAnimY = 65;
    static constexpr int kCaptainAnimX = 61, kCaptainAnimY = 117;
    static constexpr int kArmsArrowsTop = 300;
    static constexpr int kAmountTop = 290;
    static constexpr int kTextLeft = 70;
    // The ship arrows lie this far either side of the middle.
    static constexpr int kShipBlockHalf = 110;
    // Sailors over this many show the visit's substitute count.
    static constexpr int kManySailors = 50;
    static constexpr int kMostSailors = 99999;
    // The sailor loops this long before he spits.
    static constexpr uint32_t kSailorLoopMs = 7000;
    static constexpr int kSpitSample = 7200;
    static constexpr int kSailorStartKind = 0;
    static constexpr int kSailorLoopKind = 1;
    static constexpr int kSailorSpitsKind = 10;
    // The money symbol of the building windows' tables.
    static constexpr int kMoneyIcon = 16014;
    static constexpr uint32_t kTicksPerYear = 93440;
    static constexpr uint32_t kInk = 0xFF000000;

    // A line of a page's text, where and how the page draws it.
    struct Line {
        int x = 0, y = 0;
        int align = 1; // 1 left, 3 centred
        std::string text;
        int font = 1;     // -1: the page's title on the heading picture
        int icon = 0;     // a picture drawn at (x, y) in place of a text
        int iconFrame = 0;
        // Above 0: the text is marked up and laid out for this width, its
        // lines at least `lineHeight` apart; `skipLines` lines scrolled out
        // above and at most `maxLines` drawn (0: all).
        int width = 0;
        int lineHeight = 0;
        int skipLines = 0;
        int maxLines = 0;
        uint32_t colour = kInk;
    };

    CTavernParchment();
    ~CTavernParchment() override;

    std::string GetClassName() const override { return "CParchmentBase"; }
    // Section "Kneipeparchment" of the file: its positions, icons and chart,
    // the number fields; the section number is not used. Always true.
    bool Load(std::string file, int section) override;
    bool Init(const std::string& file, int section) { return Load(file, section); }
    using CBuildingParchment::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // Shows the window over the town view's town, with a new visit's
    // values; no page yet.
    void Open() override;
    void Close() override;
    // A person's page 0..9, or -1 for none; other values are ignored.
    void SetPage(int page) override;
    // The menu's entry: opens the window when it is closed and shows the
    // person's page.
    void OpenOnPage(int page);
    // The talk ends: the menu's buttons cleared and read again, the room's
    // picture afresh, no page.
    void LeavePerson() override;
    void ReleaseControls() override;

    // ---- The pages of the sailors and the captain (TavernCrewPages.cpp) ----
    void DrawSailorsPage(std::vector<Line>& lines) const;
    void OnHireSailors();
    void DrawCaptainOffer(std::vector<Line>& lines) const;
    void OnHireCaptain();
    void DrawCaptainHired(std::vector<Line>& lines) const;
    // The sailors the page offers: the tavern's, or the visit's substitute
    // when there are many.
    int ShownSailors() const;

    // ---- The trader, the supply contact and the arms dealer
    // (TavernTrader.cpp, TavernSupplier.cpp, TavernArmsDealer.cpp) ----
    // The player's ships here that can take the trader's goods, as the
    // page's ship list.
    void ListTraderDestinations();
    void DrawTraderOffer(std::vector<Line>& lines) const;
    void OnTraderDeal();
    void DrawTraderAnswer(std::vector<Line>& lines) const;
    void DrawSupplierPage(std::vector<Line>& lines) const;
    void OnDeliverSupplies();
    void DrawSupplierAnswer(std::vector<Line>& lines) const;
    void DrawArmsDealerPage(std::vector<Line>& lines) const;
    void OnArmsDeal();
    bool IsOfficeChosen() const { return m_officeChosen; }
    bool IsChoosingDestination() const { return m_trader.destinationStep; }
    const std::optional<CTraderOffer>& GetTraderOffer() const { return m_trader.offer; }
    int GetSupplyAvailable() const { return m_supply.available; }
    int GetArmsStep() const { return m_arms.step; }
    CNumericEditBox& GetSupplyRequest() { return m_supplyRequest; }
    CKestrelTextBox& GetStorageField() { return m_storage; }
    CKestrelButton& GetSupplyMore() { return m_supplyMore; }
    CKestrelButton& GetSupplyLess() { return m_supplyLess; }
    std::array<CKestrelButton, 4>& GetBuyButtons() { return m_buy; }
    std::array<CKestrelButton, 4>& GetSellButtons() { return m_sell; }
    std::array<CKestrelButton, 4>& GetStepButtons() { return m_steps; }

    // ---- The informant, the traveller, the thief and the pirate
    //      (TavernInformant.cpp) and the mission contact (TavernMission.cpp) ----
    void HandleMouseEvent(Point3 point, int event) override;
    void DrawInformantOffer(std::vector<Line>& lines) const;
    void OnBuyInformation();
    void DrawInformantAnswer(std::vector<Line>& lines) const;
    void DrawTravellerOffer(std::vector<Line>& lines) const;
    void OnTravellerDeal();
    void DrawTravellerAnswer(std::vector<Line>& lines) const;
    void DrawThiefOffer(std::vector<Line>& lines) const;
    void OnThiefDeal();
    void DrawThiefAnswer(std::vector<Line>& lines) const;
    void DrawPirateOffer(std::vector<Line>& lines) const;
    void OnPirateDeal();
    void DrawPirateAnswer(std::vector<Line>& lines) const;
    void DrawMissionLetter(std::vector<Line>& lines) const;
    void OnMissionLetter();
    void DrawMissionAnswer(std::vector<Line>& lines) const;
    // One rival of the thief's list: the merchant, what robbing him costs
    // and the row's words.
    struct ThiefRow {
        uint16_t merchant = 0;
        int32_t price = 0;
        std::string text;
    };
    const CInformantOffer& GetInformantOffer() const { return m_informant; }
    const std::vector<ThiefRow>& GetThiefRows() const { return m_thiefRows; }
    int GetSelectedRow() const { return m_selectedRow; }
    int GetHoveredRow() const { return m_hoveredRow; }
    int GetListOffset() const { return m_listOffset; }
    int GetRowHeight() const;
    // The thief list's top and the informant's text area, window pixels.
    int ListTop() const { return GetHeight() / 2 + 60; }
    CScrollList& GetList() { return m_list; }
    int GetPirateShare() const;
    int GetRefusal() const { return m_refusal; }
    CKestrelButton& GetTalkOther() { return m_talkOther; }
    CKestrelButton& GetRangeButton(int i) { return m_range[static_cast<size_t>(i & 1)]; }
    const std::string& GetMissionReply() const { return m_missionReply; }

    // What the window shows, for the menu and the tests.
    std::vector<Line> PageLines() const;
    float GetVisitFactor() const { return m_visit; }
    int GetHenchmen() const { return m_henchmen; }
    int GetChosenShip() const { return m_chosenShip; }
    const std::vector<uint16_t>& GetShipList() const { return m_shipList; }
    int GetTavernCaptain() const { return m_tavernCaptain; }
    int GetAmountMaximum() const { return m_amount.m_maximum; }
    int GetRequested() const;
    // The portrait drawn and the hole left in it (window pixels; empty when
    // drawn whole).
    int GetShownPortrait() const { return PortraitOf(m_page); }
    // The loop of the page's person beside the figure (the captain's or the
    // informant's), or null on the other pages.
    const C2DAnimation* SideAnimation() const;
    Rect PortraitHole() const;

    CKestrelButton& GetActionButton() { return m_action; }
    CKestrelButton& GetShipPrevious() { return m_shipPrev; }
    CKestrelButton& GetShipNext() { return m_shipNext; }
    CKestrelButton& GetAmountLess() { return m_amountLess; }
    CKestrelButton& GetAmountMore() { return m_amountMore; }
    CNumericEditBox& GetAmountField() { return m_amount; }
    CKestrelTextBox& GetRemainingField() { return m_remaining; }
    // Every control some page shows, for the checks that a page change
    // hides the last page's.
    std::vector<CDrawable*> DealControls();

private:
    // The sailors' page between frames.
    struct SailorsPage {
        uint32_t loopUntil = 0;   // the sailor spits after this clock
        int lastCrew = -1;        // the chosen ship's crew last drawn
        int shownSailors = -1;    // the tavern's count last drawn
        bool controlsShown = false;
    };
    // The captain's page between frames.
    struct CaptainPage {
        uint16_t captain = 0xFFFF;
        bool actionShown = false;
    };

    const CTown* Town() const;
    const CShip* ChosenShip() const;
    CBuildingMenu* TavernMenu() const;
    int Details() const;
    // The ship list of the page again; the chosen ship kept in it, or the
    // first one; true when the count changed.
    bool RefreshShipList(int mode);
    void StepShip(bool forward);
    void HideDealControls();
    // What the other persons' deals and the mission letters add.
    void PrepareVisitOffers();
    void OfferNextLetter();
    void RunSideAnimations();
    C2DAnimation* PageLoop();
    // The pages of the other persons, built with their deals.
    void UpdateLaterPage();
    void DrawLaterPage(std::vector<Line>& lines) const;
    void ShowShipArrows(bool shown);
    void UpdateFigure();
    void UpdateSailorsFigure();
    void DrawPortrait(Point3 at) const;
    void DrawShipBlock(std::vector<Line>& lines, bool sailors, int arrowsTop = kShipArrowsTop) const;
    void RepaintShipBlock() const;

    // ---- The informant's, traveller's, thief's, pirate's and mission
    //      contact's parts ----
    void LoadListBar();
    void PrepareInformantVisit();
    void PrepareInformantPage(int page);
    void ReleaseInformantParts();
    bool UpdateInformantPages();
    bool DrawInformantPages(std::vector<Line>& lines) const;
    void DrawMarkup(const Line& line, Point3 origin) const;
    void BuildThiefList();
    void LayOutInformantText();
    void ScrollInformantText();
    void PrepareMissionPage();
    int ListRight() const;
    void RepaintLowerHalf() const;
    // The letter the back room shows: its title, body and answer caption.
    struct MissionTexts {
        std::string title, body, answer;
    };
    MissionTexts SelectedMissionTexts() const;
    bool HasNextLetter() const;
    int MissionRows() const;

    CInformantOffer m_informant;
    CScrollList m_list;
    std::vector<ThiefRow> m_thiefRows;
    int m_hoveredRow = -1;
    int m_selectedRow = -1;
    int m_listOffset = 0;
    int m_listWidest = 0;
    int m_textRows = 0;
    int m_refusal = 0;
    bool m_bought = false;
    bool m_gaveUp = false;
    bool m_tooSlow = false;
    bool m_pirateRefused = false;
    int m_greetingA = 0;
    int m_greetingB = 0;
    uint32_t m_travellerDue = 0;
    std::string m_missionReply;

    struct Settings {
        std::array<int, 3> actionPos{}, quantityPos{};
        int crewIcon = 0, hullIcon = 0, skillsIcon = 0, goodsIcon = 0, captainIcon = 0;
        int chart = 0;
    };
    Settings m_settings;
    bool m_loaded = false;

    CKestrelButton m_action;
    std::array<CKestrelButton, 4> m_buy, m_sell;
    CKestrelButton m_shipPrev, m_shipNext;
    CKestrelButton m_amountLess, m_amountMore;
    std::array<CKestrelButton, 4> m_steps;
    std::array<CKestrelButton, 2> m_range;
    CKestrelButton m_supplyMore, m_supplyLess;
    CKestrelButton m_talkOther;
    CNumericEditBox m_amount;
    CKestrelTextBox m_remaining;
    CNumericEditBox m_supplyRequest;
    CKestrelTextBox m_storage;
    std::array<CListValue, 6> m_cells;
    std::array<CListValue, 2> m_supplyCells;
    CParchmentChart m_chart;
    C2DAnimation m_informantAnim, m_captainAnim;

    std::vector<uint16_t> m_shipList;
    int m_chosenShip = -1;
    int m_tavernCaptain = 0xFFFF;
    std::string m_replyName;
    int m_replyClass = 0;
    float m_visit = 0.0f;
    int m_henchmen = 10;
    SailorsPage m_sailors;
    CaptainPage m_captain;

    // ---- The trader, the supply contact and the arms dealer ----
    // The trader's page between frames: his offer, held from the visit's
    // start until the deal goes, and where the talk stands.
    struct TraderPage {
        std::optional<CTraderOffer> offer;
        int32_t amount = 0;   // the offer in internal units
        bool destinationStep = false, decided = false, bought = false, inConvoy = false, noDestination = false;
    };
    struct SupplyPage {
        SupplyContract contract{};
        uint16_t event = 0xFFFF;
        int available = 0;    // loads or barrels at hand
        int delivered = 0;
        bool complete = false;
    };
    struct ArmsPage {
        uint8_t step = 0;
        std::array<int32_t, 4> stock{}, purchase{}, sale{}, held{};
        bool controlsShown = false;
    };
    // Where a marked-up text drawn at `y` ends.
    static int FormattedEnd(std::string_view text, int y, int width, int lineHeight);
    // The visit's greeting of the trader and the supply contact.
    std::string GreetingB() const;
    void PrepareTrader();
    void PrepareSupply();
    void PrepareArmsDealer();
    void EnterTraderPage();
    void EnterSupplyPage();
    void EnterArmsPage();
    bool HasOfficeHere() const;
    // The arrows walk the ships and, where the player has an office here,
    // the office between the last ship and the first.
    void StepDestination(bool forward, int arrowsTop);
    void SendTraderDeal();
    void RefreshSupplyAvailable();
    void ShowArmsControls(bool shown);
    // The partner's pieces of each weapon: the office's or the chosen ship's.
    std::array<int32_t, 4> ArmsHeld() const;
    bool m_officeChosen = false;
    TraderPage m_trader;
    SupplyPage m_supply;
    ArmsPage m_arms;
};

} // namespace velmora
