#pragma once
// The money lender's window beside his side menu. Its six pages: take one
// of the loans the town's lender offers (0), repay a debt (1), lend to a
// townsperson who asks (2), buy company shares (3), sell them (4), and the
// loans the player has granted (5). The action button leads to the result
// states: a loan received (6), a debt repaid or refused (7), shares bought
// (8), the interest chosen for a loan to grant (9) and the grant confirmed
// (10). The window only reads the game; the money moves when the commands
// it queues (41 a loan, 42 a repayment, 43 shares) are executed.

#include "2DLib/KestrelButton.h"
#include "2DLib/ScrollList.h"
#include "buildings/BuildingParchment.h"
#include "parchments/FormattedText.h"
#include "rules/BankDeals.h"
#include "rules/LoanTerms.h"
#include "rules/ShareOffer.h"
#include "world/Event.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CBuildingMenu;
class CMerchant;

class CBankParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Bankparchment";
    static constexpr int kPages = 6;
    enum Phase : int {
        kClosed = -1,
        kTakeLoan = 0,
        kRepayLoan = 1,
        kGrantLoan = 2,
        kBuyShares = 3,
        kSellShares = 4,
        kGrantedLoans = 5,
        kLoanReceived = 6,
        kLoanRepaid = 7,
        kSharesBought = 8,
        kChooseInterest = 9,
        kGrantConfirmed = 10,
    };
    // The town's lender grants no loan to one who owes three already.
    static constexpr int kMostDebts = loan::kMostDebts;
    // Offer codes of the town's lender beside a count of offers.
    static constexpr int kBadPayer = -1;
    static constexpr int kDebtsTooHigh = -2;
    // The rows' colours.
    static constexpr uint32_t kInk = 0xFF000000;
    static constexpr uint32_t kHoverInk = 0xFF0020CC;
    static constexpr uint32_t kSelectedInk = 0xFF003C8C;
    static constexpr uint32_t kDisabledInk = 0xFF404040;
    // The interior picture stays clear above these lines.
    static constexpr uint16_t kVeilWithRows = 205;
    static constexpr uint16_t kVeilEmpty = 425;
    // The block heights of the offers and the requests; the share rows.
    static constexpr int kOfferBlock = 70;
    static constexpr int kRequestBlock = 50;
    static constexpr int kShareBlock = 48;
    static constexpr int kDebtRows = 9;
    static constexpr int kShareRows = 9;
    static constexpr int kGrantedRows = 12;
    static constexpr int kRowsPerShare = 3;
    static constexpr int kRowsPerGrant = 4;

    CBankParchment();
    ~CBankParchment() override;

    std::string GetClassName() const override { return "CBankParchment"; }
    // The building windows' pictures, "Bestaet2DPos" of section
    // "Bankparchment", the action button's look and the three scroll bars.
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void Open() override;
    void Close() override;
    void SetPage(int page) override;
    void ReleaseControls() override;

    // What the window shows, for its menu and the tests.
    int GetState() const override { return m_state; }
    int GetOfferCount() const { return m_offerCount; }
    int GetDebtCount() const { return m_debtCount; }
    int GetSelectedRow() const { return m_selected; }
    int GetHoverRow() const { return m_hover; }
    int GetInterestLevel() const { return m_level; }
    int32_t GetRepaidAmount() const { return m_repaid; }
    bool CanAfford() const { return m_canAfford; }
    bool HasOffice() const { return m_hasOffice; }
    uint32_t GetNextDividendTick() const { return m_nextDividend; }
    const std::array<CLoanTerms, 3>& GetTerms() const { return m_terms; }
    const CLoanTerms& GetChosenTerms() const { return m_chosen; }
    const CLoanTerms& GetKeptTerms() const { return m_kept; }
    const std::vector<CEvent>& GetLoans() const { return m_loans; }
    const std::vector<CShareOffer>& GetSharesForSale() const { return m_forSale; }
    const std::vector<CShareOffer>& GetHoldings() const { return m_holdings; }
    CKestrelButton& GetActionButton() { return m_action; }
    CKestrelButton& GetMinusButton() { return m_minus; }
    CKestrelButton& GetPlusButton() { return m_plus; }
    CScrollList& GetDebtList() { return m_listA; }
    CScrollList& GetShareList() { return m_listB; }
    CScrollList& GetGrantedList() { return m_listC; }

    // The row a press would choose in the current state; -1 outside.
    int RowAt(Point3 point) const;
    // The next quarter day (1 April, 1 July, 1 October, 1 January) after
    // `now`: the day the next dividend is paid.
    static uint32_t NextDividendTick(uint32_t now);
    // The caption of a state.
    static std::string_view Caption(int state);
    // The rank words of the lender's texts, 0..7.
    static std::string_view RankWord(int rank);
    // "El" or "La" (capital) for a borrower: a townsperson by the female
    // bit of his first-name index, a merchant by his own sex.
    std::string_view BorrowerArticle(const CLoanTerms& terms, bool capital) const;
    std::string_view LoanArticle(const CEvent& loan, bool capital) const;
    // The texts the current state draws, in order (what a player reads).
    std::vector<std::string> PageTexts() const;

private:
    const CMerchant* Player() const;
    int32_t Cash() const;
    CBuildingMenu* BankMenu() const;
    int RowHeight() const;
    Rect TrackRect(int rows) const;
    void ShowScrollbars(bool listA, bool listB, bool listC);
    void SetVeil(bool rows) const;
    void ClearMenuPages() const;
    void ListDebts();
    void ListClaims();
    void RefreshShares(bool forSale);
    // Whether a debt can be repaid from this town.
    bool CanRepayHere(const CEvent& loan) const;
    void Reprice();

    void UpdateTakeLoan();
    void UpdateRepayLoan();
    void UpdateGrantLoan();
    void UpdateShares(bool buying);
    void UpdateGrantedLoans();
    void UpdateChooseInterest();

    // The drawing of each state (BankParchmentDraw.cpp). Each writes its
    // texts through `out` when it is given, else draws them.
    struct Writer;
    void WritePage(Writer& w) const;
    void WriteTakeLoan(Writer& w) const;
    void WriteLoanReceived(Writer& w) const;
    void WriteRepayLoan(Writer& w) const;
    void WriteLoanRepaid(Writer& w) const;
    void WriteGrantLoan(Writer& w) const;
    void WriteChooseInterest(Writer& w, const CLoanTerms& terms) const;
    void WriteGrantedLoans(Writer& w) const;
    void WriteBuyShares(Writer& w) const;
    void WriteSharesBought(Writer& w) const;
    void WriteSellShares(Writer& w) const;
    uint32_t RowInk(int row) const;

    CKestrelButton m_action, m_minus, m_plus;
    std::array<int, 3> m_actionOffset{};
    CScrollList m_listA, m_listB, m_listC;
    std::array<CLoanTerms, 3> m_terms{};
    CLoanTerms m_chosen, m_kept;
    std::vector<CShareOffer> m_holdings, m_forSale;
    CShareOffer m_bought;
    mutable CFormattedText m_text;
    int m_state = kClosed;
    int m_offerCount = 0;
    int m_hover = -1;
    int m_selected = -1;
    uint32_t m_nextDividend = 0;
    std::vector<CEvent> m_loans;
    int m_debtCount = 0;
    int32_t m_repaid = 0;
    uint8_t m_repaidTown = 0;
    int m_level = 2;
    bool m_canAfford = false;
    bool m_hasOffice = false;
    bool m_loaded = false;
};

} // namespace velmora
