/*
 * Decides what a town asks of its council and what it builds for itself. PlanRequests picks the
 * most urgent subject for a meeting, and PlanBuildings gives each day of an eight-day round its
 * own task. Both read the state and put commands in the outbox, so an order queued here has not
 * yet changed the town; only the direct path of PlaceBuildingOrder builds at once. That method's
 * result steers its callers: no room for a house leads to a proposal for longer walls, and an
 * impossible public building to a gift of materials.
 */
#include "rules/TownPlanning.h"

#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/TownBuildings.h"
#include "rules/TownDefences.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "rules/TownOfficeCommands.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr uint8_t kFirstHouse = 21;
constexpr uint8_t kLastHouse = 29;

bool IsHouse(uint8_t kind) { return kind >= kFirstHouse && kind <= kLastHouse; }

// A shift of up to 16 cells either way, in the grid's byte coordinates.
uint8_t Shifted(uint8_t v, int draw) { return static_cast<uint8_t>(v + (draw & 31) - 16); }

// Where the search for a site of the kind starts; false for a kind the town
// does not place itself.
bool StartCell(const CGameState& state, const CTown& town, uint8_t kind, bool direct, uint8_t& row, uint8_t& col) {
    const CTownGrid& g = town.grid;
    row = g.entry.row;
    col = g.entry.col;
    switch (kind) {
    case 1: row = g.site1.row; col = g.site1.col; return true;
    case 3: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 45: return true;
    case 38: row = g.spare2[2]; col = g.spare2[3]; return true;
    case 46: row = g.centre.row; col = g.centre.col; return true;
    case kKindHarbourBombard:
        // Set-up spreads the harbour guns by the calendar.
        if (direct) {
            // The shift runs from +3 down to -4: day 10 of the year has low bits 2 and moves the
            // row by +1. Orders that are not direct are scattered by random draws in
            // PlaceBuildingOrder instead.
            row = static_cast<uint8_t>(row + 3 - (state.world.dayOfYear & 7));
            col = static_cast<uint8_t>(col + 3 - (state.world.month & 7));
        }
        return true;
    default: break;
    }
    if (!IsHouse(kind)) return false;
    // A new house goes beside the town's houses: the walk settles on a house
    // some way down the public list, chosen by the day.
    uint32_t k = state.world.dayOfYear & 7;
    size_t steps = 0;
    // Each house passed becomes the start cell; one of another kind takes 1 from k and one of the
    // same kind 2. The walk breaks off only at a house of the same kind with k exactly 0: from 3,
    // another kind leaves 2, the same kind 0, and the next of the same kind is chosen. Otherwise
    // the last house in the list stands, or the town's entry if there is none. The step count ends
    // the walk even if the links form a ring.
    for (uint16_t i = town.publicHead; i < town.Capacity() && steps++ <= town.Capacity(); i = town.buildings[i].next) {
        const CTownBuilding& b = town.buildings[i];
        if (!IsHouse(b.kind)) continue;
        row = b.row;
        col = b.col;
        if (b.kind != kind) {
            --k;
        } else {
            if (k == 0) break;
            k -= 2;
        }
    }
    return true;
}

// The town orders the building from its builders, as its own.
void QueueBuildingOrder(CGameState& state, const CTown& town, uint8_t row, uint8_t col, uint8_t kind,
                        uint8_t orientation) {
    state.outbox.push_back(ToCommand(cmd::OrderBuildingByKind{kTownOwner, town.index, row, col, kind, orientation}));
}


// Council proposals (command 72): subjects and their delays.
constexpr uint8_t kNoSubject = 255;
constexpr uint8_t kSubjectWalls = 1;
constexpr uint8_t kSubjectGuards = 2;
constexpr uint8_t kSubjectTaxRate = 3;
constexpr uint8_t kProposedTaxRate = 10;
constexpr uint8_t kWallIsPressing = 1;
constexpr uint32_t kProposalDelay = 14 * kTicksPerDay;
constexpr uint32_t kPressingDelay = 7 * kTicksPerDay;
// Byte offsets in a council session event, by which ProposeWallExtension recognises a session
// already called on the walls.
constexpr size_t kSessionTown = 12;
constexpr size_t kSessionSubject = 13;

// The planner's building kinds.
constexpr uint8_t kKindQuay = 1;
constexpr uint8_t kKindWeaponsMaster = 3;
constexpr uint8_t kKindTownHall = 32;
constexpr uint8_t kKindArsenal = 33;
constexpr uint8_t kKindMarketHall = 35;
constexpr uint8_t kKindTavern = 36;
constexpr uint8_t kKindWell = 40;
constexpr uint8_t kKindHarbourCannon = 49;
constexpr uint8_t kKindGateBombard = 50;
constexpr uint8_t kKindGate = 55;
constexpr uint8_t kRichHouse = 21;
constexpr uint8_t kMiddleHouse = 24;
constexpr uint8_t kPoorHouse = 27;
constexpr int32_t kCitizensPerWell = 500;
// A wall day orders this many pieces, a gate alone.
constexpr size_t kWallOrdersPerDay = 12;
// The session sends at most this many commands in one block.
constexpr size_t kOutgoingRoom = 52;

// A percentage under 100 raises the count, so building starts before the houses are full: at 97,
// 971 citizens count as 1001 and exceed 1000 places. The product is taken in 64 bits so that it
// cannot overflow.
int32_t Scaled(int32_t citizens, int32_t percent) {
    return static_cast<int32_t>(int64_t{citizens} * 100 / percent);
}

// Command 72 from the town, with no proposer.
void QueueProposal(CGameState& state, const CTown& town, uint32_t due, uint8_t subject, uint8_t first,
                   uint8_t second) {
    // The values follow the order of TaxProposal's fields: `first` is the rate, `second` is
    // wallPressing, and the amount stays 0.
    state.outbox.push_back(ToCommand(cmd::TaxProposal{static_cast<int32_t>(due), 0, town.index, subject, first, second,
                                                      kTownOwner}));
}

// Who supplies the materials of the town's wall: a merchant mayor, else the
// owner of the first office in town marked by the computer's value-4 flag,
// else nobody (the town).
uint8_t WallPayer(const CGameState& state, const CTown& town) {
    const CWorld& world = state.world;
    if (town.mayor < world.GetMerchantCount()) return town.mayor;
    const auto& offices = world.Kontors();
    size_t steps = 0;
    for (uint16_t k = town.firstKontor; k < offices.Size() && steps++ <= offices.Size(); k = offices[k].nextInTown) {
        // An office's owner need not be a merchant, hence the null test.
        const CMerchant* owner = world.GetMerchant(offices[k].owner);
        if (owner && (owner->computerFlags & 0x4)) return static_cast<uint8_t>(offices[k].owner);
    }
    return kTownOwner;
}

// Command 39: the town gives itself materials for a building of `kind`, in
// a measure `m` the host drew.
void QueueMaterials(CGameState& state, const CTown& town, uint8_t kind, int32_t m) {
    const BuildingKindInfo& info = BuildingKind(kind);
    // A measure of 32 gives 200, and so 200 times the kind's tools and 2000 times its bricks and
    // timber; 24 gives 150.
    const int32_t t = (m * 200) >> 5;
    state.outbox.push_back(ToCommand(cmd::SupplyBuildingMaterials{town.index, 0, info.bricks * 10 * t,
                                                                  info.timber * 10 * t, info.tools * t}));
}

void PlaceHouse(CGameState& state, CTown& town, uint8_t kind) {
    // Only a lack of room calls for longer walls; when materials are short the house simply waits
    // for a later round.
    if (PlaceBuildingOrder(state, town, kind, false) == kPlaceNoRoom) ProposeWallExtension(state, town);
}

// The first public building the town lacks, ordered from its builders; the
// walls first laid out, and materials given where the stock lacks them.
void PlanPublicBuilding(CGameState& state, CTown& town) {
    const uint32_t flags = town.buildingFlags;
    // The cathedral ends the sequence: with it standing, nothing further is planned here.
    if (flags & TownBuildings::kCathedral) return;
    uint8_t kind;
    if (!(flags & TownBuildings::kMarketHall)) kind = kKindMarketHall;
    else if (!(flags & TownBuildings::kTownHall)) kind = kKindTownHall;
    else if (!(flags & TownBuildings::kWeaponsMaster)) kind = kKindWeaponsMaster;
    else if (!(flags & TownBuildings::kArsenal)) kind = kKindArsenal;
    else if (!(flags & TownBuildings::kTownWall)) {
        // Both wall branches return without placing a building, so the tavern, quay and cathedral
        // wait until the town wall's flag is set.
        if (town.grid.IsAnchorInside(0)) {
            state.outbox.push_back(ToCommand(cmd::LayOutWallRing{0, town.index}));
            return;
        }
        QueueMaterials(state, town, kKindGate, (state.rand.Next() & 31) + 37);
        return;
    } else if (!(flags & TownBuildings::kTavern)) kind = kKindTavern;
    else kind = (flags & TownBuildings::kQuay) ? kKindCathedral : kKindQuay;
    // After the gift nothing is tried again today; the kind's flag is still unset, so the next
    // planning day comes back to it.
    if (PlaceBuildingOrder(state, town, kind, false) == kPlaceImpossible)
        QueueMaterials(state, town, kind, (state.rand.Next() & 15) + 24);
}

} // namespace

void PlanRequests(CGameState& state, CTown& town) {
    const uint32_t now = state.world.tick;
    if (now < town.nextRequestTick || state.events.GetCouncilSessionMask(town.index, now) != 0) return;
    uint32_t due = now + kProposalDelay;
    uint8_t subject = kNoSubject;
    uint8_t proposedRate = 0;
    uint32_t urgency = 0;

    if (town.population > 0) {
        // Guards are wanted once the free places fall below one for each 500 people. With a limit
        // of 40, 35 standing and 4000 people, 10000 / 4000 gives 2, so the urgency is 2. The first
        // guard entry is not counted.
        const uint32_t standing = uint32_t{town.guards[1]} + town.guards[2] + town.guards[3];
        const uint32_t room = uint32_t{town.guardLimit} * 2000u - standing * 2000u;
        const uint32_t g = room / static_cast<uint32_t>(town.population);
        if (g < 4) {
            subject = kSubjectGuards;
            urgency = 4 - g;
        }
    }
    // Longer walls are considered only while no planned wall piece is left to build.
    if (town.wallPlanHead >= town.Capacity()) {
        // A save may hold no businesses at all; the town itself counts as one.
        const int32_t total = std::max<int32_t>(town.businessesTotal, 1);
        const int32_t inside = town.businessesInside;
        // The share is counted in whole quarters: 30 of 60 businesses inside gives 2 and an
        // urgency of 2. More than 15 to 19 businesses, depending on the town's index, must lie
        // outside. At equal urgency the guards keep the subject.
        const int32_t share = inside * 4 / total;
        if (total - inside > town.index % 5 + 15 && share < 4) {
            const auto l = static_cast<uint32_t>(4 - share);
            if (l > urgency) {
                subject = kSubjectWalls;
                urgency = l;
            }
        }
    }
    const uint32_t rate = town.TaxRate();
    // The urgency grows with the square of the rate: 10 gives 5 and no proposal, 12 gives 7 and an
    // urgency of 2. From 15 on it is at least 6 and beats the other subjects, which reach 4 at
    // most.
    const uint32_t q = rate * rate / 20;
    if (q > 5 && q - 5 > urgency) {
        subject = kSubjectTaxRate;
        proposedRate = kProposedTaxRate;
    }
    if (subject == kNoSubject) return;
    // The meeting day is settled before the proposal is queued, because the command carries it as
    // its tick.
    state.events.FindFreeMeetingDay(due, town.index);
    QueueProposal(state, town, due, subject, proposedRate, 0);
}

void ProposeWallExtension(CGameState& state, CTown& town) {
    // No proposal is made during set-up or while planned wall pieces are still waiting to be
    // built.
    if (state.world.setupPhase != 0 || town.wallPlanHead < town.Capacity() || !town.grid.IsAnchorInside(2)) return;
    // One pending session on this town's walls is enough; without this search, each house that
    // finds no room could call another.
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (e->type == EREIGNIS_STADTRATSSITZUNG && e->U8At(kSessionTown) == town.index &&
            e->U8At(kSessionSubject) == kSubjectWalls)
            return;
    }
    uint32_t due = state.world.tick + kPressingDelay;
    state.events.FindFreeMeetingDay(due, town.index);
    QueueProposal(state, town, due, kSubjectWalls, 0, kWallIsPressing);
}

void PlanBuildings(CGameState& state, CTown& town) {
    const CWorld& world = state.world;
    const bool leagueTown = (town.situation & TownSituation::kLeagueTown) != 0;
    const bool besieged = (town.situation & TownSituation::kSiege) != 0;
    // The low three bits of the day choose the task; a remainder of 2 has none.
    switch (world.dayOfYear & 7) {
    case 0: {
        const CTownBuilding* first = town.GetBuilding(town.wallPlanHead);
        if (!first) return;
        const uint8_t payer = WallPayer(state, town);
        // Only the head of the plan is looked at. Queuing does not move it on, so a head that is a
        // wall piece brings up to twelve orders, cut short when the outbox is full.
        const bool gate = first->kind != kKindWallPiece;
        const size_t orders = gate ? 1 : kWallOrdersPerDay;
        for (size_t n = 0; n < orders && state.outbox.size() < kOutgoingRoom; ++n)
            state.outbox.push_back(ToCommand(cmd::ExtendWalls{payer, town.index, gate ? 1 : 0}));
        return;
    }
    case 1: {
        // League towns wait until the citizens outnumber the places, while others build a little
        // ahead. A house of the same kind still under construction holds back the next one.
        const int32_t n = leagueTown ? town.citizens[0] : Scaled(town.citizens[0], 97);
        if (n > town.housingSpace[0] && !town.ListHasKind(town.constructionHead, kRichHouse))
            PlaceHouse(state, town, kRichHouse);
        return;
    }
    case 3: {
        const int32_t n = Scaled(town.citizens[1], leagueTown ? 99 : 96);
        if (n > town.housingSpace[1] && !town.ListHasKind(town.constructionHead, kMiddleHouse))
            PlaceHouse(state, town, kMiddleHouse);
        return;
    }
    case 5: {
        const int32_t n = Scaled(town.citizens[2], leagueTown ? 98 : 95);
        if (n > town.housingSpace[2] && !town.ListHasKind(town.constructionHead, kPoorHouse))
            PlaceHouse(state, town, kPoorHouse);
        return;
    }
    case 4:
        PlanPublicBuilding(state, town);
        return;
    case 6: {
        // Three wells serve 1500 people, so a town of 1600 orders a fourth.
        if (leagueTown || int32_t{town.wells} * kCitizensPerWell >= town.population) return;
        uint8_t row = 0xFF, col = 0xFF;
        // Without a plot for it there is no well to order.
        if (!town.PickWellSite(&row, &col)) return;
        const uint8_t payer = town.mayor < world.GetMerchantCount() ? town.mayor : kTownOwner;
        // This goes to the outbox without PlaceBuildingOrder, so the town's stock is not checked
        // here.
        state.outbox.push_back(ToCommand(cmd::OrderBuildingByKind{payer, town.index, row, col, kKindWell, 0}));
        return;
    }
    case 7: {
        // The number of poor citizens picks the defence work. A human merchant at home in a league
        // town forces 0, the gate guns.
        uint32_t s = static_cast<uint32_t>(town.citizens[2]) % 7;
        if (leagueTown) {
            for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
                const CMerchant& merchant = *world.GetMerchant(m);
                if (merchant.IsHuman() && merchant.homeTown == town.index) s = 0;
            }
        }
        // Each town sees to its defences on one day in 128.
        if (((world.dayOfYear >> 3) & 15) != (town.index & 15)) return;
        switch (s) {
        case 0:
        case 1:
            if (!besieged && !town.ListHasKind(town.constructionHead, kKindGateBombard)) OrderGateGuns(state, town);
            return;
        case 2:
            // Unlike the cases above, this adds gate guns only where one already stands.
            if (!besieged && town.ListHasKind(town.defenceHead, kKindGateBombard)) OrderGateGuns(state, town);
            return;
        case 3:
        case 4:
            if (!town.ListHasKind(town.constructionHead, kKindHarbourBombard))
                PlaceBuildingOrder(state, town, kKindHarbourBombard, false);
            return;
        case 5:
            if (!town.ListHasKind(town.defenceHead, kKindHarbourCannon)) OrderHarbourCannon(state, town);
            return;
        default:
            if (town.ListHasKind(town.defenceHead, kKindGate) || town.ListHasKind(town.defenceHead, kKindGate + 1))
                OrderPitchLoophole(state, town);
            return;
        }
    }
    default:
        return;
    }
}

// Finds a site and orders the building, or with `direct` starts it at once. kPlaceImpossible
// covers an unknown kind, short stock and a failed start, while kPlaceNoRoom means that no site
// was found facing either way.
int32_t PlaceBuildingOrder(CGameState& state, CTown& town, uint8_t kind, bool direct) {
    uint8_t row, col;
    if (!StartCell(state, town, kind, direct, row, col)) return kPlaceImpossible;
    // A house still on the entry's row most often found no neighbour to stand beside, so its start
    // is scattered. The draws come before the stock check, so even a refused order uses up two of
    // them, row first.
    if (!direct && (kind == kKindHarbourBombard || (IsHouse(kind) && row == town.grid.entry.row))) {
        row = Shifted(row, state.rand.Next());
        col = Shifted(col, state.rand.Next());
    }

    const BuildingKindInfo& info = BuildingKind(kind);
    const std::array<int32_t, kBuildMaterials> loads = {info.bricks, info.timber, info.tools, info.hemp};
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        // The stock is only compared here, not reduced; every material must cover its load in
        // trade units.
        if (town.stock[good] < loads[i] * GoodTradeUnit(good)) return kPlaceImpossible;
    }

    const bool besieged = (town.situation & TownSituation::kSiege) != 0;
    // The town's facing balance gives the first choice of facing, and the other is tried only if
    // that one finds no site.
    uint8_t orientation = town.facingBalance > 0 ? kFacingMirrored : kFacingPlain;
    uint8_t r = row, c = col;
    if (!town.grid.FindNearestSite(r, c, kind, orientation, besieged)) {
        orientation = orientation == kFacingMirrored ? kFacingPlain : kFacingMirrored;
        // The search works on r and c in place, so the second attempt has to start again from the
        // original cell.
        r = row;
        c = col;
        if (!town.grid.FindNearestSite(r, c, kind, orientation, besieged)) return kPlaceNoRoom;
    }
    if (!direct) {
        QueueBuildingOrder(state, town, r, c, kind, orientation);
        return kPlaceDone;
    }
    // Harbour guns are set up as cannon, not as a building under construction, so they need no
    // orientation.
    if (kind == kKindHarbourBombard) {
        BuildCannon(state, town, r, c, kTownOwner);
        return kPlaceDone;
    }
    return StartBuilding(state, town, kTownOwner, r, c, kind, orientation) ? kPlaceDone : kPlaceImpossible;
}

} // namespace velmora
