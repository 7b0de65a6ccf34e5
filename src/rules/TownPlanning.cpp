#include "rules/TownPlanning.h"

#include "rules/GameCommand.h"
#include "rules/TownBuildings.h"
#include "rules/TownDefences.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr uint8_t kFacingEast = 32;
constexpr uint8_t kFacingWest = 224;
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
    state.outbox.push_back(CGameCommand(kOrderBuildingByKind, CGameCommand::Pack8(kTownOwner, town.index, row, col),
                                        CGameCommand::Pack8(kind, orientation, 0, 0), 0, 0));
}

} // namespace

// TODO: host: the town's requests to its council, as commands.
void PlanRequests(CGameState&, CTown&) {}

// TODO: host: the town's building plans, as commands.
void PlanBuildings(CGameState&, CTown&) {}

int32_t PlaceBuildingOrder(CGameState& state, CTown& town, uint8_t kind, bool direct) {
    uint8_t row, col;
    if (!StartCell(state, town, kind, direct, row, col)) return kPlaceImpossible;
    if (!direct && (kind == kKindHarbourBombard || (IsHouse(kind) && row == town.grid.entry.row))) {
        row = Shifted(row, state.rand.Next());
        col = Shifted(col, state.rand.Next());
    }

    const BuildingKindInfo& info = BuildingKind(kind);
    const std::array<int32_t, kBuildMaterials> loads = {info.bricks, info.timber, info.tools, info.hemp};
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        if (town.stock[good] < loads[i] * GoodTradeUnit(good)) return kPlaceImpossible;
    }

    const bool besieged = (town.situation & TownSituation::kSiege) != 0;
    uint8_t orientation = town.facingBalance > 0 ? kFacingWest : kFacingEast;
    uint8_t r = row, c = col;
    if (!town.grid.FindNearestSite(r, c, kind, orientation, besieged)) {
        orientation = orientation == kFacingWest ? kFacingEast : kFacingWest;
        r = row;
        c = col;
        if (!town.grid.FindNearestSite(r, c, kind, orientation, besieged)) return kPlaceNoRoom;
    }
    if (!direct) {
        QueueBuildingOrder(state, town, r, c, kind, orientation);
        return kPlaceDone;
    }
    if (kind == kKindHarbourBombard) {
        BuildCannon(state, town, r, c, kTownOwner);
        return kPlaceDone;
    }
    return StartBuilding(state, town, kTownOwner, r, c, kind, orientation) ? kPlaceDone : kPlaceImpossible;
}

} // namespace velmora
