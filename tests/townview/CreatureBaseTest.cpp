// The figure base as every figure class uses it: which frame list a
// direction draws, the height and depth key, the tile chains in depth
// order, the sequence player's eight modes and the shared direction steps.
#include "townview/Creature.h"

#include "2DLib/FrameClock.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::FakeCreatureTextures;
using test::TestWalker;
using test::WalkerFile;

// The variant list and the texture cache are shared by the whole program and outlive a test, so
// TearDown empties both; otherwise the next test would find the old variants in front of its own.
class CreatureBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        textures.available = {"walker.tga", "walker_shadow.tga"};
        // A fixed start time keeps the clock movements of earlier tests out of this one.
        g_FrameClock.gameClock = 5000;
    }
    void TearDown() override {
        TestWalker::Variants().Release();
        ReleaseTextureCache();
    }
    // Adds one more variant to the shared list, so a test that wants to replace the class data has
    // to release the list first. The check is an EXPECT because an ASSERT cannot stand in a
    // function that returns a value.
    CCreatureVars& Load(const datagen::LcrFile& f) {
        CCreatureVars& vars = TestWalker::Variants().Add();
        ICreatureFileReader reader;
        EXPECT_TRUE(vars.Load(datagen::WriteLcr(f), "walker.lcr", 0, reader, textures.Source()));
        return vars;
    }
    // A figure standing at whole pixel y (its foot 0 below that).
    TestWalker* At(CCreatureArray& table, uint16_t index, int32_t y) {
        auto* w = new TestWalker;
        table.SetAt(w, index);
        // Positions are fixed point with 16 fraction bits, so pixel 40 is stored as 40 * 65536.
        w->y = y << 16;
        // One link is enough for part 0, the part these tests chain; it must exist before the
        // figure is linked into a cell.
        w->AllocateLinks(1);
        return w;
    }
    // Follows the links from the figure and part named in the cell and notes the slots in order.
    // The limit of 20 ends the walk if a faulty chain runs in a circle.
    static std::vector<uint16_t> Chain(const CCreatureArray& table, uint32_t cell) {
        std::vector<uint16_t> order;
        uint8_t cursor = CellPart(cell);
        for (const CCreature* c = table.GetAt(CellIndex(cell)); c && order.size() < 20; c = c->NextInTileChain(cursor))
            order.push_back(c->GetSlot());
        return order;
    }
    FakeCreatureTextures textures;
};

TEST_F(CreatureBaseTest, ADirectionDrawsTheNearestListedDirection) {
    struct Case {
        uint8_t direction;
        uint32_t count, list;
    };
    CCreatureVars vars;
    // A turn has 256 units, and halves round up. With 8 lists of 32 units, 15 stays at list 0 and
    // 16 goes to 1; 240 is 7.5, rounds to 8 and wraps to 0. With 2 lists, 200 is nearer to 256
    // than to 128, so it wraps to 0 too.
    for (const Case c : {Case{240, 8, 0}, Case{15, 8, 0}, Case{16, 8, 1}, Case{96, 8, 3}, Case{96, 4, 2},
                         Case{200, 2, 0}, Case{64, 1, 0}, Case{255, 256, 255}}) {
        vars.directionCount = c.count;
        EXPECT_EQ(vars.ListOf(c.direction), c.list) << int(c.direction) << " of " << c.count;
    }
}

TEST_F(CreatureBaseTest, HeightAndDepthKeyComeFromTheFramesAndTheFootPart) {
    datagen::LcrFile f = WalkerFile(8, 2);
    f.directions[1].clear(); // direction 32 has no frames: 128's list answers
    // The height is the distance from the frame's top row to the hot point, so this sets it to 23.
    f.directions[4][0].top = f.directions[4][0].hotY - 23;
    f.directions[4][0].parts[0].height = 30; // foot 30 - 15 below the position
    Load(f);
    CCreatureArray table;
    TestWalker* w = At(table, 1, 40);
    EXPECT_EQ(w->GetHeight(), 23);
    w->direction = 128;
    EXPECT_EQ(w->GetSortKey(), 40u + 15u);
    w->direction = 0;
    // The foot part starts 15 above the hot point and is 16 high, so it ends 1 below: 40 - 15 + 16
    // = 41.
    EXPECT_EQ(w->GetSortKey(), 41u) << "the frame's last row lies one below the hot point";

    // A class without frames or parts: height 0, its key its own y.
    TestWalker::Variants().Release();
    datagen::LcrFile bare = WalkerFile(2, 0);
    bare.hasParts = false;
    Load(bare);
    // The figure in the table was not made anew: it looks up its class data at each call and so
    // already answers from the bare file.
    EXPECT_EQ(w->GetHeight(), 0);
    EXPECT_EQ(w->GetSortKey(), 40u);
}

TEST_F(CreatureBaseTest, ChainsRunByDepthKeyAndEqualKeysKeepTheirLinkOrder) {
    Load(WalkerFile(8, 1));
    CCreatureArray table;
    uint32_t cell = MakeCell(0, 0, 0x5A);
    // The smaller y comes first: figures 2 and 5 at 30, then 1 and 3 at 50, then 4 at 70. Within a
    // pair, the one linked earlier stays in front.
    const int32_t ys[] = {50, 30, 50, 70, 30};
    for (uint16_t i = 1; i <= 5; ++i) LinkIntoTileChain(cell, At(table, i, ys[i - 1]), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{2, 5, 1, 3, 4}));
    EXPECT_EQ(CellCover(cell), 0x5A) << "the chain keeps the cell's owner byte";

    UnlinkFromTileChain(cell, table.GetAt(1), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{2, 5, 3, 4}));
    // Figure 2 is the head, so here the cell itself has to change and name figure 5; the removals
    // before and after it only touch links between figures.
    UnlinkFromTileChain(cell, table.GetAt(2), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{5, 3, 4}));
    UnlinkFromTileChain(cell, table.GetAt(4), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{5, 3}));
    UnlinkFromTileChain(cell, table.GetAt(1), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{5, 3})) << "a figure not in the chain changes nothing";

    // A chain of one is cleared only by its own figure.
    UnlinkFromTileChain(cell, table.GetAt(3), 0);
    ASSERT_EQ(Chain(table, cell), (std::vector<uint16_t>{5}));
    UnlinkFromTileChain(cell, table.GetAt(2), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{5}));
    UnlinkFromTileChain(cell, table.GetAt(5), 0);
    // Index 0 marks an empty cell, while the owner byte stored in the same word has to survive the
    // last removal.
    EXPECT_EQ(CellIndex(cell), 0);
    EXPECT_EQ(CellCover(cell), 0x5A);
}

TEST_F(CreatureBaseTest, APartLinkedTwiceStandsOnceAndALoopedChainStillDraws) {
    Load(WalkerFile(8, 1));
    CCreatureArray table;
    uint32_t cell = MakeCell(0, 0, 0);
    const int32_t ys[] = {30, 50, 70};
    for (uint16_t i = 1; i <= 3; ++i) LinkIntoTileChain(cell, At(table, i, ys[i - 1]), 0);
    // Linked again at the head, in the middle and at the end: a second link
    // of a part made it point at itself.
    for (uint16_t i = 1; i <= 3; ++i) LinkIntoTileChain(cell, table.GetAt(i), 0);
    EXPECT_EQ(Chain(table, cell), (std::vector<uint16_t>{1, 2, 3}));

    // A chain damaged into a loop draws and ends instead of recursing
    // until the stack runs out.
    *table.GetAt(3)->GetLink(0) = CreatureLink{1, 0};
    // The links now run 1, 2, 3 and back to 1. The check is that both calls return at all, so no
    // expectation follows.
    table.GetAt(1)->Draw(0);
    table.GetAt(1)->DrawShadow(0);
}

// A player whose family picks the next sequence given by the test.
struct ChoosingPlayer : CCreatureAnim {
    // Counts each time it is asked, even when it leaves the choice open.
    void ChooseNext(const CCreatureVars&) override {
        ++chosen;
        if (next) SetNext(*next);
    }
    // Null means that no wish is given. The byte belongs to the test and must stay alive while the
    // player is updated.
    const uint8_t* next = nullptr;
    int chosen = 0;
};

TEST_F(CreatureBaseTest, EveryPlayModeStartsStepsAndEndsAsItSays) {
    // Five frames; sequence id 2 plays frames 1 to 3.
    datagen::LcrFile f = WalkerFile(1, 5);
    // The entry holds first frame, last frame and id, in that order.
    f.sequences = {{1, 3, 2}};
    const CCreatureVars& vars = Load(f);
    struct Case {
        uint8_t mode, start;
        std::vector<int> frames;
    };
    // The top three bits of the byte are the mode, the low five the sequence id. Mode 0x40 runs
    // forward and back and shows the turning frame twice: 1, then 2, 3, 3, 2, 1. Modes 0x80 and
    // 0xE0 stop at the end they reach, 0xA0 and 0xC0 stay where they start.
    const std::vector<Case> cases = {
        {0x00, 1, {2, 3, 1, 2, 3}}, {0x20, 3, {2, 1, 3, 2, 1}}, {0x40, 1, {2, 3, 3, 2, 1}},
        {0x60, 3, {2, 1, 1, 2, 3}}, {0x80, 1, {2, 3, 3, 3, 3}}, {0xA0, 3, {3, 3, 3, 3, 3}},
        {0xC0, 1, {1, 1, 1, 1, 1}}, {0xE0, 3, {2, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        ChoosingPlayer player;
        CreatureSpriteState state;
        state.direction = 0;
        state.frame = player.SetSequence(vars, uint8_t(c.mode | 2));
        EXPECT_EQ(state.frame, c.start);
        std::vector<int> shown;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // A whole frame duration has to pass, or the update is not due and returns the frame
            // it was given.
            g_FrameClock.gameClock += vars.frameDuration;
            state.frame = player.Update(vars, state, nullptr);
            shown.push_back(state.frame);
        }
        EXPECT_EQ(shown, c.frames);
    }
}

TEST_F(CreatureBaseTest, MissingSequencesRestartOrRefuseAndByteSixPlaysQuick) {
    datagen::LcrFile f = WalkerFile(1, 5);
    f.sequences = {{1, 2, 2}, {0, 4, 6}};
    const CCreatureVars& vars = Load(f);
    ChoosingPlayer player;
    CreatureSpriteState state;
    state.frame = player.SetSequence(vars, 2);

    EXPECT_EQ(player.SetSequence(vars, 9), CCreatureAnim::kNoSequence);
    EXPECT_EQ(player.GetSequence(), 2) << "an unknown id changes nothing";

    // The family asks for a sequence the class lacks: the one playing restarts.
    const uint8_t missing = 0x40 | 9;
    player.next = &missing;
    int32_t ticks = 3;
    // The sequence starts at 1 and steps to 2; the next update passes its end, asks for the
    // missing id and starts again at 1. Four updates pass the end twice, hence two choices, and
    // take the counter from 3 to -1, so it does not stop at 0.
    for (int expected : {2, 1, 2, 1}) {
        g_FrameClock.gameClock += vars.frameDuration;
        state.frame = player.Update(vars, state, &ticks);
        EXPECT_EQ(state.frame, expected);
    }
    EXPECT_EQ(ticks, -1) << "one tick counted per frame";
    EXPECT_EQ(player.chosen, 2);
    EXPECT_EQ(player.Update(vars, state, &ticks), state.frame) << "not due before the next frame time";
    EXPECT_EQ(ticks, -1);

    player.next = nullptr;
    state.frame = player.SetSequence(vars, 6);
    g_FrameClock.gameClock += vars.frameDuration;
    player.Update(vars, state, nullptr);
    EXPECT_EQ(player.GetNextFrameTime(), g_FrameClock.gameClock + vars.frameDuration / 2);
    // The same sequence with a mode bit set is a different byte, so it keeps the full frame
    // duration.
    state.frame = player.SetSequence(vars, 0x80 | 6);
    g_FrameClock.gameClock += vars.frameDuration;
    player.Update(vars, state, nullptr);
    EXPECT_EQ(player.GetNextFrameTime(), g_FrameClock.gameClock + vars.frameDuration) << "only byte 6 itself";
}

TEST_F(CreatureBaseTest, DirectionsFollowTheStepAndTurnTheShorterWay) {
    struct Delta {
        int32_t dx, dy;
        uint8_t direction;
    };
    // Up the screen is 0, right 64, down 128 and left 192. A slightly slanted step such as (-10,
    // 2) snaps to the nearest of eight directions, and no step at all gives 96.
    for (const Delta d : {Delta{10, 0, 64}, Delta{-10, 2, 192}, Delta{0, -5, 0}, Delta{1, 9, 128}, Delta{5, -5, 32},
                          Delta{5, 5, 96}, Delta{-5, 5, 160}, Delta{-5, -5, 224}, Delta{0, 0, 96}})
        EXPECT_EQ(DirectionFromDelta(d.dx, d.dy), d.direction) << d.dx << "," << d.dy;
    struct Turn {
        uint8_t from, to;
        uint32_t n;
        uint8_t result;
    };
    // One call turns by 256 / n units, wrapping at 256: 224 + 32 gives 0. From 0 to 192 it is
    // shorter to go down, to 224, and an exact half turn, 0 to 128, also goes down.
    for (const Turn t : {Turn{224, 32, 8, 0}, Turn{0, 192, 8, 224}, Turn{0, 128, 8, 224}, Turn{64, 64, 8, 64},
                         Turn{0, 64, 4, 64}, Turn{250, 10, 256, 251}})
        EXPECT_EQ(TurnToward(t.from, t.to, t.n), t.result) << int(t.from) << "->" << int(t.to);
}

TEST_F(CreatureBaseTest, AFiguresChanceBelowZeroIsZeroAndDrawsNothing) {
    const uint32_t before = InterfaceRand().State();
    EXPECT_EQ(CreatureRandBelow(0), 0u);
    // An unchanged state proves that no number was drawn, so a chance of zero does not shift the
    // numbers later callers get.
    EXPECT_EQ(InterfaceRand().State(), before);
    for (int i = 0; i < 20; ++i) EXPECT_LT(CreatureRandBelow(3), 3u);
    EXPECT_NE(InterfaceRand().State(), before);
}

} // namespace
} // namespace velmora
