#pragma once
// The title screen: a background picture with eight entries on a slanted
// line at the left, chosen with the mouse. A mask picture tells which entry
// lies under each pixel; the entry under the mouse is lit at once and fades
// out over half a second when the mouse leaves it. The menu makes every
// front-end screen once and owns them; choosing an entry puts that entry's
// screen in the menu's place on the screen list and runs it.

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "ui/FrontEnd.h"
#include "platform/rdxcore/RdxApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CPackedTexture;

class CMainMenuScreen : public CScreen {
public:
    static constexpr int kEntryCount = 8;
    static constexpr int kNoEntry = 255;
    static constexpr int kNoPending = -1;
    static constexpr uint32_t kFadeMs = 500;
    // The menu area: x below 512 and y below 186 are outside it.
    static constexpr int kAreaRight = 512;
    static constexpr int kAreaTop = 186;
    // Resources of the menu's texture list.
    static constexpr int kMaskResource = 12;
    static constexpr int kHighlightResource = 14;
    static constexpr const char* kVersionText = "V1.13";

    enum Entry : int {
        kTutorial = 0,
        kCampaign = 1,
        kNewGame = 2,
        kNetworkGame = 3,
        kLoadGame = 4,
        kOptions = 5,
        kCredits = 6,
        kQuit = 7,
    };
    // Where each entry's lit picture is drawn, in menu coordinates.
    static constexpr std::array<Point3, kEntryCount> kEntryPos = {
        Point3{223, 183, 0}, Point3{197, 207, 0}, Point3{167, 235, 0}, Point3{135, 265, 0},
        Point3{103, 297, 0}, Point3{64, 332, 0},  Point3{24, 368, 0},  Point3{0, 409, 0}};

    CMainMenuScreen();
    ~CMainMenuScreen() override;

    std::string GetClassName() const override { return "CMainMenuScreen"; }
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int code) override;
    int OnKeyDown(int key, int repeat, int flags) override { return CScreen::OnKeyDown(key, repeat, flags); }
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    int OnFrame() override;

    void Enter();
    void Leave();
    // Destroys the front-end screens the menu made and forgets its pictures
    // (shutdown; the destructor does the same).
    void Release();

    CDisplayModeList& GetDisplayModeList() { return m_modeList; }
    int GetSelected() const { return m_selected; }
    int GetPending() const { return m_pending; }
    void SetPending(int entry) { m_pending = entry; }
    bool IsChosen() const { return m_chosen; }
    uint32_t GetFadeOut(int entry) const { return m_fadeOut[static_cast<size_t>(entry)]; }
    const std::string& GetTitleMusic() const { return m_titleMusic; }
    // The entry under a point of the screen (kNoEntry when none).
    int EntryAt(Point3 point) const;
    // The alpha of a fading highlight at the game clock `now` (0 when none).
    static uint32_t FadeAlpha(uint32_t fadeOut, uint32_t now);

protected:
    // The button-down sound (sample 8000 at full level, centred).
    virtual void PlayPressSound();

private:
    void InvalidateArea();
    void DrawHighlight(int entry, Point3 at);
    int RunEntry(int entry);
    void MakeFrontEndScreens(const std::string& file, bool& optionsLoaded);

    CDisplayModeList m_modeList;
    C2DAnimation m_background;
    CPackedTexture* m_mask = nullptr;
    CPackedTexture* m_highlights = nullptr;
    RdxLockInfo m_maskPixels{};
    int m_lockedMask = 0;
    int m_pending = kNoPending;
    std::string m_titleMusic;
    int m_selected = kNoEntry;
    int m_pressedEntry = kNoEntry;
    std::array<uint32_t, kEntryCount> m_fadeOut{};
    bool m_chosen = false;
    bool m_pressed = false;
    bool m_wasFading = false;
    std::array<std::unique_ptr<CScreen>, kFrontEndScreenCount> m_screens;
};

// The main menu, for the screens that use its display-mode list.
extern CMainMenuScreen* g_MainMenu;

} // namespace velmora
