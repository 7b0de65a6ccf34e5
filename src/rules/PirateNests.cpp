// The pirate settlements in the world: set-up, their day, launches and
// homecomings, defence, fire, dissolution, and the judgement of a pirate at
// sea whether a victim is worth the fight.

#include "rules/CrewCommands.h"
#include "rules/PirateNests.h"

#include "battles/BattleList.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/Letter.h"
#include "world/Town.h"
#include "rules/NewGameCommands.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace velmora {

namespace {

constexpr uint8_t kSoldPrizeLetter = 42;
constexpr uint32_t kAccusationDelay = 768;
constexpr uint8_t kPrizeAccusation = 4;
constexpr int kAccusationOdds = 10;
constexpr int16_t kLaunchSupplies = 1792;
constexpr uint16_t kConvoyRaiding = 2;
constexpr int32_t kHullStep = 1000;
constexpr int kPrizeShipClass = 2;
constexpr int kNewShipStrength = 4000;
constexpr uint32_t kNewShipDays = 4;
constexpr uint16_t kMaxStrength = 0xFFFF;
constexpr uint16_t kReinforcement = 200;
constexpr uint16_t kLeftBehindDamage = 100;
constexpr uint8_t kSmallNestSeaSides[] = {3, 4, 5};
constexpr uint8_t kFacingA = 224, kFacingB = 32;
// A pirate with this much free room or more has room for plunder.
constexpr int32_t kPlunderRoom = 2000;
// A pirate leaves a human's ship alone for this long after a fight.
constexpr uint16_t kHumanRest = 2304;
constexpr uint16_t kComputerSpared = 0x10;
constexpr int kAttackReach2 = 400;
constexpr int kChaseNear2 = 10;
// The alderman's task on a settlement: the kind, the stage it is destroyed in.
constexpr uint8_t kTaskOnNest = 3;
constexpr uint8_t kNestDestroyed = 2;
// A fire's view effect.
constexpr int kBurning = 50;
constexpr uint8_t kBurntDown = 250;

CPirateNest* NestOf(CGameState& state, int slot) { return state.ships.Nest(slot); }

bool IsMerchant(const CWorld& world, uint32_t index) { return index < world.GetMerchantCount(); }

// The shipyard of the league's alderman town arms the pirates too.
int AldermanYardLevel(const CWorld& world) {
    const CTown* t = world.GetTown(world.aldermanTown);
    if (!t) t = world.GetTown(0);
    return t ? t->GetShipyardLevel() : 2;
}

ChartPoint ApproachOf(const CGameState& state, uint8_t site) {
    const TownTableEntry& e = state.townTable.Get(site);
    return {static_cast<int16_t>(e.approachX), static_cast<int16_t>(e.approachY)};
}

// Table entries taken by a town in play or an existing settlement.
std::array<bool, kTownTableSize> TakenSites(const CGameState& state) {
    std::array<bool, kTownTableSize> taken{};
    const uint32_t towns = std::min<uint32_t>(state.world.GetTownCount(), kMaxTowns);
    for (uint32_t t = 0; t < towns; ++t)
        if (state.world.townTableIndex[t] < kTownTableSize) taken[state.world.townTableIndex[t]] = true;
    for (int s = 0; s < CShipManager::kNestSlots; ++s)
        if (const CPirateNest* n = state.ships.Nest(s); n && n->site < kTownTableSize) taken[n->site] = true;
    return taken;
}

uint16_t UnlinkHarbourHead(CShipManager& sm, CPirateNest& nest) {
    const uint16_t s = nest.harbour;
    if (s >= sm.ShipCount()) return kNoIndex;
    sm.UnlinkFromChain(nest.harbour, s);
    return s;
}

void PushHarbour(CShipManager& sm, CPirateNest& nest, uint16_t ship) {
    sm.GetShip(ship)->next = nest.harbour;
    nest.harbour = ship;
}

// Takes the ship out of its convoy's members.
void LeaveConvoy(CShipManager& sm, CConvoy& c, uint16_t ship) {
    sm.UnlinkFromChain(c.firstShip, ship);
    sm.GetShip(ship)->convoy = kNoIndex;
}

void AddToConvoy(CShipManager& sm, uint16_t convoy, uint16_t ship) {
    CConvoy& c = *sm.GetConvoy(convoy);
    CShip& s = *sm.GetShip(ship);
    s.next = kNoIndex;
    sm.Ships().LinkWhere(c.firstShip, &CShip::next, [](uint16_t, const CShip&) { return false; }) = ship;
    s.convoy = convoy;
}

void DeleteShip(CGameState& state, uint16_t ship) {
    state.ships.DeleteShip(state.world, state.seat.localMerchant, ship);
}

// The first occupied-slot-free slot for a new settlement; 5 when all hold one.
int FirstEmptySlot(const CShipManager& sm) {
    for (int s = 0; s < CShipManager::kNestSlots; ++s)
        if (!sm.NestExists(s)) return s;
    return CShipManager::kNestSlots;
}

void ForgetSite(CWorld& world, uint8_t site, bool aux) {
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        CMerchant& merchant = *world.GetMerchant(m);
        if (merchant.markedSite != site) continue;
        merchant.markedSite = 255;
        if (aux) merchant.markedSiteAux = 255;
    }
}

// A berth is sought near a point and marked on the ground plan; false when
// the plan has no room for it.
bool PlaceOnGrid(CTownGrid& grid, CTownBuilding& item, int row, int col, uint8_t kind, bool square) {
    uint8_t r = static_cast<uint8_t>(std::clamp(row, 0, 255));
    uint8_t c = static_cast<uint8_t>(std::clamp(col, 0, 255));
    if (!grid.FindNearestSite(r, c, kind, item.variant, false)) return false;
    if (square) grid.MarkSquare(r, c);
    else grid.MarkBuilding(r, c, kind, item.variant);
    item.row = r;
    item.col = c;
    return true;
}

} // namespace

// ---------------------------------------------------------------- sites

uint8_t ChooseNestSite(const CGameState& state, uint32_t seed) {
    const std::array<bool, kTownTableSize> taken = TakenSites(state);
    std::vector<uint8_t> free;
    for (int e = 0; e < kTownTableSize; ++e)
        if (!taken[e] && !state.townTable.Get(e).onRiver) free.push_back(static_cast<uint8_t>(e));
    if (free.empty()) return 0;
    return free[seed % free.size()];
}

uint8_t FindFreeSite(const CGameState& state, uint32_t start) {
    const std::array<bool, kTownTableSize> taken = TakenSites(state);
    const uint32_t first = start < kTownTableSize ? start : 0;
    for (uint32_t k = 0; k < kTownTableSize; ++k) {
        const uint32_t e = (first + k) % kTownTableSize;
        if (!taken[e]) return static_cast<uint8_t>(e);
    }
    return 0;
}

// ---------------------------------------------------------------- ships

uint16_t CreateNestShip(CGameState& state, int slot, int shipClass, bool withCaptain, int target) {
    CPirateNest* nest = NestOf(state, slot);
    CTown* town0 = state.world.GetTown(0);
    if (!nest || !town0) return kNoIndex;
    CShipManager& sm = state.ships;
    uint16_t index = kNoIndex;
    CShip* s = sm.AllocShip(state.world, state.townTable, &index, 0, ShipKind::Pirate);
    if (!s) return kNoIndex;
    s->nextOfOwner = nest->fleet;
    nest->fleet = index;
    PushHarbour(sm, *nest, index);

    InitNewShip(*town0, *s, std::clamp(shipClass, 0, 3));
    s->InitEquipment();
    sm.NameNewShip(*s);
    s->Upgrade(1);
    s->ArmToStrength(sm, target & 0xFFFF, AldermanYardLevel(state.world));
    s->crew = s->armedSailors = static_cast<uint16_t>(std::max(s->GetHireableCrew(), 0));
    s->RecountCargo();

    s->owner = 255;
    s->homeTown = 0;
    s->hull = s->maxHull;
    const ChartPoint p = ApproachOf(state, nest->site);
    s->SetChartPos(p.x, p.y);
    if (withCaptain) s->captain = sm.AllocCaptain(state.world, true);
    return index;
}

int32_t AverageMerchantArmament(const CGameState& state) {
    int64_t sum = 0, count = 0;
    for (const CShip& s : state.ships.Ships())
        if (s.IsUsed() && IsMerchant(state.world, s.owner) && s.strength > 0) {
            sum += s.strength;
            ++count;
        }
    return count ? static_cast<int32_t>(sum / count) : 0;
}

void ArmPirateShip(CGameState& state, CShip* ship, int32_t& strength) {
    CShipManager& sm = state.ships;
    if (strength == -1) strength = AverageMerchantArmament(state);
    if (!ship) return;
    CShip& s = *ship;
    s.armedSailors = 0;
    std::fill(std::begin(s.cargo), std::end(s.cargo), 0);
    std::fill(std::begin(s.avgPrice), std::end(s.avgPrice), 0.0f);
    s.missionLoads = 0;
    if (s.travellers > 0) --s.travellers;
    std::fill(std::begin(s.weapons), std::end(s.weapons), kSlotEmpty);
    s.InitEquipment();
    s.RecountCargo();
    // The scale works on the caller's figure: a convoy armed from one
    // figure arms each ship more strongly than the one before.
    const int difficulty = state.settings.battleDifficulty;
    strength = static_cast<int32_t>(static_cast<int64_t>(strength) * (difficulty + 4) / 4);
    strength = std::clamp(strength, 0, 0x7FFFFFF);
    s.ArmToStrength(sm, strength, AldermanYardLevel(state.world));
    static constexpr int kCrewShare[3][2] = {{70, 50}, {85, 70}, {100, 90}};
    const int p = kCrewShare[std::min(difficulty, 2)][s.HasCaptain(sm) ? 0 : 1];
    const int crew = (s.GetMaxCrew() * p + 99) / 100;
    s.crew = static_cast<uint16_t>(crew);
    const int room = std::max(s.RecountCargo(), 0);
    s.armedSailors = static_cast<uint16_t>(std::min(crew, room / 10));
    s.RecountCargo();
}

// ---------------------------------------------------------------- set-up

void SetupNest(CGameState& state, int slot, uint32_t seed, uint32_t level, uint32_t flags) {
    if (slot < 0 || slot >= CShipManager::kNestSlots) return;
    if (state.ships.NestExists(slot)) DissolveNest(state, slot);
    CPirateNest& nest = state.ships.MakeNest(slot);
    nest.level = static_cast<uint8_t>(level & 3);
    nest.site = 255;
    nest.site = ChooseNestSite(state, seed);
    const uint8_t seaSide = state.townTable.Get(nest.site).seaSide;
    if (std::find(std::begin(kSmallNestSeaSides), std::end(kSmallNestSeaSides), seaSide) !=
        std::end(kSmallNestSeaSides)) {
        nest.size = 1;
    } else {
        const uint32_t m = flags % 3;
        nest.size = static_cast<uint8_t>(m + (m != 0 ? 1 : 0));
    }
    nest.items.clear();
    nest.freeItem = 0;
    nest.AllocItem();
    for (int i = 0; i < nest.level; ++i) {
        const uint16_t item = nest.AllocItem();
        if (item != CPirateNest::kNoItem) nest.items[item].kind = CPirateNest::kStore;
    }
    for (uint8_t facing : {kFacingA, kFacingB, kFacingA}) {
        const uint16_t item = nest.AllocItem();
        if (item != CPirateNest::kNoItem) nest.items[item].variant = facing;
    }
    nest.strength = CPirateNest::kStartStrength;

    const int target = nest.level * 40 + 50;
    std::vector<uint16_t> made;
    made.push_back(CreateNestShip(state, slot, 1, true, target));
    for (int i = 0; i < nest.level; ++i) {
        const int shipClass = 1 + static_cast<int>(flags & 1) + static_cast<int>((flags >> 1) & 1);
        made.push_back(CreateNestShip(state, slot, shipClass, false, target));
        flags >>= 2;
    }
    // Its ships have to be repaired first.
    for (uint16_t s : made)
        if (CShip* ship = state.ships.GetShip(s)) ship->hull = 1;
    nest.convoy = kNoIndex;
    nest.abandoned = 0;
}

// ---------------------------------------------------------------- the day

void NestDailyStep(CGameState& state, int slot) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return;
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    if (nest->abandoned) {
        for (uint16_t s; (s = UnlinkHarbourHead(sm, *nest)) != kNoIndex;) DeleteShip(state, s);
        sm.Ships().ForEachInChain(nest->fleet, &CShip::nextOfOwner, [&](uint16_t, CShip& s) {
            const CConvoy* c = sm.GetConvoy(s.convoy);
            const bool inList = c && c->IsUsed() &&
                                sm.Convoys().ForEachInChain(sm.convoyList, &CConvoy::next, [&](uint16_t i, const CConvoy&) {
                                    return i == s.convoy ? Walk::Stop : Walk::Next;
                                }) == s.convoy;
            if (!c || !c->IsUsed() || inList) s.hull = 0;
        });
        if (nest->fleet < sm.ShipCount()) return;
        DissolveNest(state, slot);
        sm.FreeNest(slot);
        return;
    }

    int captained = 0, own = 0;
    sm.Ships().ForEachInChain(nest->fleet, &CShip::nextOfOwner, [&](uint16_t, CShip& s) {
        s.SetNestIndex(sm, static_cast<uint8_t>(slot));
        captained += s.HasCaptain(sm) ? 1 : 0;
        own += IsMerchant(world, s.formerOwner) ? 0 : 1;
    });
    if (nest->ConvoyExists(sm)) return;

    nest->ForEachItem([](uint16_t, CTownBuilding& b) { b.workLeft = static_cast<uint8_t>(std::max(b.workLeft - 4, 0)); });

    bool chosen = false, prize = false;
    sm.Ships().ForEachInChain(nest->harbour, &CShip::next, [&](uint16_t, CShip& s) {
        if (s.hull <= s.maxHull - kHullStep) {
            s.hull += kHullStep;
        } else {
            s.hull = s.maxHull;
            if (IsMerchant(world, s.formerOwner)) {
                chosen = prize = true;
            } else if (s.HasCaptain(sm) && !prize) {
                chosen = true;
            }
        }
        if (!IsMerchant(world, s.formerOwner)) --own;
    });

    if (nest->harbour >= sm.ShipCount() && world.dayOfYear % kNewShipDays == 0) {
        const uint16_t made = CreateNestShip(state, slot, kPrizeShipClass, false, kNewShipStrength);
        if (CShip* s = sm.GetShip(made)) {
            s->hull = s->maxHull;
            s->Upgrade(2);
            s->crew = static_cast<uint16_t>(s->GetMaxCrew());
        }
    }
    if (own > nest->HarbourLimit() + 3) {
        const uint16_t extra = sm.Ships().ForEachInChain(nest->harbour, &CShip::next, [&](uint16_t, const CShip& s) {
            return !s.HasCaptain(sm) && !IsMerchant(world, s.formerOwner) ? Walk::Stop : Walk::Next;
        });
        if (extra != kNoIndex) {
            sm.UnlinkFromChain(nest->harbour, extra);
            DeleteShip(state, extra);
        }
    }
    if (captained == 0)
        if (CShip* first = sm.GetShip(nest->harbour); first && !first->HasCaptain(sm))
            first->captain = sm.AllocCaptain(world, true);

    if (!chosen || (own > 0 && !prize)) return;
    if (!state.seat.IsHost() || world.setupPhase) return;
    state.outbox.push_back(ToCommand(cmd::LaunchNestPirates{slot, nest->level * 100 + 120, prize ? 1 : nest->level + 1}));
}

// ---------------------------------------------------------------- launching

namespace {

// The prize is sold to a computer merchant: the chronicle tells of it, and
// one time in ten its old owner accuses the buyer.
void SellPrize(CGameState& state, uint16_t ship) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CShip& s = *sm.GetShip(ship);
    CRandom rng(world.tick);
    std::vector<uint16_t> computers;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m)
        if (world.GetMerchant(m)->IsComputer()) computers.push_back(m);
    // With no computer merchant there is nobody to buy it: the ship is
    // broken up unseen.
    if (!computers.empty()) {
        const uint16_t buyer = computers[rng.NextBelow(static_cast<uint32_t>(computers.size()))];
        const CMerchant& m = *world.GetMerchant(buyer);
        const CCaptain* captain = s.HasCaptain(sm) ? sm.GetPerson(s.captain) : nullptr;
        CLetter letter;
        letter.type = kSoldPrizeLetter;
        letter.key = m.homeTown;
        letter.SetU8At(8, m.isMale);
        letter.SetU8At(9, m.GetRankValue());
        letter.SetU8At(10, m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0);
        letter.SetU8At(11, m.firstNameIndex);
        letter.SetU8At(12, m.familyNameIndex);
        letter.SetU8At(13, captain ? captain->firstName : 0);
        letter.SetU8At(14, captain ? captain->familyName : 0);
        letter.SetU8At(15, 0);
        state.letters.PostLetter(kToGlobalList, letter);
        if (rng.NextBelow(kAccusationOdds) == 0) {
            const CMerchant* former = world.GetMerchant(s.formerOwner);
            if (CEvent* e = state.events.Schedule(world.tick + kAccusationDelay)) {
                e->type = EREIGNIS_ANKLAGE;
                e->params = {};
                const uint8_t home = former ? former->homeTown : 255;
                e->SetU8At(8, s.formerOwner);
                e->SetU8At(9, home);
                e->SetU8At(10, static_cast<uint8_t>(buyer));
                e->SetU8At(11, home);
                e->SetU32At(12, world.tick);
                e->SetU8At(16, kPrizeAccusation);
                e->SetU16At(22, s.nameIndex);
            }
        }
    }
    s.ClearPath(state.seat.localMerchant, ship);
    sm.DetachShipLinks(ship);
    GameView().FreeShipRoute(ship);
    s.changeFlags = kShipChangedState;
    s.state = kShipLost;
    s.hull = 0;
    s.contacts[0] = s.contacts[1] = kNoIndex;
    DeleteShip(state, ship);
}

} // namespace

void LaunchPirates(CGameState& state, int slot, int count, int32_t strength) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return;
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    uint16_t candidate = kNoIndex;
    sm.Ships().ForEachInChain(nest->harbour, &CShip::next, [&](uint16_t i, CShip& s) {
        const CCaptain* p = s.HasCaptain(sm) ? sm.GetPerson(s.captain) : nullptr;
        if (p && !p->IsPirate()) {
            sm.ReleaseCaptain(s.captain);
            p = nullptr;
        }
        if (!p || s.hull < s.maxHull) return Walk::Next;
        candidate = i;
        return Walk::Stop;
    });
    if (candidate == kNoIndex) return;
    sm.UnlinkFromChain(nest->harbour, candidate);
    CShip& lead = *sm.GetShip(candidate);
    const bool prize = IsMerchant(world, lead.formerOwner);
    if (prize && lead.builtTick < world.tick) {
        SellPrize(state, candidate);
        return;
    }

    uint16_t noList = kNoIndex;
    const uint16_t convoy = sm.NewConvoy(noList, candidate);
    if (convoy == kNoIndex) {
        PushHarbour(sm, *nest, candidate);
        return;
    }
    if (!prize) {
        int more = count - 1;
        sm.Ships().ForEachInChain(nest->harbour, &CShip::next, [&](uint16_t i, CShip& s) {
            if (more <= 0) return Walk::Stop;
            if (s.hull < s.maxHull || s.HasCaptain(sm)) return Walk::Next;
            sm.UnlinkFromChain(nest->harbour, i);
            AddToConvoy(sm, convoy, i);
            --more;
            return Walk::Next;
        });
    }
    const ChartPoint at = ApproachOf(state, nest->site);
    CConvoy& c = *sm.GetConvoy(convoy);
    sm.Ships().ForEachInChain(c.firstShip, &CShip::next, [&](uint16_t i, CShip& s) {
        s.SetChartPos(at.x, at.y, 0);
        s.supplies = kLaunchSupplies;
        s.state = kShipPirate;
        s.hostile = 0;
        ArmPirateShip(state, &s, strength);
        if (s.routeStop != kNoIndex) sm.ReleaseRouteStop(s.routeStop);
        s.routeStop = kNoIndex;
        s.owner = 255;
        s.heading = 0;
        s.convoy = convoy;
        s.autoFlags = 0;
        s.tradeTown = s.homeTown = 0;
        sm.DetachShipLinks(i);
        s.stepX = s.stepY = 0;
        s.speed = 0;
        s.fromTown = 0;
        s.destTown = s.town = 255;
        s.chaseTarget = kNoIndex;
        s.ClearPath(state.seat.localMerchant, i);
        s.timer = 0;
        s.departureTick = world.tick;
        s.arrivalTick = INT32_MAX;
        s.contacts[0] = s.contacts[1] = kNoIndex;
        s.RecountCargo();
    });
    c.owner = 255;
    c.state = kShipPirate;
    c.flags = kConvoyRaiding;
    c.timer = 0;
    c.changeFlags = 0xFFFFFFFFu;
    c.town = 255;
    c.fromTown = 0;
    c.destTown = 255;
    c.UpdateTotals(sm);
    sm.LinkConvoy(world, convoy);
}

void ReceiveConvoy(CGameState& state, int slot, uint16_t convoy) {
    CPirateNest* nest = NestOf(state, slot);
    CShipManager& sm = state.ships;
    CConvoy* c = sm.GetConvoy(convoy);
    if (!nest || !c || !c->IsUsed()) return;
    GameView().OnConvoyRemoved(convoy);
    const uint16_t lead = c->lead;
    const bool leadCaptained = sm.GetShip(lead) && sm.GetShip(lead)->HasCaptain(sm);
    int64_t plunder = 0;
    sm.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t i, CShip& s) {
        LeaveConvoy(sm, *c, i);
        PushHarbour(sm, *nest, i);
        s.posX = s.posY = 0x7FFFFFFF;
        for (int g = 0; g < kGoodsCount; ++g) {
            plunder += static_cast<int64_t>(static_cast<float>(s.cargo[g]) * kGoodBasePrice[static_cast<size_t>(g)]);
            s.cargo[g] = 0;
        }
        s.RecountLoad();
        if (s.hull < s.maxHull / 2) s.formerOwner = 255;
        if (s.level < 2) s.Upgrade(1);
        if (s.HasCaptain(sm) && leadCaptained && state.seat.IsHost())
            state.outbox.push_back(ToCommand(cmd::TrainCaptain{lead, 50, 50}));
    });
    sm.FreeConvoy(state.world, state.seat.localMerchant, convoy);
    // The strength saturates rather than wrapping back to a weak settlement.
    nest->strength = static_cast<uint16_t>(std::min<int64_t>(nest->strength + std::max<int64_t>(plunder, 0) / 1000,
                                                             kMaxStrength));
    AddNestBerth(state, slot);
}

void AddNestBerth(CGameState& state, int slot) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return;
    const int perBerth = nest->strength / 200;
    const int wanted = perBerth > 34 ? 32 : perBerth - 2;
    if (nest->ConvoyExists(state.ships)) return;
    const int berths = nest->CountItems(CPirateNest::kBerth);
    if (berths != 0 && berths >= wanted) return;
    const uint16_t i = nest->AllocItem();
    if (i == CPirateNest::kNoItem) return;
    const uint32_t tick = state.world.tick;
    CTownBuilding& item = nest->items[i];
    item.kind = CPirateNest::kBerth;
    item.variant = (tick & 1) ? kFacingB : kFacingA;
    if (nest->grid) {
        const CTownBuilding& main = nest->items[0];
        PlaceOnGrid(*nest->grid, item, main.row - (state.world.dayOfYear & 3) + 15, main.col - (tick & 3) + 15,
                    CPirateNest::kBerthSite, false);
    }
}

void ReinforceNest(CGameState& state, int slot) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest || nest->ConvoyExists(state.ships)) return;
    CShipManager& sm = state.ships;
    nest->strength = static_cast<uint16_t>(std::min<int>(nest->strength + kReinforcement, kMaxStrength));
    AddNestBerth(state, slot);
    CRandom rng(state.world.tick);
    const uint32_t draw = rng.Next();
    if (nest->level >= (draw & 15)) {
        const int limit = nest->HarbourLimit();
        int m = limit + limit / 2;
        bool make = true;
        sm.Ships().ForEachInChain(nest->fleet, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
            if (s.formerOwner == 0) return Walk::Next;
            if (--m == 1) {
                make = false;
                return Walk::Stop;
            }
            return Walk::Next;
        });
        if (make && m > 0) {
            const uint16_t made = CreateNestShip(state, slot, static_cast<int>(draw & 3), false, nest->level * 40 + 50);
            if (CShip* s = sm.GetShip(made)) s->hull = 1;
        }
    }
    const uint32_t draw2 = rng.Next();
    if (nest->level < (draw2 & 31)) return;
    uint16_t store = CPirateNest::kNoItem;
    nest->ForEachItem([&](uint16_t i, const CTownBuilding& b) {
        if (store == CPirateNest::kNoItem && b.kind == CPirateNest::kStore) store = i;
    });
    if (store != CPirateNest::kNoItem) {
        nest->items[store].kind = CPirateNest::kRichStore;
        return;
    }
    // A storehouse that burnt down is built again, though half in ruins.
    for (uint16_t i = 1; i <= 3 && i < nest->ItemCount(); ++i) {
        CTownBuilding& b = nest->items[i];
        if (nest->InItemList(i) || nest->InFreeList(i)) continue;
        if (b.kind != CPirateNest::kStore && b.kind != CPirateNest::kRichStore) continue;
        b.kind = CPirateNest::kStore;
        b.workLeft = kLeftBehindDamage;
        b.next = nest->items[0].next;
        nest->items[0].next = i;
        return;
    }
}

// ---------------------------------------------------------------- defence

void PrepareDefence(CGameState& state, int slot) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return;
    CShipManager& sm = state.ships;
    const uint32_t tick = state.world.tick;
    if (!nest->grid) {
        nest->grid = std::make_unique<CTownGrid>();
        nest->grid->LoadTow(nest->GetLayoutNumber());
        CTownGrid& grid = *nest->grid;
        const GridPoint entry = grid.entry;
        std::vector<uint16_t> unplaced;
        nest->ForEachItem([&](uint16_t i, CTownBuilding& b) {
            b.workLeft = 0;
            const auto placeBerth = [&] {
                b.kind = CPirateNest::kBerth;
                b.variant = (i & 1) ? kFacingA : kFacingB;
                return PlaceOnGrid(grid, b, entry.row - static_cast<int>((i + (tick >> 4)) & 7) + 4,
                                   entry.col - static_cast<int>((tick + i) & 7) + 4, CPirateNest::kBerth, false);
            };
            switch (b.kind) {
            case CPirateNest::kBerth:
                if (!placeBerth()) unplaced.push_back(i);
                break;
            case CPirateNest::kMainBuilding:
                PlaceOnGrid(grid, b, 255, 255, CPirateNest::kMainBuilding, false);
                break;
            case CPirateNest::kStore:
            case CPirateNest::kRichStore:
                if (!PlaceOnGrid(grid, b, 255, 255, CPirateNest::kStore, true) && !placeBerth())
                    unplaced.push_back(i);
                break;
            default:
                break;
            }
        });
        for (uint16_t i : unplaced) {
            nest->UnlinkItem(i);
            nest->items[i].next = nest->freeItem;
            nest->freeItem = i;
        }
    }
    if (!nest->ConvoyExists(sm)) {
        const bool empty = nest->harbour >= sm.ShipCount();
        if (empty) CreateNestShip(state, slot, 0, true, nest->level * 40 + 100);
        const uint16_t first = UnlinkHarbourHead(sm, *nest);
        CShip* s = sm.GetShip(first);
        if (!s) return;
        const ChartPoint at = ApproachOf(state, nest->site);
        s->SetChartPos(at.x, at.y);
        uint16_t noList = kNoIndex;
        nest->convoy = sm.NewConvoy(noList, first);
        if (empty) {
            // A settlement caught without a ship meets the attack with a
            // wreck in its harbour and no fleet on the water.
            s->hull = s->maxHull / 4;
            PushHarbour(sm, *nest, first);
            if (CConvoy* c = sm.GetConvoy(nest->convoy)) {
                LeaveConvoy(sm, *c, first);
                c->lead = kNoIndex;
            }
            return;
        }
    }
    CConvoy* c = sm.GetConvoy(nest->convoy);
    if (!c) return;
    const int yard = AldermanYardLevel(state.world);
    for (uint16_t s; (s = UnlinkHarbourHead(sm, *nest)) != kNoIndex;) {
        AddToConvoy(sm, nest->convoy, s);
        CShip& ship = *sm.GetShip(s);
        ship.ArmToStrength(sm, ship.shipClass * (nest->level + 1) * 20 + 50, yard);
    }
    c->UpdateTotals(sm);
}

void AddTaskShips(CGameState& state, int slot, uint8_t site) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest || nest->site != site || nest->grid) return;
    int count = 0;
    state.ships.Ships().ForEachInChain(nest->harbour, &CShip::next, [&](uint16_t, const CShip&) { ++count; });
    const int n = CPirateNest::HarbourLimitOf(state.settings.pirateActivity) - count;
    for (int k = n; k >= 1; --k)
        CreateNestShip(state, slot, static_cast<int>((state.world.dayOfYear + k) & 3), true, nest->level * 40 + 100);
}

void AfterAttack(CGameState& state, int slot) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return;
    CShipManager& sm = state.ships;
    bool cameBack = false;
    if (CConvoy* c = sm.GetConvoy(nest->convoy); c && c->IsUsed()) {
        GameView().OnConvoyRemoved(nest->convoy);
        sm.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t i, CShip& s) {
            LeaveConvoy(sm, *c, i);
            if (s.hull < 1) {
                DeleteShip(state, i);
            } else {
                PushHarbour(sm, *nest, i);
                cameBack = true;
            }
        });
        sm.FreeConvoy(state.world, state.seat.localMerchant, nest->convoy);
        nest->convoy = kNoIndex;
    }
    bool storeStands = false;
    nest->ForEachItem([&](uint16_t, const CTownBuilding& b) {
        if ((b.kind == CPirateNest::kStore || b.kind == CPirateNest::kRichStore) && b.workLeft < CPirateNest::kDestroyed)
            storeStands = true;
    });
    if (cameBack || storeStands) return;

    nest->abandoned = 1;
    if (state.seat.IsHost()) {
        const auto seed = static_cast<uint32_t>(state.rand.Next());
        const auto flags = static_cast<uint32_t>(state.rand.Next());
        state.outbox.push_back(ToCommand(cmd::CreatePirateNests{FirstEmptySlot(sm), nest->level, seed, flags}));
    }
    ForgetSite(state.world, nest->site, false);
    nest->grid.reset();
    for (uint16_t e : state.events.PendingIndices()) {
        CEvent& ev = *state.events.GetEvent(e);
        if (ev.type != EREIGNIS_ELDERMANNAUFGABE || ev.U8At(12) != kTaskOnNest || ev.U8At(16) != slot ||
            ev.U8At(17) != nest->site)
            continue;
        ev.SetU8At(18, kNestDestroyed);
        break;
    }
}

bool DamageNestBuilding(CGameState& state, int slot, int row, int col) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return false;
    uint16_t hit = CPirateNest::kNoItem;
    nest->ForEachItem([&](uint16_t i, const CTownBuilding& b) {
        if (hit == CPirateNest::kNoItem && i != 0 && (b.kind == CPirateNest::kStore || b.kind == CPirateNest::kRichStore) &&
            b.row == row && b.col == col)
            hit = i;
    });
    if (hit == CPirateNest::kNoItem) return false;
    CTownBuilding& b = nest->items[hit];
    b.workLeft = b.workLeft > CPirateNest::kDestroyed ? static_cast<uint8_t>(b.workLeft + 1) : CPirateNest::kDestroyed + 1;
    const uint8_t place = static_cast<uint8_t>(kNestPlaceBase - slot);
    if (b.workLeft < kBurntDown) {
        if (GameView().ShowsTown(place)) GameView().ShowConstruction(place, b.row, b.col, kBurntDown - b.workLeft, kBurning);
        return true;
    }
    // Burnt down: gone from the list, and its item is not given back.
    nest->UnlinkItem(hit);
    if (GameView().ShowsTown(place)) GameView().RemoveTownObject(place, b.row, b.col);
    return false;
}

void DissolveNest(CGameState& state, int slot) {
    CPirateNest* nest = NestOf(state, slot);
    if (!nest) return;
    CShipManager& sm = state.ships;
    nest->Free();
    sm.Ships().ForEachInChain(nest->fleet, &CShip::nextOfOwner, [](uint16_t, CShip& s) {
        s.changeFlags |= kShipChangedHull;
        s.hull = 0;
    });
    if (nest->ConvoyExists(sm)) sm.FreeConvoy(state.world, state.seat.localMerchant, nest->convoy);
    nest->convoy = kNoIndex;
    for (uint16_t s; (s = UnlinkHarbourHead(sm, *nest)) != kNoIndex;) DeleteShip(state, s);
    ForgetSite(state.world, nest->site, true);
    nest->site = nest->size = nest->level = 255;
}

// ---------------------------------------------------------------- prizes

void TakeIntoNearestNest(CGameState& state, uint16_t ship, uint8_t town) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    if (!sm.GetShip(ship) || !world.GetTown(town)) return;
    const ChartPoint t = ApproachOf(state, world.townTableIndex[town]);
    int best = -1;
    int64_t bestDistance = INT64_MAX;
    for (int s = 0; s < CShipManager::kNestSlots; ++s) {
        const CPirateNest* nest = sm.Nest(s);
        if (!nest) continue;
        const ChartPoint p = ApproachOf(state, nest->site);
        const int64_t dx = p.x - t.x, dy = p.y - t.y;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = s;
        }
    }
    if (best < 0) {
        best = 0;
        SetupNest(state, 0, ship % 40u, state.settings.difficulty, world.tick + ship + town);
    }
    sm.RemoveFromNests(ship);
    sm.Nest(best)->AppendToFleet(sm, ship);
    sm.GetShip(ship)->SetNestIndex(sm, static_cast<uint8_t>(best));
}

// ---------------------------------------------------------------- victims

bool PirateJudgeVictim(CGameState& state, uint16_t pirate) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CShip* p = sm.GetShip(pirate);
    if (!p) return false;
    p->contacts[1] = kNoIndex;
    CShip* v = sm.GetShip(p->contacts[0]);
    if (!v) return false;
    const uint16_t victim = p->contacts[0];
    auto drop = [&] {
        p->contacts[0] = kNoIndex;
        return false;
    };
    const CMerchant* owner = world.GetMerchant(v->owner);
    if (v->owner == p->formerOwner || !owner || (v->state != kShipAtSea && v->state != kShipAtSeaHeld)) return drop();
    if (owner->IsHuman()) {
        const int rank = owner->homeTown < kMaxTowns ? owner->townRank[owner->homeTown] : 0;
        if (rank + state.settings.pirateActivity < 2) return drop();
        if (p->timer > kHumanRest) return false;
    } else {
        if (owner->computerFlags & kComputerSpared) return drop();
        if (p->timer != 0) return false;
    }
    if (IsMerchant(world, p->formerOwner)) return true;

    // The two sides: the pirate's convoy against the victim's convoy (or the
    // victim alone).
    struct Side {
        uint32_t fastest = 0, slowest = UINT32_MAX;
        int64_t crew = 0, fight = 0;
        bool room = false, goods = false, any = false;
    };
    auto sideOf = [&](uint16_t ship) {
        Side side;
        auto add = [&](uint16_t i, const CShip& s) {
            const uint32_t speed = CSeaBattleList::GetShipSpeed(sm, i);
            side.any = true;
            side.fastest = std::max(side.fastest, speed);
            side.slowest = std::min(side.slowest, speed);
            side.crew += s.crew;
            side.fight += std::max<int64_t>(s.crew, s.strength);
            side.room = side.room || s.capacity - s.usedSpace >= kPlunderRoom;
            side.goods = side.goods || s.load > 0;
        };
        const CShip& s = *sm.GetShip(ship);
        if (const CConvoy* c = sm.GetConvoy(s.convoy); c && c->IsUsed())
            sm.Ships().ForEachInChain(c->firstShip, &CShip::next, add);
        else
            add(ship, s);
        return side;
    };
    const Side pirates = sideOf(pirate);
    const Side victims = sideOf(victim);
    const bool worth = victims.any && 20ull * pirates.fastest >= 19ull * victims.slowest &&
                       10 * (pirates.fight + pirates.crew) >= 7 * (victims.fight + victims.crew) && pirates.room &&
                       victims.goods && !CShipManager::IsInShelteredZone(v->ChartX(), v->ChartY());
    if (!worth) return drop();

    const int64_t dx = v->ChartX() - p->ChartX(), dy = v->ChartY() - p->ChartY();
    if (dx * dx + dy * dy <= kAttackReach2) {
        p->ClearPath(state.seat.localMerchant, pirate);
        return true;
    }
    if (p->path && !p->path->points.empty()) {
        const ChartPoint end = p->path->points.back();
        const int64_t ex = v->ChartX() - end.x, ey = v->ChartY() - end.y;
        if (ex * ex + ey * ey < kChaseNear2) return false;
    }
    p->ClearPath(state.seat.localMerchant, pirate);
    p->contacts[1] = victim;
    return false;
}

} // namespace velmora
