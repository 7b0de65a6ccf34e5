// Loading a town block: the checks its field list runs on what it read,
// and the building kinds of old saves.
#include "world/Town.h"
#include "world/TownGathering.h"

namespace velmora {

uint8_t CTownBuilding::RenumberedKind(uint8_t kind, uint32_t version) {
    // Each rule moves the kinds above its named kind (and below the none
    // values) up.
    struct Rule {
        uint32_t below;
        uint8_t above;
        uint8_t by;
    };
    constexpr Rule kRules[] = {{89, 41, 2}, {103, 48, 2}, {105, 45, 1}};
    for (const Rule& rule : kRules)
        if (version < rule.below && kind > rule.above && kind < 250) kind = static_cast<uint8_t>(kind + rule.by);
    return kind;
}

bool CTown::Load(ByteReader& r, uint32_t version) {
    // Loaded into a fresh record and swapped in only when everything checked.
    CTown t;
    if (!LoadFields(t, r, version)) {
        r.Fail();
        return false;
    }
    *this = std::move(t);
    return true;
}

void CTown::KeepFiguresInRange() {
    population = InMarketRange(population);
    for (auto* figures : {&citizens, &citizensYesterday})
        for (int32_t& v : *figures) v = InMarketRange(v);
    for (auto* figures : {&demandToday, &goodsReserve, &stockMark, &netOutflow, &expectedOutput, &deliveries})
        for (int32_t& v : *figures) v = InMarketRange(v);
    for (auto& t : thresholds)
        for (int32_t& v : t) v = InMarketRange(v);
}

bool CTown::CheckBuildingLists() const {
    // Every list must end, and no item may sit in two lists (or twice in
    // one): a loop or a shared tail would hang or corrupt every walk.
    std::vector<uint8_t> seen(buildings.size(), 0);
    for (uint16_t head : {freeHead, constructionHead, publicHead, wallPlanHead, defenceHead, fireHead}) {
        for (uint16_t i = head; i < buildings.size(); i = buildings[i].next) {
            if (seen[i]) return false;
            seen[i] = 1;
        }
    }
    return true;
}

void CTown::TidyLoadedBuildings() {
    for (uint16_t i = freeHead; i < buildings.size(); i = buildings[i].next) buildings[i].row = buildings[i].col = 0xFF;
    RepairStatue();
    // Not saved: read from the loaded ground again.
    FindGatheringPoints(*this);
}

void CTown::RepairStatue() {
    // The market hall always has its statue; a save that lost it gets a new
    // one at the entry point, first in the public list.
    if (!(buildingFlags & TownBuildings::kMarketHall) || ListHasKind(publicHead, kKindStatue)) return;
    const uint16_t i = AllocBuildingItem();
    if (i == kNoBuilding) return;
    CTownBuilding& b = buildings[i];
    b.row = grid.entry.row;
    b.col = grid.entry.col;
    b.owner = kTownOwner;
    b.kind = kKindStatue;
    b.workLeft = 0;
    b.variant = 0;
    b.next = publicHead;
    publicHead = i;
}

} // namespace velmora
