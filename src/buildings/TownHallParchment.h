#pragma once
// The town hall's window beside its side menu. It shows one of eight pages
// about the town the town view shows: 0 the town's notices (the supply
// offers the world keeps for the towns and the prince's decree), 1 the
// patrol ship, 2 the mayor, 3 the league's governor, 4 the conference
// room, 5 the beer house, 6 the town treasury and 7 the governor's office.
// The menu's page buttons choose the page; the window reads the records
// afresh on every draw, repaints whole at least once a game day, and
// changes the game only by the commands it queues: 61 to take up a supply
// offer, 68 to post a patrol ship. The host's window also asks the league
// for its open tasks when it opens.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "buildings/BuildingParchment.h"
#include "parchments/FormattedText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CBuildingMenu;
class CEvent;
class CTown;

class CTownHallParchment : public CBuildingParchment {
public:
    enum Page : int {
        kNoPage = -1,
        kNoticesPage = 0,
        kPatrolPage = 1,
        kMayorPage = 2,
        kGovernorPage = 3,
        kConferencePage = 4,
        kBeerHousePage = 5,
        kTreasuryPage = 6,
        kGovernorOfficePage = 7,
    };
    static constexpr int kPages = 8;
    // The town hall's picture set of the interior panel.
    static constexpr int kInteriorSet = 7;
    // The rows of the interior picture left clear above the window, by
    // page; the mayor page's depend on the town's mayor.
    static constexpr std::array<uint16_t, kPages> kUncovered = {236, 200, 168, 200, 212, 380, 160, 212};
    static constexpr uint16_t kUncoveredNoMayorCouncillor = 312;
    static constexpr uint16_t kUncoveredNoMayor = 408;

    // Notices: 0..6 the world's supply offers, 7 the prince's decree.
    static constexpr uint8_t kDecreeNotice = 7;
    static constexpr int kNoticeSlots = 8;
    static constexpr uint8_t kNoNotice = 255;
    static constexpr uint8_t kNoRow = 255;
    // The shown patrol ship: none, and the moment after a posting was sent.
    static constexpr uint16_t kNoPatrolShip = 0xFFFF;
    static constexpr uint16_t kPatrolShipSent = 0xFFFE;
    enum PatrolState : uint8_t { kNothingToOffer = 0, kShipSought = 1, kOwnPatrolShip = 2 };

    // The notice board: 32-pixel tiles, 50 pixels in from the left, six
    // rows, at these heights of the two pages.
    static constexpr int kBoardTile = 32;
    static constexpr int kBoardLeft = 50;
    static constexpr int kBoardRows = 6;
    static constexpr int kNoticeBoardTop = 236;
    static constexpr int kPatrolBoardTop = 152;
    static constexpr int kBoardEmblemSize = 64;
    // The board's pictures: edges and inside, corners, emblem.
    static constexpr int kBoardTilesPicture = 16001;
    static constexpr int kBoardCornersPicture = 16058;
    static constexpr int kBoardEmblemPicture = 16059;
    // The ship row's pictures: armament, hull, crew.
    static constexpr int kArmamentPicture = 16054;
    static constexpr int kHullPicture = 20013;
    static constexpr int kCrewPicture = 20017;
    // Controls: the action button's line, the ship and notice arrows' lines.
    static constexpr int kActionTop = 450;
    static constexpr int kShipArrowsTop = 388;
    static constexpr int kShipArrowsInset = 50;
    static constexpr int kNoticeArrowsGap = 90;
    static constexpr int kYesNoTop = 386;
    static constexpr int kOkTop = 418;
    static constexpr int kSanctionTop = 428;
    static constexpr int kProposalTop = 340;
    static constexpr int kProposalStep = 24;
    // The list rows of pages 4 and 7 lie this far in from the sides.
    static constexpr int kListInset = 25;
    // The amount box's text-box section, and the button section of its arrows.
    static constexpr int kAmountBoxSection = 6;
    static constexpr int kAmountArrowsSection = 0;
    // One text line of the pages.
    static constexpr int kLineStep = 16;
    static constexpr uint32_t kInk = 0xFF000000;

    CTownHallParchment();
    ~CTownHallParchment() override;

    std::string GetClassName() const override { return "CTownHallParchment"; }
    // The close button and the amount arrows from the buttons' script, the
    // amount box from text-box section 4 of `file`; true.
    bool Load(std::string file, int section) override;
    bool Init(const std::string& file, int section) { return Load(file, section); }
    void HandleMouseEvent(Point3 point, int event) override;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // Opens on the town view's town with every page control hidden; the
    // host asks the league for its open tasks.
    void Open() override;
    void Close() override;
    // Page 0..7, or -1 for an empty window with only its close button;
    // any other value only repaints.
    void SetPage(int page) override;
    void ReleaseControls() override;

    // What a menu calls: the window opened when it is not, then the page.
    void OpenOnPage(int page);
    // The whole window painted again while it shows.
    void Refresh();
    // The side menu whose page buttons drive the window.
    void SetHallMenu(CBuildingMenu* menu);

    // The board of `columns` x `rows` tiles at (x, y); the rectangle left
    // for its text.
    Rect DrawNoticeBoard(int x, int y, int columns, int rows) const;

    // The armament a town asks for, as the icon marks of a text.
    static std::string ArmamentIcons(int32_t minArmament);
    // Whether notice 0..7 has something to show in the window's town.
    bool IsNoticeValid(int notice) const;
    // The next valid notice from `from` stepping by `step` (+1 or -1),
    // modulo 8; `from` itself when no other is valid.
    int StepNotice(int from, int step) const;

    // What the window shows, for the menu and the tests.
    int GetNoticeIndex() const { return m_noticeIndex; }
    bool IsMissionResultShown() const { return m_missionResultShown; }
    bool IsMissionGranted() const { return m_missionGranted; }
    int32_t GetPatrolLevel() const { return m_patrolLevel; }
    int32_t GetPatrolMinArmament() const { return m_patrolMinArmament; }
    uint16_t GetPatrolPay() const { return m_patrolPay; }
    uint16_t GetSelectedShip() const { return m_selectedShip; }
    uint16_t GetShownPatrolShip() const { return m_shownPatrolShip; }
    uint8_t GetPatrolState() const { return m_patrolState; }
    const std::vector<uint16_t>& GetCandidateShips() const { return m_candidateShips; }
    uint32_t GetLastDrawTick() const { return m_lastDrawTick; }
    uint8_t GetHoverRow() const { return m_hoverRow; }
    uint8_t GetSelectedRow() const { return m_selectedRow; }
    uint8_t GetVoteMode() const { return m_voteMode; }
    // The marked-up texts of the last draw, in order.
    const std::vector<std::string>& GetShownTexts() const { return m_shownTexts; }
    int GetAmount() const { return m_amountBox.m_value; }

    CKestrelButton& GetActionButton() { return m_action; }
    CKestrelButton& GetSecondActionButton() { return m_secondAction; }
    CKestrelButton& GetShipMinus() { return m_shipMinus; }
    CKestrelButton& GetShipPlus() { return m_shipPlus; }
    CKestrelButton& GetNoticeBack() { return m_noticeBack; }
    CKestrelButton& GetNoticeNext() { return m_noticeNext; }
    CNumericEditBox& GetAmountBox() { return m_amountBox; }

private:
    const CTown* Town() const;
    // Every control but the close button hidden; the proposal values cleared.
    void HidePageControls();
    void PlaceControls();
    void CoverInterior(uint16_t rows) const;
    // A marked-up block drawn and written down; the y below it.
    int Block(std::string_view markup, int x, int y, int width);

    // Page 0: the notices.
    void DrawNotices(Point3 at);
    void DrawMissionAnswer(Point3 at);
    void DrawOffer(Point3 at, int notice);
    void DrawDecree(Point3 at);
    void UpdateNotices();
    void AcceptOffer();
    // Page 1: the patrol ship.
    void DrawPatrolShip(Point3 at);
    void DrawPatrolCandidates(Point3 at, int y, int width);
    void DrawShipRow(int left, int right, int y, uint16_t ship);
    int BoardTextWidth() const;
    std::string ShipLine(uint16_t ship) const;
    void UpdatePatrolShip();
    // The later pages' own work.
    void DrawMayor(Point3 at);
    void DrawGovernor(Point3 at);
    void DrawConferenceRoom(Point3 at);
    void DrawBeerHouse(Point3 at);
    void DrawTreasury(Point3 at);
    void DrawGovernorOffice(Point3 at);
    void UpdateMayor();
    void UpdateConferenceRoom();
    void UpdateTreasury();
    void UpdateGovernorOffice();
    // The lists of pages 4 and 7: whether one takes the mouse now, and its
    // bottom line.
    bool ListTakesMouse() const;
    int ListBottom() const;

    // A copy of the accepted offer, for the answer.
    struct AcceptedOffer {
        uint8_t firstName = 0, familyName = 0, good = 0, town = 0, amount = 0, bonus = 0;
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
    };

    CKestrelButton m_action, m_secondAction;
    CKestrelButton m_shipMinus, m_shipPlus, m_noticeBack, m_noticeNext;
    CKestrelButton m_yes, m_no;
    CKestrelButton m_amountMinus, m_amountPlus;
    CKestrelButton m_donate, m_withdraw, m_lastMonth, m_ok;
    std::array<CKestrelButton, 5> m_sanctions;
    std::array<CKestrelButton, 4> m_proposals;
    std::array<CListValue, 4> m_proposalValues;
    CListValue m_yesValue, m_noValue, m_amountValue;
    CNumericEditBox m_amountBox;
    CFormattedText m_text;

    CBuildingMenu* m_hallMenu = nullptr;
    bool m_loaded = false;
    bool m_missionResultShown = false;
    bool m_missionGranted = false;
    uint8_t m_noticeIndex = kNoNotice;
    AcceptedOffer m_accepted;
    int32_t m_patrolLevel = 0;
    int32_t m_patrolMinArmament = 0;
    uint16_t m_patrolPay = 0;
    uint16_t m_selectedShip = kNoPatrolShip;
    uint16_t m_shownPatrolShip = kNoPatrolShip;
    uint8_t m_patrolState = kNothingToOffer;
    std::vector<uint16_t> m_candidateShips;
    uint8_t m_hoverRow = kNoRow;
    uint8_t m_selectedRow = kNoRow;
    uint8_t m_voteMode = 0;
    uint16_t m_listTop = 0;
    uint8_t m_rowCount = 0;
    std::array<uint8_t, kPages> m_voteSent{};
    uint32_t m_lastDrawTick = 0;
    std::vector<std::string> m_shownTexts;

    // ---- The beer house, the treasury and the governor's office ----
public:
    // The treasury page's views: this month, giving gold, taking gold, last
    // month.
    enum TreasuryAction : uint8_t { kMonthView = 0, kDonating = 1, kWithdrawing = 2, kLastMonthView = 3 };
    static constexpr int kAccountLines = 8;
    // The amount arrows step the gold by this much.
    static constexpr int32_t kTreasuryStep = 10000;
    // The governor's office lists at most this many tasks, and this many
    // reported events, each event on a row this high.
    static constexpr int kOfficeTasks = 5;
    static constexpr int kOfficeEvents = 4;
    static constexpr int kOfficeRowHeight = 32;
    static constexpr uint8_t kNoTaskType = 255;

    // The dish the beer house recommends in `town` on day `day` (tick / 256).
    static int DishOfTheDay(int town, uint32_t day);
    static std::string_view DishTitle(int dish);
    static std::string_view DishDescription(int dish);
    // The region a task's town-table entry lies in, as the offers name it.
    static std::string_view RegionWord(int setup);
    // The eight account lines of this month or the last one, income positive.
    static std::array<int64_t, kAccountLines> AccountLines(const CTown& town, bool lastMonth);
    // Amounts on the page: "+" before a gain, nothing before a loss or 0.
    static std::string SignedAmount(int64_t amount);

    uint8_t GetTreasuryAction() const { return m_treasuryAction; }
    const std::array<int64_t, kAccountLines>& GetShownAccounts() const { return m_shownAccounts; }
    const std::vector<uint16_t>& GetOfficeList() const { return m_officeList; }
    uint8_t GetRowCount() const { return m_rowCount; }
    uint16_t GetListTop() const { return m_listTop; }
    CKestrelButton& GetDonateButton() { return m_donate; }
    CKestrelButton& GetWithdrawButton() { return m_withdraw; }
    CKestrelButton& GetMonthButton() { return m_lastMonth; }
    CKestrelButton& GetOkButton() { return m_ok; }
    CKestrelButton& GetAmountMinus() { return m_amountMinus; }
    CKestrelButton& GetAmountPlus() { return m_amountPlus; }
    CKestrelButton& GetSanctionButton(size_t i) { return m_sanctions[i]; }

private:
    bool IsLocalMayor() const;
    bool IsBesieged() const;
    bool IsLocalGovernor() const;
    // The treasury's bound for the gold being given or taken.
    int32_t TreasuryBound() const;
    void DrawTaskOffers(Point3 at);
    void DrawHeldTask(Point3 at, const CEvent& task);
    void DrawReportedEvents(Point3 at);
    std::string ReportLine(const CEvent& report) const;
    std::string Recommendation(const CEvent& report) const;
    void RefreshTaskList();
    void RefreshEventList();
    void ChooseTask(int row);
    // The governor's view of the reported events, nothing chosen.
    void ShowReportedEvents();
    void RecommendMotion(uint8_t kind);
    // The list rows of pages 4 and 7.
    int ListRowHeight() const;

    uint8_t m_treasuryAction = kMonthView;
    std::array<int64_t, kAccountLines> m_shownAccounts{};
    // The tasks or reported events page 7 lists (event indices).
    std::vector<uint16_t> m_officeList;
    uint8_t m_lastTaskType = kNoTaskType;

    // ---- The mayor (page 2), the governor (page 3) and the conference
    // room (page 4) ----
public:
    // The mayor page's views: the election in a council town, the choice
    // of a proposal for the council, and a town the mayor rules alone.
    enum MayorMode : uint8_t { kElectionView = 0, kProposalView = 1, kMayorAloneView = 2 };
    // The proposal buttons stand for the walls, the army, the tax per
    // inhabitant and the extra tax; these are the council's subjects.
    enum Subject : uint8_t { kExtraTaxSubject = 0, kWallsSubject = 1, kArmySubject = 2, kTaxRateSubject = 3 };
    static constexpr std::array<uint8_t, 4> kProposalSubjects = {kWallsSubject, kArmySubject, kTaxRateSubject,
                                                                 kExtraTaxSubject};
    static constexpr uint8_t kNoProposal = 255;
    static constexpr int kMostTaxRate = 20;
    static constexpr int kMostExtraTax = 999'999;
    static constexpr int kExtraTaxStep = 5'000;
    // A proposal is decided two weeks on, on a day free of other meetings.
    static constexpr uint32_t kProposalDelay = 3'584;
    // The kinds of list of the conference room, also the kind of outcome
    // it shows after a vote.
    enum VoteKind : uint8_t { kNoVote = 0, kGovernorVote = 1, kLeagueMotion = 2, kCouncilMotion = 4 };
    // The tally pictures: one to four strokes, and a struck bundle of five.
    static constexpr int kFirstStrokePicture = 32006;
    static constexpr int kBundlePicture = 32010;
    // Row colours of the vote lists.
    static constexpr uint32_t kSelectedRowInk = 0xFF003C8C;
    static constexpr uint32_t kHoverRowInk = 0xFF0020CC;

    // A count as tally marks: a bundle per five, then the strokes left.
    static std::string TallyMarks(int count);
    // The same for a list row with room for `most` / 5 bundles: a count
    // above `most` shows just the full row of bundles.
    static std::string CappedTallyMarks(int count, int most);

    uint8_t GetMayorMode() const { return m_mayorMode; }
    uint8_t GetSelectedProposal() const { return m_proposal; }
    bool IsProposalSent() const { return m_proposalSent; }
    uint8_t GetShownVote() const { return m_shownVote; }
    CKestrelButton& GetYesButton() { return m_yes; }
    CKestrelButton& GetNoButton() { return m_no; }
    CKestrelButton& GetProposalButton(size_t i) { return m_proposals[i]; }

private:
    // Set by SetPage as each page is entered.
    void EnterMayorPage();
    void EnterConferenceRoom();
    bool HasCouncil() const;
    // The mayor page's parts.
    int DrawMayorLine(int x, int y, int width);
    int DrawMayorElection(int x, int y, int width);
    int DrawCouncilSession(int x, int y, int width);
    void DrawProposalChoice(int x, int y, int width, bool taxesOnly);
    void ShowAmountControls(bool shown);
    void UpdateCandidacy();
    void UpdateProposalChoice();
    void SendProposal();
    // The governor's and the conference room's parts.
    int DrawDietNotice(int x, int y, int width);
    bool DrawGovernorElectionVote(int x, int y, int width);
    bool DrawLeagueMotionVote(int x, int y, int width);
    bool DrawCouncilVote(int x, int y, int width);
    void DrawVoteOutcome(int x, int y, int width);
    int DrawVoteRows(const std::vector<std::string>& rows, int x, int y, int width);
    void ShowVoteButton(bool mayVote);
    // Whether `vote` (of the league) is held today in this hall, the
    // governor's, and the local merchant has the rank to attend it.
    bool IsLeagueVoteHereToday(const CEvent* vote) const;
    // The rows of a vote with its counts kept, and the vote button; the y
    // below the rows.
    int ShowVoteList(uint8_t kind, const std::array<uint8_t, 4>& counts, const std::vector<std::string>& rows, int x,
                     int y, int width, bool mayVote);
    bool LocalMayVoteHere() const;

    uint8_t m_mayorMode = kElectionView;
    uint8_t m_candidateFlag = 0;
    uint8_t m_proposal = kNoProposal;
    bool m_proposalSent = false;
    uint8_t m_sentSubject = 0;
    int32_t m_sentAmount = 0;
    uint8_t m_decisionDay = 0, m_decisionMonth = 1;
    uint16_t m_decisionYear = 0;
    std::array<uint8_t, 20> m_shownMayorCandidates{};
    std::array<uint8_t, 24> m_shownAldermen{};
    uint8_t m_shownVote = kNoVote;
    std::array<uint8_t, 4> m_shownCounts{};
    uint8_t m_motionTown = 0, m_motionKind = 0;
    uint8_t m_sessionSubject = 0;
    int32_t m_sessionAmount = 0;
};

} // namespace velmora
