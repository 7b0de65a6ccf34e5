// Sea hazards: storms and cold-season areas that the weather places by
// command 120, each marked by a ship record in the x-ordered chain of ships
// at sea. Every eight ticks a hazard damages, holds back or diverts the
// ships near it, and its lifetime runs down.

#include "rules/SeaHazards.h"

#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmora {

namespace {

using Cmd = CGameCommand;

// What a hazard reaches: ships within the square of this half-width are
// looked at, those within the circle of the damage radius are hit.
constexpr int kHazardWindow = 36;
constexpr int64_t kHazardDamageRadius2 = 28 * 28;
// A route point this near a hazard is passed round it.
constexpr int64_t kDetourRadius2 = 36 * 36;
// The update's period: the lifetime falls by as many ticks at each.
constexpr uint16_t kHazardPeriod = 8;
// The chart's countdown of a hazard in sight falls by this at each update.
constexpr uint16_t kHazardRedrawStep = 4;

// A storm damages and holds back, a squall only holds back, a cold-season
// area damages twice as hard.
enum SeaHazardKind : uint16_t { kHazardStorm = 0, kHazardSquall = 1, kHazardColdArea = 2 };

int64_t HazardSq(int64_t v) { return v * v; }

// Takes `damage` of each ship's own maximum (shifted by `shift`): a lone
// ship may sink, the ships of a convoy keep at least one point.
void DamageNearHazard(CShipManager& sm, CShip& s, int shift) {
    CConvoy* c = sm.GetConvoy(s.convoy);
    if (!c || !c->IsUsed()) {
        s.hull -= s.maxHull >> shift;
        s.changeFlags |= kShipChangedHull;
        return;
    }
    c->changeFlags |= kShipChangedHull;
    ForMembers(sm, *c, [&](uint16_t, CShip& m) {
        const int32_t left = m.hull - (m.maxHull >> shift);
        m.hull = std::max(left, std::min(m.hull, 1));
        m.changeFlags |= kShipChangedHull;
    });
}

// The ship falls back along its course to the first step it made on its
// present chart pixel; a ship lying still stays.
void HoldBackAtHazard(CShipManager& sm, CShip& s) {
    if (s.stepX == 0 && s.stepY == 0) return;
    // Whole steps back that keep the pixel in both directions.
    auto stepsWithin = [](int32_t pos, int32_t step) -> int64_t {
        const int64_t fraction = static_cast<uint32_t>(pos) & 0xFFFF;
        if (step > 0) return fraction / step;
        if (step < 0) return (0xFFFF - fraction) / -int64_t{step};
        return INT64_MAX;
    };
    const int64_t k = std::min(stepsWithin(s.posX, s.stepX), stepsWithin(s.posY, s.stepY));
    s.posX = static_cast<int32_t>(static_cast<uint32_t>(s.posX) - static_cast<uint32_t>(k * s.stepX));
    s.posY = static_cast<int32_t>(static_cast<uint32_t>(s.posY) - static_cast<uint32_t>(k * s.stepY));
    if (CConvoy* c = sm.GetConvoy(s.convoy); c && c->IsUsed()) {
        ForMembers(sm, *c, [&](uint16_t, CShip& m) {
            m.posX = s.posX;
            m.posY = s.posY;
        });
    }
}

// 120: a1 kind (low byte), a2 lifetime (low 16 bits), a3 and a4 the chart
// position. Sent by the host's weather; a value outside its field is no
// hazard of this game.
bool CheckStartWeather(const CGameState&, const cmd::StartWeather& c, int32_t) {
    return c.kind >= 0 && c.kind <= 0xFF && c.lifetime >= 0 && c.lifetime <= 0xFFFF && c.x >= 0 && c.x <= 0x7FFF &&
           c.y >= 0 && c.y <= 0x7FFF;
}

void OnStartWeather(CGameState& state, const cmd::StartWeather& c) {
    state.ships.AddHazard(state.world, state.townTable, static_cast<uint8_t>(c.kind), static_cast<uint16_t>(c.lifetime),
                          static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
}

constexpr CommandEntry kSeaHazardCommands[] = {
    Handles<cmd::StartWeather, CheckStartWeather, OnStartWeather>(CommandOrigin::Host),
};

} // namespace

void RegisterSeaHazardCommands(CCommandTable& table) { table.Register(kSeaHazardCommands); }

void RouteAroundHazard(CGameState& state, uint16_t index, int x, int y) {
    CShip* ship = state.ships.GetShip(index);
    if (!ship || !ship->path) return;
    CShip& s = *ship;
    const std::vector<ChartPoint>& points = s.path->points;
    const size_t count = points.size();
    if (count == 0 || s.pathIndex >= count) return;
    size_t i = s.pathIndex;
    while (i < count && HazardSq(points[i].x - x) + HazardSq(points[i].y - y) <= kDetourRadius2) ++i;
    // The rest of the way lies inside the hazard: nothing to go round.
    if (i >= count) return;
    // Already led round this hazard.
    if (s.replanIndex < count && std::abs(points[s.replanIndex].x - x) <= kHazardWindow &&
        std::abs(points[s.replanIndex].y - y) <= kHazardWindow)
        return;
    SeaRoutePtr route = s.path;
    uint8_t owned = s.ownPath;
    state.navigator.DetourAround(route, {static_cast<int16_t>(x), static_cast<int16_t>(y)}, {s.ChartX(), s.ChartY()},
                                 static_cast<int>(i), s.pathIndex, owned);
    s.path = std::move(route);
    s.ownPath = owned;
    if (s.owner == state.seat.localMerchant) GameView().FreeShipRoute(index);
    s.stepX = s.stepY = 0;
    s.replanIndex = s.pathIndex;
}

void UpdateHazards(CGameState& state) {
    CShipManager& sm = state.ships;
    const uint16_t n = sm.ShipCount();
    std::vector<uint16_t> near;
    for (SeaHazard& h : sm.hazards) {
        if (h.ship >= n) continue;
        CShip& marker = *sm.GetShip(h.ship);
        marker.state = kShipHazard;
        const int mx = marker.ChartX(), my = marker.ChartY();

        // The neighbours in x within the window, the left side first.
        near.clear();
        uint16_t k = marker.prevByX;
        for (uint16_t guard = n; guard > 0 && k < n && sm.GetShip(k)->ChartX() >= mx - kHazardWindow; --guard) {
            near.push_back(k);
            k = sm.GetShip(k)->prevByX;
        }
        k = marker.nextByX;
        for (uint16_t guard = n; guard > 0 && k < n && sm.GetShip(k)->ChartX() <= mx + kHazardWindow; --guard) {
            near.push_back(k);
            k = sm.GetShip(k)->nextByX;
        }
        for (uint16_t i : near) {
            CShip& s = *sm.GetShip(i);
            if (std::abs(s.ChartY() - my) > kHazardWindow) continue;
            if (s.HasCaptain(sm)) RouteAroundHazard(state, i, mx, my);
            if (HazardSq(s.ChartX() - mx) + HazardSq(s.ChartY() - my) >= kHazardDamageRadius2) continue;
            switch (h.kind) {
            case kHazardStorm:
                DamageNearHazard(sm, s, 6);
                HoldBackAtHazard(sm, s);
                break;
            case kHazardSquall:
                HoldBackAtHazard(sm, s);
                break;
            case kHazardColdArea:
                DamageNearHazard(sm, s, 5);
                break;
            default:
                break;
            }
        }

        if (h.redraw > 0) {
            if (h.redraw <= kHazardRedrawStep) {
                h.redraw = 0;
                GameView().RedrawSeaChart();
            } else {
                h.redraw = static_cast<uint16_t>(h.redraw - kHazardRedrawStep);
            }
        }
        if (h.lifetime < kHazardPeriod) {
            // The marker goes straight back to the pool: it was in no list
            // but the x chain.
            sm.DetachShipLinks(h.ship);
            marker.state = kShipFree;
            sm.Ships().Free(h.ship);
            h.ship = kNoIndex;
            if (h.redraw > 0) GameView().RedrawSeaChart();
        } else {
            h.lifetime = static_cast<uint16_t>(h.lifetime - kHazardPeriod);
        }
    }
}

} // namespace velmora
