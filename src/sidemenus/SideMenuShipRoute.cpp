// The ship menu's route tab: the stops of the route ship's ring, each a town
// with its docking mode and its goods orders; the player adds, replaces,
// deletes and reorders stops, starts and stops the route, and keeps routes
// in route files. Every change is a command; the tab reads the ring again
// each frame.
#include "rules/AutoRouteCommands.h"
#include "sidemenus/SideMenuShip.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "common/Cp1252.h"
#include "parchments/AutoTradeParchment.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"
#include "2DLib/TextLayout.h"
#include "platform/base/System.h"
#include "rules/AutoRoutes.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "session/RouteFiles.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

constexpr int kRouteHandleTemplate = 2, kRouteGoodsTemplate = 2, kRouteModeTemplate = 0, kRouteFileTemplate = 1;
// Room left of the handles for the stop numbers, and between the buttons.
constexpr int kRouteNumberRoom = 18;
constexpr int kRouteButtonGap = 2;
// "Activa" stands this far right of "Ruta comercial"; the toggle sits
// between them.
constexpr int kRouteActiveX = 160;
// Counted from the chart's left edge, like the heading texts; DrawRouteTab also puts the running
// picture just left of this x.
constexpr int kRouteToggleOffset = 118;
constexpr int kRouteTextFont = 0, kRouteNumberFont = 1;
constexpr int kRouteAlignLeft = 1, kRouteAlignCentre = 3;
constexpr uint32_t kRouteBlack = 0xFF000000, kRouteRed = 0xFFFF0000;
// Tooltips of the mode button: dock, do not dock, repair.
constexpr int kRouteDockTip = 20056, kRouteSkipTip = 20057, kRouteRepairTip = 20058;
constexpr int kRouteTipState = 3;
// Bit of the route ship's autoFlags; RefreshRouteRows copies it into m_routeRunningShown, which
// decides whether DrawRouteTab shows the picture.
constexpr uint8_t kRouteRunning = 0x01;

} // namespace

// Prepares one handle, goods button and mode button for each of the kRouteRows rows up front.
// Later code only changes their texts, tooltips, positions, visibility and enabled state, so index
// k means row k in all the arrays.
void CSideMenu_Ship::LoadRouteTab(const std::string& file, const std::string& section) {
    CButtonTemplates& templates = SharedButtonTemplates();
    for (int k = 0; k < kRouteRows; ++k) {
        CScrollButton& handle = m_routeHandles[static_cast<size_t>(k)];
        templates.Get(kRouteHandleTemplate).CopyTo(handle);
        // UpdateRouteAnswers polls the handle both ways: a drag reorders the stops, a plain click
        // opens the town list.
        handle.SetDraggable(true);
        CKestrelButton& goods = m_routeGoods[static_cast<size_t>(k)];
        templates.Get(kRouteGoodsTemplate).CopyTo(goods);
        goods.SetText(std::string("Mercancías"_cp));
        templates.Get(kRouteModeTemplate).CopyTo(m_routeModeButtons[static_cast<size_t>(k)]);
    }
    templates.Get(kRouteFileTemplate).CopyTo(m_routeFileButton);
    m_routeFileButton.SetText("Archivo");
    const std::string scrollFile = g_ScriptCache.GetString(section, "ScrollbarFile", kDefaultScriptFile, file);
    m_routeScroll.m_scrollbar.Load(scrollFile, g_ScriptCache.GetInt(section, "ScrollbarID", 0, file));
    m_routeChoice.Load(CParchmentBase::kScript, CChoiceParchment::kListSection);
}

// Puts the tab back to "no route shown". The drag flag and drag row belong together:
// UpdateRouteAnswers indexes the handles with m_routeDragRow whenever m_routeDragging is set, so
// -1 is only acceptable while the flag is 0.
void CSideMenu_Ship::ResetRouteTab() {
    // The list's request points at the answer fields of this menu, so it is closed before they are
    // cleared; whatever closing may store there is wiped below.
    if (m_routeChoice.IsShown()) m_routeChoice.Close();
    m_routeCount = 0;
    m_routeFirstRow = 0;
    m_routeStart = 0xFFFF;
    m_routeModes.fill(kRouteDock);
    m_routeEditRow = -1;
    m_routeTownAnswer = 0;
    m_routeTown = 0xFF;
    m_routeDragging = 0;
    m_routeDragRow = -1;
    m_routeEditorOpen = 0;
    m_routeFileAnswer = 0;
    m_routeFileName.clear();
    m_routeRunningShown = false;
    m_routeScroll.Reset();
}

// The row height is whichever is taller, the chart row with its spacing or the handle, and at
// least 1 so the step is never zero. With a chart row of 20 plus 2 and a handle of 24 the step is
// 24.
int CSideMenu_Ship::RouteRowStep() const {
    const int chartStep = m_routeChart.GetRowHeight() + m_routeChart.GetRowSpacing();
    return std::max({chartStep, m_routeHandles[0].GetHeight(), 1});
}

// Screen y of a row under the current scroll; the + 1 leaves the first line to the heading. With
// the chart's top at 100, a step of 24 and first row 2, row 2 lies at 124 and row 7 at 244. Rows
// scrolled out still get a y, above or below the visible block.
int CSideMenu_Ship::RouteRowY(int row) const {
    Point3 p;
    GetPos3(p);
    return p.y + m_routeChart.GetPosition().y + (row - m_routeFirstRow + 1) * RouteRowStep();
}

// Adds the buttons to the screen or takes them off, at most once each way thanks to
// m_routeControlsAdded. Without a screen an attach leaves the flag false, so a later call can try
// again. After attaching, everything is hidden until ShowRouteControls(true).
void CSideMenu_Ship::AttachRouteControls(bool attach) {
    if (attach == m_routeControlsAdded) return;
    CScreen* screen = m_screen ? m_screen : g_ScreenList.GetTopScreen();
    if (attach) {
        if (!screen) return;
        for (int k = 0; k < kRouteRows; ++k) {
            screen->AddChild(&m_routeHandles[static_cast<size_t>(k)]);
            screen->AddChild(&m_routeGoods[static_cast<size_t>(k)]);
            screen->AddChild(&m_routeModeButtons[static_cast<size_t>(k)]);
        }
        screen->AddChild(&m_routeFileButton);
        Point3 pos;
        GetPos3(pos);
        const Point3 c = m_routeChart.GetPosition();
        const int step = RouteRowStep();
        // The track skips the heading line and covers the visible rows. With six visible rows, a
        // step of 24 and the chart's top at 100 it runs from 124 to 268.
        const Rect track{pos.x + c.x, pos.y + c.y + step, pos.x + GetWidth() - 6,
                         pos.y + c.y + step * (kRouteVisibleRows + 1)};
        m_routeScroll.m_scrollbar.SetRange(track, 0, step, screen);
        m_routeScroll.m_scrollbar.SetVisible(false);
        m_routeControlsAdded = true;
        ShowRouteControls(false);
        return;
    }
    ShowRouteControls(false);
    if (screen) {
        for (int k = 0; k < kRouteRows; ++k) {
            screen->RemoveChild(&m_routeHandles[static_cast<size_t>(k)]);
            screen->RemoveChild(&m_routeGoods[static_cast<size_t>(k)]);
            screen->RemoveChild(&m_routeModeButtons[static_cast<size_t>(k)]);
        }
        screen->RemoveChild(&m_routeFileButton);
    }
    // The scrollbar got its screen through SetRange and not AddChild, so it leaves by its own
    // call, outside the check for a screen.
    m_routeScroll.m_scrollbar.RemoveFromScreen();
    m_routeControlsAdded = false;
}

// Hiding switches off each control directly. Showing only turns on the file button itself, because
// which row buttons are visible depends on the ring and the scroll position, and RefreshRouteRows
// works that out.
void CSideMenu_Ship::ShowRouteControls(bool shown) {
    if (!shown) {
        for (int k = 0; k < kRouteRows; ++k) {
            m_routeHandles[static_cast<size_t>(k)].SetVisible(false);
            m_routeGoods[static_cast<size_t>(k)].SetVisible(false);
            m_routeModeButtons[static_cast<size_t>(k)].SetVisible(false);
        }
        m_routeFileButton.SetVisible(false);
        m_routeScroll.m_scrollbar.SetVisible(false);
        return;
    }
    m_routeCount = -1; // the next refresh lays the rows out anew
    m_routeFileButton.SetVisible(true);
    RefreshRouteRows();
}

// Locks the tab while the goods editor or a choice list is open, and unlocks it when the answer
// arrives. The toggle additionally needs at least one stop. RefreshRouteRows reads the lock back
// from the first goods button, so that button must keep switching together with the others.
void CSideMenu_Ship::EnableRouteControls(bool on) {
    for (int k = 0; k < kRouteRows; ++k) {
        m_routeHandles[static_cast<size_t>(k)].Enable(on);
        m_routeGoods[static_cast<size_t>(k)].Enable(on);
        m_routeModeButtons[static_cast<size_t>(k)].Enable(on);
    }
    m_routeFileButton.Enable(on);
    m_routeToggle.Enable(on && m_routeCount > 0);
}

// Builds the row order afresh from the game state: element k is the stop index shown in row k. An
// empty result means there is no usable route, be it for lack of a ship or because the ship's stop
// is invalid or free; callers rely on this instead of checking the ship themselves.
std::vector<uint16_t> CSideMenu_Ship::RouteRows() const {
    const CGameState& state = TheSession().State();
    const CShip* first = FirstShip();
    if (!first) return {};
    const CShip* ship = state.ships.GetShip(RouteShip(state, FirstIndex()));
    const CRouteStops& routes = state.ships.Routes();
    if (!ship || !routes.IsStop(ship->routeStop) || routes.IsFree(ship->routeStop)) return {};
    std::vector<uint16_t> ring = routes.Ring(ship->routeStop);
    // The rows start at the route's first stop, not at the ship's current one.
    const auto marked = std::find_if(ring.begin(), ring.end(), [&](uint16_t s) {
        return (routes.Get(s)->flags & CRouteStop::kMarked) != 0;
    });
    // A ring read as 7, 3, 9 with 9 marked becomes 9, 7, 3. If no stop is marked, the order given
    // by Ring stays.
    if (marked != ring.end()) std::rotate(ring.begin(), marked, ring.end());
    // The tab has 20 rows; a longer ring (a loaded game) shows its first 20.
    if (ring.size() > static_cast<size_t>(kRouteRows)) ring.resize(kRouteRows);
    return ring;
}

// Looks the row up in the ring as it is now, not as it was last drawn. A row beyond the ring, such
// as the add row, gives kNoIndex.
uint16_t CSideMenu_Ship::RouteStopOfRow(int row) const {
    const std::vector<uint16_t> rows = RouteRows();
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : kNoIndex;
}

// Positions the buttons of all rows, including those out of view; visibility is decided elsewhere.
// It has to run after each change of m_routeFirstRow, and DropRouteStop uses it to snap a released
// handle back to its row.
void CSideMenu_Ship::PlaceRouteRows() {
    Point3 pos;
    GetPos3(pos);
    const int x = pos.x + m_routeChart.GetPosition().x + kRouteNumberRoom;
    const int trackTop = pos.y + m_routeChart.GetPosition().y;
    for (int k = 0; k < kRouteRows; ++k) {
        CScrollButton& handle = m_routeHandles[static_cast<size_t>(k)];
        const int y = RouteRowY(k);
        // The handle runs from the heading line (in front of the first
        // stop) down past the last visible row.
        handle.SetPos(x, trackTop, 0);
        // The track is set while the handle stands at the heading line; only then does the handle
        // move to its own row. Its length is the heading plus the visible rows, 168 for a step of
        // 24 and six rows.
        handle.SetTrack(RouteRowStep() * (kRouteVisibleRows + 1));
        handle.SetPos(x, y, 0);
        CKestrelButton& goods = m_routeGoods[static_cast<size_t>(k)];
        goods.SetPos(x + handle.GetWidth() + kRouteButtonGap, y, 0);
        m_routeModeButtons[static_cast<size_t>(k)].SetPos(goods.GetX() + goods.GetWidth() + kRouteButtonGap, y, 0);
    }
    // RouteRowY subtracts m_routeFirstRow again, so the button stays below the last visible row
    // however far the list is scrolled.
    m_routeFileButton.SetPos(pos.x + m_routeChart.GetPosition().x + 4, RouteRowY(m_routeFirstRow + kRouteVisibleRows) + 4, 0);
    m_routeToggle.SetPos(pos.x + m_routeChart.GetPosition().x + kRouteToggleOffset, trackTop - 4, 0);
}

// Brings the controls in line with the ring: first captions and modes of the stops, then the
// layout if the count or scroll position changed, then visibility. Texts are compared before they
// are set, as this runs on every UpdateRouteTab.
void CSideMenu_Ship::RefreshRouteRows() {
    const CGameState& state = TheSession().State();
    const std::vector<uint16_t> rows = RouteRows();
    const int count = static_cast<int>(rows.size());
    const CShip* first = FirstShip();
    const CShip* routeShip = first ? state.ships.GetShip(RouteShip(state, FirstIndex())) : nullptr;
    // With no stops the running mark and the toggle are left as they are here; UpdateRouteAnswers
    // switches them off.
    if (count > 0 && routeShip) {
        m_routeRunningShown = (routeShip->autoFlags & kRouteRunning) != 0;
        // EnableRouteControls switches all goods buttons together, so the first one tells whether
        // the tab is locked. Enabling the toggle without this test would unlock it behind an open
        // list.
        const bool unlocked = m_routeGoods[0].IsEnabled();
        if (m_routeToggle.IsEnabled() != unlocked) m_routeToggle.Enable(unlocked);
    }
    for (int k = 0; k < count; ++k) {
        const CRouteStop& stop = *state.ships.Routes().Get(rows[static_cast<size_t>(k)]);
        CScrollButton& handle = m_routeHandles[static_cast<size_t>(k)];
        const std::string town(state.names.GetTownName(stop.town));
        if (handle.GetText() != town) handle.SetText(town);
        CKestrelButton& mode = m_routeModeButtons[static_cast<size_t>(k)];
        uint8_t shown = kRouteDock;
        const char* caption = "X";
        int tip = kRouteDockTip;
        // Skip is tested before repair, so a stop carrying both flags shows as passed by. The mode
        // button's cycle depends on this order.
        if (stop.flags & CRouteStop::kSkip) {
            shown = kRouteSkip;
            caption = "-";
            tip = kRouteSkipTip;
        } else if (stop.flags & CRouteStop::kRepair) {
            shown = kRouteRepair;
            caption = "R";
            tip = kRouteRepairTip;
        }
        m_routeModes[static_cast<size_t>(k)] = shown;
        if (mode.GetText() != caption) mode.SetText(caption);
        mode.SetToolTipID(kRouteTipState, tip);
    }
    // ShowRouteControls sets m_routeCount to -1, which no ring size equals, so the layout also
    // runs for an empty route. A replaced town leaves the count alone and needs only the new
    // caption set above.
    const bool layout = count != m_routeCount;
    if (layout) {
        InvalidateListRows();
        m_routeCount = count;
        // The add row counts as a row; the bar shows from six stops on.
        m_routeScroll.SetCount(count < kRouteRows ? count + 1 : kRouteRows);
    }
    // Read after SetCount, so a first row that moved because the list got shorter or longer is
    // taken up in the same call.
    const int firstRow = std::clamp(m_routeScroll.GetFirstRow(), 0, kRouteRows - 1);
    if (layout || firstRow != m_routeFirstRow) {
        if (firstRow != m_routeFirstRow) InvalidateListRows();
        m_routeFirstRow = firstRow;
        PlaceRouteRows();
    }
    // Rows first ... first + 5 show; below 20 stops the row after the last
    // is the add row "Ciudad".
    for (int k = 0; k < kRouteRows; ++k) {
        // With three stops and no scrolling, handles 0 to 3 show, the last as "Ciudad", but goods
        // and mode buttons only for rows 0 to 2. With no stops just the "Ciudad" handle remains,
        // which is how a new route begins.
        const bool inView = k >= m_routeFirstRow && k < m_routeFirstRow + kRouteVisibleRows;
        const bool addRow = k == count && count < kRouteRows;
        CScrollButton& handle = m_routeHandles[static_cast<size_t>(k)];
        if (addRow && handle.GetText() != "Ciudad") handle.SetText("Ciudad");
        // A handle being dragged keeps its visibility, so scrolling its row out of view does not
        // make it vanish under the mouse.
        if (!handle.IsDragging()) handle.SetVisible(inView && (k < count || addRow));
        m_routeGoods[static_cast<size_t>(k)].SetVisible(inView && k < count);
        m_routeModeButtons[static_cast<size_t>(k)].SetVisible(inView && k < count);
    }
}

// Refreshes first, so that m_routeCount and m_routeModes match the ring before the clicks are
// read. Each loop handles at most one click per call. Clicks and drags on the handles are dealt
// with in UpdateRouteAnswers.
void CSideMenu_Ship::UpdateRouteTab() {
    if (m_routeScroll.Update()) InvalidateListRows();
    RefreshRouteRows();
    const CGameState& state = TheSession().State();
    CGameSession& session = TheSession();
    // A goods button opens the stop's orders in the route editor.
    for (int k = 0; k < m_routeCount; ++k) {
        if (!m_routeGoods[static_cast<size_t>(k)].WasClicked()) continue;
        const uint16_t stop = RouteStopOfRow(k);
        if (stop == kNoIndex || !FindWindow<CAutoTradeParchment>()) break;
        FindWindow<CAutoTradeParchment>()->Open(stop, FirstIndex(), m_page == kOwnConvoyPage ? 1 : 0);
        // A negative stop after Open means the editor did not take the order. The tab is locked
        // only once it did, since UpdateRouteAnswers unlocks it when the stop turns negative
        // again.
        if (FindWindow<CAutoTradeParchment>()->GetStop() < 0) break;
        EnableRouteControls(false);
        m_routeEditorOpen = 1;
        break;
    }
    // The mode button: dock, repair, pass by, dock again.
    for (int k = 0; k < m_routeCount; ++k) {
        if (!m_routeModeButtons[static_cast<size_t>(k)].WasClicked()) continue;
        const uint16_t stop = RouteStopOfRow(k);
        const CRouteStop* s = state.ships.Routes().Get(stop);
        if (!s) break;
        uint8_t flags = s->flags;
        // The mask 0xF6 clears bits 0 and 3, 0xF7 only bit 3; the other bits of the stop survive.
        // Going from repair to pass by adds kSkip and leaves kRepair set, which works because
        // RefreshRouteRows looks at kSkip first.
        switch (m_routeModes[static_cast<size_t>(k)]) {
        case kRouteSkip: flags &= 0xF6; break;
        case kRouteDock: flags = static_cast<uint8_t>((flags & 0xF7) | CRouteStop::kRepair); break;
        default: flags |= CRouteStop::kSkip; break;
        }
        // Only queued: the caption and m_routeModes follow once a refresh reads the changed flags
        // from the stop.
        session.QueueCommand(cmd::SetStopFlags{stop, flags});
        break;
    }
    if (m_routeFileButton.WasClicked()) OpenRouteFileList();
}

// Offers a name made from the ship's current stop index, such as "Ruta12" for stop 12, or an empty
// one without a route. The list reports through the two pointers, and UpdateRouteAnswers acts on
// the answer in a later call.
void CSideMenu_Ship::OpenRouteFileList() {
    const CGameState& state = TheSession().State();
    m_routeFileAnswer = 0;
    m_routeFileName.clear();
    std::string name;
    if (m_routeCount > 0) {
        const CShip* ship = state.ships.GetShip(RouteShip(state, FirstIndex()));
        if (ship) name = "Ruta" + std::to_string(ship->routeStop);
    }
    CChoiceParchment::Request& r = m_routeChoice.GetRequest();
    // The town list uses the same parchment, so its items, result pointer and "none" entry must
    // not linger in the request.
    r = CChoiceParchment::Request{};
    r.kind = CChoiceParchment::kRouteFiles;
    r.done = &m_routeFileAnswer;
    r.resultName = &m_routeFileName;
    r.currentRoute = name;
    m_routeChoice.Open();
    EnableRouteControls(false);
}

// Asks for the town of a row; a row at or past the end of the ring means a new stop. The choice
// arrives later, so the row is kept in m_routeEditRow for ApplyRouteTown.
void CSideMenu_Ship::OpenRouteTownList(int row) {
    const CGameState& state = TheSession().State();
    EnableRouteControls(false);
    // Harbours that large ships cannot use are left out when the route
    // ship or any ship of its convoy is large.
    const uint16_t routeIndex = RouteShip(state, FirstIndex());
    const CShip* routeShip = state.ships.GetShip(routeIndex);
    // Starts with the route ship's own class and is raised by any larger convoy member, so a
    // single ship of class 2 or more is enough to drop the restricted harbours.
    int largest = routeShip ? routeShip->shipClass : 0;
    if (routeShip)
        if (const CConvoy* c = state.ships.GetConvoy(routeShip->convoy); c && c->IsUsed())
            state.ships.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t, const CShip& m) {
                largest = std::max<int>(largest, m.shipClass);
            });
    CChoiceParchment::Request& r = m_routeChoice.GetRequest();
    r = CChoiceParchment::Request{};
    r.kind = CChoiceParchment::kTowns;
    // The loop ends before kNoTown, the value preset in m_routeTown for "no town", so no real town
    // can be mistaken for it.
    for (uint32_t t = 0; t < state.world.GetTownCount() && t < CRouteStop::kNoTown; ++t) {
        const CTown* town = state.world.GetTown(t);
        if (!town || (largest >= 2 && (town->situation & TownSituation::kNoLargeShips))) continue;
        r.items.push_back(static_cast<uint8_t>(t));
    }
    r.count = static_cast<uint16_t>(r.items.size());
    r.noneEntry = true;
    m_routeTownAnswer = 0;
    m_routeTown = CRouteStop::kNoTown;
    r.done = &m_routeTownAnswer;
    r.result = &m_routeTown;
    m_routeEditRow = row;
    m_routeChoice.Open();
}

// Turns the chosen town into a command, judging the row against the ring as it is now. For stops 4
// and 8, the add row sends stop 8 with 1, meaning after it, and row 0 sends stop 4 with 0, meaning
// that stop itself. Without a ring, a valid town founds a new route.
void CSideMenu_Ship::ApplyRouteTown() {
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    const uint16_t routeShip = RouteShip(state, FirstIndex());
    const uint8_t town = m_routeTown;
    const bool valid = town < state.world.GetTownCount();
    const std::vector<uint16_t> rows = RouteRows();
    if (!rows.empty()) {
        const bool addRow = m_routeEditRow < 0 || static_cast<size_t>(m_routeEditRow) >= rows.size();
        const uint16_t stop = addRow ? rows.back() : rows[static_cast<size_t>(m_routeEditRow)];
        // The "none" entry is passed on only for an existing stop; on the add row there is nothing
        // to remove, so nothing is sent.
        if (valid || !addRow)
            session.QueueCommand(cmd::AddRouteStop{stop, addRow ? 1 : 0, town, routeShip});
    } else if (valid) {
        // The unlocking in UpdateRouteAnswers leaves the toggle off while m_routeCount is still 0,
        // so it is switched on here.
        m_routeToggle.Enable(true);
        session.QueueCommand(cmd::NewRoute{routeShip, town, 1});
    }
    m_routeTownAnswer = 0;
    InvalidateListRows();
}

// Works out the new place from the handles' y positions and therefore must run before
// PlaceRouteRows moves the dragged one back. With four stops, row 3 released between rows 0 and 1
// meets handle 1 first, giving target 0: it goes after the first stop.
void CSideMenu_Ship::DropRouteStop() {
    InvalidateListRows();
    const int k = m_routeDragRow;
    if (k < 0 || k >= kRouteRows) return;
    CScrollButton& dragged = m_routeHandles[static_cast<size_t>(k)];
    const int count = m_routeCount;
    // The first other handle at or below the dragged one's top, less one:
    // -1 in front of the first stop. Below every handle it goes last.
    int target = count - 1;
    // The add row's handle takes part in the comparison, so a drop between the last stop and
    // "Ciudad" gives the last stop as target.
    const int shown = std::min(count < kRouteRows ? count + 1 : kRouteRows, kRouteRows);
    for (int r = 0; r < shown; ++r) {
        if (r == k) continue;
        if (m_routeHandles[static_cast<size_t>(r)].GetY() >= dragged.GetY()) {
            target = r - 1;
            break;
        }
    }
    target = std::min(target, count - 1);
    const std::vector<uint16_t> rows = RouteRows();
    // Nothing is sent if the stop stays where it was or the ring is gone. A dragged add row ends
    // here too, as it has no stop of its own.
    if (target == k || rows.empty() || static_cast<size_t>(k) >= rows.size()) {
        PlaceRouteRows();
        return;
    }
    const uint16_t moved = rows[static_cast<size_t>(k)];
    // In a ring the place before the first stop is also the place after the last, so both drops
    // name the last stop and only the final 1 tells them apart. Moving the last stop to the front
    // even makes moved and after equal.
    const uint16_t after = target < 0 ? rows.back() : rows[static_cast<size_t>(target)];
    PlaceRouteRows();
    const CGameState& state = TheSession().State();
    TheSession().QueueCommand(
        cmd::EditRouteStop{RouteShip(state, FirstIndex()), moved, after, target < 0 ? 1 : 0});
}

// Collects what the list, the editor and the handles left behind since the last call. Answers, a
// finished drag and a closed editor are handled whatever tab is showing; only new drags and clicks
// need the route tab on an own ship or convoy page.
void CSideMenu_Ship::UpdateRouteAnswers() {
    CGameSession& session = TheSession();
    // Without a route nothing runs and nothing can be started.
    if (!m_routeGoods[0].IsVisible() && m_routeFirstRow == 0) {
        m_routeRunningShown = false;
        if (m_routeToggle.IsEnabled()) m_routeToggle.Enable(false);
    }
    if (m_routeTownAnswer != 0) {
        const bool chosen = m_routeTownAnswer > 0;
        // Unlocking comes before ApplyRouteTown, because it would otherwise switch off the toggle
        // that a new route has just enabled. An answer below zero only unlocks.
        EnableRouteControls(true);
        if (chosen) ApplyRouteTown();
        m_routeTownAnswer = 0;
    }
    if (m_routeFileAnswer != 0) {
        const int answer = m_routeFileAnswer;
        m_routeFileAnswer = 0;
        std::string error;
        if (answer == CChoiceParchment::kChosen) {
            if (!LoadRouteEdit(session, m_routeFileName, FirstIndex(), &error)) ShowMessageBox("Velmora", error);
            InvalidateListRows();
        } else if (answer == CChoiceParchment::kSaveChosen) {
            const CGameState& state = session.State();
            const CShip* ship = state.ships.GetShip(RouteShip(state, FirstIndex()));
            if (ship && m_routeCount > 0 && !SaveRouteFile(state.ships.Routes(), ship->routeStop, m_routeFileName, &error))
                ShowMessageBox("Velmora", error);
        }
        EnableRouteControls(true);
    }
    if (m_routeDragging) {
        if (!m_routeHandles[static_cast<size_t>(m_routeDragRow)].IsDragging()) {
            DropRouteStop();
            m_routeDragging = 0;
            // Reads off any click left by the press and release, so that the next call does not
            // open the town list after a drag.
            for (CScrollButton& h : m_routeHandles) (void)h.WasClicked();
        }
    } else if (m_tab == kRouteTab && (m_page == kOwnShipPage || m_page == kOwnConvoyPage)) {
        for (int k = 0; k < kRouteRows; ++k) {
            CScrollButton& h = m_routeHandles[static_cast<size_t>(k)];
            // Dragging is tested before the click, so a handle in motion starts a reorder and not
            // a town choice.
            if (h.IsDragging()) {
                m_routeDragging = 1;
                m_routeDragRow = k;
                break;
            }
            if (h.WasClicked()) {
                OpenRouteTownList(k);
                break;
            }
        }
    }
    if (m_routeEditorOpen && (!FindWindow<CAutoTradeParchment>() || FindWindow<CAutoTradeParchment>()->GetStop() < 0)) {
        EnableRouteControls(true);
        m_routeEditorOpen = 0;
    }
    if (m_tab == kRouteTab) {
        const CGameState& state = session.State();
        const CShip* ship = FirstShip() ? state.ships.GetShip(RouteShip(state, FirstIndex())) : nullptr;
        const uint16_t start = ship ? ship->routeStop : 0xFFFF;
        // The red number marks the ship's current stop; when the ship goes on to another stop or
        // the selection changes, the rows have to be drawn again.
        if (start != m_routeStart) {
            m_routeStart = start;
            InvalidateListRows();
        }
    }
}

// Paints only the headings, the running picture and the stop numbers; the buttons are children of
// the screen. The numbers use the same step as RouteRowY, which keeps them level with the handles.
void CSideMenu_Ship::DrawRouteTab() {
    const CGameState& state = TheSession().State();
    const Point3 p = DrawPos();
    IParchmentPainter& painter = ParchmentPainter();
    const Point3 c = m_routeChart.GetPosition();
    painter.Text(kRouteTextFont, kRouteAlignLeft, p.x + c.x + 4, p.y + c.y, "Ruta comercial", kRouteBlack);
    // "Activa" keeps its place while it fits; on a narrow menu it stands
    // against the menu's right edge, as far in as "Ruta comercial" is.
    const int activeWidth = DefaultTextMetrics().TextWidth(kRouteTextFont, "Activa");
    // With the menu at 0, the chart at 10, a width of 200 and a text 40 wide, the usual place 174
    // would run over the edge, so 156 is taken.
    const int activeX = std::min(p.x + c.x + 4 + kRouteActiveX, p.x + GetWidth() - 4 - activeWidth);
    painter.Text(kRouteTextFont, kRouteAlignLeft, activeX, p.y + c.y, "Activa", kRouteBlack);
    if (m_routeRunningShown)
        DrawPic(kAutoTradePic, 0, p.x + c.x + kRouteToggleOffset - PicWidth(kAutoTradePic) - 2, p.y + c.y - 2);
    const CShip* ship = FirstShip() ? state.ships.GetShip(RouteShip(state, FirstIndex())) : nullptr;
    const std::vector<uint16_t> rows = RouteRows();
    const int step = RouteRowStep();
    // Stops at the end of the ring, so the add row gets no number. Five stops scrolled to first
    // row 2 show 3, 4 and 5.
    for (int k = m_routeFirstRow; k < std::min<int>(static_cast<int>(rows.size()), m_routeFirstRow + kRouteVisibleRows); ++k) {
        const bool current = ship && rows[static_cast<size_t>(k)] == ship->routeStop;
        painter.Text(kRouteNumberFont, kRouteAlignCentre, p.x + c.x + kRouteNumberRoom / 2,
                     p.y + c.y + (k - m_routeFirstRow + 1) * step + 4, std::to_string(k + 1) + " ",
                     current ? kRouteRed : kRouteBlack);
    }
}

} // namespace velmora
