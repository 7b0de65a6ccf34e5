// The game's music on the generated data set, heard through the fake
// output as the player meets it: the home town's track, its harbour fading
// in before the track ends, the next track after the pause, and the sea's
// music once he turns to the chart.
#include "DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "gamescreen/NavMap.h"
#include "kit/SoundOnFakeAudio.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <vector>

namespace velmora {
namespace {

class GameMusicOnData : public test::DataSetGameFixture {
protected:
    // The standard map's towns name their tracks.
    GameMusicOnData() { standardGame = true; }
    // Frames of a second each: the output plays a second, the screen
    // schedules its music.
    void PlaySeconds(int seconds) {
        std::vector<int16_t> out(kRate * 2);
        for (int s = 0; s < seconds; ++s) {
            AilMix(audio.sound.GetDriver(), out.data(), kRate);
            g_FrameClock.frameTime += 1000;
            g_FrameClock.gameClock += 1000;
            screen.UpdateMusic();
        }
    }
    static constexpr size_t kRate = 44100;
    test::SoundOnFakeAudio audio;
};

TEST_F(GameMusicOnData, TheTownsTrackItsHarbourThenTheNextTrackAndAtSeaTheSeasMusic) {
    ASSERT_TRUE(audio.Start());
    CGameState& state = TheSession().MutableState();
    state.settings.musicVolume = 100;
    state.settings.soundVolume = 100;
    g_FrameClock.frameTime = g_FrameClock.gameClock = 10000;
    ASSERT_TRUE(screen.Init());
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_GE(view.GetTown(), 0);
    view.ShowTown(static_cast<uint16_t>(view.GetTown()), true, true, true, true);

    // The town table's track of the town's region, about a minute long.
    ASSERT_NE(audio.sound.GetMusicStream(), nullptr);
    const int length = audio.sound.GetMusicRemainingMs();
    EXPECT_GT(length, 50000);
    EXPECT_LT(length, 70000);
    const uint32_t harbourDue = screen.GetNextAtmoTime();
    EXPECT_EQ(harbourDue, 10000u + static_cast<uint32_t>(length) - 5000);

    // Five seconds before its end the harbour fades in.
    PlaySeconds(static_cast<int>((harbourDue - g_FrameClock.frameTime) / 1000) + 1);
    ASSERT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_LE(audio.sound.GetMusicRemainingMs(), 5000);

    // After the pause the next track of the region's group.
    const uint32_t nextDue = screen.GetNextMusicTime();
    EXPECT_GE(nextDue, 10000u + static_cast<uint32_t>(length) + 15000);
    PlaySeconds(static_cast<int>((nextDue - g_FrameClock.frameTime) / 1000) + 1);
    ASSERT_NE(audio.sound.GetMusicStream(), nullptr);
    EXPECT_LT(screen.GetLastTrack(), screen.GetRegionTitles().size());

    // The chart: its sea, and a sea track when the music is next due.
    PlaySeconds(70);
    CGameScreen::ShowSeaChartInsteadOfTown();
    ASSERT_TRUE(FindWindow<CNavMap>()->IsVisible());
    EXPECT_NE(audio.sound.GetAmbienceStream(), nullptr);
    EXPECT_GT(screen.GetAtmoDuration(), 0u);
    // (A sea track of the last track's number is not played but tried again
    // 20 s later.)
    for (int tries = 0; tries < 6 && !audio.sound.GetMusicStream(); ++tries)
        PlaySeconds(static_cast<int>((screen.GetNextMusicTime() - g_FrameClock.frameTime) / 1000) + 1);
    ASSERT_NE(audio.sound.GetMusicStream(), nullptr);
    EXPECT_LT(screen.GetLastTrack(), screen.GetSeaTitles().size());
}

} // namespace
} // namespace velmora
