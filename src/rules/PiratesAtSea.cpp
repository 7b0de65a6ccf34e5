// The pirate convoy's step at sea, its look-out and its choice of course,
// and the single pirates made near a merchant's ship. Everything here runs
// on every machine alike: the roaming choice draws from a generator seeded
// with the tick.

#include "rules/PiratesAtSea.h"

#include "battles/BattleList.h"
#include "rules/ConvoyMoves.h"
#include "rules/Encounters.h"
#include "rules/HarbourAttackRules.h"
#include "rules/PirateNests.h"
#include "rules/Shipyard.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The look-out searches every fourth tick.
constexpr uint32_t kPirateLookoutMask = 3;
// A pirate ship fights when it has this much strength: twice what a gun of
// the lightest kind gives.
constexpr int32_t kPirateFitStrength = 18;
// Free room a convoy wants before it goes on hunting, and the cap of the
// room it counts.
constexpr int32_t kPirateRoomCap = 60000;
// The cap is tested before the halving, so both limits meet at the same point: 60000 of room or
// more wants 30000 free.
constexpr int32_t kPirateRoomHalfCap = 30000;
constexpr int32_t kPirateHuntRoom = 2000;
// The raid looks at the first towns only.
constexpr uint32_t kPirateRaidTowns = 16;
// A lead that heads home waits a week longer before it hunts again.
constexpr uint16_t kPirateHomeBound = 1792;
// `autoFlags` of pirates: made by a town action or a mission (bit 7), on
// the hunt (bit 6).
constexpr uint8_t kSpawnedPirate = 0x80;
constexpr uint8_t kPirateHunting = 0x40;
// PirateChooseCourse compares the answer of FindTownAtPosition with this value and follows a ship
// only when the two are equal, that is, when it lies at no town.
constexpr uint32_t kPirateNoChartTown = kChartTowns;
constexpr uint32_t kPirateNoTownTarget = 255;
// A spawned pirate is made on the settlement slot that is kept for it.
constexpr int kPirateSpawnNestSlot = 4;

// The square of the distance, widened to 64 bits before multiplying. It is compared only with
// ranges that are squares too, so no root is needed.
int64_t PirateDistance2(const CShip& a, int x, int y) {
    const int64_t dx = a.ChartX() - x, dy = a.ChartY() - y;
    return dx * dx + dy * dy;
}

// Merchants are numbered from 0, so an owner number at or above their count belongs to no
// merchant. The test serves for a present owner and for a former one.
bool IsPirateVictimOwner(const CGameState& state, uint32_t owner) { return owner < state.world.GetMerchantCount(); }

ChartPoint PirateTableApproach(const CGameState& state, uint32_t entry) {
    const TownTableEntry& e = state.townTable.Get(entry);
    return {static_cast<int16_t>(e.approachX), static_cast<int16_t>(e.approachY)};
}

// Both coordinates must match exactly; a lead one step beside the point has not arrived.
bool PirateLeadAt(const CShip& s, ChartPoint p) { return s.ChartX() == p.x && s.ChartY() == p.y; }

SeaWay PirateSea(const CGameState& state) {
    return SeaWay{state.world, state.townTable, state.navigator, state.seat.localMerchant};
}

} // namespace

// The old victim is measured against contactRange2, a new one against attackRange2. Owners are not
// looked at here: PirateConvoyStep asks PirateJudgeVictim about the ship found before it attacks.
bool PirateFindVictim(CGameState& state, uint16_t leadIndex) {
    CShipManager& sm = state.ships;
    CShip* lead = sm.GetShip(leadIndex);
    if (!lead) return false;
    CShip& L = *lead;
    const int lx = L.ChartX(), ly = L.ChartY();
    if (const CShip* v = sm.GetShip(L.contacts[0]);
        v && (v->state == kShipAtSea || v->state == kShipAtSeaHeld) && PirateDistance2(*v, lx, ly) < sm.contactRange2 &&
        !CShipManager::IsInShelteredZone(v->ChartX(), v->ChartY()))
        return true;

    L.contacts[0] = kNoIndex;
    // Starting from the range lets one comparison test both reach and nearness. With attackRange2
    // at 100, a ship 6 and 8 away gives 100 and is refused; one 6 and 7 away gives 85, is taken,
    // and from then on only ships below 85 count.
    int64_t best = sm.attackRange2;
    const uint16_t n = sm.ShipCount();
    auto consider = [&](uint16_t i, const CShip& s) {
        if (s.state == kShipHazard || CShipManager::IsInShelteredZone(s.ChartX(), s.ChartY())) return;
        const int64_t d2 = PirateDistance2(s, lx, ly);
        if (d2 >= best) return;
        L.contacts[0] = i;
        best = d2;
    };
    uint16_t k = L.prevByX;
    // The chain is ordered by x, so the walk may stop at the first ship outside the window. The
    // guard ends it after n steps even if the links ran in a circle, and k < n is tested before
    // the ship is read.
    for (uint16_t guard = n; guard > 0 && k < n && sm.GetShip(k)->ChartX() >= lx - sm.contactWindow; --guard) {
        consider(k, *sm.GetShip(k));
        k = sm.GetShip(k)->prevByX;
    }
    k = L.nextByX;
    for (uint16_t guard = n; guard > 0 && k < n && sm.GetShip(k)->ChartX() <= lx + sm.contactWindow; --guard) {
        consider(k, *sm.GetShip(k));
        k = sm.GetShip(k)->nextByX;
    }
    return L.contacts[0] < n;
}

// The cases are tried in order: raid, way home, pursuit, roaming. After a true result the convoy
// belongs to the settlement and the caller must not touch it again; every other way out plans a
// route and returns false.
bool PirateChooseCourse(CGameState& state, uint16_t convoy) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CConvoy* c = sm.GetConvoy(convoy);
    CShip* lead = c ? sm.GetShip(c->lead) : nullptr;
    if (!lead) return false;
    CShip& L = *lead;
    const uint16_t leadIndex = c->lead;
    const uint32_t now = world.tick;

    int n = 0;
    int64_t room = 0, freeRoom = 0;
    bool goHome = false, spawned = false;
    ForMembers(sm, *c, [&](uint16_t, CShip& s) {
        // The high byte of the supplies is read as a signed number. Below 2 it is raised by 1 plus
        // the pirate activity while the low byte stays: at activity 2, 0x0140 becomes 0x0440.
        const int8_t days = static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8);
        if (days < 2)
            s.supplies = static_cast<int16_t>(
                static_cast<uint16_t>(s.supplies) + ((1u + state.settings.pirateActivity) << 8));
        ++n;
        // The hull must be at about four fifths of its maximum. With a maximum of 800, a hull of
        // 640 gives 80 * 10 = 800 and passes, while 639 gives 79 * 10 = 790 and fails.
        const bool fit = s.crew >= ShipClass(s.shipClass).minCrew && int64_t{s.hull >> 3} * 10 >= s.maxHull &&
                         s.strength >= kPirateFitStrength;
        // An unfit ship that once belonged to a merchant does not send the convoy home for its
        // condition; it goes on to the load test like a fit one.
        if (!fit && !IsPirateVictimOwner(state, s.formerOwner)) {
            goHome = true;
        } else if (s.load > 0) {
            goHome = true;
        } else {
            // Only ships that pass both tests above add to the sums, so a ship with cargo counts
            // as no room at all.
            room += int64_t{s.capacity} - s.usedSpace;
            freeRoom += int64_t{s.capacity} - s.usedSpace - s.load;
        }
        if (s.autoFlags & kSpawnedPirate) spawned = true;
    });
    // Half the counted room, up to the cap: 50000 wants 25000, 80000 wants 30000.
    const int64_t wanted = room >= kPirateRoomCap ? kPirateRoomHalfCap : room >> 1;
    if (wanted > freeRoom) goHome = true;
    // One spawned member is enough to keep the whole convoy from heading home. Since loaded ships
    // add no room, a single hunting pirate with any cargo has freeRoom 0, falls under the 2000 and
    // has its hull set to 1.
    if (spawned) {
        goHome = false;
        if ((L.autoFlags & kPirateHunting) && freeRoom < kPirateHuntRoom) ForMembers(sm, *c, [](uint16_t, CShip& s) { s.hull = 1; });
    }

    ChartPoint P = L.ChartX() == kPirateDefaultX
                       ? ChartPoint{static_cast<int16_t>(kPirateFallbackX), static_cast<int16_t>(kPirateFallbackY)}
                       : ChartPoint{static_cast<int16_t>(kPirateDefaultX), static_cast<int16_t>(kPirateDefaultY)};
    // A large convoy raids even when goHome is set, because this test comes first. P keeps the
    // default point if the raid, the way home or the roaming finds no place of its own.
    if (n > 3 && n > sm.oldNestCount) {
        // A raid on the k-th league town among the first sixteen.
        const uint32_t k = ((L.captain & 7u) + (world.dayOfYear >> 2) + (leadIndex & 1u)) & 15u;
        const uint32_t towns = std::min(world.GetTownCount(), kPirateRaidTowns);
        uint32_t seen = 0;
        for (uint32_t t = 0; t < towns; ++t) {
            if (!(world.GetTown(t)->situation & TownSituation::kLeagueTown)) continue;
            if (seen++ == k) {
                P = PirateTableApproach(state, world.townTableIndex[t]);
                break;
            }
        }
        // A lead already lying at the chosen town would have no way to sail, so a free site is
        // taken instead.
        if (PirateLeadAt(L, P)) P = PirateTableApproach(state, ChooseNestSite(state, now & 63));
    } else if (goHome) {
        const int slot = L.GetNestIndex(sm);
        const CPirateNest* nest = sm.Nest(slot);
        if (nest && PirateLeadAt(L, PirateTableApproach(state, nest->site))) {
            // The convoy leaves the list and its lead the chains before the settlement takes it
            // over; c and L are not used after ReceiveConvoy.
            sm.UnlinkConvoyFromList(sm.convoyList, convoy);
            c->next = kNoIndex;
            sm.DetachShipLinks(leadIndex);
            ReceiveConvoy(state, slot, convoy);
            return true;
        }
        if (nest) P = PirateTableApproach(state, nest->site);
        L.timer = static_cast<uint16_t>(L.timer + kPirateHomeBound);
    } else if (const CShip* v = sm.GetShip(L.contacts[1]);
               v && v->state == kShipAtSea &&
               FindTownAtPosition(world, state.townTable, v->ChartX(), v->ChartY(), nullptr) == kPirateNoChartTown &&
               !CShipManager::IsInShelteredZone(v->ChartX(), v->ChartY())) {
        // This is where the ship lies now, not a point that moves with it. The course is chosen
        // again only once the lead has no path left.
        P = {v->ChartX(), v->ChartY()};
    } else {
        // Roaming near a town: its home town, or any.
        CRandom random(now);
        const uint32_t towns = world.GetTownCount();
        // A pirateHome that names no town means any town. In a world without towns t is not below
        // the count, so the empty list is used and P stays.
        const uint32_t t = L.pirateHome < towns ? L.pirateHome : random.NextBelow(towns);
        static const std::vector<uint32_t> kNoSpots;
        const std::vector<uint32_t>& spots = t < towns ? state.navigator.SeaSpots(t) : kNoSpots;
        if (!spots.empty()) {
            const size_t count = spots.size();
            const size_t j = random.NextBelow(static_cast<uint32_t>(count));
            // Every spot is tried once; when all lie where the lead is, the
            // default point stays.
            for (size_t step = 0; step < count; ++step) {
                // A spot packs its cell into one number, x in the low 16 bits and y in the high
                // ones: 0x00050003 is the cell 3, 5.
                const uint32_t spot = spots[(j + step) % count];
                const ChartPoint at = CellToChart(NavCell{static_cast<int>(spot & 0xFFFF), static_cast<int>(spot >> 16)});
                if (!PirateLeadAt(L, at)) {
                    P = at;
                    break;
                }
            }
        }
    }

    L.PlanRoute(PirateSea(state), kPirateNoTownTarget, P.x, P.y, leadIndex);
    if (L.ownPath == 0 && leadIndex != c->firstShip) {
        if (CShip* first = sm.GetShip(c->firstShip)) first->hull = 1;
    }
    return false;
}

// True means that the convoy has left the convoy list, whether freed, in battle, raiding or at
// home; false means that it is still in it. Look-out comes before course and movement, so a convoy
// that attacks does not sail in that tick.
bool PirateConvoyStep(CGameState& state, uint16_t convoy) {
    CShipManager& sm = state.ships;
    CConvoy* c = sm.GetConvoy(convoy);
    if (!c) return false;
    const uint16_t n = sm.ShipCount();
    if (c->lead >= n) {
        sm.UnlinkConvoyFromList(sm.convoyList, convoy);
        c->next = kNoIndex;
        sm.FreeConvoy(state.world, state.seat.localMerchant, convoy);
        return true;
    }
    const uint16_t leadIndex = c->lead;
    CShip& L = *sm.GetShip(leadIndex);
    const uint32_t now = state.world.tick;
    // The look-out starts from the lead's x neighbours, so a lead with none on either side is put
    // into the chain first.
    if (L.prevByX >= n && L.nextByX >= n) sm.InsertByX(leadIndex, kNoIndex);
    if (c->timer > 0) {
        --c->timer;
        L.timer = c->timer;
    }

    bool attack = false;
    if (c->flags & kConvoyLookout) {
        // A pirate spawned beside a ship looks at that ship first.
        c->flags &= static_cast<uint16_t>(~kConvoyLookout);
        const CShip* v = sm.GetShip(L.contacts[0]);
        // Neither distance nor PirateJudgeVictim is asked here, unlike in the regular look-out.
        // The flag is already cleared, so this happens once.
        attack = v && IsPirateVictimOwner(state, v->owner) && (v->state == kShipAtSea || v->state == kShipAtSeaHeld);
    } else if ((now & kPirateLookoutMask) == 0) {
        attack = PirateFindVictim(state, leadIndex) && PirateJudgeVictim(state, leadIndex);
    }
    if (attack) {
        // A held ship may be kept as the victim, but the attack waits until its state is
        // kShipAtSea.
        const CShip* v = sm.GetShip(L.contacts[0]);
        // Without a battle to fight in, the pirates sail on as before.
        if (v && v->state == kShipAtSea && PirateAttack(state, convoy)) {
            sm.UnlinkConvoyFromList(sm.convoyList, convoy);
            c->next = kNoIndex;
            return true;
        }
    }
    // When the choice returns true the settlement has taken the convoy in, so the step must end
    // before anything else reads it.
    if (!L.path && PirateChooseCourse(state, convoy)) return true;

    if (ConvoyMove(state, convoy, true)) {
        // The move has changed the lead's x, and every look-out relies on the chain being in
        // order. The lead is read from the convoy again because it may differ after the move.
        sm.SortByX(c->lead);
        return false;
    }
    if (c->lead >= n) {
        sm.UnlinkConvoyFromList(sm.convoyList, convoy);
        c->next = kNoIndex;
        sm.FreeConvoy(state.world, state.seat.localMerchant, convoy);
        return true;
    }
    // At a town: the raid needs a place among the battles. Without one the
    // convoy stays at sea, in the list, and chooses again.
    const uint8_t battle = state.battles.NewHarbourAttack();
    if (battle == CSeaBattleList::kNoBattle) return false;
    sm.UnlinkConvoyFromList(sm.convoyList, convoy);
    c->next = kNoIndex;
    sm.DetachShipLinks(c->lead);
    c->fromTown = static_cast<uint8_t>(c->town);
    StartHarbourAttack(state, state.battles, battle, c->lead, static_cast<uint8_t>(c->town));
    return true;
}

// The ship is fitted out first, then given to a settlement, then placed, and only then put into a
// convoy and the x chain. PirateConvoyStep takes it from there.
uint16_t SpawnPirate(CGameState& state, uint16_t near, int32_t kind) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CTown* town0 = world.GetTown(0);
    if (!town0) return kNoIndex;
    const CShip* by = sm.GetShip(near);
    ChartPoint place{static_cast<int16_t>(kPirateDefaultX), static_cast<int16_t>(kPirateDefaultY)};
    if (by) place = {by->ChartX(), by->ChartY()};
    // The cast makes a negative kind usable: -1 becomes 65535, which gives 0. A kind of 5 gives 2
    // and so class 3.
    const uint32_t m = static_cast<uint16_t>(kind) % 3u;
    int shipClass = m == 0 ? 0 : m == 1 ? 1 : 3;
    // Only the class changes here; m stays 2, so the ship still gets the second upgrade and the
    // best captain.
    if (m == 2 && by && CShipManager::IsInShelteredZone(place.x, place.y)) shipClass = 1;

    uint16_t index = kNoIndex;
    CShip* s = sm.AllocShip(world, state.townTable, &index, 0, ShipKind::Pirate);
    if (!s) return kNoIndex;
    InitNewShip(*town0, *s, shipClass);
    s->hull = s->maxHull;
    s->Upgrade(m == 2 ? 2 : 1);
    sm.NameNewShip(*s);
    s->crew = static_cast<uint16_t>(std::clamp(s->GetMaxCrew(), 0, 0xFFFF));
    s->captain = sm.AllocCaptain(world, true);
    // The skill grows with m: 102, 153 or 204.
    if (CCaptain* p = sm.GetPerson(s->captain)) p->skills[0] = static_cast<uint8_t>((m + 2) * 51);
    // ArmPirateShip replaces the -1 with the merchants' average and scales it in place, so it
    // needs a variable of its own.
    int32_t strength = -1;
    ArmPirateShip(state, s, strength);
    s->RecountCargo();

    int slot = -1;
    for (int k = 0; k < CShipManager::kNestSlots && slot < 0; ++k)
        if (sm.NestExists(k)) slot = k;
    if (slot < 0) {
        SetupNest(state, kPirateSpawnNestSlot, world.tick % 40, state.settings.pirateActivity,
                  world.tick + static_cast<uint32_t>(town0->stock[0]));
        slot = kPirateSpawnNestSlot;
    }
    if (CPirateNest* nest = sm.Nest(slot)) {
        // Fleet and ship must name the same settlement, since the way home is found through the
        // ship's nest index.
        nest->AppendToFleet(sm, index);
        s->SetNestIndex(sm, static_cast<uint8_t>(slot));
    }

    s->changeFlags |= kShipChangedPos;
    s->SetChartPos(place.x, place.y, 0x7FFF);
    s->state = kShipPirate;
    // The first contact is the ship the first look-out tests, the second the one
    // PirateChooseCourse follows.
    s->contacts[0] = s->contacts[1] = near;
    const uint16_t convoy = sm.NewConvoy(sm.convoyList, index);
    if (CConvoy* c = sm.GetConvoy(convoy)) {
        c->timer = 0;
        c->flags |= kConvoyLookout;
    }
    s->timer = 0;
    // The chain is ordered by x, so the ship goes in only after its position is set.
    sm.InsertByX(index, kNoIndex);
    s->autoFlags |= kSpawnedPirate | kPirateHunting;
    return index;
}

} // namespace velmora
