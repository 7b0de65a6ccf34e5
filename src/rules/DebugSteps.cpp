/*
 * Applies single debug steps to the running game, outside network play only. A step carries a kind
 * and loosely typed arguments; the check decides whether the arguments that kind needs are in
 * range, and the executor repeats that check before it dispatches, so its cases can dereference
 * towns and merchants without testing them. Some steps write straight into the world, while wall
 * pieces, businesses and the mayor's office go through the ordinary game commands and so follow
 * their rules. The helpers that take a town look it up themselves and do nothing when there is
 * none.
 */
#include "rules/DebugSteps.h"

#include "common/Goods.h"
#include "rules/AldermanTasks.h"
#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/ShipLife.h"
#include "rules/TownOfficeCommands.h"
#include "rules/TownBuildings.h"
#include "rules/TownPlanning.h"
#include "rules/Weather.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/TownTable.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmora {

bool CheckDebugStep(const CGameState& state, const cmd::DebugStep& step) {
    // These steps change this machine's state directly, which would set it apart from the other
    // players' machines.
    if (state.seat.IsNetwork()) return false;
    // The kind is a plain number cast to the enum, so a value without a case falls through to the
    // refusal at the end.
    switch (DebugStepKind(step.kind)) {
    case DebugStepKind::kRecountOffices:
        return true;
    case DebugStepKind::kGoodLiving:
    case DebugStepKind::kPoorLiving:
    case DebugStepKind::kToggleIce:
    case DebugStepKind::kToggleFog:
    case DebugStepKind::kTavernCaptain:
        return step.town < state.world.GetTownCount();
    case DebugStepKind::kGiftShip:
        return step.town < state.world.GetTownCount() && step.merchant < state.world.GetMerchantCount();
    case DebugStepKind::kNewWeapons:
        return step.town < state.world.GetTownCount();
    case DebugStepKind::kTreasureMap:
        return step.town < state.world.GetTownCount() && step.merchant < state.world.GetMerchantCount() &&
               step.extra >= 0 && step.extra < kDebugTreasureSpots;
    case DebugStepKind::kRecruiterLetter:
        // The draws fall into counts that must not be empty.
        return step.merchant < state.world.GetMerchantCount() && state.world.GetTownCount() > 0 &&
               state.names.MaleCount() > 0 && state.names.FamilyCount() > 0;
    case DebugStepKind::kAldermanCandidate:
    case DebugStepKind::kAlderman: {
        // The home town is checked as well as the merchant, because the executor uses it as an
        // index into his reputation and as the alderman's town.
        const CMerchant* m = state.world.GetMerchant(step.merchant);
        return m && m->homeTown < state.world.GetTownCount();
    }
    case DebugStepKind::kMissionForward:
        return true;
    case DebugStepKind::kReliable:
        return step.merchant < state.world.GetMerchantCount();
    case DebugStepKind::kFinishLandRoute:
    case DebugStepKind::kFinishWall:
    case DebugStepKind::kAutoBuild:
        return step.town < state.world.GetTownCount();
    }
    return false;
}

// True means the step passed its check and was dispatched, not that anything changed: a wall step
// on a town with finished rings also returns true.
bool ExecuteDebugStep(CGameState& state, const cmd::DebugStep& step) {
    if (!CheckDebugStep(state, step)) return false;
    switch (DebugStepKind(step.kind)) {
    case DebugStepKind::kRecountOffices:
        DebugRecountOffices(state);
        break;
    case DebugStepKind::kGoodLiving:
    case DebugStepKind::kPoorLiving:
        DebugSetLiving(state, step.town, DebugStepKind(step.kind) == DebugStepKind::kGoodLiving);
        break;
    case DebugStepKind::kToggleIce:
        DebugToggleIce(state, step.town);
        break;
    case DebugStepKind::kToggleFog:
        DebugToggleFog(state, step.town);
        break;
    case DebugStepKind::kTavernCaptain:
        state.world.GetTown(step.town)->AddTavernCaptain(state.world, state.ships, false);
        break;
    case DebugStepKind::kGiftShip: {
        int shipClass = 1;
        CreateShipInTown(state, shipClass, 80, uint8_t(step.town), step.merchant);
        break;
    }
    case DebugStepKind::kNewWeapons: {
        CTown& town = *state.world.GetTown(step.town);
        // Stocks are only ever raised: 500 becomes 80000, while 90000 stays.
        for (int32_t& stock : town.weaponStock) stock = std::max(stock, 80000);
        town.cutlassStock = std::max(town.cutlassStock, 1000);
        break;
    }
    case DebugStepKind::kTreasureMap: {
        const auto [x, y] = DebugTreasureSpot(uint32_t(step.extra));
        state.letters.PostLetter(step.merchant, CLetter::OfWords(BRIEFSINN_MISSIONSKARTENEU, uint8_t(step.town), 0,
                                                                 uint16_t(step.value & 31), uint16_t(x), uint16_t(y)));
        break;
    }
    case DebugStepKind::kRecruiterLetter: {
        const CWorld& world = state.world;
        // Remainders bring the arguments into range, so this kind needs no check of its town
        // number, only counts above zero to divide by. The sum works the same way: a ship argument
        // of 7 gives 7 % 6 + 3 = 4, so 4000.
        CLetter letter = CLetter::OfWords(BRIEFSINN_WERBER_1STBRIEF, uint8_t(step.town % world.GetTownCount()),
                                          uint16_t(uint32_t(step.value) % state.names.MaleCount()),
                                          uint16_t(uint32_t(step.extra) % state.names.FamilyCount()),
                                          uint16_t((step.ship % 6 + 3) * 1000), uint16_t(world.dayOfYear + 14));
        state.letters.PostLetter(step.merchant, letter);
        break;
    }
    case DebugStepKind::kAldermanCandidate: {
        CMerchant& m = *state.world.GetMerchant(step.merchant);
        // The mayor's office at once, past the rank the town asks for.
        CGameCommand mayor = ToCommand(cmd::AppointMayor{int32_t(step.merchant), m.homeTown, kDebugMayorMarker});
        mayor.sender = std::max(state.seat.ownSlot, 0);
        // The appointment may be refused; the esteem and reputation below are granted all the
        // same. The reputation is added to, so repeating the step raises it by another 50.
        if (GameCommandTable().Accepts(state, mayor)) GameCommandTable().Execute(state, mayor);
        m.esteem = 1000;
        m.aldermanCandidate = 0;
        m.reputation[m.homeTown][1] += 50.0f;
        break;
    }
    case DebugStepKind::kAlderman: {
        CMerchant& m = *state.world.GetMerchant(step.merchant);
        state.world.aldermanMerchant = uint8_t(step.merchant);
        state.world.aldermanTown = m.homeTown;
        // Only the lowest bit is set; the other bits of the field keep their values.
        m.aldermanCandidate |= 1;
        break;
    }
    case DebugStepKind::kMissionForward:
        state.events.PostponeMission(uint16_t(step.value), state.world.tick + 256);
        break;
    case DebugStepKind::kReliable:
        state.world.GetMerchant(step.merchant)->esteem = 1000;
        break;
    case DebugStepKind::kFinishLandRoute:
        DebugFinishLandRoute(state, step.town);
        break;
    case DebugStepKind::kFinishWall:
        DebugFinishWall(state, step.town);
        break;
    case DebugStepKind::kAutoBuild:
        DebugAutoBuild(state, step.town);
        break;
    }
    return true;
}

void DebugRecountOffices(CGameState& state) {
    CWorld& world = state.world;
    auto& offices = world.Kontors();
    // Counts down with the test before the decrement, since an unsigned index can't go below zero;
    // with no towns the body never runs.
    for (uint32_t t = world.GetTownCount(); t-- > 0;) {
        const CTown& town = *world.GetTown(t);
        // A damaged town list that comes back to an office ends there.
        std::vector<bool> met(offices.Size(), false);
        // The marks are indexed by office number and start afresh for each town, so an office is
        // updated at most once per town.
        offices.ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t k, CKontor& office) {
            if (met[k]) return Walk::Stop;
            met[k] = true;
            office.UpdateFromBuildings(world);
            return Walk::Next;
        });
    }
}

// Moves each value only as far as the threshold and leaves those already beyond it. Good turns 10
// into 60 and keeps 75; poor turns 10 into -20 and keeps -35.
void DebugSetLiving(CGameState& state, uint16_t town, bool good) {
    CTown* t = state.world.GetTown(town);
    if (!t) return;
    for (int16_t& quality : t->satisfaction) {
        if (good && quality < 60) quality = 60;
        if (!good && quality >= -19) quality = -20;
    }
}

void DebugFinishLandRoute(CGameState& state, uint16_t townIndex) {
    CWorld& world = state.world;
    CTown* town = world.GetTown(townIndex);
    if (!town) return;
    // The partner comes as a table id, not as an index into the world's towns, so the town that
    // bears the id has to be searched for. A partner that isn't in this world ends the step before
    // either town is touched.
    const uint8_t partnerEntry = LandRoutePartner(town->tableId);
    if (partnerEntry >= kMaxTowns) return;
    CTown* partner = nullptr;
    for (uint32_t t = 0; t < world.GetTownCount() && !partner; ++t)
        if (world.GetTown(t)->tableId == partnerEntry) partner = world.GetTown(t);
    if (!partner) return;
    for (CTown* t : {town, partner}) {
        // Each end is handled on its own: where the stables can't be started, that town is skipped
        // and the other still gets its flag.
        if (!StartStables(state, t->index)) continue;
        t->buildingFlags |= TownBuildings::kLandRouteOpen;
        // One unit of work is left instead of none, so the building is not completed here.
        if (CTownBuilding* first = t->GetBuilding(t->constructionHead)) first->workLeft = 1;
    }
}

void DebugFinishWall(CGameState& state, uint16_t townIndex) {
    CTown* town = state.world.GetTown(townIndex);
    if (!town) return;
    // A new ring is laid out only when no piece is planned: stage 0 lays out ring 1, stage 1 ring
    // 2. Pieces already planned are built first, without a further ring.
    if (!town->GetBuilding(town->wallPlanHead)) {
        const uint8_t stage = town->GetWallStage();
        // A town whose rings stand has nothing left to build.
        if (stage > 1) return;
        ExecuteCommand(state, ToCommand(cmd::LayOutWallRing{stage + 1, townIndex}));
    }
    constexpr int kTimber = 11, kTools = 12, kBricks = 19;
    // Each pass builds the first planned piece; a piece that stays first
    // could not be built, and the walk ends there.
    uint16_t previous = kNoBuilding;
    while (const CTownBuilding* first = town->GetBuilding(town->wallPlanHead)) {
        if (town->wallPlanHead == previous) break;
        previous = town->wallPlanHead;
        // Setting the low bits lifts any stock from zero up to at least the mask without lowering
        // a larger one: 70000 becomes 131071. It is repeated on each pass because building a piece
        // may use the goods up.
        town->stock[kBricks] |= 65535;
        town->stock[kTimber] |= 2047;
        town->stock[kTools] |= 511;
        // The town builds and pays for its own wall: a payer that is no
        // merchant.
        ExecuteCommand(state, ToCommand(cmd::ExtendWalls{255, townIndex, first->kind == kKindWallPiece ? 0 : 1}));
    }
    // Shortens all work in the town's construction list, not just the wall's. An index past the
    // capacity ends the walk, and the step count ends it if the list runs in a circle.
    for (uint16_t i = town->constructionHead, steps = 0; i < town->Capacity() && steps++ <= town->Capacity();
         i = town->buildings[i].next)
        if (town->buildings[i].workLeft > 1) town->buildings[i].workLeft = 1;
}

// Returns the number of busy trades, not of buildings placed; 0 also stands for no town or no
// office. The town's first office supplies the owner in whose name the businesses are ordered.
int DebugAutoBuild(CGameState& state, uint16_t townIndex) {
    CWorld& world = state.world;
    CTown* town = world.GetTown(townIndex);
    if (!town) return 0;
    const CKontor* office = world.GetKontor(town->firstKontor);
    if (!office) return 0;
    const bool besieged = (town->situation & TownSituation::kSiege) != 0;
    // A trade whose working hours stand above a quarter is busy enough for
    // another business.
    constexpr uint16_t kBusyHours = 250;
    constexpr int kFirstTrade = 4, kLastTrade = 20;
    int busy = 0;
    for (int kind = kLastTrade; kind >= kFirstTrade; --kind) {
        // Exactly 250 is not busy. A trade counts as busy before its site is sought, so one that
        // finds no ground still adds to the houses below.
        if (town->production[size_t(kind)].typeEfficiency <= kBusyHours) continue;
        ++busy;
        // The town's grid is its building area: its corner is the origin
        // the random spot is taken from.
        uint8_t row = uint8_t(state.rand.Next() & 31), col = uint8_t(state.rand.Next() & 31);
        office->FindBusinessSite(world, row, col, int(state.rand.Next() & 3), uint8_t(kind));
        if (!town->grid.FindNearestSite(row, col, kind, 0, besieged)) continue;
        // Carried out at once, before the next trade looks for its site.
        ExecuteCommand(state, ToCommand(cmd::OrderBuildingByKind{uint8_t(office->owner), uint8_t(townIndex), row, col,
                                                                 uint8_t(kind), 0}));
    }
    if (busy == 0) return 0;
    // Houses for the newcomers of every class: its share of the busy
    // trades' people over the house's tenants, rounded up.
    constexpr std::array<std::array<int, 3>, 3> kHouses = {{{21, 120, 80}, {24, 240, 140}, {27, 480, 280}}};
    // With 5 busy trades the first row gives 120 * 5 / 7 = 85 people, and (85 + 79) / 80 = 2
    // houses. One busy trade is enough for a house of every class.
    for (const auto& [kind, people, tenants] : kHouses) {
        const int newcomers = people * busy / 7;
        for (int n = (newcomers + tenants - 1) / tenants; n > 0; --n) {
            const BuildingKindInfo& info = BuildingKind(kind);
            // The order must match that of the building material goods, as both are read with the
            // same index below. The materials for each house are added before it is ordered, and
            // they stay in the town's stock if the order fails.
            const std::array<int32_t, kBuildMaterials> loads = {info.bricks, info.timber, info.tools, info.hemp};
            for (size_t i = 0; i < loads.size(); ++i) {
                const int good = kBuildMaterialGoods[i];
                town->stock[good] += loads[i] * GoodTradeUnit(good);
            }
            // The order the town hands its builders is carried out at once,
            // so the next house finds the ground this one took.
            const size_t queued = state.outbox.size();
            if (PlaceBuildingOrder(state, *town, uint8_t(kind), false) != kPlaceDone) continue;
            // The new orders are copied before the outbox is cut back to its former length, as the
            // cut destroys them. Entries queued earlier remain, and the ones executed here are not
            // left behind to be carried out a second time.
            const std::vector<CGameCommand> orders(state.outbox.begin() + std::ptrdiff_t(queued), state.outbox.end());
            state.outbox.resize(queued);
            for (const CGameCommand& order : orders) ExecuteCommand(state, order);
        }
    }
    return busy;
}

// Spots 0 to 4 come from the table here and later ones from the letter pool's map targets, under
// the same number without subtracting 5. The remainder keeps larger numbers in range for callers
// that skipped the check.
std::pair<int32_t, int32_t> DebugTreasureSpot(uint32_t spot) {
    constexpr std::array<std::pair<int32_t, int32_t>, 5> kOwn = {{{84, 330}, {114, 1500}, {153, 462}, {159, 321}, {162, 1521}}};
    if (spot < kOwn.size()) return kOwn[spot];
    return CLetterPool::MapTarget(spot % uint32_t(kDebugTreasureSpots));
}

// Flips the one flag, so a second call restores the first state and the town's other situations,
// such as a siege, are untouched.
void DebugToggleIce(CGameState& state, uint16_t town) {
    if (CTown* t = state.world.GetTown(town)) t->situation ^= TownSituation::kIce;
}

void DebugToggleFog(CGameState& state, uint16_t town) {
    if (CTown* t = state.world.GetTown(town)) t->viewByte3 ^= weather::kMarkedTown;
}

} // namespace velmora
