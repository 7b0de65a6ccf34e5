// The siege soldiers' common base on the shared siege ground: soldiers of a
// small test class made by the siege itself through the view's makers,
// marking tiles, finding targets, marching over the army's field, keeping
// their ranks on the wall, falling and fading, and leaving at the end.
#include "creatures/PathCreature.h"

#include "creatures/SingleAnim.h"
#include "kit/StateHash.h"
#include "townview/SiegeKit.h"
#include "world/TileGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

using test::kSiegeTown;
using test::kWallWalk;

// Variants of the soldiers' class: a walking soldier, the same at speed 0,
// and pictures of a townsman (type 0) and of a shot (type 23) to share tiles.
constexpr uint8_t kWalking = 0, kStanding = 1, kTownsman = 2, kShotPicture = 3;
constexpr uint32_t kTownSide = 0x10000;

// A soldier of the test class: its kind given by the maker, its per-frame
// parameters, wall place and escort set by the test before it is placed.
class PathSoldier : public CPathCreature {
public:
    explicit PathSoldier(uint8_t kind) : kind(kind) {
        params.markMask = kind == kSwordsman ? 2 : 1;
        params.armed = kind != kSwordsman;
    }
    static CCreatureVarsList& Variants() {
        static CCreatureVarsList list;
        return list;
    }
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(variant); }
    uint8_t GetUnitKind() const override { return kind; }
    bool HasEscort() const override { return escort; }
    // As the siege makes its figures: the direction first, then the town
    // with the town's side bit.
    bool Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t param) override {
        const CCreatureVars* vars = GetClassData();
        if (!vars) return false;
        Init(px, py, uint8_t(dir), *vars, slot, uint8_t(param), params.markMask, onWall,
             (param & kTownSide) ? kDefenderGroup : 0, 0);
        return true;
    }
    bool Update() override {
        const CCreatureVars* vars = GetClassData();
        return vars && !Behave(*vars, params);
    }
    const CCreatureVars& Vars() const { return *GetClassData(); }
    IsoTile At() const { return Tile(); }
    using CPathCreature::Siege;
    // Only for a target search: whether the soldier counts as on the wall
    // (its anchoring stays as placed, so the test sets it back).
    void SearchAsOnWall(bool on) { m_onWall = on ? 1 : 0; }

    uint8_t kind;
    uint8_t variant = kWalking;
    bool onWall = false;
    bool escort = false;
    FrameParams params;
};
template <uint8_t Kind> CCreature* MakeSoldier() { return new PathSoldier(Kind); }

class PathSoldierTest : public test::SiegeShotTest {
protected:
    void SetUp() override {
        SiegeShotTest::SetUp();
        textures.available = {"soldier.tga", "soldier_shadow.tga", "oneshot.tga"};
        ICreatureFileReader reader;
        for (auto [type, speed] : {std::pair{8u, 300u}, std::pair{8u, 0u}, std::pair{0u, 300u}, std::pair{23u, 300u}})
            ASSERT_TRUE(PathSoldier::Variants().Add().Load(datagen::WriteLcr(test::SoldierFile(type, speed)),
                                                          "soldier.lcr", 0, reader, textures.Source()));
        SetCreatureMaker(8, &MakeSoldier<0>);
        SetCreatureMaker(9, &MakeSoldier<1>);
        SetCreatureMaker(10, &MakeSoldier<2>);
        SetCreatureMaker(11, &MakeSoldier<3>);
    }
    void TearDown() override {
        SiegeShotTest::TearDown();
        PathSoldier::Variants().Release();
    }
    // The siege's picture with its soldiers placed.
    CSiegeView& Placed() {
        Siege().UpdateView();
        return Siege();
    }
    // A soldier of the test's own on a tile's point.
    PathSoldier* Soldier(uint8_t kind, int32_t col, int32_t row, uint8_t dir, bool defender,
                         uint8_t variant = kWalking, bool onWall = false) {
        auto* s = new PathSoldier(kind);
        s->variant = variant;
        s->onWall = onWall;
        const IsoTile tile{col, row};
        int32_t px = 0, py = 0;
        view.TileToPixel(&tile, &px, &py);
        const uint32_t param = kSiegeTown | (defender ? kTownSide : 0);
        CCreature* c = view.AddCreature(px << 16, py << 16, 8 + kind, param, dir, 0, s);
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(s->At().col, col);
        EXPECT_EQ(s->At().row, row);
        return s;
    }
    PathSoldier* ArmySoldier(int kind, size_t i) { return dynamic_cast<PathSoldier*>(Siege().ArmyFigure(kind, i)); }
    std::vector<PathSoldier*> AllSoldiers() {
        std::vector<PathSoldier*> out;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* s = dynamic_cast<PathSoldier*>(view.GetCreatures().GetAt(uint16_t(i)))) out.push_back(s);
        return out;
    }
    // Every soldier the siege placed stands far off, out of every reach.
    void SendAllAway() {
        int n = 0;
        for (PathSoldier* s : AllSoldiers()) s->Reposition(5000 + 40 * n++, 5000, 0);
    }
    void Step(uint32_t ms) {
        g_FrameClock.gameClock += ms;
        view.GetCreatures().UpdateAll();
    }
    test::FakeCreatureTextures textures;
};

// Placed by the siege, every soldier holds its mark on its tile and has
// its small offset and pace; a marked tile is refused at the mark's level,
// and below level 2 only soldiers, engines, shots and one-shots share a
// tile.
TEST_F(PathSoldierTest, SoldiersMarkTheirTilesAndAMarkedOrPeopledTileIsRefused) {
    CSiegeView& s = Placed();
    ASSERT_EQ(s.ShownCount(0), 20);
    for (PathSoldier* p : AllSoldiers()) {
        EXPECT_TRUE(s.IsTileMarked(p->At().col, p->At().row, p->params.markMask));
        EXPECT_GE(p->GetDrawOffsetX(), -3);
        EXPECT_LE(p->GetDrawOffsetX(), 3);
        EXPECT_GE(p->GetDrawOffsetY(), -2);
        EXPECT_LE(p->GetDrawOffsetY(), 2);
        EXPECT_GE(p->GetPace(), 116);
        EXPECT_LE(p->GetPace(), 140);
    }
    PathSoldier* me = Soldier(CPathCreature::kSwordsman, 10, 70, 0, false);
    struct Mark {
        uint8_t mark, mask;
        bool free;
    } marks[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {1, 2, true},
                 {2, 2, false}, {3, 2, false}, {4, 2, false}, {2, 4, true}};
    for (const Mark& m : marks) {
        s.UnmarkTile(12, 70, 0xFF);
        s.MarkTile(12, 70, m.mark);
        EXPECT_EQ(me->TileFree(12, 70, m.mask), m.free) << int(m.mark) << " / " << int(m.mask);
    }
    s.UnmarkTile(12, 70, 0xFF);
    struct Sharer {
        uint8_t variant;
        bool sharesAtOne;
    } sharers[] = {{kWalking, true}, {kShotPicture, true}, {kTownsman, false}};
    int32_t row = 74;
    for (const Sharer& sh : sharers) {
        PathSoldier* other = Soldier(CPathCreature::kArcher, 12, row, 0, false, sh.variant);
        // The newcomer's own mark is not what is asked here.
        s.UnmarkTile(12, row, 0xFF);
        EXPECT_EQ(me->TileFree(12, row, 1), sh.sharesAtOne) << int(sh.variant);
        EXPECT_TRUE(me->TileFree(12, row, 2)) << "at level 2 only marks count";
        EXPECT_TRUE(other->TileFree(12, row, 1) || sh.variant == kTownsman) << "a figure never blocks itself";
        row += 4;
    }
    EXPECT_TRUE(me->TileFree(-1, 5, 1)) << "off the map nothing stands";
}

// The first soldier to step on a tile marks it; the second never takes
// that tile with the same mask.
TEST_F(PathSoldierTest, TwoSoldiersNeverMarkOneTileWithOneMask) {
    CSiegeView& s = Placed();
    SendAllAway();
    PathSoldier* first = Soldier(CPathCreature::kSwordsman, 20, 60, 0, false);
    PathSoldier* second = Soldier(CPathCreature::kSwordsman, 21, 60, 0, false);
    ASSERT_TRUE(first->MarchStep(first->Vars(), 20, 60, 0, 2, 0));
    const int32_t col = first->GetTargetCol(), row = first->GetTargetRow();
    EXPECT_TRUE(s.IsTileMarked(col, row, 2));
    EXPECT_FALSE(second->TileFree(col, row, 2));
    if (second->MarchStep(second->Vars(), 21, 60, 0, 2, 0)) {
        EXPECT_FALSE(second->GetTargetCol() == col && second->GetTargetRow() == row);
    }
}

// The target search by squared distance (dx² + (34·dy/22)²): beyond 77214
// nothing unless forced; forced, below 91154 a soldier on the ground
// strikes and one on the wall or further off approaches; beyond 122500
// while the army still marches only the direction is taken.
TEST_F(PathSoldierTest, TheTargetSearchAnswersByDistanceForceMarchAndWall) {
    Placed();
    SendAllAway();
    PathSoldier* me = Soldier(CPathCreature::kArcher, 20, 10, 0, true);
    PathSoldier* enemy = ArmySoldier(1, 0);
    ASSERT_NE(enemy, nullptr);
    struct Case {
        int32_t dx, dy; // squared distance in the comment
        bool force, marching, onWall;
        int result;
    } cases[] = {
        {280, 26, false, false, false, CPathCreature::kNoTarget}, // 80000
        {280, 26, true, false, false, CPathCreature::kClose},     // 80000
        {260, 64, false, false, false, CPathCreature::kClose},    // 77204
        {267, 50, false, false, false, CPathCreature::kNoTarget}, // 77218
        {192, 151, true, false, false, CPathCreature::kClose},    // 91153
        {192, 151, true, false, true, CPathCreature::kApproach},  // 91153 on the wall
        {300, 22, true, false, false, CPathCreature::kApproach},  // 91156
        {350, 0, true, true, false, CPathCreature::kApproach},    // 122500
        {350, 1, true, true, false, CPathCreature::kTooFar},      // 122501
        {350, 1, true, false, false, CPathCreature::kApproach},   // 122501, the march over
        {-192, -151, true, false, false, CPathCreature::kClose},  // 91153 the other way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " force " << c.force << " march " << c.marching
                                        << " wall " << c.onWall);
        Army().approachCountdown = c.marching ? 100 : 0;
        enemy->Reposition(me->WholeX() + c.dx, me->WholeY() + c.dy, 0);
        me->SearchAsOnWall(c.onWall);
        const uint8_t before = me->GetTargetDirection();
        EXPECT_EQ(me->FindTarget(c.force), c.result);
        if (c.result == CPathCreature::kTooFar || c.result == CPathCreature::kNoTarget) continue;
        EXPECT_EQ(me->GetTarget(), enemy);
        EXPECT_EQ(me->GetTargetKind(), 1);
        EXPECT_EQ(me->GetAimX(), enemy->WholeX());
        EXPECT_EQ(me->GetTargetDirection(), CPathCreature::AimDirection(c.dx, c.dy)) << int(before);
    }
    me->SearchAsOnWall(false);
}

} // namespace
} // namespace velmora
