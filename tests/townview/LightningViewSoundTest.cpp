// The town view's noises over the sound manager with a fake output: pan and
// volume from the middle of the view, the building channels and their
// hearing distance, one-shot and unique sounds, the harbour ships, the
// church bells from an injected clock, and the manager stopping everything.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/FakeAudio.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "kit/TestSession.h"
#include "townview/ObjectKit.h"
#include "platform/base/FilePath.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenTownView.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// The tests make sound requests to a view that runs on a real sound manager with a fake output,
// then read the view's slots and the manager's voices. A building request only reserves a slot and
// StartBuildingSounds starts it, while point, unique and ship sounds start at once. Time has two
// sides that move separately: At sets the clocks, and Play lets the samples run out. These
// constants repeat values from the ini written in SetUp, so both have to change together.
constexpr int kBuildingBase = 1000, kChurch = 900, kShipInOut = 950, kCollapse = 970;
constexpr int kMinDist = 100, kPanDist = 200, kVolDist = 300;
constexpr int kViewW = 400, kViewH = 300, kViewTop = 100;
// One second of sound at the fake's rate.
constexpr size_t kSecond = 22050;

// The folder is made first, as the file cannot be written without it. A failed assertion here
// leaves only this function, not the SetUp that called it.
void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) MakeDirectories(path.substr(0, slash));
    ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
}

// Builds one list section and a section for each of its samples. List 1015 with 1015 and 1016 gets
// Count=2 and the sections SAMPLE1015 and SAMPLE1016; with no ids the list exists with Count=0 and
// names no sample.
std::string List(int list, const std::vector<int>& ids) {
    std::string text = "[SoundList" + std::to_string(list) + "]\nCount=" + std::to_string(ids.size()) + "\nFiles=sfx\nIDs=";
    for (int id : ids) text += std::to_string(id) + " ";
    text += "\n";
    for (int id : ids) text += "[SAMPLE" + std::to_string(id) + "]\nSampleFile=sfx/s" + std::to_string(id) + ".wav\n";
    return text;
}

class ViewSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        // Building type t has its list at 1000 + 5 * t, so type 3 is at 1015 and type 105 at 1525.
        // List 1530 would belong to type 106 and is there to show that loading stops before it.
        // Type 7 gets no list at all, while type 8 gets an empty one.
        const std::vector<std::pair<int, std::vector<int>>> lists = {
            {kBuildingBase, {1000}},          {kBuildingBase + 3 * 5, {1015, 1016}}, {kBuildingBase + 4 * 5, {1020}},
            {kBuildingBase + 5 * 5, {1025}},  {kBuildingBase + 6 * 5, {1030}},       {kChurch, {900, 901}},
            {kShipInOut, {950, 951}},         {kCollapse, {970}},                    {60000, {60000}},                      {60060, {60060}},
            {kBuildingBase + 105 * 5, {1525}}, {kBuildingBase + 106 * 5, {1530}},
            // Lists that name no sample.
            {kBuildingBase + 8 * 5, {}},      {60001, {}},                           {60061, {}}};
        std::string ini;
        for (const auto& [list, ids] : lists) {
            ini += List(list, ids);
            for (int id : ids) Put("sfx/s" + std::to_string(id) + ".wav", test::SquareWav(kSecond));
        }
        dir.Write("scripts/sound.ini", ini);
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\nTilePath=t\nTileFormat=t\nShaderFormat=t\nCreaturePath=t\n"
                             "CreatureFormat=t\nSpawnFormat=t\nNodesFormat=t\nTownFormat=t\nTownPath=t\nSampleTile=none\n"
                             "SeaBattleShaderCnt=1\nFogTexCnt=1\nDownVector=17 11 0\nTileSize=34 21 0\nScrollDelay=40\n"
                             "GebaeudeSoundListBase=1000\nSoundsProGebaeude=5\nGebaeudeMinDist=100\nPanDist=200\n"
                             "VolDist=300\nGebaeudeTypLockTime=4000\nGebaeudeKanalLockTime=2000\n"
                             "ChurchSoundList=900\nShipInOutSoundList=950\nBuildingCollapseList=970\n");
        g_ScriptCache.Clear();
        sm.SetClocks([this] { return now; }, [] { return 0u; }, [](uint32_t) {});
        sm.LoadConfig();
        sm.Startup();
        ASSERT_TRUE(sm.IsSoundOn());
        previous = g_SoundManager;
        // The view loads its sound lists into the global manager, so this one has to be in place
        // before LoadSettings. The previous one comes back in TearDown.
        g_SoundManager = &sm;
        g_FrameClock.gameClock = now;
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetPos(0, kViewTop);
        view.SetSize(kViewW, kViewH, 0);
        ASSERT_TRUE(view.AllocateLayers(60, 80));
        // As the game's view: it asks the game screen whether it is on top.
        ConnectTownView(view);
    }
    void TearDown() override {
        // The view gives up its slots while the manager still runs; after Shutdown the voices they
        // refer to would be gone.
        view.Reset();
        sm.Shutdown();
        g_SoundManager = previous;
        g_ScriptCache.Clear();
    }
    // Manager and view read different clocks, and both must show the same time for the end times
    // of slots to come out right.
    void At(uint32_t ms) { g_FrameClock.gameClock = now = ms; }
    // The fake output plays `frames` of every voice (at its own rate, which
    // may be above the samples').
    void Play(size_t frames) {
        // Four times the frames covers an output rate of up to 88200 against samples at 22050. The
        // call thus plays at least the time asked for and often more, so it suits letting a sound
        // finish but not stopping at an exact point within it.
        frames *= 4;
        // Two values for each frame, left and right.
        std::vector<int16_t> out(frames * 2);
        AilMix(sm.GetDriver(), out.data(), frames);
    }
    // A screen point d pixels right of the middle of the view.
    int32_t RightOfMiddle(int32_t d) const { return kViewW / 2 + d; }
    // Building requests take screen points, so the view's top counts: 100 + 150 = 250. Its left
    // edge is at 0, which is why RightOfMiddle adds nothing for x.
    static constexpr int32_t kMiddleY = kViewTop + kViewH / 2;
    // The key alone does not show that a voice is sounding, so the playing status is asked for as
    // well.
    int PlayingVoicesOf(int id) const {
        int n = 0;
        for (int i = 0; i < CSoundManager::kVoices; ++i)
            if (sm.GetVoiceKey(i) == id && AIL_sample_status(sm.GetVoice(i)) == SMP_PLAYING) ++n;
        return n;
    }

    test::TempDir dir{true};
    test::ScopedFakeAudio fake;
    CSoundManager sm;
    CSoundManager* previous = nullptr;
    uint32_t now = 5000;
    // Destroyed before the manager and the fake output, which are declared above it.
    CLightningView view;
};

TEST_F(ViewSoundTest, TheSettingsLoadOneListPerBuildingTypeAndTheFixedOnes) {
    // 106 building types, five sounds apart from 1000: the last is 1525.
    for (int list : {kBuildingBase, kBuildingBase + 15, kBuildingBase + 525, kChurch, kShipInOut, 60000, 60060})
        EXPECT_GT(sm.GetSoundListCount(list), 0) << list;
    EXPECT_EQ(sm.GetSoundListCount(kBuildingBase + 530), 0);
}

// The fixture's manager already holds the lists from SetUp and could not show that a refused load
// adds none, so a fresh manager takes its place.
TEST_F(ViewSoundTest, AStringKeyLeftEmptyRefusesTheSettingsAndLoadsNoSoundList) {
    sm.Shutdown();
    CSoundManager fresh;
    fresh.SetClocks([this] { return now; }, [] { return 0u; }, [](uint32_t) {});
    fresh.LoadConfig();
    fresh.Startup();
    g_SoundManager = &fresh;
    std::string ini = dir.Read("iso.ini");
    const size_t at = ini.find("TownFormat=t");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of "TownFormat=t", so the key stays in the file with nothing behind it.
    dir.Write("bad.ini", ini.substr(0, at) + "TownFormat=" + ini.substr(at + 12));
    g_ScriptCache.Clear();
    test::MessageBoxRecorder boxes;
    CLightningView other;
    EXPECT_FALSE(other.LoadSettings("bad.ini", 0));
    EXPECT_EQ(fresh.GetSoundListCount(kBuildingBase), 0);
    EXPECT_EQ(fresh.GetSoundListCount(kChurch), 0);
    // The same manager takes the lists from the whole settings.
    EXPECT_TRUE(other.LoadSettings("iso.ini", 0));
    EXPECT_GT(fresh.GetSoundListCount(kBuildingBase), 0);
    // The second view lets go before its manager shuts down. The fixture's manager is then put
    // back and started again, so that TearDown finds what it expects.
    other.Reset();
    fresh.Shutdown();
    g_SoundManager = &sm;
    sm.Startup();
}

TEST_F(ViewSoundTest, PanAndVolumeFollowThePointsPlaceFromTheMiddleOfTheView) {
    // These are map points, made from scroll position and half the view's size. The view's place
    // on the screen does not enter, unlike with kMiddleY.
    const int32_t cx = view.GetScrollX() + kViewW / 2, cy = view.GetScrollY() + kViewH / 2;
    struct Case {
        int32_t dx, dy, pan, volume;
    };
    // Volume falls with the square of the distance: 100 pixels out of 300 give 127 - 1270000 /
    // 90000 = 127 - 14 = 113. Pan depends on dx alone and is held between 0 and 127: half of
    // PanDist to the left gives 32, and 300 to the right is already past the end.
    const Case cases[] = {
        {0, 0, 64, 127},                                       // the middle
        {kVolDist, 0, 127, 0},                                 // VolDist away: silent, pan at its end
        {0, -kVolDist, 64, 0},                                 // straight up as far
        {-kPanDist / 2, 0, 32, 127 - (100 * 100 * 127) / (300 * 300)},  // half-way to the left
        {-2 * kPanDist, 0, 0, 0},                              // far left: pan at 0
    };
    for (const Case& c : cases) {
        int32_t pan = -1, volume = -1;
        view.GetPanVolume(cx + c.dx, cy + c.dy, &pan, &volume);
        EXPECT_EQ(pan, c.pan) << c.dx << "," << c.dy;
        EXPECT_EQ(volume, c.volume) << c.dx << "," << c.dy;
    }
}

TEST_F(ViewSoundTest, ABuildingIsHeardUpToTheHearingDistanceAndTheNearerOneWins) {
    view.RequestBuildingSound(RightOfMiddle(kMinDist + 1), kMiddleY, 3);
    EXPECT_FALSE(view.GetSoundSlot(0).inUse) << "one pixel too far";
    view.RequestBuildingSound(RightOfMiddle(kMinDist), kMiddleY, 3);
    ASSERT_TRUE(view.GetSoundSlot(0).inUse) << "exactly at the hearing distance";
    EXPECT_EQ(view.GetSoundSlot(0).x, RightOfMiddle(kMinDist) + view.GetScrollX());
    // A second building waits for the first reservation; only a nearer one replaces it.
    view.RequestBuildingSound(RightOfMiddle(90), kMiddleY, 4);
    // 100 across and 10 up is about 100.5 pixels away, farther than the reserved 90, so type 4
    // keeps the slot.
    view.RequestBuildingSound(RightOfMiddle(kMinDist), kMiddleY - 10, 5);
    EXPECT_EQ(view.GetSoundSlot(0).sound, 4);
    EXPECT_FALSE(view.GetSoundSlot(1).inUse);
    view.RequestBuildingSound(RightOfMiddle(10), kMiddleY, 6);  // a type without samples of its own group
    EXPECT_EQ(view.GetSoundSlot(0).sound, 6);
    view.RequestBuildingSound(RightOfMiddle(5), kMiddleY, 7);  // no list: never sounds
    EXPECT_EQ(view.GetSoundSlot(0).sound, 6);
}

TEST_F(ViewSoundTest, AStartedBuildingHoldsItsChannelPastItsSoundAndLocksItsType) {
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 3);
    view.StartBuildingSounds();
    const ViewSoundSlot& s = view.GetSoundSlot(0);
    ASSERT_NE(s.sample, nullptr);
    // With the clock at 5000, one second of sound and a channel lock of 2000, the end lies from
    // 5000 + 1000 + 1000 = 7000 up to, but not including, 5000 + 1000 + 3000 = 9000.
    EXPECT_GE(s.endTime, now + 1000 + 1000);  // its second, then half to one and a half channel locks
    EXPECT_LT(s.endTime, now + 1000 + 3000);
    // The same type is locked; another type takes the next slot.
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 3);
    EXPECT_FALSE(view.GetSoundSlot(1).inUse);
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 4);
    EXPECT_TRUE(view.GetSoundSlot(1).inUse);

    // A copy, because s refers to the slot itself and the slot is released below.
    const uint32_t end = s.endTime;
    Play(kSecond + 10);
    // The sample has run out but the clock is one millisecond short, which separates the end of
    // the sound from the end of the lock.
    At(end - 1);
    view.UpdateSounds();
    EXPECT_TRUE(view.GetSoundSlot(0).inUse) << "the sample ended, the channel lock has not";
    At(end);
    view.UpdateSounds();
    EXPECT_FALSE(view.GetSoundSlot(0).inUse);
}

TEST_F(ViewSoundTest, WhileTheTownLaysStreetsThreeBuildingsSoundAndTheFourthChannelWaitsForConstruction) {
    test::MakeSmallGame(TestSession());
    CTown& town = *TestState().world.GetTown(1);
    view.SetGameState(&TestState());
    view.SetTown(1);
    struct Case {
        uint16_t streets, limit;
        int buildingSlots;
    };
    for (const Case& c : {Case{3, 9, 3}, Case{9, 9, 4}}) {
        // Stopping everything also clears the slots and type locks of the first round; otherwise
        // the same four types would be refused in the second.
        sm.StopAllSamples();
        town.streets = c.streets;
        town.streetLimit = c.limit;
        // Update works out the town flag from the street counts, so it has to run before the
        // requests that depend on it.
        view.Update();
        ASSERT_EQ(view.GetTownFlag() != 0, c.streets < c.limit);
        for (uint16_t type : {3, 4, 5, 6}) {
            view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, type);
            // Only one reservation waits at a time, so each must be started before the next type
            // can get a slot.
            view.StartBuildingSounds();
        }
        int sounding = 0;
        for (int i = 0; i < kBuildingSoundSlots; ++i) sounding += view.GetSoundSlot(i).sample != nullptr;
        EXPECT_EQ(sounding, c.buildingSlots) << c.streets << " of " << c.limit;
        if (c.buildingSlots == 3) {
            // Type 0 stands for construction here and gets slot 3, which the four other types
            // could not take while the streets were unfinished.
            view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 0);
            EXPECT_EQ(view.GetSoundSlot(3).sound, 0);
            EXPECT_TRUE(view.GetSoundSlot(3).inUse) << "construction takes the kept channel";
        }
    }
    view.SetGameState(nullptr);
    test::EndSmallGame(TestSession());
}

TEST_F(ViewSoundTest, OneShotUniqueAndShipSoundsTakeTheirOwnSlots) {
    const int32_t cx = view.GetScrollX() + kViewW / 2, cy = view.GetScrollY() + kViewH / 2;
    EXPECT_TRUE(view.PlaySoundAt(cx, cy, 60000));
    EXPECT_TRUE(view.GetSoundSlot(kFirstPointSoundSlot).inUse);
    // At VolDist the volume is 0. The call still reports success but takes up no slot.
    EXPECT_TRUE(view.PlaySoundAt(cx + kVolDist, cy, 60000)) << "silent, yet answered";
    EXPECT_FALSE(view.GetSoundSlot(kFirstPointSoundSlot + 1).inUse);

    EXPECT_TRUE(view.PlaySoundAt(cx, cy, 60060)) << "a unique group goes to the unique slots";
    EXPECT_FALSE(view.PlayUniqueSound(60060)) << "not twice at once";
    EXPECT_EQ(PlayingVoicesOf(60060), 1);

    view.PlayShipSound(cx, cy, 1);
    // Ship slots fill from the end: the first sound takes the last slot and a different one the
    // slot before it. The sound number is added to the list base, so ship sound 1 plays sample
    // 951.
    EXPECT_EQ(view.GetSoundSlot(kSoundSlotCount - 1).sound, 1) << "the last free ship slot";
    view.PlayShipSound(cx, cy, 1);
    EXPECT_EQ(PlayingVoicesOf(kShipInOut + 1), 1) << "the same ship sound is not started again";
    view.PlayShipSound(cx, cy, 0);
    EXPECT_EQ(view.GetSoundSlot(kSoundSlotCount - 2).sound, 0);

    view.SetVisible(false);
    EXPECT_FALSE(view.PlaySoundAt(cx, cy, 60000));
}

TEST_F(ViewSoundTest, AnEmptyListPlaysNothing) {
    const int32_t cx = view.GetScrollX() + kViewW / 2, cy = view.GetScrollY() + kViewH / 2;
    // Type 8 has a list with no samples, so the request gets past the check for a list and fails
    // only when it is started.
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 8);
    view.StartBuildingSounds();
    view.PlaySoundAt(cx, cy, 60001);
    view.PlayUniqueSound(60061);
    Play(100);
    view.UpdateSounds();
    for (int i = 0; i < kSoundSlotCount; ++i) EXPECT_EQ(view.GetSoundSlot(i).sample, nullptr) << i;
    for (int i = 0; i < kUniqueSoundSlots; ++i) EXPECT_EQ(view.GetUniqueSound(i).sample, nullptr) << i;
    for (int i = 0; i < CSoundManager::kVoices; ++i)
        EXPECT_NE(AIL_sample_status(sm.GetVoice(i)), SMP_PLAYING) << "voice " << i;
    // The building's channel is free again for a type that sounds.
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 3);
    view.StartBuildingSounds();
    EXPECT_NE(view.GetSoundSlot(0).sample, nullptr);
}

TEST_F(ViewSoundTest, StoppingEverySampleLeavesNoSlotHoldingAVoice) {
    const int32_t cx = view.GetScrollX() + kViewW / 2, cy = view.GetScrollY() + kViewH / 2;
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 3);
    view.StartBuildingSounds();
    view.PlaySoundAt(cx, cy, 60000);
    view.PlayUniqueSound(60060);
    view.PlayShipSound(cx, cy, 0);
    // The view is not called here, yet its slots must be empty afterwards. One that kept its voice
    // would go on pointing at a voice the manager may give to another sound.
    sm.StopAllSamples();
    for (int i = 0; i < kSoundSlotCount; ++i) {
        EXPECT_EQ(view.GetSoundSlot(i).sample, nullptr) << i;
        EXPECT_FALSE(view.GetSoundSlot(i).inUse) << i;
    }
    for (int i = 0; i < kUniqueSoundSlots; ++i) EXPECT_FALSE(view.GetUniqueSound(i).inUse);
    // The type locks went too: the same building may sound at once.
    view.RequestBuildingSound(RightOfMiddle(0), kMiddleY, 3);
    // The clock has not moved, so a surviving type lock of 4000 ms would refuse this request.
    EXPECT_TRUE(view.GetSoundSlot(0).inUse);
}

TEST_F(ViewSoundTest, TheChurchRingsTheHourStrokeAfterStrokeAndChimesTheHalfHour) {
    LocalClockTime time{15, 0};
    struct Case {
        int hour, minute;
        int strokes;  // strokes in all
    };
    // The count follows a twelve-hour clock, with 15 giving 3 and 23 giving 11. Noon rings twelve
    // and midnight none, so the two are not alike.
    const Case cases[] = {{15, 0, 3}, {0, 0, 0}, {12, 0, 12}, {23, 0, 11}};
    for (const Case& c : cases) {
        // Reset makes the view forget the hour it last rang. It also needs its settings, town and
        // clock again afterwards.
        view.Reset();
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetTown(2);
        view.SetLocalClock([&] { return time; });
        time = {c.hour, c.minute};
        int rung = 0;
        // 40 frames leave room for twelve strokes and for showing that none follows. Each frame
        // plays past the end of a stroke, so a stroke is counted once.
        for (int frame = 0; frame < 40; ++frame) {
            view.Update();
            // One stroke at a time: the next starts only once this one ended.
            const int playing = PlayingVoicesOf(kChurch);
            EXPECT_LE(playing, 1);
            rung += playing;
            Play(kSecond + 10);
        }
        EXPECT_EQ(rung, c.strokes) << c.hour << ":00";
        sm.StopAllSamples();
    }
    // Half past: one chime of the next list, and no strokes.
    time = {15, 30};
    view.Update();
    EXPECT_EQ(PlayingVoicesOf(kChurch + 1), 1);
    EXPECT_EQ(PlayingVoicesOf(kChurch), 0);
    // The clock still says half past, so the second update has to remember that the chime has been
    // rung.
    view.Update();
    EXPECT_EQ(PlayingVoicesOf(kChurch + 1), 1) << "once per half hour";
}

TEST_F(ViewSoundTest, AfterAResetNothingRingsAndHidingTheViewSilencesTheRest) {
    LocalClockTime time{10, 17};
    view.SetLocalClock([&] { return time; });
    view.SetTown(0);
    view.Update();
    EXPECT_LT(view.GetChurchStrokes(), 0) << "a negative count rings nothing";
    EXPECT_EQ(view.GetChurchSample(), nullptr);
    time = {10, 0};
    view.Update();
    // The count holds the strokes still to come: ten o'clock has started its first, which leaves
    // nine.
    EXPECT_EQ(view.GetChurchStrokes(), 9);
    ASSERT_NE(view.GetChurchSample(), nullptr);
    view.SetVisible(false);
    view.Update();
    EXPECT_EQ(PlayingVoicesOf(kChurch), 0);
    view.SetVisible(true);
    Play(kSecond + 10);
    // The nine strokes left over when the view was hidden must not go on once it is shown again,
    // though the clock still says ten.
    view.Update();
    EXPECT_EQ(PlayingVoicesOf(kChurch), 0);
    // Outside a town the hour passes without bells.
    view.Reset();
    ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
    view.SetLocalClock([&] { return time; });
    // 255 names no town. The hour moves on to eleven as well, so the silence cannot come from ten
    // having been rung already.
    view.SetTown(255);
    time = {11, 0};
    view.Update();
    EXPECT_EQ(PlayingVoicesOf(kChurch), 0);
}

TEST_F(ViewSoundTest, LockTimesOfZeroAreRefusedAtLoad) {
    for (const char* key : {"GebaeudeTypLockTime", "GebaeudeKanalLockTime"}) {
        std::string ini = dir.Read("iso.ini");
        const size_t at = ini.find(key);
        ASSERT_NE(at, std::string::npos);
        const size_t end = ini.find('\n', at);
        // Only the value is exchanged: the text after it starts at the line break, so the keys
        // that follow stay as they were.
        dir.Write("bad.ini", ini.substr(0, at) + key + "=0" + ini.substr(end));
        g_ScriptCache.Clear();
        test::MessageBoxRecorder boxes;
        EXPECT_FALSE(view.LoadSettings("bad.ini", 0)) << key;
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(key), std::string::npos);
    }
}


// A building going up and burning at once stays when the town takes it
// away, and collapses aloud where it stands while the game's screen shows.
TEST_F(ViewSoundTest, ABurningBuildingTakenAwayStaysAndCollapsesAloud) {
    struct Burning : test::TestObject {
        using TestObject::TestObject;
        // The fixed status keeps the building in this condition for both removals.
        int GetBuildStatus() override { return 2; }
    };
    auto* house = new Burning(nullptr, 42);
    house->data.index = 1;
    house->data.footprintLeft = house->data.footprintRight = 1;
    house->data.strips.assign(1, SpriteFrame{0, 0, 16, 21});
    ASSERT_TRUE(view.GetObjects().Put(house, 1));
    const int32_t col = 6, row = 14;
    view.PutObject(uint32_t(col), uint32_t(row), 1);

    // Under another screen the collapse is not heard.
    view.RemoveObjectAt(col, row);
    EXPECT_EQ(PlayingVoicesOf(kCollapse), 0);

    CGameScreen screen;
    g_ScreenList.AddScreen(&screen);
    // The first call left the building standing, so the same tile can be used again; only the game
    // screen in the list is new.
    view.RemoveObjectAt(col, row);
    EXPECT_EQ(CellIndex(*view.CellAt(kLayerObjects, col, row)), 1) << "it stays until the fire is out";
    EXPECT_EQ(PlayingVoicesOf(kCollapse), 1);
    // The screen is a local object and must leave the global list before it is destroyed.
    g_ScreenList.RemoveScreen(&screen);
}

} // namespace
} // namespace velmora
