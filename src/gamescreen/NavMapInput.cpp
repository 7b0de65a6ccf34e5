// The sea chart's view and input: centring, scrolling by keys and screen
// edges, the town under the mouse, and what every click and drag does.
// Orders leave as commands; windows of other parts open through the plain
// functions at the top.
#include "gamescreen/NavMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "rules/SailCommands.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameTutorial.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/SeaMap.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TownInfoDialog.h"
#include "parchments/TradeParchment.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameView.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

// The chart's selection kinds are the ship menu's own flags.
static_assert(CNavMap::kSelectList == ShipSelection::kList && CNavMap::kSelectOne == ShipSelection::kOneShip &&
              CNavMap::kSelectConvoy == ShipSelection::kConvoy);

// Does nothing while the ship menu is not registered. The ids are copied out of the span, so
// callers may pass a local vector, and an empty span is how the click handlers below clear the
// selection.
void ShowSelection(std::span<const uint16_t> ships, uint8_t kind) {
    if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->ShowSelection(ShipSelection{{ships.begin(), ships.end()}, kind});
}

// The ships under the pointer or in the dragged frame: the player's own
// selected, the others' kept while his ships see them.
void OpenFleetList(std::span<const uint16_t> ships) {
    if (!FindWindow<CShipList>()) return;
    ShipListRequest request;
    request.kind = ShipListRequest::kGiven;
    request.merchant = static_cast<uint16_t>(TheSession().State().seat.localMerchant);
    request.ships.assign(ships.begin(), ships.end());
    request.seenOnly = true;
    request.selection = ShipListRequest::kSelectOwn;
    FindWindow<CShipList>()->Open(std::move(request));
}

void OpenFleetListForTown(uint32_t town) {
    // The range check has to come before the narrowing further down: the town goes into the
    // request as one byte, so an unchecked number such as 256 would turn into town 0.
    if (!FindWindow<CShipList>() || town >= TheSession().State().world.GetTownCount()) return;
    ShipListRequest request;
    request.kind = ShipListRequest::kHarbour;
    request.town = static_cast<uint8_t>(town);
    request.merchant = static_cast<uint16_t>(TheSession().State().seat.localMerchant);
    FindWindow<CShipList>()->Open(std::move(request));
}

void OpenTownInfo(uint32_t town, bool settlement) {
    if (auto* townInfoDialog = FindWindow<CTownInfoDialog>()) townInfoDialog->OpenFor(static_cast<int>(town), settlement);
}

void OpenTrade(int partnerKind, uint32_t merchant, uint32_t town) {
    if (FindWindow<CTradeParchment>())
        FindWindow<CTradeParchment>()->OpenFor(partnerKind, static_cast<int32_t>(merchant), static_cast<int32_t>(town));
}

// The id is clamped before it is cut to a byte, so a number beyond CSeaBattleList::kNoBattle ends
// up as kNoBattle instead of wrapping round to some other battle.
void ShowBattle(int32_t battle) {
    // Only the list's own view of the battles changes: the information
    // parchment it shows here.
    TheSession().ShowBattleInfo(static_cast<uint8_t>(std::clamp<int32_t>(battle, 0, CSeaBattleList::kNoBattle)));
}

void ShowTownInView(uint32_t town) {
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->ShowTown(static_cast<uint16_t>(town), false, true, true, true);
}

void StartSeaMusic() {
    if (CGameScreen* screen = GetGameScreen()) screen->StartMusic(CGameScreen::kSeaMusic, true, false);
}

void SendViewFrame(int left, int top, int right, int bottom) {
    if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->SetViewFrame(left, top, right, bottom);
}

void HideViewFrame() {
    if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->HideViewFrame();
}

bool OverviewBeingDragged() { return FindWindow<CSeaMap>() && FindWindow<CSeaMap>()->IsDragging(); }

// The result is a span, not a copy. Code that edits the set, or compares it with an earlier frame,
// makes its own vector first, as ClickShips and Update do.
std::span<const uint16_t> Selection(uint8_t* kind = nullptr) { return GameView().GetSelectedShips(kind, false); }

bool IsAtSea(const CShip& s) { return s.state == kShipAtSea || s.state == kShipWarFleet; }
// Wider than IsAtSea by the pirates: this one judges the contacts of a ship, IsAtSea judges the
// player's own ships.
bool IsInSight(const CShip& s) {
    return s.state == kShipWarFleet || s.state == kShipPirate || s.state == kShipAtSea;
}
// Relies on the order of the state values: whatever sorts below kShipToYard counts as lying in
// port. A new state must be put on the right side of that value.
bool InPort(const CShip& s) { return s.state < kShipToYard; }

// Every ship of the local player, in the order of his list.
template <class Fn> void ForOwnShips(const CGameState& state, Fn fn) {
    const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    if (!m) return;
    // The list is linked through nextOfOwner and ends at 0xFFFF. The guard allows at most as many
    // steps as there are ships, so a list that loops back on itself still comes to an end.
    int guard = state.ships.ShipCount();
    for (uint16_t s = m->firstShip; s != 0xFFFF && guard-- > 0;) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship) return;
        fn(s, *ship);
        // The link is read after the callback has run, so a callback must not move the ship to
        // another owner or otherwise change its nextOfOwner.
        s = ship->nextOfOwner;
    }
}

// Rectangles that do not meet give a result whose right lies left of its left, or whose bottom
// lies above its top. Callers must test IsEmpty before using it.
Rect Overlap(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Rect Shifted(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Chart pixels for one pixel of the overview map, across and down. CenterOn divides by them: a
// scroll of 1000 becomes 108 across (1000 / 9.23077) and 126 down (1000 / 7.92952).
constexpr float kOverviewX = 9.23077f;
constexpr float kOverviewY = 7.92952f;

} // namespace

// Gives the ship that represents this one on the chart: the lead of its convoy, or the ship itself
// when it sails alone or the convoy or lead has no record. If ships 4 and 5 sail in a convoy led
// by 4, both give 4. Hit tests and markers go through here because a convoy is handled at the
// position of its lead.
uint16_t CNavMap::StandIn(const CGameState& state, uint16_t ship) {
    const CShip* s = state.ships.GetShip(ship);
    if (!s || s->convoy == 0xFFFF) return ship;
    const CConvoy* c = state.ships.GetConvoy(s->convoy);
    return c && state.ships.GetShip(c->lead) ? c->lead : ship;
}

const CShip* CNavMap::SingleSelectedShip(uint16_t* index) const {
    const std::span<const uint16_t> sel = Selection();
    if (sel.size() != 1) return nullptr;
    const CGameState& state = TheSession().State();
    const uint16_t s = StandIn(state, sel[0]);
    if (index) *index = s;
    return state.ships.GetShip(s);
}

Rect CNavMap::ToScreen(int left, int top, int right, int bottom) const {
    // A chart point loses the scroll and gains the window's own position. With the window at x 10
    // and a scroll of 300, chart x 450 lands on screen x 160.
    const int dx = GetX() - m_ScrollX, dy = GetY() - m_ScrollY;
    return {left + dx, top + dy, right + dx, bottom + dy};
}

bool CNavMap::ChartRectVisible(const Rect& r) const {
    return r.right > GetX() && r.bottom > GetY() && r.left < GetX() + GetWidth() && r.top < GetY() + GetHeight();
}

// Marks the area now and once more at the start of the next Update. Moving pictures need both: the
// second pass wipes what was drawn at the old place. The stored rectangle is in screen coordinates
// and is not shifted if the chart scrolls in between.
void CNavMap::InvalidateTwice(const Rect& r) {
    g_ScreenList.InvalidateRect(r);
    m_PendingDirty.push_back(r);
}

void CNavMap::InvalidateChart() {
    g_ScreenList.InvalidateRect(ScreenArea());
}

void CNavMap::InvalidateTownBox(uint16_t town) {
    const CGameState& state = TheSession().State();
    uint32_t entry;
    // The settlement has no entry in townTableIndex; its place comes from the site marked by the
    // local merchant. It must be tested before the ordinary towns, and a value that fits neither,
    // such as kNoTown, ends without marking anything.
    if (town == kSettlementTown) {
        const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
        if (!m || m->markedSite >= kChartTowns) return;
        entry = m->markedSite;
    } else if (town < state.world.GetTownCount()) {
        entry = state.world.townTableIndex[town];
    } else {
        return;
    }
    const TownTableEntry& e = state.townTable.Get(entry);
    InvalidateTwice(ToScreen(e.symbolX, e.symbolY, e.symbolX + 26, e.symbolY + 26));
}

// --- Centring and scrolling ---

void CNavMap::ClampScroll() {
    if (!m_Background) return;
    FrameRect bg;
    int texture = 0;
    if (!m_Background->GetFrame(0, &texture, bg)) return;
    int x = m_ScrollX, y = m_ScrollY;
    // The lower bound is applied last, so a chart smaller than the window stays at 0. With a frame
    // 1000 wide in a window 1200 wide, min gives -200 and max lifts it to 0. Swapping the two
    // would leave a negative scroll.
    x = std::max(std::min(x, bg.width - GetWidth()), 0);
    y = std::max(std::min(y, bg.height - GetHeight()), 0);
    m_ScrollX = static_cast<int16_t>(x);
    m_ScrollY = static_cast<int16_t>(y);
}

// Puts a chart point in the middle of the window, as far as the chart's borders allow, and tells
// the overview map which part is in view. Without a background the raw scroll is kept and nothing
// is sent or redrawn.
void CNavMap::CenterOn(int x, int y) {
    m_ScrollX = static_cast<int16_t>(x - GetWidth() / 2);
    m_ScrollY = static_cast<int16_t>(y - GetHeight() / 2);
    if (!m_Background) return;
    ClampScroll();
    const int left = static_cast<int>(static_cast<float>(m_ScrollX) / kOverviewX);
    const int top = static_cast<int>(static_cast<float>(m_ScrollY) / kOverviewY);
    // The right and bottom edges are built from the already truncated left and top. With a scroll
    // of 1000 and a window 800 wide, left is 108 and right is 194 (86.67 + 108, cut off).
    SendViewFrame(left, top, static_cast<int>(static_cast<float>(GetWidth()) / kOverviewX + static_cast<float>(left)),
                  static_cast<int>(static_cast<float>(GetHeight()) / kOverviewY + static_cast<float>(top)));
    InvalidateChart();
    // Marks this as a jump and not a scroll by input. The next ScrollByInput then draws the whole
    // chart instead of shifting the picture on the screen.
    m_UserScrolled = 0;
}

// Passes in the middle of the present view, so the scroll comes out unchanged unless it needs
// clamping. What it achieves is a fresh clamp, a new frame on the overview map and a full redraw.
void CNavMap::CenterOnCurrent() { CenterOn(GetWidth() / 2 + m_ScrollX, GetHeight() / 2 + m_ScrollY); }

bool CNavMap::SetVisible(bool show) {
    m_HoverTown = m_PressedTown = kNoTown;
    // Must be asked before the base class changes the visibility. Afterwards the chart would
    // already count as shown and the music would not start.
    if (show && !IsVisible()) StartSeaMusic();
    const bool result = CDrawable::SetVisible(show);
    if (!show) {
        HideViewFrame();
        // Key states left over from this view are dropped, so that a key pressed here does not go
        // on acting in the view that follows.
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        return result;
    }
    const CGameState& state = TheSession().State();
    if (FindWindow<CLightningView>()) {
        const int32_t place = FindWindow<CLightningView>()->GetTown();
        // The view may hold no town, given as a negative number. That is ruled out before the
        // cast, which would otherwise turn it into a huge unsigned value.
        if (place >= 0 && static_cast<uint32_t>(place) < state.world.GetTownCount()) {
            const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[place]);
            CenterOn(e.approachX, e.approachY);
        }
    }
    // The moving figure starts in the middle of the sea.
    m_MoverX = 1200.0f;
    m_MoverY = 900.0f;
    C2DAnimation& mover = m_MoverAnims[0];
    PlaceAmbient(mover, 1200, 900);
    mover.Start(true, true);
    m_ShownTime = g_FrameClock.frameTime;
    InvalidateTwice(ToScreen(1200, 900, 1200 + mover.GetWidth(), 900 + mover.GetHeight()));
    // The back buffer does not hold the chart yet, so there is nothing that could be shifted.
    // ScrollImage sees this, skips its first copy and leaves the drawing to the normal update.
    m_ScreenValid = 0;
    std::memset(g_KeyState, 0, sizeof g_KeyState);
    InvalidateChart();
    // When no town was found above, this is the call that clamps the old scroll and puts the frame
    // back on the overview map, which hiding the chart had removed.
    CenterOn(GetWidth() / 2 + m_ScrollX, GetHeight() / 2 + m_ScrollY);
    if (m_Background) rdx_PrefetchTexture(m_Background->GetTexture());
    if (CGameScreen* screen = GetGameScreen()) screen->SetSeaChartView();
    return result;
}

// One frame of scrolling. The step is the share of m_ScrollTime that has passed since the last
// Update, times the chart's size, so the speed does not depend on the frame rate. With
// m_ScrollTime at 4000, a frame of 20 ms moves 1/200 of the chart. kMaxScrollStep caps the jump
// after a long pause.
void CNavMap::ScrollByInput(uint32_t now) {
    const float elapsed = static_cast<float>(now - m_LastUpdateTime) / static_cast<float>(m_ScrollTime);
    const int stepX = std::min(static_cast<int>(elapsed * static_cast<float>(kChartWidth)), kMaxScrollStep);
    const int stepY = std::min(static_cast<int>(elapsed * static_cast<float>(kChartHeight)), kMaxScrollStep);
    int right = 0, left = 0, up = 0, down = 0;
    bool keyed = false;
    for (int key : {int(kVkRight), int(kVkLeft), int(kVkUp), int(kVkDown)}) {
        // The old value decides whether to scroll, while the pressed bit is removed from the
        // table. A press is thus used up in this frame, and whatever other bits remain set keep
        // the chart moving in the next one.
        const uint8_t was = g_KeyState[key];
        g_KeyState[key] = static_cast<uint8_t>(was & ~kKeyPressed);
        if (was == 0) continue;
        keyed = true;
        if (key == kVkRight) right = stepX;
        if (key == kVkLeft) left = stepX;
        if (key == kVkUp) up = stepY;
        if (key == kVkDown) down = stepY;
    }
    // A pointer in the black bars beside the picture is clamped onto its
    // edge; it rests there, it does not push against the edge.
    if (!keyed && !g_MouseOutsidePicture) {
        if (g_MouseX >= g_ScreenWidth - 1) right = stepX;
        if (g_MouseX <= 1) left = stepX;
        if (g_MouseY <= 1) up = stepY;
        if (g_MouseY >= g_ScreenHeight - 1) down = stepY;
    }
    const int oldX = m_ScrollX, oldY = m_ScrollY;
    m_ScrollX = static_cast<int16_t>(m_ScrollX + right - left);
    m_ScrollY = static_cast<int16_t>(m_ScrollY + down - up);
    ClampScroll();
    // Measured after clamping, so pushing against the border of the chart gives 0 and causes
    // neither a redraw nor a copy. Opposite keys cancel out in the same way.
    const int dx = m_ScrollX - oldX, dy = m_ScrollY - oldY;
    const Point3 mouse{g_MouseX - GetX(), g_MouseY - GetY(), 0};
    UpdateTravelTime(mouse);
    if (dx != 0 || dy != 0) {
        InvalidateChart();
        // A route drawn in another colour this frame must be drawn anew, not moved.
        if (m_UserScrolled && !m_RouteColourChanged) ScrollImage(dx, dy);
        m_ScrolledX = dx != 0 ? 1 : 0;
        m_UserScrolled = 1;
        CenterOn(GetWidth() / 2 + m_ScrollX, GetHeight() / 2 + m_ScrollY);
        // CenterOn has just cleared the flag. Without setting it again here, a steady scroll would
        // draw the whole chart anew each frame instead of shifting the picture.
        m_UserScrolled = 1;
        // The chart moved under a resting pointer, so the pointer now lies on another chart point
        // although no mouse event came. The band is worked out again from its fixed anchor to the
        // new point.
        if (m_LeftHeld && m_SelRectLeft >= 0) {
            const Point3 at = ToChart(mouse);
            m_SelRectLeft = std::max(std::min<int>(m_SelAnchorX, at.x), 0);
            m_SelRectRight = std::min(std::max<int>(m_SelAnchorX, at.x), kChartWidth - 1);
            m_SelRectTop = std::max(std::min<int>(m_SelAnchorY, at.y), 0);
            m_SelRectBottom = std::min(std::max<int>(m_SelAnchorY, at.y), kChartHeight - 1);
        }
    }
    if (m_SelRectLeft >= 0) UpdateRubberBand(mouse);
}

// --- Travel time ---

void CNavMap::ResetTravelTip() {
    // -1 stands for no travel time. Leaving early when it is already set keeps the tooltip from
    // being reported as changed on each frame without a town.
    if (m_TravelDays == -1) return;
    m_TravelDays = -1;
    m_TravelTipShown = 0;
    SetToolTipChanged(true);
}

void CNavMap::UpdateTravelTime(Point3 local) {
    const Point3 at = ToChart(local);
    const CGameState& state = TheSession().State();
    const std::span<const uint16_t> sel = Selection();
    const CShip* ship = sel.size() == 1 ? state.ships.GetShip(sel[0]) : nullptr;
    if (!ship || ship->owner != state.seat.localMerchant) return;
    if (local.x < 0 || local.y < 0 || local.x >= GetWidth() || local.y >= GetHeight()) {
        ResetTravelTip();
        return;
    }
    // Besides finding the town, this call stores its approach point in m_HoverApproachX and
    // m_HoverApproachY. The route search below uses that point as its destination, so the call has
    // to come first.
    const uint16_t town = TownAt(state, at.x, at.y);
    // kNoTown lies above kSettlementTown, so this one comparison lets towns and the settlement
    // through and turns open sea away.
    if (town > kSettlementTown || (ship->state != kShipAtSea && ship->state != kShipIdle)) {
        ResetTravelTip();
        return;
    }
    if (!CanClassReach(*ship, at.x, at.y)) return;
    if (ship->state == kShipIdle && ship->town == town) {
        // Lying in the town: there is no voyage to time.
        ResetTravelTip();
        return;
    }
    if (ship->destTown != town) {
        const int dx = ship->ChartX() - m_TravelFromX, dy = ship->ChartY() - m_TravelFromY;
        // Finding a route is costly, so the number is kept until the ship is more than 50 chart
        // pixels from where it was last timed (2500 is 50 squared). A shift of 30 and 40 gives
        // exactly 2500 and keeps it; 31 and 40 gives 2561 and searches again. Leaving the town
        // sets -1, which also forces a search.
        if (dx * dx + dy * dy > 2500 || m_TravelDays == -1) {
            m_TravelFromX = ship->ChartX();
            m_TravelFromY = ship->ChartY();
            const std::vector<ChartPoint> input = {{ship->ChartX(), ship->ChartY()},
                                                   {m_HoverApproachX, m_HoverApproachY}};
            SeaRoutePtr route;
            // A route that cannot be found shows as no days rather than none.
            state.navigator.FindRoute(state.world, state.townTable, input, route);
            m_TravelDays = static_cast<int32_t>(ship->GetTravelTicks(route.get()) / kTicksPerDay);
        }
    } else {
        // The present tick is rounded down to the start of its day, so the number does not change
        // in the middle of a day. If a day had 100 ticks, tick 250 would count from 200, and an
        // arrival at 520 would show 3 days. An arrival not after the day's start shows 0.
        const int64_t dayStart = state.world.tick / kTicksPerDay * kTicksPerDay;
        m_TravelDays = ship->arrivalTick > dayStart ? static_cast<int32_t>((ship->arrivalTick - dayStart) / kTicksPerDay) : 0;
    }
    if (m_TravelDays == 1)
        m_ToolTipText = "Duración del viaje: un día"_cp;
    else
        m_ToolTipText = std::string("Duración del viaje: "_cp) + std::to_string(m_TravelDays) + std::string(" días"_cp);
    SetToolTipChanged(true);
    m_TravelTipShown = 1;
}

// --- The fast scroll ---

void CNavMap::ScrollImage(int dx, int dy) {
    // A stale back buffer (a parchment or the tutorial lay over the chart,
    // a drag drew its band into it) cannot be moved: the update draws the
    // whole chart instead, and the next scroll may move that picture.
    if (m_DragMoved || m_FullRedraw || !m_Background || !m_ScreenValid) {
        m_ScreenValid = 1;
        return;
    }
    if (dx == 0 && dy == 0) return;
    const Rect view = ScreenArea();
    // The part of the old picture that is still in view after the scroll. For a view from 0 to 800
    // and dx 10 it is 10 to 800, which is copied to 0 to 790. The strip from 790 to 800 is new and
    // must be drawn.
    const Rect source = Overlap(Shifted(view, dx, dy), view);
    if (source.IsEmpty()) return;
    const RdxRect from{source.left, source.top, source.right, source.bottom};
    // The back buffer is shifted within itself first, then the screen in the same way, so both
    // hold the same picture. The previous source and destination are put back on each path, also
    // when a copy fails.
    const int previousSource = rdx_SetRenderSource(kRdxBackBuffer);
    const int previousDest = rdx_SetRenderDest(kRdxBackBuffer);
    const int copied = rdx_Blt(&from, source.left - dx, source.top - dy);
    rdx_SetRenderSource(kRdxScreen);
    rdx_SetRenderDest(kRdxScreen);
    const int shown = copied && rdx_Blt(&from, source.left - dx, source.top - dy);
    rdx_SetRenderSource(previousSource);
    rdx_SetRenderDest(previousDest);
    if (!copied) return;
    // ScrollByInput has already marked the whole chart. Taking the moved area out again leaves the
    // newly uncovered strips to draw. If either copy failed this is skipped and the full redraw
    // stands.
    if (shown) g_ScreenList.ValidateRect(Shifted(source, -dx, -dy));

    // What lies over the chart was copied along with it: drawn again where
    // it is and where the copy left its picture.
    auto both = [&](const Rect& r) {
        // With dx 10, a box at 100 to 200 left its copied image at 90 to 190, so both places are
        // marked, each cut to the chart's area.
        for (const Rect& at : {r, Shifted(r, -dx, -dy)}) {
            const Rect part = Overlap(at, view);
            if (!part.IsEmpty()) g_ScreenList.InvalidateRect(part);
        }
    };
    auto boxOf = [](const CDrawable& d, Point3 origin) {
        return Rect{origin.x + d.GetX(), origin.y + d.GetY(), origin.x + d.GetX() + d.GetWidth(),
                    origin.y + d.GetY() + d.GetHeight()};
    };
    CScreen* top = g_ScreenList.GetTopScreen();
    if (top && top->GetChildCount() > 0 && top->GetChild(0) && top->GetChild(0) != this) {
        Point3 origin{};
        top->GetPos3(origin);
        both(boxOf(*top->GetChild(0), origin));
    }
    if (const CGameTutorial* tutorial = FindWindow<CGameTutorial>()) both(tutorial->ScreenArea());
    if (const CGameScreen* screen = GetGameScreen()) {
        Point3 origin{};
        screen->GetPos3(origin);
        for (int i = 0; i < screen->GetNewsCount(); ++i) both(boxOf(screen->GetNewsLine(i), origin));
        for (int i = 0; i < screen->GetTickerCount(); ++i) both(boxOf(screen->GetTickerLine(i), origin));
    }
    if (top && top->IsToolTipShown()) both(top->GetToolTipRect());
}

// --- The per-frame update ---

void CNavMap::Update() {
    CDrawable::Update();
    const uint32_t now = g_FrameClock.frameTime;
    m_TravelTipShown = 0;
    AdjustSoundLevels();
    m_ScrolledX = 0;
    // Second half of InvalidateTwice. The list is emptied before the rest of this method adds to
    // it, because what is added from here on belongs to the next frame.
    for (const Rect& r : m_PendingDirty) g_ScreenList.InvalidateRect(r);
    m_PendingDirty.clear();
    ClearUpdateRect();

    const std::span<const uint16_t> sel = Selection();
    // The selection can be changed from outside the chart, so it is compared with a copy from the
    // last frame instead of relying on a notice.
    if (!std::equal(sel.begin(), sel.end(), m_LastSelection.begin(), m_LastSelection.end())) {
        InvalidateChart();
        m_LastSelection.assign(sel.begin(), sel.end());
    }
    const Point3 mouse{g_MouseX - GetX(), g_MouseY - GetY(), 0};
    if (m_RoutesShown && sel.empty()) {
        InvalidateChart();
        m_RoutesShown = 0;
    }
    // Typing in an edit box or an open parchment takes the input away from the chart.
    // HandleMouseEvent and HoverTown read the same flag, so it holds until the next Update.
    m_InputEnabled = !CKestrelEditBox::s_hasFocus && !CParchmentBase::IsAnyOpen() ? 1 : 0;
    m_RouteColourChanged = 0;
    if (m_InputEnabled && !OverviewBeingDragged()) {
        uint16_t index = 0;
        if (const CShip* ship = SingleSelectedShip(&index)) {
            const uint32_t before = m_RouteColour;
            m_RouteColour = kRouteColour;
            const bool outside = mouse.x < 0 || mouse.y < 0 || mouse.x >= GetWidth() || mouse.y >= GetHeight();
            // Leaving the chart with the pointer drops a route drag completely. With the via point
            // back at -1, nothing is ordered when the button is released outside.
            if (outside) {
                m_RouteDragging = 0;
                m_ViaX = m_ViaY = -1;
                m_PreviewRoute.reset();
            } else if (ship->path && ship->path->Count() > 1 && m_SelRectLeft < 0 && !m_RouteDragging) {
                const Point3 at = ToChart(mouse);
                // The highlight shows that the route can be grabbed, so the test resembles the one
                // in HandleMouseEvent. The ship itself is left out because a click on it means the
                // ship and not its route.
                if (!HitsShip(*ship, at.x, at.y) &&
                    CSeaNavigator::IsPointOnRoute(ship->path->points.data(), ship->path->Count(), at.x, at.y,
                                                  ship->pathIndex, ship->ChartX(), ship->ChartY()))
                    m_RouteColour = kRouteHighlight;
            }
            if (m_RouteColour != before) {
                InvalidateChart();
                m_RouteColourChanged = 1;
            }
        }
        CommitWaypoints();
        // Has to follow the choice of the route colour: it reads m_RouteColourChanged to decide
        // whether the old picture may be shifted.
        ScrollByInput(now);
    } else {
        // Presses made while the chart takes no input are used up here, otherwise they would
        // scroll it as soon as the parchment or edit box closes.
        for (int key : {int(kVkRight), int(kVkLeft), int(kVkUp), int(kVkDown)})
            g_KeyState[key] = static_cast<uint8_t>(g_KeyState[key] & ~kKeyPressed);
        m_HoverTown = kNoTown;
    }
    HoverTown(now);
    UpdateSituationIcons();
    UpdatePresenceIcons();
    BuildVisibleShips();
    // Each step of a drag searches for a route, so the preview is renewed at intervals of more
    // than kRouteDragMs and not on each frame.
    if (m_RouteDragging && now - m_LastRouteDragTime > kRouteDragMs) {
        UpdateRouteDrag();
        m_LastRouteDragTime = now;
    }
    UpdateAmbience();
    UpdateWeatherSlots();

    // Harbour counts: a town whose numbers changed is drawn again.
    const CGameState& state = TheSession().State();
    if (state.seat.localMerchant != m_MarkedFor) {
        MarkLocalOffices(state);
        InvalidateChart();
    }
    // The old counts are copied before the lists are zeroed and filled again; the loop below
    // compares both and redraws the labels that differ.
    const std::vector<uint8_t> oldShips = m_HarbourShips, oldConvoy = m_HarbourConvoyShips;
    std::fill(m_HarbourShips.begin(), m_HarbourShips.end(), 0);
    std::fill(m_HarbourConvoyShips.begin(), m_HarbourConvoyShips.end(), 0);
    ForOwnShips(state, [&](uint16_t, const CShip& s) {
        if (!InPort(s) || s.town >= state.world.GetTownCount() || s.town >= m_HarbourShips.size()) return;
        uint8_t& n = s.convoy != 0xFFFF ? m_HarbourConvoyShips[s.town] : m_HarbourShips[s.town];
        // The counters are bytes. Stopping at 255 keeps a 256th ship from turning the count into
        // 0.
        if (n < 255) ++n;
    });
    for (size_t t = 0; t < m_HarbourShips.size() && t < state.world.GetTownCount(); ++t) {
        if (m_HarbourShips[t] == oldShips[t] && m_HarbourConvoyShips[t] == oldConvoy[t]) continue;
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        const Rect box = ToScreen(e.landShipX, e.landShipY, e.landShipX + kLabelWidth, e.landShipY + kLabelHeight);
        if (ChartRectVisible(box)) InvalidateTwice(box);
    }
    InvalidateSeenShips();
    // Cleared this late on purpose: ScrollImage, called further up through ScrollByInput, must
    // still see the flag so that it does not shift a stale picture.
    if (m_FullRedraw) {
        InvalidateChart();
        m_FullRedraw = 0;
    }
    // ScrollByInput measures its elapsed time from this value, so it must be set after that call.
    m_LastUpdateTime = now;
    UpdateBobbing(now);
    UpdateFlash();
}

void CNavMap::InvalidateSeenShips() {
    const CGameState& state = TheSession().State();
    int texture = 0;
    for (uint16_t s : m_SeenShips) {
        const CShip* ship = state.ships.GetShip(s);
        FrameRect icon;
        if (!ship || !ShipIcon(*ship, &texture, icon)) continue;
        const int left = ship->ChartX() - icon.width / 2, top = ship->ChartY() - icon.height / 2;
        // The icon's box is widened by 20 pixels on each side. Ships that left their old place are
        // covered by the second marking in the next frame.
        const Rect box = ToScreen(left - 20, top - 20, left + icon.width + 20, top + icon.height + 20);
        if (ChartRectVisible(box)) InvalidateTwice(box);
    }
}

void CNavMap::UpdateFlash() {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(m_FlashShip);
    if (!ship) return;
    int texture = 0;
    FrameRect icon, m;
    CPackedTexture* marker = g_ResourceTable.FindByID(kSelectionTex);
    if (marker && marker->GetFrame(0, &texture, m) && ShipIcon(*ship, &texture, icon)) {
        const int left = ship->ChartX() - m.width / 2, bottom = ship->ChartY() - icon.height / 2;
        const Rect box = ToScreen(left - 2, bottom - m.height - 2, left + m.width + 2, bottom + 2);
        if (ChartRectVisible(box)) InvalidateTwice(box);
    }
    const uint32_t clock = GetGameClock();
    if (clock <= m_NextFlashTime) return;
    // At most one step a frame; a clock far ahead is caught up with at once
    // rather than by a burst of steps.
    m_NextFlashTime = std::max(m_NextFlashTime + kFlashStepMs, clock);
    // The marker brightens to 255, turns round, fades to 0 and stops. With a step of 20, level 250
    // becomes 270 and is held at 255 with the step now -20; it then falls 235, 215 and so on to
    // 15, and -5 ends the flash. The step turns positive again, ready for the next ship.
    const int level = m_FlashLevel + m_FlashStep;
    if (level > 255) {
        m_FlashLevel = 255;
        m_FlashStep = static_cast<int8_t>(-m_FlashStep);
    } else if (level < 0) {
        m_FlashLevel = 0;
        m_FlashStep = static_cast<int8_t>(-m_FlashStep);
        // One past the last ship index stands for no ship flashing.
        m_FlashShip = static_cast<uint16_t>(state.ships.ShipCount());
    } else {
        m_FlashLevel = static_cast<uint8_t>(level);
    }
}

void CNavMap::UpdateBobbing(uint32_t now) {
    const std::span<const uint16_t> sel = Selection();
    m_Bobbing = sel.empty() ? 0 : 1;
    if (!m_Bobbing) m_BobOffset = kRestingBob;
    if (m_Bobbing && now >= m_NextBobTime) {
        // The marker moves one pixel per step, down to 0 and back up to m_BobHeight, turning at
        // both ends. With a height of 6 the offset runs 0, 1, up to 6, then 5, 4 and back.
        if (m_BobDown) {
            if (--m_BobOffset <= 0) {
                m_BobOffset = 0;
                m_BobDown = 0;
            }
        } else if (++m_BobOffset >= m_BobHeight) {
            m_BobOffset = m_BobHeight;
            m_BobDown = 1;
        }
        // A negative step time is raised to 0 before the cast. Unchecked, -1 would become a wait
        // of over four billion milliseconds and the marker would stand still.
        m_NextBobTime = now + static_cast<uint32_t>(std::max<int16_t>(m_BobStepTime, 0));
    }
    CPackedTexture* marker = g_ResourceTable.FindByID(kSelectionTex);
    int texture = 0;
    FrameRect m;
    if (!marker || !marker->GetFrame(0, &texture, m)) return;
    const CGameState& state = TheSession().State();
    for (uint16_t s : sel) {
        const CShip* ship = state.ships.GetShip(StandIn(state, s));
        FrameRect icon;
        if (!ship || !ShipIcon(*ship, &texture, icon)) continue;
        const int top = ship->ChartY() - icon.height / 2 - m_BobOffset - m.height;
        const int left = ship->ChartX() - m.width / 2;
        const Rect box = ToScreen(left - 5, top - 5, left + m.width + 5, top + m.height + 5);
        if (ChartRectVisible(box)) InvalidateTwice(box);
    }
}

// --- Towns under the mouse ---

uint16_t CNavMap::TownAt(const CGameState& state, int x, int y, bool* settlement) {
    if (settlement) *settlement = false;
    ChartPoint at{};
    // The search also fills in the approach point, which is kept in the members for
    // UpdateTravelTime. Any call of TownAt, even one made just to test a click, therefore replaces
    // them.
    const uint32_t town = FindTownAtPosition(state.world, state.townTable, x, y, &at);
    m_HoverApproachX = at.x;
    m_HoverApproachY = at.y;
    if (town < state.world.GetTownCount()) return static_cast<uint16_t>(town);
    const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    // Ordinary towns win; the settlement is looked at when none was found. markedSite indexes the
    // town table directly, without townTableIndex, and a value of kChartTowns or more means that
    // no site is marked.
    if (m && m->markedSite < kChartTowns) {
        const TownTableEntry& e = state.townTable.Get(m->markedSite);
        const bool inBox = at.x > e.symbolX && at.x < e.symbolX + 22 && at.y > e.symbolY && at.y < e.symbolY + 22;
        if (inBox || (at.x == e.approachX && at.y == e.approachY)) {
            if (settlement) *settlement = true;
            return kSettlementTown;
        }
    }
    return kNoTown;
}

void CNavMap::HoverTown(uint32_t /*now*/) {
    const Point3 mouse{g_MouseX - GetX(), g_MouseY - GetY(), 0};
    const bool inside = mouse.x >= 0 && mouse.y >= 0 && mouse.x < GetWidth() && mouse.y < GetHeight();
    // During a drag the last town under the pointer is kept, so that towns do not light up while a
    // frame or route is pulled across them.
    if (!inside || m_DragMoved || m_RouteDragging || !m_InputEnabled) return;
    const Point3 at = ToChart(mouse);
    const uint16_t town = TownAt(TheSession().State(), at.x, at.y);
    if (town == m_HoverTown) return;
    // On the way out to open sea there is no new town to mark, so the one just left is redrawn to
    // lose its highlight.
    InvalidateTownBox(town != kNoTown ? town : m_HoverTown);
    m_HoverTown = town;
}

// A click opens the town itself when the local merchant has an office there or a ship that is not
// lost names it as its town. Otherwise, and for the settlement, the information window opens.
CNavMap::TownClick CNavMap::TownClickAction(const CGameState& state, uint32_t town, bool settlement) {
    if (settlement || town >= state.world.GetTownCount()) return TownClick::TownInfo;
    const uint16_t local = static_cast<uint16_t>(state.seat.localMerchant);
    if (state.world.FindKontor(local, static_cast<uint16_t>(town))) return TownClick::ShowTown;
    bool shipThere = false;
    ForOwnShips(state, [&](uint16_t, const CShip& s) {
        if (s.state != kShipLost && s.town == town) shipThere = true;
    });
    return shipThere ? TownClick::ShowTown : TownClick::TownInfo;
}

// Returns true as soon as the point lies inside a town's label, even if no own ship is in port and
// the list stays empty. Callers must check the list as well. The edges of the label do not count
// as hits.
bool CNavMap::ShipsAtHarbourLabel(const CGameState& state, int x, int y, std::vector<uint16_t>& ships,
                                  uint32_t* town) {
    ships.clear();
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        if (x <= e.landShipX || y <= e.landShipY || x >= e.landShipX + kLabelWidth || y >= e.landShipY + kLabelHeight)
            continue;
        ForOwnShips(state, [&](uint16_t i, const CShip& s) {
            if (InPort(s) && s.town == t) ships.push_back(i);
        });
        if (town) *town = t;
        return true;
    }
    return false;
}

// --- Mouse ---

void CNavMap::HandleMouseEvent(Point3 point, int type) {
    if (!IsVisible()) return;
    CDrawable::HandleMouseEvent(point, type);
    // The screen hands over points in its own frame.
    const Point3 local{point.x - GetX(), point.y - GetY(), 0};
    const Point3 chart = ToChart(local);
    if (!m_InputEnabled) return;
    const CGameState& state = TheSession().State();
    if (type == kMouseRightUp) ReleaseRightButton(chart);
    // Any event other than a press clears the pressed town, so its pressed look does not outlast
    // the button. The line after it redraws the town for both cases.
    m_PressedTown = type == kMouseLeftDown || type == kMouseRightDown ? m_HoverTown : kNoTown;
    InvalidateTownBox(m_HoverTown);

    if (type == kMouseLeftDown && !m_WaypointMode) {
        m_keyFocus = true;
        uint16_t index = 0;
        const CShip* ship = SingleSelectedShip(&index);
        bool anyOwn = false;
        for (uint16_t s : Selection())
            if (const CShip* own = state.ships.GetShip(s); own && own->owner == state.seat.localMerchant)
                anyOwn = true;
        if (ship && anyOwn && ship->path && ship->path->Count() > 1 && ship->state == kShipAtSea &&
            m_SelRectLeft < 0 && !m_RouteDragging && !HitsShip(*ship, chart.x, chart.y) &&
            CSeaNavigator::IsPointOnRoute(ship->path->points.data(), ship->path->Count(), chart.x, chart.y,
                                          ship->pathIndex, ship->ChartX(), ship->ChartY())) {
            // From here UpdateRouteDrag follows the pointer, and -1 makes it look for a fresh
            // starting point. The flag also keeps the rubber band below from starting during the
            // same press.
            m_RouteDragging = 1;
            m_ViaX = m_ViaY = -1;
            UpdateRouteDrag();
        }
        if (!m_RouteDragging) {
            // The left-down event can come again while the button is held. The first one, with
            // m_LeftHeld still 0, fixes the press point; later ones measure the distance from it.
            const bool press = !m_LeftHeld;
            UpdateRubberBand(local);
            if (press) {
                m_PressX = static_cast<int16_t>(chart.x);
                m_PressY = static_cast<int16_t>(chart.y);
            }
            const int dx = chart.x - m_PressX, dy = chart.y - m_PressY;
            // Squares are compared, which saves the root. Once set, the flag stays until release,
            // so a drag that returns to its starting point does not turn back into a click.
            if (dx * dx + dy * dy > kClickSlop * kClickSlop) m_DragMoved = 1;
            m_LeftHeld = 1;
        }
    }
    if (type == kMouseLeftUp) ReleaseLeftButton(chart);
}

void CNavMap::ReleaseRightButton(Point3 chart) {
    bool settlement = false;
    const CGameState& state = TheSession().State();
    const uint16_t town = TownAt(state, chart.x, chart.y, &settlement);
    // First choice of the right button: a chase, if a ship was hit that may be attacked. Then
    // comes an order for the selected ships, and with nothing selected the trade window of an own
    // office.
    if (ClickShips(chart, kMouseRightUp, town != kNoTown)) return;
    if (!Selection().empty()) {
        OrderSelectedShips(chart);
        return;
    }
    if (RightClickOpensTrade(state, town, settlement)) OpenTrade(kTradeWithOffice, state.seat.localMerchant, town);
}

bool CNavMap::RightClickOpensTrade(const CGameState& state, uint32_t town, bool settlement) {
    return !settlement && town < state.world.GetTownCount() &&
           state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant), static_cast<uint16_t>(town));
}

void CNavMap::ReleaseLeftButton(Point3 chart) {
    if (m_RouteDragging) {
        // The flag must be cleared before the call: UpdateRouteDrag renews the preview while it is
        // set and sends the sailing orders once it is not.
        m_RouteDragging = 0;
        UpdateRouteDrag();
        return;
    }
    const CGameState& state = TheSession().State();
    const Point3 local{chart.x - m_ScrollX, chart.y - m_ScrollY, 0};
    const bool inside = local.x >= 0 && local.y >= 0 && local.x <= GetWidth() && local.y <= GetHeight();
    bool settlement = false;
    const uint16_t town = TownAt(state, chart.x, chart.y, &settlement);
    const bool townFound = town != kNoTown;
    bool handled = false;
    if (inside && !m_DragMoved) {
        handled = ClickShips(chart, kMouseLeftUp, townFound);
    } else if (!inside && !townFound && !Selection().empty()) {
        ShowSelection({}, kSelectList);
    }
    auto endDrag = [this] {
        m_SelRectLeft = m_SelRectTop = m_SelRectRight = m_SelRectBottom = -1;
        m_LeftHeld = 0;
        m_DragMoved = 0;
    };
    if (m_WaypointMode) {
        // In waypoint mode a click on a town opens nothing; the ships were already dealt with
        // above, and what remains is to reset the drag state.
        endDrag();
        return;
    }
    InvalidateChart();
    if (inside && !m_DragMoved && townFound) {
        if (TownClickAction(state, town, settlement) == TownClick::ShowTown) {
            ShowTownInView(town);
            m_HoverTown = kNoTown;
            SetVisible(false);
            Enable(false);
            if (FindWindow<CLightningView>()) {
                FindWindow<CLightningView>()->SetVisible(true);
                FindWindow<CLightningView>()->Enable(true);
            }
            // This path returns early, so the drag state has to be reset here too. Otherwise the
            // chart would reappear later with the button still counted as held.
            endDrag();
            return;
        }
        OpenTownInfo(town, settlement);
    }
    if (!handled) handled = ClickBattleMarker(chart);
    // Needs the frame's corners, so it runs before endDrag sets them to -1. The drag flag is saved
    // next for the same reason, as the harbour label test must know whether this was a drag.
    if (m_DragMoved) FinishRubberBand();
    const bool dragged = m_DragMoved != 0;
    endDrag();
    if (inside && !dragged && !handled) ClickHarbourLabel(chart);
}

bool CNavMap::ClickShips(Point3 chart, int type, bool townFound) {
    const CGameState& state = TheSession().State();
    const uint32_t local = state.seat.localMerchant;
    // A ship in sight is tested by its convoy's lead; a hit gives the ship.
    auto hitsInSight = [&](uint16_t seen) {
        const CShip* tested = state.ships.GetShip(StandIn(state, seen));
        return tested && HitsShip(*tested, chart.x, chart.y);
    };
    if (type == kMouseRightUp) {
        uint16_t index = 0;
        const std::span<const uint16_t> sel = Selection();
        const CShip* own = sel.size() == 1 ? state.ships.GetShip(sel[0]) : nullptr;
        // A chase needs exactly one selected ship, owned by the local player. Returning false lets
        // ReleaseRightButton go on to ordinary orders.
        if (!own || own->owner != local) return false;
        index = sel[0];
        for (uint16_t seen : own->contacts) {
            const CShip* tested = state.ships.GetShip(StandIn(state, seen));
            if (!tested) continue;
            // Pirates and ships marked hostile may be chased; a ship at sea also when the player's
            // own ship is marked hostile.
            const bool may = tested->state == kShipPirate || (tested->state == kShipAtSea && own->hostile) ||
                             tested->hostile;
            if (!may || !hitsInSight(seen)) continue;
            // The order names the ship that was sighted, although the hit was tested at its
            // convoy's lead. The same ship then flashes to confirm the click.
            TheSession().QueueCommand(cmd::ChaseShip{index, seen});
            m_FlashShip = seen;
            return true;
        }
        return false;
    }
    if (type != kMouseLeftUp) return false;
    std::vector<uint16_t> hits;
    auto add = [&hits](uint16_t s) {
        if (std::find(hits.begin(), hits.end(), s) == hits.end()) hits.push_back(s);
    };
    if (m_WaypointMode) {
        std::vector<uint16_t> chosen(Selection().begin(), Selection().end());
        const bool hadAny = !chosen.empty();
        ForOwnShips(state, [&](uint16_t i, const CShip& s) {
            if (!IsAtSea(s)) return;
            const uint16_t lead = StandIn(state, i);
            const CShip* l = state.ships.GetShip(lead);
            if (!l || !HitsShip(*l, chart.x, chart.y)) return;
            const auto at = std::find(chosen.begin(), chosen.end(), lead);
            if (at != chosen.end()) chosen.erase(at);
            else chosen.push_back(lead);
        });
        if (chosen.empty() && hadAny) m_BobOffset = kRestingBob;
        ShowSelection(chosen, kSelectList);
        return true;
    }
    ForOwnShips(state, [&](uint16_t i, const CShip& s) {
        if (!IsAtSea(s)) return;
        for (uint16_t seen : s.contacts)
            if (const CShip* c = state.ships.GetShip(seen); c && IsInSight(*c) && hitsInSight(seen)) add(seen);
        const uint16_t self = StandIn(state, i);
        if (const CShip* l = state.ships.GetShip(self); l && HitsShip(*l, chart.x, chart.y)) add(self);
    });
    if (hits.size() >= 2) {
        OpenFleetList(hits);
    } else if (hits.size() == 1) {
        const CShip* s = state.ships.GetShip(hits[0]);
        ShowSelection(hits, s && s->convoy != 0xFFFF ? kSelectConvoy : kSelectOne);
        if (s) UpdateSounds(kSelectSound, hits[0], s->ChartX(), s->ChartY(), 0);
    } else if (!townFound) {
        ShowSelection({}, kSelectList);
        m_BobOffset = kRestingBob;
    }
    return !hits.empty();
}

bool CNavMap::ClickHarbourLabel(Point3 chart) {
    std::vector<uint16_t> ships;
    uint32_t town = 0;
    if (!ShipsAtHarbourLabel(TheSession().State(), chart.x, chart.y, ships, &town)) return false;
    // With two or more ships in port the fleet list of that town opens for choosing, a single one
    // is selected at once, and with none the click is used up without effect.
    if (ships.size() >= 2) OpenFleetListForTown(town);
    else if (ships.size() == 1) ShowSelection(ships, kSelectOne);
    return true;
}

void CNavMap::AddBattleMarker(uint16_t battle, int32_t x, int32_t y) {
    // A battle has one marker, so an older one with the same id goes first. Id, x and y sit in
    // three lists under the same position; they must be added to and erased from together.
    RemoveBattleMarker(battle);
    m_BattleMarkerIds.push_back(battle);
    m_BattleMarkerX.push_back(x);
    m_BattleMarkerY.push_back(y);
    CenterOn(x, y);
}

void CNavMap::RemoveBattleMarker(uint16_t battle) {
    // Runs from the back so that erasing does not shift entries still to be looked at. The test
    // comes before the decrement takes effect, so the unsigned counter also copes with an empty
    // list.
    for (size_t i = m_BattleMarkerIds.size(); i-- > 0;)
        if (m_BattleMarkerIds[i] == battle) {
            m_BattleMarkerIds.erase(m_BattleMarkerIds.begin() + static_cast<std::ptrdiff_t>(i));
            m_BattleMarkerX.erase(m_BattleMarkerX.begin() + static_cast<std::ptrdiff_t>(i));
            m_BattleMarkerY.erase(m_BattleMarkerY.begin() + static_cast<std::ptrdiff_t>(i));
        }
    Invalidate();
}

bool CNavMap::ClickBattleMarker(Point3 chart) {
    for (size_t i = 0; i < m_BattleMarkerIds.size(); ++i) {
        // A hit is less than 20 pixels away on both axes: for a marker at x 500, a click at 519
        // counts and one at 520 does not. Of overlapping markers, the one earlier in the list
        // wins.
        if (std::abs(m_BattleMarkerX[i] - chart.x) < 20 && std::abs(m_BattleMarkerY[i] - chart.y) < 20) {
            ShowBattle(m_BattleMarkerIds[i]);
            return true;
        }
    }
    return false;
}

// --- Rubber band ---

void CNavMap::UpdateRubberBand(Point3 mouse) {
    auto edges = [this] {
        if (m_SelRectLeft < 0) return;
        const Rect r = ToScreen(m_SelRectLeft, m_SelRectTop, m_SelRectRight, m_SelRectBottom);
        // Four strips three pixels wide are marked instead of the whole frame. edges runs before
        // and after the change, so the old lines are wiped and the new ones drawn.
        InvalidateTwice({r.left - 1, r.top - 1, r.left + 2, r.bottom + 2});
        InvalidateTwice({r.right - 1, r.top - 1, r.right + 2, r.bottom + 2});
        InvalidateTwice({r.left - 1, r.top - 1, r.right + 2, r.top + 2});
        InvalidateTwice({r.left - 1, r.bottom - 1, r.right + 2, r.bottom + 2});
    };
    edges();
    mouse.x = std::min(mouse.x, GetWidth() - 1);
    mouse.y = std::max(mouse.y, 0);
    const Point3 at = ToChart(mouse);
    // A left edge of -1 means that no band exists, so this point becomes the anchor. Later calls
    // leave the anchor alone and move the opposite corner.
    if (m_SelRectLeft < 0) {
        m_SelAnchorX = static_cast<int16_t>(at.x);
        m_SelAnchorY = static_cast<int16_t>(at.y);
    }
    // The anchor can lie on either side: with anchor 300 and pointer 250, the band runs from 250
    // to 300. Holding the left edge at 0 or more also matters because a negative one would be read
    // as no band.
    m_SelRectLeft = std::max(std::min<int>(m_SelAnchorX, at.x), 0);
    m_SelRectRight = std::min(std::max<int>(m_SelAnchorX, at.x), kChartWidth - 1);
    m_SelRectTop = std::max(std::min<int>(m_SelAnchorY, at.y), 0);
    m_SelRectBottom = std::min(std::max<int>(m_SelAnchorY, at.y), kChartHeight - 1);
    edges();
}

void CNavMap::FinishRubberBand() {
    const CGameState& state = TheSession().State();
    std::vector<uint16_t> found;
    int halfW = 0, halfH = 0;
    // Own ships count when the frame touches about half an icon around their position. Without the
    // icon texture both margins stay 0 and the position itself must lie inside.
    if (m_IconsSchnigge) {
        int texture = 0;
        FrameRect f;
        if (m_IconsSchnigge->GetFrame(0, &texture, f)) {
            halfW = f.width / 2;
            halfH = f.height / 2;
        }
    }
    auto within = [this](const CShip& s, int mx, int my) {
        return s.ChartX() >= m_SelRectLeft - mx && s.ChartX() <= m_SelRectRight + mx &&
               s.ChartY() >= m_SelRectTop - my && s.ChartY() <= m_SelRectBottom + my;
    };
    ForOwnShips(state, [&](uint16_t i, const CShip& s) {
        if (!IsAtSea(s)) return;
        for (uint16_t seen : s.contacts) {
            const CShip* c = state.ships.GetShip(seen);
            if (c && IsInSight(*c) && within(*c, 20, 20) && std::find(found.begin(), found.end(), seen) == found.end())
                found.push_back(seen);
        }
        // Own ships go to the front and contacts to the back. If own ship 3 with contact 12 is
        // found, then own ship 7, the list reads 7, 3, 12, so the convoy test below starts from an
        // own ship whenever there is one.
        if (within(s, halfW, halfH) && std::find(found.begin(), found.end(), i) == found.end())
            found.insert(found.begin(), i);
    });
    if (found.size() != Selection().size()) InvalidateChart();
    if (found.empty()) {
        ShowSelection({}, kSelectList);
    } else if (found.size() == 1) {
        ShowSelection(found, kSelectOne);
    } else {
        const CShip* first = state.ships.GetShip(found[0]);
        const uint16_t convoy = first ? first->convoy : 0xFFFF;
        const bool oneConvoy = convoy != 0xFFFF && std::all_of(found.begin(), found.end(), [&](uint16_t s) {
                                   const CShip* ship = state.ships.GetShip(s);
                                   return ship && ship->convoy == convoy;
                               });
        // A convoy is selected as a whole when all the ships found belong to it. A mix of convoys,
        // single ships or strangers goes to the fleet list, where the player chooses.
        if (oneConvoy) ShowSelection(found, kSelectConvoy);
        else OpenFleetList(found);
    }
}

// --- Dragging a route point ---

void CNavMap::UpdateRouteDrag() {
    uint16_t index = 0;
    const CShip* ship = SingleSelectedShip(&index);
    const CGameState& state = TheSession().State();
    if (m_RouteDragging) {
        // First half, while the button is held: find a reachable via point near the pointer and
        // show the route through it. The second half, after release, turns that point into orders.
        if (!ship || !ship->path || ship->path->Count() < 1) return;
        const Point3 mouse = ToChart({g_MouseX - GetX(), g_MouseY - GetY(), 0});
        if (!CanClassReach(*ship, mouse.x, mouse.y)) return;
        auto passable = [&state](int x, int y) { return state.navigator.IsPassable(x - kNavOriginX, y - kNavOriginY); };
        if (m_ViaX < 0) {
            int found = -1, fx = 0, fy = 0;
            if (passable(mouse.x, mouse.y)) {
                found = 0;
                fx = mouse.x;
                fy = mouse.y;
            }
            // Searches outward in square rings and stops at the first passable point. Testing just
            // the points at exactly distance r avoids repeating the inner ones; ring 1 has 8
            // points, and nine rings cover a square of 19 by 19 around the pointer.
            for (int r = 1; r <= 9 && found < 0; ++r)
                for (int dy = -r; dy <= r && found < 0; ++dy)
                    for (int dx = -r; dx <= r && found < 0; ++dx)
                        if (std::max(std::abs(dx), std::abs(dy)) == r && passable(mouse.x + dx, mouse.y + dy)) {
                            found = r;
                            fx = mouse.x + dx;
                            fy = mouse.y + dy;
                        }
            // The via point stays at -1, so the search starts again at the next pointer position
            // and a release now orders nothing.
            if (found < 0) return;
            m_ViaX = static_cast<int16_t>(fx);
            m_ViaY = static_cast<int16_t>(fy);
            m_ViaPassable = true;
        }
        const int dx = mouse.x - m_ViaX, dy = mouse.y - m_ViaY;
        const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        // The via point stays put until the pointer is more than 50 pixels away, then follows by
        // at most 50 pixels a call. With the pointer 80 to the right it tries 50 pixels along the
        // line, then 49, 48 and so on back to where it stood, and takes the first passable place.
        if (length > 50.0f || !m_ViaPassable) {
            m_ViaPassable = false;
            for (int d = static_cast<int>(std::min(length, 50.0f)); d >= 0; --d) {
                const float t = length > 0.0f ? static_cast<float>(d) / length : 0.0f;
                const int x = m_ViaX + static_cast<int>(static_cast<float>(dx) * t);
                const int y = m_ViaY + static_cast<int>(static_cast<float>(dy) * t);
                if (!CanClassReach(*ship, x, y)) return;
                if (passable(x, y)) {
                    m_ViaX = static_cast<int16_t>(x);
                    m_ViaY = static_cast<int16_t>(y);
                    m_ViaPassable = true;
                    break;
                }
            }
        }
        if (!m_ViaPassable) return;
        const std::vector<ChartPoint> input = {{ship->ChartX(), ship->ChartY()}, {m_ViaX, m_ViaY},
                                               ship->path->points.back()};
        SeaRoutePtr route;
        // The old preview goes before the search, so a failed search shows no preview at all
        // instead of a route that no longer fits the pointer.
        m_PreviewRoute.reset();
        if (state.navigator.FindRoute(state.world, state.townTable, input, route)) m_PreviewRoute = std::move(route);
        InvalidateChart();
        return;
    }
    // Runs after release. The ship is checked again, because it may have arrived or lost its route
    // during the drag.
    if (ship && m_ViaX >= 0 && ship->path && ship->path->Count() > 0 && ship->state == kShipAtSea) {
        const ChartPoint last = ship->path->points.back();
        CGameSession& session = TheSession();
        // The new course goes out as numbered points: 0 the ship's present place, 1 the dragged
        // point, 2 the old destination, then a command with -1 and no point. They are queued, so
        // the ship's path does not change in this call; keep their order.
        session.QueueCommand(cmd::SailTo{index, 0, ship->ChartX(), ship->ChartY()});
        session.QueueCommand(cmd::SailTo{index, 1, m_ViaX, m_ViaY});
        session.QueueCommand(cmd::SailTo{index, 2, last.x, last.y});
        session.QueueCommand(cmd::SailTo{index, -1});
    }
    // Done whether or not orders were sent, so the next drag starts without a via point or preview
    // left from this one.
    m_PreviewRoute.reset();
    m_ViaX = m_ViaY = -1;
    m_ViaPassable = false;
}

} // namespace velmora
