// The view's object table: templates and run-time objects by index, growth,
// duplicate indices refused without a leak, and the per-type lists.
#include "townview/IsoObjectTable.h"

#include "townview/ObjectKit.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::TestObject;

// Put sizes the table by the index it is given, here adding 100 each time it must grow, so the
// test follows one table across both growth points.
TEST(IsoObjectTable, PutGrowsBeyondTheIndex) {
    CIsoObjectTable table;
    EXPECT_EQ(table.FindFreeIndex(), 1u);
    ASSERT_TRUE(table.Put(new TestObject, 5));
    // Index 5 gives 5 + 100 = 105 slots, of which 104 is the last. Index 105 is therefore the
    // first that needs growth, and gives 205.
    EXPECT_EQ(table.Capacity(), 105u);
    // Count is the highest used index, not the number of objects: one object at 5 already counts
    // as 5.
    EXPECT_EQ(table.Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(table.Get(i), nullptr) << i;
    EXPECT_NE(table.Get(5), nullptr);
    EXPECT_EQ(table.Get(500), nullptr);
    EXPECT_EQ(table.FindFreeIndex(), 1u); // no templates: never entry 0
    ASSERT_TRUE(table.Put(new TestObject, 104));
    EXPECT_EQ(table.Capacity(), 105u); // still fits
    ASSERT_TRUE(table.Put(new TestObject, 105));
    EXPECT_EQ(table.Capacity(), 205u);
    EXPECT_NE(table.Get(5), nullptr);
}

TEST(IsoObjectTable, UsedIndexOrIndexZeroIsRefusedAndTheObjectDestroyed) {
    int destroyed = 0;
    CIsoObjectTable table;
    auto* first = new TestObject(&destroyed);
    ASSERT_TRUE(table.Put(first, 3));
    EXPECT_FALSE(table.Put(new TestObject(&destroyed), 3));
    EXPECT_FALSE(table.Put(new TestObject(&destroyed), 0));
    // Put owns the object even when it refuses it, so the caller must not delete or use it after a
    // false. The two refused ones are gone, the one at 3 lives.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(table.Get(3), first);
    table.Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(table.Capacity(), 0u);
}

TEST(IsoObjectTable, FindFreeIndexLooksAboveTheTemplates) {
    CIsoObjectTable table;
    for (uint16_t i = 1; i <= 3; ++i) ASSERT_TRUE(table.Put(new TestObject, i));
    // Finalize turns the objects present so far into templates, which moves the start of the free
    // search from 1 to 4.
    table.Finalize();
    EXPECT_EQ(table.FindFreeIndex(), 4u);
    ASSERT_TRUE(table.Put(new TestObject, 4));
    ASSERT_TRUE(table.Put(new TestObject, 6));
    EXPECT_EQ(table.FindFreeIndex(), 5u);
    for (uint32_t i = 5; i < table.Capacity(); ++i)
        if (!table.Get(i)) {
            ASSERT_TRUE(table.Put(new TestObject, uint16_t(i)));
        }
    EXPECT_EQ(table.FindFreeIndex(), table.Capacity()); // full: Put will grow
}

TEST(IsoObjectTable, RemoveKeepsTemplatesUnlessForcedAndLowersTheCount) {
    int destroyed = 0;
    CIsoObjectTable table;
    ASSERT_TRUE(table.Put(new TestObject(&destroyed), 1));
    ASSERT_TRUE(table.Put(new TestObject(&destroyed), 2));
    table.Finalize();
    ASSERT_TRUE(table.Put(new TestObject(&destroyed), 4));
    ASSERT_TRUE(table.Put(new TestObject(&destroyed), 7));
    EXPECT_EQ(table.Remove(2, false), 2u); // a template stays
    EXPECT_EQ(destroyed, 0);
    // With 7 gone the count falls past the empty 6 and 5 to the object at 4.
    EXPECT_EQ(table.Remove(7, false), 4u); // count drops to the next object
    EXPECT_EQ(table.Remove(7, false), 4u); // already empty: nothing more
    EXPECT_EQ(table.Remove(9999, true), 4u);
    // Force destroys the template at 2, but 4 is still occupied, so the count stays.
    EXPECT_EQ(table.Remove(2, true), 4u);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(table.Get(2), nullptr);
}

TEST(IsoObjectTable, TruncateToTemplatesKeepsJustTheTemplates) {
    int destroyed = 0;
    CIsoObjectTable table;
    table.TruncateToTemplates(); // no templates: nothing happens
    for (uint16_t i : {1, 2, 3}) ASSERT_TRUE(table.Put(new TestObject(&destroyed), i));
    table.Finalize();
    for (uint16_t i : {4, 9, 150}) ASSERT_TRUE(table.Put(new TestObject(&destroyed), i));
    table.TruncateToTemplates();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(table.Count(), 3u);
    // Three templates and the unused entry 0 leave 4 slots, so the next Put at 4 has to grow to
    // 104.
    EXPECT_EQ(table.Capacity(), 4u);
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_NE(table.Get(i), nullptr);
    EXPECT_EQ(table.FindFreeIndex(), 4u);
    ASSERT_TRUE(table.Put(new TestObject(&destroyed), 4));
    EXPECT_EQ(table.Capacity(), 104u);
}

TEST(IsoObjectTable, FinalizeListsTemplatesByType) {
    CIsoObjectTable table;
    const std::pair<uint16_t, uint8_t> objects[] = {{1, 40}, {2, 14}, {4, 40}, {9, 14}, {12, 14}};
    for (auto [index, type] : objects) ASSERT_TRUE(table.Put(new TestObject(nullptr, type), index));
    table.Finalize();
    // Like Count this is the highest template index, 12, although only five objects were put in.
    EXPECT_EQ(table.TemplateCount(), 12u);
    EXPECT_EQ(table.TypeList(14), (std::vector<uint16_t>{2, 9, 12})); // the highest index too
    EXPECT_EQ(table.TypeList(40), (std::vector<uint16_t>{1, 4}));
    EXPECT_EQ(table.TypeCount(0), 0u);
    EXPECT_TRUE(table.TypeList(106).empty());
    table.Clear();
    EXPECT_TRUE(table.TypeList(14).empty());
}

} // namespace
} // namespace velmora
