// The background music of a running game on the real sound manager over
// the fake output: which track plays where, the pauses between tracks, the
// atmosphere that fills them, and sound scripts that do not add up.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "battles/BattleList.h"
#include "gamescreen/NavMap.h"
#include "kit/SoundOnFakeAudio.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/World.h"

#include <set>

namespace velmora {
namespace {

using test::GameScreenFixture;

// Region tracks 30 s long, one group each but two in group 3 and none in
// group 4; every atmosphere of a length of its own, so that its length tells
// which one plays.
constexpr uint32_t kTrackMs = 30000;
constexpr uint32_t kSeaAtmoMs = 40000, kWinterSeaMs = 41000, kTownAtmoMs = 42000, kWinterTownMs = 43000,
                   kSpecialTownMs = 44000, kBattleAtmoMs = 45000;
constexpr uint8_t kBattleLoudness = 70;
// Seeds close together start the generator alike: spread them.
constexpr uint32_t kSpreadSeeds = 2654435761u;

std::string MusicScript() {
    return "[Region]\nTitel=6\nRegion0=1\nRegion1=1\nRegion2=1\nRegion3=2\nRegion4=0\nRegion5=1\n"
           "Titel0=music/r0.wav\nTitel1=music/r1.wav\nTitel2=music/r2.wav\nTitel3=music/r3.wav\n"
           "Titel4=music/r4.wav\nTitel5=music/r5.wav\n"
           "[SeaMap]\nTitel=1\nTitel0=music/sea.wav\n"
           "[TownMapAtmo]\nTitel0=atmo/town.wav\nTitel1=atmo/wintertown.wav\nTitel2=atmo/special.wav\n"
           "[SeaMapAtmo]\nTitel0=atmo/sea.wav\nTitel1=atmo/wintersea.wav\n"
           "[SeeschlachtAtmo]\nTitel0=atmo/battle.wav\nLoudness0=70\n";
}

class GameScreenMusicTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        for (int i = 0; i < 6; ++i) dir.Write("music/r" + std::to_string(i) + ".wav", test::WavOfMs(kTrackMs));
        dir.Write("music/sea.wav", test::WavOfMs(kTrackMs));
        dir.Write("music/town.wav", test::WavOfMs(kTrackMs));
        for (auto [name, ms] : {std::pair<const char*, uint32_t>{"sea", kSeaAtmoMs}, {"wintersea", kWinterSeaMs},
                                {"town", kTownAtmoMs}, {"wintertown", kWinterTownMs}, {"special", kSpecialTownMs},
                                {"battle", kBattleAtmoMs}})
            dir.Write(std::string("atmo/") + name + ".wav", test::WavOfMs(ms));
        g_FrameClock.frameTime = kStart;
        g_FrameClock.gameClock = kStart;
        InterfaceRand().Seed(7);
        Session().MutableState().settings.musicVolume = 100;
        Session().MutableState().world.tick = DateToTicks(1, 0, 1400);
    }
    // The game screen over the script, the town view showing nothing.
    void StartMusic(const std::string& script = MusicScript()) {
        dir.Write("scripts/sound.ini", script);
        g_ScriptCache.Clear();
        ASSERT_TRUE(audio.Start());
        Start();
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(FindWindow<CNavMap>(), nullptr);
        // Neither view in front: the player looks at no town.
        view->CDrawable::SetVisible(false);
        FindWindow<CNavMap>()->CDrawable::SetVisible(false);
        view->SetTown(-1);
    }
    void At(uint32_t ms) { g_FrameClock.frameTime = ms; }
    // The running track comes to its end.
    void EndTrack() { audio.sound.StopAllStreams(); }

    static constexpr uint32_t kStart = 100000;
    test::SoundOnFakeAudio audio;
    CLightningView* view = nullptr;
};

TEST_F(GameScreenMusicTest, ATrackPausesAndNeverRepeatsAndTheAtmosphereFillsThePause) {
    StartMusic();
    screen.UpdateMusic();
    // The one track of the places that are not towns.
    ASSERT_NE(audio.sound.GetMusicStream(), nullptr);
    EXPECT_EQ(screen.GetLastTrack(), 5);
    EXPECT_EQ(screen.GetNextAtmoTime(), kStart + kTrackMs - 5000);
    EXPECT_GE(screen.GetNextMusicTime(), kStart + kTrackMs + 40000);
    EXPECT_LE(screen.GetNextMusicTime(), kStart + kTrackMs + 55000);

    // While the track runs the atmosphere waits for its last five seconds.
    At(screen.GetNextAtmoTime() + 1);
    screen.UpdateMusic();
    EXPECT_EQ(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_GT(screen.GetNextAtmoTime(), g_FrameClock.frameTime);

    // The same track again is not played: tried 20 s later, the atmosphere
    // due at once.
    EndTrack();
    const uint32_t now = screen.GetNextMusicTime() + 1;
    At(now);
    screen.UpdateMusic();
    EXPECT_EQ(audio.sound.GetMusicStream(), nullptr);
    EXPECT_EQ(screen.GetNextMusicTime(), now + 20000);
    EXPECT_EQ(screen.GetNextAtmoTime(), now - 1);
    At(now + 1);
    screen.UpdateMusic();
    // The chart's sea atmosphere (the town view shows no town), from a
    // point inside it, falling due again five seconds before its end.
    ASSERT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_EQ(screen.GetAtmoDuration(), kSeaAtmoMs);
    EXPECT_LT(screen.GetAtmoStart(), kSeaAtmoMs);
    EXPECT_EQ(screen.GetNextAtmoTime(), now + 1 + (kSeaAtmoMs - screen.GetAtmoStart()) - 5000);
}

TEST_F(GameScreenMusicTest, WithTheMusicOffNoTrackStartsButTheAtmospherePlaysFromItsStart) {
    StartMusic();
    Session().MutableState().settings.musicVolume = 0;
    for (uint32_t t = kStart; t < kStart + 200000; t += 25000) {
        At(t);
        screen.UpdateMusic();
        EXPECT_EQ(audio.sound.GetMusicStream(), nullptr);
    }
    ASSERT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_EQ(screen.GetAtmoStart(), 0u);
    // A change of place keeps to it as well.
    screen.StartMusic(CGameScreen::kTownMusic, true, true);
    EXPECT_EQ(screen.GetAtmoStart(), 0u);
}

TEST_F(GameScreenMusicTest, ATownPlaysOnlyTheGroupOfItsRegionWhateverTheDraw) {
    StartMusic();
    CGameState& state = Session().MutableState();
    TownTableEntry& town = state.townTable.Edit(state.world.townTableIndex[0]);
    const struct {
        int32_t place;
        uint8_t region;
        std::set<int> tracks;
    } cases[] = {
        {0, 3, {3, 4}},  // two tracks after groups 0..2
        {0, 0, {0}},
        {0, 2, {2}},
        {0, 4, {5}},     // an empty group gives the next group's first
        {0, 7, {0}},     // a region kind beyond the groups plays the first
        {-1, 0, {5}},    // not a town: the other places' group
        {255, 0, {5}},
    };
    for (const auto& c : cases) {
        town.region = c.region;
        view->SetTown(c.place);
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            InterfaceRand().Seed(seed * kSpreadSeeds);
            EndTrack();
            At(screen.GetNextMusicTime() + 1);
            screen.UpdateMusic();
            seen.insert(screen.GetLastTrack());
        }
        EXPECT_EQ(seen, c.tracks) << "place " << c.place << " region " << int(c.region);
    }
}

TEST_F(GameScreenMusicTest, TheAtmosphereFollowsThePlaceTheSnowTheBattleAndTheMonth) {
    StartMusic();
    CGameState& state = Session().MutableState();
    // No track delays the atmosphere.
    state.settings.musicVolume = 0;
    const struct {
        bool townShown;
        bool battle;
        uint8_t month;  // 0-based
        uint32_t length;
    } cases[] = {
        {false, false, 0, kSeaAtmoMs},        {false, false, 9, kSeaAtmoMs},
        {false, false, 10, kWinterSeaMs},     {false, false, 11, kWinterSeaMs},
        {false, true, 11, kWinterSeaMs},      // a battle is heard only in the town view
        {true, false, 11, kTownAtmoMs},       {true, true, 0, kBattleAtmoMs},
    };
    for (const auto& c : cases) {
        state.world.tick = DateToTicks(1, c.month, 1400);
        state.battles.shownBattle = c.battle ? 0 : CSeaBattleList::kNoBattle;
        view->CDrawable::SetVisible(c.townShown);
        view->SetTown(c.townShown ? 0 : -1);
        EndTrack();
        At(screen.GetNextAtmoTime() + 1);
        screen.UpdateMusic();
        EXPECT_EQ(screen.GetAtmoDuration(), c.length) << "month " << int(c.month) << " town " << c.townShown;
    }
    // The battle's atmosphere swells to its own loudness of the sound volume.
    g_FrameClock.gameClock += 6000;
    audio.sound.UpdateFades();
    ASSERT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_EQ(AIL_stream_volume(audio.sound.GetAmbienceStream()), kBattleLoudness * audio.sound.GetSoundVolume() / 100);
    state.battles.shownBattle = CSeaBattleList::kNoBattle;
}

TEST_F(GameScreenMusicTest, AChangeOfPlaceTimesTheNextTrackByWhatPlays) {
    StartMusic();
    CGameState& state = Session().MutableState();
    state.townTable.Edit(state.world.townTableIndex[0]).music = "music/town.wav";

    // A town's own track: the atmosphere five seconds before its end, the
    // next track 15 to 20 seconds after it.
    screen.PlayTownMusic(0);
    ASSERT_NE(audio.sound.GetMusicStream(), nullptr);
    EXPECT_EQ(screen.GetNextAtmoTime(), kStart + kTrackMs - 5000);
    EXPECT_GE(screen.GetNextMusicTime(), kStart + kTrackMs + 15000);
    EXPECT_LE(screen.GetNextMusicTime(), kStart + kTrackMs + 20000);

    // To the open sea with music playing: the music ends first.
    At(kStart + 1000);
    const int left = audio.sound.GetMusicRemainingMs();
    view->SetTown(0);
    screen.StartMusic(CGameScreen::kSeaMusic, true, false);
    EXPECT_EQ(screen.GetNextAtmoTime(), kStart + 1000 + left - 5000);
    EXPECT_GE(screen.GetNextMusicTime(), kStart + 1000 + left + 10000);
    EXPECT_LE(screen.GetNextMusicTime(), kStart + 1000 + left + 20000);

    // Forced: the sea atmosphere at once, from a point that leaves it
    // playing until the next track.
    screen.StartMusic(CGameScreen::kSeaMusic, true, true);
    ASSERT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_EQ(screen.GetAtmoDuration(), kSeaAtmoMs);
    EXPECT_GE(kSeaAtmoMs - screen.GetAtmoStart(), screen.GetNextMusicTime() - g_FrameClock.frameTime);

    // A place that is not a town: its group's track at once, the next 15 to
    // 20 seconds after the start.
    EndTrack();
    At(kStart + 2000);
    screen.StartMusic(CGameScreen::kPlaceMusic, true, false);
    EXPECT_NE(audio.sound.GetMusicStream(), nullptr);
    EXPECT_EQ(screen.GetLastTrack(), 5);
    EXPECT_GE(screen.GetNextMusicTime(), kStart + 2000 + 15000);
    EXPECT_LE(screen.GetNextMusicTime(), kStart + 2000 + 20000);
}

TEST_F(GameScreenMusicTest, ScriptsThatDoNotAddUpPlayNothingAndTheGameRunsOn) {
    // Groups beyond the list, a sea list of none, missing files.
    StartMusic("[Region]\nTitel=2\nRegion0=9\nRegion3=9\nRegion5=7\nTitel0=music/none.wav\nTitel1=music/gone.wav\n"
               "[SeaMap]\nTitel=0\n[SeaMapAtmo]\nTitel0=atmo/missing.wav\n");
    CGameState& state = Session().MutableState();
    state.townTable.Edit(state.world.townTableIndex[0]).region = 3;
    for (int32_t place : {0, -1}) {
        view->SetTown(place);
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            InterfaceRand().Seed(seed);
            EndTrack();
            At(screen.GetNextMusicTime() + 1);
            screen.UpdateMusic();
            EXPECT_LT(screen.GetLastTrack(), 2);
            EXPECT_EQ(audio.sound.GetMusicStream(), nullptr);
        }
    }
    // The chart in front plays from the empty sea list: nothing.
    EndTrack();
    FindWindow<CNavMap>()->SetVisible(true);
    At(screen.GetNextMusicTime() + 1);
    screen.UpdateMusic();
    EXPECT_EQ(audio.sound.GetMusicStream(), nullptr);
    EXPECT_EQ(audio.sound.GetAmbienceStream(), nullptr);
    screen.StartMusic(CGameScreen::kSeaMusic, true, true);
    EXPECT_EQ(audio.sound.GetAmbienceStream(), nullptr);
}

TEST_F(GameScreenMusicTest, TurningToTheChartStartsTheSeaAndItsMusicFollows) {
    StartMusic();
    CNavMap* chart = FindWindow<CNavMap>();
    ASSERT_NE(chart, nullptr);
    chart->SetVisible(false);
    // No music plays: the sea atmosphere starts at once.
    chart->SetVisible(true);
    ASSERT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_EQ(screen.GetAtmoDuration(), kSeaAtmoMs);
    // Then a sea track.
    At(screen.GetNextMusicTime() + 1);
    screen.UpdateMusic();
    EXPECT_NE(audio.sound.GetMusicStream(), nullptr);
    EXPECT_EQ(screen.GetLastTrack(), 0);
}

} // namespace
} // namespace velmora
