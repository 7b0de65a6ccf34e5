#pragma once
// The city gate's window beside its menu: the dealings with the prince's
// emissary in peace (a present from the town's treasury, goods the prince
// buys, a contract of six deliveries, a loan of goods), the land route of an
// alderman's task, and the answers to a besieging army (attack, surrender,
// ransom). The menu's page buttons choose the page; the window reads the
// town guard, the army, the town and the merchant every frame and changes
// the game only by queuing commands.
//
// The gate's picture behind the window idles with the lantern and now and
// then the watchman or the banner; while an army that is not withdrawing
// besieges the town, or once the town gave in from this window, it shows
// the lowered portcullis, whatever the page.

#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "buildings/BuildingParchment.h"
#include "parchments/FormattedText.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CTownGuard;
struct CSupplyContract;

class CCityGateParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Stadttorparchment";
    static constexpr int kPages = 8;
    enum Page : int {
        kPresentsPage = 0, kSalePage = 1, kContractPage = 2, kLoanPage = 3,
        kLandRoutePage = 4, kAttackPage = 5, kSurrenderPage = 6, kRansomPage = 7
    };
    // The sections of the window's own fields in the building windows'
    // file ("TextBox4" the amount, "TextBox1" the stock rows) and the
    // buttons' templates of the rows' and the last step's buttons.
    static constexpr int kAmountBox = 4;
    static constexpr int kStockBox = 1;
    static constexpr int kRowStyle = 2;
    static constexpr int kRows = 4;
    static constexpr int kSteps = 4;
    // The steps of the step buttons; -1 moves everything there is.
    static constexpr int kAllStep = -1;
    static constexpr std::array<int, kSteps> kStepValues = {1, 5, 50, kAllStep};
    // The gate's scenes: the lantern, the watchman, the banner and the
    // lowered portcullis.
    static constexpr int kLanternScene = 0;
    static constexpr int kWatchmanScene = 1;
    static constexpr int kBannerScene = 2;
    static constexpr int kPortcullisScene = 3;
    // The idle scenes come every 8 to 10 seconds, the first 2 to 4 seconds
    // after the window opens.
    static constexpr uint32_t kFirstIdleMs = 2000;
    static constexpr uint32_t kIdleMs = 8000;
    static constexpr uint32_t kIdleSpreadMs = 2000;
    static constexpr uint32_t kInk = 0xFF000000;

    // The page's fixed parts: the menu's caption, how far the pale veil
    // over the gate's picture starts below its top, and the action's
    // caption. Null outside 0..7.
    struct PageInfo {
        std::string_view caption;
        uint16_t veil;
        std::string_view action;
    };
    static const PageInfo* Info(int page);

    CCityGateParchment();
    ~CCityGateParchment() override;

    std::string GetClassName() const override { return "CCityGateParchment"; }
    // Loads the amount field, the four stock rows and reads nothing of the
    // window's own section.
    bool Init(const std::string& file, int section);
    bool Load(std::string file, int section) override { return Init(file, section); }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Open() override;
    void Close() override;
    void Update() override;
    // 0..7 the menu's pages; any other hides all but the close button and
    // shows no page.
    void SetPage(int page) override;
    void ReleaseControls() override;
    // The town surrendered or paid its ransom from this window.
    bool IsOrderGiven() const override { return m_townGaveIn; }

    // What the page shows, as a player reads it (markup included); empty
    // while no page is shown.
    std::string Caption() const;

    int GetStep() const { return m_step; }
    CKestrelButton& GetAction() { return m_action; }
    CKestrelButton& GetMinus() { return m_minus; }
    CKestrelButton& GetPlus() { return m_plus; }
    CKestrelButton& GetStepButton(int i) { return m_steps[static_cast<size_t>(i)]; }
    CKestrelButton& GetSellButton(int i) { return m_sell[static_cast<size_t>(i)]; }
    CKestrelButton& GetDeliverButton(int i) { return m_deliver[static_cast<size_t>(i)]; }
    CKestrelTextBox& GetStockBox(int i) { return m_stock[static_cast<size_t>(i)]; }
    CNumericEditBox& GetAmountBox() { return m_amount; }
    uint32_t GetNextIdleScene() const { return m_nextAnimation; }

    // ---- The presents page ----
    // The emissary's answers to a present.
    static constexpr uint8_t kInsulted = 0;
    static constexpr uint8_t kThanked = 1;
    // A present is offered in thousands, never above this.
    static constexpr int kMostPresent = 999'999;
    static constexpr int kPresentStep = 1000;
    // The prince's mood: the goodwill in levels of 4,096, the top level
    // from 0x4000 on (0..4).
    static int GoodwillLevel(uint16_t goodwill);
    // The texts the page shows, as a player reads them (markup included).
    std::vector<std::string> PageTexts() const;
    bool IsAnswered() const { return (m_result & kAnswered) != 0; }

    // ---- The sale page ----
    // The rows of the goods the prince wants, as shown this frame: the good
    // (kNoRow past the last), his price for a load or barrel and what the
    // local merchant has of it in the town.
    static constexpr uint8_t kNoRow = 255;
    int GetRowCount() const { return m_rowCount; }
    uint8_t GetRowGood(int i) const { return m_rowGoods[static_cast<size_t>(i)]; }
    int32_t GetRowPrice(int i) const { return m_rowPrices[static_cast<size_t>(i)]; }
    int32_t GetAvailable(int i) const { return m_available[static_cast<size_t>(i)]; }

    // ---- The contract page ----
    // A contract's deliveries fall on the 7th and the 21st. The slot of a
    // tick's date: the 7th up to the 7th, the 21st up to the 21st, else the
    // 7th of the next month (month 1..12).
    struct DeliveryDay {
        int day = 0;
        int month = 0;
        bool operator==(const DeliveryDay&) const = default;
    };
    static DeliveryDay DeliverySlot(uint32_t tick);
    // The slot after it.
    static DeliveryDay NextSlot(DeliveryDay slot);
    // The first delivery an offer made at the tick names: the slot of the
    // day ten days on.
    static DeliveryDay FirstDelivery(uint32_t tick);
    // A contract's most per delivery and its step: barrels, or loads.
    static constexpr int kMostBarrels = 500;
    static constexpr int kMostLoads = 100;
    static constexpr int kBarrelStep = 50;
    static constexpr int kLoadStep = 10;
    uint8_t GetWantedGood() const { return m_wantedGood; }
    int32_t GetContractPrice() const { return m_contractPrice; }
    DeliveryDay GetFirstDelivery() const { return m_first; }
    DeliveryDay GetNextDelivery() const { return m_next; }

    // ---- The loan page ----
    // A loan is settled at the start of a day six to ten weeks on.
    static constexpr uint32_t kLoanLeastTicks = 10752;
    static constexpr uint32_t kLoanSpreadTicks = 7168;
    // The settlement of goods lent at the tick, `spread` a random number.
    static uint32_t LoanSettlement(uint32_t tick, uint32_t spread);
    uint8_t GetAnswer() const { return m_answer; }

    // ---- The land route page ----
    // Per material (timber, bricks, tools, hemp): what is still owed, what
    // lies in the building store and what the merchant could hand over in
    // this town; the work done in percent.
    int32_t GetRemaining(int i) const { return m_remaining[static_cast<size_t>(i)]; }
    int32_t GetStored(int i) const { return m_stored[static_cast<size_t>(i)]; }
    int GetProgress() const { return m_progress; }
    // The building stalls while the store holds less than this of each.
    static constexpr std::array<int32_t, kRows> kStallBelow = {3, 4, 1, 2};

    // ---- The siege pages ----
    // A typed ransom is never above this.
    static constexpr int kMostRansom = 9'999'999;
    static constexpr int kRansomStep = 1000;
    // The answer bits of the siege pages (bit 0 is kAnswered).
    static constexpr uint8_t kCarriedOut = 1 << 1;
    static constexpr uint8_t kNotYet = 1 << 2;    // attack: the army is still marching; ransom: one more try
    static constexpr uint8_t kSiegeOver = 1 << 3;
    static constexpr uint8_t kTownTaken = 1 << 4; // ransom: the army already holds the town
    uint8_t GetResult() const { return m_result; }

protected:
    static constexpr uint8_t kAnswered = 1;
    // The local merchant is the shown town's mayor.
    bool LocalIsMayor() const;
    // The town guard of the shown town (null without one).
    const CTownGuard* Guard() const;
    // An army that is not withdrawing lies before the town.
    bool BlockingSiege() const;

private:
    void PlaceControls();
    void HideControls();
    // The amount field's bound follows the town's treasury.
    void FollowTreasury();
    // The step buttons as a radio group.
    void UpdateSteps();
    void RunPage();
    void DrawPage();
    void DriveInterior();

    std::vector<std::string> PresentTexts() const;
    std::vector<std::string> SaleTexts() const;
    std::vector<std::string> ContractTexts() const;
    std::vector<std::string> LoanTexts() const;
    std::vector<std::string> LandRouteTexts() const;
    std::vector<std::string> AttackTexts() const;
    std::vector<std::string> SurrenderTexts() const;
    std::vector<std::string> RansomTexts() const;
    // The local merchant's land-route task record; kNoTask without one.
    static constexpr uint16_t kNoTask = 0xFFFF;
    uint16_t LandRouteTask() const;
    // The army's name in the siege pages' texts.
    std::string ArmyName() const;
    // The ransom's controls show: the talks go on and no answer closed them.
    bool RansomOpen() const;
    // The prince's open request of the local merchant (null none) and
    // whether his office here holds all of it.
    const CSupplyContract* OpenLoan() const;
    bool OfficeHoldsLoan(const CSupplyContract& loan) const;
    void ShowAmountControls(bool shown);
    // Reads the wanted goods, their prices and the merchant's stock afresh.
    void ReadSaleRows();
    // The pages' input and drawing.
    void OnPresentAmount();
    void OnGoodsForPrince();
    void OnDeliveryContract();
    void OnLoan();
    void OnLandRoute();
    // The attack's and the surrender's button: shown while the siege blocks
    // the town and nothing was answered, enabled for the mayor; true when he
    // clicked it, with the page repainted and the menu's page buttons gone.
    bool SiegeActionClicked();
    void OnAttackOrder();
    void OnSurrender();
    void OnRansom();
    void DrawPresents();
    void DrawGoodsSale();
    void DrawDeliveryContract();
    void DrawLoans();
    void DrawLandRoute();
    void DrawAttack();
    void DrawSurrender();
    void DrawRansom();

    CKestrelButton m_action, m_minus, m_plus;
    std::array<CKestrelButton, kRows> m_sell, m_deliver;
    std::array<CKestrelButton, kSteps> m_steps;
    // A check button keeps its state in a value of its own.
    std::array<CListValue, kSteps> m_stepValues;
    std::array<CKestrelTextBox, kRows> m_stock;
    std::array<CListValue, kRows> m_stockValues;
    CNumericEditBox m_amount;
    CListValue m_amountValue;
    mutable CFormattedText m_text;
    std::array<uint8_t, kRows> m_rowGoods{kNoRow, kNoRow, kNoRow, kNoRow};
    std::array<int32_t, kRows> m_rowPrices{};
    std::array<int32_t, kRows> m_available{};
    int m_rowCount = 0;
    std::array<int32_t, kRows> m_remaining{};
    std::array<int32_t, kRows> m_stored{};
    int m_progress = 0;
    uint8_t m_wantedGood = 255;
    int32_t m_contractPrice = 0;
    int32_t m_contractAmount = 0;
    DeliveryDay m_first;
    DeliveryDay m_next;
    int m_nextLeft = -1;
    int m_step = 1;
    uint32_t m_nextAnimation = 0;
    uint8_t m_result = 0;
    uint8_t m_answer = kThanked;
    bool m_townGaveIn = false;
    bool m_loaded = false;
};

} // namespace velmora
