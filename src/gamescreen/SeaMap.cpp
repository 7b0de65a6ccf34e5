// The sea overview map: its picture, the dots of towns and ships, the
// flashes and marks, the chart's frame, and what the mouse does on it.
#include "gamescreen/SeaMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "2DLib/ScriptCache.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TradeParchment.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/LightningView.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

constexpr uint32_t kTownColour = 0xFFB40000;
constexpr uint32_t kOfficeTownColour = 0xFF0000FF;
constexpr uint32_t kHoverTownColour = 0xFFFFFF64;
constexpr uint32_t kHarbourCross = 0xFFBFBFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kOwnBlue = 0xFF0000FF;
constexpr uint32_t kFrameColour = 0xFF646464;
constexpr int kFrameBlend = 3;
// A dot under the mouse lies strictly within this many pixels.
constexpr int kTownReach = 4;
// Invalidated round a ship's square, a town's diamond and its outline.
constexpr int kDotBox = 3;
constexpr int kTownBox = 4;

// Fetched anew on each call, so callers such as IsSelected see the current selection; false asks
// GetSelectedShips for its result without a first argument to fill in.
std::span<const uint16_t> Selection() { return GameView().GetSelectedShips(nullptr, false); }

const CMerchant* LocalMerchant(const CGameState& state) {
    return state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
}

// Every ship of the local player, in the order of his list.
template <class Fn> void ForOwnShips(const CGameState& state, Fn fn) {
    // The ships form a chain: firstShip starts it, nextOfOwner links it and 0xFFFF ends it. An
    // unknown merchant or a broken index ends the walk quietly.
    const CMerchant* m = LocalMerchant(state);
    if (!m) return;
    // The guard allows at most as many steps as there are ships, so a chain that loops back on
    // itself still ends. A `return` inside `fn` skips just that ship; the walk goes on.
    int guard = state.ships.ShipCount();
    for (uint16_t s = m->firstShip; s != 0xFFFF && guard-- > 0;) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship) return;
        fn(s, *ship);
        s = ship->nextOfOwner;
    }
}

bool IsOwn(const CGameState& state, const CShip& ship) { return ship.owner == state.seat.localMerchant; }

bool IsSelected(uint16_t ship) {
    const auto sel = Selection();
    return std::find(sel.begin(), sel.end(), ship) != sel.end();
}

bool ChartShown() { return FindWindow<CNavMap>() && FindWindow<CNavMap>()->IsVisible(); }

// The chart takes the town view's place, as the game screen's switch does.
void ShowChart() {
    if (!ChartShown()) CGameScreen::ShowSeaChartInsteadOfTown();
}

void Fill(int x, int y, int w, int h, uint32_t colour) {
    rdx_SetConstantColor(colour);
    rdx_FillSolidRect(x, y, w, h);
}

// A diamond of `radius`: rows of 1, 3, ... 2 radius + 1, ... 3, 1 pixels.
void Diamond(int cx, int cy, int radius, uint32_t colour) {
    rdx_SetConstantColor(colour);
    for (int dy = -radius; dy <= radius; ++dy) {
        // With radius 2 the rows get half widths 0, 1, 2, 1, 0, which makes them 1, 3, 5, 3 and 1
        // pixels wide.
        const int half = radius - std::abs(dy);
        rdx_FillSolidRect(cx - half, cy + dy, 2 * half + 1, 1);
    }
}

void DiamondOutline(int cx, int cy, int radius, uint32_t colour) {
    rdx_SetConstantColor(colour);
    for (int dy = -radius; dy <= radius; ++dy) {
        const int half = radius - std::abs(dy);
        rdx_FillSolidRect(cx - half, cy + dy, 1, 1);
        // The top and bottom rows have half 0, where the left and right pixels are the same one,
        // already drawn.
        if (half > 0) rdx_FillSolidRect(cx + half, cy + dy, 1, 1);
    }
}

void Outline(int left, int top, int right, int bottom, uint32_t colour) {
    rdx_SetConstantColor(colour);
    // All four edges belong to the outline: from x - 3 to x + 1 it is 5 pixels wide and so fits
    // exactly round a ship's 5 by 5 square.
    const int w = right - left + 1, h = bottom - top + 1;
    rdx_FillSolidRect(left, top, w, 1);
    rdx_FillSolidRect(left, bottom, w, 1);
    rdx_FillSolidRect(left, top, 1, h);
    rdx_FillSolidRect(right, top, 1, h);
}

uint32_t Grey(uint32_t alpha, int level) {
    // Just the low byte of the level is kept, so it cannot spill into the neighbouring channels:
    // alpha 0x80 with level 255 gives 0x80FFFFFF.
    const uint32_t v = static_cast<uint32_t>(level) & 0xFF;
    return alpha << 24 | v << 16 | v << 8 | v;
}

} // namespace

// Clear tests m_Background before resetting it, so the member must already hold 0 when the
// constructor's body runs.
CSeaMap::CSeaMap() : CDrawable("CSeaMap") { Clear(); }

CSeaMap::~CSeaMap() { Clear(); }

void CSeaMap::DropLists() {
    m_OwnDots = {};
    m_SeenDots = {};
    m_SeenDotShips = {};
}

void CSeaMap::Clear() {
    // The handle is zeroed right after it is freed, so a second Clear, as in the destructor, does
    // not free it twice.
    if (m_Background != 0) rdx_FreeTextureImage(m_Background);
    m_Background = 0;
    m_BgWidth = m_BgHeight = 0;
    DropLists();
    m_Towns.clear();
    m_Markers.clear();
    m_HarbourFlags.clear();
    m_PulseLevel = 0;
    m_PulseStep = kPulseStep;
    m_NextPulseTime = 0;
    m_SelectionShown = 0;
    m_Dragging = 0;
    m_FrameX1 = m_FrameY1 = m_FrameX2 = m_FrameY2 = 0;
    m_FrameVisible = 0;
    m_HoverTown = m_LastHoverTown = kNoTown;
}

// Lighter than Clear: the picture, the markers and the chart's frame stay. With the town list
// empty, the loops over towns do nothing until BuildTownList runs again.
void CSeaMap::FreeData() {
    DropLists();
    m_Towns.clear();
    m_HarbourFlags.clear();
}

bool CSeaMap::Load(std::string /*file*/, int section) {
    char name[32];
    // The section number picks the script section, so 2 reads the key BGTexFile from SEAMAP2. The
    // longest 32-bit number still fits the buffer.
    std::snprintf(name, sizeof name, "SEAMAP%u", static_cast<unsigned>(section));
    const std::string picture = g_ScriptCache.GetString(name, "BGTexFile", "", kScript);
    if (m_Background != 0) rdx_FreeTextureImage(m_Background);
    m_Background = picture.empty() ? 0 : LoadTextureFromArchive(picture.c_str(), 0);
    RdxTextureInfo info{};
    // A texture whose size cannot be read is given back and counts as not loaded. On failure the
    // map keeps its former size, and Draw leaves the picture out because the handle is 0.
    if (m_Background == 0 || !rdx_GetTextureInfo(m_Background, &info)) {
        if (m_Background != 0) rdx_FreeTextureImage(m_Background);
        m_Background = 0;
        return false;
    }
    // The stored size includes the margin round the picture; Draw subtracts the same constants to
    // get the bitmap's own size back.
    m_BgWidth = info.width + kExtraWidth;
    m_BgHeight = info.height + kExtraHeight;
    SetSize(m_BgWidth, m_BgHeight, 0);
    return true;
}

CSeaMap::Town CSeaMap::TownEntry(const CGameState& state, uint32_t town) const {
    // The town number goes through townTableIndex to reach its table entry. Nothing checks it
    // here, so callers must pass a number below GetTownCount().
    const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[town]);
    Town t;
    t.x = static_cast<int16_t>(RoundMapX(e.symbolX));
    t.y = static_cast<int16_t>(RoundMapY(e.symbolY));
    return t;
}

void CSeaMap::BuildTownList() {
    const CGameState& state = TheSession().State();
    m_Towns.clear();
    // A town's place in m_Towns is its number in the world, and m_HarbourFlags runs parallel to
    // it. Mouse, drawing and flash code all index both lists by town number.
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) m_Towns.push_back(TownEntry(state, t));
    m_HarbourFlags.assign(m_Towns.size(), 0);
}

void CSeaMap::AddTown() {
    const CGameState& state = TheSession().State();
    const uint32_t count = state.world.GetTownCount();
    if (count == 0) return;
    // Appends just the newest town, so it must run once for each town founded, after the world has
    // counted it. Otherwise list places and town numbers drift apart.
    m_Towns.push_back(TownEntry(state, count - 1));
    m_HarbourFlags.push_back(0);
}

void CSeaMap::MarkPosition(int chartX, int chartY) {
    // Markers fade in Draw, which does nothing while the map is hidden; one added then would wait
    // unfaded until the map is shown.
    if (!IsVisible() || TheSession().timeMode == kTimeFast) return;
    // Duplicates are compared in map pixels, not chart units, so two nearby chart points that
    // round to one pixel share a marker, and the earlier one goes on fading undisturbed.
    const int16_t x = static_cast<int16_t>(RoundMapX(chartX));
    const int16_t y = static_cast<int16_t>(RoundMapY(chartY));
    for (const Marker& m : m_Markers)
        if (m.x == x && m.y == y) return;
    m_Markers.push_back(Marker{x, y, kFullFade, 1});
}

void CSeaMap::InvalidateAround(int x, int y, int half) const {
    // The extra pixel at the right and bottom keeps x + half and y + half inside even where a
    // rectangle's far edges do not count. A town's outline of radius 4 needs all 9 pixels.
    g_ScreenList.InvalidateRect(Rect{GetX() + x - half, GetY() + y - half, GetX() + x + half + 1, GetY() + y + half + 1});
}

void CSeaMap::InvalidateMap() const { g_ScreenList.InvalidateRect(ScreenArea()); }

void CSeaMap::InvalidateTown(uint32_t town, int half) const {
    // Numbers past the list are ignored, so Update can pass the hover value that stands for no
    // town without testing it first.
    if (town < m_Towns.size()) InvalidateAround(m_Towns[town].x, m_Towns[town].y, half);
}

void CSeaMap::InvalidateFrame() const {
    g_ScreenList.InvalidateRect(
        Rect{GetX() + m_FrameX1 - 10, GetY() + m_FrameY1 - 10, GetX() + m_FrameX2 + 11, GetY() + m_FrameY2 + 11});
}

void CSeaMap::SetViewFrame(int x1, int y1, int x2, int y2) {
    // The old place must be invalidated before the coordinates change, and the new one after;
    // leaving out the first would leave the old outline on the screen.
    InvalidateFrame();
    m_FrameX1 = x1;
    m_FrameY1 = y1;
    m_FrameX2 = x2;
    m_FrameY2 = y2;
    InvalidateFrame();
    m_FrameVisible = 1;
}

void CSeaMap::HideViewFrame() {
    InvalidateFrame();
    m_FrameX1 = m_FrameY1 = m_FrameX2 = m_FrameY2 = 0;
    // The next update takes the frame off while the chart stays hidden.
    m_FrameVisible = 1;
}

bool CSeaMap::EndDrag() {
    m_Dragging = 0;
    m_keyFocus = false;
    return true;
}

void CSeaMap::AddClipRect(Point3 origin) {
    if (m_wholeAreaCount == 0) CDrawable::AddClipRect(origin);
}

// --- Ship dots ---

void CSeaMap::ClearDots() {
    // The old squares are invalidated while their positions are still known; a moving ship would
    // otherwise leave a trail.
    for (const Dot& d : m_OwnDots) InvalidateAround(d.x, d.y, kDotBox);
    for (const Dot& d : m_SeenDots) InvalidateAround(d.x, d.y, kDotBox);
    // The lists keep their room: a frame finds about as many as the last.
    m_OwnDots.clear();
    m_SeenDots.clear();
    m_SeenDotShips.clear();
}

void CSeaMap::AddSeenDot(const CGameState& state, uint16_t ship) {
    const CShip* s = state.ships.GetShip(ship);
    if (!s) return;
    const Dot d{static_cast<int16_t>(ToMapX(s->ChartX())), static_cast<int16_t>(ToMapY(s->ChartY()))};
    // Two of the player's ships may see the same ship, and each sees two:
    // the list grows past one entry per ship when it must.
    m_SeenDots.push_back(d);
    // Kept in step with m_SeenDots: Draw takes the ship number at the same index to find the dot's
    // colour.
    m_SeenDotShips.push_back(ship);
    InvalidateAround(d.x, d.y, kDotBox);
}

// Adds to the lists without emptying them, so ClearDots has to come first. The first pass collects
// what the player's ships at sea have in contact, the second the player's own ships.
void CSeaMap::RebuildShipDots() {
    const CGameState& state = TheSession().State();
    const bool mapShown = IsVisible();
    ForOwnShips(state, [&](uint16_t, const CShip& ship) {
        if (ship.state != kShipAtSea) return;
        for (uint16_t contact : ship.contacts) {
            const CShip* seen = state.ships.GetShip(contact);
            // Pirates are recorded even while the map is hidden; other ships need to be at sea and
            // the map shown.
            if (seen && (seen->state == kShipPirate || (seen->state == kShipAtSea && mapShown)))
                AddSeenDot(state, contact);
        }
    });
    if (!mapShown || !LocalMerchant(state)) return;
    ForOwnShips(state, [&](uint16_t index, const CShip& ship) {
        // A lost ship gets a dot only as long as it is selected.
        if (ship.state != kShipAtSea && !(ship.state == kShipLost && IsSelected(index))) return;
        const Dot d{static_cast<int16_t>(RoundMapX(ship.ChartX())), static_cast<int16_t>(RoundMapY(ship.ChartY()))};
        m_OwnDots.push_back(d);
        InvalidateAround(d.x, d.y, kDotBox);
    });
}

void CSeaMap::MarkHarbours(const CGameState& state, std::vector<uint8_t>& flags) const {
    std::fill(flags.begin(), flags.end(), uint8_t{0});
    ForOwnShips(state, [&](uint16_t, const CShip& ship) {
        // Relies on the order of the ship states: those below kShipToYard count as lying in
        // `town`. Several ships in one town still give a flag of 1.
        if (ship.state < kShipToYard && ship.town < flags.size()) flags[ship.town] = 1;
    });
}

bool CSeaMap::SetVisible(bool show) {
    if (show) {
        // Refreshing the flags here takes in arrivals from the hidden time silently; the next
        // Update compares against them and flashes only towns reached since.
        MarkHarbours(TheSession().State(), m_HarbourFlags);
        ClearDots();
        RebuildShipDots();
    }
    if (show != IsVisible()) InvalidateMap();
    return CDrawable::SetVisible(show);
}

// --- Each frame ---

void CSeaMap::Update() {
    const CGameState& state = TheSession().State();
    if (auto* chart = FindWindow<CNavMap>()) chart->CommitWaypoints();
    ClearDots();
    RebuildShipDots();

    const uint32_t now = GetGameClock();
    // The signed difference survives the wrap of the 32-bit clock: now = 5 and a due time of
    // 0xFFFFFFF0 give 21, so the step is due.
    if (static_cast<int32_t>(now - m_NextPulseTime) > 0) {
        m_NextPulseTime += kPulseStepMs;
        // After a long pause the due time jumps to now, so the missed steps are dropped instead of
        // being caught up one a frame.
        if (static_cast<int32_t>(now - m_NextPulseTime) > 0) m_NextPulseTime = now;
        // Worked out as an int so that leaving 0..255 can be seen before it is stored in a byte.
        // With a step of 10, level 250 gives 260, which is held at 255, and the step becomes -10.
        const int level = m_PulseLevel + m_PulseStep;
        if (level > 255) {
            m_PulseLevel = 255;
            m_PulseStep = static_cast<int8_t>(-m_PulseStep);
        } else if (level < 0) {
            m_PulseLevel = 0;
            m_PulseStep = static_cast<int8_t>(-m_PulseStep);
        } else {
            m_PulseLevel = static_cast<uint8_t>(level);
        }
    }

    for (uint32_t t = 0; t < m_Towns.size(); ++t) {
        Town& town = m_Towns[t];
        if (!town.flash) continue;
        // Draw lowers the fade and this ends the flash once it is below 0. The town is still
        // invalidated this last time, so that the flash's diamond is painted over.
        if (town.fade < 0) town.flash = 0;
        InvalidateTown(t, kTownBox);
    }
    for (size_t i = 0; i < m_Markers.size();) {
        // Invalidated before the erase, which loses the position. After an erase `i` stays put,
        // because the next marker has moved into its place.
        InvalidateAround(m_Markers[i].x, m_Markers[i].y, kTownBox);
        if (m_Markers[i].fade < 0) {
            m_Markers.erase(m_Markers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }

    // A ship of the player comes to lie in a town: the town flashes.
    std::vector<uint8_t> old = m_HarbourFlags;
    MarkHarbours(state, m_HarbourFlags);
    for (uint32_t t = 0; t < m_HarbourFlags.size() && t < m_Towns.size(); ++t) {
        // Going from 0 to 1 starts a flash; going from 1 to 0 merely redraws the town.
        if (m_HarbourFlags[t] == old[t]) continue;
        if (m_HarbourFlags[t]) {
            m_Towns[t].fade = kFullFade;
            m_Towns[t].flash = 1;
        }
        InvalidateTown(t, kTownBox);
    }

    const auto sel = Selection();
    for (uint16_t s : sel) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship || !IsOwn(state, *ship) || ship->state >= kShipToYard || ship->town >= m_Towns.size()) continue;
        // The selected ship's town pulses, so it is redrawn each update.
        InvalidateTown(ship->town, kTownBox);
        m_SelectionShown = 1;
    }
    // Which towns pulsed is not remembered, so when the selection becomes empty all of them are
    // redrawn once to remove the last pulse.
    if (m_SelectionShown && sel.empty()) {
        for (uint32_t t = 0; t < m_Towns.size(); ++t) InvalidateTown(t, kTownBox);
        m_SelectionShown = 0;
    }

    // Overrides whatever SetViewFrame or HideViewFrame set since the last update.
    m_FrameVisible = ChartShown() ? 1 : 0;
    if (m_HoverTown != m_LastHoverTown) {
        InvalidateTown(m_LastHoverTown, kTownBox);
        InvalidateTown(m_HoverTown, kTownBox);
        m_LastHoverTown = m_HoverTown;
    }
}

// --- The mouse ---

void CSeaMap::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    m_Dragging = 0;
    const auto sel = Selection();
    // With a parchment open the mouse neither moves the highlight nor gives orders, though a drag
    // has already been ended above.
    if (CParchmentBase::IsAnyOpen()) return;
    const CGameState& state = TheSession().State();
    const bool own = std::any_of(sel.begin(), sel.end(), [&](uint16_t s) {
        const CShip* ship = state.ships.GetShip(s);
        return ship && IsOwn(state, *ship);
    });
    const int px = point.x - GetX(), py = point.y - GetY();

    const uint32_t count = static_cast<uint32_t>(m_Towns.size());
    // `count` stands for no town. Where the reach of two towns overlaps, the lower number wins.
    uint32_t hit = count;
    for (uint32_t t = 0; t < count; ++t)
        if (std::abs(m_Towns[t].x - px) < kTownReach && std::abs(m_Towns[t].y - py) < kTownReach) {
            hit = t;
            break;
        }
    const bool isTown = hit < count && hit < state.world.GetTownCount();
    const bool office = isTown && state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant), hit);
    const bool here = isTown && (office || HasShipInHarbour(hit));
    // With an own ship selected any town lights up, as a possible destination; otherwise just
    // those that a left click would open, with an office or a ship in harbour.
    m_HoverTown = own || here ? hit : count;

    CNavMap* chart = FindWindow<CNavMap>();
    const int chartX = static_cast<int>(px * kScaleX), chartY = static_cast<int>(py * kScaleY);
    switch (event) {
    case kMouseLeftDown:
        // Pressing on a town that can be opened does nothing yet; the release below opens it.
        if (here) return;
        InvalidateMap();
        // Shown first: the chart shown centres on the town view's town.
        ShowChart();
        if (chart) chart->CenterOn(chartX, chartY);
        m_Dragging = 1;
        return;
    case kMouseLeftUp:
        if (here) {
            if (auto* view = FindWindow<CLightningView>()) view->ShowTown(static_cast<uint16_t>(hit), false, true, true, true);
            // Without this the town would still be highlighted when the map comes back, until the
            // next mouse event.
            m_HoverTown = kNoTown;
            CGameScreen::ShowTownInsteadOfSeaChart();
            return;
        }
        ShowChart();
        if (chart) chart->CenterOn(chartX, chartY);
        return;
    case kMouseRightUp: {
        if (chart) {
            // Turns the map pixel into a chart point and then a screen point. Chart point (1000,
            // 800), scrolled by (600, 500) with the chart's top at 40, gives (400, 340).
            int sx = static_cast<int>(px * kScaleX + 0.5) - chart->GetScrollX();
            int sy = chart->GetY() + static_cast<int>(py * kScaleY + 0.5) - chart->GetScrollY();
            // On a town the order goes to its approach point instead of the pixel clicked. The
            // hover town is set just for the call and taken back afterwards.
            if (own && isTown) {
                const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[hit]);
                chart->SetHoverTown(static_cast<uint16_t>(hit));
                sx = e.approachX - chart->GetScrollX();
                sy = chart->GetY() + e.approachY - chart->GetScrollY();
            }
            chart->OrderAtScreenPoint(sx, sy);
            if (own && isTown) {
                chart->SetHoverTown(CNavMap::kNoTown);
                // The flash answers the click itself; it does not depend on what became of the
                // order.
                m_Towns[hit].fade = kFullFade;
                m_Towns[hit].flash = 1;
                InvalidateTown(hit, kTownBox);
            }
        }
        // With no own ship selected, a right click on a town with the player's office opens trade
        // with that office.
        if (!own && office) {
            if (auto* trade = FindWindow<CTradeParchment>())
                trade->OpenFor(CNavMap::kTradeWithOffice, static_cast<int32_t>(state.seat.localMerchant),
                               static_cast<int32_t>(hit));
        }
        return;
    }
    default:
        return;
    }
}

// --- Drawing ---

void CSeaMap::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    const int mx = origin.x + GetX(), my = origin.y + GetY();
    const RdxRect area{mx, my, mx + GetWidth(), my + GetHeight()};
    const int oldDest = rdx_SetRenderDest(frame);
    if (!rdx_IsRectInClippingRegion(&area)) {
        // The early exit must put the render target back too, as it was switched before the
        // clipping test.
        rdx_SetRenderDest(oldDest);
        return;
    }
    const CGameState& state = TheSession().State();
    const uint32_t oldColour = rdx_GetConstantColor();
    const int oldSource = rdx_SetRenderSource(0);

    if (m_Background != 0) {
        rdx_SetConstantColor(kWhite);
        rdx_SetRenderSource(m_Background);
        rdx_DrawBitmapRect(0, 0, mx + kPictureLeft, my + kPictureTop, m_BgWidth - kExtraWidth,
                           m_BgHeight - kExtraHeight);
    }
    const CNavMap* chart = FindWindow<CNavMap>();
    const bool chartShown = chart && chart->IsVisible();
    const CLightningView* view = FindWindow<CLightningView>();
    const int32_t shownTown = view ? view->GetTown() : -1;
    for (uint32_t t = 0; t < m_Towns.size(); ++t) {
        const int x = mx + m_Towns[t].x, y = my + m_Towns[t].y;
        uint32_t colour = chart && chart->IsOfficeTown(t) ? kOfficeTownColour : kTownColour;
        // Hover is applied last and so wins over the office colour.
        if (t == m_HoverTown) colour = kHoverTownColour;
        Diamond(x, y, 3, colour);
        if (HasShipInHarbour(t)) {
            Fill(x - 1, y, 3, 1, kHarbourCross);
            Fill(x, y - 1, 1, 3, kHarbourCross);
        }
        if (!chartShown && shownTown >= 0 && static_cast<uint32_t>(shownTown) == t) DiamondOutline(x, y, 4, kWhite);
    }

    uint32_t colour = kWhite;
    for (size_t i = 0; i < m_SeenDots.size(); ++i) {
        const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(m_SeenDotShips[i]));
        if (ship && !IsOwn(state, *ship)) {
            const CMerchant* owner = state.world.GetMerchant(ship->owner);
            // Pirates, hostile ships and ships without a known owner are black, computer
            // merchants' ships white and those of other players red.
            if (ship->state == kShipPirate || ship->hostile || !owner) colour = kBlack;
            else colour = owner->IsComputer() ? kWhite : kRed;
        }
        Fill(mx + m_SeenDots[i].x - 3, my + m_SeenDots[i].y - 3, 5, 5, colour);
    }
    // Drawn after the seen ships, so the player's own squares lie on top where they overlap.
    for (const Dot& d : m_OwnDots) Fill(mx + d.x - 3, my + d.y - 3, 5, 5, kOwnBlue);

    ForOwnShips(state, [&](uint16_t index, const CShip& ship) {
        const int x = mx + RoundMapX(ship.ChartX()), y = my + RoundMapY(ship.ChartY());
        if (ship.state == kShipInBattle) Outline(x - 3, y - 3, x + 1, y + 1, kOwnBlue);
        // The battle outline above is drawn for unselected ships too; from here on only selected
        // ones pulse, and not while on expedition, being built or in a state beyond battle.
        if (!IsSelected(index) || ship.state > kShipInBattle || ship.state == kShipExpedition ||
            ship.state == kShipBuilding)
            return;
        const uint32_t pulse = Grey(0x80, m_PulseLevel);
        // A ship in town pulses inside the town's diamond, one elsewhere over its own square.
        if (ship.state < kShipToYard && ship.town < m_Towns.size())
            Diamond(mx + m_Towns[ship.town].x, my + m_Towns[ship.town].y, 2, pulse);
        else
            Fill(x - 3, y - 3, 5, 5, pulse);
    });

    for (Town& t : m_Towns) {
        if (!t.flash) continue;
        Diamond(mx + t.x, my + t.y, 2, Grey(0xFF, t.fade));
        // The fade moves one step per drawing, not per unit of time, and Update invalidates the
        // spot each time to keep it going.
        t.fade -= kFadeStep;
    }
    for (Marker& m : m_Markers) {
        Diamond(mx + m.x, my + m.y, 2, Grey(0xFF, m.fade));
        m.fade -= kFadeStep;
    }

    // The flag alone is not enough: HideViewFrame leaves it at 1 until the next update, so the
    // chart must really be up.
    if (m_FrameVisible && chartShown) {
        const int oldBlend = rdx_SetBlendMode(kFrameBlend);
        Outline(mx + m_FrameX1, my + m_FrameY1, mx + m_FrameX2, my + m_FrameY2, kFrameColour);
        rdx_SetBlendMode(oldBlend);
    }
    rdx_SetRenderSource(oldSource);
    rdx_SetConstantColor(oldColour);
    rdx_SetRenderDest(oldDest);
}

} // namespace velmora
