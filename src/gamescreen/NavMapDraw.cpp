// Drawing the sea chart, layer by layer from the background up: routes,
// towns, harbour ships, the rubber band, weather and the ships at sea with
// their owners' badges. A layer whose picture is missing is left out.
#include "gamescreen/NavMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Random.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

// Paints the chart view into a render target and works out which ships the chart shows. Draw sets
// up the destination, a clipper and the scroll offset, passes that offset to one painter after
// another and then puts the renderer's state back. Most pictures go through DrawFrame, which drops
// those outside the view. BuildVisibleShips fills m_VisibleShips in order of chart height and
// DrawShipsAtSea reads that list, so it must be built before Draw can show ships at sea. The
// weather is stepped and FadeSeenShips is called inside Draw, so both advance with the drawing.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// The top byte is the alpha, here 0x80 of 0xFF, so the edge lines of a route blend with the chart
// beneath them.
constexpr uint32_t kRouteShade = 0x80315A8C;
constexpr uint32_t kRubberBand = 0xFF646464;
constexpr uint32_t kTownNameColour = 0xFFFFE288;
constexpr int kRubberBandBlend = 3;
constexpr int kLabelFont = 0;
constexpr int kTownFont = 3;
// Town flags as the chart shows them.
constexpr uint32_t kFamine = 0x1000;
constexpr uint32_t kWeaponsWanted = 0x10000;
// Bits 18 to 22 of the flags hold the number of a good that has run out, and 0x1F there means
// none. Flags of 0x100000 give 0x100000 >> 18 = 4, so good 4.
constexpr int kShortGoodShift = 18;
constexpr uint32_t kShortGoodMask = 0x1F;

std::span<const uint16_t> Selection() { return GameView().GetSelectedShips(nullptr, false); }

// The town's flags as the local player knows them: news of a town far from
// his offices and ships reaches the chart days late.
uint32_t KnownTownFlags(const CGameState& state, uint32_t town) {
    return state.world.history.GetKnownFlags(state.world, town, state.seat.localMerchant);
}

bool IsOwnMerchant(const CGameState& state, uint32_t owner) { return owner == state.seat.localMerchant; }

} // namespace

// Gives the badge colour first and the colour of the label on it second. The order of the tests is
// the rule: a pirate state comes before ownership, and a war fleet's colours come before the local
// player's own. A ship whose owner can't be found gets the same colours as a pirate.
CNavMap::Tint CNavMap::OwnerTint(const CGameState& state, const CShip& ship) {
    const CMerchant* owner = state.world.GetMerchant(ship.owner);
    const bool own = IsOwnMerchant(state, ship.owner);
    // The hostile mark turns only other merchants' ships black. A hostile ship of the local player
    // keeps its usual tint here and gets a bar on its badge in DrawShipsAtSea instead.
    if (ship.state == kShipPirate || !owner || (!own && ship.hostile)) return {0xFF000000, 0xFFFFFFFF};
    if (ship.state == kShipWarFleet) return {0xFFFFFF00, 0xFF000000};
    if (own) return {0xFF0000FF, 0xFFFFFFFF};
    if (owner->IsComputer()) return {0xFFFFFFFF, 0xFF000000};
    return {0xFFFF0000, 0xFFFFFFFF};
}

// Picks at most one icon for each of two slots. Flags 0x7D0200 have 0x1F in the good's bits, so no
// good is short; 0x10000 is set and gives first = 5, and 0x200 gives second = 12. SituationKinds
// in NavMapIcons.cpp tests the same bits in the same order for the tooltips, so a change here has
// to be made there too.
CNavMap::StatusIcons CNavMap::TownStatusIcons(uint32_t flags) {
    StatusIcons icons;
    const uint32_t good = flags >> kShortGoodShift & kShortGoodMask;
    if (flags & kFamine) {
        icons.first = 6;
    } else if (good != kShortGoodMask) {
        icons.first = static_cast<int>(good);
        // Tells the caller to take the frame from the goods pictures, since the same number means
        // another picture in the event icons.
        icons.goodIcon = true;
    } else if (flags & kWeaponsWanted) {
        icons.first = 5;
    }
    // Sorted by priority, not by bit value: the first flag that is set wins. With 0x10 and 0x8
    // both set, frame 8 is shown and frame 10 is not.
    static constexpr struct {
        uint32_t flag;
        int frame;
    } kSecond[] = {{0x200, 12}, {0x4000000, 14}, {0x400, 13}, {0x10, 8}, {0x8000, 11}, {0x8, 10}, {0x800, 9}};
    for (const auto& s : kSecond)
        if (flags & s.flag) {
            icons.second = s.frame;
            break;
        }
    return icons;
}

// Draws one frame of a picture list with its top left corner at x, y, multiplied by nothing but
// the colour passed in. A null list or a frame the list doesn't have draws nothing, so callers can
// pass the result of a lookup straight in. The constant colour and render source stay changed
// afterwards, so a caller that draws text or lines next has to set its own colour.
void CNavMap::DrawFrame(CPackedTexture* list, int frame, int x, int y, uint32_t colour) const {
    int texture = 0;
    FrameRect r;
    if (!list || !list->GetFrame(frame, &texture, r)) return;
    // A picture that only touches the border from outside is dropped as well: with the view
    // starting at 100, one at x = 80 and 20 wide ends at 100 and shows no pixel.
    if (x + r.width <= GetX() || y + r.height <= GetY() || x >= GetX() + GetWidth() || y >= GetY() + GetHeight())
        return;
    rdx_SetConstantColor(colour);
    rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
}

// Paints the layers in a fixed order, and what is painted later covers what came before. Each rdx
// setting changed on the way is kept in an old value and put back at the end, because the caller
// goes on drawing with the same renderer.
void CNavMap::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    // Turns chart coordinates into target coordinates for the painters. With the view at 200 and a
    // scroll of 500, chart x = 620 lands at 620 + 200 - 500 = 320, plus the origin.
    const Point3 o{origin.x + GetX() - m_ScrollX, origin.y + GetY() - m_ScrollY, 0};
    const RdxRect area{origin.x + GetX(), origin.y + GetY(), origin.x + GetX() + GetWidth(),
                       origin.y + GetY() + GetHeight()};
    const int oldDest = rdx_SetRenderDest(frame);
    // This test comes after the destination is set and before anything else is changed, so the
    // destination is the one setting to undo when leaving early.
    if (!rdx_IsRectInClippingRegion(&area)) {
        rdx_SetRenderDest(oldDest);
        return;
    }
    const uint32_t oldColour = rdx_GetConstantColor();
    const int oldSource = rdx_SetRenderSource(0);
    // A separate clipper is made active for the chart, so the exclusions below don't stay in the
    // caller's clipper.
    const int clipper = rdx_GetRectClipper();
    const int oldClipper = rdx_SetActiveClipper(clipper);
    rdx_CopyClipper(clipper, oldClipper);
    // Open parchments are cut out of the drawing region, so the chart doesn't paint over them.
    CParchmentBase::ExcludeAllFromClip();
    // Takes away the band above the view and the strip to its right.
    rdx_SubClipRect_4i(0, 0, g_ScreenWidth, area.top);
    rdx_SubClipRect_4i(area.right, area.top, g_ScreenWidth, g_ScreenHeight);

    // The background under the view.
    int texture = 0;
    FrameRect bg;
    if (m_Background && m_Background->GetFrame(0, &texture, bg)) {
        rdx_SetConstantColor(kWhite);
        rdx_SetRenderSource(texture);
        rdx_DrawBitmapRect(m_ScrollX, m_ScrollY, area.left, area.top, GetWidth(), GetHeight());
    }
    // The point being dragged is centred on the via position and drawn with an alpha of 0x64, 100
    // of 255, so the chart shows through it. A negative m_ViaX means there is no point to show.
    if (m_RouteDragging && m_ViaX >= 0 && m_DragPoint) {
        FrameRect d;
        if (m_DragPoint->GetFrame(0, &texture, d))
            DrawFrame(m_DragPoint, 0, o.x + m_ViaX - d.width / 2, o.y + m_ViaY - d.height / 2, 0x64FFFFFF);
    }
    for (C2DAnimation& a : m_Anim2)
        if (a.IsRunning()) a.Draw(frame, origin);
    for (C2DAnimation& a : m_Anim7)
        if (a.IsRunning()) a.Draw(frame, origin);
    DrawShipRoutes(o);
    if (m_DestinationAnim.IsRunning()) m_DestinationAnim.Draw(frame, origin);
    DrawTownButtons(o);
    DrawBattleMarkers(o);
    DrawTownNames(o);
    DrawTownStatusIcons(o);
    DrawHarbourShips(o);
    DrawRubberBand(o);
    DrawWaypoints(o);
    // Stepped once before both weather passes, so the two work from the same frames.
    StepWeather(g_FrameClock.frameTime);
    // This pass draws kind 2 alone, beneath the ships. The pass with true comes after the ships
    // and draws kinds 0 and 1 over them.
    DrawWeather(o, false);
    DrawSeenShips(o);
    DrawShipsAtSea(o);
    DrawAnimations(frame, origin, true);
    DrawWeather(o, true);

    rdx_SetConstantColor(oldColour);
    rdx_SetRenderDest(oldDest);
    rdx_SetRenderSource(oldSource);
    // The old clipper has to be active again before the chart's own one is freed, or the renderer
    // would be left with a freed clipper.
    rdx_SetActiveClipper(oldClipper);
    rdx_FreeClipper(clipper);
}

void CNavMap::DrawAnimations(RenderTarget frame, Point3 origin, bool) {
    for (C2DAnimation& a : m_Anim0)
        if (a.IsRunning()) a.Draw(frame, origin);
    for (C2DAnimation& a : m_Anim19)
        if (a.IsRunning()) a.Draw(frame, origin);
    for (C2DAnimation& a : m_Anim3to6)
        if (a.IsRunning()) a.Draw(frame, origin);
    // Only the first running entry is drawn; the break leaves out any others that run at the same
    // time.
    for (C2DAnimation& a : m_MoverAnims)
        if (a.IsRunning()) {
            a.Draw(frame, origin);
            break;
        }
    if (m_Anim16.IsRunning()) m_Anim16.Draw(frame, origin);
    if (m_Anim17.IsRunning()) m_Anim17.Draw(frame, origin);
}

// Draws the route of each selected ship the local player owns, unless the ship is lost. StandIn
// turns a selected ship into the one that represents it on the chart, and that ship's path and
// cache entry are used.
void CNavMap::DrawShipRoutes(Point3 o) {
    const CGameState& state = TheSession().State();
    for (uint16_t selected : Selection()) {
        const uint16_t index = StandIn(state, selected);
        const CShip* ship = state.ships.GetShip(index);
        if (!ship || !IsOwnMerchant(state, ship->owner) || ship->state == kShipLost) continue;
        // Set as soon as a ship qualifies, even if it then turns out to have no path to draw.
        m_RoutesShown = 1;
        // One point makes no line, so a path needs at least two.
        if (!ship->path || ship->path->Count() <= 1) continue;
        const CRoutePolyline* route = CachedRoute(index, *ship->path);
        // While a preview exists it replaces the cached route of each ship reached here. It still
        // needs a selected ship with a path of its own, because the checks above come first.
        if (m_PreviewRoute) route = m_PreviewRoute.get();
        if (!route) continue;
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty
        // route.
        for (size_t i = 0; i + 1 < route->points.size(); ++i) {
            const int x1 = route->points[i].x + o.x, y1 = route->points[i].y + o.y;
            const int x2 = route->points[i + 1].x + o.x, y2 = route->points[i + 1].y + o.y;
            rdx_SetConstantColor(m_RouteColour);
            DrawScreenLine(x1, y1, x2, y2);
            rdx_SetConstantColor(kRouteShade);
            // The two shaded lines are set off across the run of the segment, so that the three
            // lie side by side. From (10,10) to (50,20) the width 40 beats the height 10, and they
            // go one row below and above. From (10,10) to (15,40) they go one column right and
            // left. An exact diagonal takes the second branch.
            if (std::abs(y2 - y1) < std::abs(x2 - x1)) {
                DrawScreenLine(x1, y1 + 1, x2, y2 + 1);
                DrawScreenLine(x1, y1 - 1, x2, y2 - 1);
            } else {
                DrawScreenLine(x1 + 1, y1, x2 + 1, y2);
                DrawScreenLine(x1 - 1, y1, x2 - 1, y2);
            }
            // Counts the three lines just drawn for this segment.
            m_RouteBudget += 3;
        }
    }
}

// Draws a button at each town and one more at the site the local merchant has marked.
void CNavMap::DrawTownButtons(Point3 o) {
    const CGameState& state = TheSession().State();
    const CMerchant* local = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        // The home town is tested first, so it keeps kind 1 even if it also counts as an office
        // town.
        const int kind = local && local->homeTown == t ? 1 : IsOfficeTown(t) ? 2 : 0;
        // The frames come in threes: normal, hovered, pressed. A pressed home town is 3 * 1 + 2 =
        // 5, a hovered office town 3 * 2 + 1 = 7, and an untouched other town 0. Pressed wins when
        // the mouse does both.
        const int frame = 3 * kind + (t == m_PressedTown ? 2 : t == m_HoverTown ? 1 : 0);
        DrawFrame(m_TownButtons, frame, e.symbolX + o.x, e.symbolY + o.y, kWhite);
    }
    // markedSite indexes the town table directly, whereas the towns above go through
    // townTableIndex. Values from kChartTowns upwards mean no marked site and must not reach the
    // table.
    if (local && local->markedSite < kChartTowns) {
        const TownTableEntry& e = state.townTable.Get(local->markedSite);
        // Uses the home town's three frames, 3 to 5. The site is no town of the world, so press
        // and hover are told by the special number kSettlementTown.
        const int frame = m_PressedTown == kSettlementTown ? 5 : m_HoverTown == kSettlementTown ? 4 : 3;
        DrawFrame(m_TownButtons, frame, e.symbolX + o.x, e.symbolY + o.y, kBlack);
    }
}

// The frame is fetched once beforehand because its size is needed to centre the marker on each
// battle. The ids, X and Y arrays run in parallel: entry i of each belongs to the same battle.
void CNavMap::DrawBattleMarkers(Point3 o) {
    CPackedTexture* marker = g_ResourceTable.FindByID(kBattleTex);
    int texture = 0;
    FrameRect r;
    if (!marker || !marker->GetFrame(0, &texture, r)) return;
    for (size_t i = 0; i < m_BattleMarkerIds.size(); ++i)
        DrawFrame(marker, 0, m_BattleMarkerX[i] + o.x - r.width / 2, m_BattleMarkerY[i] + o.y - r.height / 2, kWhite);
}

void CNavMap::DrawTownNames(Point3 o) {
    const CGameState& state = TheSession().State();
    rdx_SetFont(GetGlobalFontFace(kTownFont));
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        // Another alignment character keeps the previous town's.
        if (e.nameAlign == 'c') rdx_SetTextMode(kTextCentre);
        else if (e.nameAlign == 'l') rdx_SetTextMode(kTextLeft);
        else if (e.nameAlign == 'r') rdx_SetTextMode(kTextRight);
        const std::string name(state.names.GetTownName(static_cast<uint16_t>(t)));
        const int x = e.nameX + o.x, y = e.nameY + o.y;
        rdx_SetConstantColor(kBlack);
        // Four black copies, each one pixel off along a diagonal, form an outline that keeps the
        // name readable on the chart. The coloured text must come last, or the outline would cover
        // it.
        for (const auto& d : {std::pair{-1, -1}, std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, -1}})
            rdx_DrawText(x + d.first, y + d.second, name.c_str());
        rdx_SetConstantColor(kTownNameColour);
        rdx_DrawText(x, y, name.c_str());
    }
}

// Draws the pictures for the two slots that TownStatusIcons chose; a negative frame leaves its
// slot empty. The second stands 20 to the right of the first and doesn't move up when the first is
// empty.
void CNavMap::DrawTownStatusIcons(Point3 o) {
    const CGameState& state = TheSession().State();
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        const StatusIcons icons = TownStatusIcons(KnownTownFlags(state, t));
        if (icons.first >= 0)
            DrawFrame(icons.goodIcon ? m_MissingGoodsIcons : m_EventIcons, icons.first, e.eventX + o.x, e.eventY + o.y,
                      kWhite);
        if (icons.second >= 0) DrawFrame(m_EventIcons, icons.second, e.eventX + 20 + o.x, e.eventY + o.y, kWhite);
    }
}

// Shows where the local player's ships lie, with their number and the number in convoys, and
// whether other merchants' ships lie there. It gathers everything per town first and draws
// afterwards. The local player's ships must be counted before the others, because the second count
// uses h.ships to decide which towns he can see into.
void CNavMap::DrawHarbourShips(Point3 o) {
    const CGameState& state = TheSession().State();
    const uint32_t towns = state.world.GetTownCount();
    const uint32_t localIndex = state.seat.localMerchant;
    struct Harbour {
        int ships = 0, inConvoy = 0, largest = -1;
        int foreignShip = 0, foreignConvoy = 0;
    };
    std::vector<Harbour> harbours(towns);
    const CMerchant* local = state.world.GetMerchant(static_cast<uint16_t>(localIndex));
    auto walk = [&state](const CMerchant& m, auto fn) {
        // No chain can hold more ships than exist, so the guard ends the walk even if the links
        // run in a circle. 0xFFFF is the regular end.
        int guard = state.ships.ShipCount();
        for (uint16_t s = m.firstShip; s != 0xFFFF && guard-- > 0;) {
            const CShip* ship = state.ships.GetShip(s);
            if (!ship) return;
            fn(*ship);
            s = ship->nextOfOwner;
        }
    };
    if (local)
        walk(*local, [&](const CShip& s) {
            // Ships in a state from kShipToYard on aren't counted. The town test also keeps a ship
            // without a valid town from indexing past the end of harbours.
            if (s.state >= kShipToYard || s.town >= towns) return;
            Harbour& h = harbours[s.town];
            ++h.ships;
            if (s.convoy != 0xFFFF) ++h.inConvoy;
            // The highest ship class in the town is kept, since it is also the frame number of the
            // harbour picture. It starts at -1, so class 0 still registers.
            h.largest = std::max<int>(h.largest, s.shipClass);
        });
    CPackedTexture* shipIcons = g_ResourceTable.FindByID(kHarbourShipTex);
    for (uint32_t t = 0; t < towns; ++t) {
        if (harbours[t].ships == 0) continue;
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        DrawFrame(shipIcons, harbours[t].largest, e.landShipX + o.x, e.landShipY + o.y, kWhite);
    }
    // Foreign ships in towns where the local player lies or keeps an office.
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m) {
        if (m == localIndex) continue;
        const CMerchant* merchant = state.world.GetMerchant(m);
        walk(*merchant, [&](const CShip& s) {
            if (s.state >= kShipToYard || s.town >= towns) return;
            Harbour& h = harbours[s.town];
            if (h.ships == 0 && !IsOfficeTown(s.town)) return;
            const CConvoy* c = s.convoy != 0xFFFF ? state.ships.GetConvoy(s.convoy) : nullptr;
            // A ship outside a convoy, or in one flagged kConvoyOwnersOnly, counts as a single
            // ship of its owner. Here 2 stands for a human merchant and 3 for a computer one, and
            // the ship visited last decides.
            if (!c || (c->flags & kConvoyOwnersOnly)) {
                h.foreignShip = merchant->IsComputer() ? 3 : 2;
                return;
            }
            const CShip* lead = state.ships.GetShip(c->lead);
            // A convoy led by the local player is his own, even if other merchants' ships sail in
            // it. Other convoys are judged by the owner of the lead ship, not by the owner of the
            // ship at hand.
            if (!lead || lead->owner == localIndex) return;
            const CMerchant* leader = state.world.GetMerchant(lead->owner);
            h.foreignConvoy = leader && leader->IsComputer() ? 3 : 2;
        });
    }
    rdx_SetTextMode(kTextCentre);
    rdx_SetFont(GetGlobalFontFace(kLabelFont));
    for (uint32_t t = 0; t < towns; ++t) {
        const Harbour& h = harbours[t];
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        if (h.ships > 0) {
            char text[16];
            rdx_SetConstantColor(kBlack);
            std::snprintf(text, sizeof text, "%d", ShownCount(h.ships));
            rdx_DrawText(e.landShipX + 10 + o.x, e.landShipY + 4 + o.y, text);
            if (h.inConvoy > 0) {
                int texture = 0;
                FrameRect r{};
                // The convoy count is placed from the right edge of the picture, so its width is
                // needed. Without the picture kLabelWidth stands in, and the number still appears.
                const int width =
                    shipIcons && shipIcons->GetFrame(h.largest, &texture, r) ? r.width : kLabelWidth;
                std::snprintf(text, sizeof text, "%d", ShownCount(h.inConvoy));
                rdx_SetTextMode(kTextRight);
                rdx_DrawText(e.landShipX + width - 10 + o.x, e.landShipY + 4 + o.y, text);
                // Back to centred text, because the next town's ship count relies on the mode set
                // before the loop.
                rdx_SetTextMode(kTextCentre);
            }
        }
        if (h.foreignShip) DrawFrame(m_EventIcons, h.foreignShip == 2 ? 4 : 3, e.eventX + o.x, e.eventY + o.y, kWhite);
        if (h.foreignConvoy)
            DrawFrame(m_EventIcons, h.foreignConvoy == 2 ? 1 : 0, e.eventX + o.x, e.eventY + o.y, kWhite);
    }
}

// Draws the selection rectangle as four lines. Its corners are kept as chart coordinates and a
// negative left edge means there is none. The blend mode is restored here because Draw doesn't
// save it.
void CNavMap::DrawRubberBand(Point3 o) {
    if (m_SelRectLeft < 0) return;
    rdx_SetConstantColor(kRubberBand);
    const int old = rdx_SetBlendMode(kRubberBandBlend);
    const int l = m_SelRectLeft + o.x, t = m_SelRectTop + o.y, r = m_SelRectRight + o.x, b = m_SelRectBottom + o.y;
    DrawScreenLine(l, t, l, b);
    DrawScreenLine(r, t, r, b);
    DrawScreenLine(l, t, r, t);
    DrawScreenLine(l, b, r, b);
    rdx_SetBlendMode(old);
}

void CNavMap::DrawWaypoints(Point3 o) {
    CPackedTexture* marker = g_ResourceTable.FindByID(kWaypointTex);
    if (!marker) return;
    // Frame 7 needs a list of at least eight frames; a shorter one falls back on frame 0.
    const int frame = marker->GetFrameCount() > 7 ? 7 : 0;
    // The count is held to the size of the position array, so a larger m_WaypointCount can't read
    // past its end.
    int count = std::min(m_WaypointCount, static_cast<int32_t>(m_WaypointPos.size()));
    // While the destination animation runs, the last waypoint gets neither marker nor label.
    if (m_DestinationAnim.IsRunning() && count > 0) --count;
    rdx_SetFont(GetGlobalFontFace(kLabelFont));
    for (int i = 0; i < count; ++i) {
        const ChartPoint p = m_WaypointPos[static_cast<size_t>(i)];
        DrawFrame(marker, frame, p.x + o.x - 9, p.y + o.y - 9, kWhite);
        rdx_SetTextMode(kTextCentre);
        rdx_DrawText(p.x + o.x - 4, p.y + o.y - 14, m_WaypointLabels[static_cast<size_t>(i)].c_str());
    }
}

// Plays each weather picture back and forth through its frames. Two clocks run per slot:
// m_WeatherTurnTime says when a new direction is drawn by lot, m_WeatherFrameTime when the next
// frame is due. At most one frame is moved per call, however much time has passed.
void CNavMap::StepWeather(uint32_t now) {
    for (int i = 0; i < kWeatherSlots; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (m_WeatherKind[s] >= 16) continue;
        if (now >= m_WeatherTurnTime[s]) {
            const float r = static_cast<float>(InterfaceRand().Next()) / 32767.0f;
            // The wait is a random part of a quarter of the full run. With a step of 100, 8 frames
            // and r = 0.5 it is 800 * 0.5 / 4 = 100. The same r sets the direction, so the shorter
            // waits go with running forward.
            m_WeatherTurnTime[s] =
                now + static_cast<uint32_t>(static_cast<float>(m_WeatherStep[s] * m_WeatherFrames[s]) * r / 4.0f);
            m_WeatherForward[s] = r <= 0.5f ? 1 : 0;
        }
        // The ends overrule the lot: frame 0 has to go forward and the last frame back. With a
        // single frame both apply and the picture stands still.
        if (m_WeatherFrame[s] == 0) m_WeatherForward[s] = 1;
        if (m_WeatherFrames[s] > 0 && m_WeatherFrame[s] >= m_WeatherFrames[s] - 1) {
            m_WeatherForward[s] = 0;
            m_WeatherFrame[s] = static_cast<uint8_t>(m_WeatherFrames[s] - 1);
        }
        if (now >= m_WeatherFrameTime[s]) {
            if (m_WeatherForward[s] && m_WeatherFrame[s] + 1 < m_WeatherFrames[s]) ++m_WeatherFrame[s];
            else if (!m_WeatherForward[s] && m_WeatherFrame[s] > 0) --m_WeatherFrame[s];
            m_WeatherFrameTime[s] = now + m_WeatherStep[s];
        }
    }
}

void CNavMap::DrawWeather(Point3 o, bool storms) {
    for (int i = 0; i < kWeatherSlots; ++i) {
        const size_t s = static_cast<size_t>(i);
        const uint8_t kind = m_WeatherKind[s];
        // Reads as: skip unless this slot belongs to the current pass. For kind 2, (kind == 2) is
        // true, so it is skipped when storms is true and drawn when it is false; kinds 0 and 1 are
        // the other way round.
        if (kind >= 3 || (kind == 2) == storms) continue;
        const int id = kind == 0 ? m_StormListId : kind == 1 ? m_CalmListId : m_IcebergListId;
        CPackedTexture* list = g_ResourceTable.FindByID(id);
        int texture = 0;
        FrameRect r;
        if (!list || !list->GetFrame(m_WeatherFrame[s], &texture, r)) continue;
        const int x = m_WeatherPos[s].x + o.x - r.width / 2, y = m_WeatherPos[s].y + o.y - r.height / 2;
        // Kind 0 gets a see-through shadow 30 pixels lower, drawn first so that the picture lies
        // on top of it.
        if (kind == 0) DrawFrame(m_StormShadow, 0, x, y + 30, 0x78FFFFFF);
        DrawFrame(list, m_WeatherFrame[s], x, y, kWhite);
    }
}

// Draws the ships in m_SeenShips with the alpha held in m_SeenShipFade at the same index, so the
// two arrays must be changed together. A fade of 128 gives 0x80FFFFFF for the ship, and its badge
// takes the same alpha.
void CNavMap::DrawSeenShips(Point3 o) {
    const CGameState& state = TheSession().State();
    int texture = 0;
    FrameRect badge{};
    const bool hasBadge = m_ShipMarker && m_ShipMarker->GetFrame(0, &texture, badge);
    for (size_t i = 0; i < m_SeenShips.size(); ++i) {
        const CShip* ship = state.ships.GetShip(m_SeenShips[i]);
        FrameRect icon;
        if (!ship || !ShipIcon(*ship, &texture, icon)) continue;
        // The fade is the drawing's alpha.
        const uint32_t alpha = static_cast<uint32_t>(std::clamp<int>(m_SeenShipFade[i], 0, 255)) << 24;
        const int left = ship->ChartX() + o.x - icon.width / 2, top = ship->ChartY() + o.y - icon.height / 2;
        const Tint tint = OwnerTint(state, *ship);
        if (hasBadge) {
            // The badge sits at the left edge for the player's own ships and at the right edge for
            // others. With an icon 40 wide and a badge 16 wide, the right-hand one starts 24
            // pixels in.
            const int bx = IsOwnMerchant(state, ship->owner) ? left : left + icon.width - badge.width;
            DrawFrame(m_ShipMarker, 0, bx, top, (tint.colour & 0xFFFFFF) | alpha);
        }
        DrawFrame(GetShipIcons(ship->shipClass), ship->heading, left, top, 0xFFFFFF | alpha);
    }
    // Called after the loop, so this drawing still uses the fade values as they were when it
    // began.
    FadeSeenShips();
}

// Goes through m_VisibleShips twice: first badges and ships, then the markers. The second round is
// separate so that no ship drawn later can cover a marker. The list is sorted by chart height, so
// a ship lower on the chart overlaps one above it.
void CNavMap::DrawShipsAtSea(Point3 o) {
    const CGameState& state = TheSession().State();
    int texture = 0;
    FrameRect badge{};
    const bool hasBadge = m_ShipMarker && m_ShipMarker->GetFrame(0, &texture, badge);
    rdx_SetFont(GetGlobalFontFace(kLabelFont));
    for (uint32_t index : m_VisibleShips) {
        const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(index));
        FrameRect icon;
        if (!ship || !ShipIcon(*ship, &texture, icon)) continue;
        const int left = ship->ChartX() + o.x - icon.width / 2, top = ship->ChartY() + o.y - icon.height / 2;
        const Tint tint = OwnerTint(state, *ship);
        const bool own = IsOwnMerchant(state, ship->owner);
        if (hasBadge) {
            const int bx = own ? left : left + icon.width - badge.width;
            DrawFrame(m_ShipMarker, 0, bx, top, tint.colour);
            if (ship->convoy != 0xFFFF) {
                char text[16];
                std::snprintf(text, sizeof text, "%i", state.ships.CountConvoyShips(ship->convoy));
                rdx_SetConstantColor(tint.label);
                rdx_SetTextMode(kTextLeft);
                rdx_DrawText(bx + 7, top + 3, text);
            }
            if (own && ((ship->autoFlags & 1) || ship->hostile)) {
                // Bit 0 of autoFlags takes precedence over hostile when both are set. The bar is
                // inset 3 pixels on either side, so a badge 16 wide gets a bar of 10.
                rdx_SetConstantColor((ship->autoFlags & 1) ? 0xFFC8C800 : 0xFF000000);
                rdx_FillSolidRect(bx + 3, top + 3, badge.width - 6, 2);
            }
        }
        DrawFrame(ship->shipClass == 0   ? m_IconsSchnigge
                  : ship->shipClass == 1 ? m_IconsKraier
                  : ship->shipClass == 2 ? m_IconsKogge
                                         : m_IconsHolk,
                  ship->heading, left, top, kWhite);
    }
    // The selection markers above the selected ships, and the flashing
    // target.
    CPackedTexture* marker = g_ResourceTable.FindByID(kSelectionTex);
    FrameRect m;
    if (!marker || !marker->GetFrame(0, &texture, m)) return;
    const std::span<const uint16_t> sel = Selection();
    for (uint32_t index : m_VisibleShips) {
        const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(index));
        FrameRect icon;
        if (!ship || !ShipIcon(*ship, &texture, icon)) continue;
        const int cx = ship->ChartX() + o.x, top = ship->ChartY() + o.y - icon.height / 2;
        const Tint tint = OwnerTint(state, *ship);
        for (uint16_t s : sel)
            if (StandIn(state, s) == index)
                DrawFrame(marker, 0, cx - m.width / 2, top - m_BobOffset - m.height, tint.colour);
        // The flash level becomes the alpha over a fixed grey, so level 0 is invisible. The local
        // player's own ships don't flash.
        if (index == m_FlashShip && !IsOwnMerchant(state, ship->owner))
            DrawFrame(marker, 0, cx - m.width / 2, top - m.height, static_cast<uint32_t>(m_FlashLevel) << 24 | 0x808080);
    }
}

// Collects the player's ships that are at sea or in a war fleet, along with their contacts, and
// then marks the screen boxes to repaint. The list is cleared before the early returns, so a
// hidden chart or a missing local merchant leaves it empty, not stale.
void CNavMap::BuildVisibleShips() {
    m_VisibleShips.clear();
    if (!IsVisible()) return;
    const CGameState& state = TheSession().State();
    const CMerchant* local = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    if (!local) return;
    int texture = 0;
    FrameRect box{};
    // One box, taken from frame 0 of this list, serves for ships of all classes. If the list is
    // missing the box has no size, and a ship counts as on the chart only when its point lies
    // inside the view.
    if (m_IconsSchnigge) m_IconsSchnigge->GetFrame(0, &texture, box);
    auto onChart = [&](const CShip& s) {
        const int l = s.ChartX() - box.width / 2 - m_ScrollX, t = s.ChartY() - box.height / 2 - m_ScrollY;
        // A ship is kept as soon as one pixel of its box is inside. With a box 40 wide and a
        // scroll of 100, chart x = 85 gives l = -35 and a right edge of 5, so it stays; x = 80
        // gives a right edge of 0 and it goes.
        return l + box.width > 0 && t + box.height > 0 && l < GetWidth() && t < GetHeight();
    };
    auto insert = [&](uint16_t index) {
        const CShip* s = state.ships.GetShip(index);
        if (!s || !onChart(*s)) return;
        // Inserting at the upper bound keeps the list sorted by ChartY, and ships of equal height
        // stay in the order they were added. The comparison needs no null test because insert
        // admits only ships that GetShip finds.
        auto at = std::upper_bound(m_VisibleShips.begin(), m_VisibleShips.end(), s->ChartY(),
                                   [&state](int y, uint32_t other) {
                                       return y < state.ships.GetShip(static_cast<uint16_t>(other))->ChartY();
                                   });
        m_VisibleShips.insert(at, index);
    };
    int guard = state.ships.ShipCount();
    for (uint16_t i = local->firstShip; i != 0xFFFF && guard-- > 0;) {
        const CShip* s = state.ships.GetShip(i);
        if (!s) break;
        if (s->state == kShipAtSea || s->state == kShipWarFleet) {
            // Contacts are added only in the three states listed here, so a seen ship that has
            // since changed to another state is left out.
            for (uint16_t seen : s->contacts)
                if (const CShip* c = state.ships.GetShip(seen);
                    c && (c->state == kShipWarFleet || c->state == kShipPirate || c->state == kShipAtSea))
                    insert(seen);
            insert(StandIn(state, i));
        }
        i = s->nextOfOwner;
    }
    for (uint32_t index : m_VisibleShips) {
        const CShip* s = state.ships.GetShip(static_cast<uint16_t>(index));
        // The box is widened by 5 on each side, so a ship box 40 wide gives a repaint box of 50.
        const int l = s->ChartX() - box.width / 2 - 5, t = s->ChartY() - box.height / 2 - 5;
        const Rect r = ToScreen(l, t, l + box.width + 10, t + box.height + 10);
        if (!ChartRectVisible(r)) continue;
        InvalidateTwice(r);
        // Heard from the corner of its box, as a chart point.
        UpdateSounds(kShipSound, static_cast<int>(index), r.left - GetX() + m_ScrollX, r.top - GetY() + m_ScrollY, 0);
    }
}

} // namespace velmora
