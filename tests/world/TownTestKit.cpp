#include "TownTestKit.h"

#include "kit/FieldFiller.h"

namespace velmora::test {

void FillTown(CTown& t, uint32_t seed, uint16_t items, int rows, int cols, int workshops) {
    // The shape first: the filler keeps it.
    t.buildings.assign(items, CTownBuilding{});
    t.grid.Resize(rows, cols);
    t.workshops.assign(static_cast<size_t>(workshops), CTownWorkshop{});
    const int32_t gridRows = t.grid.rows, gridCols = t.grid.cols;
    FillFields(t, seed);
    t.KeepAmountsInRange();
    t.KeepFiguresInRange();
    t.project.KeepInRange();
    for (CTownUnit& u : t.production) u.KeepInRange();

    // What the loader checks and the tests count on.
    t.index = 7;
    t.tableId = 14;
    t.grid.rows = gridRows;
    t.grid.cols = gridCols;
    // Items: the even ones in the public list, every third odd one under
    // construction, the rest in the fire list; kinds below 45 and no market
    // hall, so no statue is implied.
    t.publicHead = t.constructionHead = t.freeHead = kNoBuilding;
    t.wallPlanHead = t.defenceHead = t.fireHead = kNoBuilding;
    for (int i = items - 1; i >= 0; --i) {
        CTownBuilding& b = t.buildings[i];
        b.kind = static_cast<uint8_t>(b.kind % 45);
        uint16_t& head = i % 2 == 0 ? t.publicHead : (i % 3 == 0 ? t.constructionHead : t.fireHead);
        b.next = head;
        head = static_cast<uint16_t>(i);
    }
    t.buildingFlags &= ~TownBuildings::kMarketHall;
    t.project.stage %= CTownProject::kFinished + 1;
    for (int i = 0; i < kTownUnitCount; ++i) {
        t.production[i].type = static_cast<uint8_t>(i);
        t.production[i].town = t.index;
    }
    for (int i = 0; i < workshops; ++i) {
        t.workshops[i].type = static_cast<uint8_t>(4 + i);
        t.workshops[i].town = t.index;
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
