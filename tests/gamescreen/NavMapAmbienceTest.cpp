// Life on the sea chart: where the ambient figures appear, the wandering
// ship, the weather slots drawn from the ship manager's hazards, and the
// chart's sounds on the real sound manager over the fake output. None of
// it may touch the game.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "kit/SoundOnFakeAudio.h"
#include "kit/StateHash.h"
#include "ships/ShipManager.h"
#include "world/Random.h"

#include <cstring>

namespace velmora {
namespace {

using test::GameScreenFixture;

// Every sound list of the chart with one sample of a second.
std::string ChartSounds() {
    // Each sample takes its list's number as its ID, so 3100 gives SoundList3100 with IDs=3100 and
    // a SAMPLE3100 section naming sfx/s3100.wav. LoadChart writes the wav files from its own copy
    // of the seven numbers, so the two lists must stay in step.
    std::string ini;
    for (int list : {1000, 2000, 3000, 3100, 3200, 4000, 5000}) {
        const std::string n = std::to_string(list);
        ini += "[SoundList" + n + "]\nCount=1\nFiles=sfx\nIDs=" + n + "\n[SAMPLE" + n + "]\nSampleFile=sfx/s" + n +
               ".wav\n";
    }
    return ini;
}

// SetUp builds no chart: a test calls LoadChart first, then moves the clock, keys and scroll by
// hand and calls the chart's update methods itself.
class NavMapAmbienceTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        test::WriteTga(dir.File("bg.tga"), 4, 4, 0xFF304050);
        test::WriteTga(dir.File("icons.tga"), 256, 56, 0xFF806040);
        // Key states, clock and interface random numbers are globals that outlive a test, so they
        // get fixed values here. The keys are cleared again in TearDown, in case a test stopped
        // with one held.
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        g_FrameClock.gameClock = g_FrameClock.frameTime = 1000;
        InterfaceRand().Seed(11);
        Session().MutableState().settings.soundVolume = 127;
    }
    void TearDown() override {
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        // The chart goes while the base fixture still stands. Left to the destructor, it would
        // outlive GameScreenFixture::TearDown.
        chart.reset();
        GameScreenFixture::TearDown();
    }
    // The chart with its figures, on a sound card when `sound`.
    void LoadChart(bool sound, const std::string& script = test::AmbientChartScript()) {
        if (sound) {
            dir.Write("scripts/sound.ini", ChartSounds());
            for (int list : {1000, 2000, 3000, 3100, 3200, 4000, 5000})
                dir.Write("sfx/s" + std::to_string(list) + ".wav", test::WavOfMs(1000));
            // The order matters: the sound files are on disk first, then cached scripts are
            // dropped so that no older one is used, then the audio starts, and only then is the
            // chart loaded.
            g_ScriptCache.Clear();
            ASSERT_TRUE(audio.Start());
        }
        chart = test::LoadedChart(dir, script);
    }
    // The chart point in the middle of the chart's view.
    Point3 Middle() const { return {chart->GetScrollX() + 300, chart->GetScrollY() + 200, 0}; }
    // The borders count as inside on all four sides, and one matching area is enough.
    static bool InAreas(std::span<const CNavMap::AmbientArea> areas, ChartPoint p) {
        return std::any_of(areas.begin(), areas.end(),
                           [&](const auto& a) { return p.x >= a.x0 && p.x <= a.x1 && p.y >= a.y0 && p.y <= a.y1; });
    }

    test::SoundOnFakeAudio audio;
    std::unique_ptr<CNavMap> chart;
};

TEST_F(NavMapAmbienceTest, EveryFigureAppearsInItsAreasAndStartsInsideTheChart) {
    LoadChart(false);
    chart->SetScroll(250, 150);
    struct Group {
        int id;
        std::span<const CNavMap::AmbientArea> areas;
        int count;
        int started = 0;
    } groups[] = {{0, CNavMap::WhaleAreas(), 2}, {7, CNavMap::GullAreas(), 3}, {3, CNavMap::MonsterAreas(), 4}};
    // Group 3 stands for the whole array of anims 3 to 6, so its index runs from 0 to 3.
    auto figure = [&](int group, int i) -> const C2DAnimation& {
        return group == 0 ? chart->GetAnim0()[size_t(i)] : group == 7 ? chart->GetAnim7()[size_t(i)]
                                                                       : chart->GetAnim3to6()[size_t(i)];
    };
    // One flag for each figure, 2 + 3 + 4 = 9. The counter k walks them in the order of the
    // groups, so a changed count needs a changed size here.
    std::vector<bool> wasRunning(9, false);
    for (int frame = 0; frame < 1500; ++frame) {
        chart->UpdateAmbience();
        int k = 0;
        for (Group& g : groups)
            for (int i = 0; i < g.count; ++i, ++k) {
                const ChartPoint at = chart->GetAmbientSpot(g.id, i);
                const C2DAnimation& a = figure(g.id, i);
                ASSERT_TRUE(InAreas(g.areas, at)) << "group " << g.id << " at " << at.x << "," << at.y;
                EXPECT_EQ(a.GetX(), at.x - chart->GetScrollX());
                EXPECT_EQ(a.GetY(), at.y - chart->GetScrollY());
                // Only the step from stopped to running is held against the 600 by 400 view. A
                // figure already under way may cross its edge, while its spot must lie in its
                // areas on every frame.
                if (a.IsRunning() && !wasRunning[size_t(k)]) {
                    ++g.started;
                    EXPECT_GE(a.GetX(), 0);
                    EXPECT_GE(a.GetY(), 0);
                    EXPECT_LE(a.GetX() + a.GetWidth(), 600);
                    EXPECT_LE(a.GetY() + a.GetHeight(), 400);
                }
                wasRunning[size_t(k)] = a.IsRunning();
            }
        // A figure that ran its course may appear again elsewhere.
        if (frame % 100 == 99) g_FrameClock.gameClock += 1000;
    }
    // Without a start the view checks above would never have run, and the test would pass without
    // having shown anything.
    for (const Group& g : groups) EXPECT_GT(g.started, 0) << "group " << g.id;
}

TEST_F(NavMapAmbienceTest, TheWandererDriftsAFifthOfAPixelAFrameAndTurnsWithinTenSeconds) {
    LoadChart(false);
    chart->SetVisible(true);
    // Compass directions 0 north-east to 7 north, clockwise.
    const int stepX[8] = {1, 1, 1, 0, -1, -1, -1, 0}, stepY[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    // Gives the direction whose figure runs, or -1 when none does.
    auto running = [&] {
        int n = -1;
        for (int d = 0; d < 8; ++d)
            if (chart->GetMoverAnims()[size_t(d)].IsRunning()) {
                EXPECT_EQ(n, -1) << "two directions at once";
                n = d;
            }
        return n;
    };
    ASSERT_EQ(running(), 0);
    int dir = 0;
    uint32_t now = g_FrameClock.gameClock;
    for (int turn = 0; turn < 30; ++turn) {
        // One past the time the turn is due, so that the next update is the one that turns. The
        // max keeps the clock from running backwards.
        now = std::max(now, chart->GetMoverTurnTime()) + 1;
        g_FrameClock.gameClock = now;
        const float x = chart->GetMoverX(), y = chart->GetMoverY();
        chart->UpdateAmbience();
        // A turn moves nothing and takes a neighbouring direction.
        EXPECT_EQ(chart->GetMoverX(), x);
        EXPECT_EQ(chart->GetMoverY(), y);
        const int next = running();
        // Adding 7 modulo 8 is one step back without a negative number: from 0 the neighbours are
        // 1 and 7.
        EXPECT_TRUE(next == (dir + 1) % 8 || next == (dir + 7) % 8) << dir << " to " << next;
        // The subtraction is unsigned, so a turn time before now would wrap to a huge number and
        // fail here too.
        EXPECT_LE(chart->GetMoverTurnTime() - now, 10000u);
        dir = next;
        // With no wait at all the very next update may turn again, so there is no straight drift
        // to measure.
        if (chart->GetMoverTurnTime() <= now) continue;
        for (int f = 1; f <= 5; ++f) {
            chart->UpdateAmbience();
            // The clock stands during these five updates, so the drift goes by frames and not by
            // time. Heading 1, east, x has grown by 1.0 after the fifth and y is unchanged; a
            // diagonal heading moves the full fifth on both axes.
            EXPECT_NEAR(chart->GetMoverX(), x + 0.2f * float(f * stepX[dir]), 1e-3f);
            EXPECT_NEAR(chart->GetMoverY(), y + 0.2f * float(f * stepY[dir]), 1e-3f);
        }
    }
}

TEST_F(NavMapAmbienceTest, HazardsInSightBecomeWeatherSlotsAndOnlyThoseInViewAreHeard) {
    LoadChart(true);
    chart->SetScroll(0, 0);
    CGameState& state = Session().MutableState();
    // Ship numbers run from 0, so the count itself is the first number that belongs to no ship.
    const uint16_t ships = state.ships.ShipCount();
    const struct {
        SeaHazard hazard;
        uint8_t kind;
        Rect box;
        ChartPoint pos;
        bool heard;
    } cases[] = {
        // A storm stands 30 pixels taller above and below.
        {{0, 10, 300, 200, 0, 1}, 0, {268, 138, 332, 262}, {300, 170}, true},
        {{0, 10, 100, 100, 1, 5}, 1, {68, 68, 132, 132}, {100, 100}, true},
        // An iceberg out of view: drawn where it is, silent.
        {{0, 10, 2000, 1500, 2, 1}, 2, {1968, 1468, 2032, 1532}, {2000, 1500}, false},
        // Not shown, not a ship's, not a kind of weather.
        {{0, 10, 300, 200, 1, 0}, CNavMap::kNoWeather, {}, {}, false},
        {{ships, 10, 300, 200, 1, 1}, CNavMap::kNoWeather, {}, {}, false},
        {{0, 10, 300, 200, 7, 1}, CNavMap::kNoWeather, {}, {}, false},
    };
    // Case i goes into hazard record i and is expected in weather slot i, so the refused records
    // must leave their own slots empty and not shift the others.
    for (size_t i = 0; i < std::size(cases); ++i) state.ships.hazards[i] = cases[i].hazard;
    chart->UpdateWeatherSlots();
    const auto& heard = chart->GetSoundEntries(CNavMap::kWeatherSound);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int s = static_cast<int>(i);
        EXPECT_EQ(chart->GetWeatherKind(s), cases[i].kind) << i;
        if (cases[i].kind != CNavMap::kNoWeather) {
            EXPECT_EQ(chart->GetWeatherBox(s), cases[i].box) << i;
            EXPECT_EQ(chart->GetWeatherPos(s), cases[i].pos) << i;
        }
        // A weather sound's entry carries its slot number as the ID.
        const bool found = std::any_of(heard.begin(), heard.end(), [&](const auto& e) { return e.id == s; });
        EXPECT_EQ(found, cases[i].heard) << i;
    }
    // Three slots are drawn, but the iceberg is silent, which leaves two samples.
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 2);
    // Gone from the records, gone from the chart.
    for (SeaHazard& h : state.ships.hazards) h = SeaHazard{};
    chart->UpdateWeatherSlots();
    for (int s = 0; s < CNavMap::kWeatherSlots; ++s) EXPECT_EQ(chart->GetWeatherKind(s), CNavMap::kNoWeather);
}

TEST_F(NavMapAmbienceTest, ASightingSilencesTheRestAndSoundsFadeWithTheirDistance) {
    LoadChart(true);
    chart->SetScroll(1000, 800);
    const Point3 m = Middle();
    // PanDist 600, VolDist 900.
    const struct {
        int dx, dy;
        // The volumes fit 127 * (1 - (distance / 900)^2), rounded: 300 away gives 112.9, so 113,
        // and 600 gives 70.6, so 71. The pans fit 64 + 64 * dx / 600, held within 0 to 127: 300 to
        // the right gives 96, and 600 would give 128, so 127.
        int volume, pan;
    } points[] = {{0, 0, 127, 64},    {300, 0, 113, 96},  {600, 0, 71, 127}, {-600, 0, 71, 0},
                  {0, -600, 71, 64}, {900, 0, 0, 127},   {0, 900, 0, 64},   {-2000, 0, 0, 0}};
    for (const auto& p : points) {
        const CNavMap::VolumePan vp = chart->GetSoundVolumePan(m.x + p.dx, m.y + p.dy);
        EXPECT_EQ(vp.volume, p.volume) << p.dx << "," << p.dy;
        EXPECT_EQ(vp.pan, p.pan) << p.dx << "," << p.dy;
    }

    chart->PlaySightingSound(m.x, m.y);
    // A second sighting while the first still sounds adds neither an entry nor a sample.
    chart->PlaySightingSound(m.x + 50, m.y);
    EXPECT_TRUE(chart->IsSightingSoundOn());
    EXPECT_EQ(chart->GetSoundEntries(CNavMap::kSightSound).size(), 1u);
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 1);
    // While it plays the chart keeps every other sound back.
    chart->UpdateSounds(CNavMap::kShipSound, 3, m.x, m.y, 0);
    chart->UpdateSounds(CNavMap::kSelectSound, 3, m.x, m.y, 0);
    EXPECT_TRUE(chart->GetSoundEntries(CNavMap::kShipSound).empty());
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 1);

    // Over: the hold ends, and a ship is heard where it is, up to VolDist.
    audio.sound.StopAllSamples();
    chart->AdjustSoundLevels();
    EXPECT_FALSE(chart->IsSightingSoundOn());
    // At exactly VolDist the volume is 0, as in the table above, and no sample starts. The next
    // call uses another ship's number, so this one cannot get in its way.
    chart->UpdateSounds(CNavMap::kShipSound, 4, m.x + 900, m.y, 0);
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 0);
    chart->UpdateSounds(CNavMap::kShipSound, 5, m.x, m.y, 0);
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 1);
    // The same ship again while its sound lasts is not.
    chart->UpdateSounds(CNavMap::kShipSound, 5, m.x, m.y, 0);
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 1);
}

TEST_F(NavMapAmbienceTest, ASidewaysScrollPansTheSoundsAgain) {
    LoadChart(true);
    const struct {
        int key;
        bool repanned;
    } cases[] = {{kVkRight, true}, {kVkDown, false}};
    for (const auto& c : cases) {
        chart->SetScroll(1000, 800);
        audio.sound.StopAllSamples();
        const Point3 m = Middle();
        // The key code doubles as the ship's number, which differs between the two rounds. The
        // ship lies 200 right of the middle, so its pan starts above 64 and has room to fall.
        chart->UpdateSounds(CNavMap::kShipSound, c.key, m.x + 200, m.y, 0);
        ASSERT_FALSE(chart->GetSoundEntries(CNavMap::kShipSound).empty());
        const HSAMPLE sample = chart->GetSoundEntries(CNavMap::kShipSound).back().sample;
        ASSERT_NE(sample, nullptr);
        const int pan = AIL_sample_pan(sample);
        g_KeyState[c.key] = kKeyPressed | kKeyHeld;
        // The last update is set to the present before the clock moves on, so the scroll covers
        // exactly 200 of frame time.
        chart->SetLastUpdateTime(g_FrameClock.frameTime);
        g_FrameClock.frameTime += 200;
        chart->ScrollByInput(g_FrameClock.frameTime);
        g_KeyState[c.key] = 0;
        chart->AdjustSoundLevels();
        // Scrolled right, the ship lies nearer the middle.
        EXPECT_EQ(AIL_sample_pan(sample) < pan, c.repanned) << c.key;
    }
}

TEST_F(NavMapAmbienceTest, AChartWithoutSoundDistancesSaysSoAndKeepsSilent) {
    std::string script = test::AmbientChartScript();
    const std::string keys = "PanDist = 600\nVolDist = 900\n";
    // The text must match the script's lines exactly. If it were not found, erase would throw and
    // the test would fail, not go on with the distances still in place.
    script.erase(script.find(keys), keys.size());
    LoadChart(true, script);
    EXPECT_TRUE(std::any_of(boxes.texts.begin(), boxes.texts.end(),
                            [](const std::string& t) { return t.find("PanDist") != std::string::npos; }));
    const Point3 m = Middle();
    // The middle of the view is the loudest place, 127 on a chart with its distances, so a 0 here
    // means silence everywhere.
    EXPECT_EQ(chart->GetSoundVolumePan(m.x, m.y).volume, 0);
    chart->UpdateSounds(CNavMap::kShipSound, 1, m.x, m.y, 0);
    EXPECT_EQ(audio.sound.CountPlayingSamples(), 0);
}

TEST_F(NavMapAmbienceTest, TheChartsLifeLeavesTheGameAsItWas) {
    LoadChart(true);
    chart->SetVisible(true);
    CGameState& state = Session().MutableState();
    // The storm is set before the hash is taken, so it counts as part of the game, and it gives
    // the weather slots something to draw.
    state.ships.hazards[0] = SeaHazard{0, 10, 1200, 1000, 0, 1};
    const uint64_t before = test::HashState(state);
    // A single draw from the game's own random numbers would change its later course, so their
    // state is compared by itself as well.
    const uint32_t rand = state.rand.State();
    // 200 frames of 20 make 4000 on both clocks, with a sighting sound asked for at frames 0, 50,
    // 100 and 150.
    for (int frame = 0; frame < 200; ++frame) {
        g_FrameClock.frameTime += 20;
        g_FrameClock.gameClock += 20;
        chart->Update();
        if (frame % 50 == 0) chart->PlaySightingSound(1200, 1000);
    }
    EXPECT_EQ(test::HashState(state), before);
    EXPECT_EQ(state.rand.State(), rand);
}

} // namespace
} // namespace velmora
