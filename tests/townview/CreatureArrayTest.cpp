// The town view's figure table: free slots, ownership and the removal of
// finished figures through the view.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "townview/CreatureKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// A figure that counts its removals and says whether it is to be deleted.
struct Walker : CCreature {
    Walker(int* removed, bool deleteMe, int stepsLeft) : removed(removed), deleteMe(deleteMe), stepsLeft(stepsLeft) {}
    // The count drops before it is tested, so a figure made with 1 step left finishes on its first
    // update and one with 3 on its third.
    bool Update() override { return --stepsLeft <= 0; }
    // The count is kept outside the figure, because a true answer lets the table delete it and the
    // tests still read the number afterwards.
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
    // This figure lives on the stack, so it must answer false on removal; deleting it would free
    // memory that never came from new.
    Walker kept(&removed, false, 100);
    CCreatureArray table;
    EXPECT_EQ(table.FindFreeSlot(), 1);
    EXPECT_FALSE(table.SetAt(&kept, 0)) << "index 0 names no figure";
    table.SetAt(new Walker(&removed, true, 100), 1);
    table.SetAt(&kept, 3);
    EXPECT_EQ(kept.GetSlot(), 3);
    // Slots 1 and 3 are taken, so a search from the start finds the gap at 2, while one from 3
    // passes the taken slot and gives 4.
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
    // With 1, 3 and 2 steps left, the slots empty in the order 1, 3, 2, one in each pass; the rows
    // below tell which slots are still taken after it.
    const int steps[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) table.SetAt(new Walker(&removed, true, steps[i]), uint16_t(i + 1));
    const std::vector<std::vector<bool>> present = {{false, true, true}, {false, true, false}, {false, false, false}};
    for (const auto& expect : present) {
        // The clock must move before each pass, since a table gives its figures no step when no
        // time has passed.
        g_FrameClock.gameClock += 20;
        table.UpdateAll();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(table.GetAt(uint16_t(i + 1)) != nullptr, expect[size_t(i)]) << i;
    }
    EXPECT_EQ(removed, 3);
}

// A figure that notes the time steps it was given; it may add a figure of
// its own during its step.
struct Stepper : CCreature {
    explicit Stepper(std::vector<uint32_t>* steps, bool spawn = false) : steps(steps), spawn(spawn) {}
    bool Update() override {
        steps->push_back(GetTable()->GetElapsed());
        if (spawn) {
            // Clearing the flag limits the figure to one addition; the added figure gets the
            // default false and adds none itself.
            spawn = false;
            GetTable()->SetAt(new Stepper(steps), uint16_t(GetSlot() + 5));
        }
        return false;
    }
    std::vector<uint32_t>* steps;
    bool spawn;
};

TEST(CreatureArray, TheTableGrowsByAHundredAndItsHighestIndexFollowsRemovals) {
    std::vector<uint32_t> steps;
    CCreatureArray table;
    EXPECT_EQ(table.GetCapacity(), 0u);
    EXPECT_EQ(table.FindFreeSlot(1), 1);
    // Slots count from 0, so a capacity of 100 would end at slot 99; slot 100 needs the next
    // hundred, 200.
    table.SetAt(new Stepper(&steps), 100);
    EXPECT_EQ(table.GetCapacity(), 200u);
    for (uint16_t i = 1; i < 200; ++i)
        if (!table.GetAt(i)) table.SetAt(new Stepper(&steps), i);
    EXPECT_EQ(table.FindFreeSlot(1), 200) << "a full table answers its capacity";
    table.SetAt(new Stepper(&steps), 200);
    EXPECT_EQ(table.GetCapacity(), 300u);
    EXPECT_EQ(table.GetHighestIndex(), 200u);

    table.DestroyAll();
    for (uint16_t i : {3, 7, 9}) table.SetAt(new Stepper(&steps), i);
    table.RemoveAt(9);
    EXPECT_EQ(table.GetHighestIndex(), 7u) << "down past the empty entry 8";
    table.RemoveAt(3);
    EXPECT_EQ(table.GetHighestIndex(), 7u);
    table.RemoveAt(7);
    EXPECT_EQ(table.GetHighestIndex(), 0u);
}

TEST(CreatureArray, AFullSixteenBitTableRefusesAFigureInsteadOfWrappingToZero) {
    struct Kept : CCreature {
        // The figures belong to the vector below, so the table must let go of them without
        // deleting them.
        bool DeleteOnRemove() const override { return false; }
    };
    std::vector<Kept> figures(CCreatureArray::kMaxFigures);
    CLightningView view;
    CCreatureArray& table = view.GetCreatures();
    for (uint32_t i = 1; i < CCreatureArray::kMaxFigures; ++i) table.SetAt(&figures[i], uint16_t(i));
    EXPECT_EQ(table.GetCapacity(), CCreatureArray::kMaxFigures);
    // The answer 0 means that no slot is free, which works because slot 0 never holds a figure. A
    // caller has to test for it before placing anything.
    EXPECT_EQ(table.FindFreeSlot(1), 0);
    auto* refused = new Kept;
    EXPECT_EQ(view.AddCreature(0, 0, 0, 0, 0, 0, refused), nullptr);
    EXPECT_EQ(table.GetAt(0), nullptr);
    table.RemoveAt(40000);
    EXPECT_EQ(table.FindFreeSlot(1), 40000);
    table.DestroyAll();
}

TEST(CreatureArray, TheFrameStepIsCappedSkippedWithoutTimeAndReachesFiguresAddedInThePass) {
    std::vector<uint32_t> steps;
    // The clock is set before the table is made, because the table measures its first step from
    // that moment.
    g_FrameClock.gameClock = 10000;
    CCreatureArray table;
    table.SetAt(new Stepper(&steps, true), 2);
    table.UpdateAll();
    EXPECT_TRUE(steps.empty()) << "no time has passed since the table was made";
    g_FrameClock.gameClock += 5000;
    table.UpdateAll();
    EXPECT_EQ(steps, (std::vector<uint32_t>{1000, 1000})) << "a long pause moves by a second; the new figure too";
    // The 4000 ms cut off by the cap are dropped, not saved up: the next pass hands out just the
    // 40 ms that follow.
    g_FrameClock.gameClock += 40;
    table.UpdateAll();
    EXPECT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps.back(), 40u);
    EXPECT_EQ(table.GetLastUpdate(), g_FrameClock.gameClock);
}

TEST(CreatureArray, ClearReleasesEachClassOnceWithItsTexturesAndFigures) {
    test::FakeCreatureTextures textures;
    textures.available = {"walker.tga", "walker_shadow.tga"};
    CCreatureArray table;
    // Both prototypes share one variant list and name the same two textures. Clear therefore meets
    // the class twice, yet has to empty the list once and release two textures, not four.
    for (int i = 0; i < 2; ++i) {
        auto* prototype = new test::TestWalker;
        table.AddClassData(prototype);
        ICreatureFileReader reader;
        EXPECT_TRUE(prototype->GetVariantList()->Add().Load(datagen::WriteLcr(test::WalkerFile()), "w.lcr", 0,
                                                             reader, textures.Source()));
    }
    EXPECT_EQ(test::TestWalker::Variants().Count(), 2u);
    int removed = 0;
    table.SetAt(new Walker(&removed, true, 5), 4);
    table.Clear();
    EXPECT_EQ(test::TestWalker::Variants().Count(), 0u);
    EXPECT_EQ(table.GetPrototypeCount(), 0u);
    EXPECT_EQ(textures.released, (std::vector<int>{101, 100})) << "each texture freed once, shadow first as loaded";
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(table.GetElapsed(), 1u);
}

} // namespace
} // namespace velmora
