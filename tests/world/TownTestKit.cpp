#include "TownTestKit.h"

namespace velmora::test {

namespace {
struct Counter {
    uint32_t v;
    uint32_t Next() {
        v = v * 1103515245u + 12345u;
        return v >> 8;
    }
    uint8_t U8() { return static_cast<uint8_t>(Next()); }
    uint16_t U16() { return static_cast<uint16_t>(Next()); }
    int32_t I32() { return static_cast<int32_t>(Next() * 7919u); }
};

template <typename A>
void FillAll(A& a, Counter& c) {
    for (auto& x : a) x = static_cast<std::remove_reference_t<decltype(x)>>(c.I32());
}
} // namespace

void FillTown(CTown& t, uint32_t seed, uint16_t items, int rows, int cols, int workshops) {
    Counter c{seed};
    CMarketGroup& m = t;
    m.marketHeader = c.Next();
    FillAll(m.stock, c);
    FillAll(m.consumedToday, c);
    FillAll(m.producedToday, c);
    FillAll(m.weaponStock, c);
    for (uint8_t& b : m.marketReserve) b = c.U8();
    m.cutlassStock = c.I32();

    t.index = 7;
    t.tableId = 14;
    t.layoutId = c.U8();
    t.famineDays = c.U8();
    t.offerMask = c.U16();
    t.localTax = c.U16();
    t.situation = c.Next();
    t.fishingYield = c.I32();
    t.lastFestivalTick = c.Next();
    t.population = c.I32();
    FillAll(t.citizens, c);
    FillAll(t.citizensYesterday, c);
    FillAll(t.housingSpace, c);
    FillAll(t.satisfaction, c);
    FillAll(t.supplyScore, c);
    FillAll(t.demandToday, c);
    FillAll(t.goodsReserve, c);
    FillAll(t.stockMark, c);
    FillAll(t.netOutflow, c);
    FillAll(t.expectedOutput, c);
    for (auto& th : t.thresholds) FillAll(th, c);
    FillAll(t.deliveries, c);
    t.weaponPriority = c.I32();

    FillAll(t.councilFirstName, c);
    FillAll(t.councilFamilyName, c);
    FillAll(t.councilMarks, c);
    FillAll(t.councilRankValue, c);
    FillAll(t.councilRank, c);
    FillAll(t.officialFirstName, c);
    FillAll(t.officialFamilyName, c);
    t.scarceGood = c.U8();
    t.mayor = c.U8();
    t.taxRateSpare = c.U8();
    t.mayorTerms = c.U8();
    t.levyWindow = c.I32();
    t.taxRate = c.Next();
    t.nextRequestTick = c.Next();
    t.treasury = c.I32();
    FillAll(t.ledger, c);
    FillAll(t.ledgerLast, c);

    // Items: the even ones in the public list, every third odd one under
    // construction, the rest free; kinds below 45 so no statue is implied.
    t.buildings.assign(items, CTownBuilding{});
    t.publicHead = t.constructionHead = t.freeHead = kNoBuilding;
    t.wallPlanHead = t.defenceHead = t.fireHead = kNoBuilding;
    for (int i = items - 1; i >= 0; --i) {
        CTownBuilding& b = t.buildings[i];
        b.row = c.U8();
        b.col = c.U8();
        b.owner = c.U8();
        b.kind = static_cast<uint8_t>(c.Next() % 45);
        b.workLeft = c.U8();
        b.variant = c.U8();
        uint16_t& head = i % 2 == 0 ? t.publicHead : (i % 3 == 0 ? t.constructionHead : t.fireHead);
        b.next = head;
        head = static_cast<uint16_t>(i);
    }
    t.buildingFlags = c.Next() & ~TownBuildings::kMarketHall;
    t.churches = c.U8();
    t.churchesDone = c.U8();
    t.hospitals = c.U8();
    t.hospitalsDone = c.U8();
    t.facingBalance = static_cast<int8_t>(c.U8());
    t.spareByte = c.U8();
    FillAll(t.tenants, c);
    FillAll(t.houseRoom, c);
    t.firstKontor = c.U16();
    t.wallStrength = c.U16();
    t.guns = c.U8();
    t.wells = c.U8();
    t.townByte = c.U8();
    t.spareByte2 = c.U8();
    t.businessesInside = c.U16();
    t.businessesTotal = c.U16();
    t.streets = c.U16();
    t.streetLimit = c.U16();
    t.project.fund = c.I32();
    t.project.stageMoney = c.I32();
    t.project.daysSinceStage = c.I32();
    FillAll(t.project.delivered, c);
    t.project.stage = c.U8() % 4;
    t.grid.Resize(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) t.grid.SetCell(r, col, c.U8());
    for (GridPoint& p : t.grid.points) p = {c.U8(), c.U8()};
    FillAll(t.grid.spare, c);
    t.grid.entry = {c.U8(), c.U8()};
    t.grid.viewPoint = {c.U8(), c.U8()};
    FillAll(t.grid.spare2, c);
    t.grid.centre = {c.U8(), c.U8()};
    t.grid.site1 = {c.U8(), c.U8()};

    t.shipyardQuality = c.Next();
    t.shipyardQualityTarget = c.Next();
    t.shipyardRate = static_cast<float>(c.Next() % 1000) / 7.0f;
    t.shipyardOrderHead = c.U16();
    t.shipyardRepairHead = c.U16();
    t.shipyardSlipHead = c.U16();
    FillAll(t.shipyardBytes, c);

    t.informantTown = c.U8();
    t.informantDay = c.U8();
    t.tavernPersons = c.U16();
    t.supplyEvents = {c.U16(), c.U16()};
    t.travellerTown = c.U8();
    t.beerShortDays = c.U8();
    t.travellerFare = c.U16();
    t.travellerTick = c.Next();
    t.thief = c.U8();
    t.armsDealer = c.U8();
    t.trader = c.U8();
    t.traveller = c.U8();

    for (CTownUnit& u : t.production) {
        u.efficiency = c.I32();
        u.workers = c.U16();
        u.typeEfficiency = c.U16();
        u.waiting = c.U16();
        u.releaseFraction = static_cast<float>(c.Next() % 100) / 64.0f;
    }

    t.hiredShipPay = c.Next();
    t.hiredShip = c.U16();
    t.spiceDeliveries = c.U16();
    FillAll(t.guards, c);
    FillAll(t.guardsOrdered, c);
    t.guardLimit = c.U16();
    t.tailIndex = c.U16();
    FillAll(t.growthHistory, c);
    t.viewWord = c.Next();
    t.viewByte = c.U8();
    t.viewByte2 = c.U8();
    t.eventWord = c.Next();
    t.viewByte3 = c.U8();
    for (LenderSlot& s : t.creditOffers) FillAll(s.bytes, c);
    for (LenderSlot& s : t.borrowerRequests) FillAll(s.bytes, c);
    t.workshops.clear();
    for (int i = 0; i < workshops; ++i) {
        CTownWorkshop w;
        w.lastOutput = c.I32();
        w.demand = c.I32();
        w.capacity = c.U16();
        w.rate = c.U16();
        w.type = static_cast<uint8_t>(4 + i);
        w.town = t.index;
        w.workshopSpare = c.U16();
        t.workshops.push_back(w);
    }
}

// A town block written the way an older version laid it out, from the
// description of each version gate (independently of the loader).
std::vector<uint8_t> SaveTownAsVersion(const CTown& t, uint32_t v) {
    ByteWriter w;
    ByteWriter current;
    t.Save(current);
    const std::vector<uint8_t> now = current.Take();
    // Market group: offset 1 .. 705 in the current block.
    w.U8(0x7F);
    w.Bytes(&now[1], 4 + 3 * 96);
    if (v > 90) w.Bytes(&now[1 + 292], 24);
    else w.Zeros(12);
    w.Bytes(&now[1 + 316], 384);
    if (v >= 100) w.Bytes(&now[1 + 700], 4);
    // Town group: 1040 bytes, then the tail word or the old filler.
    w.Bytes(&now[705], 1040);
    if (v > 100) w.Bytes(&now[1745], 4);
    else w.Zeros(v > 90 ? 16 : 24);
    // Tavern.
    w.Bytes(&now[1749], 21);
    // Buildings.
    ByteReader b(now.data() + 1770, now.size() - 1770);
    w.U8(b.U8());
    w.Bytes(b.View(14).data(), 14); // capacity and the six heads
    w.I8(b.I8());                  // facingBalance
    w.U8(b.U8());                  // churchesDone
    const uint8_t churches = b.U8();
    if (v > 122) w.U8(churches);
    const uint32_t flags = b.U32();
    if (v > 103) w.U32(flags);
    else w.U16(static_cast<uint16_t>(flags));
    w.U16(b.U16()); // firstKontor
    w.U8(b.U8());   // hospitalsDone
    const uint8_t hospitals = b.U8();
    if (v > 122) w.U8(hospitals);
    w.Bytes(b.View(13).data(), 13); // wells .. streetLimit
    const uint16_t spares = b.U16();
    if (v > 122) w.U16(spares);
    w.Bytes(b.View(6).data(), 6); // tenants
    auto room = b.View(6);
    if (v > 103) w.Bytes(room.data(), 6);
    auto project = b.View(16);
    w.Bytes(project.data(), 12);
    if (v >= 12 && v <= 48) w.Zeros(4);
    w.Bytes(project.data() + 12, 4);
    w.Bytes(b.View(8 * t.Capacity()).data(), 8u * t.Capacity());
    if (v <= 87) w.Zeros(3);
    // Grid block by its version.
    const CTownGrid& g = t.grid;
    auto point = [&](GridPoint p) {
        w.U8(p.row);
        w.U8(p.col);
    };
    w.I32(g.rows);
    w.I32(g.cols);
    for (int i = 0; i < 16; ++i) point(g.points[i]);
    if (v >= 125) {
        for (int i = 16; i < 38; ++i) point(g.points[i]);
        w.Bytes(g.spare, 4);
        point(g.entry);
        point(g.viewPoint);
        w.Bytes(g.spare2, 4);
        point(g.centre);
        point(g.site1);
    } else if (v < 105) {
        point(g.site1);
        w.Zeros(10);
        for (int i = 16; i < 24; ++i) point(g.points[i]);
        point(g.entry);
        point(g.viewPoint);
        w.Bytes(g.spare2, 4);
    } else {
        for (int i = 16; i < 24; ++i) point(g.points[i]);
        if (v == 124)
            for (int i = 32; i < 36; ++i) point(g.points[i]);
        point(g.entry);
        point(g.viewPoint);
        w.Bytes(g.spare2, 4);
        point(g.centre);
        point(g.site1);
    }
    w.Bytes(g.cells.data(), g.cells.size());
    b.Skip(g.GetSaveSize());
    // Shipyard, council, units.
    w.Bytes(b.View(27 + 137 + 337).data(), 27 + 137 + 337);
    // Tail.
    w.Bytes(b.View(36).data(), 36);
    auto views = b.View(10);
    if (v > 107) w.Bytes(views.data(), 10);
    else w.Zeros(4);
    const uint8_t viewByte3 = b.U8();
    if (v > 110) w.U8(viewByte3);
    w.Bytes(b.View(36).data(), 36);
    // Workshops.
    w.U16(b.U16());
    for (size_t i = 0; i < t.workshops.size(); ++i) {
        auto ws = b.View(16);
        w.Bytes(ws.data(), 4);
        if (v >= 128) w.Bytes(ws.data() + 4, 4);
        w.Bytes(ws.data() + 8, 8);
    }
    return w.Take();
}
} // namespace velmora::test
