#pragma once
// The base of every side menu of the game screen: a parchment panel that
// unrolls downward from under the carved menu row at the side of the screen
// and rolls up again. One side menu shows at a time; asking for another
// rolls the shown one up first and unrolls the new one once it has closed.
// While sliding, a menu is drawn from one picture of itself rendered into a
// memory texture that all menus share, so its buttons are never drawn cut.
// Slides run on the game clock. Closing a menu gives the player back the
// ship selection remembered in ship group 10.

#include "2DLib/Drawable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CAnimButton;

class CMenuBase : public CDrawable {
public:
    enum SlideState : int32_t { kClosed = 0, kClosing = 2, kOpen = 3, kOpening = 4 };
    // What opened a menu (a button, a record or none); only compared.
    using Opener = const void*;

    // The side menus' script: its texture list takes ids from kResourceList.
    static constexpr const char* kScript = "./scripts/sidemenu.ini";
    static constexpr int kResourceList = 20000;
    static constexpr const char* kSharedSection = "MENUBASE0";
    static constexpr int kMenuRowSection = 1;
    // The ship group that keeps the player's selection while a menu shows;
    // the interface's own, never saved nor sent.
    static constexpr int kRememberedGroup = 10;

    CMenuBase();
    explicit CMenuBase(const char* className);
    ~CMenuBase() override;
    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;

    std::string GetClassName() const override { return "CMenuBase"; }
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;

    virtual void ToggleSelf(Opener opener);
    // Shows this menu for `opener`, or rolls it up when it shows or is
    // unrolling: a second click on the building that opened it.
    void ShowOrRollUp(Opener opener);
    virtual void RenderToCache();
    virtual void SlideOut();
    virtual void SlideIn();
    virtual void OnClosed();
    virtual void OnOpened() {}
    virtual void OnMoved() {}
    // The ship menu owns the selection: its closing forgets group 10.
    virtual bool IsShipMenu() const { return false; }

    // Shows `menu` for `opener`, or closes the side menu when `menu` is null.
    static void Toggle(CMenuBase* menu, Opener opener);
    static void CloseImmediately();
    // Before any menu has slid: makes `menu` the current one and shows it.
    static void ShowAsFirst(CMenuBase* menu);
    static bool LoadShared();
    static void FreeShared();
    // What selects a ship group on the screen, when a menu closes and gives
    // the player back the ships he had chosen; the game screen installs it.
    static void SetGroupSelector(std::function<void(int group)> select);
    static void SetOrigin(int x, int y, int width);
    static Point3 GetOrigin();
    static int GetOriginWidth();
    static int GetRowAnimHeight();
    // A column of `shown` buttons `buttonHeight` high from `top`, `step`
    // apart, that would run past the bottom of the screen (a long menu on a
    // small screen) moves up, though never above `highest`, and then closes
    // up: every button stays within the player's reach.
    static void FitColumnOnScreen(int shown, int buttonHeight, int highest, int& top, int& step);
    static CMenuBase* GetCurrent();
    static CMenuBase* GetPending();
    static int GetScrollMS();
    static CAnimButton* GetMenuRow();
    static int GetCacheTexture();
    // The bottom edge of the menu row's shadow, and the shared separator
    // line drawn with its top left at (x, y).
    static int GetShadowBottom();
    static void DrawSeparator(int x, int y);

    void InvalidateArea();
    void Reset();

    SlideState GetSlideState() const { return m_slideState; }
    int GetSlideOffset() const { return m_slideOffset; }
    Opener GetOpener() const { return m_opener; }

protected:
    // Draws more of the menu onto its slide picture: `draw` gets the cache
    // and the shift from the screen to the picture. Nothing without a cache.
    void DrawOnCache(const std::function<void(int cache, Point3 shift)>& draw);
    // The open menu's own content over the base's drawing: `draw` gets the
    // menu's place on the target. Nothing while the menu is not open and
    // shown, or lies outside the frame's clip.
    void DrawOpenContent(RenderTarget frame, Point3 origin, const std::function<void(Point3 place)>& draw);
    // The base's drawing and then, while the menu is open, `draw` at the
    // menu's place on the target; the target and the constant colour come
    // back after (the building menus' way).
    void DrawOverBase(RenderTarget frame, Point3 origin, const std::function<void(Point3 place)>& draw);
    // The ship-group step of a close: re-select group 10, or empty it.
    void RestoreShipSelection();
    // Start time of a slide reversed at `now`, so it goes on from the same
    // offset.
    static uint32_t ReversedStart(uint32_t now, uint32_t start);

    SlideState m_slideState = kClosed;
    int32_t m_slideOffset = 0;
    uint32_t m_slideStart = 0;
    Opener m_opener = nullptr;
    bool m_frameFlag = true;
    int32_t m_prevOffset = 0;
};

} // namespace velmora
