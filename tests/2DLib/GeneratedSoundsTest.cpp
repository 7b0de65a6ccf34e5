// The generated data set's sounds load through the sound manager.
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundEffectList.h"
#include "2DLib/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmora;

// The whole path is run on the real data files, with only the output device replaced: lists,
// samples, streams and interface sounds all have to be found and read.
TEST(GeneratedSounds, ListsMusicAndInterfaceSoundsLoad) {
    // Open reports success without any sound hardware, which lets the driver check below pass on a
    // machine with no audio.
    struct Null : IAudioDevice {
        bool Open(HDIGDRIVER, const AilPcmFormat&, std::string& d) override {
            d = "null";
            return true;
        }
        void Close() override {}
    };
    const auto old = std::filesystem::current_path();
    // Sound files and scripts are looked up from the working directory, which the whole process
    // shares, so the old one is put back at the end. The script cache is cleared after the change,
    // or entries cached by an earlier test could answer.
    std::filesystem::current_path(VELMORA_DATA_DIR);
    g_ScriptCache.Clear();
    // The factory is set before Startup, which needs a device to open.
    AilSetDeviceFactory([] { return std::make_unique<Null>(); });
    {
        // The inner scope destroys the manager before the device factory is reset below.
        CSoundManager sm;
        sm.LoadConfig();
        sm.Startup();
        ASSERT_TRUE(sm.HasDriver());
        sm.LoadSoundList(CSoundManager::kSoundScript, 8000);
        sm.LoadSoundList(CSoundManager::kSoundScript, 6000);
        EXPECT_EQ(sm.GetSoundListCount(8000), 1);
        EXPECT_NE(sm.PlaySample(8000, false, false, -1, 64, false, false), nullptr);
        EXPECT_NE(sm.PlaySample(6000, false, false, -1, 64, false, false), nullptr);
        for (const char* key : {"Titel0", "Titel1"}) {
            std::string file = g_ScriptCache.GetString("Hauptmenu", key, "", CSoundManager::kSoundScript);
            EXPECT_GT(sm.GetStreamDurationMs(file.c_str()), 10000u) << key;
        }
        EXPECT_GT(sm.GetBuildingMusicLevel(), 2);
        sm.SetLowPassFilter(true, 1);
        EXPECT_NE(sm.GetBuildingStream(), nullptr);
        for (int id = 0; id < CSoundEffectList::kSoundCount; ++id) {
            ASSERT_NE(g_pSoundEffectList, nullptr);
            g_pSoundEffectList->Load(id);
            EXPECT_TRUE(g_pSoundEffectList->IsLoaded(id)) << CSoundEffectList::GetName(id);
        }
        sm.Shutdown();
    }
    AilSetDeviceFactory({});
    g_ScriptCache.Clear();
    std::filesystem::current_path(old);
}
