/*
 * Shows the lobby's merchants as a scrolling list where a click chooses a row and OK or a double
 * click confirms it. Prepare has to run before each showing, because it measures the rows that the
 * mouse, drawing and repaint code divide and multiply by. The chosen row lives in the lobby, while
 * hover, scroll and double click state live here. OnFrame runs the session's commands, and Update
 * drops a choice that has stopped being selectable and looks for an unheld merchant instead.
 */
#include "app/PlayerListScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/MultiplayerScreen.h"
#include "common/RankTitles.h"
#include "parchments/ParchmentBase.h"
#include "rules/PlayerCommands.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

using namespace frontend;

namespace {

constexpr int kButtonSection = 4;
constexpr int kButtonMargin = 50;
// A merchant whose seat nobody holds yet, in pale blue.
constexpr uint32_t kSeatless = 0xFFB0B0FF;

// Decides both the pale blue colour in RowColour and which row Update may choose by itself.
bool Seatless(const CMerchant& m) { return (m.computerFlags & kFreeSeat) != 0; }

} // namespace

CPlayerListScreen::CPlayerListScreen(CMultiplayerScreen& lobby) : CScreen("CPlayerListScreen"), m_lobby(lobby) {}

// The layout comes from kScript and kScreenSection whatever the caller passes; `file` supplies
// only the buttons, and the section argument is ignored.
bool CPlayerListScreen::Load(std::string file, int) {
    AttachChild(&m_backdrop);
    const bool loaded = CScreen::Load(kScript, kScreenSection);
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    m_ok.Load(file, kButtonSection);
    CaptionButton(m_ok, "OK");
    // Copied before the second caption is set, so both buttons share one loaded look and differ
    // only in text and place.
    m_ok.CopyTo(m_cancel);
    CaptionButton(m_cancel, "Cancelar");
    for (auto [button, x] : {std::pair{&m_ok, 800 - m_ok.GetWidth() - kButtonMargin}, std::pair{&m_cancel, kButtonMargin}}) {
        button->SetOffset3({x, 600 - kButtonMargin, 0});
        AddChildAt(button, {x, 600 - kButtonMargin, 0});
        button->Enable(true);
    }
    m_scroll.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);
    return loaded;
}

void CPlayerListScreen::Prepare(int row) {
    m_rows = static_cast<int>(m_lobby.GetMerchantList().size());
    m_rowHeight = std::max(1, GetGlobalFontHeight(kFont));
    // Only whole rows count: with a row height of 20, 250 / 20 gives 12 rows and m_bottom becomes
    // 180 + 240 = 420. The lower bounds of 1 keep the divisions here and in HandleMouseEvent from
    // dividing by zero.
    m_visibleRows = std::max(1, kListHeight / m_rowHeight);
    m_bottom = kTop + m_visibleRows * m_rowHeight;
    m_scroll.Reset();
    Point3 at;
    GetPos3(at);
    CVQScrollbar& bar = m_scroll.m_scrollbar;
    // The bar takes the screen's position added in, unlike the rectangles invalidated elsewhere,
    // and its length is in pixels, not rows.
    bar.SetRange({at.x + kLeft, at.y + kTop, at.x + kRight + 30, at.y + m_bottom}, m_rows * m_rowHeight, m_rowHeight,
                 this);
    m_scroll.SetCount(m_rows);
    bar.SetVisible(m_rows > m_visibleRows);
    m_hovered = m_lastClicked = -1;
    m_doubleClick.Clear();
    m_lobby.SetSelectedMerchant(row);
}

void CPlayerListScreen::Update() {
    CScreen::Update();
    // A merchant another slot took while the list stood is chosen no more.
    const int selected = m_lobby.GetSelectedMerchant();
    // A valid choice ends the work here, so the search below runs only after a loss or when
    // Prepare was given -1.
    if (selected >= 0 && m_lobby.IsMerchantSelectable(selected)) return;
    if (selected >= 0) {
        m_lobby.SetSelectedMerchant(-1);
        InvalidateRect({kLeft, kTop, kRight, m_bottom});
    }
    const CWorld& world = TheSession().State().world;
    for (int row = 0; row < m_rows; ++row) {
        const CMerchant* m = world.GetMerchant(m_lobby.GetListMerchant(row));
        if (m == nullptr || !Seatless(*m) || !m_lobby.IsMerchantSelectable(row)) continue;
        m_lobby.SetSelectedMerchant(row);
        // Pixels again, matching the range set in Prepare, so the row chosen automatically is
        // scrolled to.
        m_scroll.m_scrollbar.SetPosition(row * m_rowHeight);
        InvalidateRect({0, 0, 800, 600});
        break;
    }
}

int CPlayerListScreen::OnFrame() {
    CGameSession& session = TheSession();
    // Commands run before anything is tested, so a session that ends in them is noticed in this
    // same frame.
    session.ProcessCommands(GetGameClock());
    if (session.modeFlags == 0) return kScreenBack;
    if (g_KeyState[kVkEscape]) {
        g_KeyState[kVkEscape] = 0;
        return kScreenBack;
    }
    m_ok.Enable(m_lobby.GetSelectedMerchant() >= 0);
    // Taken into a local first; inside the condition below, a click on OK would skip the call.
    const bool doubleClick = m_doubleClick.Take();
    if ((m_ok.WasClicked() || doubleClick) && m_lobby.GetSelectedMerchant() >= 0) {
        m_ok.SetState(kStateNeutral);
        return kScreenLeave;
    }
    if (m_cancel.WasClicked()) {
        m_cancel.SetState(kStateNeutral);
        return kScreenBack;
    }
    if (m_scroll.Update()) InvalidateRect({kLeft, kTop, kRight, m_bottom});
    return kScreenContinue;
}

// Relative to the screen and one pixel taller than the row. With height 20 and first row 2, row 5
// spans 240 to 261.
Rect CPlayerListScreen::RowRect(int row) const {
    const int top = kTop + (row - m_scroll.GetFirstRow()) * m_rowHeight;
    return {kLeft, top, kRight, top + m_rowHeight + 1};
}

void CPlayerListScreen::HandleMouseEvent(Point3 point, int event) {
    CScreen::HandleMouseEvent(point, event);
    m_doubleClick.Feed(event, GetGameClock());
    Point3 at;
    GetPos3(at);
    const int x = point.x - at.x, y = point.y - at.y;
    // Division rounds toward zero, so a point just above the list would also give the first row;
    // the y > kTop test below rules that out.
    const int row = (y - kTop) / m_rowHeight + m_scroll.GetFirstRow();
    const bool onList = x > kLeft && x < kRight && y > kTop &&
                        y < kTop + m_rowHeight * std::min(m_rows, m_visibleRows) && m_lobby.IsMerchantSelectable(row);
    // A row that cannot be chosen counts as outside the list: it takes no hover and breaks off a
    // double click.
    if (!onList) {
        m_doubleClick.Clear();
        m_lastClicked = -1;
        if (m_hovered >= 0) InvalidateRect(RowRect(m_hovered));
        m_hovered = -1;
        return;
    }
    if (m_hovered >= 0) InvalidateRect(RowRect(m_hovered));
    m_hovered = row;
    // A double click has to stay on one row: after a release on row 3, moving to row 4 clears it.
    if (m_lastClicked != m_hovered) m_doubleClick.Clear();
    InvalidateRect(RowRect(row));
    if (event == kMouseLeftUp) {
        // The whole list is repainted because the previously chosen row loses its colour too,
        // wherever it stands.
        InvalidateRect({kLeft, kTop, kRight, m_bottom});
        m_lastClicked = row;
        m_lobby.SetSelectedMerchant(row);
        m_ok.Enable(true);
    }
}

// The first match wins: a chosen row keeps its colour under the cursor, and an unheld merchant who
// is out of the game is still pale blue.
uint32_t CPlayerListScreen::RowColour(int row) {
    const CMerchant* m = TheSession().State().world.GetMerchant(m_lobby.GetListMerchant(row));
    if (row == m_lobby.GetSelectedMerchant()) return kChosen;
    if (row == m_hovered) return kLit;
    if (!m_lobby.IsMerchantSelectable(row)) return kDisabled;
    if (m && Seatless(*m)) return kSeatless;
    if (m && m->IsOutOfGame()) return kDisabled;
    return kWhite;
}

void CPlayerListScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    CScreen::Draw(frame, origin);
    const Point3 at = *drawnAt;
    // Render target and constant colour are global drawing state, so both are saved here and put
    // back at the end.
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    CRDXFont& font = GetFont(kFont);
    rdx_SetConstantColor(kWhite);
    const int head = at.y + kTop - 25;
    font.DrawText(frame, at.x + kLeft + 100, head, "Nombre", kTextCentre);
    font.DrawText(frame, at.x + kLeft + 300, head, "Ciudad", kTextCentre);
    font.DrawText(frame, at.x + kLeft + 360, head, "Barcos", kTextCentre);
    font.DrawText(frame, at.x + kLeft + 430, head, "Riqueza", kTextCentre);
    const CGameState& state = TheSession().State();
    int y = at.y + kTop - m_scroll.GetPixelOffset();
    for (int row = m_scroll.GetFirstRow(); row < m_rows && y < at.y + m_bottom; ++row, y += m_rowHeight) {
        const CMerchant* m = state.world.GetMerchant(m_lobby.GetListMerchant(row));
        // The loop still advances y, so a missing merchant leaves a blank line and later rows stay
        // where RowRect expects them.
        if (m == nullptr) continue;
        rdx_SetConstantColor(RowColour(row));
        const std::string_view first = m->GetFirstName(state.names);
        char text[160];
        // An empty first name gives a blank initial, since front() on an empty view is undefined;
        // text beyond 159 characters is cut off.
        std::snprintf(text, sizeof text, "%s %c. %s", std::string(RankTitle(m->GetHomeTownLevel())).c_str(),
                      first.empty() ? ' ' : first.front(), std::string(m->GetFamilyName(state.names)).c_str());
        font.DrawText(frame, at.x + kLeft, y, text, kTextLeft);
        if (m->homeTown < state.world.GetTownCount())
            font.DrawText(frame, at.x + kLeft + 270, y, state.names.GetTownName(m->homeTown), kTextLeft);
        font.DrawText(frame, at.x + kLeft + 360, y, std::to_string(m->shipCount), kTextCentre);
        font.DrawText(frame, at.x + kLeft + 430, y, std::to_string(m->companyValue), kTextCentre);
    }
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
}

} // namespace velmora
