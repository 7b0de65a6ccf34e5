// The town view's guard lists: soldiers listed by kind, unlinked when they
// leave, forgotten when the view lets go of its town.
#include "townview/Creature.h"
#include "townview/LightningView.h"

#include <gtest/gtest.h>

#include <array>

namespace velmora {
namespace {

TEST(GuardLists, ARemovedSoldierIsReplacedByTheLastOfItsKindAndOthersStay) {
    CLightningView view;
    std::array<CCreature, 5> archers;
    CCreature musketeer, stranger;
    for (auto& a : archers) ASSERT_TRUE(view.AddGuardFigure(&a, 1));
    ASSERT_TRUE(view.AddGuardFigure(&musketeer, 3));
    ASSERT_FALSE(view.AddGuardFigure(&stranger, 4));
    ASSERT_FALSE(view.AddGuardFigure(&stranger, -1));
    EXPECT_EQ(view.GetGuardTotal(), 6);

    view.OnSiegeCreatureRemoved(&archers[1], 1);
    EXPECT_EQ(view.GetGuardCount(1), 4);
    EXPECT_EQ(view.GetGuardFigure(1, 1), &archers[4]);
    EXPECT_EQ(view.GetGuardFigure(1, 0), &archers[0]);
    EXPECT_EQ(view.GetGuardFigure(1, 4), nullptr);
    EXPECT_EQ(view.GetGuardTotal(), 5);

    // The last of a kind leaves without a stand-in; a figure not listed
    // under the kind named, or a kind beyond the soldiers, changes nothing.
    view.OnSiegeCreatureRemoved(&archers[3], 1);
    EXPECT_EQ(view.GetGuardFigure(1, 2), &archers[2]);
    view.OnSiegeCreatureRemoved(&musketeer, 1);
    view.OnSiegeCreatureRemoved(&stranger, 3);
    view.OnSiegeCreatureRemoved(&musketeer, 7);
    EXPECT_EQ(view.GetGuardCount(1), 3);
    EXPECT_EQ(view.GetGuardCount(3), 1);
    EXPECT_EQ(view.GetGuardTotal(), 4);
}

TEST(GuardLists, AFullListRefusesAndForgettingEmptiesEveryKind) {
    CLightningView view;
    std::array<CCreature, CLightningView::kGuardListSize + 1> swordsmen;
    for (int i = 0; i < CLightningView::kGuardListSize; ++i) ASSERT_TRUE(view.AddGuardFigure(&swordsmen[size_t(i)], 0));
    EXPECT_FALSE(view.AddGuardFigure(&swordsmen.back(), 0));
    CCreature crossbowman;
    ASSERT_TRUE(view.AddGuardFigure(&crossbowman, 2));

    view.ForgetViewCreatures();
    for (int kind = 0; kind < CLightningView::kGuardKinds; ++kind) {
        EXPECT_EQ(view.GetGuardCount(kind), 0) << kind;
        EXPECT_EQ(view.GetGuardFigure(kind, 0), nullptr) << kind;
    }
    EXPECT_EQ(view.GetGuardTotal(), 0);

    // Letting go of the town forgets the soldiers before the table frees them.
    ASSERT_TRUE(view.AddGuardFigure(&crossbowman, 2));
    view.Reset();
    EXPECT_EQ(view.GetGuardCount(2), 0);
    EXPECT_EQ(view.GetGuardTotal(), 0);
}

} // namespace
} // namespace velmora
