#pragma once
// The window of the player's own trading office in the town the town view
// shows. Its seven pages: the week's books and the administrator (0), the
// goods with a week's production and consumption (1), the weapons (2), the
// storage and its guards (3), the administrator's standing orders (4), the
// player's standing as a person (5) and the move of his home to this town
// (6). It reads the records every frame and changes nothing itself: each
// change is a command queued through the session.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "buildings/BuildingParchment.h"
#include "common/Goods.h"
#include "parchments/ParchmentChart.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CKontor;
class CMerchant;
class CGameCommand;

class COfficeParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Kontorparchment";
    static constexpr const char* kPortraitScript = "./scripts/Gesichter.ini";
    static constexpr const char* kParchmentScript = "./scripts/parchment.ini";
    static constexpr int kResourceList = 32000;
    static constexpr int kPortraitList = 35000;
    static constexpr int kReservePicture = 32011;
    static constexpr int kPages = 7;
    enum Page : int {
        kBalancePage = 0,
        kGoodsPage = 1,
        kWeaponsPage = 2,
        kWarehousePage = 3,
        kAutoTradePage = 4,
        kPersonalPage = 5,
        kRelocationPage = 6
    };
    static constexpr int kRows = kTradeGoodsCount;
    static constexpr int kBalanceRows = 6;
    static constexpr int kWeaponRows = 11;
    static constexpr int kMaxOrderValue = 9999;
    static constexpr uint32_t kInk = 0xFF000000;
    static constexpr uint32_t kWarningRed = 0xFF960000;
    // The picture stays clear above these lines; page 4 without an
    // administrator shows only its hint, low on the page.
    static constexpr std::array<int, kPages> kVeilLines = {110, 50, 230, 270, 50, 60, 348};
    static constexpr int kVeilWithoutAdministrator = 440;
    // Below the veil line each page is written on a ledger sheet this far
    // inside the window's sides and foot, its top just above the line.
    static constexpr int kLedgerInset = 14;
    static constexpr int kLedgerAbove = 6;
    // Mode of a standing order, as its row shows it.
    enum OrderMode : int { kNoOrder = 0, kBuyOrder = 1, kSellOrder = 2 };

    // ---- The figures of each page, computed from the records ----
    struct BalanceFigures {
        std::array<int32_t, kBalanceRows> estimate{}, lastWeek{};
        int32_t totalEstimate = 0, totalLastWeek = 0;
        int32_t factories = 0, houses = 0, workers = 0, workerPlaces = 0, tenants = 0, tenantPlaces = 0;
        // Businesses short of a raw material.
        int32_t shortage = 0;
        bool administrator = false;
        int32_t experienceLevel = 0;
        int32_t wage = 0;
        std::string date;
        bool operator==(const BalanceFigures&) const = default;
    };
    struct GoodsFigures {
        std::array<int32_t, kRows> stock{};
        std::array<float, kRows> production{}, consumption{};
        std::array<bool, kRows> rawShort{};
        bool operator==(const GoodsFigures&) const = default;
        // The stock or the consumption shows red: less than a week's use.
        bool StockShort(int r) const { return static_cast<float>(stock[r]) < consumption[r]; }
    };
    struct WarehouseFigures {
        int32_t needed = 0, own = 0, rented = 0, adding = 0, otherBarrels = 0;
        int32_t guards = 0, maxGuards = 0, security = 0;
        bool operator==(const WarehouseFigures&) const = default;
    };
    struct PersonalFigures {
        bool reputationFell = false, reputationShort = false, wealthShort = false;
        uint8_t rank = 0;
        int16_t underworld = 0;
        bool operator==(const PersonalFigures&) const = default;
    };

    // The office's day of its own week and the world's weekday.
    static int OfficeWeekday(uint32_t tick, int town);
    static int GlobalWeekday(uint32_t tick);
    // This week's estimate of an account: rule D on the office's weekday,
    // rule M (the property tax) on the world's.
    static int32_t EstimateByOfficeDay(int32_t thisWeek, int32_t lastWeek, int day);
    static int32_t EstimateByWorldDay(int32_t thisWeek, int32_t lastWeek, int weekday);
    // "3. mar. a 9. mar.": the last full week of the world's calendar.
    static std::string BalanceDate(uint32_t tick);
    static BalanceFigures ComputeBalance(const CGameState& state, const CKontor& office);
    static GoodsFigures ComputeGoods(const CGameState& state, const CKontor& office);
    static std::array<int32_t, kWeaponRows> ComputeWeapons(const CKontor& office);
    static WarehouseFigures ComputeWarehouse(const CKontor& office);
    // Page 5's flags in `town`; the promotion flags only change in the
    // merchant's home town and keep `previous` elsewhere.
    static PersonalFigures ComputePersonal(const CMerchant& m, int town, const PersonalFigures& previous);
    static std::string SecurityWord(int level);

    COfficeParchment();
    ~COfficeParchment() override;

    std::string GetClassName() const override { return "COfficeParchment"; }
    // Texture lists, section "Kontorparchment" of the file, the rows'
    // boxes, mode buttons and marks. False, with a message naming the
    // section, without "ChartFile".
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void Open() override;
    void Close() override;
    void SetPage(int page) override;
    void ReleaseControls() override;

    // ---- What the window shows, for its menu and the tests ----
    int GetTown() const { return m_town; }
    bool IsLoaded() const { return m_loaded; }
    bool IsQuestionShown() const { return m_question; }
    bool HasRelocationAnswer() const { return m_answered; }
    int GetFormerHomeTown() const { return m_formerHome; }
    int32_t GetRelocationCost() const { return m_relocationCost; }
    const BalanceFigures& GetBalance() const { return m_balance; }
    const GoodsFigures& GetGoods() const { return m_goods; }
    const WarehouseFigures& GetWarehouse() const { return m_warehouse; }
    const PersonalFigures& GetPersonal() const { return m_personal; }
    int GetRowMode(int r) const { return m_rows[static_cast<size_t>(r)].mode; }
    bool IsReserveMarked(int r) const { return m_rows[static_cast<size_t>(r)].marked; }
    CKestrelButton& GetAdministratorButton() { return m_admin; }
    CKestrelButton& GetConfirmButton() { return m_confirm; }
    CKestrelButton& GetCancelButton() { return m_cancel; }
    CKestrelButton& GetGuardDecrease() { return m_guardDown; }
    CKestrelButton& GetGuardIncrease() { return m_guardUp; }

    // One good's row of page 4.
    struct OrderRow {
        CKestrelButton amountDown, amountUp, priceUp, priceDown, buyMode, sellMode, noOrder, reserve;
        CNumericEditBox amount, price;
        CListValue amountValue, priceValue;
        C2DAnimation mark;
        int mode = kNoOrder;
        bool marked = false;
        // The box that had the keyboard focus last frame, and what the row
        // last sent, so a typed value goes out when it changes and when the
        // box is left, never every frame.
        bool hadFocus = false;
        int32_t sentAmount = -1, sentPrice = -1;
    };
    OrderRow& GetRow(int r) { return m_rows[static_cast<size_t>(r)]; }

private:
    const CGameState& State() const;
    const CKontor* Office() const;
    const CMerchant* Me() const;
    void Queue(const CGameCommand& cmd) const;
    template <CommandStruct C> void Queue(const C& command) const { Queue(ToCommand(command)); }
    void AddControl(CDrawable& control) const;
    void RemoveControl(CDrawable& control) const;
    void SetVeil(int line);

    // Pages 0..3 (OfficeParchment.cpp), 4 (OfficeOrders.cpp), 5 and 6
    // (OfficePersonal.cpp).
    bool UpdateBalancePage(const CKontor& office);
    bool UpdateGoodsPage(const CKontor& office);
    bool UpdateWeaponsPage(const CKontor& office);
    bool UpdateWarehousePage(const CKontor& office);
    bool UpdateAutoTradePage(const CKontor& office);
    bool UpdatePersonalPage();
    bool UpdateRelocationPage();
    void DrawBalancePage(int x, int y);
    void DrawGoodsPage(int x, int y) const;
    void DrawWeaponsPage(int x, int y) const;
    void DrawWarehousePage(int x, int y) const;
    void DrawAutoTradePage(int x, int y);
    void DrawPersonalPage(int x, int y);
    void DrawRelocationPage(int x, int y);

    // Page 4's controls.
    void SetUpOrderRows();
    void LoadOrderRow(int r, const CKontor& office);
    void ShowOrderRows(const CKontor& office);
    void HideOrderRows();
    void ShowRowMode(int r);
    void SendOrder(int r, const CKontor& office);
    bool HasAdministratorShown() const;

    CParchmentChart m_chart;
    CKestrelButton m_admin, m_confirm, m_cancel, m_guardDown, m_guardUp;
    std::array<OrderRow, kRows> m_rows;
    std::array<int32_t, 3> m_anchor{};
    std::string m_file;
    bool m_loaded = false;
    bool m_listsLoaded = false;
    int m_town = 0;
    bool m_question = false;
    // The line the interior's veil begins at on this page.
    int m_veil = 0;

    BalanceFigures m_balance;
    GoodsFigures m_goods;
    std::array<int32_t, kWeaponRows> m_weapons{};
    WarehouseFigures m_warehouse;
    PersonalFigures m_personal;
    int m_formerHome = 255;
    bool m_answered = false;
    int32_t m_relocationCost = 0;
};

} // namespace velmora
