#include "rules/TownDevelopment.h"

#include "rules/EventDispatch.h"
#include "rules/Founding.h"
#include "rules/TownPlanning.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "rules/TownOfficeCommands.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr uint32_t kDevNextDay = 256;
constexpr uint32_t kDevTwoWeeks = 3584;
constexpr uint32_t kDevThreeWeeks = 5376;
constexpr uint32_t kDevFourWeeks = 7168;
constexpr uint32_t kDevWeek = 1792;
// A town of this many people opens its market; from the smaller size on the
// watcher looks again sooner the bigger the town is.
constexpr int32_t kMarketPeople = 1000;
constexpr int32_t kGrowingPeople = 500;
constexpr int64_t kGrowingDelayBase = 35035;
constexpr int64_t kGrowingDelayPerPerson = 35;
// Wall stages that stand once the market may open.
constexpr uint8_t kWallsAwaitGround = 255;
constexpr uint8_t kMoneyLenderKind = 37;
// The money lender comes once the poor (counted thrice) and the middle
// class are this many.
constexpr int64_t kLenderCitizens = 1500;

constexpr uint8_t kMonumentObject = 55;
constexpr uint32_t kMonumentWait = 15872;
constexpr uint32_t kMonumentWaitSpread = 7936;
constexpr uint8_t kLetterMonument = 123;

constexpr uint32_t kWallStepPerPlannedPiece = 256;
constexpr uint32_t kWallRecheck = 7936;

bool IsDevelopmentMerchant(const CWorld& world, uint32_t code) { return code < world.GetMerchantCount(); }

bool IsMayorSomewhere(const CWorld& world, uint16_t merchant) {
    for (uint32_t t = 0; t < world.GetTownCount(); ++t)
        if (world.GetTown(t)->mayor == merchant) return true;
    return false;
}

// The computer merchant, mayor of no town, of the highest rank in his own
// home town; from the last to the first, a later one only when strictly
// higher, so that rank 0 never qualifies. 0xFFFF none.
uint16_t ChooseMayorCandidate(const CWorld& world) {
    uint16_t best = 0xFFFF;
    uint8_t bestRank = 0;
    for (uint16_t i = world.GetMerchantCount(); i-- > 0;) {
        const CMerchant& m = *world.GetMerchant(i);
        if (!m.IsComputer() || m.homeTown >= kMaxTowns || IsMayorSomewhere(world, i)) continue;
        const uint8_t rank = m.townRank[m.homeTown];
        if (rank > bestRank) {
            bestRank = rank;
            best = i;
        }
    }
    return best;
}

bool ConstructionHasTownDefence(const CTown& town) {
    return town.FindInList(town.constructionHead, [](uint16_t, const CTownBuilding& b) {
               return b.owner == kTownOwner && b.kind >= kKindWallPiece;
           }) != kNoBuilding;
}

// The first stage: a mayor for the town once it has its market hall.
void SettleMayor(CGameState& state, CEvent& ev, CTown& town, uint32_t& stages) {
    CWorld& world = state.world;
    if (!(town.buildingFlags & TownBuildings::kMarketHall)) {
        ev.dueTick += kDevThreeWeeks;
        return;
    }
    if (IsDevelopmentMerchant(world, town.mayor)) {
        // A computer mayor sets up an office in his town; a human chooses
        // for himself.
        if (world.GetMerchant(town.mayor)->IsComputer()) FoundKontor(state, town.mayor, town.index);
        stages |= watcher::kMayorSettled;
        ev.SetU32At(watcher::kStageTick, world.tick);
        ev.dueTick += kDevNextDay;
        return;
    }
    if (state.seat.IsHost()) {
        const uint16_t candidate = ChooseMayorCandidate(world);
        if (candidate != 0xFFFF)
            state.outbox.push_back(ToCommand(cmd::AppointMayor{candidate, town.index, kSettleMayorMarker}));
    }
    ev.dueTick += kDevTwoWeeks;
}

// The second stage: the market opens once the town is big enough and its
// first ring of walls is not waiting to be built.
void OpenTownMarket(CEvent& ev, CTown& town, uint32_t& stages) {
    if (town.buildingFlags & TownBuildings::kMarketOpen) {
        stages |= watcher::kMarketOpened;
        ev.dueTick += kDevNextDay;
        return;
    }
    const int32_t people = town.population;
    if (people >= kMarketPeople) {
        const uint8_t stage = town.GetWallStage();
        if (stage == 1 || stage == 2) {
            town.buildingFlags |= TownBuildings::kMarketOpen;
            ev.dueTick += 5;
        } else if (stage == 0) {
            if (ConstructionHasTownDefence(town)) {
                ev.dueTick += kDevTwoWeeks;
            } else {
                town.buildingFlags |= TownBuildings::kMarketOpen;
                ev.dueTick += kDevFourWeeks;
            }
        } else {
            ev.dueTick += kDevFourWeeks;
        }
    } else if (people >= kGrowingPeople) {
        ev.dueTick += static_cast<uint32_t>(kGrowingDelayBase - kGrowingDelayPerPerson * people);
    } else {
        ev.dueTick += kDevFourWeeks;
    }
}

// The third stage: a money lender once the town has people enough to need
// one.
void AwaitMoneyLender(CGameState& state, CEvent& ev, CTown& town, uint32_t& stages) {
    if (stages & watcher::kLenderPresent) {
        ev.dueTick += kDevThreeWeeks;
        return;
    }
    if (town.buildingFlags & TownBuildings::kMoneyLender) {
        stages |= watcher::kLenderPresent;
        ev.SetU32At(watcher::kStageTick, state.world.tick);
        ev.dueTick += kDevNextDay;
        return;
    }
    const int64_t need = 3 * int64_t{town.citizens[2]} + town.citizens[1];
    if (need > kLenderCitizens) {
        // The town orders it from its builders; only the host sends orders.
        if (state.seat.IsHost()) PlaceBuildingOrder(state, town, kMoneyLenderKind, false);
        ev.dueTick += kDevWeek;
    } else {
        ev.dueTick += kDevFourWeeks;
    }
}

} // namespace

// A step that would give the shipyard's unit a worker at a stage bit no step
// sets is left out: it could never run, and the town's own bit of that value
// means something else (its shipyard at work).
bool OnDarlehengebercontrol(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CTown* town = state.world.GetTown(ev.U32At(watcher::kTown));
    if (!town) return false;
    uint32_t stages = ev.U32At(watcher::kStages);
    if (!(stages & watcher::kMayorSettled)) SettleMayor(state, ev, *town, stages);
    else if (!(stages & watcher::kMarketOpened)) OpenTownMarket(ev, *town, stages);
    else AwaitMoneyLender(state, ev, *town, stages);
    ev.SetU32At(watcher::kStages, stages);
    return true;
}

bool OnDenkmalEntscheidung(CGameState& state, uint16_t index, CEvent& ev) {
    CWorld& world = state.world;
    CTown* town = world.GetTown(ev.U8At(8));
    const uint8_t merchant = ev.U8At(9);
    const CMerchant* m = IsDevelopmentMerchant(world, merchant) ? world.GetMerchant(merchant) : nullptr;
    if (!town || !m || town->mayor != merchant) return false;

    // A newer decision for the same mayor supersedes this one.
    bool newer = false;
    const CEventQueue& queue = state.events;
    size_t steps = 0;
    for (uint16_t i = ev.next; i < queue.Capacity() && steps++ <= queue.Capacity();) {
        const CEvent& e = *queue.GetEvent(i);
        if (i != index && e.type == EREIGNIS_DENKMAL_ENTSCHEIDUNG && e.U8At(9) == merchant) {
            newer = true;
            break;
        }
        i = e.next;
    }
    if (newer) return false;

    const uint16_t item = town->FindInList(
        town->publicHead, [](uint16_t, const CTownBuilding& b) { return b.kind == kKindStatue; });
    CTownBuilding* monument = town->GetBuilding(item);
    if (!monument || IsDevelopmentMerchant(world, monument->owner)) return false;

    ev.dueTick += kMonumentWait;
    if (const CShip* first = state.ships.GetShip(state.ships.seaList))
        ev.dueTick += (static_cast<uint32_t>(first->posX) & 1023u) * kMonumentWaitSpread / 512;
    const bool wallsPending = town->wallPlanHead != kNoBuilding && town->GetBuilding(town->wallPlanHead);
    if (town->grid.IsAnchorInside(1) || (town->grid.IsAnchorInside(2) && wallsPending)) return true;

    const uint32_t now = world.tick;
    const uint8_t rankValue = m->GetRankValue();
    monument->owner = merchant;
    monument->variant = static_cast<uint8_t>((now + town->index + merchant) % 3 + (rankValue > 7 ? 3 : 0));
    IGameView& view = GameView();
    if (view.ShowsTown(town->index))
        view.PlaceTownObject(town->index, monument->row, monument->col, kMonumentObject, monument->variant,
                             merchant);
    CLetter letter;
    letter.type = kLetterMonument;
    letter.key = town->index;
    letter.SetU16At(8, rankValue);
    letter.SetU16At(10, m->firstNameIndex);
    letter.SetU16At(12, m->familyNameIndex);
    state.letters.PostLetter(kToGlobalList, letter);
    state.letters.PostLetter(kToEveryMerchant, letter);
    return false;
}

bool OnAutoMauerErweiterung(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CTown* town = state.world.GetTown(ev.U8At(8));
    if (!town || (town->situation & TownSituation::kKindMask)) return false;

    uint32_t planned = 0;
    town->FindInList(town->wallPlanHead, [&](uint16_t, const CTownBuilding&) {
        ++planned;
        return false;
    });
    if (planned > 0) {
        ev.dueTick += kWallStepPerPlannedPiece * planned;
        return true;
    }
    const uint8_t stage = town->GetWallStage();
    if (stage == kWallsAwaitGround) {
        ev.dueTick += kWallRecheck;
        return true;
    }
    if (stage > 1) return false;

    int64_t work = 0;
    town->FindInList(town->constructionHead, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind == kKindWallPiece) work += b.workLeft;
        return false;
    });
    const uint32_t now = state.world.tick;
    if (work > 0) {
        uint32_t due = (ev.dueTick + static_cast<uint32_t>(4 * work)) & ~0xFFu;
        if (due <= now) due += kTicksPerDay;
        ev.dueTick = due;
        return true;
    }
    if (town->grid.IsAnchorInside(1)) town->LayOutWallRing(1);
    else if (town->grid.IsAnchorInside(2)) town->LayOutWallRing(2);
    else return false;
    ev.dueTick += kWallRecheck;
    return true;
}

void RegisterTownDevelopmentEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_DARLEHENGEBERCONTROL, OnDarlehengebercontrol);
    table.SetHandler(EREIGNIS_DENKMAL_ENTSCHEIDUNG, OnDenkmalEntscheidung);
    table.SetHandler(EREIGNIS_AUTO_MAUER_ERWEITERUNG, OnAutoMauerErweiterung);
}

} // namespace velmora
