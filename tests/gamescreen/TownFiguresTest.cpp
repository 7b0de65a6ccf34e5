// Figures walking in the shown town of a running game: a thousand frames
// of the game screen with the data set's citizens in the town view leave
// the game state and the game's generator as they were; the figures draw
// their chances from the screens' generator alone.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "kit/StateHash.h"
#include "sim/GameState.h"
#include "townview/CreatureKit.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class TownFiguresTest : public test::DataSetGameFixture {
protected:
    void TearDown() override {
        test::TestWalker::Variants().Release();
        DataSetGameFixture::TearDown();
    }
    CGameState& State() { return TheSession().MutableState(); }
};

TEST_F(TownFiguresTest, AThousandFramesOfWalkingFiguresLeaveTheGameAsItWas) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_TRUE(view.HasMap());
    ICreatureFileReader reader;
    ASSERT_TRUE(test::TestWalker::Variants().Add().LoadFile("iso/creatures/buerger_arm.lcr", 0, reader));
    for (int i = 0; i < 40; ++i) {
        const int32_t x = view.GetScrollX() + 30 + (i * 97) % (view.GetWidth() - 60);
        const int32_t y = view.GetScrollY() + 40 + (i * 61) % (view.GetHeight() - 80);
        auto* w = new test::TestWalker;
        w->turnEvery = 30;
        ASSERT_NE(view.AddCreature(x << 16, y << 16, 0, 0, uint8_t(64 * (i % 4)), 0, w), nullptr);
    }
    const uint64_t hash = test::HashState(State());
    const uint32_t rand = State().rand.State();
    const uint32_t figureRand = InterfaceRand().State();
    const std::vector<uint32_t> first = Frame(view);
    for (int frame = 0; frame < 1000; ++frame) {
        g_FrameClock.gameClock += 16;
        view.GetCreatures().UpdateAll();
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    EXPECT_EQ(test::HashState(State()), hash);
    EXPECT_EQ(State().rand.State(), rand);
    EXPECT_NE(InterfaceRand().State(), figureRand) << "the figures drew their turns";
    EXPECT_NE(Frame(view), first) << "the figures walked";
    // The walkers are all still there, beside the town's own animals.
    uint32_t walkers = 0;
    for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
        walkers += dynamic_cast<test::TestWalker*>(view.GetCreatures().GetAt(uint16_t(i))) != nullptr;
    EXPECT_EQ(walkers, 40u);
}

} // namespace
} // namespace velmora
