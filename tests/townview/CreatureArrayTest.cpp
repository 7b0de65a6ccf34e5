// The town view's figure table: free slots, ownership and the removal of
// finished figures through the view.
#include "townview/LightningView.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// A figure that counts its removals and says whether it is to be deleted.
struct Walker : CCreature {
    Walker(int* removed, bool deleteMe, int stepsLeft) : removed(removed), deleteMe(deleteMe), stepsLeft(stepsLeft) {}
    bool Update() override { return --stepsLeft <= 0; }
    bool Remove() override {
        ++*removed;
        return deleteMe;
    }
    int* removed;
    bool deleteMe;
    int stepsLeft;
};

TEST(CreatureArray, FreeSlotsStartAtOneAndRemovalDeletesOnlyWhatAsksToBe) {
    int removed = 0;
    Walker kept(&removed, false, 100);
    CCreatureArray table;
    EXPECT_EQ(table.FindFreeSlot(), 1);
    EXPECT_FALSE(table.SetAt(&kept, 0)) << "index 0 names no figure";
    table.SetAt(new Walker(&removed, true, 100), 1);
    table.SetAt(&kept, 3);
    EXPECT_EQ(kept.GetSlot(), 3);
    EXPECT_EQ(table.FindFreeSlot(), 2);
    EXPECT_EQ(table.FindFreeSlot(3), 4);
    table.RemoveAt(3);
    EXPECT_EQ(table.GetAt(3), nullptr);
    EXPECT_EQ(removed, 1);
    table.RemoveAt(3);
    EXPECT_EQ(removed, 1) << "an empty slot removes nothing";
    table.DestroyAll();
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(table.FindFreeSlot(), 1);
}

TEST(CreatureArray, AFinishedFigureLeavesTheViewsTableInItsUpdate) {
    int removed = 0;
    CLightningView view;
    CCreatureArray& table = view.GetCreatures();
    const int steps[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) table.SetAt(new Walker(&removed, true, steps[i]), uint16_t(i + 1));
    const std::vector<std::vector<bool>> present = {{false, true, true}, {false, true, false}, {false, false, false}};
    for (const auto& expect : present) {
        table.UpdateAll();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(table.GetAt(uint16_t(i + 1)) != nullptr, expect[size_t(i)]) << i;
    }
    EXPECT_EQ(removed, 3);
}

} // namespace
} // namespace velmora
