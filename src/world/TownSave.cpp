// The town's save block: six sections, each after a 0x7F marker byte, then
// the tail and the workshops, inside the world's block. Every field is
// written on its own, little-endian unless noted; older layouts are read by
// the version gates below.
#include "world/Town.h"

#include "world/TownTable.h"


namespace velmora {

namespace {
constexpr uint8_t kSectionMarker = 0x7F;
constexpr int kSectionMarkers = 6;
constexpr size_t kMarketAndTownSize = 1748;
constexpr size_t kTavernSize = 20;
constexpr size_t kBuildingHeadSize = 52;
constexpr size_t kShipyardSize = 26;
constexpr size_t kCouncilSize = 136;
constexpr size_t kTailSize = 83;

void WriteI32s(ByteWriter& w, const auto& a) {
    for (int32_t v : a) w.I32(v);
}
void ReadI32s(ByteReader& r, auto& a) {
    for (int32_t& v : a) v = r.I32();
}
void WriteU8s(ByteWriter& w, const auto& a) { w.Bytes(a.data(), a.size()); }
void ReadU8s(ByteReader& r, auto& a) { r.Bytes(a.data(), a.size()); }

bool Marker(ByteReader& r) {
    if (r.U8() != kSectionMarker) r.Fail();
    return r.Ok();
}

// Old saves numbered the building kinds differently; each rule moves the
// kinds above its named kind (and below the none values) up.
uint8_t RenumberKind(uint8_t kind, uint32_t version) {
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
} // namespace

size_t CTown::GetSaveSize() const {
    return kSectionMarkers + kMarketAndTownSize + kTavernSize + kBuildingHeadSize + CTownProject::kSaveSize +
           CTownBuilding::kSaveSize * buildings.size() + grid.GetSaveSize() + kShipyardSize + kCouncilSize +
           CTownUnit::kSaveSize * kTownUnitCount + kTailSize + 2 + CTownWorkshop::kSaveSize * workshops.size();
}

void CTown::Save(ByteWriter& w) const {
    // Market and town groups.
    w.U8(kSectionMarker);
    SaveMarket(w);
    w.U8(index);
    w.U8(tableId);
    w.U8(layoutId);
    w.U8(famineDays);
    w.U16(offerMask);
    w.U16(localTax);
    w.U32(situation);
    w.I32(fishingYield);
    w.U32(lastFestivalTick);
    w.I32(population);
    WriteI32s(w, citizens);
    WriteI32s(w, citizensYesterday);
    for (uint16_t v : housingSpace) w.U16(v);
    for (int16_t v : satisfaction) w.I16(v);
    for (int16_t v : supplyScore) w.I16(v);
    WriteI32s(w, demandToday);
    WriteI32s(w, goodsReserve);
    WriteI32s(w, stockMark);
    WriteI32s(w, netOutflow);
    WriteI32s(w, expectedOutput);
    for (const auto& t : thresholds) WriteI32s(w, t);
    WriteI32s(w, deliveries);
    w.I32(weaponPriority);

    // Tavern.
    w.U8(kSectionMarker);
    w.U8(informantTown);
    w.U8(informantDay);
    w.U16(tavernPersons);
    w.U16(supplyEvents[0]);
    w.U16(supplyEvents[1]);
    w.U8(travellerTown);
    w.U8(beerShortDays);
    w.U16(travellerFare);
    w.U32(travellerTick);
    w.U8(thief);
    w.U8(armsDealer);
    w.U8(trader);
    w.U8(traveller);

    // Buildings.
    w.U8(kSectionMarker);
    w.U16(Capacity());
    w.U16(freeHead);
    w.U16(constructionHead);
    w.U16(publicHead);
    w.U16(fireHead);
    w.U16(defenceHead);
    w.U16(wallPlanHead);
    w.I8(facingBalance);
    w.U8(churchesDone);
    w.U8(churches);
    w.U32(buildingFlags);
    w.U16(firstKontor);
    w.U8(hospitalsDone);
    w.U8(hospitals);
    w.U8(wells);
    w.U8(guns);
    w.U8(townByte);
    w.U16(businessesInside);
    w.U16(businessesTotal);
    w.U16(wallStrength);
    w.U16(streets);
    w.U16(streetLimit);
    w.U8(spareByte);
    w.U8(spareByte2);
    for (uint16_t v : tenants) w.U16(v);
    for (uint16_t v : houseRoom) w.U16(v);
    project.Save(w);
    for (const CTownBuilding& b : buildings) {
        w.U8(b.row);
        w.U8(b.col);
        w.U8(b.owner);
        w.U8(b.kind);
        w.U16(b.next);
        w.U8(b.workLeft);
        w.U8(b.variant);
    }
    grid.Save(w);

    // Shipyard.
    w.U8(kSectionMarker);
    w.U32(shipyardQuality);
    w.U32(shipyardQualityTarget);
    w.F32(shipyardRate);
    w.U16(shipyardOrderHead);
    w.U16(shipyardRepairHead);
    w.U16(shipyardSlipHead);
    WriteU8s(w, shipyardBytes);

    // Council and finance.
    w.U8(kSectionMarker);
    WriteU8s(w, councilFirstName);
    WriteU8s(w, councilFamilyName);
    WriteU8s(w, councilMarks);
    WriteU8s(w, councilRankValue);
    WriteU8s(w, councilRank);
    WriteU8s(w, officialFirstName);
    WriteU8s(w, officialFamilyName);
    w.U8(scarceGood);
    w.U8(mayor);
    w.U8(taxRateSpare);
    w.U8(mayorTerms);
    w.I32(levyWindow);
    w.U32(taxRate);
    w.U32(nextRequestTick);
    w.I32(treasury);
    WriteI32s(w, ledger);
    WriteI32s(w, ledgerLast);

    // Production units.
    w.U8(kSectionMarker);
    for (const CTownUnit& u : production) u.Save(w);

    // Tail.
    for (int16_t v : growthHistory) w.I16(v);
    w.U32(hiredShipPay);
    w.U16(hiredShip);
    w.U16(spiceDeliveries);
    for (int k = 0; k < kGuardKinds; ++k) {
        w.U8(guards[k]);
        w.U8(guardsOrdered[k]);
    }
    w.U16(guardLimit);
    w.U16(tailIndex);
    w.U32(viewWord);
    w.U8(viewByte);
    w.U8(viewByte2);
    w.U32(eventWord);
    w.U8(viewByte3);
    for (const LenderSlot& s : creditOffers) WriteU8s(w, s.bytes);
    for (const LenderSlot& s : borrowerRequests) WriteU8s(w, s.bytes);

    // Workshops, in list order.
    w.U16(static_cast<uint16_t>(workshops.size()));
    for (const CTownWorkshop& ws : workshops) ws.Save(w);
}

bool CTown::Load(ByteReader& r, uint32_t version) {
    // Loaded into a fresh record and swapped in only when everything checked.
    CTown t;
    if (!t.LoadBody(r, version)) {
        r.Fail();
        return false;
    }
    *this = std::move(t);
    return true;
}

bool CTown::LoadBody(ByteReader& r, uint32_t version) {
    // Market and town groups.
    if (!Marker(r) || !LoadMarket(r, version)) return false;
    index = r.U8();
    tableId = r.U8();
    layoutId = r.U8();
    famineDays = r.U8();
    offerMask = r.U16();
    localTax = r.U16();
    situation = r.U32();
    fishingYield = r.I32();
    lastFestivalTick = r.U32();
    population = r.I32();
    ReadI32s(r, citizens);
    ReadI32s(r, citizensYesterday);
    for (uint16_t& v : housingSpace) v = r.U16();
    for (int16_t& v : satisfaction) v = r.I16();
    for (int16_t& v : supplyScore) v = r.I16();
    ReadI32s(r, demandToday);
    ReadI32s(r, goodsReserve);
    ReadI32s(r, stockMark);
    ReadI32s(r, netOutflow);
    ReadI32s(r, expectedOutput);
    for (auto& th : thresholds) ReadI32s(r, th);
    ReadI32s(r, deliveries);
    if (version > 100) weaponPriority = r.I32();
    else r.Skip(version > 90 ? 16 : 24);
    // The table number indexes the town table everywhere.
    if (!r.Ok() || tableId >= kTownTableSize) return false;

    // Tavern.
    if (!Marker(r)) return false;
    informantTown = r.U8();
    informantDay = r.U8();
    tavernPersons = r.U16();
    supplyEvents[0] = r.U16();
    supplyEvents[1] = r.U16();
    travellerTown = r.U8();
    beerShortDays = r.U8();
    travellerFare = r.U16();
    travellerTick = r.U32();
    thief = r.U8();
    armsDealer = r.U8();
    trader = r.U8();
    traveller = r.U8();

    // Buildings.
    if (!Marker(r)) return false;
    const uint16_t capacity = r.U16();
    freeHead = r.U16();
    constructionHead = r.U16();
    publicHead = r.U16();
    fireHead = r.U16();
    defenceHead = r.U16();
    wallPlanHead = r.U16();
    facingBalance = r.I8();
    churchesDone = r.U8();
    churches = version > 122 ? r.U8() : churchesDone;
    buildingFlags = version > 103 ? r.U32() : r.U16();
    firstKontor = r.U16();
    hospitalsDone = r.U8();
    hospitals = version > 122 ? r.U8() : hospitalsDone;
    wells = r.U8();
    guns = r.U8();
    townByte = r.U8();
    businessesInside = r.U16();
    businessesTotal = r.U16();
    wallStrength = r.U16();
    streets = r.U16();
    streetLimit = r.U16();
    if (version > 122) {
        spareByte = r.U8();
        spareByte2 = r.U8();
    }
    for (uint16_t& v : tenants) v = r.U16();
    if (version > 103) {
        for (uint16_t& v : houseRoom) v = r.U16();
    } else {
        houseRoom = tenants;
    }
    project.Load(r, version);
    if (!r.Ok() || static_cast<size_t>(capacity) * CTownBuilding::kSaveSize > r.Remaining()) return false;
    buildings.assign(capacity, CTownBuilding{});
    for (CTownBuilding& b : buildings) {
        b.row = r.U8();
        b.col = r.U8();
        b.owner = r.U8();
        b.kind = RenumberKind(r.U8(), version);
        b.next = r.U16();
        b.workLeft = r.U8();
        b.variant = r.U8();
    }
    if (version <= 87) r.Skip(3);
    if (!grid.Load(r, version) || !CheckBuildingLists()) return false;
    for (uint16_t i = freeHead; i < buildings.size(); i = buildings[i].next) buildings[i].row = buildings[i].col = 0xFF;
    RepairStatue();

    // Shipyard.
    if (!Marker(r)) return false;
    shipyardQuality = r.U32();
    shipyardQualityTarget = r.U32();
    shipyardRate = r.F32();
    shipyardOrderHead = r.U16();
    shipyardRepairHead = r.U16();
    shipyardSlipHead = r.U16();
    ReadU8s(r, shipyardBytes);

    // Council and finance.
    if (!Marker(r)) return false;
    ReadU8s(r, councilFirstName);
    ReadU8s(r, councilFamilyName);
    ReadU8s(r, councilMarks);
    ReadU8s(r, councilRankValue);
    ReadU8s(r, councilRank);
    ReadU8s(r, officialFirstName);
    ReadU8s(r, officialFamilyName);
    scarceGood = r.U8();
    mayor = r.U8();
    taxRateSpare = r.U8();
    mayorTerms = r.U8();
    levyWindow = r.I32();
    taxRate = r.U32();
    nextRequestTick = r.U32();
    treasury = r.I32();
    ReadI32s(r, ledger);
    ReadI32s(r, ledgerLast);

    // Production units.
    if (!Marker(r)) return false;
    for (CTownUnit& u : production) u.Load(r);

    // Tail.
    for (int16_t& v : growthHistory) v = r.I16();
    hiredShipPay = r.U32();
    hiredShip = r.U16();
    spiceDeliveries = r.U16();
    for (int k = 0; k < kGuardKinds; ++k) {
        guards[k] = r.U8();
        guardsOrdered[k] = r.U8();
    }
    guardLimit = r.U16();
    tailIndex = r.U16();
    if (version > 107) {
        viewWord = r.U32();
        viewByte = r.U8();
        viewByte2 = r.U8();
        eventWord = r.U32();
    } else {
        r.Skip(4);
        viewWord = eventWord = 0;
        viewByte = viewByte2 = 0;
    }
    viewByte3 = version > 110 ? r.U8() : 0;
    for (LenderSlot& s : creditOffers) ReadU8s(r, s.bytes);
    for (LenderSlot& s : borrowerRequests) ReadU8s(r, s.bytes);

    // Workshops, kept in the order they were saved in. (Putting each one at
    // the head of the list, as the list's own insert does, would reverse the
    // list on every load and no save could be written back byte for byte;
    // the order carries no meaning for play.)
    const uint16_t count = r.U16();
    if (!r.Ok() || static_cast<size_t>(count) * CTownWorkshop::SaveSizeForVersion(version) > r.Remaining())
        return false;
    workshops.clear();
    workshops.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        CTownWorkshop ws;
        ws.Load(r, version);
        workshops.push_back(ws);
    }
    return r.Ok();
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
