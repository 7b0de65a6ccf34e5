// The town's businesses, walls and scenery at work in the view of a running
// game: a workshop works only for its owner's business in the shown town, a
// grain field grows by the world's days and is sown and harvested, the
// sawmill's workers take turns, the fishermen's house sends out a boat, a
// wall segment rises piece by piece and its defenders pour pitch only where
// the army attacks, and the cross-fading pieces keep their pace.
#include "townview/ViewModelKit.h"

#include "battles/TownGuard.h"
#include "kit/MessageBoxes.h"
#include "kit/SoundOnFakeAudio.h"
#include "townview/ObjectFactory.h"
#include "townview/ProductionBuildings.h"
#include "townview/SceneryObjects.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <fstream>
#include <map>

namespace velmora::test {
namespace {

// A table of `frames` frames 4 x 4 with its parameters.
std::unique_ptr<CSpritePartTable> Table(std::vector<uint32_t> params, int frames) {
    PartTableSpec spec{std::move(params), 0, 0, {}, "", 0};
    spec.frames.assign(size_t(frames), SpriteFrame{0, 0, 4, 4});
    ByteWriter w;
    WritePartTable(w, spec);
    ByteReader r(w.Data());
    auto t = std::make_unique<CSpritePartTable>();
    EXPECT_TRUE(t->Load(r, 0, -1));
    return t;
}

// Worker sequences for a group controller: sequence i of `count` plays two
// frames of 10 ms, alone in group i, and leads to group i + 1 (the last back
// to 0), so a set plays its sequences in order.
PartTableList WorkerSet(uint32_t count) {
    PartTableList set;
    for (uint32_t i = 0; i < count; ++i)
        set.push_back(Table({10, 0, 0, 1, 0, i, (i + 1) % count, 1, 0}, 2));
    return set;
}

class TownWorksTest : public ViewModelTest {
protected:
    static constexpr uint8_t kOwner = 0;
    static constexpr int32_t kRow = 4, kCol = 6; // the building's grid cell; map column 4, row 6

    void SetUp() override {
        ViewModelTest::SetUp();
        ShapeView();
        m_clock = g_FrameClock;
        InterfaceRand().Seed(7);
        g_ObjectView.animateObjects = 1;
        ASSERT_LT(kOwner, World().GetMerchantCount());
        // Room on the town's ground and in its building list.
        if (Town().grid.rows < 20 || Town().grid.cols < 20) Town().grid.Resize(20, 20);
        if (Town().buildings.size() < 8) Town().buildings.resize(8);
    }
    void TearDown() override {
        CBauernhofGetreide one;
        one.ReleaseData();
        CSaegewerk saw;
        saw.ReleaseData();
        CFischerhaus house;
        house.ReleaseData();
        CEisenhuette works;
        works.ReleaseData();
        for (int look = 0; look < CWallObject::kLooks; ++look) CWallObject::Look(look).Clear();
        CBrauerei::Look(0).Clear();
        CMauer::ResetEffect();
        g_FrameClock = m_clock;
        InterfaceRand().Seed(1);
        ViewModelTest::TearDown();
        g_ObjectView = {};
    }
    CWorld& World() { return Session().MutableState().world; }
    CTown& Town() { return *World().GetTown(0); }
    // The owner runs (or not) a business of `kind` in town 0 only.
    void Runs(uint8_t kind) {
        for (auto& mask : World().GetMerchant(kOwner)->producingTypes) mask = 0;
        World().GetMerchant(kOwner)->producingTypes[0] = 1u << kind;
    }
    // One frame of the view's animation, `ms` later on the game clock.
    void Frame(uint32_t ms = 10) {
        g_FrameClock.gameClock += ms;
        view.AnimateVisibleObjects();
    }
    template <class T> T* Place(uint8_t type, uint8_t owner = kOwner) {
        GameView().PlaceTownObject(0, kRow, kCol, type, 0, owner);
        return dynamic_cast<T*>(ObjectAt(kRow, kCol));
    }

    CFrameClock m_clock;
};

bool Shown(const IAnimController& c) { return !(c.TrackState() & kTrackStopped); }

TEST_F(TownWorksTest, AWorkshopWorksOnlyForItsOwnersBusinessInTheShownTown) {
    FillLook(CBrauerei::Look(0), 88, {3});
    auto* brewery = Place<CBrauerei>(88);
    ASSERT_NE(brewery, nullptr);
    const uint16_t index = CellIndex(Cell(kLayerObjects, kRow, kCol));
    struct Case {
        const char* what;
        uint8_t kind, owner;
        bool siege, marked, insideGrid;
        bool works;
    } cases[] = {
        {"the owner brews here", 6, kOwner, false, false, true, true},
        {"the owner weaves, not brews", 12, kOwner, false, false, true, false},
        {"the town's own building", 6, 0xFF, false, false, true, false},
        {"besieged, the ground marked", 6, kOwner, true, true, true, true},
        {"besieged, the ground clear", 6, kOwner, true, false, true, false},
        {"besieged, the cell beyond the grid", 6, kOwner, true, true, false, false},
    };
    const CTownGrid grid = Town().grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runs(c.kind);
        view.SetTileOwner(uint32_t(kRow), uint32_t(kCol), index, c.owner);
        Town().situation = c.siege ? TownSituation::kSiege : 0;
        Town().grid = grid;
        Town().grid.SetCell(kRow, kCol, c.marked ? grid::kOccupied : 0);
        if (!c.insideGrid) Town().grid.rows = kRow;
        brewery->AllocTimer(brewery->GetData()); // the track at rest
        Frame();
        EXPECT_EQ(Shown(*brewery->Controllers()[0]), c.works);
    }
    // Another town's business is no business here.
    World().GetMerchant(kOwner)->producingTypes[0] = 0;
    World().GetMerchant(kOwner)->producingTypes[1] = 1u << 6;
    view.SetTileOwner(uint32_t(kRow), uint32_t(kCol), index, kOwner);
    Town().situation = 0;
    Town().grid = grid;
    brewery->AllocTimer(brewery->GetData());
    Frame();
    EXPECT_FALSE(Shown(*brewery->Controllers()[0]));
}

TEST_F(TownWorksTest, AGrainFieldGrowsADayAStageAndIsHarvestedAndSownAgain) {
    VariantList& looks = CBauernhofGetreide::List();
    looks.push_back(std::make_unique<CStdObjData>());
    FillLook(*looks[0], 83);
    FarmClassData& farm = CBauernhofGetreide::Class();
    farm.stages.push_back(Table({}, 6));
    farm.sowing = WorkerSet(2);
    farm.harvest = WorkerSet(2);
    Runs(9);
    World().tick = 1000;
    auto* field = Place<CBauernhofGetreide>(83);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->GetVariant(), 0);
    EXPECT_EQ(field->GetNextStageTick(), 1000u); // a period of one day starts now

    // Twelve frames a day, sixteen days; each change of stage noted with
    // its tick and the harvesters' sequence.
    struct Change {
        uint32_t tick;
        int stage;
        size_t sequence;
    };
    std::vector<Change> changes;
    int last = field->GetStage();
    for (int f = 0; f < 12 * 16; ++f) {
        World().tick += 256 / 12 + (f % 3 == 0 ? 1 : 0);
        Frame();
        if (field->GetStage() != last) {
            last = field->GetStage();
            changes.push_back({World().tick, last, size_t(field->Workers().TrackState() & kTrackSequenceMask)});
        }
    }
    ASSERT_GE(changes.size(), 8u);
    const std::vector<int> order = {1, 2, 3, 4, 5, -1, 0, 1};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(changes[i].stage, order[i]) << i;
    EXPECT_LE(changes[0].tick, 1000u + 256 / 12 + 1); // the first stage at once
    for (size_t i = 1; i < changes.size(); ++i) {
        // Sowing ends whenever the sowers are done.
        if (changes[i].stage != 0) {
            EXPECT_GE(changes[i].tick - changes[i - 1].tick, 256u) << i;
        }
    }
    EXPECT_EQ(changes[4].sequence, 1u); // harvested with the harvest's last sequence
    EXPECT_EQ(field->GetVariant(), 0);

    // Its owner gives up the farm: the field is emptied and the workers go.
    Runs(10);
    Frame();
    EXPECT_EQ(field->GetStage(), -1);
    EXPECT_FALSE(Shown(field->Workers()));
}

TEST_F(TownWorksTest, TheSawmillsLogsComeOnlyWhileTheSawyerRests) {
    FillLook(CSaegewerk::Look(0), 100);
    Runs(11);
    auto* mill = Place<CSaegewerk>(100);
    ASSERT_NE(mill, nullptr);
    // Without its tables it stands as a plain building.
    for (int f = 0; f < 50; ++f) Frame();
    EXPECT_EQ(mill->GetWorkerA(), CSaegewerk::kIdle);
    EXPECT_EQ(mill->GetWorkerB(), CSaegewerk::kIdle);
    for (auto& t : CSaegewerk::Tables()) t = Table({10, 0}, 3);
    int logs = 0, rests = 0;
    for (int f = 0; f < 100000; ++f) {
        const uint8_t before = mill->GetWorkerB(), fetching = mill->GetWorkerA();
        // The view's pass, for this one building.
        g_FrameClock.gameClock += 10;
        g_ObjectView.drawCellOwner = kOwner;
        g_ObjectView.drawCellCol = kRow;
        g_ObjectView.drawCellRow = kCol;
        mill->Animate(100, 100, 0);
        if (mill->GetWorkerB() == 5) ++rests;
        if (mill->GetWorkerA() == 1 && fetching != 1) {
            ++logs;
            EXPECT_EQ(before, 5) << "frame " << f;
        }
    }
    EXPECT_GT(rests, 0);
    EXPECT_GT(logs, 0);
    // Out of work both stand idle.
    Runs(12);
    Frame();
    EXPECT_EQ(mill->GetWorkerA(), CSaegewerk::kIdle);
    EXPECT_EQ(mill->GetWorkerB(), CSaegewerk::kIdle);
}

TEST_F(TownWorksTest, WorkingBusinessesAndFiresAreHeardButNeverTheFieldsOrAnIdleWorkshop) {
    // A list of one sample for every type that might sound, over the fake
    // output; the view hears as far as the whole view.
    std::string ini;
    for (const int type : {0, 83, 88, 96, 100}) {
        const std::string list = std::to_string(1000 + type * 5);
        ini += "[SoundList" + list + "]\nCount=1\nFiles=sfx\nIDs=" + list + "\n[SAMPLE" + list +
               "]\nSampleFile=sfx/s" + list + ".wav\n";
        dir.Write("sfx/s" + list + ".wav", WavOfMs(400));
    }
    dir.Write("scripts/sound.ini", ini);
    SoundOnFakeAudio audio;
    ASSERT_TRUE(audio.Start());
    ShapeView("GebaeudeSoundListBase = 1000\nSoundsProGebaeude = 5\nGebaeudeMinDist = 5000\n");
    // The type whose sample a building channel plays after one frame of
    // the view, -1 for none; the channels are emptied again.
    auto heard = [&](int frames = 1) {
        for (int f = 0; f < frames; ++f) Frame();
        view.StartBuildingSounds();
        int type = -1;
        for (int i = 0; i < kBuildingSoundSlots; ++i) {
            const ViewSoundSlot& s = view.GetSoundSlot(i);
            if (!s.sample) continue;
            type = s.sound;
            for (int v = 0; v < CSoundManager::kVoices; ++v)
                if (audio.sound.GetVoice(v) == s.sample) {
                    EXPECT_EQ(audio.sound.GetVoiceKey(v), 1000 + type * 5);
                }
        }
        view.ClearSoundSlots();
        return type;
    };
    auto placeAt = [&](int32_t row, int32_t col, uint8_t type) {
        GameView().PlaceTownObject(0, row, col, type, 0, kOwner);
        return ObjectAt(row, col);
    };

    FillLook(CBrauerei::Look(0), 88, {3});
    CStdObj* brewery = placeAt(kRow, kCol, 88);
    ASSERT_NE(brewery, nullptr);
    Runs(6);
    EXPECT_EQ(heard(), 88) << "the brewery brews";
    Runs(12);
    g_FrameClock.gameClock += 10000; // past the type's lock
    EXPECT_EQ(heard(), -1) << "its owner weaves instead";

    VariantList& looks = CBauernhofGetreide::List();
    looks.push_back(std::make_unique<CStdObjData>());
    FillLook(*looks[0], 83);
    CBauernhofGetreide::Class().stages.push_back(Table({}, 6));
    CBauernhofGetreide::Class().sowing = WorkerSet(2);
    CBauernhofGetreide::Class().harvest = WorkerSet(2);
    ASSERT_NE(placeAt(kRow + 4, kCol, 83), nullptr);
    Runs(9);
    EXPECT_EQ(heard(200), -1) << "the fields are silent";

    FillLook(CSaegewerk::Look(0), 100);
    for (auto& t : CSaegewerk::Tables()) t = Table({10, 0}, 3);
    ASSERT_NE(placeAt(kRow, kCol + 6, 100), nullptr);
    Runs(11);
    EXPECT_EQ(heard(), 100) << "the sawmill saws";

    FillLook(CEisenhuette::Look(0), 96);
    CEisenhuette::Class().furnace.push_back(Table({10, 0}, 3));
    CEisenhuette::Class().furnace.push_back(Table({10, 0}, 3));
    CEisenhuette::Class().workers = WorkerSet(6);
    CEisenhuette::Class().smoke = Table({10, 0}, 3);
    ASSERT_NE(placeAt(kRow + 4, kCol + 6, 96), nullptr);
    Runs(14);
    EXPECT_EQ(heard(), 96) << "the ironworks smelts";

    // The idle brewery catches fire: the fire is heard.
    Runs(12);
    g_FrameClock.gameClock += 10000;
    brewery->OnCommand(120, 50, 100, 100, 1);
    EXPECT_EQ(heard(), 0) << "the brewery burns";
}

// What a fisher boat does, as its class will see it.
class BoatStandIn : public CCreature {
public:
    BoatStandIn() { ++alive; }
    ~BoatStandIn() override { --alive; }
    static inline int alive = 0;
};

TEST_F(TownWorksTest, TheFishermenSendABoatOnlyFromANearbyFreeRouteAndCallItBack) {
    SetCreatureMaker(CLightningView::kFisherBoatFigure, []() -> CCreature* { return new BoatStandIn; });
    EXPECT_EQ(view.SpawnFisherBoat(100, 100), nullptr); // no routes at all
    PathLists paths;
    paths[kPathFisherRoutes] = {{{400, 100}}, {{150, 300}}};
    view.SetPaths(paths);
    struct Case {
        int32_t x, y;
        bool boat;
    } cases[] = {
        {100, 100, true},   // route 1 starts 254 away
        {-200, 100, false}, // both farther than the reach
        {150, 604, false},  // just beyond it: 304 x 304 > 92251
        {150, 603, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        CCreature* boat = view.SpawnFisherBoat(c.x, c.y);
        EXPECT_EQ(boat != nullptr, c.boat);
        if (boat) {
            EXPECT_EQ(boat->WholeX(), c.x);
            EXPECT_EQ(boat->WholeY(), c.y);
            view.GetCreatures().RemoveAt(boat->GetSlot());
        }
    }
    view.SetPathFree(0, false);
    view.SetPathFree(1, false);
    EXPECT_EQ(view.SpawnFisherBoat(100, 100), nullptr); // both taken

    // The house at work asks for one where it stands; it goes when the
    // house stops working.
    paths[kPathFisherRoutes] = {{{0, 0}}};
    view.SetPaths(paths);
    CFischerhaus::Tables()[0] = Table({10, 0}, 2);
    CFischerhaus::Tables()[1] = Table({10, 0}, 2);
    FillLook(CFischerhaus::Look(0), 87);
    Runs(5);
    auto* house = Place<CFischerhaus>(87);
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->IsResting());
    Frame();
    ASSERT_NE(house->GetBoat(), nullptr);
    EXPECT_EQ(BoatStandIn::alive, 1);
    EXPECT_FALSE(house->IsResting());
    Runs(6);
    Frame();
    EXPECT_EQ(house->GetBoat(), nullptr);
    EXPECT_EQ(BoatStandIn::alive, 0);
    EXPECT_TRUE(house->IsResting());
    CFischerhaus::Look(0).Clear();
}

class WallSegmentTest : public TownWorksTest {
protected:
    void SetUp() override {
        TownWorksTest::SetUp();
        // The pieces of both facings in style 2, the one every region falls back to.
        for (int look = 12; look < 18; ++look) FillLook(CWallObject::Look(look), 47, {2});
    }
    // A segment laid up and right from the building's cell; `linked` ties it
    // to the town's building there.
    std::array<CWallObject*, 3> Segment(bool linked) {
        const uint32_t key = 32u << 16 | (linked ? 1u : 0u) << 8 | 0xFF;
        GameView().PlaceTownObject(0, kRow, kCol, 47, int32_t(key), 0xFF);
        std::array<CWallObject*, 3> pieces{};
        uint32_t col = kRow, row = kCol;
        for (auto& p : pieces) {
            p = dynamic_cast<CWallObject*>(ObjectAt(int32_t(col), int32_t(row)));
            view.StepTile(&col, &row, 32);
            view.StepTile(&col, &row, 32);
        }
        return pieces;
    }
    // The town's building at the segment's cell, attacked by an army.
    uint16_t Besiege() {
        CTownBuilding& b = Town().buildings.at(3);
        b.row = kRow;
        b.col = kCol;
        b.kind = 55;
        CTownGuard& guard = *World().GetTownGuard(0);
        guard.army.emplace();
        CFuerst::SetSoldiers(guard.army->attackers[army::kSwordsmen], 20);
        CFuerst::SetSoldiers(guard.army->defenders[1], 5);
        guard.army->wallCursors = {3, 0, 0};
        Town().stock[15] = 10;
        return 3;
    }
};

TEST_F(WallSegmentTest, TheOuterPiecesRiseFirstAndTheMiddleOneLast) {
    const auto pieces = Segment(false);
    for (CWallObject* p : pieces) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetBuilding(), CWallObject::kNoBuilding);
        EXPECT_EQ(p->ControllerCount(), 0u); // a segment of no building stays still
    }
    struct Case {
        int done, total;
        std::array<bool, 3> whole;
    } cases[] = {
        {0, 100, {false, false, false}},
        {50, 100, {true, false, true}},
        {75, 100, {true, false, true}},
        {100, 100, {true, true, true}},
        {101, 101, {true, true, true}}, // an odd total: the middle piece never overshoots
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        GameView().ShowConstruction(0, kRow, kCol, c.done, c.total);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pieces[i]->GetBuildStatus() == 0, c.whole[i]) << "piece " << i;
    }
}

TEST_F(WallSegmentTest, DefendersPourPitchOnlyWhereTheArmyAttacks) {
    Besiege();
    const auto pieces = Segment(true);
    ASSERT_NE(pieces[0], nullptr);
    CWallObject& wall = *pieces[0];
    ASSERT_EQ(wall.GetBuilding(), 3);
    ASSERT_EQ(pieces[2]->GetBuilding(), 3);
    GameView().ShowConstruction(0, kRow, kCol, 100, 100);
    // Open ground before the segment's building, where the defenders stand.
    uint32_t col = kRow, row = kCol;
    ASSERT_TRUE(view.StepTile(&col, &row, 96));
    Town().grid.SetCell(int(col), int(row), 0);
    struct Case {
        const char* what;
        int pitch;
        uint32_t target;
        bool defends;
    } cases[] = {
        {"no pitch left", 0, 3, false},
        {"another part of the wall attacked", 10, 7, false},
        {"attacked here with pitch", 10, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Town().stock[15] = c.pitch;
        World().GetTownGuard(0)->army->wallCursors[0] = c.target;
        wall.AllocTimer(wall.GetData());
        Frame();
        EXPECT_EQ(Shown(*wall.Controllers()[0]), c.defends);
    }
    // The pitch runs out: they finish their round and stand on its first frame.
    for (int f = 0; f < 3; ++f) Frame(100);
    IAnimController& round = *wall.Controllers()[0];
    EXPECT_TRUE(Shown(round));
    Town().stock[15] = 0;
    for (int f = 0; f < 4; ++f) Frame(100);
    EXPECT_EQ(round.CurrentFrame(), 0);
    for (int f = 0; f < 4; ++f) {
        Frame(100);
        EXPECT_EQ(round.CurrentFrame(), 0);
    }
}

TEST_F(WallSegmentTest, APlannedGateShowsItsThreePieces) {
    // Prototypes of the loaded pieces, as the data set brings them.
    for (uint32_t piece = 0; piece < 3; ++piece) {
        auto* proto = dynamic_cast<CWallObject*>(CreateIsoObject(47, 32u << 16 | piece, true));
        ASSERT_NE(proto, nullptr);
        proto->SetLook(piece, 32, 2, 0);
        view.GetObjects().Put(proto, uint16_t(40 + piece));
    }
    view.GetObjects().Finalize();
    std::vector<CLightningView::PreviewObject> preview;
    view.FillWallSegmentPreview(4, 6, 0, 32, preview);
    ASSERT_EQ(preview.size(), 3u);
    uint32_t col = 4, row = 6;
    for (uint32_t piece = 0; piece < 3; ++piece) {
        EXPECT_EQ(preview[piece].col, int32_t(col));
        EXPECT_EQ(preview[piece].row, int32_t(row));
        EXPECT_EQ(preview[piece].object, 40 + piece);
        view.StepTile(&col, &row, 32);
        view.StepTile(&col, &row, 32);
    }
}

TEST_F(TownWorksTest, TheCrossFadeKeepsItsPaceWhateverTheListsLength) {
    CMauer::ResetEffect();
    CMauer::SetEffectEnabled(true);
    EXPECT_EQ(CMauer::State().phase, CMauer::kFirstPhase);
    EXPECT_EQ(CMauer::kFade[CMauer::kFirstPhase], 255); // the plain look
    CMauer piece;
    CStdObjData& d = *piece.GetData();
    FillLook(d, 26);
    d.mainTexture = 5;
    // Its alternate look, as its file gives it.
    auto readAlternate = [&] {
        ByteWriter w;
        w.I32(3);
        WritePartTable(w, {{0}, 0, 0, {{0, 0, 4, 4}}, "", 0});
        ByteReader r(w.Data());
        EXPECT_TRUE(piece.ReadChunk(r, d));
    };
    // A phase refreshes its listed strips at most three a frame and one
    // every 142 / n ms; a list longer than 142 refreshes one a millisecond.
    struct Case {
        int strips;
        uint32_t frameMs;
        size_t perFrame;
    } cases[] = {{20, 7, 1}, {20, 21, 3}, {20, 100, 3}, {200, 1, 1}, {200, 16, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strips << " strips, " << c.frameMs << " ms a frame");
        CMauer::ResetEffect();
        CMauer::SetEffectEnabled(true);
        readAlternate();
        for (int s = 0; s < c.strips; ++s) piece.Animate(10 * s, 20, 0);
        g_FrameClock.gameClock = 100000;
        CMauer::UpdateEffect(0, 0); // the first refresh
        const size_t first = CMauer::State().refreshed;
        EXPECT_EQ(first, 3u);
        g_FrameClock.gameClock += c.frameMs;
        CMauer::UpdateEffect(0, 0);
        EXPECT_EQ(CMauer::State().refreshed - first, c.perFrame);
    }
    // A cycle is fourteen phases of 142 ms once the list is refreshed.
    CMauer::ResetEffect();
    CMauer::SetEffectEnabled(true);
    std::vector<uint8_t> phases;
    for (uint32_t t = 0; t < 14 * 142; t += 71) {
        g_FrameClock.gameClock = 200000 + t;
        CMauer::UpdateEffect(0, 0);
        if (phases.empty() || phases.back() != CMauer::State().phase) phases.push_back(CMauer::State().phase);
    }
    EXPECT_EQ(phases.size(), 14u);
    EXPECT_EQ(phases.front(), 7);
    EXPECT_EQ(phases.back(), 6);
}

TEST(SceneryTexture, WinterLevelsPickTheirVariant) {
    struct Case {
        int level;
        bool hasFirst;
        int month, variant;
    } cases[] = {
        {0, true, 0, 0}, {1, true, 0, 1}, {2, true, 3, 3}, {2, true, 8, 1}, {2, false, 3, 0},
        {3, true, 0, 3}, {3, false, 0, 2}, {4, false, 0, 3}, {5, true, 0, 3}, {6, true, 0, 2}, {6, false, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAnimatedScenery::TextureVariant(c.level, c.hasFirst, c.month), c.variant)
            << "level " << c.level << " month " << c.month;
}

} // namespace
} // namespace velmora::test
