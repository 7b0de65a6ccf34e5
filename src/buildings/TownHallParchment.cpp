// The town hall window's frame: loading, opening and closing, the page
// table, the daily repaint, the row lists of pages 4 and 7 and the notice
// board. The notices and the patrol ship live in TownHallNotices.cpp.
#include "buildings/TownHallParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentPainter.h"
#include "rules/LeagueTasks.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Styles of the game screen's button templates the window copies.
constexpr int kHallStepStyle = 1;
// The yes and no buttons take this look. The proposal buttons are check buttons too, but Open
// copies kActionStyle for them.
constexpr int kHallCheckStyle = 2;
constexpr int kHallOkStyle = 3;
// A merchant of this rank in the town sits in its council.
constexpr uint8_t kHallCouncillorRank = 4;
// The two halves of a tick: the day and the tick within it.
constexpr uint32_t kHallDayMask = ~uint32_t{0xFF};

} // namespace

// Ties the controls to value objects that are members of this window, so the pointers stay good
// for as long as the controls do. Open binds the yes, no and proposal values again after it has
// copied the button templates.
CTownHallParchment::CTownHallParchment() : CBuildingParchment("CTownHallParchment") {
    m_amountBox.SetValue(&m_amountValue);
    m_yes.BindValue(&m_yesValue);
    m_no.BindValue(&m_noValue);
    for (size_t i = 0; i < m_proposals.size(); ++i) m_proposals[i].BindValue(&m_proposalValues[i]);
}

// The controls are members of this class and are gone by the time the base destructor runs, so
// they have to be detached here.
CTownHallParchment::~CTownHallParchment() { DetachControls(); }

// The window keeps its own pointer beside the base's because Close tests it: with a menu set,
// taking down the hall's picture is left to the menu.
void CTownHallParchment::SetHallMenu(CBuildingMenu* menu) {
    m_hallMenu = menu;
    SetMenu(menu);
}

// Null when no town is set (a negative index), so callers test the result. The town is looked up
// in the current state on each call and not kept.
const CTown* CTownHallParchment::Town() const {
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

// ---- Loading ------------------------------------------------------------------

bool CTownHallParchment::Load(std::string file, int) {
    // The board's corners and seal, the ship row's plates and the armament
    // marks are the building windows' pictures.
    if (!m_loaded) {
        // Done on the first Load only. A later Load sets up the close button, arrows and amount
        // box again but skips the pictures.
        g_ResourceTable.LoadTexList(file, kTextureList);
        // The money, load and barrel symbols of the texts are in that list.
        LoadMarkupSymbols();
    }
    GetCloseButton().Load(CButtonTemplates::kScript, CButtonTemplates::kClose);
    m_amountMinus.Load(CButtonTemplates::kScript, kAmountArrowsSection);
    m_amountPlus.Load(CButtonTemplates::kScript, kAmountArrowsSection);
    for (CKestrelButton* b : {&m_amountMinus, &m_amountPlus}) b->SetType(CKestrelButton::kPermanent);
    m_amountMinus.SetText("-");
    m_amountPlus.SetText("+");
    m_amountBox.Load(file, kAmountBoxSection);
    m_amountBox.SetValue(&m_amountValue);
    // PlaceControls computes its positions from this width and height, so the size has to be set
    // before the first Open.
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

// Resets the controls but leaves m_loaded set, so a Load after this brings back the controls
// without reading the texture list again.
void CTownHallParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (CKestrelButton* b : {&m_amountMinus, &m_amountPlus}) b->Reset();
    for (CKestrelButton& b : m_sanctions) b.Reset();
    for (CListValue& v : m_proposalValues) v.Clear();
    m_amountBox.Reset();
    m_amountValue.Clear();
    m_candidateShips.clear();
    m_page = kNoPage;
}

// ---- Opening and closing --------------------------------------------------------

void CTownHallParchment::Open() {
    // Opening a window that already shows does nothing, so its page and state survive. OpenOnPage
    // relies on this to switch the page of an open window.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    const std::pair<CKestrelButton*, int> copies[] = {
        {&m_action, kActionStyle},      {&m_secondAction, kActionStyle}, {&m_shipMinus, kHallStepStyle},
        {&m_shipPlus, kHallStepStyle},  {&m_noticeBack, kHallStepStyle}, {&m_noticeNext, kHallStepStyle},
        {&m_yes, kHallCheckStyle},      {&m_no, kHallCheckStyle},        {&m_donate, kActionStyle},
        {&m_withdraw, kActionStyle},    {&m_lastMonth, kActionStyle},    {&m_ok, kHallOkStyle},
    };
    // The copies come before the captions, types and bindings below, and before PlaceControls,
    // which needs the buttons' widths.
    for (const auto& [button, style] : copies) CopyButton(*button, style);
    for (CKestrelButton& b : m_sanctions) CopyButton(b, kActionStyle);
    for (CKestrelButton& b : m_proposals) CopyButton(b, kActionStyle);
    m_shipMinus.SetText("-");
    m_shipPlus.SetText("+");
    m_noticeBack.SetText("<");
    m_noticeNext.SetText(">");
    m_yes.SetType(CKestrelButton::kCheck);
    m_no.SetType(CKestrelButton::kCheck);
    m_yes.BindValue(&m_yesValue);
    m_no.BindValue(&m_noValue);
    m_yes.SetText(std::string("Sí"_cp));
    m_yes.SetCheckText(std::string("Sí"_cp));
    m_no.SetText("No");
    m_no.SetCheckText("No");
    m_donate.SetText("Donar oro");
    m_withdraw.SetText("Retirar oro");
    m_lastMonth.SetText("Mes pasado");
    m_ok.SetText("OK");
    static const std::array<std::string_view, 5> kSanctionCaptions = {
        "Ninguna acción"_cp, "Multa leve"_cp, "Multa moderada"_cp, "Multa elevada"_cp, "Bloqueo"_cp};
    for (size_t i = 0; i < m_sanctions.size(); ++i) m_sanctions[i].SetText(std::string(kSanctionCaptions[i]));
    // Same order as kProposalSubjects: button 0 is the walls (subject 1), 1 the army (2), 2 the
    // tax per inhabitant (3) and 3 the extra tax (0). Change both together.
    static const std::array<std::string_view, 4> kProposalCaptions = {
        "Ampliar murallas"_cp, "Aumentar ejercito"_cp, "Impuesto por persona"_cp, "Impuesto extra"_cp};
    for (size_t i = 0; i < m_proposals.size(); ++i) {
        m_proposals[i].SetType(CKestrelButton::kCheck);
        m_proposals[i].BindValue(&m_proposalValues[i]);
        m_proposals[i].SetText(std::string(kProposalCaptions[i]));
    }
    AddControl(m_amountBox);
    AddControl(m_amountMinus);
    AddControl(m_amountPlus);
    PlaceControls();
    // The amount box offers no more than the town's treasury holds.
    const CTown* town = Town();
    // A treasury in debt or a missing town gives a maximum of 0: 12000 allows up to 12000, while
    // -500 allows nothing.
    m_amountBox.SetMaximum(town ? std::max(town->treasury, 0) : 0);
    m_amountBox.SetMinimum(0);
    m_amountBox.SetValue(0);
    HidePageControls();
    m_page = kNoPage;
    m_noticeIndex = kNoNotice;
    m_patrolLevel = 0;
    m_missionResultShown = false;
    m_missionGranted = false;
    // Counts as painted today, so Update does not repaint for a new day until the next one begins.
    m_lastDrawTick = State().world.tick;
    // The league's open tasks are drawn by the host alone, so that every
    // machine receives them once, by command.
    if (State().seat.IsHost())
        for (const CGameCommand& cmd : ProposeAldermanTasks(State())) Queue(cmd);
}

// The second test covers an Open that was refused, as it is before Load has run.
void CTownHallParchment::OpenOnPage(int page) {
    Open();
    if (IsShown()) SetPage(page);
}

// Several controls share the line kActionTop and overlap there: the action button, notice arrows,
// amount box, donate, withdraw, OK and the last two sanctions. This works because SetPage hides
// the page controls first, so a page must show only those it uses.
void CTownHallParchment::PlaceControls() {
    const int w = GetWidth(), h = GetHeight();
    auto centre = [&](CKestrelButton& b, int y) { PlaceControl(b, (w - b.GetWidth()) / 2, y); };
    centre(m_action, kActionTop);
    // Midway between the action line and the window's bottom; a height of 550 would give (550 +
    // 450) / 2 = 500.
    centre(m_secondAction, (h + kActionTop) / 2);
    PlaceControl(m_shipMinus, kShipArrowsInset, kShipArrowsTop);
    PlaceControl(m_shipPlus, w - m_shipPlus.GetWidth() - kShipArrowsInset, kShipArrowsTop);
    PlaceControl(m_noticeBack, w / 2 - m_noticeBack.GetWidth() - kNoticeArrowsGap, kActionTop);
    PlaceControl(m_noticeNext, w / 2 + kNoticeArrowsGap, kActionTop);
    // With equal widths b, the yes button ends at w - b - 58 and the no button starts at w - b -
    // 50, which leaves 8 pixels between them.
    PlaceControl(m_yes, w - 2 * m_yes.GetWidth() - 58, kYesNoTop);
    PlaceControl(m_no, w - m_no.GetWidth() - 50, kYesNoTop);
    // The box is centred on the quarter line, the middle of the window's left half. Its arrows are
    // placed from the box's edges and move with it.
    const int boxX = w / 4 - m_amountBox.GetWidth() / 2;
    PlaceControl(m_amountBox, boxX, kActionTop);
    PlaceControl(m_amountMinus, boxX - m_amountMinus.GetWidth() - 2, kActionTop);
    PlaceControl(m_amountPlus, boxX + m_amountBox.GetWidth() + 21, kActionTop);
    const int bw = m_donate.GetWidth();
    // Centred in the left half, and the withdraw button in the right half by the same sum plus w /
    // 2. For w = 400 and bw = 100 they start at 50 and 250.
    PlaceControl(m_donate, (w / 2 - bw) / 2, kActionTop);
    PlaceControl(m_withdraw, (w / 2 - bw + w) / 2, kActionTop);
    PlaceControl(m_lastMonth, (w - bw) / 2, kOkTop);
    PlaceControl(m_ok, (w / 2 - m_ok.GetWidth() + w) / 2, kActionTop);
    const int sw = m_sanctions[0].GetWidth();
    // Three columns with equal margins and gaps. For w = 400 and sw = 100 the starts are 25, 150
    // and 275, with 25 pixels free on each side of a button. The last two sanctions reuse the
    // outer columns one line lower.
    const int xs[3] = {(w - 3 * sw) / 4, (w - sw) / 2, w - (w - 3 * sw) / 4 - sw};
    for (size_t i = 0; i < 3; ++i) PlaceControl(m_sanctions[i], xs[i], kSanctionTop);
    PlaceControl(m_sanctions[3], xs[0], kActionTop);
    PlaceControl(m_sanctions[4], xs[2], kActionTop);
    for (size_t i = 0; i < m_proposals.size(); ++i)
        centre(m_proposals[i], kProposalTop + kProposalStep * static_cast<int>(i));
}

void CTownHallParchment::HidePageControls() {
    for (CKestrelButton* b : {&m_action, &m_secondAction, &m_shipMinus, &m_shipPlus, &m_noticeBack, &m_noticeNext,
                              &m_yes, &m_no, &m_amountMinus, &m_amountPlus, &m_donate, &m_withdraw, &m_lastMonth,
                              &m_ok})
        b->SetVisible(false);
    for (CKestrelButton& b : m_sanctions) b.SetVisible(false);
    for (CKestrelButton& b : m_proposals) b.SetVisible(false);
    // Unticks the proposals, so a choice made on one visit is not carried to the next page.
    for (CListValue& v : m_proposalValues) v.Clear();
    m_amountBox.SetVisible(false);
}

void CTownHallParchment::Close() {
    if (!IsShown()) return;
    // Gives up the keyboard before the window goes, so that typing does not stay with a hidden
    // box.
    m_amountBox.ClearKeyFocus();
    m_candidateShips.clear();
    CBuildingParchment::Close();
    m_page = kNoPage;
    // Opened without its menu, the window takes the hall's picture down
    // itself; a menu does that when it rolls up.
    if (auto* panel = FindWindow<CInteriorPanel>(); !m_hallMenu && panel && panel->GetCurrentSet() == kInteriorSet) panel->Close();
}

// ---- Pages ------------------------------------------------------------------------

void CTownHallParchment::CoverInterior(uint16_t rows) const {
    // Without the interior panel there is no picture to veil. The offset is set before the cover
    // is shown.
    if (!FindWindow<CInteriorPanel>()) return;
    FindWindow<CInteriorPanel>()->SetCoverOffset(rows);
    FindWindow<CInteriorPanel>()->ShowCover();
}

void CTownHallParchment::SetPage(int page) {
    // kNoPage passes this test and empties the window. A value outside the range leaves the
    // current page and its state untouched.
    if (page < kNoPage || page >= kPages || !IsShown()) {
        Repaint();
        return;
    }
    m_page = page;
    GetCloseButton().SetVisible(true);
    m_missionResultShown = false;
    m_missionGranted = false;
    m_shownPatrolShip = kNoPatrolShip;
    // m_voteSent has one slot per page. The governor page's slot is cleared on any page change,
    // the conference room clears the whole array, and the office clears its own slot only for a
    // merchant who is not the governor.
    m_voteSent[kGovernorPage] = 0;
    m_lastDrawTick = State().world.tick;
    HidePageControls();
    const CGameState& state = State();
    const uint32_t local = LocalMerchant();
    const CTown* town = Town();
    switch (page) {
    case kNoticesPage: m_action.SetText(std::string("Aceptar misión"_cp)); break;
    case kPatrolPage: m_selectedShip = kNoPatrolShip; break;
    case kMayorPage: {
        // A mayor index at or past the merchant count means the town has no mayor.
        const bool hasMayor = town && town->mayor < state.world.GetMerchantCount();
        if (hasMayor) m_action.SetText("Presentar propuesta");
        const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(local));
        const bool councillor = me && town && me->townRank[town->index] >= kHallCouncillorRank;
        // The fewer rows stay clear, the more room the page has: 168 with a mayor; without one,
        // 312 for a merchant of rank 4 or more in this town and 408 for the rest.
        CoverInterior(hasMayor ? kUncovered[kMayorPage] : councillor ? kUncoveredNoMayorCouncillor : kUncoveredNoMayor);
        EnterMayorPage();
        break;
    }
    case kConferencePage:
        m_hoverRow = m_selectedRow = kNoRow;
        m_voteSent.fill(0);
        EnterConferenceRoom();
        break;
    case kTreasuryPage:
        m_action.SetText("Confirmar");
        m_treasuryAction = kMonthView;
        break;
    case kGovernorOfficePage: {
        const bool governor = local == state.world.aldermanMerchant;
        // Mode 0 is the one in which ListTakesMouse lets the governor pick a row. Others start in
        // mode 1 with row 0 marked, and the mouse does not move the mark there.
        m_voteMode = governor ? 0 : 1;
        m_hoverRow = governor ? kNoRow : 0;
        m_selectedRow = governor ? kNoRow : 0;
        if (!governor) m_voteSent[kGovernorOfficePage] = 0;
        // With no rows, ListBottom equals m_listTop, so no mouse position can hit a stale entry.
        m_officeList.clear();
        m_rowCount = 0;
        break;
    }
    default: break;
    }
    // The mayor page has set its own cover above. kNoPage must stay out because -1 would index
    // past the end of the table.
    if (page >= 0 && page != kMayorPage) CoverInterior(kUncovered[static_cast<size_t>(page)]);
    Repaint();
}

void CTownHallParchment::Refresh() {
    if (IsShown() && IsVisible()) Repaint();
}

void CTownHallParchment::Update() {
    if (!IsShown()) return;
    switch (m_page) {
    case kNoticesPage: UpdateNotices(); break;
    case kPatrolPage: UpdatePatrolShip(); break;
    case kMayorPage: UpdateMayor(); break;
    case kConferencePage: UpdateConferenceRoom(); break;
    case kTreasuryPage: UpdateTreasury(); break;
    case kGovernorOfficePage: UpdateGovernorOffice(); break;
    default: break;
    }
    // Every page shows dates and figures of the day: once the game enters
    // a later day the whole window is painted again.
    const uint32_t tick = State().world.tick;
    // The mask drops the low eight bits, the time within the day. From tick 513 to 600 both sides
    // are 512 and nothing happens; at 768 the window is repainted. A stored tick of 0 forces a
    // repaint from day 1 on, which HandleMouseEvent uses.
    if ((tick & kHallDayMask) > (m_lastDrawTick & kHallDayMask)) {
        m_lastDrawTick = tick;
        Repaint();
    }
    // Tested again because the page's own work has run since the first check.
    if (IsShown() && GetCloseButton().WasClicked()) Close();
}

// ---- The lists of pages 4 and 7 -------------------------------------------------------

bool CTownHallParchment::ListTakesMouse() const {
    if (m_page == kConferencePage) return LocalMayVoteHere();
    return m_page == kGovernorOfficePage && m_voteMode == 0 && IsLocalGovernor();
}

// In screen coordinates, like m_listTop: HandleMouseEvent compares both with the mouse point and
// takes GetY() off before repainting.
int CTownHallParchment::ListBottom() const { return m_listTop + m_rowCount * ListRowHeight(); }

void CTownHallParchment::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    if (!IsShown() || !ListTakesMouse()) return;
    const int left = GetX() + kListInset, right = GetX() + GetWidth() - kListInset;
    // The right and bottom edges are exclusive, so the row computed next stays below m_rowCount.
    // An empty list is never inside, whatever the row height.
    const bool inside = point.x >= left && point.x < right && point.y >= m_listTop && point.y < ListBottom();
    // With the list at 300 and rows 32 high, a point at 370 gives 70 / 32, row 2.
    const uint8_t row = inside ? static_cast<uint8_t>((point.y - m_listTop) / ListRowHeight()) : kNoRow;
    m_hoverRow = row;
    // A release outside the rows clears the selection and disables the action button.
    if (event == kMouseLeftUp) {
        m_selectedRow = row;
        m_action.Enable(inside);
        // Makes the next Update repaint the whole window, since the strip repainted below covers
        // the list alone.
        if (m_page == kGovernorOfficePage) m_lastDrawTick = 0;
    }
    RepaintPart(kListInset, m_listTop - GetY(), GetWidth() - kListInset, ListBottom() - GetY());
}

// ---- Drawing ------------------------------------------------------------------------

int CTownHallParchment::Block(std::string_view markup, int x, int y, int width) {
    // Draw empties this record first, so it holds the texts of one draw in the order they were
    // drawn.
    m_shownTexts.emplace_back(markup);
    return m_text.Draw(markup, x, y, width, kLineStep, kInk);
}

Rect CTownHallParchment::DrawNoticeBoard(int x, int y, int columns, int rows) const {
    // A frame the picture lacks is skipped: DrawPicture draws nothing then.
    const int right = columns - 1, bottom = rows - 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int picture = kBoardTilesPicture, frame = 0;
            const bool top = r == 0, low = r == bottom, left = c == 0, end = c == right;
            // Corners are tested first because they also meet the edge tests below. Their frames
            // are 0 top left, 1 top right, 2 bottom left and 3 bottom right.
            if ((top || low) && (left || end)) {
                picture = kBoardCornersPicture;
                frame = (low ? 2 : 0) + (end ? 1 : 0);
            } else if (top) {
                frame = 10 + c % 3;
            } else if (low) {
                frame = 21 + c % 3;
            } else if (left) {
                frame = 14 + r % 3;
            } else if (end) {
                frame = 17 + r % 3;
            } else {
                // A repeating 3 x 3 pattern of frames 30 to 38: row 4, column 5 gives 30 + 1 * 3 +
                // 2 = 35.
                frame = 30 + (r % 3) * 3 + c % 3;
            }
            DrawPicture(picture, frame, x + kBoardTile * c, y + kBoardTile * r);
        }
    // Drawn after the tiles so that it lies over them, its right edge flush with the board's: with
    // ten columns it covers x + 256 to x + 320.
    DrawPicture(kBoardEmblemPicture, 0, x + kBoardTile * columns - kBoardEmblemSize, y + 16);
    // Leaves 16 pixels at the top and sides and 96 at the bottom. Six rows from y = 236 give 252
    // to 332, five text lines of 16. Fewer than four rows leave no height for text.
    return Rect{x + 16, y + 16, x + kBoardTile * columns - 16, y + kBoardTile * rows - 96};
}

void CTownHallParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    const Point3 at{GetX() + origin.x, GetY() + origin.y, 0};
    // Leaves before the text record is cleared, so a window outside the clip keeps the texts of
    // its last real draw.
    if (!ParchmentPainter().IsInClip(Rect{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()})) return;
    // Without a frame the current target stays in use, and the 0 skips the switch back at the end.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    // Pictures are drawn through the constant colour, so it is set to plain white here and the
    // caller's value is put back after the page.
    rdx_SetConstantColor(kOpaqueWhite);
    m_shownTexts.clear();
    // No sheet of its own: the hall's picture, veiled below its clear rows,
    // is the window's ground.
    switch (m_page) {
    case kNoticesPage: DrawNotices(at); break;
    case kPatrolPage: DrawPatrolShip(at); break;
    case kMayorPage: DrawMayor(at); break;
    case kGovernorPage: DrawGovernor(at); break;
    case kConferencePage: DrawConferenceRoom(at); break;
    case kBeerHousePage: DrawBeerHouse(at); break;
    case kTreasuryPage: DrawTreasury(at); break;
    case kGovernorOfficePage: DrawGovernorOffice(at); break;
    default: break;
    }
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
