#pragma once
// What the building window tests share: the side menus' script in a
// temporary folder, a small one-player game in the program's session, the
// interior picture with two sets, a sound output of the fake device with
// the prayer and a building tune, and a stand-in for a building's window
// that records the pages it is asked for.

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingParchment.h"
#include "gamescreen/GameWindows.h"
#include "kit/FakeAudio.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {

// A building's window that only records what its menu asks of it.
class StubBuildingParchment : public CBuildingParchment {
public:
    bool Load(std::string, int) override { return true; }
    void SetPage(int page) override {
        pages.push_back(page);
        CBuildingParchment::SetPage(page);
    }
    void Open() override {
        if (IsShown()) return;
        panelShownAtOpen = FindWindow<CInteriorPanel>() && FindWindow<CInteriorPanel>()->IsVisible();
        filterOnAtOpen = g_SoundManager && g_SoundManager->IsLowPassFilterOn();
        ++opened;
        CBuildingParchment::Open();
    }
    std::vector<int> pages;
    int opened = 0;
    bool panelShownAtOpen = false;
    bool filterOnAtOpen = false;
};

class BuildingMenuFixture : public ::testing::Test {
protected:
    static constexpr int kMenuWidth = 200;
    static constexpr int kMenuHeight = 400;
    static constexpr int kButtonHeight = 20;

    void SetUp() override {
        ASSERT_TRUE(OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        WriteTga(dir.File("menu.tga"), kMenuWidth, kMenuHeight, 0xFFC8A070);
        WriteTga(dir.File("row0.tga"), kMenuWidth, 8, 0xFF603010);
        dir.Write("scripts/sidemenu.ini",
                  "[TEXLIST20000]\nCount = 0\n"
                  "[MENUBASE0]\nFiles = ./scripts/sidemenu.ini\nParchmentTexID = 20001\nBackgroundTexID = 20001\n"
                  "ShadowTexID = 20001\nSeparatorTexID = 20001\nMenuRow2DPos = 0 0 0\nScrollMS = 100\n" +
                      TexSection(20001, "menu.tga", {"0 0 200 400"}) +
                      "[AnimButton1]\nFiles = ./scripts/sidemenu.ini\nTexCol = 0\n"
                      "[TEXCOL0]\nCount = 1\nFileMask0 = row*.tga\n"
                      "[SIDEMENU_STATISTIK]\nHeadlFont = 2\n");
        dir.Write("scripts/buttons.ini", "[Button4]\nMotion = -1\nSize = 120 20\nPos = 0 0\n");
        // Two sets with animations of four frames of 100 ms: the market
        // hall's (5) and the church's (3).
        std::string anims = "[Animation]\nAnims = 6\n";
        for (int set = 0; set < 6; ++set) {
            anims += "[Anim" + std::to_string(set) + "]\nAnimations = 5\n";
            for (int a = 0; a < 5; ++a) {
                const std::string k = "Anim" + std::to_string(a);
                anims += k + "Time = 400\n" + k + "Frames = 4\n" + k + "SizeX = 10\n" + k + "SizeY = 10\n";
            }
        }
        dir.Write("scripts/animation.ini", anims);
        Put("sfx/prayer.wav", SquareWav(22050));
        Put("sfx/tune.wav", SquareWav(22050));
        dir.Write("scripts/sound.ini", "[SoundList7000]\nCount=1\nFiles=sfx\nIDs=7100\n"
                                       "[SAMPLE7100]\nSampleFile=sfx/prayer.wav\nLoudness=60\n"
                                       "[Gebaeude]\nTitel=6\nTitel3=sfx/tune.wav\nTitel5=sfx/tune.wav\n"
                                       "m_BMusicVolumeInBuildings=2\n");
        MakeSmallGame(TheSession());
        g_FrameClock.gameClock = 1000;
        sm.SetClocks([] { return g_FrameClock.gameClock; }, [] { return 0u; }, [](uint32_t) {});
        sm.LoadConfig();
        sm.Startup();
        sm.LoadSoundList("scripts/sound.ini", 7000);
        previousSound = g_SoundManager;
        g_SoundManager = &sm;
        ASSERT_TRUE(CMenuBase::LoadShared());
        CMenuBase::SetOrigin(10, 20, kMenuWidth);
        panel.Load(CInteriorPanel::kScript, 0);
        Windows().Attach<CInteriorPanel>(WindowId::InteriorPanel, &panel);
    }
    void TearDown() override {
        Windows().Detach(WindowId::InteriorPanel);
        CMenuBase::FreeShared();
        sm.Shutdown();
        g_SoundManager = previousSound;
        EndSmallGame(TheSession());
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    void Put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        dir.Write(rel, std::string(bytes.begin(), bytes.end()));
    }
    CGameState& State() { return TheSession().MutableState(); }

    // A menu made as the game screen makes it, driving `window`.
    void Make(CBuildingMenu& menu, CBuildingParchment& window) {
        menu.Load(CMenuBase::kScript, 0);
        menu.SetSize(kMenuWidth, kMenuHeight, 0);
        menu.SetParchment(&window);
        window.SetMenu(&menu);
    }
    // One frame: the clock on, then the menu's and the window's updates.
    void Frame(CBuildingMenu& menu, uint32_t ms = 10) {
        g_FrameClock.gameClock += ms;
        menu.Update();
        if (CBuildingParchment* p = menu.GetParchment()) p->Update();
    }
    void Settle(CBuildingMenu& menu) {
        for (int i = 0; i < 100; ++i) {
            Frame(menu);
            const auto s = menu.GetSlideState();
            if (s != CMenuBase::kOpening && s != CMenuBase::kClosing) return;
        }
    }
    // A click on the building in the town view: the menu unrolls.
    void OpenFromTown(CBuildingMenu& menu) {
        menu.PrepareOpen();
        menu.ToggleSelf(nullptr);
        Settle(menu);
        ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
    }
    // The player presses page button i.
    static void Press(CBuildingMenu& menu, int i) { menu.GetButton(i).SetChecked(!menu.GetButton(i).IsChecked()); }

    TempDir dir{true};
    ScopedFakeAudio fakeAudio;
    CSoundManager sm;
    CSoundManager* previousSound = nullptr;
    CInteriorPanel panel;
};

} // namespace velmora::test
