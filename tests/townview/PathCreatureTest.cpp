// The siege soldiers' common base on the shared siege ground: soldiers of a
// small test class made by the siege itself through the view's makers,
// marking tiles, finding targets, marching over the army's field, keeping
// their ranks on the wall, falling and fading, and leaving at the end.
#include "creatures/PathCreature.h"

#include "creatures/SingleAnim.h"
#include "kit/StateHash.h"
#include "rules/SiegeArmy.h"
#include "townview/SiegeKit.h"
#include "world/TileGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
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
    // A soldier's type follows its kind, as the view's lists count them.
    uint8_t GetClassFlags() const override {
        return variant <= kStanding ? uint8_t(8 + kind) : CPathCreature::GetClassFlags();
    }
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
    void LieFor(uint16_t time) { m_lyingTime = time; }
    // The one-shot figure that carries the soldier's shot.
    void CarryEffect(uint16_t slot) { m_shotEffect = slot; }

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

    // Gone, every soldier has left the tiles it stood on, even one placed
    // at a tile's edge that its offset draws across it.
    for (int32_t i = 0; i < 30; ++i) {
        const IsoTile tile{4 + i, 90};
        int32_t px = 0, py = 0;
        view.TileToPixel(&tile, &px, &py);
        view.AddCreature((px - 15) << 16, py << 16, 8, kSiegeTown, 0, 0, new PathSoldier(CPathCreature::kSwordsman));
    }
    for (PathSoldier* p : AllSoldiers()) view.OnCreatureRemoved(p->GetSlot());
    size_t linked = 0;
    for (int32_t r = 0; r < test::kMapH; ++r)
        for (int32_t c = 0; c < test::kMapW; ++c) linked += CellIndex(*view.CellAt(kLayerCreatures, c, r)) != 0;
    EXPECT_EQ(linked, 0u);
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

// Who is looked at first: a defender takes the army's shooters before its
// swordsmen, however near these are; an attacker the town's shooters, its
// swordsmen only once the fight is inside the walls, else the tile the army
// marches on. Nobody searches while the army holds the town or withdraws.
TEST_F(PathSoldierTest, DefendersAndAttackersSearchTheirEnemiesInOrder) {
    CSiegeView& s = Placed();
    SendAllAway();
    PathSoldier* defender = Soldier(CPathCreature::kArcher, 20, 16, 0, true);
    PathSoldier* attacker = Soldier(CPathCreature::kArcher, 20, 44, 0, false);
    PathSoldier* armySword = ArmySoldier(0, 0);
    PathSoldier* armyArcher = ArmySoldier(1, 0);
    armySword->Reposition(defender->WholeX() + 50, defender->WholeY(), 0);
    armyArcher->Reposition(defender->WholeX() + 200, defender->WholeY(), 0);
    PathSoldier* townSword = Soldier(CPathCreature::kSwordsman, 24, 44, 0, true);
    PathSoldier* townArcher = Soldier(CPathCreature::kArcher, 28, 44, 0, true);
    ASSERT_TRUE(view.AddGuardFigure(townSword, 0));
    ASSERT_TRUE(view.AddGuardFigure(townArcher, 1));
    int32_t atX = 0, atY = 0;
    const IsoTile at{s.AttackTile().x, s.AttackTile().y};
    view.TileToPixel(&at, &atX, &atY);

    // The army's shooters fall one after another (the game lost them).
    auto felled = [&] {
        CFuerst::SetSoldiers(Army().attackers[1], 0);
        for (size_t i = 0; i < s.ShownCount(1); ++i) s.StrikeFigure(ArmySoldier(1, i)->GetSlot(), 1);
    };
    struct Case {
        const char* what;
        PathSoldier* searcher;
        std::function<void()> change;
        int result;
        CCreature* target;
        uint8_t kind;
    } cases[] = {
        {"defender: the shooter before the nearer swordsman", defender, [] {}, CPathCreature::kClose, armyArcher, 1},
        {"defender: the swordsman once the shooters fell", defender, felled, CPathCreature::kClose, armySword, 0},
        {"attacker: the town's shooter", attacker, [] {}, CPathCreature::kClose, townArcher, 0x81},
        {"attacker: the attack tile while the fight is outside", attacker, [&] { townArcher->SetHit(); },
         CPathCreature::kClose, nullptr, 0x84},
        {"attacker: the town's swordsman once inside", attacker, [&] { Army().breachOpen = 1; },
         CPathCreature::kClose, townSword, 0x80},
        {"attacker: nobody while the army storms the taken town", attacker, [&] { Army().holdingCountdown = 300; },
         CPathCreature::kNoTarget, nullptr, 0},
        {"defender: nobody while the army holds the town", defender, [] {}, CPathCreature::kNoTarget, nullptr, 0},
        {"defender: nobody while the army withdraws", defender,
         [&] {
             Army().holdingCountdown = 0;
             Army().withdrawalCountdown = Army().withdrawalLength + 10;
         },
         CPathCreature::kNoTarget, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_EQ(c.searcher->FindTarget(false), c.result);
        if (c.result == CPathCreature::kNoTarget) continue;
        EXPECT_EQ(c.searcher->GetTarget(), c.target);
        EXPECT_EQ(c.searcher->GetTargetKind(), c.kind);
        if (!c.target) {
            EXPECT_EQ(c.searcher->GetAimX(), atX);
            EXPECT_EQ(c.searcher->GetAimY(), atY);
        }
    }
}

// A step goes to the free neighbour of least distance on the army's field,
// among equals to the one met first: ahead, then turned by 32, 64, 96 and
// 128, left before right. A marked best tile gives way to the next; the
// hold and the minimum keep the soldier where it is; a defender inside the
// walls falls back to the farthest tile while the army holds the town.
TEST_F(PathSoldierTest, AMarchStepTakesTheLeastNeighbourLeftFirstWithinHoldAndMinimum) {
    CSiegeView& s = Placed();
    SendAllAway();
    static constexpr int kOrder[] = {0, -32, 32, -64, 64, -96, 96, 128};
    auto neighbourOf = [&](int32_t col, int32_t row, uint8_t dir) {
        uint32_t c = uint32_t(col), r = uint32_t(row);
        view.StepTile(&c, &r, dir);
        return IsoTile{int32_t(c), int32_t(r)};
    };
    auto distance = [&](const IsoTile& t) { return s.GetDistance(t.col, t.row); };
    // The first place where, for some facing, the least neighbours lie
    // left and right alike: there the order decides.
    auto leftRightTie = [&](int32_t col, int32_t row, uint8_t facing) {
        uint16_t best = 0xFFFF;
        for (int turn : kOrder) best = std::min(best, distance(neighbourOf(col, row, uint8_t(facing + turn))));
        for (int turn : {32, 64, 96})
            if (distance(neighbourOf(col, row, uint8_t(facing - turn))) == best &&
                distance(neighbourOf(col, row, uint8_t(facing + turn))) == best)
                return true;
        return false;
    };
    int32_t col = -1, row = -1;
    for (int32_t r = 50; r < 90 && col < 0; ++r)
        for (int32_t c = 4; c < 36 && col < 0; ++c)
            for (int f = 0; f < 8 && col < 0; ++f)
                if (leftRightTie(c, r, uint8_t(32 * f))) col = c, row = r;
    ASSERT_GE(col, 0) << "no place where left and right tie";
    auto neighbour = [&](uint8_t dir) { return neighbourOf(col, row, dir); };
    const uint16_t d0 = s.GetDistance(col, row);
    ASSERT_LT(d0, 0x7FFF);
    int ties = 0;
    auto march = [&](uint8_t facing, uint16_t minimum, uint16_t hold, bool defender = false) {
        PathSoldier* p = Soldier(CPathCreature::kSwordsman, col, row, facing, defender);
        const bool moved = p->MarchStep(p->Vars(), col, row, minimum, 2, hold);
        const IsoTile to{p->GetTargetCol(), p->GetTargetRow()};
        const uint8_t dir = p->GetTargetDirection();
        const bool marked = s.IsTileMarked(to.col, to.row, 2);
        view.OnCreatureRemoved(p->GetSlot());
        s.UnmarkTile(col, row, 0xFF);
        return std::tuple{moved, to, dir, marked};
    };
    for (int f = 0; f < 8; ++f) {
        const auto facing = uint8_t(32 * f);
        SCOPED_TRACE(int(facing));
        uint16_t best = 0xFFFF;
        uint8_t bestDir = 0;
        for (int turn : kOrder) {
            const uint16_t v = distance(neighbour(uint8_t(facing + turn)));
            if (v < best) best = v, bestDir = uint8_t(facing + turn);
        }
        ties += leftRightTie(col, row, facing);
        const auto [moved, to, dir, marked] = march(facing, 0, 0);
        ASSERT_TRUE(moved);
        EXPECT_EQ(dir, bestDir);
        EXPECT_EQ(distance(to), best);
        EXPECT_TRUE(marked);
        s.UnmarkTile(to.col, to.row, 0xFF);

        // The best tile taken, the soldier goes elsewhere, never there.
        s.MarkTile(to.col, to.row, 2);
        const auto [again, other, otherDir, otherMarked] = march(facing, 0, 0);
        if (again) {
            EXPECT_FALSE(other.col == to.col && other.row == to.row);
            EXPECT_LE(distance(other), d0);
            s.UnmarkTile(other.col, other.row, 0xFF);
        }
        s.UnmarkTile(to.col, to.row, 0xFF);
    }
    ASSERT_GT(ties, 0);
    EXPECT_FALSE(std::get<0>(march(0, 0, d0))) << "held at its own distance";
    EXPECT_FALSE(std::get<0>(march(0, d0, 0))) << "nothing below the minimum";

    // Inside the walls while the army holds the town: back to the farthest.
    Army().holdingCountdown = 300;
    const int32_t icol = 20, irow = 12;
    const uint16_t inside = s.GetDistance(icol, irow);
    PathSoldier* p = Soldier(CPathCreature::kSwordsman, icol, irow, 0, true);
    ASSERT_TRUE(p->MarchStep(p->Vars(), icol, irow, 0, 2, 0));
    const uint16_t reached = s.GetDistance(p->GetTargetCol(), p->GetTargetRow());
    EXPECT_GT(reached, inside);
    for (int turn : kOrder) {
        uint32_t c = uint32_t(icol), r = uint32_t(irow);
        view.StepTile(&c, &r, uint8_t(turn));
        if (s.IsInsideWalls(int32_t(c), int32_t(r))) {
            EXPECT_LE(s.GetDistance(int32_t(c), int32_t(r)), reached);
        }
    }
}

// Wall soldiers placed one after another head their side's chain at rank
// 2 and push the ranks behind them outward; a removed soldier leaves its
// chain, and a chain whose end runs back to its head is numbered no
// further than the wall-queue count.
TEST_F(PathSoldierTest, WallChainsRankTheirSoldiersOutwardFromTheHead) {
    CSiegeView& s = Placed();
    auto chain = [&] {
        std::vector<uint8_t> ranks;
        auto* c = dynamic_cast<PathSoldier*>(view.GetCreatures().GetAt(s.WallHead(0)));
        for (; c && ranks.size() < 20; c = static_cast<PathSoldier*>(c->NextOnWall())) ranks.push_back(c->GetWallRank());
        return ranks;
    };
    struct Case {
        size_t soldiers;
        std::vector<uint8_t> ranks;
    } cases[] = {{1, {2}}, {3, {2, 3, 4}}, {6, {2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soldiers);
        std::vector<PathSoldier*> placed;
        for (size_t i = 0; i < c.soldiers; ++i)
            placed.push_back(Soldier(CPathCreature::kArcher, 8 + int32_t(i), 20, 32, true, kWalking, true));
        for (PathSoldier* p : placed) EXPECT_EQ(p->GetWallSide(), 0);
        EXPECT_EQ(chain(), c.ranks);
        EXPECT_EQ(s.WallQueueCount(), c.soldiers);
        if (c.soldiers == 3) {
            view.OnCreatureRemoved(placed[1]->GetSlot());
            placed.erase(placed.begin() + 1);
            EXPECT_EQ(chain(), (std::vector<uint8_t>{2, 4}));
        }
        for (PathSoldier* p : placed) view.OnCreatureRemoved(p->GetSlot());
        EXPECT_EQ(s.WallHead(0), 0);
        EXPECT_EQ(s.WallQueueCount(), 0u);
    }

    // Renumbering stops at a soldier that has its rank or stands further out.
    struct Renumber {
        std::vector<uint8_t> before, after;
    } renumbers[] = {{{2}, {3}},
                     {{2, 2, 2}, {3, 4, 5}},
                     {{2, 9, 10}, {3, 9, 10}},
                     {{3, 2, 2}, {3, 2, 2}},
                     {{2, 3, 4, 5, 6, 7}, {3, 4, 5, 6, 7, 8}},
                     {{2, 3, 9, 9, 9, 9}, {3, 4, 9, 9, 9, 9}}};
    for (const Renumber& r : renumbers) {
        std::vector<PathSoldier*> links;
        for (size_t i = 0; i < r.before.size(); ++i) {
            links.push_back(Soldier(CPathCreature::kArcher, 6 + int32_t(i), 14, 0, true));
            links.back()->SetWallRank(r.before[i]);
            if (i) links[i - 1]->SetNextOnWall(links[i]);
        }
        CPathCreature::NumberChain(links[0], 3, uint32_t(links.size()));
        std::vector<uint8_t> after;
        for (PathSoldier* p : links) after.push_back(p->GetWallRank());
        EXPECT_EQ(after, r.after);
        // Closed into a ring, the walk still ends.
        links.back()->SetNextOnWall(links[0]);
        CPathCreature::NumberChain(links[0], 3, uint32_t(links.size()));
        for (PathSoldier* p : links) view.OnCreatureRemoved(p->GetSlot());
    }
}

// A soldier the game has lost falls once (145), lies (177), fades over
// its steps and then leaves, freeing its tile's mark; the town's own
// soldiers as the army's.
TEST_F(PathSoldierTest, AHitSoldierFallsLiesFadesAndFreesItsMarks) {
    CSiegeView& s = Placed();
    for (PathSoldier* p : AllSoldiers()) p->params.hold = 0xFFFF; // nobody else moves
    PathSoldier* victim = ArmySoldier(0, 0);
    const uint16_t slot = victim->GetSlot();
    const IsoTile tile = victim->At();
    ASSERT_TRUE(s.IsTileMarked(tile.col, tile.row, 2));
    CFuerst::SetSoldiers(Army().attackers[0], 19);
    s.MarkCasualtyNear(victim->WholeX(), victim->WholeY());
    ASSERT_EQ(s.FallenCount(0), 1);
    Step(10);
    EXPECT_EQ(victim->GetSequence(), CPathCreature::kSeqFall);
    EXPECT_EQ(victim->direction, 160);
    std::vector<uint16_t> lying;
    for (int i = 0; i < 400 && view.GetCreatures().GetAt(slot) == victim; ++i) {
        if (victim->GetSequence() == CPathCreature::kSeqLie) lying.push_back(victim->GetLyingTime());
        EXPECT_TRUE(s.IsTileMarked(tile.col, tile.row, 2));
        Step(50);
    }
    ASSERT_NE(view.GetCreatures().GetAt(slot), victim) << "still lying";
    ASSERT_GT(lying.size(), 5u);
    EXPECT_TRUE(std::is_sorted(lying.rbegin(), lying.rend()));
    EXPECT_LE(lying.back(), 0x7FFF) << "it faded before it went";
    EXPECT_FALSE(s.IsTileMarked(tile.col, tile.row, 2));
    EXPECT_EQ(s.ShownCount(0), 19);
    EXPECT_EQ(s.FallenCount(0), 0);

    // One of the town's own falls alike once the town has lost a man.
    auto* guard = dynamic_cast<PathSoldier*>(view.GetGuardFigure(0, 0));
    ASSERT_NE(guard, nullptr);
    const uint16_t guardSlot = guard->GetSlot();
    const uint16_t guards = view.GetGuardCount(0);
    state.world.GetTown(kSiegeTown)->guards[0] = uint8_t(guards - 1);
    s.MarkCasualtyNear(guard->WholeX(), guard->WholeY());
    ASSERT_EQ(s.TownFallenCount(0), 1);
    Step(10);
    EXPECT_EQ(guard->GetSequence(), CPathCreature::kSeqFall);
    for (int i = 0; i < 400 && view.GetCreatures().GetAt(guardSlot) == guard; ++i) Step(50);
    EXPECT_NE(view.GetCreatures().GetAt(guardSlot), guard) << "still lying";
    EXPECT_EQ(view.GetGuardCount(0), guards - 1);
    EXPECT_EQ(s.TownFallenCount(0), 0);
}

// A soldier taken off the view, whatever takes him, frees the tile he left
// and the one he was walking to; a fallen man who dropped his marks when
// his lying ended takes no mark another soldier has set on his tile since.
TEST_F(PathSoldierTest, ASoldierTakenOffFreesHisTilesButNoMarkSetSince) {
    CSiegeView& s = Placed();
    SendAllAway();
    Step(10);
    PathSoldier* walker = Soldier(CPathCreature::kArcher, 20, 60, 0, false);
    const IsoTile from = walker->At();
    for (int i = 0; i < 50 && walker->GetTargetCol() == from.col && walker->GetTargetRow() == from.row; ++i) Step(10);
    const IsoTile to{walker->GetTargetCol(), walker->GetTargetRow()};
    ASSERT_FALSE(to.col == from.col && to.row == from.row) << "he never set off";
    Step(10);
    ASSERT_EQ(walker->GetTargetCol(), to.col) << "a leg takes longer than two steps";
    ASSERT_EQ(walker->GetTargetRow(), to.row);
    ASSERT_TRUE(s.IsTileMarked(to.col, to.row, 1));
    view.OnCreatureRemoved(walker->GetSlot());
    EXPECT_FALSE(s.IsTileMarked(from.col, from.row, 1));
    EXPECT_FALSE(s.IsTileMarked(to.col, to.row, 1)) << "the tile he walked to stays his";

    PathSoldier* victim = ArmySoldier(0, 0);
    ASSERT_NE(victim, nullptr);
    const IsoTile tile{24, 60};
    int32_t px = 0, py = 0;
    view.TileToPixel(&tile, &px, &py);
    victim->Reposition(px, py, 0); // brought back from afar to stand on a tile of his own
    s.MarkTile(tile.col, tile.row, 2);
    CFuerst::SetSoldiers(Army().attackers[0], Army().Attackers(0) - 1);
    s.MarkCasualtyNear(victim->WholeX(), victim->WholeY());
    ASSERT_EQ(s.FallenCount(0), 1);
    Step(10);
    ASSERT_EQ(victim->GetSequence(), CPathCreature::kSeqFall);
    // His lying played out by hand, so that the table does not take him off
    // at once.
    bool over = false;
    for (int i = 0; i < 800 && !over; ++i) {
        g_FrameClock.gameClock += 50;
        over = victim->Update();
    }
    ASSERT_TRUE(over) << "still lying";
    EXPECT_FALSE(s.IsTileMarked(tile.col, tile.row, 2)) << "his lying over, his marks are dropped";
    PathSoldier* next = Soldier(CPathCreature::kSwordsman, tile.col, tile.row, 0, false);
    ASSERT_TRUE(s.IsTileMarked(tile.col, tile.row, 2));
    view.OnCreatureRemoved(victim->GetSlot());
    EXPECT_TRUE(s.IsTileMarked(tile.col, tile.row, 2)) << "the mark of the man who came since is gone";
    EXPECT_EQ(view.GetCreatures().GetAt(next->GetSlot()), next);
}

// An unarmed soldier walks with the free-tile mask 1 and stands with his
// own mark: on every tile he walks to he sets the walk's mark, and takes it
// off again when he walks on. Gone, he leaves the tiles he walked as he
// found them. (A walk's mark left behind kept the others off for good.)
TEST_F(PathSoldierTest, AWalkLeavesNoMarkBehind) {
    CSiegeView& s = Placed();
    SendAllAway();
    Step(10);
    auto marks = [&] {
        std::vector<uint8_t> m;
        for (int32_t r = 0; r < test::kMapH; ++r)
            for (int32_t c = 0; c < test::kMapW; ++c) m.push_back(s.TileMarks(c, r));
        return m;
    };
    const std::vector<uint8_t> before = marks();
    PathSoldier* walker = Soldier(CPathCreature::kSwordsman, 20, 70, 0, false);
    ASSERT_EQ(walker->GetMarkMask(), 2);
    ASSERT_FALSE(walker->params.armed);
    std::vector<IsoTile> walked{walker->At()};
    for (int i = 0; i < 400 && walked.size() < 5; ++i) {
        Step(10);
        const IsoTile to{walker->GetTargetCol(), walker->GetTargetRow()};
        if (to.col != walked.back().col || to.row != walked.back().row) walked.push_back(to);
    }
    ASSERT_GE(walked.size(), 4u) << "he never walked";
    for (size_t i = 0; i + 2 < walked.size(); ++i)
        EXPECT_EQ(s.TileMarks(walked[i].col, walked[i].row), 0) << "a tile he left, step " << i;
    view.OnCreatureRemoved(walker->GetSlot());
    for (const IsoTile& t : walked)
        EXPECT_EQ(s.TileMarks(t.col, t.row), before[size_t(t.row) * test::kMapW + size_t(t.col)]) << t.col << "," << t.row;
}

// At pace 116 a soldier walks 128/116 as far in a millisecond as at the
// nominal 128, and its frames last 116/128 as long; a class of speed 0
// has no leg to walk and stays where it is.
TEST_F(PathSoldierTest, PaceScalesStepsAndFramesAndSpeedZeroGivesNoLeg) {
    struct Pace {
        uint8_t pace;
        uint32_t step, frame;
    } paces[] = {{116, 110, 91}, {128, 100, 100}, {140, 91, 109}};
    for (const Pace& p : paces) {
        EXPECT_EQ(CPathCreature::PacedStep(100, p.pace), p.step) << int(p.pace);
        EXPECT_EQ(CPathCreature::PacedFrameTime(100, p.pace), p.frame) << int(p.pace);
    }
    EXPECT_EQ(CPathCreature::LegLength(300, false), 240416u / 300);
    EXPECT_EQ(CPathCreature::LegLength(300, true), 340000u / 300);
    EXPECT_EQ(CPathCreature::LegLength(0, false), 0u);

    Placed();
    SendAllAway();
    Step(10);
    for (const Pace& p : paces) {
        SCOPED_TRACE(int(p.pace));
        PathSoldier* s = Soldier(CPathCreature::kSwordsman, 14, 70, 96, false);
        s->SetPace(p.pace);
        uint32_t c = 14, r = 70;
        view.StepTile(&c, &r, 96);
        s->MoveToTile(int32_t(c), int32_t(r), s->Vars());
        ASSERT_EQ(s->GetTargetDirection(), 96);
        Step(100);
        EXPECT_EQ(s->GetNextFrameTime() - g_FrameClock.gameClock, p.frame);
        const uint32_t walked = s->GetWalked();
        Step(100);
        EXPECT_EQ(s->GetWalked() - walked, p.step);
        view.OnCreatureRemoved(s->GetSlot());
    }

    PathSoldier* still = Soldier(CPathCreature::kSwordsman, 14, 80, 96, false, kStanding);
    uint32_t c = 14, r = 80;
    view.StepTile(&c, &r, 96);
    still->MoveToTile(int32_t(c), int32_t(r), still->Vars());
    EXPECT_EQ(still->GetLegLength(), 0u);
    EXPECT_EQ(still->GetVelocityX(), 0);
    const int32_t x0 = still->x, y0 = still->y;
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_EQ(still->x, x0);
    EXPECT_EQ(still->y, y0);
}

// While the army withdraws the way it came, an attacker leaves on the
// entry tile or by the map's border, and the army's reckoned strength of
// his kind drops by one; elsewhere he stays.
TEST_F(PathSoldierTest, AttackersLeaveAtTheEntryTileAndTheBorderWhileTheArmyWithdraws) {
    Army().withdrawalCountdown = uint16_t(Army().withdrawalLength + 1);
    CSiegeView& s = Placed();
    ASSERT_EQ(s.FieldTargetTile(), s.EntryTile());
    SendAllAway();
    Step(10); // those sent off the map leave at once
    CFuerst::SetSoldiers(Army().attackers[0], 40);
    struct Case {
        int32_t col, row;
        bool leaves;
    } cases[] = {{s.EntryTile().x, s.EntryTile().y, true}, {20, test::kMapH - 3, true}, {0, 60, true}, {20, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        PathSoldier* p = Soldier(CPathCreature::kSwordsman, c.col, c.row, 0, false);
        const uint16_t slot = p->GetSlot();
        const uint32_t before = s.ReckonedStrength(0);
        Step(10);
        EXPECT_EQ(view.GetCreatures().GetAt(slot) == nullptr, c.leaves);
        EXPECT_EQ(s.ReckonedStrength(0), before - (c.leaves ? 1 : 0));
        EXPECT_EQ(Army().Attackers(0), 40u) << "the game's army is never touched";
        if (!c.leaves) view.OnCreatureRemoved(slot);
    }
}

// While the army holds a taken town its field leads to the exit tile at the
// end of the gathering route; an attacker reaching it leaves, and the
// army's reckoned strength of his kind drops by one; a step short of it he
// stays.
TEST_F(PathSoldierTest, AttackersLeaveAtTheExitTileWhileTheArmyHoldsTheTown) {
    Army().holdingCountdown = uint16_t(Army().holdingLength); // early in the hold: off to the exit
    CSiegeView& s = Placed();
    ASSERT_EQ(s.GatheringTile(), (CSiegeView::MapTile{test::kExitTile.col, test::kExitTile.row}));
    ASSERT_EQ(s.FieldTargetTile(), s.GatheringTile());
    SendAllAway();
    Step(10);
    const TownPoint beyond = test::GatheringStep(test::kFenceSteps + 2);
    struct Case {
        int32_t col, row;
        bool leaves;
    } cases[] = {{test::kExitTile.col, test::kExitTile.row, true}, {beyond.col, beyond.row, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        PathSoldier* p = Soldier(CPathCreature::kSwordsman, c.col, c.row, 0, false);
        const uint16_t slot = p->GetSlot();
        const uint32_t before = s.ReckonedStrength(0);
        Step(10);
        EXPECT_EQ(view.GetCreatures().GetAt(slot) == nullptr, c.leaves);
        EXPECT_EQ(s.ReckonedStrength(0), before - (c.leaves ? 1 : 0));
        if (!c.leaves) view.OnCreatureRemoved(slot);
    }
}

// The blow of a town shooter's shot effect lands: the soldier the shooter
// aims at is hit when he escorts a ladder and the army has lost a swordsman
// the picture does not yet show fallen; when the effect ends the shooter
// lets go of it.
TEST_F(PathSoldierTest, AShotEffectsBlowHitsTheShootersTargetWithinTheArmysLosses) {
    CSingleAnim prototype;
    const std::vector<uint8_t> bytes = datagen::WriteLcr(test::OneShotFile(0x28, 0, 22));
    dir.Write("blow.lcr", std::string(bytes.begin(), bytes.end()));
    prototype.Load(dir.File("blow.lcr")); // its picture is not needed
    ASSERT_EQ(CSingleAnim::Variants().Count(), 1u);
    SetCreatureMaker(CSingleAnim::kTypeCode, []() -> CCreature* { return new CSingleAnim; });
    CSiegeView& s = Placed();
    SendAllAway();
    PathSoldier* shooter = Soldier(CPathCreature::kArcher, 20, 16, 0, true);
    ASSERT_TRUE(view.AddGuardFigure(shooter, 1));
    struct Case {
        bool escort;
        uint32_t armyLeft;
        bool hit;
    } cases[] = {{true, 20, false}, {false, 19, false}, {true, 19, true}, {true, 19, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        PathSoldier* target = ArmySoldier(0, i);
        target->escort = c.escort;
        CFuerst::SetSoldiers(Army().attackers[0], c.armyLeft);
        shooter->SetTarget(target, 0x80);
        CCreature* effect = view.AddCreature(shooter->x, shooter->y, CSingleAnim::kTypeCode,
                                             CSingleAnim::Param(0x28, 0, 70), 0, 0, nullptr);
        ASSERT_NE(effect, nullptr);
        shooter->CarryEffect(effect->GetSlot());
        for (int n = 0; n < 60 && shooter->GetShotEffectSlot(); ++n) Step(100);
        EXPECT_EQ(shooter->GetShotEffectSlot(), 0) << "the effect let go when it ended";
        EXPECT_EQ(target->IsHit(), c.hit);
    }
    EXPECT_EQ(s.FallenCount(0), 1);
    CSingleAnim().ReleaseClassData();
}

// Outside a siege a soldier placed on the wall turns, at most three times,
// until the wall goes on ahead of it.
TEST_F(PathSoldierTest, AWallSoldierPlacedOutsideASiegeFacesAlongTheWall) {
    state.world.GetTownGuard(kSiegeTown)->army.reset();
    view.Update();
    ASSERT_EQ(view.GetSiegeView(), nullptr);
    const int32_t col = 12, row = 20;
    uint32_t c = uint32_t(col), r = uint32_t(row);
    view.StepTile(&c, &r, 32);
    view.StepTile(&c, &r, 32);
    *view.CellAt(kLayerObjects, int32_t(c), int32_t(r)) = kWallWalk;
    for (int i = 0; i < 16; ++i) {
        PathSoldier* p = Soldier(CPathCreature::kArcher, col, row, 0, true, kWalking, true);
        EXPECT_EQ(p->direction, 32);
        EXPECT_EQ(p->GetWallDirection(), 32);
        EXPECT_TRUE(p->IsWallAhead(col, row, p->direction));
        view.OnCreatureRemoved(p->GetSlot());
    }
}

// Along the wall during the siege, by rank and place number: a soldier
// short of its rank walks on along the wall, or, about to pass the next
// one, pushes that one's rank out and waits; one at its rank stays; one
// beyond it walks back, unless it is near the head's end of the chain;
// while the army holds the town every soldier takes the rank past its
// place, and the ranks behind it move out too.
TEST_F(PathSoldierTest, WallSoldiersPatrolByRankAndPlaceOnChainsOfOneThreeAndSix) {
    CSiegeView& s = Placed();
    SendAllAway();
    // A wall walk along the direction 32 through the row the chain stands on.
    const int32_t row = 20;
    for (int32_t c = 0; c < test::kMapW; ++c)
        for (int32_t r = 0; r < 28; ++r) *view.CellAt(kLayerObjects, c, r) = kWallWalk;
    struct Case {
        size_t soldiers, who;                   // chain length, the one asked (0 the head)
        std::vector<uint8_t> ranks, places;     // along the chain from its head
        bool staying;                           // the army holds the town
        bool moves;
        std::vector<uint8_t> ranksAfter;
    } cases[] = {
        {1, 0, {2}, {0}, false, true, {2}},
        {1, 0, {2}, {2}, false, false, {2}},
        {1, 0, {2}, {6}, false, true, {2}},
        {3, 0, {2, 3, 4}, {0, 0, 0}, false, true, {2, 3, 4}},
        {3, 1, {2, 5, 3}, {0, 2, 0}, false, false, {2, 5, 4}},
        {3, 1, {2, 3, 5}, {0, 3, 0}, false, false, {2, 3, 5}},
        {3, 1, {2, 3, 5}, {0, 4, 0}, false, false, {2, 3, 5}},
        {6, 3, {2, 3, 4, 5, 6, 7}, {2, 3, 4, 7, 6, 7}, false, true, {2, 3, 4, 5, 6, 7}},
        {6, 5, {2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 1}, false, true, {2, 3, 4, 5, 6, 7}},
        {6, 2, {2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7}, true, true, {2, 3, 5, 6, 7, 8}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        Army().holdingCountdown = c.staying ? 300 : 0;
        std::vector<PathSoldier*> chain(c.soldiers);
        // Placed last to first, so that the first is the head.
        for (size_t k = c.soldiers; k-- > 0;)
            chain[k] = Soldier(CPathCreature::kArcher, 4 + 4 * int32_t(k), row, 32, true, kWalking, true);
        ASSERT_EQ(s.WallHead(0), chain[0]->GetSlot());
        for (size_t k = 0; k < c.soldiers; ++k) {
            chain[k]->SetWallRank(c.ranks[k]);
            chain[k]->SetPlaceNumber(c.places[k]);
        }
        PathSoldier* who = chain[c.who];
        const IsoTile at = who->At();
        const bool moved = who->WallPatrol(who->Vars(), at.col, at.row, 1);
        EXPECT_EQ(moved, c.moves);
        std::vector<uint8_t> ranks;
        for (PathSoldier* p : chain) ranks.push_back(p->GetWallRank());
        EXPECT_EQ(ranks, c.ranksAfter);
        if (moved) {
            EXPECT_TRUE(s.IsTileMarked(who->GetTargetCol(), who->GetTargetRow(), 1));
        }
        for (PathSoldier* p : chain) {
            s.UnmarkTile(p->GetTargetCol(), p->GetTargetRow(), 0xFF);
            view.OnCreatureRemoved(p->GetSlot());
        }
    }
}

// A siege ticked with the town shown, its soldiers marching, aiming and
// falling between the ticks, ends as the same siege ticked unseen.
TEST_F(PathSoldierTest, ASiegeEndsAlikeShownOrUnseen) {
    CGameState unseen;
    test::MakeSiegeTown(unseen);
    test::LaySiege(unseen);
    ASSERT_EQ(test::HashState(unseen), test::HashState(state));
    Placed();
    std::vector<std::pair<int32_t, int32_t>> start;
    for (PathSoldier* p : AllSoldiers()) start.emplace_back(p->x, p->y);
    for (int t = 0; t < 240; ++t) {
        for (CGameState* g : {&state, &unseen}) {
            if (CTownGuard* guard = g->world.GetTownGuard(kSiegeTown); guard && guard->army)
                TickArmyRecord(*g, *guard->army);
            ++g->world.tick;
        }
        if (view.GetSiegeView()) {
            Siege().OnArmyTicked();
            if (t % 60 == 30)
                if (CCreature* c = Siege().ArmyFigure(0, 0)) Siege().MarkCasualtyNear(c->WholeX(), c->WholeY());
        }
        view.Update();
        Step(60);
    }
    EXPECT_EQ(test::HashState(state), test::HashState(unseen));
    size_t moved = 0, i = 0;
    for (PathSoldier* p : AllSoldiers()) {
        if (i < start.size() && std::pair{p->x, p->y} != start[i]) ++moved;
        ++i;
    }
    EXPECT_GT(moved, 0u) << "the picture stood still";
}

// Before the walls an attacker keeps off the ground within his attack
// range of the tile the army marches on, until the fight is inside.
TEST_F(PathSoldierTest, AttackersKeepOffTheGroundBeforeTheWallsWithinTheirRange) {
    CSiegeView& s = Placed();
    SendAllAway();
    for (int32_t r = 31; r < 60; ++r)
        for (int32_t c = 0; c < test::kMapW; ++c) *view.CellAt(kLayerGround, c, r) = test::kBeforeWalls;
    const int32_t col = 20, row = 44;
    ASSERT_LT(s.DistanceTo(col, row), 20);
    struct Case {
        uint16_t range;
        bool fighting, moves;
    } cases[] = {{25, false, false}, {25, true, true}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " fighting " << c.fighting);
        Army().breachOpen = c.fighting ? 1 : 0;
        PathSoldier* p = Soldier(CPathCreature::kSwordsman, col, row, 0, false);
        p->SetAttackRange(c.range);
        EXPECT_EQ(p->MarchStep(p->Vars(), col, row, 0, 2, 0), c.moves);
        s.UnmarkTile(p->GetTargetCol(), p->GetTargetRow(), 0xFF);
        view.OnCreatureRemoved(p->GetSlot());
        s.UnmarkTile(col, row, 0xFF);
    }
}

// Drawn, a soldier stands at its point moved by its offset, a wall soldier
// 57 pixels higher, and a dead one fading shows the ground through it.
TEST_F(PathSoldierTest, ASoldierIsDrawnOffsetRaisedOnTheWallAndFading) {
    Placed();
    SendAllAway();
    // An opaque white picture for every frame of the class.
    const int white = rdx_CreateMemoryTexture(128, 128, kRdxFormatArgb32);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(white, &lock, kRdxLockWrite));
    ASSERT_NE(base, nullptr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) *reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch) + size_t(x) * 4) = 0xFFFFFFFF;
    rdx_UnlockTexture(white);
    CCreatureVars& vars = *PathSoldier::Variants().At(kWalking);
    const int texture = vars.texture;
    vars.texture = white;
    struct Case {
        bool onWall;
        uint16_t lying;
        int32_t raise;
        bool faded;
    } cases[] = {{false, 0, 0, false}, {true, 0, 57, false}, {false, 0x4000, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wall " << c.onWall << " lying " << c.lying);
        PathSoldier* p = Soldier(CPathCreature::kSwordsman, 10, 24, 128, true);
        p->SearchAsOnWall(c.onWall);
        p->LieFor(c.lying);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(test::kSea);
        rdx_FillSolidRect(0, 0, 640, 480);
        rdx_SetConstantColor(0xFFFFFFFF);
        p->Draw(0);
        const CreatureSpriteRecord& r = *vars.Frame(p->direction, p->frame);
        const int32_t sx = view.GetX() + p->WholeX() - view.GetScrollX() + (c.onWall ? 0 : p->GetDrawOffsetX());
        const int32_t sy = view.GetY() + p->WholeY() - view.GetScrollY() - c.raise + (c.onWall ? 0 : p->GetDrawOffsetY());
        const test::Colour middle = test::At(sx + r.dx + r.width / 2, sy + r.dy + r.height / 2);
        if (c.faded) {
            EXPECT_GT(middle.r, 0x1E + 40) << test::Show(middle);
            EXPECT_LT(middle.r, 0xFF - 40) << test::Show(middle);
        } else {
            EXPECT_EQ(middle.r, 0xFF) << test::Show(middle);
            EXPECT_EQ(middle.b, 0xFF) << test::Show(middle);
        }
        // Just above the picture lies the sea.
        EXPECT_EQ(test::At(sx + r.dx + r.width / 2, sy + r.dy - 2).r, 0x1E);
        p->SearchAsOnWall(false);
        p->LieFor(0);
        view.OnCreatureRemoved(p->GetSlot());
    }
    vars.texture = texture;
    rdx_FreeMemoryTexture(white);
}

} // namespace
} // namespace velmora
