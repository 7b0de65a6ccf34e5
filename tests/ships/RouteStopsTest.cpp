// The route-stop pool: new stops, rings and the route editor's moves, and
// the save block with its damaged forms.

#include "ships/RouteStops.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

using Stops = std::vector<uint16_t>;

// A ring of `n` new stops, in town 1, 2, ... by position, linked in order.
Stops MakeRing(CRouteStops& pool, int n) {
    // The test relies on a fresh pool handing out indices from 0 upwards, so a first ring of 3
    // holds stops 0, 1 and 2 and the next ring starts at 3.
    Stops ring;
    for (int i = 0; i < n; ++i) {
        ring.push_back(pool.Grow());
        pool.Get(ring.back())->town = static_cast<uint8_t>(i + 1);
    }
    // The modulo closes the ring: with n = 3 the links run 0, 1, 2 and back to 0, and with n = 1
    // the stop keeps pointing at itself.
    for (int i = 0; i < n; ++i) pool.Get(ring[i])->next = ring[(i + 1) % n];
    return ring;
}

// Ships whose current stops the test sets.
struct Fleet {
    ShipPool ships{PoolGrowth{4, 4}};
    uint16_t Add(uint16_t stop) {
        const uint16_t i = ships.Alloc();
        ships[i].routeStop = stop;
        return i;
    }
    uint16_t StopOf(uint16_t ship) const { return ships[ship].routeStop; }
};

// The saved bytes stand in for the whole state of a pool, so two pools can be compared, or one
// pool before and after a call, without walking its links.
std::vector<uint8_t> Image(const CRouteStops& pool) {
    ByteWriter w;
    pool.Save(w);
    return w.Data();
}

} // namespace

TEST(RouteStops, ANewStopIsARouteOfItselfWithBasePricesAndGrowthAdds150) {
    CRouteStops pool;
    const uint16_t s = pool.Grow();
    ASSERT_EQ(s, 0);
    EXPECT_EQ(pool.Capacity(), 150);
    const CRouteStop& stop = *pool.Get(s);
    EXPECT_EQ(stop.next, s);
    EXPECT_EQ(stop.town, 0);
    EXPECT_EQ(stop.limit[0], 110) << "grain: base price of a load";
    // The cast cuts the fraction off: 0.174 x 200 is 34.8, which is stored as 34.
    EXPECT_EQ(stop.limit[3], static_cast<int32_t>(0.174f * 200.0f)) << "beer: base price of a barrel";
    for (int g = 0; g < kGoodsCount; ++g) {
        EXPECT_EQ(stop.order[g], g);
        EXPECT_EQ(stop.amount[g], 0);
    }
    EXPECT_EQ(pool.Get(149)->town, CRouteStop::kNoTown) << "an unused stop names no town";
    // Indices run from 0 to 149, so a link equal to the capacity, one past the last stop, is what
    // ends the list.
    EXPECT_EQ(pool.Get(149)->next, 150) << "the last new stop ends the free list";

    // With the stop taken above, these 149 calls use up the first 150 stops. Only the call after
    // them has to enlarge the pool, and it returns the first index of the new part.
    for (int i = 1; i < 150; ++i) pool.Grow();
    EXPECT_EQ(pool.Capacity(), 150);
    EXPECT_EQ(pool.Grow(), 150);
    EXPECT_EQ(pool.Capacity(), 300);
}

TEST(RouteStops, ReleasingARingFreesItWholeAndClearsItsShipsOnRequest) {
    CRouteStops pool;
    Fleet fleet;
    const Stops ring = MakeRing(pool, 3);
    const Stops other = MakeRing(pool, 2);
    const uint16_t onRing = fleet.Add(ring[1]);
    const uint16_t onOther = fleet.Add(other[0]);
    // The mark is set only so that the release can be seen to clear it.
    pool.Get(ring[2])->flags = CRouteStop::kMarked;

    // The release starts in the middle of the ring, which shows that any stop of a route will do
    // and that the order on the free list follows from it: 1, 2, 0.
    pool.ReleaseRoute(fleet.ships, ring[1], true);
    EXPECT_EQ(fleet.StopOf(onRing), kNoIndex);
    EXPECT_EQ(fleet.StopOf(onOther), other[0]);
    // The ring heads the free list in ring order from the released stop.
    EXPECT_EQ(pool.FreeHead(), ring[1]);
    EXPECT_EQ(pool.Get(ring[1])->next, ring[2]);
    EXPECT_EQ(pool.Get(ring[2])->next, ring[0]);
    EXPECT_EQ(pool.Get(ring[2])->flags, 0);
    // The two rings took stops 0 to 4, so 5 was the head of the free list before the release.
    EXPECT_EQ(pool.Get(ring[0])->next, 5) << "then the free stops that were there";
    EXPECT_TRUE(pool.IsRing(other[0]));

    // Released again (a second owner of the same stop) it stays free once.
    pool.ReleaseRoute(fleet.ships, ring[1], true);
    EXPECT_EQ(pool.FreeHead(), ring[1]);
    // Two different stops in ring order show that the second release did not link the ring into
    // the list again.
    EXPECT_EQ(pool.Grow(), ring[1]);
    EXPECT_EQ(pool.Grow(), ring[2]);
}

TEST(RouteStops, RemovingAStopMovesItsShipsOnOrDropsTheirRoute) {
    CRouteStops pool;
    Fleet fleet;
    const Stops ring = MakeRing(pool, 3);
    const uint16_t ship = fleet.Add(ring[1]);
    pool.RemoveStop(fleet.ships, ring[1]);
    EXPECT_EQ(fleet.StopOf(ship), ring[2]);
    EXPECT_EQ(pool.Ring(ring[0]), (Stops{ring[0], ring[2]}));
    // This has to be checked before the next ring is made, since that ring may be given the freed
    // stop.
    EXPECT_TRUE(pool.IsFree(ring[1]));

    const Stops single = MakeRing(pool, 1);
    const uint16_t alone = fleet.Add(single[0]);
    pool.RemoveStop(fleet.ships, single[0]);
    // A ring of one has no following stop to send the ship to, so its route is cleared instead.
    EXPECT_EQ(fleet.StopOf(alone), kNoIndex);
    EXPECT_TRUE(pool.IsFree(single[0]));
}

TEST(RouteStops, TheEditorsMovesKeepOneMarkAndDeleteOutsideTheRing) {
    struct Case {
        const char* what;
        int a, b; // positions in a ring of four; b = -1 a stop of another ring
        bool mark;
        Stops order;     // positions in ring order from the head afterwards
        int marked;      // position of the one marked stop, -1 none
        int head;        // the head's position afterwards, -1 none
    };
    // Position 0 starts as the head and the marked stop.
    const Case cases[] = {
        {"a = b marks a alone", 2, 2, true, {0, 1, 2, 3}, 2, 0},
        {"a already behind b: only the mark", 2, 1, true, {0, 1, 2, 3}, 2, 0},
        {"a already behind b, no mark", 2, 1, false, {0, 1, 2, 3}, 0, 0},
        {"move behind b", 1, 3, false, {0, 2, 3, 1}, 0, 0},
        {"move with mark", 1, 3, true, {0, 2, 3, 1}, 1, 0},
        {"the marked head moves: mark and head pass on", 0, 2, false, {1, 2, 0, 3}, 1, 1},
        {"b outside the ring deletes a", 2, -1, false, {0, 1, 3}, 0, 0},
        {"the head deleted: the next stop heads", 0, -1, false, {1, 2, 3}, 1, 1},
    };
    // Each case gets its own pool and ring because a move relinks them. As an example, moving 1
    // behind 3 takes 1 out, leaving 0, 2, 3, and puts it back after 3, giving 0, 2, 3, 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRouteStops pool;
        Fleet fleet;
        const Stops ring = MakeRing(pool, 4);
        const Stops other = MakeRing(pool, 1);
        pool.Get(ring[0])->flags = CRouteStop::kMarked;
        // MoveStop changes this variable when the head stop is moved or deleted, so it is a copy
        // and not ring[0] itself.
        uint16_t head = ring[0];
        const uint16_t ship = fleet.Add(ring[static_cast<size_t>(c.a)]);
        const uint16_t b = c.b < 0 ? other[0] : ring[static_cast<size_t>(c.b)];
        pool.MoveStop(fleet.ships, head, ring[static_cast<size_t>(c.a)], b, c.mark);

        // This is an ASSERT because the checks below walk the ring from this head.
        ASSERT_EQ(head, c.head < 0 ? kNoIndex : ring[static_cast<size_t>(c.head)]);
        Stops expected;
        for (int p : c.order) expected.push_back(ring[static_cast<size_t>(p)]);
        EXPECT_EQ(pool.Ring(head), expected);
        EXPECT_TRUE(pool.IsRing(head));
        // The count shows that there is one mark in the ring, and the check after it shows that it
        // sits on the right stop. Neither would be enough alone.
        int marks = 0;
        for (uint16_t s : pool.Ring(head)) marks += (pool.Get(s)->flags & CRouteStop::kMarked) ? 1 : 0;
        EXPECT_EQ(marks, c.marked < 0 ? 0 : 1);
        if (c.marked >= 0) {
            EXPECT_TRUE(pool.Get(ring[static_cast<size_t>(c.marked)])->flags & CRouteStop::kMarked);
        }
        // A ship at a deleted stop goes on to the next one.
        if (c.b < 0) {
            // The index does not wrap round, so a deleting case must not use position 3. The
            // present ones delete 2 and 0, which sends the ship to 3 and 1.
            EXPECT_EQ(fleet.StopOf(ship), ring[static_cast<size_t>(c.a + 1)]);
        }
        EXPECT_TRUE(pool.IsRing(other[0]));
    }

    // The only stop of a route: the route is gone.
    CRouteStops pool;
    Fleet fleet;
    const Stops single = MakeRing(pool, 1);
    const Stops other = MakeRing(pool, 1);
    uint16_t head = single[0];
    const uint16_t ship = fleet.Add(single[0]);
    // The target lies in another ring, so this is a deletion, and with no stop left the head
    // becomes kNoIndex.
    pool.MoveStop(fleet.ships, head, single[0], other[0], false);
    EXPECT_EQ(head, kNoIndex);
    EXPECT_EQ(fleet.StopOf(ship), kNoIndex);
    EXPECT_TRUE(pool.IsFree(single[0]));
}

TEST(RouteStops, SaveLoadSaveGivesTheSameBytesAndUnusedRingsAreReclaimed) {
    CRouteStops pool;
    Fleet fleet;
    const Stops used = MakeRing(pool, 3);
    const Stops orphan = MakeRing(pool, 2);
    pool.Get(used[1])->limit[4] = -321;
    pool.Get(used[2])->amount[9] = 4000;
    pool.Get(used[0])->order[0] = 7;
    // Making and removing a stop puts a once-used entry among the free ones, so the image does not
    // hold only untouched free stops.
    pool.RemoveStop(fleet.ships, MakeRing(pool, 1)[0]);
    // One ship on one stop is enough to keep all three stops of the ring. No ship stands on the
    // orphan ring, which is why the rebuild below frees it.
    fleet.Add(used[2]);

    const std::vector<uint8_t> image = Image(pool);
    // The whole capacity is written, free stops included, after a header of four bytes.
    EXPECT_EQ(image.size(), 4u + 150u * CRouteStop::kSaveSize);
    CRouteStops loaded;
    ByteReader r(image);
    ASSERT_TRUE(loaded.Load(r));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(Image(loaded), image);

    // Loading alone cannot tell which rings are in use; that takes the ships, so the rebuild comes
    // after it.
    loaded.RebuildFreeList(fleet.ships);
    EXPECT_TRUE(loaded.IsRing(used[0]));
    EXPECT_FALSE(loaded.IsFree(used[1]));
    EXPECT_TRUE(loaded.IsFree(orphan[0]));
    EXPECT_TRUE(loaded.IsFree(orphan[1]));

    // An empty pool is its two header words.
    EXPECT_EQ(Image(CRouteStops{}).size(), 4u);
}

TEST(RouteStops, ADamagedBlockIsRefusedAndThePoolKept) {
    CRouteStops pool;
    const Stops ring = MakeRing(pool, 2);
    const std::vector<uint8_t> good = Image(pool);
    // Turns a stop and a byte offset within its record into a position in the image, past the four
    // header bytes.
    auto at = [](size_t stop, size_t offset) { return 4 + stop * CRouteStop::kSaveSize + offset; };

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> img = good;
        // The low byte comes first, so the two bytes read 0x7FFF, a capacity of 32767 with data
        // for 150.
        img[2] = 0xFF; // capacity 0x..FF: far beyond the data
        img[3] = 0x7F;
        cases.push_back({"capacity beyond the data", img});
    }
    {
        std::vector<uint8_t> img = good;
        img[at(ring[0], 0)] = 0x2C; // next = 300 of 150
        img[at(ring[0], 1)] = 0x01;
        cases.push_back({"a ring link out of range", img});
    }
    {
        std::vector<uint8_t> img = good;
        // Stop 149 is the last free one. The ring took 0 and 1, so the head is 2 and fits in the
        // low byte.
        img[at(149, 0)] = static_cast<uint8_t>(pool.FreeHead()); // the free list turns back on itself
        img[at(149, 1)] = 0;
        cases.push_back({"a looping free list", img});
    }
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRouteStops running;
        // A ring of three, unlike the two stops in the damaged images, so that even a partly
        // applied load would change the bytes compared below.
        MakeRing(running, 3);
        const std::vector<uint8_t> before = Image(running);
        ByteReader r(c.image);
        std::string why;
        EXPECT_FALSE(running.Load(r, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Image(running), before);
    }
}
