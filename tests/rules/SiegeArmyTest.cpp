// The besieging army: its strength, the breach it chooses and the tiles about
// it, the outlying buildings it burns on its way, the fight at the wall, the
// taking, plunder and withdrawal, the town's answers, and the army in the
// saved game, old and damaged saves included.

#include "kit/CommandRun.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "../world/TownDayKit.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "rules/GameCommand.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/SiegeArmy.h"
#include "rules/Tick.h"
#include "rules/TownGuardDay.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Every siege here is laid on town 2 of the four, so the town bytes and letter keys in the
// expectations are 2. The formula of the ransom demand multiplies by the town's number plus one,
// which makes that factor 3 for this town.
constexpr uint32_t kTown = 2;
// The merchant whose office stands in the besieged town.
constexpr uint16_t kOfficeOwner = 2;
constexpr uint32_t kStart = 1300 * kTicksPerYear + 1 * kTicksPerDay;
constexpr int kPitch = 15;
// SiegeWorld sets this bit on the tiles within the walls. Which way the tiles about a breach face
// depends on it, so clearing one such cell is enough to turn the whole passage round.
constexpr uint8_t kInside = 0x80;

// Tile coordinates in this file are x and y, but a town building stores them as row and col: Put
// writes x to row and y to col. Both are narrowed to a byte, so coordinates must stay below 256.
struct Piece {
    uint8_t kind;
    int x, y;
    uint8_t workLeft = 0;
    bool otherRing = false; // a piece of ring 2, no candidate of ring 0
};

// The head is passed by reference because AddTownItem may change it. The same helper therefore
// serves the town's defence list and the list of an office's buildings.
uint16_t Put(CTown& t, uint16_t& head, uint8_t kind, int x, int y, uint8_t owner = kTownOwner, uint8_t workLeft = 0) {
    const uint16_t i = AddTownItem(t, head, kind, owner, workLeft);
    t.buildings[i].row = static_cast<uint8_t>(x);
    t.buildings[i].col = static_cast<uint8_t>(y);
    return i;
}

// The pieces enter the defence list in the order given.
void Defences(CTown& t, std::vector<Piece> pieces, uint8_t ringTag = kTownOwner) {
    // Walked from the back because each piece goes in ahead of those already there. The order
    // matters: the breach candidates are numbered as they stand in this list, so the first piece
    // of the ring given in a table is breach 0.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        Put(t, t.defenceHead, it->kind, it->x, it->y, it->otherRing ? uint8_t{0xFD} : ringTag, it->workLeft);
}

// Town 2 of a four-town world on a 128 x 226 ground whose tiles x 30..100,
// y 0..99 lie inside the walls, with the wall stage `stage` (by the ring
// anchors on the ground). The office buildings of merchant 2 stand inside.
// Without `pieces` the ring has a gate, a loophole and a gate turned the
// other way at y 100, and no guns.
std::unique_ptr<CGameState> SiegeWorld(uint8_t stage = 0, std::vector<Piece> pieces = {{55, 50, 100}, {52, 60, 100}, {56, 70, 100}}) {
    auto s = std::make_unique<CGameState>();
    MakeTownWorld(*s, 4, 3, kStart);
    // A middle value for all worlds of this file. The strength test overwrites it before the siege
    // starts, since the army is sized at that moment.
    s->settings.princeActivity = 1;
    CTown& t = *s->world.GetTown(kTown);
    t.grid.Resize(128, 226);
    // The inside ends at y 99, so wall pieces placed at y 100 stand just beyond it and businesses
    // at y 110 or more count as outlying.
    for (int x = 30; x <= 100; ++x)
        for (int y = 0; y < 100; ++y) t.grid.SetCell(x, y, kInside);
    const GridPoint on{10, 10}, off{};
    // For stages 0 to 2 exactly one anchor, the one with the stage's own index, is left at its
    // default; for 255 all three are set. Stage 1, for example, gives points[2] on, points[1] off
    // and points[0] off, and the tests check the result through GetWallStage.
    t.grid.points[2] = stage == 2 ? off : on;
    t.grid.points[1] = stage == 1 ? off : on;
    t.grid.points[0] = stage == 255 ? on : off;
    CKontor& office = *s->world.FindKontor(kOfficeOwner, kTown, false);
    int k = 0;
    // The office's own buildings are moved to a line at y 20 from x 40 on, well inside the walls.
    // Otherwise they could enter the burn schedule, and the test that expects an empty schedule
    // would depend on where the world builder put them.
    t.ForEachInList(office.firstBuilding, [&](uint16_t, CTownBuilding& b) {
        b.row = static_cast<uint8_t>(40 + k++);
        b.col = 20;
    });
    // The owner byte carries the ring: stage 0 gives 255, stage 1 gives 254, stage 2 gives 253.
    // Pieces marked otherRing carry 0xFD, which is 253, so the mark tells them apart for every
    // stage except 2.
    Defences(t, pieces, static_cast<uint8_t>(255 - (stage == 255 ? 0 : stage)));
    return s;
}

// A ring of one candidate at (60, 100) and two pieces of another ring.
const std::vector<Piece> kOneCandidate = {{55, 60, 100}, {55, 40, 130, 0, true}, {55, 40, 140, 0, true}};

CTown& TownOf(CGameState& s) { return *s.world.GetTown(kTown); }
CTownGuard& GuardOf(CGameState& s) { return *s.world.GetTownGuard(kTown); }
CFuerst& ArmyOf(CGameState& s) { return *GuardOf(s).army; }

// The siege starts through the command, as in the game, so the letter, the view's notices and the
// town's siege flag come with it. Populations, guns and difficulty must be set before this call;
// the army's fields can be overwritten after it.
void Besiege(CGameState& s, int32_t kind = 0, int32_t strength = 128, int32_t prince = 1) {
    ExecuteCommand(s, ToCommand(cmd::StartSiege{static_cast<int32_t>(kTown), kind, strength, prince}));
}

// Outlying businesses of merchant 2 at the given tiles.
void Outlying(CGameState& s, const std::vector<std::array<int, 2>>& tiles, uint8_t kind = 9) {
    // The tiles are not checked against the walls: the caller has to give tiles outside them. The
    // buildings join merchant 2's office list, beside the ones SiegeWorld placed inside.
    CTown& t = TownOf(s);
    CKontor& office = *s.world.FindKontor(kOfficeOwner, kTown, false);
    for (const auto& [x, y] : tiles) Put(t, office.firstBuilding, kind, x, y, kOfficeOwner);
}

// Returns copies in list order, newest first: after a siege has ended, index 0 is the report of
// type 56 and index 1 the older announcement of type 83.
std::vector<CLetter> GlobalLetters(const CGameState& s) {
    std::vector<CLetter> out;
    for (uint16_t i : s.letters.ListOf(kToGlobalList)) out.push_back(*s.letters.GetLetter(i));
    return out;
}

// A step in x counts twice a step in y, and the root is rounded to the nearest whole. From (60,
// 97) to the corner: 4 x 3600 + 9409 = 23,809, whose root is 154.3, so 154.
int32_t Distance(int x0, int y0, int x1, int y1) {
    return static_cast<int32_t>(std::sqrt(4.0 * (x0 - x1) * (x0 - x1) + double(y0 - y1) * (y0 - y1)) + 0.5);
}

struct Notice {
    SiegeTarget target;
    uint32_t building;
    bool camp;
    bool operator==(const Notice&) const = default;
};

// What the army tells the screens, in order; the ticks only counted.
class SiegeRecorder : public IGameView {
public:
    // Installs itself as the game's view for its lifetime and puts the former one back at the end.
    // It has to exist before Besiege is called, or the start, the camp notice and the picture are
    // missed. Declared after the state, it also goes before the state does.
    SiegeRecorder() : m_previous(SetGameView(this)) {}
    ~SiegeRecorder() override { SetGameView(m_previous); }
    void SiegeStarted(uint8_t) override { ++started; }
    void SiegeTargetChanged(uint8_t, SiegeTarget target, uint32_t building, bool camp) override {
        notices.push_back({target, building, camp});
    }
    void SiegeGunLost(uint8_t) override { ++gunsLost; }
    void SiegeArmyTicked(uint8_t) override { ++ticks; }
    void ShowEventPicture(int type, int first, int, std::string_view, std::string_view) override {
        pictures.push_back({type, first});
    }

    int started = 0, gunsLost = 0, ticks = 0;
    std::vector<Notice> notices;
    std::vector<std::array<int, 2>> pictures;

private:
    IGameView* m_previous;
};

TEST(SiegeArmy, TheArmyGrowsWithTheTownTheDifficultyAndTheStrengthByte) {
    struct Row {
        int32_t population;
        uint8_t difficulty;
        int32_t strength, kind;
        std::array<uint32_t, 5> men;
    };
    // The kind decides which arm is left out: kind 0 has none of the fourth, kind 1 none of the
    // third, kind 2 none of the second. In the last row the numbers would run far higher for
    // 100,000 people, so 40, 18, 15 and 6 show the caps.
    const Row rows[] = {
        {5000, 1, 128, 0, {20, 10, 8, 0, 4}},
        // Fewer than three swordsmen become three.
        {100, 1, 128, 0, {3, 0, 0, 0, 0}},
        {5000, 0, 0, 1, {12, 6, 0, 4, 3}},
        // Each kind stops at its largest number.
        {100000, 2, 255, 2, {40, 0, 18, 15, 6}},
    };
    for (const Row& r : rows) {
        auto s = SiegeWorld();
        s->settings.princeActivity = r.difficulty;
        TownOf(*s).population = r.population;
        SiegeRecorder view;
        Besiege(*s, r.kind, r.strength);
        ASSERT_TRUE(GuardOf(*s).HasArmy()) << r.population;
        const CFuerst& a = ArmyOf(*s);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(a.Attackers(i), r.men[i]) << r.population << " kind " << i;
            // A soldier counter holds the number of men in its upper 16 bits and the points left
            // to the man now being struck in the lower 16. A fresh army has full points, 0xFFFF,
            // even for an arm with no men.
            EXPECT_EQ(a.attackers[i] & 0xFFFF, 0xFFFFu);
        }
        const std::vector<CLetter> letters = GlobalLetters(*s);
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0].type, 83);
        EXPECT_EQ(letters[0].key, kTown);
        // The announcement names five heads for each man of the first four arms and leaves out the
        // engines. The first row gives 5 x (20 + 10 + 8 + 0) = 190.
        EXPECT_EQ(letters[0].U16At(8), 5 * (r.men[0] + r.men[1] + r.men[2] + r.men[3]));
        // Each arm has its own weight. For the first row that is 2400 + 300 + 320 + 0 + 1512 =
        // 4532, the four engines alone making up a third of it.
        EXPECT_EQ(a.attackStrength, 120 * r.men[0] + 30 * r.men[1] + 40 * r.men[2] + 45 * r.men[3] + 378 * r.men[4]);
        // The town's guards {2, 1, 0, 0} are the defence.
        EXPECT_EQ(a.defenceStrength, 120u * 2 + 30u);
        EXPECT_EQ(view.started, 1);
        EXPECT_TRUE(TownOf(*s).situation & TownSituation::kSiege);
        EXPECT_TRUE(GuardOf(*s).IsSiegeActive());
        EXPECT_TRUE(GuardOf(*s).IsPrinceArmy());
    }
}

TEST(SiegeArmy, TheLocalPlayersHomeTownOrMayoraltySeesTheSiegeStart) {
    for (bool home : {false, true}) {
        auto s = SiegeWorld();
        s->seat.localMerchant = 0;
        // In the first pass merchant 0 lives in town 0, and no picture may appear; in the second
        // he lives in the besieged town and gets one.
        s->world.GetMerchant(0)->homeTown = home ? kTown : 0;
        SiegeRecorder view;
        Besiege(*s);
        EXPECT_EQ(view.pictures.size(), home ? 1u : 0u);
        if (home) {
            EXPECT_EQ(view.pictures[0], (std::array<int, 2>{21, int(kTown)}));
        }
    }
    auto s = SiegeWorld();
    s->seat.localMerchant = 0;
    TownOf(*s).mayor = 0;
    SiegeRecorder view;
    Besiege(*s);
    EXPECT_EQ(view.pictures.size(), 1u);
}

TEST(SiegeArmy, TheBreachIsThePieceWithFewestGunsAndThePopulationBreaksTies) {
    struct Row {
        const char* what;
        std::vector<Piece> pieces;
        int32_t population;
        uint8_t breach;
        uint32_t guns; // finished guns near it
    };
    constexpr bool other = true;
    // The score of a candidate is 0 for a gate or 1 for a loophole, plus the guns near it, and the
    // lowest wins. The second piece of a tie takes over if the population divides by two, the
    // third if it divides by three. With 5001 and three gates the second fails, being odd, and the
    // third succeeds, as 5001 = 3 x 1667. In the bombard row the scores are 2, 3 and 1 + 2 + 3 =
    // 6, so piece 0 is breached.
    const Row rows[] = {
        {"two gates tie: an even population takes the second", {{55, 50, 100}, {56, 60, 100}, {52, 70, 100}}, 5000, 1, 0},
        {"an odd one keeps the first", {{55, 50, 100}, {56, 60, 100}, {52, 70, 100}}, 5001, 0, 0},
        {"three tie: the third when the population divides by three", {{55, 50, 100}, {56, 60, 100}, {55, 70, 100}}, 5001, 2, 0},
        {"a loophole counts one", {{52, 50, 100}, {53, 60, 100}, {56, 70, 100}}, 5001, 2, 0},
        {"a bombard counts two, a cannon three, built or not",
         {{55, 50, 100}, {50, 50, 98}, {56, 60, 100}, {51, 61, 96, 5}, {52, 70, 100}, {50, 70, 98}, {50, 71, 96, 5}},
         5001, 0, 1},
        {"guns too far away count nothing", {{55, 50, 100}, {50, 55, 98}, {56, 60, 100}, {52, 70, 100}}, 5001, 0, 0},
        {"wall pieces of another ring are no candidates",
         {{55, 40, 100, 0, other}, {55, 50, 100}, {56, 60, 100}, {55, 45, 100, 0, other}, {53, 70, 100}}, 5000, 1, 0},
    };
    for (const Row& r : rows) {
        auto s = SiegeWorld(0, r.pieces);
        TownOf(*s).population = r.population;
        Besiege(*s);
        ASSERT_TRUE(GuardOf(*s).HasArmy()) << r.what;
        const CFuerst& a = ArmyOf(*s);
        EXPECT_EQ(a.breachIndex, r.breach) << r.what;
        // The choice of the breach weighs unfinished guns too, but the army is to fight finished
        // ones alone. The counter and the gun list must agree, whatever the score was.
        EXPECT_EQ(a.Defenders(army::kGuns), r.guns) << r.what;
        EXPECT_EQ(a.guns.size(), r.guns) << r.what;
    }
}

TEST(SiegeArmy, TheTilesAboutTheBreachFollowThePieceKind) {
    // The first and second pairs of rows show that a loophole and a gate turned the same way give
    // the same tiles. The other turning mirrors the passage about x 60: 61 becomes 59 and 63
    // becomes 57. The directions mirror as well, since 224 and 32 add up to 256, a full turn of
    // the byte.
    struct Row {
        uint8_t kind;
        bool innerInside;
        int assembly[2], inner[2], passageA[2], passageB[2];
        uint8_t direction;
        int postA[2];
    };
    // The piece stands at (60, 101): the assembly row 98 is even.
    const Row rows[] = {
        {52, true, {61, 98}, {60, 97}, {61, 101}, {63, 97}, 224, {62, 97}},
        {55, true, {61, 98}, {60, 97}, {61, 101}, {63, 97}, 224, {62, 97}},
        {53, true, {60, 98}, {60, 97}, {59, 101}, {57, 97}, 32, {58, 97}},
        {56, true, {60, 98}, {60, 97}, {59, 101}, {57, 97}, 32, {58, 97}},
        {52, false, {61, 98}, {62, 100}, {60, 98}, {62, 94}, 96, {62, 97}},
        {56, false, {60, 98}, {59, 100}, {61, 98}, {59, 94}, 160, {58, 97}},
    };
    for (const Row& r : rows) {
        auto s = SiegeWorld(0, {{r.kind, 60, 101}, {55, 40, 130, 0, true}, {55, 40, 140, 0, true}});
        // Tile (60, 97) lies inside by default. With its bit cleared the passage is taken the
        // other way, and the direction turns by half of 256: 224 becomes 96, and 32 becomes 160.
        if (!r.innerInside) TownOf(*s).grid.SetCell(60, 97, 0);
        TownOf(*s).population = 5001;
        Besiege(*s);
        ASSERT_TRUE(GuardOf(*s).HasArmy());
        const CFuerst& a = ArmyOf(*s);
        ASSERT_EQ(a.breachIndex, 0) << int(r.kind);
        const std::string row = std::to_string(r.kind) + (r.innerInside ? " inside" : " outside");
        EXPECT_EQ(a.assemblyX, r.assembly[0]) << row;
        EXPECT_EQ(a.assemblyY, r.assembly[1]) << row;
        EXPECT_EQ(a.innerX, r.inner[0]) << row;
        EXPECT_EQ(a.innerY, r.inner[1]) << row;
        EXPECT_EQ(a.passageX[0], r.passageA[0]) << row;
        EXPECT_EQ(a.passageY[0], r.passageA[1]) << row;
        EXPECT_EQ(a.passageX[1], r.passageB[0]) << row;
        EXPECT_EQ(a.passageY[1], r.passageB[1]) << row;
        EXPECT_EQ(a.passageDirection, r.direction) << row;
        EXPECT_EQ(a.wallPostX[0], r.postA[0]) << row;
        EXPECT_EQ(a.wallPostY[0], r.postA[1]) << row;
        // The second post is the wall piece's own tile in every row, whatever its kind or side.
        EXPECT_EQ(a.wallPostX[1], 60) << row;
        EXPECT_EQ(a.wallPostY[1], 101) << row;
    }
}

TEST(SiegeArmy, TheBurnScheduleKeepsItsShareFarthestFirstAndTimesTheMarch) {
    struct Row {
        int outlying;
        int32_t middleClass;
    };
    // The number burnt is the middle class modulo 5, plus a quarter of the outlying buildings,
    // plus one, but no more than there are. Seven buildings and 3 give 3 + 1 + 1 = 5; twelve and 4
    // give 4 + 3 + 1 = 8. Of 130 buildings 100 are considered, and 9 modulo 5 is 4, so 4 + 25 + 1
    // = 30.
    const Row rows[] = {{1, 0}, {7, 3}, {12, 4}, {30, 2}, {130, 9}};
    for (const Row& r : rows) {
        // One candidate of the ring; the others belong to another ring.
        auto s = SiegeWorld(0, kOneCandidate);
        std::vector<std::array<int, 2>> tiles;
        // The steps of 7 and 13 scatter the tiles without a repeat over x 20 to 119 and y 110 to
        // 219: all beyond the walls and still on the 128 x 226 ground.
        for (int i = 0; i < r.outlying; ++i) tiles.push_back({20 + (i * 7) % 100, 110 + (i * 13) % 110});
        Outlying(*s, tiles);
        // A kind-5 building is never burnt.
        Outlying(*s, {{60, 150}}, 5);
        TownOf(*s).citizens[1] = r.middleClass;
        Besiege(*s);
        ASSERT_TRUE(GuardOf(*s).HasArmy());
        const CFuerst& a = ArmyOf(*s);
        const int n = std::min(r.outlying, 100);
        EXPECT_EQ(a.burnCount, std::min(n, r.middleClass % 5 + n / 4 + 1)) << r.outlying;
        EXPECT_EQ(a.burnCursor, 0);
        const CTown& t = TownOf(*s);
        // The same measure as Distance without the root, which keeps the order and spares the
        // rounding, so near ties are judged exactly.
        auto far = [&](uint32_t item) {
            const CTownBuilding& b = t.buildings[item];
            const int dx = a.assemblyX - b.row, dy = a.assemblyY - b.col;
            return 4 * dx * dx + dy * dy;
        };
        for (int k = 1; k < a.burnCount; ++k) {
            // Each entry is compared with the first alone: the march has to begin at the farthest
            // building, while the order of distances among the later ones is left open here.
            EXPECT_GE(far(a.burns[0].building), far(a.burns[k].building)) << r.outlying;
            EXPECT_NE(t.buildings[a.burns[k].building].kind, 5);
            // Each fires later in the march than the one before.
            EXPECT_LT(a.burns[k].fireValue, a.burns[k - 1].fireValue) << r.outlying;
        }
        // The approach is counted down, so a smaller value comes later. The army has to break camp
        // before its first fire, hence the mark lies above the first fire value.
        EXPECT_LT(a.burns[0].fireValue, a.departureMark);
        // Both marches are held between 2304 and 4864 ticks, which is 9 to 19 days of 256 ticks,
        // however short or long the route is.
        for (uint16_t len : {a.approachLength, a.withdrawalLength}) {
            EXPECT_GE(len, 2304);
            EXPECT_LE(len, 4864);
        }
        EXPECT_EQ(a.approachCountdown, a.approachLength);
        EXPECT_EQ(a.holdingLength, 2560);
    }
    // Without outlying buildings the route is the assembly tile's corner
    // distance and the camp's 30: (60, 97) is 154 from (0, 0).
    auto s = SiegeWorld(0, kOneCandidate);
    Besiege(*s);
    const CFuerst& a = ArmyOf(*s);
    ASSERT_EQ(a.assemblyX, 60);
    ASSERT_EQ(a.assemblyY, 97);
    ASSERT_EQ(Distance(60, 97, 0, 0), 154);
    EXPECT_EQ(a.burnCount, 0);
    EXPECT_EQ(a.burnCursor, army::kNoBurnLeft);
    // The route is turned into ticks by 65 / 4, the product taken first: 184 x 65 / 4 = 2990 for
    // the approach and 154 x 65 / 4 = 2502 for the way back, the half dropped. The camp's share is
    // 30 x 2990 / 184 = 487, so the army departs when 2503 ticks are left.
    EXPECT_EQ(a.approachLength, (154 + 30) * 65 / 4);
    EXPECT_EQ(a.withdrawalLength, 154 * 65 / 4);
    EXPECT_EQ(a.departureMark, a.approachLength - 30 * a.approachLength / (154 + 30));
    // A breach by a corner marches the shortest way there and back.
    auto corner = SiegeWorld(0, {{55, 2, 6}, {55, 40, 130, 0, true}, {55, 40, 140, 0, true}});
    Besiege(*corner);
    // So near the corner the route alone would be far too short: even a distance of 10 would give
    // (10 + 30) x 65 / 4 = 650 ticks. Both marches are therefore raised to the lower limit.
    EXPECT_EQ(ArmyOf(*corner).approachLength, 2304);
    EXPECT_EQ(ArmyOf(*corner).withdrawalLength, 2304);
}

TEST(SiegeArmy, TheHoldingLastsByTheRingTheArmyBreaks) {
    for (uint8_t stage : {0, 1, 2}) {
        auto s = SiegeWorld(stage);
        ASSERT_EQ(TownOf(*s).GetWallStage(), stage);
        Besiege(*s);
        ASSERT_TRUE(GuardOf(*s).HasArmy());
        // Ten days of 256 ticks for each ring up to the one broken: 2560, 5120 and 7680.
        EXPECT_EQ(ArmyOf(*s).holdingLength, 2560 * (stage + 1));
        EXPECT_EQ(ArmyOf(*s).ramStrength, army::kFullStrength);
    }
}

TEST(SiegeArmy, ATownWithoutARingIsTakenAtOncePlunderedHalfwayAndLeft) {
    auto s = SiegeWorld(255);
    ASSERT_EQ(TownOf(*s).GetWallStage(), 255);
    const int32_t treasury = TownOf(*s).treasury;
    // Set to nothing so that any gain from the plunder shows in the check further down.
    GuardOf(*s).goodwill = 0;
    Besiege(*s);
    ASSERT_TRUE(GuardOf(*s).HasArmy());
    const CFuerst& a = ArmyOf(*s);
    // With no ring to break there is no approach and no fight: the town is held from the start,
    // with the breach counted as open and no engines brought. The holding is the longest one, 30
    // days.
    EXPECT_EQ(a.holdingCountdown, 7680);
    EXPECT_EQ(a.townTaken, 1);
    EXPECT_EQ(a.breachOpen, 1);
    EXPECT_EQ(a.Attackers(army::kEngines), 0u);
    EXPECT_EQ(GlobalLetters(*s).size(), 1u);
    // The army's own ticks, the world's clock going with them.
    auto tick = [&] {
        ++s->world.tick;
        TickArmy(*s, kTown);
    };
    // The letters are counted before each tick, so the plunder may not come earlier than the
    // 3840th tick, which is half of the 7680.
    for (int t = 1; t <= 3840; ++t) {
        ASSERT_EQ(GlobalLetters(*s).size(), 1u) << t;
        tick();
    }
    const std::vector<CLetter> letters = GlobalLetters(*s);
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].type, 56);
    // 3840 ticks are 15 days of 256, and the letter reports 16: the day on which the siege began
    // counts as well.
    EXPECT_EQ(letters[0].U16At(8), 16) << "days of the siege";
    // The sum is split into two 16-bit halves, the low one at byte 10 and the high one at 12. When
    // nothing was plundered both halves are 0xFFFF.
    EXPECT_EQ(letters[0].U16At(10) | uint32_t{letters[0].U16At(12)} << 16, static_cast<uint32_t>(treasury));
    EXPECT_EQ(TownOf(*s).treasury, 0);
    EXPECT_FALSE(TownOf(*s).situation & TownSituation::kSiege);
    EXPECT_GT(GuardOf(*s).goodwill, 0) << "the prince is pleased";
    for (int t = 3841; t <= 7680; ++t) tick();
    // An army that had no approach has no march home either: when the holding runs out it is given
    // two ticks, and it is removed on the second.
    ASSERT_EQ(ArmyOf(*s).withdrawalCountdown, 2);
    tick();
    EXPECT_TRUE(GuardOf(*s).HasArmy());
    tick();
    EXPECT_FALSE(GuardOf(*s).HasArmy());
}

// One tick of a siege at the wall from the given sides.
TEST(SiegeArmy, ATickAtTheWall) {
    struct Row {
        const char* what;
        std::array<uint32_t, 5> men;
        std::array<uint8_t, 4> guards;
        bool nearlyDown; // the first swordsman of the defence has a point left
        bool open;
        uint8_t breach; // candidate: 0 a gate, 1 a loophole
        int32_t pitch;
        uint8_t fraction;
        // After the tick:
        uint32_t swordsmen; // the army's counter
        int32_t pitchLeft;
        uint8_t fractionLeft;
        std::array<uint8_t, 4> guardsLeft;
        bool openAfter, taken, beaten;
    };
    constexpr uint32_t k10 = (10u << 16) | 0xFFFF;
    // A guard of the second kind takes 24 points from the swordsmen, or 68 when he pours pitch; a
    // guard of the first kind takes 68. A pour uses 40 parts of a unit of 256, counted upward in
    // the fraction. From 100 with no stock, three pours reach 220 and a fourth would pass 255, so
    // two men strike for 24. From 255 with stock, five pours make 455, which opens one unit and
    // leaves 199.
    const Row rows[] = {
        {"no pitch and a full fraction: no pour, no gate value", {10, 0, 0, 0, 0}, {0, 5, 0, 0}, false, false, 1, 0, 255,
         k10 - 5 * 24, 0, 255, {0, 5, 0, 0}, false, false, false},
        {"a fraction carried pours the rest of its unit", {10, 0, 0, 0, 0}, {0, 5, 0, 0}, false, false, 0, 0, 100,
         k10 - (2 * 24 + 3 * 68), 0, 220, {0, 5, 0, 0}, false, false, false},
        {"pitch in stock pours on every swordsman faced", {10, 0, 0, 0, 0}, {0, 5, 0, 0}, false, false, 0, 1000, 255,
         k10 - 5 * 68, 999, 199, {0, 5, 0, 0}, false, false, false},
        {"the town loses one soldier a kind", {20, 0, 0, 0, 0}, {3, 0, 0, 0}, true, true, 0, 0, 255,
         ((20u << 16) | 0xFFFF) - 3 * 68, 0, 255, {2, 0, 0, 0}, true, true, false},
        {"swordsmen alone, stronger, sally", {3, 0, 0, 0, 0}, {5, 0, 0, 0}, false, false, 0, 0, 255,
         (3u << 16) | 0xFFFF, 0, 255, {5, 0, 0, 0}, true, false, false},
        {"more than twice the defence storms the open breach", {20, 0, 0, 0, 0}, {2, 0, 0, 0}, false, true, 0, 0, 255,
         ((20u << 16) | 0xFFFF) - 2 * 68, 0, 255, {2, 0, 0, 0}, true, true, false},
        {"exactly twice does not", {8, 0, 0, 0, 0}, {4, 0, 0, 0}, false, true, 0, 0, 255,
         ((8u << 16) | 0xFFFF) - 4 * 68, 0, 255, {4, 0, 0, 0}, true, false, false},
        {"a third of the defence is beaten", {3, 0, 0, 0, 0}, {10, 0, 0, 0}, false, false, 0, 0, 255,
         (3u << 16) | 0xFFFF, 0, 255, {10, 0, 0, 0}, true, false, true},
        {"no swordsmen left in the open town", {5, 0, 0, 0, 0}, {0, 2, 0, 0}, false, true, 0, 0, 255,
         ((5u << 16) | 0xFFFF) - 2 * 24, 0, 255, {0, 2, 0, 0}, true, true, false},
    };
    for (const Row& r : rows) {
        auto s = SiegeWorld(0, {{55, 50, 100}, {52, 60, 100}, {56, 70, 100}});
        Besiege(*s);
        ASSERT_TRUE(GuardOf(*s).HasArmy());
        CFuerst& a = ArmyOf(*s);
        CTown& t = TownOf(*s);
        a.breachIndex = r.breach;
        // Must follow the change of breachIndex, because the tiles and the kind of the breach are
        // worked out from it. Without this call the army would fight at the piece it chose itself
        // when the siege began.
        SetupBreach(t, a);
        // These two lines put the army at the wall with nothing left to burn, so the single tick
        // below goes to the fight.
        a.approachCountdown = 0;
        a.burnCursor = army::kNoBurnLeft;
        for (int i = 0; i < 5; ++i) a.attackers[i] = (r.men[i] << 16) | 0xFFFF;
        t.guards = r.guards;
        // With a zero counter no points are left to take the tick's blows, so the town loses a man
        // and its guards go from 3 to 2. All three still strike in that tick, which is why the
        // army loses 3 x 68.
        if (r.nearlyDown) a.defenders[0] = 0;
        a.breachOpen = r.open;
        t.stock[kPitch] = r.pitch;
        a.pitchFraction = r.fraction;
        TickArmy(*s, kTown);
        ASSERT_TRUE(GuardOf(*s).HasArmy()) << r.what;
        EXPECT_EQ(a.attackers[0], r.swordsmen) << r.what;
        EXPECT_EQ(t.stock[kPitch], r.pitchLeft) << r.what;
        EXPECT_EQ(a.pitchFraction, r.fractionLeft) << r.what;
        EXPECT_EQ(t.guards, r.guardsLeft) << r.what;
        EXPECT_EQ(a.breachOpen != 0, r.openAfter) << r.what;
        // The breach is stormed when the army has more than twice the defence. Swordsmen weigh 120
        // on either side: 20 against 2 is 2400 to 240 and storms, while 8 against 4 is 960 to 480,
        // exactly twice, and does not. At the other end, 3 against 10 is 360 to 1200, less than a
        // third, and the army is beaten.
        EXPECT_EQ(a.townTaken != 0, r.taken) << r.what;
        EXPECT_EQ(a.holdingCountdown, r.taken ? a.holdingLength : 0) << r.what;
        EXPECT_EQ(a.withdrawalCountdown, r.beaten ? 2 * a.withdrawalLength : 0) << r.what;
        EXPECT_EQ(a.ramStrength, army::kFullStrength) << r.what << ": no pitch fell on the ram";
    }
}

TEST(SiegeArmy, ALoopholeOverTheRamPoursWhileThePitchLasts) {
    auto s = SiegeWorld();
    Besiege(*s);
    CFuerst& a = ArmyOf(*s);
    CTown& t = TownOf(*s);
    a.breachIndex = 1;
    SetupBreach(t, a);
    a.approachCountdown = 0;
    t.guards = {0, 5, 0, 0};
    a.attackers = {(10u << 16) | 0xFFFF, 0, 0, 0, 0};
    t.stock[kPitch] = 0;
    TickArmy(*s, kTown);
    EXPECT_EQ(a.ramStrength, army::kFullStrength) << "no pitch, nothing on the ram";
    // The defence would spend 5 pours on the swordsmen and 400 on the ram.
    EXPECT_EQ(GuardOf(*s).GetArmyStrength(), 5 * 40 + 400);
    t.stock[kPitch] = 10;
    TickArmy(*s, kTown);
    EXPECT_EQ(a.ramStrength, army::kFullStrength - 27);
    // The five pours of 40 and the 400 on the ram make 600 parts. Added to the 255 already used
    // they come to 855, and 855 / 256 = 3 units, so 7 of the 10 remain.
    EXPECT_EQ(t.stock[kPitch], 10 - (255 + 600) / 256);
}

TEST(SiegeArmy, ABeatenArmyIsPursuedThroughTheGateForHalfItsWithdrawal) {
    auto s = SiegeWorld();
    Besiege(*s);
    CFuerst& a = ArmyOf(*s);
    CTown& t = TownOf(*s);
    a.approachCountdown = 0;
    a.burnCursor = army::kNoBurnLeft;
    a.attackers = {(3u << 16) | 0xFFFF, 0, 0, 0, 0};
    t.guards = {10, 0, 0, 0};
    const auto satisfaction = t.satisfaction;
    GuardOf(*s).goodwill = 0;
    TickArmy(*s, kTown);
    const uint16_t length = a.withdrawalLength;
    ASSERT_EQ(a.withdrawalCountdown, 2 * length);
    // The town is free of the siege in the very tick the army is beaten, although the army stays
    // on the map for its whole way home.
    EXPECT_FALSE(t.situation & TownSituation::kSiege);
    for (size_t i = 0; i < satisfaction.size(); ++i) EXPECT_EQ(t.satisfaction[i], satisfaction[i] + 20);
    EXPECT_EQ(GuardOf(*s).goodwill, 8191);
    const std::vector<CLetter> letters = GlobalLetters(*s);
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].type, 56);
    EXPECT_EQ(letters[0].U16At(10), 0xFFFF);
    EXPECT_EQ(letters[0].U16At(12), 0xFFFF);

    const uint32_t before = a.attackers[0];
    TickArmy(*s, kTown);
    EXPECT_EQ(a.attackers[0], before - 68 * 10) << "the town's swordsmen strike through the gate";
    // The pursuit began with the tick above, so this loop brings it to length - 1 ticks. The siege
    // must still be active there and end with the next tick, exactly halfway through the
    // withdrawal.
    for (uint32_t tick = 2; tick < length; ++tick) TickArmy(*s, kTown);
    EXPECT_TRUE(GuardOf(*s).IsSiegeActive());
    TickArmy(*s, kTown);
    EXPECT_FALSE(GuardOf(*s).IsSiegeActive());
    // The second half is the march away. The counter starts again at one full length and the army
    // is removed when it is used up, not a tick earlier.
    EXPECT_EQ(GuardOf(*s).GetArmyLeaveCounter(0), length);
    for (uint32_t tick = 1; tick < length; ++tick) TickArmy(*s, kTown);
    EXPECT_TRUE(GuardOf(*s).HasArmy());
    TickArmy(*s, kTown);
    EXPECT_FALSE(GuardOf(*s).HasArmy()) << "gone after twice its withdrawal";
}

TEST(SiegeArmy, TheTownsAnswersRansomSurrenderAndTheOpenedGate) {
    {
        auto s = SiegeWorld(0, kOneCandidate);
        Outlying(*s, {{60, 130}, {62, 140}, {64, 150}, {66, 160}});
        TownOf(*s).citizens[1] = 3;
        Besiege(*s);
        CFuerst& a = ArmyOf(*s);
        ASSERT_GE(a.burnCount, 2);
        // As if the first building had been burnt already. The cursor is also the number of fires
        // so far, and the report has to give that number rather than the planned one.
        a.burnCursor = 1;
        PayRansom(*s, kTown, 100);
        EXPECT_EQ(a.withdrawalCountdown, 2 * a.withdrawalLength);
        EXPECT_EQ(a.approachCountdown, 0);
        EXPECT_EQ(a.breachOpen, 1);
        const std::vector<CLetter> letters = GlobalLetters(*s);
        ASSERT_EQ(letters.size(), 2u);
        EXPECT_EQ(letters[0].type, 56);
        EXPECT_EQ(letters[0].U16At(10), 0xFFFF);
        EXPECT_EQ(letters[0].U16At(14), 1) << "one building burnt";
    }
    {
        auto s = SiegeWorld(0, kOneCandidate);
        Outlying(*s, {{60, 130}, {62, 140}, {64, 150}, {66, 160}});
        TownOf(*s).citizens[1] = 3;
        Besiege(*s);
        CFuerst& a = ArmyOf(*s);
        a.burnCursor = 1;
        SurrenderTown(*s, kTown);
        // The schedule is cut down to what was burnt, so the fires still planned are dropped and a
        // later report counts the one real fire.
        EXPECT_EQ(a.burnCount, 1);
        EXPECT_EQ(a.burnCursor, army::kNoBurnLeft);
        EXPECT_EQ(a.holdingCountdown, a.holdingLength);
        EXPECT_EQ(a.townTaken, 1);
        const uint16_t holding = a.holdingCountdown;
        // A second surrender must not wind the holding up again, or repeating it would keep the
        // army in the town.
        SurrenderTown(*s, kTown);
        EXPECT_EQ(a.holdingCountdown, holding);
    }
    {
        auto s = SiegeWorld();
        Besiege(*s);
        CFuerst& a = ArmyOf(*s);
        OpenGate(*s, kTown);
        EXPECT_EQ(a.breachOpen, 0) << "not while the army approaches";
        a.approachCountdown = 0;
        OpenGate(*s, kTown);
        EXPECT_EQ(a.breachOpen, 1);
    }
}

TEST(SiegeArmy, TheRansomDemandCountsTheTownsHeadsAndTurnsWithTheArmy) {
    struct Row {
        int32_t population;
        uint32_t strength, town;
        int64_t demand;
    };
    // The demand is 10 crowns a head, plus the strength times the town's number plus one, modulo 5
    // crowns a head. Heads are held between 1 and 10,000, which keeps the divisor above zero. In
    // the last row the product passes 32 bits, so it has to be reckoned in 64: the remainder is
    // 10,225 and the demand 110,225.
    const Row rows[] = {
        {3000, 100, 4, 30'500},     // 30,000 + 500 mod 15,000
        {3000, 6001, 4, 30'005},    // 30,005 mod 15,000 = 5
        {25'000, 100, 4, 100'500},  // heads counted up to 10,000
        {0, 7, 0, 12},              // an empty town counts one head: 10 + 7 mod 5
        {-5, 0, 0, 10},
        {10'000, 0xFFFFFFFF, 254, 100'000 + (int64_t{0xFFFFFFFF} * 255) % 50'000},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RansomDemand(r.population, r.strength, r.town), r.demand) << r.population << " " << r.strength;
}

// The mayor's answers as a peer sends them: only he speaks, a ransom must
// meet the demand within the treasury, one more round only while the army
// has not been asked yet. A refused answer changes nothing anywhere.
TEST(SiegeArmy, OnlyTheMayorsAnswerThatMeetsTheDemandIsCarriedOut) {
    constexpr int32_t kMayorSlot = 1, kOtherSlot = 2;
    constexpr uint16_t kMayor = 1;
    const auto besieged = [] {
        auto s = SiegeWorld();
        // Slots without a merchant are marked as such first, so in the table only slots 1 and 2
        // speak for someone.
        s->slotMerchant.fill(kNoSlotMerchant);
        s->slotMerchant[kMayorSlot] = kMayor;
        s->slotMerchant[kOtherSlot] = kOfficeOwner;
        TownOf(*s).mayor = kMayor;
        TownOf(*s).population = 3000;
        TownOf(*s).treasury = 40'000;
        Besiege(*s);
        // Set after the siege has begun, because the start reckons its own strength. With 100 the
        // demand is 30,000 + 300 and stays within the treasury of 40,000, which leaves room for
        // offers that are too low or too high.
        ArmyOf(*s).attackStrength = 100;
        return s;
    };
    ASSERT_EQ(RansomDemand(*besieged(), kTown), 30'000 + (100 * (kTown + 1)) % 15'000);
    const int32_t demand = static_cast<int32_t>(RansomDemand(*besieged(), kTown));
    const auto town = static_cast<uint8_t>(kTown);
    struct Row {
        const char* what;
        cmd::AnswerSiege answer;
        int32_t slot;
        uint8_t stance;
        bool accepted;
    };
    // After the sum and the town the answer's fields are one more round, the talks ended, the
    // surrender and the attack. Another round is accepted at stance 2 but not at 1 or 0. The sum
    // is checked against both ends: one crown below the demand and one above the treasury are
    // refused.
    const Row rows[] = {
        {"the demand", {demand, town}, kMayorSlot, 2, true},
        {"one crown short", {demand - 1, town}, kMayorSlot, 2, false},
        {"beyond the treasury", {40'001, town}, kMayorSlot, 2, false},
        {"from another merchant", {demand, town}, kOtherSlot, 2, false},
        {"one more round at 2", {0, town, 1}, kMayorSlot, 2, true},
        {"one more round at 1", {0, town, 1}, kMayorSlot, 1, false},
        {"one more round at 0", {0, town, 1}, kMayorSlot, 0, false},
        {"the talks ended", {0, town, 0, 1}, kMayorSlot, 1, true},
        {"the surrender", {0, town, 0, 0, 1}, kMayorSlot, 0, true},
        {"the attack", {0, town, 0, 0, 0, 1}, kMayorSlot, 0, true},
        {"a surrender from another", {0, town, 0, 0, 1}, kOtherSlot, 0, false},
    };
    for (const Row& r : rows) {
        // A fresh siege for each row, since an accepted answer changes the army and would spoil
        // the next row.
        auto s = besieged();
        GuardOf(*s).stance = r.stance;
        EXPECT_EQ(RunCommandFrom(*s, ToCommand(r.answer), r.slot), r.accepted) << r.what;
    }
    // The ransom paid sends the army off.
    auto s = besieged();
    ASSERT_TRUE(RunCommandFrom(*s, ToCommand(cmd::AnswerSiege{demand, town}), kMayorSlot));
    EXPECT_EQ(TownOf(*s).situation & TownSituation::kSiege, 0u);
    EXPECT_NE(ArmyOf(*s).withdrawalCountdown, 0);
}

// A prince's siege of a town with outlying offices, played day by day until
// the army has gone.
std::unique_ptr<CGameState> PlayedSiegeWorld() {
    auto s = SiegeWorld(0, kOneCandidate);
    Outlying(*s, {{40, 130}, {70, 150}, {20, 200}, {90, 120}, {100, 180}});
    TownOf(*s).population = 5000;
    TownOf(*s).citizens[1] = 2;
    return s;
}

// Plays one day and then runs the commands it produced. The outbox is emptied by the swap before
// any of them runs, so what they queue in turn waits for the next day. Commands with an id from
// kLoadMissions on are dropped. The result tells whether the army is still there, so it can drive
// a loop.
bool PlayDay(CGameState& s) {
    AdvanceTime(s, s.world.tick + kTicksPerDay);
    std::vector<CGameCommand> commands;
    commands.swap(s.outbox);
    for (CGameCommand c : commands) {
        c.sender = 0;
        if (c.id < kLoadMissions) ExecuteCommand(s, c);
    }
    return GuardOf(s).HasArmy();
}

TEST(SiegeArmy, ASiegeFromItsStartToItsEndIsOneGameEveryRunAndAfterALoad) {
    std::vector<Notice> notices[2];
    uint64_t finals[2] = {};
    for (int run = 0; run < 2; ++run) {
        auto s = PlayedSiegeWorld();
        SiegeRecorder view;
        Besiege(*s);
        ASSERT_TRUE(GuardOf(*s).HasArmy());
        // A copy, not a reference: the schedule is compared after the last day, when the guard no
        // longer has an army.
        const CFuerst a = ArmyOf(*s);
        int days = 0;
        while (PlayDay(*s)) ASSERT_LT(++days, 150);
        notices[run] = view.notices;
        finals[run] = HashState(*s);

        if (run == 1) continue;
        // The notices in the siege's order: the camp, each building to burn,
        // the breach, its opening, the town taken, plundered and left.
        std::vector<Notice> expected = {{SiegeTarget::kNone, 0, true}};
        for (int k = 0; k < a.burnCount; ++k) expected.push_back({SiegeTarget::kBurn, a.burns[k].building, true});
        // Two equal notices in a row are meant: the first comes when the army turns to the breach,
        // the second when the breach opens.
        expected.push_back({SiegeTarget::kPassage, 0, true});
        expected.push_back({SiegeTarget::kPassage, 0, true});
        expected.push_back({SiegeTarget::kAssembly, 0, true});
        expected.push_back({SiegeTarget::kGathering, 0, true});
        expected.push_back({SiegeTarget::kEntry, 0, true});
        expected.push_back({SiegeTarget::kGathering, 0, false});
        ASSERT_GE(a.burnCount, 2);
        EXPECT_EQ(view.notices, expected);
        EXPECT_EQ(view.started, 1);
        EXPECT_GT(view.ticks, 4000);
        // Every building on the schedule was set on fire.
        EXPECT_EQ(GlobalLetters(*s).front().U16At(14), a.burnCount);
    }
    EXPECT_EQ(finals[0], finals[1]);
    EXPECT_EQ(notices[0], notices[1]);

    // Saved halfway through the approach, loaded and played on: the same game.
    auto s = PlayedSiegeWorld();
    Besiege(*s);
    // Five days are 1280 ticks, less than the shortest approach of 2304, so the save falls within
    // the march, before the breach.
    for (int d = 0; d < 5; ++d) PlayDay(*s);
    ASSERT_GT(ArmyOf(*s).approachCountdown, 0);
    auto loaded = ReloadedGame(*s);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(GuardOf(*loaded).HasArmy());
    EXPECT_EQ(ArmyOf(*loaded).wallCursors, ArmyOf(*s).wallCursors);
    EXPECT_EQ(ArmyOf(*loaded).assemblyX, ArmyOf(*s).assemblyX);
    while (PlayDay(*s)) {}
    while (PlayDay(*loaded)) {}
    EXPECT_TRUE(SavedGameImage(*loaded) == SavedGameImage(*s));
    EXPECT_EQ(HashState(*s), finals[0]) << "a save takes nothing from the game";
}

TEST(SiegeArmy, ABreachSavedOpenIsClosedByTheLoadAndOpensAtTheNextBlow) {
    auto s = SiegeWorld();
    Besiege(*s);
    CFuerst& a = ArmyOf(*s);
    a.approachCountdown = 0;
    a.burnCursor = army::kNoBurnLeft;
    // Little enough for the ram to bring down in a single tick. The 25 guards weigh 3000 and keep
    // the army from storming at once, since a town already taken would not show the case tested
    // here.
    a.breachStrength = 20;
    TownOf(*s).guards = {25, 0, 0, 0};
    TickArmy(*s, kTown);
    ASSERT_EQ(a.breachOpen, 1);
    ASSERT_EQ(a.townTaken, 0);
    ASSERT_EQ(a.breachStrength, 0u);

    const std::vector<uint8_t> image = SavedGameImage(*s);
    auto loaded = std::make_unique<CGameState>();
    loaded->names = s->names;
    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    CFuerst& back = ArmyOf(*loaded);
    // The open flag does not survive a load, but the breach's strength of 0 does. The next tick at
    // the wall finds nothing left to break and opens it again, so the loaded game loses no
    // progress.
    EXPECT_EQ(back.breachOpen, 0);
    EXPECT_EQ(back.breachStrength, 0u);
    EXPECT_EQ(back.breachKind, a.breachKind);
    TickArmy(*loaded, kTown);
    EXPECT_EQ(back.breachOpen, 1) << "the ram's next blow opens it again";
}

TEST(SiegeArmy, ALoadedGunCountIsOnlyWhatStandsNearTheBreach) {
    auto s = SiegeWorld(0, {{55, 50, 100}, {50, 50, 98}, {51, 51, 96}, {56, 60, 100}, {52, 70, 100}});
    TownOf(*s).population = 5001;
    Besiege(*s);
    CFuerst& a = ArmyOf(*s);
    ASSERT_EQ(a.breachIndex, 1);
    // Saved with a gun count no town has, at the piece the guns stand by.
    a.breachIndex = 0;
    // The restore has to take the guns from the town and not from the save: the false count of
    // 60,000 and the emptied list both come back as the bombard and the cannon that stand by piece
    // 0.
    CFuerst::SetSoldiers(a.defenders[army::kGuns], 60000);
    a.guns.clear();
    RestoreLoadedArmy(*s, a);
    EXPECT_EQ(a.guns.size(), 2u);
    EXPECT_EQ(a.Defenders(army::kGuns), 2u);
    EXPECT_EQ(a.targetedGun, 0) << "the bombard is under fire";
}

// An army's block as a save of `version` wrote it: 50 ticks of approach
// left, a breach saved open, a burn schedule of 3 with 1 burnt.
std::vector<uint8_t> OldArmyBlock(uint32_t version) {
    ByteWriter w;
    w.U32(0x9000);
    w.U32(0x8000);
    w.U32(3000);
    w.U32(400);
    // Up to version 86 the army's block carried the tick of the last plunder itself. From 87 on it
    // stands in the guard's record, and the two use different days, 5 and 6, so that a value read
    // from the wrong place shows.
    if (version < 87) w.U32(5 * kTicksPerDay);
    w.U32(1000);
    for (uint16_t v : {50, 3000, 0, 2560, 0, 2500, 2900}) w.U16(v);
    w.U8(1);
    w.U8(1);
    if (version >= 75) w.U8(4);
    // Version 86 alone has the goodwill and the stance inside the army's block; before it they
    // take defaults, after it they come from the guard's record.
    if (version == 86) {
        w.U16(0x1234);
        w.U8(1);
    }
    if (version >= 86) w.U8(0);
    if (version >= 96) w.U8(7);
    // Attackers and defenders alternate, arm by arm. The numbers run against each other, 10 down
    // to 6 and 0 up to 4, so a reader that mixes up the sides or the arms fails.
    for (uint32_t i = 0; i < 5; ++i) {
        w.U32((10 - i) << 16 | 0xFFFF);
        w.U32(i << 16 | 0xFFFF);
    }
    w.U8(3);
    w.U8(1);
    // Entries already burnt are not written: with a count of 3 and a cursor of 1 the block holds
    // entries 1 and 2, and entry 0 loads as a default one.
    for (uint32_t k = 1; k < 3; ++k) {
        w.U32(1000 - k);
        w.U32(k);
    }
    return w.Take();
}

// A guard's record of a version from 87 on: no requests, no contracts.
std::vector<uint8_t> GuardRecordWithArmy(uint32_t version, uint8_t town) {
    ByteWriter w;
    w.U32(6 * kTicksPerDay);
    w.U8(town);
    w.U16(0x2222);
    w.U8(0);
    w.U8(12);
    for (int i = 0; i < 4; ++i) {
        w.U8(255);
        w.U8(0);
    }
    w.U8(0);
    w.U8(0);
    // The byte that says an army follows. It is the 20th of the record, so the army's block starts
    // at offset 20, on which the offsets of the damage test rest.
    w.U8(1);
    const std::vector<uint8_t> army = OldArmyBlock(version);
    std::vector<uint8_t> out = w.Take();
    out.insert(out.end(), army.begin(), army.end());
    return out;
}

TEST(SiegeArmy, OldSavesLoadTheArmyWithTheirDefaults) {
    struct Row {
        uint32_t version;
        uint8_t campSize, prince, fraction, stance;
        uint16_t goodwill;
        uint32_t lastPlunder;
    };
    const Row rows[] = {
        {74, 2, 1, 255, 2, 0x3FFF, 5 * kTicksPerDay},
        {85, 4, 1, 255, 2, 0x3FFF, 5 * kTicksPerDay},
        {86, 4, 0, 255, 1, 0x1234, 5 * kTicksPerDay},
        {95, 4, 0, 255, 0, 0x2222, 6 * kTicksPerDay},
        {kSaveVersion, 4, 0, 7, 0, 0x2222, 6 * kTicksPerDay},
    };
    for (const Row& r : rows) {
        // Before version 87 the army's block stands without a guard's record. It names no town, so
        // the guard's own number, set below, is what the army has to take over.
        const std::vector<uint8_t> bytes = r.version < 87 ? OldArmyBlock(r.version) : GuardRecordWithArmy(r.version, 3);
        CTownGuard g;
        g.town = 3;
        ByteReader br(bytes);
        std::string error;
        ASSERT_TRUE(g.Load(br, r.version, &error)) << r.version << ": " << error;
        // Every byte must be used up. A field read in a version that lacks it, or skipped in one
        // that has it, would leave bytes over or run short.
        EXPECT_EQ(br.Remaining(), 0u) << r.version;
        ASSERT_TRUE(g.HasArmy()) << r.version;
        const CFuerst& a = *g.army;
        EXPECT_EQ(a.town, 3);
        EXPECT_EQ(a.campSize, r.campSize) << r.version;
        EXPECT_EQ(a.princeArmy, r.prince) << r.version;
        EXPECT_EQ(a.pitchFraction, r.fraction) << r.version;
        EXPECT_EQ(g.goodwill, r.goodwill) << r.version;
        EXPECT_EQ(g.stance, r.stance) << r.version;
        EXPECT_EQ(g.lastPlunder, r.lastPlunder) << r.version;
        EXPECT_EQ(a.approachCountdown, 50) << r.version;
        EXPECT_EQ(a.startDay, 1000u) << r.version;
        EXPECT_EQ(a.Attackers(0), 10u) << r.version;
        EXPECT_EQ(a.Defenders(4), 4u) << r.version;
        EXPECT_EQ(a.burns[1], (CBurnEntry{999, 1})) << r.version;
        EXPECT_EQ(a.burns[2], (CBurnEntry{998, 2})) << r.version;
        EXPECT_EQ(a.burns[0], CBurnEntry{}) << r.version;
        if (r.version == kSaveVersion) {
            // The record of today saves the bytes it was read from.
            ByteWriter again;
            g.Save(again);
            EXPECT_EQ(again.Data(), bytes);
            EXPECT_EQ(g.GetSaveSize(), bytes.size());
        }
    }
}

TEST(SiegeArmy, ADamagedArmyFailsTheLoadAndLeavesTheGuardAsItWas) {
    const std::vector<uint8_t> good = GuardRecordWithArmy(kSaveVersion, 3);
    constexpr size_t kArmy = 20;
    struct Damage {
        const char* what;
        std::vector<std::array<size_t, 2>> bytes; // offset, value
        size_t cut = 0;                           // bytes cut from the end
    };
    // Offsets 79 and 80 of the block are the burn count and the cursor, 35 is the breach index. A
    // count of 100 with a cursor of 0 is within the limits but calls for 100 entries of 8 bytes
    // where two are present.
    const Damage damages[] = {
        {"more burn entries than the schedule holds", {{kArmy + 79, 101}}},
        {"a burn cursor past its count", {{kArmy + 80, 5}}},
        {"a burn cursor at its count", {{kArmy + 80, 3}}},
        {"burn entries past the end", {{kArmy + 79, 100}, {kArmy + 80, 0}}},
        {"a breach index past the three candidates", {{kArmy + 35, 3}}},
        {"an army byte neither 0 nor 1", {{kArmy - 1, 2}}},
        {"an army block cut short", {}, 30},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        for (const auto& [at, value] : d.bytes) bad[at] = static_cast<uint8_t>(value);
        bad.resize(bad.size() - d.cut);
        CTownGuard g;
        g.town = 3;
        g.goodwill = 77;
        const CTownGuard before = g;
        ByteReader br(bad);
        std::string error;
        EXPECT_FALSE(g.Load(br, kSaveVersion, &error)) << d.what;
        EXPECT_NE(error.find("damaged"), std::string::npos) << d.what << ": " << error;
        // The load has to read everything before it changes the guard. The goodwill of 77 differs
        // from the record's 0x2222, so a half-finished load would show here.
        EXPECT_EQ(g, before) << d.what;
    }
    // A burn schedule of 100 is whole.
    std::vector<uint8_t> full = good;
    full[kArmy + 79] = 100;
    // With 98 of the 100 burnt, two entries remain to be read, just the two the block holds, so
    // the largest schedule loads without adding bytes.
    full[kArmy + 80] = 98;
    CTownGuard g;
    g.town = 3;
    ByteReader br(full);
    EXPECT_TRUE(g.Load(br, kSaveVersion));
}

} // namespace
