// The animals of the town view on a real view's map: how far they get per
// direction, how they turn where the way is blocked, how the walking
// animals change between walking, resting and running, and when birds,
// fish and rats go; files whose parameter record is cut short are refused.
#include "creatures/Animals.h"

#include "creatures/CreatureClasses.h"
#include "creatures/SingleAnim.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using datagen::LcrSequence;

constexpr uint32_t kNoPrint = 0xFFFF;

// A walking animal's record: a counter of `base` (no spread), no prints.
std::vector<uint32_t> WalkerRecord(uint32_t base) {
    // Word 0 is the counter's base, word 1 its spread and word 3 the distance of the feet in
    // pixels, as the test of the prints uses it. The sixteen words after these four are left to
    // the resize, which fills them with kNoPrint.
    std::vector<uint32_t> r = {base, 0, 0, 4};
    r.resize(20, kNoPrint);
    return r;
}

// Walking, resting, running and the four transitions, as the generated
// animals lay them out.
const std::vector<LcrSequence> kWalkOnly = {{0, 3, 2}};
// An entry gives a sequence's first frame, its last frame and its number: frames 0 to 3 walk as
// number 2, frames 6 and 7 rest as 3, frames 10 to 13 run as 11.
const std::vector<LcrSequence> kPhases = {{0, 3, 2}, {6, 7, 3}, {10, 13, 11}};
// The figures use the transitions with 0x80 added to the number in the file: 5 becomes 0x85 (133),
// 7 becomes 0x87, 9 becomes 0x89, 10 becomes 0x8A and 14 becomes 142.
const std::vector<LcrSequence> kPhasesAndTransitions = {{0, 3, 2},   {6, 7, 3},   {10, 13, 11}, {4, 5, 5},
                                                        {8, 9, 7},   {14, 15, 9}, {16, 17, 10}, {18, 21, 14}};

// Variants belong to the classes, not to the fixture: a test loads a file through a prototype of
// its own and then places other figures of that class, which find the variant in the shared list.
// What a test loads would outlive it if TearDown did not release the lists; a test that fills the
// list of a class not named there has to release it itself.
class AnimalsTest : public test::GroundFiguresTest {
protected:
    void SetUp() override {
        test::GroundFiguresTest::SetUp();
        textures.available.push_back("animal.tga");
        textures.available.push_back("animal_shadow.tga");
        RegisterCreatureClasses();
        slope = g_IsoSlope;
        g_IsoSlope = 22.0f / 34.0f;
    }
    void TearDown() override {
        // The view goes first, so that no placed figure is left which refers to a variant when the
        // lists are emptied below.
        view.Reset();
        for (CCreatureVarsList* list : {&CBird::Variants(), &CWaldtier::Variants(), &CStadttier::Variants(),
                                        &CPestratte::Variants(), &CFisch::Variants()})
            list->Release();
        g_IsoSlope = slope;
        test::GroundFiguresTest::TearDown();
    }
    // Loads a class's variant as the view loads a creature file.
    bool LoadVariant(CAnimal& prototype, const datagen::LcrFile& file, const std::string& name = "animal.lcr") {
        const size_t before = prototype.GetVariantList()->Count();
        // The file is loaded straight into a new entry of the list, so a refused one has to be
        // taken out again; otherwise a figure placed later would find a variant without
        // directions.
        CCreatureVars& vars = prototype.GetVariantList()->Add();
        const bool ok = vars.Load(datagen::WriteLcr(file), name, 0, prototype, textures.Source());
        if (!ok && vars.directionCount == 0) prototype.GetVariantList()->DropLast();
        return ok && prototype.GetVariantList()->Count() > before;
    }
    // The cast yields null when no figure was made or one of another class, so callers check the
    // result first. What param means depends on the class: 1 and 2 pick variants 0 and 1 of a town
    // animal, while a bird takes it as its height, 0 meaning that it draws one.
    template <class T>
    T* Place(const IsoTile& t, uint8_t direction, uint32_t param = 0) {
        return dynamic_cast<T*>(PlaceAt(t, T::kTypeCode, direction, param));
    }
    // Compares addresses without touching *c, so it may be asked about a figure that has already
    // been deleted. The slot has to be read beforehand, while the figure still exists.
    bool Alive(const CCreature* c, uint16_t slot) { return view.GetCreatures().GetAt(slot) == c; }
    float slope = 0;
};

// --- Movement ---------------------------------------------------------------------------------

TEST(AnimalStep, EachCompassDirectionHasItsStepWithFlattenedYAndShortDiagonals) {
    // Speed 100 for 625 ms: v = 409600 (6.25 pixels), m = v * 181 / 256.
    const int32_t v = 409600, m = 289600;
    // Headings run clockwise in 256 parts, with 0 upward and y growing downward. For 32 the
    // shortened m goes into both axes and y is then flattened: dx = 289600, dy = -22 * 289600 / 34
    // = -187388, truncated toward zero. Opposite headings therefore give steps of equal size.
    const struct {
        uint8_t direction;
        int32_t dx, dy;
    } cases[] = {{0, 0, -22 * v / 34},   {32, m, -22 * m / 34}, {64, v, 0},        {96, m, 22 * m / 34},
                 {128, 0, 22 * v / 34},  {160, -m, 22 * m / 34}, {192, -v, 0},     {224, -m, -22 * m / 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.direction));
        const AnimalStep s = AnimalStepAlong(c.direction, 100, 625, 22, 34);
        EXPECT_EQ(s.dx, c.dx);
        EXPECT_EQ(s.dy, c.dy);
    }
    // Birds flatten by the view's tile aspect instead.
    EXPECT_EQ(AnimalStepAlong(128, 100, 625, 1, 2).dy, v / 2);
    // A whole second at the highest class speed stays inside 32 bits.
    EXPECT_EQ(AnimalStepAlong(64, 5000, 1000, 22, 34).dx, int32_t(int64_t(5000) * 1000 * 4096 / 625));
}

TEST_F(AnimalsTest, ARunningAnimalCoversThreeTimesItsWalkingDistance) {
    CStadttier prototype;
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(17, WalkerRecord(1000), kPhases)));
    Fill(kStreetGround, true);
    CStadttier* dog = Place<CStadttier>({8, 20}, 64);
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->GetSequence(), CStadttier::kWalk);
    EXPECT_EQ(dog->GetWanted(), CStadttier::kWalk);
    // A counter range of 0 gives the base.
    EXPECT_EQ(dog->GetCounter(), 1000);
    int32_t x0 = dog->x;
    Step(100);
    const int32_t walked = dog->x - x0;
    // 100 * 100 * 4096 / 625 = 65536, exactly one pixel in 16.16 fixed point; nothing is rounded,
    // so the threefold distance below can be compared exactly.
    EXPECT_EQ(walked, int32_t(int64_t(100) * 100 * 4096 / 625));
    // SetWanted alone would count when the current sequence ends; StartSequence makes the change
    // at once, so the next step is measured entirely in the new phase.
    dog->SetWanted(CStadttier::kRun);
    dog->StartSequence(CStadttier::kRun);
    x0 = dog->x;
    Step(100);
    EXPECT_EQ(dog->x - x0, 3 * walked);
    // Resting, it stands.
    dog->SetWanted(CStadttier::kRest);
    dog->StartSequence(CStadttier::kRest);
    x0 = dog->x;
    Step(100);
    EXPECT_EQ(dog->x, x0);
}

TEST_F(AnimalsTest, ABlockedAnimalTurnsTowardTheFreeSideByAnEighthAndAStuckOneGoes) {
    CStadttier prototype;
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(17, WalkerRecord(1000), kPhases)));
    // Heading right (64) into grass; which neighbour is street.
    const struct {
        const char* what;
        uint8_t open; // a diagonal neighbour laid with street, 0 = none
        int turn;     // the new heading - 64, or 0 when the animal went
    } cases[] = {
        {"free down-right", 96, 32},
        {"free up-right", 32, -32},
        {"free down-left only", 160, 32},
        {"free up-left only", 224, -32},
        {"walled in", 0, 0},
    };
    const IsoTile at{8, 20};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(kGrassGround);
        Lay(at, kStreetGround, true);
        // Toward finds the neighbouring tile in a heading. A way free at 160 lies three eighths
        // from 64, yet the animal turns by one eighth, to 96, and would have to turn further in
        // later steps to take it.
        if (c.open) Lay(Toward(at, c.open), kStreetGround, true);
        CStadttier* dog = Place<CStadttier>(at, 64);
        ASSERT_TRUE(dog);
        dog->SetWanted(CStadttier::kRest);
        dog->StartSequence(CStadttier::kRest);
        const uint16_t slot = dog->GetSlot();
        Step(10);
        if (c.turn == 0) {
            EXPECT_FALSE(Alive(dog, slot));
            continue;
        }
        ASSERT_TRUE(Alive(dog, slot));
        EXPECT_EQ(dog->direction, uint8_t(64 + c.turn));
        // It walks on (rest is given up) and wants to walk.
        EXPECT_EQ(dog->GetSequence(), CStadttier::kWalk);
        EXPECT_EQ(dog->GetWanted(), CStadttier::kWalk);
        view.GetCreatures().RemoveAt(slot);
    }
}

// --- Phases -----------------------------------------------------------------------------------

TEST_F(AnimalsTest, TheTownAnimalsPhaseFollowsTheEndedSequenceAndTheWantedPhase) {
    CStadttier prototype;
    // Both variants go into the same list: the first with the transitions, the second with the
    // three phases alone, so the table can compare what the two choose after the same ending.
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(17, WalkerRecord(1000), kPhasesAndTransitions, 22, 0)));
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(17, WalkerRecord(1000), kPhases, 22, 1)));
    Fill(kStreetGround, true);
    constexpr uint8_t W = 2, R = 3, N = 11;
    const struct {
        // Rest to run passes through walking: {3, N} gives 0x87, {0x87, N} gives 0x89 and {0x89,
        // N} gives 11. Without transitions {3, N} goes to 11 directly. A transition into rest or
        // run is carried through even if the wish changes meanwhile: 0x85 leads to 3 and 0x89 to
        // 11 whatever is wanted.
        uint8_t ended, wanted;
        uint8_t withTransitions, without; // 0 where the ended sequence is missing
    } cases[] = {
        {2, W, 2, 2},        {2, R, 0x85, 3},     {2, N, 0x89, 11},
        {3, W, 0x87, 2},     {3, R, 3, 3},        {3, N, 0x87, 11},
        {11, W, 0x8A, 2},    {11, R, 0x8A, 3},    {11, N, 11, 11},
        {0x85, W, 3, 0},     {0x85, R, 3, 0},     {0x85, N, 3, 0},
        {0x87, W, 2, 0},     {0x87, R, 0x85, 0},  {0x87, N, 0x89, 0},
        {0x89, W, 11, 0},    {0x89, R, 11, 0},    {0x89, N, 11, 0},
        {0x8A, W, 2, 0},     {0x8A, R, 0x85, 0},  {0x8A, N, 0x8A, 0},
    };
    CStadttier* full = Place<CStadttier>({6, 20}, 64, 1);
    CStadttier* bare = Place<CStadttier>({12, 20}, 64, 2);
    ASSERT_TRUE(full && bare);
    ASSERT_EQ(full->GetVariant(), 0);
    ASSERT_EQ(bare->GetVariant(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ended " << int(c.ended) << ", wanted " << int(c.wanted));
        full->StartSequence(c.ended);
        full->SetWanted(c.wanted);
        EXPECT_EQ(full->ChooseNextNow(), c.withTransitions);
        if (!c.without) continue;
        bare->StartSequence(c.ended);
        bare->SetWanted(c.wanted);
        EXPECT_EQ(bare->ChooseNextNow(), c.without);
    }
}

TEST_F(AnimalsTest, ATownAnimalWithoutRestOrRunOnlyWalksAndTurns) {
    CStadttier prototype;
    // A counter of 1 (no spread) expires at every other frame tick.
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(17, WalkerRecord(1), kWalkOnly)));
    Fill(kStreetGround, true);
    CStadttier* hen = Place<CStadttier>({10, 20}, 64);
    ASSERT_TRUE(hen);
    const uint16_t slot = hen->GetSlot();
    int turns = 0;
    for (int i = 0; i < 200 && Alive(hen, slot); ++i) {
        const uint8_t before = hen->direction;
        Step(100);
        if (!Alive(hen, slot)) break;
        EXPECT_EQ(hen->GetSequence(), CStadttier::kWalk);
        EXPECT_EQ(hen->GetWanted(), CStadttier::kWalk);
        // The difference wraps in eight bits: a turn from 0 to 224 reads as 224, an eighth to the
        // left, and one from 224 to 0 as 32, an eighth to the right.
        const uint8_t turn = uint8_t(hen->direction - before);
        EXPECT_TRUE(turn == 0 || turn == 32 || turn == 224) << int(turn);
        turns += turn != 0;
    }
    // The loop also accepts steps without a turn, so an animal that kept its heading throughout
    // would pass it; this check demands at least one real turn.
    EXPECT_GT(turns, 0);
}

TEST_F(AnimalsTest, TheForestAnimalStopsWalkingOnlyOnOpenLand) {
    CWaldtier prototype;
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(16, WalkerRecord(1000), kPhasesAndTransitions)));
    Fill(kOpenLandGround);
    Lay({12, 20}, kStreetGround, false);
    CWaldtier* deer = Place<CWaldtier>({6, 20}, 64);
    CWaldtier* onRoad = Place<CWaldtier>({12, 20}, 64);
    ASSERT_TRUE(deer && onRoad);
    const struct {
        // The town animal's transitions in decimal: 133 is 0x85, 135 is 0x87, 137 is 0x89 and 138
        // is 0x8A. Here too rest to run goes by 135 and then 137.
        uint8_t ended, wanted, next;
    } cases[] = {
        {2, 3, 133}, {2, 11, 137}, {3, 2, 135},  {3, 11, 135}, {11, 2, 138}, {11, 3, 138},
        {133, 2, 3}, {135, 3, 133}, {135, 11, 137}, {137, 2, 11}, {138, 3, 133}, {142, 2, 238},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ended " << int(c.ended) << ", wanted " << int(c.wanted));
        deer->StartSequence(c.ended);
        deer->SetWanted(c.wanted);
        EXPECT_EQ(deer->ChooseNextNow(), c.next);
    }
    // On the road, walking goes on whatever it wants.
    onRoad->StartSequence(2);
    onRoad->SetWanted(3);
    EXPECT_EQ(onRoad->ChooseNextNow(), 2);
    // Walking on, now and then it grazes.
    int grazes = 0;
    for (int i = 0; i < 200; ++i) {
        // Both values are set anew in each round, since choosing may change them and the draws are
        // to start from the same state.
        deer->StartSequence(2);
        deer->SetWanted(2);
        const uint8_t next = deer->ChooseNextNow();
        EXPECT_TRUE(next == 2 || next == CWaldtier::kGraze) << int(next);
        grazes += next == CWaldtier::kGraze;
    }
    EXPECT_GT(grazes, 5);
    EXPECT_LT(grazes, 60);
}

TEST_F(AnimalsTest, AWalkingAnimalLeavesItsPrintsOnTheFramesItsRecordNames) {
    textures.available.push_back("oneshot.tga");
    ICreatureFileReader reader;
    for (uint8_t number : {195, 196})
        ASSERT_TRUE(CSingleAnim::Variants().Add().Load(datagen::WriteLcr(test::OneShotFile(number)), "print.lcr", 0,
                                                       reader, textures.Source()));
    const auto prints = [&] {
        std::vector<CSingleAnim*> found;
        // The last element is the figure in the highest slot, which the checks below take to be
        // the newest print.
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* p = dynamic_cast<CSingleAnim*>(view.GetCreatures().GetAt(uint16_t(i)))) found.push_back(p);
        return found;
    };
    // Hoof prints, feet 7 pixels apart: the left one on frame 1 on this
    // side of the animal's line, the right one on frame 3 on the other.
    std::vector<uint32_t> record = WalkerRecord(1000);
    record[2] = 1;
    record[3] = 7;
    record[4] = 1;
    record[16] = 3;
    CWaldtier prototype;
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(16, record, kPhasesAndTransitions)));
    view.SetWinterLevel(3);
    Fill(kOpenLandGround);
    CWaldtier* deer = Place<CWaldtier>({8, 20}, 64);
    ASSERT_TRUE(deer);
    const struct {
        uint8_t frame;
        // Counts the prints made so far, not the new ones: frame 2 leaves none, so the count stays
        // at 1, and its number 0 skips the position checks.
        size_t prints;
        int32_t dx;
        uint8_t number;
    } steps[] = {{1, 1, 7, 195}, {2, 1, 0, 0}, {3, 2, -7, 196}};
    for (const auto& s : steps) {
        Step(100);
        ASSERT_EQ(deer->frame, s.frame);
        const std::vector<CSingleAnim*> made = prints();
        ASSERT_EQ(made.size(), s.prints) << "frame " << int(s.frame);
        if (!s.number) continue;
        const CSingleAnim* print = made.back();
        EXPECT_EQ(print->GetNumber(), s.number);
        EXPECT_EQ(print->WholeX(), deer->WholeX() + s.dx);
        EXPECT_EQ(print->WholeY(), deer->WholeY() + 7);
    }
    // The prints go before the variants they refer to, and the list is released here because
    // TearDown leaves this class out.
    view.GetCreatures().DestroyAll();
    CSingleAnim::Variants().Release();
}

// --- Birds, fish and rats -----------------------------------------------------------------

TEST_F(AnimalsTest, ABirdFlyingOffTheTopOrLeftIsRemovedAndFliesAboveItsShadow) {
    CBird prototype;
    auto file = test::AnimalFile(15, {50, 0, 2, 1000, 0}, {{0, 1, 0}, {2, 5, 1}});
    // At 3000 a step of 100 ms covers 3000 * 100 * 4096 / 625 = 1966080, or 30 pixels, so a bird
    // starting near the top left corner is out long before the loop's limit of 100 steps.
    file.speed = 3000;
    ASSERT_TRUE(LoadVariant(prototype, file));
    for (uint8_t heading : {uint8_t(0), uint8_t(192), uint8_t(224)}) {
        SCOPED_TRACE(int(heading));
        CBird* gull = Place<CBird>({1, 2}, heading, 40);
        ASSERT_TRUE(gull);
        EXPECT_EQ(gull->GetAltitude(), 40);
        const uint16_t slot = gull->GetSlot();
        int steps = 0;
        while (Alive(gull, slot) && steps < 100) {
            Step(100);
            ++steps;
        }
        EXPECT_FALSE(Alive(gull, slot));
        EXPECT_LT(steps, 100);
    }
    // Its picture flies a fifth of its height left of the shadow and its
    // height above it; a bird starting with no height given draws one.
    CBird* gull = Place<CBird>({10, 20}, 64, 40);
    ASSERT_TRUE(gull);
    // The frame's own rectangle stands for the shadow on the ground. With a height of 40 the
    // picture lies 40 / 5 = 8 pixels to its left and 40 above it.
    const Rect flying = gull->FlyingRectOnScreen(), ground = gull->FrameRectOnScreen(gull->GetClassData());
    EXPECT_EQ(flying.left, ground.left - 8);
    EXPECT_EQ(flying.top, ground.top - 40);
    EXPECT_FALSE(gull->IsPickable());
    EXPECT_EQ(Place<CBird>({10, 20}, 64, 0)->GetAltitude(), 50);
}

TEST_F(AnimalsTest, AFadingFishIsRemovedOnceItsAlphaWouldGoBelowZero) {
    CFisch prototype;
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(27, {1000, 0}, {{0, 3, 2}})));
    Fill(kWaterGround);
    const struct {
        // From an alpha of 5, 40 ms take off 40 / 8 = 5 and leave 0, at which the fish still
        // lives; 48 ms take off 6, which would give -1, and it goes.
        uint32_t ms;
        bool gone;
        uint8_t alpha;
    } cases[] = {{40, false, 0}, {48, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        CFisch* fish = Place<CFisch>({10, 20}, 96);
        ASSERT_TRUE(fish);
        const uint16_t slot = fish->GetSlot();
        EXPECT_TRUE(fish->IsAppearing());
        EXPECT_EQ(fish->GetAlpha(), 0);
        ASSERT_EQ(view.GetLateCreatures().size(), 1u);
        EXPECT_EQ(view.GetLateCreatures()[0], fish);
        // Appearing, the alpha climbs by an eighth of the milliseconds.
        Step(80);
        EXPECT_EQ(fish->GetAlpha(), 10);
        fish->SetAlpha(5);
        fish->StartFading();
        Step(c.ms);
        EXPECT_EQ(!Alive(fish, slot), c.gone);
        if (!c.gone) {
            EXPECT_EQ(fish->GetAlpha(), c.alpha);
            view.GetCreatures().RemoveAt(slot);
        }
        // Gone either way, it is no longer drawn late.
        EXPECT_TRUE(view.GetLateCreatures().empty());
    }
    // The alpha byte goes in halved and the three colour bytes in full: 255 gives 0x7F and 0xFF,
    // 10 gives 0x05 and 0x0A.
    EXPECT_EQ(CFisch::ColourOf(255), 0x7FFFFFFFu);
    EXPECT_EQ(CFisch::ColourOf(10), 0x050A0A0Au);
}

TEST_F(AnimalsTest, ARatOfATownWithoutThePlagueGoesOnceItLeavesTheVisibleArea) {
    CPestratte prototype;
    ASSERT_TRUE(LoadVariant(prototype, test::AnimalFile(26, {1000, 0}, {{0, 3, 2}})));
    Fill(kStreetGround, true);
    CTown& town = *Game().world.GetTown(0);
    // The view shows 400 x 300 world pixels from (0, 0).
    const struct {
        bool plague, outside, gone;
    } cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "plague " << c.plague << ", outside " << c.outside);
        town.situation = c.plague ? TownSituation::kEpidemic : 0;
        CPestratte* rat = Place<CPestratte>({5, 10}, 64);
        ASSERT_TRUE(rat);
        const uint16_t slot = rat->GetSlot();
        // x = 500 lies beyond the 400 pixels shown while y stays as it was. The map is town street
        // throughout, so the ground cannot be what removes the rat.
        if (c.outside) rat->Reposition(500, rat->WholeY(), 64);
        Step(10);
        EXPECT_EQ(!Alive(rat, slot), c.gone);
        if (Alive(rat, slot)) view.GetCreatures().RemoveAt(slot);
    }
    // Off the town's own ground it goes too, plague or not.
    town.situation = TownSituation::kEpidemic;
    // With false the same street no longer counts as the town's own. The plague stays on, so the
    // ground alone decides here.
    Fill(kStreetGround, false);
    CPestratte* rat = Place<CPestratte>({5, 10}, 64);
    const uint16_t slot = rat->GetSlot();
    Step(10);
    EXPECT_FALSE(Alive(rat, slot));
}

// --- Bad data ----------------------------------------------------------------------------------

TEST_F(AnimalsTest, AFileWhoseRecordIsCutShortIsRefusedByNameAndTheViewRunsOn) {
    test::MessageBoxRecorder boxes;
    CBird bird;
    CFisch fish;
    CPestratte rat;
    CStadttier townAnimal;
    CWaldtier forestAnimal;
    const struct {
        CAnimal* prototype;
        // The length of a full record: 5 words for a bird, 2 for a fish or a rat, 20 for the
        // walking animals. The test cuts off just one word, the narrowest case that has to be
        // refused.
        uint32_t words;
    } cases[] = {{&bird, 5}, {&fish, 2}, {&rat, 2}, {&townAnimal, 20}, {&forestAnimal, 20}};
    Fill(kStreetGround, true);
    for (const auto& c : cases) {
        const int type = c.prototype->GetClassFlags();
        SCOPED_TRACE(type);
        boxes.texts.clear();
        std::vector<uint32_t> record(c.words - 1, 1);
        EXPECT_FALSE(LoadVariant(*c.prototype, test::AnimalFile(uint32_t(type), record, kPhases), "short.lcr"));
        EXPECT_EQ(c.prototype->GetVariantList()->Count(), 0u);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("short.lcr"), std::string::npos) << boxes.texts[0];
        // Made without its class, a figure goes at its first step.
        CCreature* figure = PlaceAt({10, 20}, type, 64);
        ASSERT_TRUE(figure);
        const uint16_t slot = figure->GetSlot();
        Step(10);
        EXPECT_FALSE(Alive(figure, slot));
        // The full record loads.
        record.push_back(1);
        // One more word makes the same record acceptable, which shows that its length was the
        // reason for the refusal.
        EXPECT_TRUE(LoadVariant(*c.prototype, test::AnimalFile(uint32_t(type), record, kPhases), "full.lcr"));
    }
}

} // namespace
} // namespace velmora
