/*
 * Checks a town's starting values and the block it is saved in: its size, its way back through
 * Load, the older versions and the refusal of damaged bytes. Most tests fill a town through the
 * kit, turn it into bytes and load these into a second town, whose own bytes are then compared.
 * The section offsets found for an empty town serve again to damage single fields, so a change of
 * the layout has to be followed in both places. The last two tests leave saving aside and check
 * the weapons counted in pieces and the partner on a land route.
 */
#include "world/Town.h"

#include "TownTestKit.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
// Given to Load with the blocks that Save writes. It lies above the version limits tested below,
// so no field is treated as absent.
constexpr uint32_t kVersion = 133;

std::vector<uint8_t> SaveTown(const CTown& t) {
    ByteWriter w;
    t.Save(w);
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
    EXPECT_EQ(t.grid.rows, 0);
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
    // Each production entry carries its own index as its type from the start, even with no
    // workers.
    for (int i = 0; i < kTownUnitCount; ++i) {
        EXPECT_EQ(t.production[i].type, i);
        EXPECT_EQ(t.production[i].town, 0);
        EXPECT_EQ(t.production[i].workers, 0);
    }

    // The mayor's slot ranks 7 in the league's meeting town while its
    // alderman is that councillor.
    t.SetCouncilDefaults(0, 0, 10);
    EXPECT_EQ(t.councilRank[0], 7);
    // The same call brings the rank back from 7 to 6, so it sets the slot anew each time and can
    // be repeated when the meeting town or the alderman changes.
    t.SetCouncilDefaults(3, 0, 10);
    EXPECT_EQ(t.councilRank[0], 6);
}

TEST(Town, EmptyTownBlockHasItsFixedSizeAndMarkers) {
    CTown t;
    const std::vector<uint8_t> bytes = SaveTown(t);
    // 6 markers, 1748, 20, 52 + 16 + a 100-byte empty grid, 26, 136, 336, 83, 2.
    EXPECT_EQ(bytes.size(), 2525u);
    EXPECT_EQ(t.GetSaveSize(), bytes.size());
    // Each marker stands before its section, so the next one lies a section and one byte further
    // on: 0 + 1 + 1748 = 1749, then 1749 + 1 + 20 = 1770. The building section takes 52 + 16 + 100
    // = 168, which puts its successor at 1770 + 169.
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
    // Beyond the empty town's 2525 bytes come 8 for each of 130 building items, one for each of
    // the 12 * 20 grid cells and 16 for each of 3 workshops: 3853 in all.
    EXPECT_EQ(bytes.size(), 2525u + 8u * 130 + 240 + 3u * 16);

    CTown back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, kVersion));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(SaveTown(back), bytes);
    // Spot checks that the fields land where they belong.
    EXPECT_EQ(back.cutlassStock, t.cutlassStock);
    EXPECT_EQ(back.thresholds[23][3], t.thresholds[23][3]);
    EXPECT_EQ(back.weaponPriority, t.weaponPriority);
    EXPECT_EQ(back.ledgerLast[10], t.ledgerLast[10]);
    EXPECT_EQ(back.production[20].releaseFraction, t.production[20].releaseFraction);
    EXPECT_EQ(back.borrowerRequests[2].bytes[5], t.borrowerRequests[2].bytes[5]);
    EXPECT_EQ(back.grid.cells, t.grid.cells);
    ASSERT_EQ(back.workshops.size(), 3u);
    EXPECT_EQ(back.workshops[0].type, 4); // kept in list order
    EXPECT_EQ(back.workshops[2].capacity, t.workshops[2].capacity);
}

TEST(Town, OldVersionGates) {
    CTown t;
    test::FillTown(t, 7, 6, 4, 6, 2);
    // These kinds lie where the numbering differs between versions; up to 88 a stored 47 arrives
    // as 52, from 95 to 104 as 48, and from 108 on unchanged.
    t.buildings[0].kind = 47;
    t.buildings[2].kind = 42;
    t.buildings[4].kind = 251; // the none values are never renumbered
    t.buildings[5].kind = 46;
    struct Case {
        uint32_t version;
        uint8_t kind47, kind42, kind46;
    };
    // The versions stand on both sides of each limit checked below: 88 and 95 around 90, 101 and
    // 104 around 103, 123 and 124 at the step to 124, 127 and 133 around 128. A new limit needs a
    // version on either side.
    const Case cases[] = {
        {40, 52, 44, 49}, {88, 52, 44, 49}, {95, 48, 42, 47}, {101, 48, 42, 47}, {104, 48, 42, 47},
        {108, 47, 42, 46}, {111, 47, 42, 46}, {123, 47, 42, 46}, {124, 47, 42, 46}, {127, 47, 42, 46},
        {133, 47, 42, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const uint32_t v = c.version;
        const std::vector<uint8_t> bytes = test::SaveTownAsVersion(t, v);
        CTown back;
        ByteReader r(bytes);
        ASSERT_TRUE(back.Load(r, v));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(back.buildings[0].kind, c.kind47);
        EXPECT_EQ(back.buildings[2].kind, c.kind42);
        EXPECT_EQ(back.buildings[4].kind, 251);
        EXPECT_EQ(back.buildings[5].kind, c.kind46);
        EXPECT_EQ(back.weaponStock[5], v > 90 ? t.weaponStock[5] : 0);
        EXPECT_EQ(back.cutlassStock, v >= 100 ? t.cutlassStock : 0);
        // This field is in every version. Standing among fields that are not, it would come out
        // shifted if Load read a wrong number of bytes for an absent one.
        EXPECT_EQ(back.marketReserve[383], t.marketReserve[383]);
        EXPECT_EQ(back.weaponPriority, v > 100 ? t.weaponPriority : 0);
        EXPECT_EQ(back.deliveries[23], t.deliveries[23]);
        // Where an old block has no such field, Load does not always use 0: the churches and
        // hospitals are taken from the finished ones, the house room from the tenants, and the
        // grid's centre from its first site.
        EXPECT_EQ(back.churches, v > 122 ? t.churches : t.churchesDone);
        EXPECT_EQ(back.hospitals, v > 122 ? t.hospitals : t.hospitalsDone);
        EXPECT_EQ(back.spareByte2, v > 122 ? t.spareByte2 : 0);
        EXPECT_EQ(back.buildingFlags, v > 103 ? t.buildingFlags : (t.buildingFlags & 0xFFFF));
        EXPECT_EQ(back.houseRoom, v > 103 ? t.houseRoom : t.tenants);
        EXPECT_EQ(back.project.stage, t.project.stage);
        EXPECT_EQ(back.project.fund, t.project.fund);
        EXPECT_EQ(back.grid.cells, t.grid.cells);
        EXPECT_EQ(back.grid.entry, t.grid.entry);
        EXPECT_EQ(back.grid.centre, v < 105 ? t.grid.site1 : t.grid.centre);
        EXPECT_EQ(back.grid.points[23], t.grid.points[23]);
        EXPECT_EQ(back.grid.points[31], v >= 125 ? t.grid.points[31] : GridPoint{});
        // The points missing from an old block differ in their fallback: this one becomes row and
        // column 0, while point 31 keeps the default GridPoint.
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
    // The free chain is now 1, then 3, then the end. Load takes the statue's item from its front,
    // and 3 remains to show how a free item is cleared.
    t.buildings[1].next = 3;
    t.buildings[3].next = kNoBuilding;
    t.freeHead = 1;
    t.buildings[3].row = 5;
    t.buildingFlags |= TownBuildings::kMarketHall;
    // Load puts the missing statue on the entry point, hence the row 2 and column 3 expected
    // below.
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
    // The statue is put in front of the old list, which must stay linked behind it or the town's
    // other public buildings would be lost.
    EXPECT_EQ(back.buildings[statue].next, t.publicHead);
    EXPECT_EQ(back.freeHead, 3);
    EXPECT_EQ(back.buildings[3].row, 0xFF);
    EXPECT_EQ(back.buildings[3].col, 0xFF);

    // With its statue present nothing is added.
    CTown again;
    // The second save already contains the statue and the cleared free item, so loading it must
    // change nothing; otherwise each save and load would use up another free item.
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
    // Filled from another seed and with other sizes, so that any part taken over from a refused
    // block changes the target's bytes.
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
    // The items begin after the section's marker, its 52 bytes and 16 more. Each is 8 bytes long
    // with its link at offset 4, and source has 8 of them, so the grid follows 64 bytes later.
    const size_t items = buildingSection + 1 + 52 + 16;
    auto patched = [&](size_t at, std::initializer_list<uint8_t> v) {
        std::vector<uint8_t> b = good;
        for (uint8_t x : v) b.at(at++) = x;
        return b;
    };
    refused(patched(0, {0x00}), "market marker");
    refused(patched(1749, {0x12}), "tavern marker");
    refused(patched(1 + 704 + 1, {40}), "table number beyond the table");
    // Numbers are stored low byte first, so this is 32767 items of 8 bytes, far more than the
    // block holds.
    refused(patched(buildingSection + 1, {0xFF, 0x7F}), "capacity beyond the block");
    // Item 0 of the public list pointing back at itself: a loop.
    refused(patched(items + 4, {0, 0}), "looped list");
    // The construction list's head is an item of the public list: shared.
    refused(patched(buildingSection + 1 + 4, {0, 0}), "shared item");
    const size_t grid = items + 8 * 8;
    refused(patched(grid, {0xFF, 0xFF, 0xFF, 0xFF}), "negative grid rows");
    refused(patched(grid, {0, 1, 0, 0}), "grid beyond 255 rows");
    refused(patched(grid + 4, {100, 0, 0, 0}), "grid longer than the block");
    // The count stands in the two bytes before the workshops, and two workshops of 16 bytes end
    // the block.
    refused(patched(good.size() - 2 - 32, {0xFF, 0xFF}), "workshop count beyond the block");

    // A link at or above the capacity is "none", not an error.
    std::vector<uint8_t> none = patched(buildingSection + 1 + 2, {200, 0});
    CTown ok;
    ByteReader r(none);
    EXPECT_TRUE(ok.Load(r, kVersion));
}

TEST(Town, WeaponStockInPieces) {
    CTown t;
    t.weaponStock = {999, 1000, 4100, 2000, 1999, 30000};
    t.cutlassStock = 17;
    // The stock is cut down to whole pieces: the results fit 1000 to a piece for kinds 0, 1 and 5,
    // and 2000 for 2, 3 and 4, where 4100 gives 2 and 1999 gives 0. Kinds 6 and 7 both return the
    // cutlasses, which are already counted in pieces.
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
        // The answer is a town's place in the list, not its table number: the partner of 12 is
        // entry 14, found at place 3. It is 255 when the route is closed, when none exists or when
        // the other end is not in play.
        EXPECT_EQ(t.GetLandTradePartner(tableIds, 5), c.partner) << int(c.tableId);
    }
}
