#include "world/Town.h"
#include "world/TownGathering.h"

#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {
// The building array grows in steps of this many items, and never so far
// that an index could reach the "none" value.
constexpr size_t kBuildingGrowth = 128;
constexpr size_t kMaxBuildings = 0xFFFF - kBuildingGrowth;
} // namespace

CTown::CTown() {
    // The member initialisers give the empty record (lists empty, the tavern
    // reset, one wall piece and one business counted so that no ratio divides
    // by zero); what is left are the council's defaults and the units.
    SetCouncilDefaults(0, 0xFF, 0);
    for (int t = 0; t < kTownUnitCount; ++t) production[t].Init(0, static_cast<uint8_t>(t));
}

void CTown::SetCouncilDefaults(uint8_t aldermanTown, uint8_t aldermanMerchant, uint16_t merchantCount) {
    councilRank = {5, 5, 4, 4};
    councilFirstName.fill(0);
    councilFamilyName.fill(0);
    scarceGood = 0xFF;
    mayor = 0xFF;
    taxRateSpare = 0xFF;
    mayorTerms = 0;
    nextRequestTick = 0;
    // Slot 0 holds the mayoralty while no merchant does; it ranks one higher
    // when that councillor is also the league's alderman.
    if (merchantCount <= 255) councilRank[0] = (index == aldermanTown && aldermanMerchant == 0) ? 7 : 6;
}

void CTown::ResetTavern() {
    thief = 0;
    armsDealer = 255;
    trader = 255;
    traveller = 0;
    informantTown = 255;
    informantDay = 0;
    tavernPersons = 0xFFFF;
    supplyEvents = {0xFFFF, 0xFFFF};
    travellerTown = 255;
    beerShortDays = 0;
}

void CTown::ClearMarket() {
    ClearMarketGroup();
    situation = 0;
    lastFestivalTick = 0;
    goodsReserve.fill(0);
    stockMark.fill(0);
    netOutflow.fill(0);
    expectedOutput.fill(0);
    for (auto& t : thresholds) t.fill(0);
    deliveries.fill(0);
    weaponPriority = 0;
}

void CTown::ClearBuildings() {
    buildings.clear();
    buildings.shrink_to_fit();
    // Every head is reset, the wall plan and the fire list included: a head
    // left pointing into the freed array would later name unrelated items
    // once the array grows again.
    freeHead = constructionHead = publicHead = wallPlanHead = defenceHead = fireHead = kNoBuilding;
    firstKontor = 0xFFFF;
    wallStrength = businessesInside = businessesTotal = 1;
    facingBalance = 0;
    buildingFlags = 0;
    churches = churchesDone = hospitals = hospitalsDone = 0;
    wells = guns = townByte = 0;
    streets = streetLimit = 0;
    grid.LoadTow(layoutId);
    FindGatheringPoints(*this);
}

void FindGatheringPoints(CTown& town) {
    const CTownGrid& grid = town.grid;
    town.gatheringPoints.fill({});
    const GridPoint centre = grid.centre;
    if (!grid.InGrid(centre.row, centre.col)) return;
    static constexpr int kAround[8][2] = {{-2, -2}, {-2, 0}, {-2, 2}, {0, 2}, {2, 2}, {2, 0}, {2, -2}, {0, -2}};
    size_t n = 0;
    for (const auto& [dr, dc] : kAround) {
        const int row = centre.row + dr, col = centre.col + dc;
        if (!grid.InGrid(row, col)) continue;
        town.gatheringPoints[n++] = {uint8_t(row), uint8_t(col)};
    }
}

uint16_t CTown::AllocBuildingItem() {
    if (freeHead >= buildings.size()) {
        const size_t old = buildings.size();
        if (old >= kMaxBuildings) return kNoBuilding;
        // New items are all 0xFF bytes, chained in ascending order.
        CTownBuilding blank;
        blank.workLeft = 0xFF;
        buildings.resize(old + kBuildingGrowth, blank);
        for (size_t i = old; i < buildings.size(); ++i)
            buildings[i].next = i + 1 < buildings.size() ? static_cast<uint16_t>(i + 1) : kNoBuilding;
        freeHead = static_cast<uint16_t>(old);
    }
    const uint16_t i = freeHead;
    freeHead = buildings[i].next;
    buildings[i].next = kNoBuilding;
    return i;
}

bool CTown::ListHasKind(uint16_t head, uint8_t kind) const {
    // Lists were checked acyclic on load; the step bound guards the rest.
    size_t steps = 0;
    for (uint16_t i = head; i < buildings.size() && steps <= buildings.size(); i = buildings[i].next, ++steps)
        if (buildings[i].kind == kind) return true;
    return false;
}

int32_t CTown::GetWeaponStock(unsigned kind) const {
    if (kind < kWeaponKinds) return weaponStock[kind] / kWeaponPieceUnits[kind];
    return cutlassStock;
}

int32_t CTown::GetWeaponPrice(unsigned kind, uint16_t dayOfYear) const {
    if (kind >= static_cast<unsigned>(kWeaponKinds)) return kDaggerPrice;
    const int32_t dayStep = static_cast<int32_t>((uint32_t{index} + dayOfYear) % 5) * 3;
    return dayStep + kWeaponPriceStep * kWeaponPriceSteps[kind];
}

int32_t CTown::GetHandWeaponPrice(unsigned weapon, uint32_t day) const {
    if (weapon >= kHandWeaponBasePrices.size()) return 0;
    // Unsigned on purpose: the day and the town wrap together.
    const uint32_t dayStep = (3u * (day + uint32_t{index})) % 5u;
    return static_cast<int32_t>(dayStep) + kHandWeaponBasePrices[weapon];
}

int CTown::GetShipyardLevel() const { return static_cast<int>(std::min<uint32_t>(shipyardQuality / 420000 + 2, 5)); }

uint8_t CTown::GetLandTradePartner(const uint8_t* tableIds, uint32_t townCount) const {
    if (!(buildingFlags & TownBuildings::kLandRouteOpen)) return 255;
    const uint8_t partner = LandRoutePartner(tableId);
    if (partner >= kTownTableSize) return 255;
    for (uint32_t t = 0; t < townCount && t < 255; ++t)
        if (tableIds[t] == partner) return static_cast<uint8_t>(t);
    return 255;
}

// ---- Buildings and defences ----

void CTown::FreeBuilding(uint16_t i) {
    if (i >= Capacity() || i == freeHead) return;
    for (const CTownBuilding& b : buildings)
        if (b.next == i) return;
    CTownBuilding& b = buildings[i];
    b.row = b.col = b.owner = 0xFF;
    b.kind = kKindFree;
    b.workLeft = 0;
    b.variant = 0;
    b.next = freeHead;
    freeHead = i;
}

void CTown::InsertIntoQueue(uint16_t item) {
    CTownBuilding* b = GetBuilding(item);
    if (!b) return;
    b->next = kNoBuilding;
    uint16_t* link = &constructionHead;
    size_t steps = 0;
    if (b->kind < kKindHarbourBombard) {
        // Before the second of two wall pieces in a row, if there are any.
        for (uint16_t i = constructionHead; i < Capacity() && steps++ <= Capacity(); i = buildings[i].next) {
            const uint16_t after = buildings[i].next;
            if (buildings[i].kind == kKindWallPiece && after < Capacity() && buildings[after].kind == kKindWallPiece) {
                b->next = after;
                buildings[i].next = item;
                return;
            }
        }
    }
    steps = 0;
    while (*link < Capacity() && steps++ <= Capacity()) link = &GetBuilding(*link)->next;
    *link = item;
}

void CTown::DemolishFrom(uint16_t item) {
    size_t steps = 0;
    for (uint16_t i = item; i < Capacity() && steps++ <= Capacity();) {
        CTownBuilding& b = buildings[i];
        const uint16_t after = b.next;
        grid.Build(b.row, b.col, b.kind, b.variant);
        b.row = b.col = b.owner = 0xFF;
        b.kind = kKindFree;
        b.workLeft = 0;
        b.variant = 0;
        b.next = freeHead;
        freeHead = i;
        i = after;
    }
}

void CTown::BuildCathedralStage() {
    uint16_t item = kNoBuilding;
    uint16_t* link = &publicHead;
    size_t steps = 0;
    for (; *link < Capacity() && steps++ <= Capacity(); link = &buildings[*link].next) {
        if (buildings[*link].kind == kKindCathedral) {
            item = *link;
            break;
        }
    }
    if (item == kNoBuilding) return;
    CTownBuilding& b = buildings[item];
    *link = b.next;
    b.next = kNoBuilding;
    b.workLeft = static_cast<uint8_t>(BuildingKind(kKindCathedral).work);
    b.owner = kTownOwner;
    // Right after the third wall, gate or gun in a row, if there is such a
    // run; else at the end.
    int run = 0;
    steps = 0;
    for (uint16_t i = constructionHead; i < Capacity() && steps++ <= Capacity(); i = buildings[i].next) {
        run = buildings[i].kind < kKindHarbourBombard ? 0 : run + 1;
        if (run == 3) {
            b.next = buildings[i].next;
            buildings[i].next = item;
            return;
        }
    }
    link = &constructionHead;
    steps = 0;
    while (*link < Capacity() && steps++ <= Capacity()) link = &buildings[*link].next;
    *link = item;
    if (GameView().ShowsTown(index)) {
        GameView().PlaceTownObject(index, b.row, b.col, BuildingKind(kKindCathedral).viewType, project.stage,
                                   (project.stage << 8) | kTownOwner);
        GameView().ShowConstruction(index, b.row, b.col, 0, b.workLeft);
    }
}

namespace {
// The ring of a wall piece, gate or gun is kept in its owner byte as the
// complement of the ring's number.
constexpr uint8_t kRingOneOwner = 0xFE;
constexpr uint8_t kWallPieceObject = 46;
constexpr uint8_t kGateObject = 47;
constexpr uint8_t kInsideWalls = 0x80;
constexpr uint8_t kNoWallStage = 255;
} // namespace

uint8_t CTown::GetWallStage() const {
    if (const CTownBuilding* first = GetBuilding(wallPlanHead)) {
        if (first->owner >= kRingOneOwner) return 0;
        // An outer ring is planned: the stage is that of the ring standing.
        size_t steps = 0;
        for (uint16_t i = defenceHead; i < Capacity() && steps++ <= Capacity(); i = buildings[i].next)
            if (buildings[i].owner == kRingOneOwner) return 1;
        return 0;
    }
    // A town on no ground at all has no ring to lay out, nor one standing.
    if (grid.cells.empty()) return kNoWallStage;
    if (!grid.IsAnchorInside(2)) return 2;
    if (!grid.IsAnchorInside(1)) return 1;
    return grid.IsAnchorInside(0) ? kNoWallStage : 0;
}

void CTown::CountDefences(uint16_t head) {
    size_t steps = 0;
    for (uint16_t i = head; i < Capacity() && steps++ <= Capacity(); i = buildings[i].next) {
        const CTownBuilding& b = buildings[i];
        const uint8_t k = b.kind;
        if (k <= 20 && k != 5) {
            ++businessesTotal;
            if (grid.Cell(b.row, b.col) & kInsideWalls) ++businessesInside;
        } else if (k == 48 || k == 49) {
            ++guns;
        } else if (k == 50 || k == 51) {
            ++guns;
            ++wallStrength;
        } else if (k == kKindWallPiece) {
            ++wallStrength;
        } else if (k == 52 || k == 53 || k == 55 || k == 56) {
            wallStrength = static_cast<uint16_t>(wallStrength + 3);
        }
    }
}

void CTown::RecountDefences(const CWorld& world) {
    guns = 0;
    businessesInside = businessesTotal = 1;
    wallStrength = 0;
    CountDefences(defenceHead);
    const auto& offices = world.Kontors();
    size_t steps = 0;
    for (uint16_t k = firstKontor; k < offices.Size() && steps++ <= offices.Size(); k = offices[k].nextInTown)
        CountDefences(offices[k].firstBuilding);
    // A town without walls still stands for something in a siege.
    if (wallStrength == 0) wallStrength = 1;
}

void CTown::AddFinishedWallPiece(uint8_t row, uint8_t col, uint8_t variant) {
    const uint16_t item = AllocBuildingItem();
    CTownBuilding* b = GetBuilding(item);
    if (!b) return;
    *b = CTownBuilding{row, col, kTownOwner, kKindWallPiece, defenceHead, 0, variant};
    defenceHead = item;
    wallStrength = static_cast<uint16_t>(wallStrength + 1);
    if (GameView().ShowsTown(index)) GameView().PlaceTownObject(index, row, col, kWallPieceObject, variant, kTownOwner);
}

void CTown::AddFinishedGate(uint8_t row, uint8_t col, uint8_t kind, uint8_t variant) {
    const uint16_t item = AllocBuildingItem();
    CTownBuilding* b = GetBuilding(item);
    if (!b) return;
    *b = CTownBuilding{row, col, kTownOwner, kind, defenceHead, 0, variant};
    defenceHead = item;
    wallStrength = static_cast<uint16_t>(wallStrength + 3);
    if (GameView().ShowsTown(index))
        GameView().PlaceTownObject(index, row, col, kGateObject, (int32_t{variant} << 16) + 0xFFFF, kTownOwner);
}

} // namespace velmora
