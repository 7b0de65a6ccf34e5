#include "world/Town.h"

#include "TownTestKit.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
constexpr uint32_t kVersion = 133;

std::vector<uint8_t> SaveTown(const CTown& t) {
    ByteWriter w;
    t.Save(w);
    return w.Take();
}

// A town block written the way an older version laid it out, from the
// description of each version gate (independently of the loader).
std::vector<uint8_t> SaveAsVersion(const CTown& t, uint32_t v) {
    ByteWriter w;
    std::vector<uint8_t> now = SaveTown(t);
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
    w.I32(g.Rows());
    w.I32(g.Cols());
    for (int i = 0; i < 16; ++i) point(g.points[i]);
    if (v >= 125) {
        for (int i = 16; i < 38; ++i) point(g.points[i]);
        w.Bytes(g.spare.data(), 4);
        point(g.entry);
        point(g.viewPoint);
        w.Bytes(g.spare2.data(), 4);
        point(g.centre);
        point(g.site1);
    } else if (v < 105) {
        point(g.site1);
        w.Zeros(10);
        for (int i = 16; i < 24; ++i) point(g.points[i]);
        point(g.entry);
        point(g.viewPoint);
        w.Bytes(g.spare2.data(), 4);
    } else {
        for (int i = 16; i < 24; ++i) point(g.points[i]);
        if (v == 124)
            for (int i = 32; i < 36; ++i) point(g.points[i]);
        point(g.entry);
        point(g.viewPoint);
        w.Bytes(g.spare2.data(), 4);
        point(g.centre);
        point(g.site1);
    }
    w.Bytes(g.Cells().data(), g.Cells().size());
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
    EXPECT_TRUE(b.Ok());
    EXPECT_TRUE(b.AtEnd());
    return w.Take();
}
} // namespace

TEST(Town, ConstructionDefaults) {
    CTown t;
    EXPECT_EQ(t.councilRank, (std::array<uint8_t, 4>{6, 5, 4, 4}));
    EXPECT_EQ(t.scarceGood, 0xFF);
    EXPECT_EQ(t.mayor, 0xFF);
    EXPECT_EQ(t.taxRateSpare, 0xFF);
    EXPECT_EQ(t.mayorTerms, 0);
    EXPECT_EQ(t.taxRate, 0u);
    EXPECT_EQ(t.treasury, 0);
    EXPECT_EQ(t.firstKontor, 0xFFFF);
    for (uint16_t head : {t.freeHead, t.constructionHead, t.publicHead, t.wallPlanHead, t.defenceHead, t.fireHead})
        EXPECT_EQ(head, kNoBuilding);
    EXPECT_EQ(t.Capacity(), 0);
    EXPECT_EQ(t.wallStrength, 1);
    EXPECT_EQ(t.businessesInside, 1);
    EXPECT_EQ(t.businessesTotal, 1);
    EXPECT_EQ(t.project.daysSinceStage, 255);
    EXPECT_EQ(t.project.stage, 0);
    EXPECT_EQ(t.grid.Rows(), 0);
    EXPECT_EQ(t.grid.entry, GridPoint{});
    EXPECT_EQ(t.shipyardOrderHead, 0xFFFF);
    EXPECT_EQ(t.shipyardRepairHead, 0xFFFF);
    EXPECT_EQ(t.shipyardSlipHead, 0xFFFF);
    EXPECT_EQ(t.hiredShip, 0xFFFF);
    EXPECT_EQ(t.tailIndex, 0xFFFF);
    EXPECT_TRUE(t.workshops.empty());
    // The tavern starts reset.
    EXPECT_EQ(t.thief, 0);
    EXPECT_EQ(t.armsDealer, 255);
    EXPECT_EQ(t.trader, 255);
    EXPECT_EQ(t.traveller, 0);
    EXPECT_EQ(t.informantTown, 255);
    EXPECT_EQ(t.tavernPersons, 0xFFFF);
    EXPECT_EQ(t.supplyEvents[1], 0xFFFF);
    EXPECT_EQ(t.travellerTown, 255);
    for (int i = 0; i < kTownUnitCount; ++i) {
        EXPECT_EQ(t.production[i].type, i);
        EXPECT_EQ(t.production[i].town, 0);
        EXPECT_EQ(t.production[i].workers, 0);
    }

    // The mayor's slot ranks 7 in the league's meeting town while its
    // alderman is that councillor.
    t.SetCouncilDefaults(0, 0, 10);
    EXPECT_EQ(t.councilRank[0], 7);
    t.SetCouncilDefaults(3, 0, 10);
    EXPECT_EQ(t.councilRank[0], 6);
}

TEST(Town, EmptyTownBlockHasTheSpecifiedSize) {
    CTown t;
    const std::vector<uint8_t> bytes = SaveTown(t);
    // 6 markers, 1748, 20, 52 + 16 + a 100-byte empty grid, 26, 136, 336, 83, 2.
    EXPECT_EQ(bytes.size(), 2525u);
    EXPECT_EQ(t.GetSaveSize(), bytes.size());
    for (size_t at : {0u, 1749u, 1770u, 1770u + 169u, 1770u + 169u + 27u, 1770u + 169u + 27u + 137u})
        EXPECT_EQ(bytes[at], 0x7F) << at;

    CTown back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, kVersion));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.Capacity(), 0);
    EXPECT_EQ(SaveTown(back), bytes);
}

TEST(Town, FullBlockRoundTripsByteForByte) {
    CTown t;
    test::FillTown(t, 42, 130, 12, 20, 3);
    const std::vector<uint8_t> bytes = SaveTown(t);
    EXPECT_EQ(t.GetSaveSize(), bytes.size());
    EXPECT_EQ(bytes.size(), 2525u + 8u * 130 + 240 + 3u * 16);

    CTown back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, kVersion));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(SaveTown(back), bytes);
    // Spot checks that the fields land where they belong.
    EXPECT_EQ(back.market.cutlassStock, t.market.cutlassStock);
    EXPECT_EQ(back.thresholds[23][3], t.thresholds[23][3]);
    EXPECT_EQ(back.groupTail, t.groupTail);
    EXPECT_EQ(back.ledgerLast[10], t.ledgerLast[10]);
    EXPECT_EQ(back.production[20].releaseFraction, t.production[20].releaseFraction);
    EXPECT_EQ(back.borrowerRequests[2].bytes[5], t.borrowerRequests[2].bytes[5]);
    EXPECT_EQ(back.grid.Cells(), t.grid.Cells());
    ASSERT_EQ(back.workshops.size(), 3u);
    EXPECT_EQ(back.workshops[0].type, 4); // kept in list order
    EXPECT_EQ(back.workshops[2].capacity, t.workshops[2].capacity);
}

TEST(Town, OldVersionGates) {
    CTown t;
    test::FillTown(t, 7, 6, 4, 6, 2);
    t.buildings[0].kind = 47;
    t.buildings[2].kind = 42;
    t.buildings[4].kind = 251; // the none values are never renumbered
    t.buildings[5].kind = 46;
    struct Case {
        uint32_t version;
        uint8_t kind47, kind42, kind46;
    };
    const Case cases[] = {
        {40, 52, 44, 49}, {88, 52, 44, 49}, {95, 48, 42, 47}, {101, 48, 42, 47}, {104, 48, 42, 47},
        {108, 47, 42, 46}, {111, 47, 42, 46}, {123, 47, 42, 46}, {124, 47, 42, 46}, {127, 47, 42, 46},
        {133, 47, 42, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const uint32_t v = c.version;
        const std::vector<uint8_t> bytes = SaveAsVersion(t, v);
        CTown back;
        ByteReader r(bytes);
        ASSERT_TRUE(back.Load(r, v));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(back.buildings[0].kind, c.kind47);
        EXPECT_EQ(back.buildings[2].kind, c.kind42);
        EXPECT_EQ(back.buildings[4].kind, 251);
        EXPECT_EQ(back.buildings[5].kind, c.kind46);
        EXPECT_EQ(back.market.weaponStock[5], v > 90 ? t.market.weaponStock[5] : 0);
        EXPECT_EQ(back.market.cutlassStock, v >= 100 ? t.market.cutlassStock : 0);
        EXPECT_EQ(back.market.marketReserve[383], t.market.marketReserve[383]);
        EXPECT_EQ(back.groupTail, v > 100 ? t.groupTail : 0);
        EXPECT_EQ(back.deliveries[23], t.deliveries[23]);
        EXPECT_EQ(back.churches, v > 122 ? t.churches : t.churchesDone);
        EXPECT_EQ(back.hospitals, v > 122 ? t.hospitals : t.hospitalsDone);
        EXPECT_EQ(back.spareByte2, v > 122 ? t.spareByte2 : 0);
        EXPECT_EQ(back.buildingFlags, v > 103 ? t.buildingFlags : (t.buildingFlags & 0xFFFF));
        EXPECT_EQ(back.houseRoom, v > 103 ? t.houseRoom : t.tenants);
        EXPECT_EQ(back.project.stage, t.project.stage);
        EXPECT_EQ(back.project.fund, t.project.fund);
        EXPECT_EQ(back.grid.Cells(), t.grid.Cells());
        EXPECT_EQ(back.grid.entry, t.grid.entry);
        EXPECT_EQ(back.grid.centre, v < 105 ? t.grid.site1 : t.grid.centre);
        EXPECT_EQ(back.grid.points[23], t.grid.points[23]);
        EXPECT_EQ(back.grid.points[31], v >= 125 ? t.grid.points[31] : GridPoint{});
        EXPECT_EQ(back.grid.points[35], v >= 124 ? t.grid.points[35] : (GridPoint{0, 0}));
        EXPECT_EQ(back.treasury, t.treasury);
        EXPECT_EQ(back.production[3].workers, t.production[3].workers);
        EXPECT_EQ(back.tailIndex, t.tailIndex);
        EXPECT_EQ(back.viewWord, v > 107 ? t.viewWord : 0u);
        EXPECT_EQ(back.eventWord, v > 107 ? t.eventWord : 0u);
        EXPECT_EQ(back.viewByte3, v > 110 ? t.viewByte3 : 0);
        EXPECT_EQ(back.borrowerRequests[2].bytes[5], t.borrowerRequests[2].bytes[5]);
        ASSERT_EQ(back.workshops.size(), 2u);
        EXPECT_EQ(back.workshops[1].rate, t.workshops[1].rate);
        EXPECT_EQ(back.workshops[1].demand, v >= 128 ? t.workshops[1].demand : 0);
    }
}

TEST(Town, LoadMarksFreeItemsAndRestoresTheStatue) {
    CTown t;
    test::FillTown(t, 3, 4, 3, 4, 0);
    // Item 3 on the free chain with stale coordinates.
    t.fireHead = kNoBuilding;
    t.constructionHead = kNoBuilding;
    t.buildings[1].next = 3;
    t.buildings[3].next = kNoBuilding;
    t.freeHead = 1;
    t.buildings[3].row = 5;
    t.buildingFlags |= TownBuildings::kMarketHall;
    t.grid.entry = {2, 3};

    CTown back;
    const std::vector<uint8_t> bytes = SaveTown(t);
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, kVersion));
    // The statue came from the free chain and heads the public list.
    const uint16_t statue = back.publicHead;
    ASSERT_LT(statue, back.Capacity());
    EXPECT_EQ(statue, 1);
    EXPECT_EQ(back.buildings[statue].kind, kKindStatue);
    EXPECT_EQ(back.buildings[statue].owner, kTownOwner);
    EXPECT_EQ(back.buildings[statue].row, 2);
    EXPECT_EQ(back.buildings[statue].col, 3);
    EXPECT_EQ(back.buildings[statue].workLeft, 0);
    EXPECT_EQ(back.buildings[statue].variant, 0);
    EXPECT_EQ(back.buildings[statue].next, t.publicHead);
    EXPECT_EQ(back.freeHead, 3);
    EXPECT_EQ(back.buildings[3].row, 0xFF);
    EXPECT_EQ(back.buildings[3].col, 0xFF);

    // With its statue present nothing is added.
    CTown again;
    const std::vector<uint8_t> second = SaveTown(back);
    ByteReader r2(second);
    ASSERT_TRUE(again.Load(r2, kVersion));
    EXPECT_EQ(SaveTown(again), second);
}

TEST(Town, DamagedBlocksAreRefusedAndChangeNothing) {
    CTown source;
    test::FillTown(source, 11, 8, 3, 4, 2);
    const std::vector<uint8_t> good = SaveTown(source);

    CTown target;
    test::FillTown(target, 99, 3, 2, 2, 1);
    const std::vector<uint8_t> before = SaveTown(target);

    auto refused = [&](std::vector<uint8_t> bytes, const char* what) {
        SCOPED_TRACE(what);
        ByteReader r(bytes);
        EXPECT_FALSE(target.Load(r, kVersion));
        EXPECT_TRUE(r.Failed());
        EXPECT_EQ(SaveTown(target), before);
    };
    // Every cut short of the end.
    for (size_t n = 0; n < good.size(); n += 97) refused({good.begin(), good.begin() + n}, "truncated");
    refused({good.begin(), good.end() - 1}, "one byte short");

    const size_t buildingSection = 1770;
    const size_t items = buildingSection + 1 + 52 + 16;
    auto patched = [&](size_t at, std::initializer_list<uint8_t> v) {
        std::vector<uint8_t> b = good;
        std::copy(v.begin(), v.end(), b.begin() + at);
        return b;
    };
    refused(patched(0, {0x00}), "market marker");
    refused(patched(1749, {0x12}), "tavern marker");
    refused(patched(1 + 704 + 1, {40}), "table number beyond the table");
    refused(patched(buildingSection + 1, {0xFF, 0x7F}), "capacity beyond the block");
    // Item 0 of the public list pointing back at itself: a loop.
    refused(patched(items + 4, {0, 0}), "looped list");
    // The construction list's head is an item of the public list: shared.
    refused(patched(buildingSection + 1 + 4, {0, 0}), "shared item");
    const size_t grid = items + 8 * 8;
    refused(patched(grid, {0xFF, 0xFF, 0xFF, 0xFF}), "negative grid rows");
    refused(patched(grid, {0, 1, 0, 0}), "grid beyond 255 rows");
    refused(patched(grid + 4, {100, 0, 0, 0}), "grid longer than the block");
    refused(patched(good.size() - 2 - 32, {0xFF, 0xFF}), "workshop count beyond the block");

    // A link at or above the capacity is "none", not an error.
    std::vector<uint8_t> none = patched(buildingSection + 1 + 2, {200, 0});
    CTown ok;
    ByteReader r(none);
    EXPECT_TRUE(ok.Load(r, kVersion));
}

TEST(Town, WeaponStockInPieces) {
    CTown t;
    t.market.weaponStock = {999, 1000, 4100, 2000, 1999, 30000};
    t.market.cutlassStock = 17;
    const int32_t expected[] = {0, 1, 2, 1, 0, 30, 17, 17};
    for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(t.GetWeaponStock(k), expected[k]) << k;
}

TEST(Town, LandTradePartner) {
    // Towns in play by table number; the route 12-14 joins towns 1 and 3.
    const uint8_t tableIds[] = {0, 12, 5, 14, 4};
    struct Case {
        uint8_t tableId;
        bool open;
        uint8_t partner;
    };
    const Case cases[] = {
        {12, true, 3}, {14, true, 1}, {12, false, 255}, // the route must be open
        {5, true, 255},                                 // no route starts here
        {3, true, 4},                                   // 3-4: town 4 holds entry 4
        {9, true, 255},                                 // 9-10: entry 10 is not in play
    };
    for (const Case& c : cases) {
        CTown t;
        t.tableId = c.tableId;
        t.buildingFlags = c.open ? TownBuildings::kLandRouteOpen : 0;
        EXPECT_EQ(t.GetLandTradePartner(tableIds, 5), c.partner) << int(c.tableId);
    }
}
