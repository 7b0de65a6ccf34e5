// Convoys: forming and joining, the lead ship, departure at the slowest
// member's speed, sailing and arriving, dissolving with the escort fees of a
// public convoy, and the expedition off the chart's west edge.

#include "ships/ShipManager.h"

#include "ships/ShipWorld.h"
#include "sim/GameView.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr uint16_t kNone = 0xFFFF;
constexpr uint32_t kClosedPort = 0x4000200;
constexpr uint32_t kIceCover = 0x4000000;
constexpr int kFeeAccount = 15;    // what a merchant paid
constexpr int kEscortAccount = 18; // what a convoy's owner earned

CShipManager& SM() { return g_ShipManager; }
bool IsMerchant(uint8_t owner) { return owner < ShipWorld().MerchantCount(); }
bool IsHuman(uint8_t owner) { return IsMerchant(owner) && ShipWorld().IsHumanMerchant(owner); }
uint32_t Situation(uint32_t town) { return town < ShipWorld().TownCount() ? ShipWorld().TownSituation(town) : 0; }

// Calls fn(index, ship) for every member; fn may take the member out.
template <typename Fn>
void ForMembers(const CConvoy& c, Fn fn) {
    const uint16_t count = SM().ShipCount();
    for (uint16_t m = c.firstShip, g = 0; m < count && g <= count; ++g) {
        const uint16_t next = SM().GetShip(m)->next;
        fn(m, *SM().GetShip(m));
        m = next;
    }
}

bool IsMember(const CConvoy& c, uint16_t ship) {
    bool found = false;
    ForMembers(c, [&](uint16_t m, CShip&) { found |= m == ship; });
    return found;
}

bool InXChain(const CShip& s) { return s.prevByX != kNone || s.nextByX != kNone; }
} // namespace

bool CConvoy::PickLead() {
    CShipManager& sm = SM();
    if (firstShip >= sm.ShipCount()) {
        lead = kNone;
        return false;
    }
    const uint16_t old = lead;
    if (CShip* l = sm.GetShip(old); l && l->hull > 0 && l->crew > 0 && IsMember(*this, old)) return true;
    bool wasInChain = false;
    if (CShip* l = sm.GetShip(old);
        l && (l->state == kShipAtSea || l->state == kShipAtSeaHeld || l->state == kShipPirate)) {
        wasInChain = InXChain(*l);
        sm.DetachShipLinks(old);
    }
    auto take = [&](uint16_t ship) {
        lead = ship;
        if (wasInChain) sm.InsertByX(ship, kNone);
    };

    if (!IsMerchant(owner)) {
        uint16_t withCaptain = kNone, afloat = kNone;
        ForMembers(*this, [&](uint16_t m, CShip& s) {
            if (s.hull <= 0) return;
            if (afloat == kNone) afloat = m;
            if (withCaptain == kNone && s.HasCaptain()) withCaptain = m;
        });
        if (withCaptain == kNone && afloat == kNone) {
            lead = kNone;
            return false;
        }
        if (withCaptain == kNone) {
            withCaptain = afloat;
            sm.GetShip(afloat)->captain = sm.AllocCaptain(true);
        }
        flags &= ~kConvoyDissolve;
        take(withCaptain);
        return true;
    }

    uint16_t able = kNone;
    ForMembers(*this, [&](uint16_t m, CShip& s) {
        if (able == kNone && m != old && s.owner == owner && s.CanLeadConvoy()) able = m;
    });
    if (able != kNone) {
        if (CShip* o = sm.GetShip(old)) {
            // The new lead takes over the old one's automatic route.
            CShip& n = *sm.GetShip(able);
            if (n.routeStop != kNone) ShipWorld().ReleaseRouteStop(n.routeStop);
            n.routeStop = o->routeStop;
            o->routeStop = kNone;
        }
        take(able);
        return true;
    }
    flags |= kConvoyDissolve;
    uint16_t captained = kNone, own = kNone;
    ForMembers(*this, [&](uint16_t m, CShip& s) {
        if (s.owner != owner) return;
        if (own == kNone) own = m;
        if (captained == kNone && s.HasCaptain()) captained = m;
    });
    if (captained != kNone) {
        take(captained);
        return true;
    }
    if (own != kNone) {
        lead = own;
        return false;
    }
    lead = firstShip;
    owner = sm.GetShip(firstShip)->owner;
    changeFlags |= 0x400;
    return false;
}

bool CConvoy::Depart() {
    CShipManager& sm = SM();
    IShipWorld& world = ShipWorld();
    CShip* l = sm.GetShip(lead);
    if (!l) {
        state = kShipIdle;
        return false;
    }
    if (!l->CanLeadConvoy() || !l->GetSailStatus()) {
        changeFlags |= 0x20;
        state = kShipIdle;
        l->destTown = l->town;
        l->state = kShipIdle;
        l->changeFlags = 0xA0;
        return false;
    }
    if (Situation(town) & kClosedPort) {
        changeFlags |= 0x20;
        state = kShipWaiting;
        timer = 256;
        l->destTown = static_cast<uint8_t>(town);
        l->state = kShipWaiting;
        l->changeFlags = 0xA0;
        l->timer = 256;
        l->ClearPath(lead);
        return false;
    }
    l->SetOut();
    if (l->owner == world.LocalMerchant()) GameView().FreeShipRoute(lead);
    flags &= ~kConvoyDissolve;
    int32_t* deliveries = world.TownDeliveries(destTown);
    int32_t* reserve = world.TownGoodsReserve(town);
    ForMembers(*this, [&](uint16_t m, CShip& s) {
        if (!s.GetSailStatus()) {
            s.changeFlags |= 0x40;
            s.destTown = s.town;
            changeFlags |= 0x4020;
            sm.RemoveFromConvoy(m);
            s.state = kShipIdle;
            return;
        }
        for (int g = 0; g < kGoodsCount; ++g) {
            if (deliveries) deliveries[g] += s.cargo[g];
            if (reserve) reserve[g] += s.cargo[g];
        }
        s.state = kShipLeaving;
        s.fromTown = static_cast<uint8_t>(town);
        s.changeFlags |= 0x20;
        s.destTown = destTown;
        s.arrivalTick = l->arrivalTick;
        if (s.owner != owner) flags &= ~kConvoyOwnersOnly;
    });
    fromTown = static_cast<uint8_t>(town);
    UpdateTotals();
    state = kShipLeaving;
    timer = 1;
    return true;
}

bool CConvoy::Move(bool flag32) {
    CShipManager& sm = SM();
    IShipWorld& world = ShipWorld();
    const uint16_t self = GetIndex();
    const uint32_t tick = world.Tick();
    const int wearA = (tick & 3) == 0 ? 1 : 0;
    const uint32_t t127 = tick & 127;
    const int wearB = (t127 == 40 || t127 == 80 || t127 == 120) ? 1 : 0;

    if (CShip* l = sm.GetShip(lead); l && l->hull <= 0) PickLead();
    CShip* l = sm.GetShip(lead);
    uint16_t moved = 0;
    if (l) {
        const int16_t ox = l->ChartX(), oy = l->ChartY();
        l->posX = static_cast<int32_t>(static_cast<uint32_t>(l->posX) + static_cast<uint32_t>(l->stepX));
        l->posY = static_cast<int32_t>(static_cast<uint32_t>(l->posY) + static_cast<uint32_t>(l->stepY));
        if (l->ChartX() != ox || l->ChartY() != oy) moved = kShipChangedPos;
    }
    ForMembers(*this, [&](uint16_t m, CShip& s) {
        s.changeFlags |= moved;
        if (l) {
            s.posX = l->posX;
            s.posY = l->posY;
        }
        s.hull -= IsHuman(s.owner) ? wearA : wearB;
        if (s.hull < 1) {
            // Sinking: out of the convoy at once, alone at sea.
            sm.UnlinkFromChain(firstShip, m);
            if (m == lead) {
                sm.DetachShipLinks(m);
                lead = kNone;
                l = nullptr;
            }
            if (s.state != kShipPirate) s.state = kShipAtSea;
            s.hull = 0;
            s.changeFlags |= 0x160;
            s.convoy = kNone;
            sm.ReturnToSea(m);
            return;
        }
        if (flag32) {
            s.supplies = static_cast<int16_t>(s.supplies - 1);
            if ((s.supplies & 0xFF) == 0xFF) {
                s.changeFlags |= 0x200;
                if (static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8) < -1)
                    s.supplies = static_cast<int16_t>(static_cast<uint16_t>(s.supplies) | 0xFF00);
            }
        }
    });
    l = sm.GetShip(lead);
    if (!l) return false;

    if (!l->path) {
        if (IsMerchant(l->owner) && !IsHuman(l->owner) && world.TownCount() > 0)
            l->RepathToNearestOpenTown(lead, l->fromTown % world.TownCount());
        l->changeFlags |= kShipChangedMove;
        ForMembers(*this, [&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedMove;
            s.stepX = s.stepY = s.speed = 0;
        });
        return true;
    }
    const int count = l->path->Count();
    if (l->pathIndex < count) {
        const ChartPoint p = l->path->points[l->pathIndex];
        if (l->ChartX() != p.x || l->ChartY() != p.y) return true;
        l->stepX = l->stepY = 0;
        l->SetChartPos(l->ChartX(), l->ChartY(), 0x7FFF);
        ++l->pathIndex;
        if (l->pathIndex < count) {
            UpdateTotals();
            const ChartPoint next = l->path->points[l->pathIndex];
            l->SetCourse(minSpeed, next.x, next.y);
            sm.SetConvoyCourse(self, l->arrivalTick, static_cast<int32_t>(minSpeed * 64 / 115 + 4), l->heading);
            return true;
        }
    }

    // The end of the path.
    const int t = TownIndexAtPosition(l->ChartX(), l->ChartY());
    const bool atTown = t >= 0 && static_cast<uint32_t>(t) < world.TownCount();
    if (!IsMerchant(owner)) {
        l->ClearPath(lead);
        l->state = state = kShipPirate;
        if (atTown && t != fromTown) {
            town = static_cast<uint16_t>(t);
            return false;
        }
        town = 255;
        return true;
    }
    if (atTown) {
        const uint8_t tt = static_cast<uint8_t>(t);
        const uint32_t F = Situation(tt);
        l->ClearPath(lead);
        sm.SetConvoyCourse(self, 0, 0, l->heading);
        bool result;
        if (l->hostile && (F & kIceCover)) {
            if (IsHuman(owner)) world.InterruptForEvent(owner, 0, l->ChartX(), l->ChartY(), 3, lead);
            result = flag32;
        } else if (l->hostile) {
            fromTown = tt;
            state = kShipInBattle;
            destTown = 255;
            town = (F & 0x200) ? tt : 255;
            ForMembers(*this, [&](uint16_t, CShip& s) {
                s.changeFlags |= 0x28;
                s.town = static_cast<uint8_t>(town);
                s.destTown = 255;
                s.timer = 0;
                s.state = kShipInBattle;
            });
            result = false;
        } else if ((F & kClosedPort) || ((F & 0x400) && (l->autoFlags & 1))) {
            if (IsHuman(owner) && (flags & kConvoyOwnersOnly) && (l->autoFlags & 1)) {
                world.SailToNextStop(lead);
                if (l->destTown == tt) {
                    world.InterruptForEvent(owner, 0, l->ChartX(), l->ChartY(), 3, lead);
                    l->autoFlags &= ~3;
                }
            } else {
                l->RepathToNearestOpenTown(lead, tt);
            }
            fromTown = tt;
            town = 255;
            ForMembers(*this, [&](uint16_t, CShip& s) {
                s.fromTown = tt;
                s.town = 255;
            });
            result = true;
        } else {
            town = destTown = tt;
            state = kShipEntering;
            timer = 0;
            ForMembers(*this, [&](uint16_t, CShip& s) {
                s.changeFlags |= 0x28;
                s.town = s.destTown = tt;
                s.timer = 0;
                s.state = kShipEntering;
            });
            changeFlags |= 0x08;
            result = false;
        }
        if (l->owner == world.LocalMerchant()) GameView().FreeShipRoute(lead);
        return result;
    }
    l->ClearPath(lead);
    const uint16_t firstOrder = static_cast<uint16_t>(orders[0] | orders[1] << 8);
    if (firstOrder < 0x7FFF && l->ChartX() < 130 && l->ChartY() > 1400 && l->ChartY() < 1800) {
        LeaveOnExpedition();
        GameView().FreeShipRoute(lead);
        return false;
    }
    ForMembers(*this, [&](uint16_t, CShip& s) {
        s.changeFlags |= kShipChangedMove;
        s.stepX = s.stepY = s.speed = 0;
    });
    if (IsHuman(owner)) world.InterruptForEvent(owner, 0, l->ChartX(), l->ChartY(), 3, lead);
    return true;
}

void CConvoy::ApplySpeed() {
    ForMembers(*this, [&](uint16_t, CShip& s) { s.speed = static_cast<int32_t>(minSpeed / 2); });
}

void CConvoy::HoldPosition() {
    ForMembers(*this, [&](uint16_t, CShip& s) {
        if (s.state != kShipHoldingOff2) {
            s.changeFlags |= kShipChangedState;
            s.state = kShipHoldingOff2;
            s.timer = 0;
        }
        if (s.timer < 32 && ++s.timer == 32) {
            s.changeFlags |= kShipChangedMove;
            s.speed = 0;
        }
    });
}

void CConvoy::ConsiderExpedition() {
    IShipWorld& world = ShipWorld();
    if (!IsMerchant(owner) || IsHuman(owner)) return;
    flags &= ~kConvoyOwnersOnly;
    // Only the host decides; the orders reach every machine as commands.
    if (world.ExpeditionsPaused() || world.SessionSlot() != 0) return;
    bool fit = true;
    ForMembers(*this, [&](uint16_t, CShip& s) {
        fit &= s.hull >= s.maxHull - s.maxHull / 16 && s.load <= 5000;
    });
    if (fit) world.QueueExpeditionOrders(GetIndex());
}

void CConvoy::LeaveOnExpedition() {
    CShipManager& sm = SM();
    IShipWorld& world = ShipWorld();
    world.ScheduleExpedition(GetIndex());
    state = kShipExpedition;
    sm.DetachShipLinks(lead);
    if (IsMerchant(owner) && !IsHuman(owner)) {
        const int32_t cash = world.MerchantCash(owner);
        if (cash > 40000) {
            purse = std::min(cash / 4, 100000);
            world.AddMerchantCash(owner, -purse, -1);
        } else {
            purse = 10000;
        }
    }
    ForMembers(*this, [&](uint16_t, CShip& s) {
        s.SetChartPos(30000, 30000, 0);
        s.state = kShipExpedition;
    });
    // Told once every member is off the chart, so the menu drops them all.
    GameView().RefreshShipSelection();
}

void CConvoy::ReturnFromExpedition(uint32_t /*departureTick*/) {
    CShipManager& sm = SM();
    IShipWorld& world = ShipWorld();
    const uint16_t self = GetIndex();
    uint16_t heldCaptain = kNone;
    int losses = 0;
    ForMembers(*this, [&](uint16_t m, CShip& s) {
        if (s.hull > 0) {
            s.SetChartPos(118, 1600, 0);
            s.state = kShipAtSea;
            s.hostile = 0;
            return;
        }
        if (m == lead) {
            lead = kNone;
            heldCaptain = s.captain;
            s.captain = kNone;
        }
        sm.UnlinkFromChain(firstShip, m);
        s.next = s.convoy = kNone;
        s.contacts[0] = s.contacts[1] = kNone;
        s.state = kShipLost;
        world.PostLossLetter(m);
        ++losses;
    });
    if (losses > 0 && IsHuman(owner)) world.InterruptForEvent(owner, 0, 118, 1600, 29, static_cast<uint16_t>(losses));
    if (firstShip >= sm.ShipCount()) {
        sm.ReleaseCaptain(heldCaptain);
        sm.UnlinkConvoyFromList(sm.convoyList, self);
        sm.FreeConvoy(self);
        return;
    }
    if (lead >= sm.ShipCount()) PickLead();
    if (CShip* l = sm.GetShip(lead); l && !l->HasCaptain() && heldCaptain != kNone) {
        l->captain = heldCaptain;
    } else {
        sm.ReleaseCaptain(heldCaptain);
    }
    flags &= ~kConvoyDissolve;
    state = kShipAtSea;
    orders[kOrderBytes - 2] = orders[kOrderBytes - 1] = 0xFF;
    if (IsMerchant(owner) && purse != 0) world.AddMerchantCash(owner, purse, -1);
    purse = 0;
    if (CShip* l = sm.GetShip(lead); l && world.TownCount() > 0) {
        l->PlanRoute(fromTown % world.TownCount(), 0, 0, lead);
        destTown = l->destTown;
        UpdateTotals();
        sm.InsertByX(lead, kNone);
    }
    if (IsHuman(owner)) world.InterruptForEvent(owner, 0, 118, 1600, 4, lead);
}

// ------------------------------------------------------------ manager side

bool CShipManager::UnlinkConvoyFromList(uint16_t& head, uint16_t convoy) {
    uint16_t* link = &head;
    for (size_t g = 0; g <= m_convoys.size() && *link < m_convoys.size(); ++g) {
        if (*link == convoy) {
            *link = m_convoys[convoy].next;
            m_convoys[convoy].next = kNone;
            return true;
        }
        link = &m_convoys[*link].next;
    }
    return false;
}

uint16_t CShipManager::FormConvoy(uint16_t ship, bool keepHere, int days, uint8_t destination) {
    IShipWorld& world = ShipWorld();
    CShip* s = GetShip(ship);
    if (!s || !s->CanLeadConvoy() || (s->state != kShipIdle && s->state != kShipWaiting) ||
        s->town >= world.TownCount() || GetConvoy(s->convoy))
        return kNone;
    if (!UnlinkFromChain(portList, ship)) return kNone;
    if (keepHere) {
        s->timer = 0;
        s->destTown = s->town;
    } else {
        s->destTown = destination;
        s->timer = static_cast<uint16_t>(std::clamp(days, 0, 255) * 256);
    }
    s->fromTown = s->town;
    s->changeFlags |= kShipChangedState;
    s->state = kShipWaiting;
    GrowConvoys();
    if (freeConvoy >= m_convoys.size()) return kNone;
    const uint16_t ci = freeConvoy;
    CConvoy& c = m_convoys[ci];
    freeConvoy = c.next;
    c = CConvoy{};
    c.owner = s->owner;
    c.next = convoyList;
    convoyList = ci;
    s->convoy = ci;
    s->next = kNone;
    c.Init(ship, (keepHere || destination == s->town) ? 3 : 0);
    return ci;
}

bool CShipManager::JoinConvoy(uint16_t shipInConvoy, uint16_t joining) {
    IShipWorld& world = ShipWorld();
    CShip* first = GetShip(shipInConvoy);
    CShip* s = GetShip(joining);
    if (!first || !s || !GetConvoy(first->convoy)) return false;
    const uint16_t ci = first->convoy;
    CConvoy& c = m_convoys[ci];
    if (c.flags & kConvoyOwnersOnly) {
        if (s->owner != c.owner) return false;
    } else if (s->crew < ShipClass(s->shipClass).minCrew || static_cast<int64_t>(s->hull) * 5 < s->maxHull) {
        return false;
    }
    if (GetConvoy(s->convoy) || (c.flags & kConvoyDissolve)) return false;
    if ((c.flags & kConvoySmallOnly) && (s->shipClass & 3) > 1) return false;
    if (s->town != c.town) return false;
    if ((s->shipClass & 2) && c.destTown < world.TownCount() && (world.TownSituation(c.destTown) & 1)) return false;
    if (!(s->state == kShipIdle || (s->state == kShipWaiting && s->timer <= c.timer))) return false;
    if (c.state == kShipHoldingOff2 && !world.CanServeEvent(ci, joining)) return false;
    if (!UnlinkFromChain(portList, joining)) return false;
    s->next = c.firstShip;
    c.firstShip = joining;
    s->changeFlags |= 0x60;
    s->convoy = ci;
    s->autoFlags &= ~3;
    s->ClearPath(joining);
    DetachShipLinks(joining);
    c.UpdateTotals();
    c.changeFlags = 0xFFFFFFFF;
    if (c.state == kShipHoldingOff2 || c.state == kShipConvoyStandby) {
        s->timer = 0;
        world.RewardFleetService(ci, joining);
    }
    return true;
}

void CShipManager::LinkConvoy(uint16_t convoy) {
    CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    c->next = convoyList;
    convoyList = convoy;
    if (c->lead >= m_ships.size()) c->PickLead();
    if (c->lead < m_ships.size()) InsertByX(c->lead, kNone);
}

void CShipManager::LinkConvoyInState(uint16_t convoy, uint16_t state) {
    CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    c->next = convoyList;
    convoyList = convoy;
    c->state = state;
    c->timer = 0;
    ForMembers(*c, [&](uint16_t, CShip& s) {
        s.changeFlags |= kShipChangedState;
        s.state = state;
        s.timer = 0;
    });
}

void CShipManager::UnlinkConvoy(uint16_t convoy) {
    CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    UnlinkConvoyFromList(convoyList, convoy);
    c->next = kNone;
    if (c->lead < m_ships.size()) {
        DetachShipLinks(c->lead);
        GameView().FreeShipRoute(c->lead);
    }
}

void CShipManager::RemoveFromConvoy(uint16_t ship) {
    CShip* s = GetShip(ship);
    if (!s) return;
    CConvoy* cp = GetConvoy(s->convoy);
    if (!cp) return;
    CConvoy& c = *cp;
    const uint16_t cs = c.state;
    if (!(cs <= 5 || cs == kShipAtSea || cs == kShipPirate)) return;
    if (!UnlinkFromChain(c.firstShip, ship)) return;
    const bool wasLead = c.lead == ship;
    s->changeFlags |= 0x1068;
    s->convoy = kNone;
    if (!s->HasCaptain()) s->hostile = 0;
    const uint8_t town = static_cast<uint8_t>(c.town);
    switch (cs) {
    case 0:
    case 1:
    case 4:
        s->state = cs;
        s->timer = 0;
        s->fromTown = s->town = s->destTown = town;
        PushPortList(ship);
        if (wasLead) c.lead = kNone;
        return;
    case 5:
        s->state = kShipIdle;
        s->timer = 0;
        s->fromTown = s->town = s->destTown = town;
        PushPortList(ship);
        if (wasLead) c.lead = kNone;
        return;
    case 2:
    case 3:
        if (wasLead) {
            s->state = cs;
            s->fromTown = s->town = town;
            s->destTown = c.destTown;
        } else {
            s->state = kShipEntering;
            s->timer = cs == kShipEntering ? c.timer : static_cast<uint16_t>(c.timer >= 64 ? 0 : 64 - c.timer);
            s->fromTown = s->town = s->destTown = town;
        }
        PushPortList(ship);
        break;
    case kShipAtSea:
        if (!wasLead) {
            InsertByX(ship, c.lead);
            s->speed = s->stepX = s->stepY = 0;
        }
        PushSeaList(ship);
        s->state = kShipAtSea;
        s->town = 255;
        break;
    default: // 18, a pirate convoy
        c.PickLead();
        s->next = kNone;
        break;
    }
    c.changeFlags |= 0x4000;
    if (wasLead) {
        if (c.lead == ship) c.lead = kNone;
        std::vector<uint16_t> rest;
        ForMembers(c, [&](uint16_t m, CShip&) { rest.push_back(m); });
        for (uint16_t m : rest) RemoveFromConvoy(m);
    }
}

void CShipManager::DissolveConvoy(uint16_t convoy) {
    IShipWorld& world = ShipWorld();
    CConvoy* cp = GetConvoy(convoy);
    if (!cp || !cp->IsUsed()) return;
    CConvoy& c = *cp;
    GameView().OnConvoyRemoved(convoy);
    if (c.state == kShipInRepair) {
        UnlinkConvoyFromList(TownConvoyRepairList(c.town), convoy);
        c.next = convoyList;
        convoyList = convoy;
        c.state = kShipIdle;
        c.timer = 0;
        ForMembers(c, [&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedState;
            s.state = kShipIdle;
            s.timer = 0;
        });
    }
    auto removeAll = [&](auto keep) {
        std::vector<uint16_t> list;
        ForMembers(c, [&](uint16_t m, CShip& s) {
            if (keep(s)) list.push_back(m);
        });
        for (uint16_t m : list) RemoveFromConvoy(m);
        return list;
    };
    if (!IsMerchant(c.owner) || (c.flags & kConvoyOwnersOnly)) {
        removeAll([](const CShip&) { return true; });
    } else {
        if (c.town < world.TownCount() && c.fromTown >= world.TownCount()) c.fromTown = 0;
        const bool arrived = c.town < world.TownCount() && c.town == c.destTown && c.fromTown != c.town;
        int foreign = 0;
        if (arrived) {
            const double distance = world.TownDistance(c.fromTown, c.town);
            const int64_t R = static_cast<int64_t>(std::sqrt(distance * 20.0));
            const CShip* lead = GetShip(c.lead);
            const uint16_t leadName = lead ? lead->nameIndex : kNone;
            int64_t fees = 0;
            // One merchant at a time, in member order.
            for (int guard = 0; guard <= ShipCount(); ++guard) {
                uint8_t payer = 255;
                ForMembers(c, [&](uint16_t, CShip& s) {
                    if (payer == 255 && s.owner != c.owner) payer = s.owner;
                });
                if (payer == 255) break;
                int64_t W = 0;
                int counted = 0;
                ForMembers(c, [&](uint16_t, CShip& s) {
                    if (s.owner != payer) return;
                    W += std::max(s.cargoValue, 100);
                    ++counted;
                });
                removeAll([&](const CShip& s) { return s.owner == payer; });
                foreign += counted;
                const int64_t fee = W > 0 ? (static_cast<int64_t>(std::sqrt(static_cast<double>(W))) * R + 99) / 100 * 10 : 0;
                fees += fee;
                if (payer < world.MerchantCount()) {
                    world.AddMerchantCash(payer, static_cast<int32_t>(-fee), kFeeAccount);
                    if (world.IsHumanMerchant(payer))
                        world.PostConvoyLetter(50, payer, c.destTown, leadName, static_cast<int32_t>(fee), c.owner);
                }
            }
            removeAll([](const CShip&) { return true; });
            world.RecordEscort(c.owner, foreign, true);
            world.AddMerchantCash(c.owner, static_cast<int32_t>(fees), kEscortAccount);
            if (world.IsHumanMerchant(c.owner))
                world.PostConvoyLetter(49, c.owner, c.destTown, leadName, static_cast<int32_t>(fees), c.owner);
        } else {
            const std::vector<uint16_t> removed = removeAll([](const CShip&) { return true; });
            for (uint16_t m : removed)
                if (m_ships[m].owner != c.owner) ++foreign;
            world.RecordEscort(c.owner, foreign, false);
        }
    }
    UnlinkConvoyFromList(convoyList, convoy);
    FreeConvoy(convoy);
}

void CShipManager::SetConvoyCourse(uint16_t convoy, int32_t arrivalTick, int32_t speed, uint8_t heading) {
    if (const CConvoy* c = GetConvoy(convoy))
        ForMembers(*c, [&](uint16_t, CShip& s) {
            s.speed = speed;
            s.arrivalTick = arrivalTick;
            s.heading = heading;
        });
}

void CShipManager::NudgeConvoy(uint16_t convoy, uint8_t town) {
    const CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    IShipWorld& world = ShipWorld();
    const uint8_t d = world.TableSeaSide(world.TownTableIndex(town));
    const int dx = (d >= 1 && d <= 3) ? 1 : (d >= 5 && d <= 7 ? -1 : 0);
    const int dy = (d == 0 || d == 1 || d == 7) ? -1 : (d >= 3 && d <= 5 ? 1 : 0);
    ForMembers(*c, [&](uint16_t, CShip& s) {
        s.posX = static_cast<int32_t>(static_cast<uint32_t>(s.posX) + static_cast<uint32_t>(dx * 65536));
        s.posY = static_cast<int32_t>(static_cast<uint32_t>(s.posY) + static_cast<uint32_t>(dy * 65536));
    });
}

std::vector<uint16_t> CShipManager::ListIdleConvoys() const {
    std::vector<uint16_t> out;
    for (uint16_t ci = convoyList, g = 0; ci < m_convoys.size() && g <= m_convoys.size(); ci = m_convoys[ci].next, ++g) {
        const CConvoy& c = m_convoys[ci];
        if (!IsMerchant(c.owner) || (c.flags & (kConvoyOwnersOnly | kConvoyNotIdle))) continue;
        if (c.state < 4 || c.state == kShipAtSea) out.push_back(ci);
    }
    return out;
}

} // namespace velmora
