#pragma once

// A full screen or a modal dialog: a drawable holding an ordered array of
// child drawables, loading its layout from a SCREEN%d section, running
// modally on the screen list and dispatching the mouse and keys the screen
// list forwards to it (hover, press, focus, drag, wheel, tooltips).

#include "2DLib/Drawable.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Screen result codes of OnFrame and Loop.
inline constexpr int kScreenContinue = -1;
inline constexpr int kScreenBack = -2;
inline constexpr int kScreenLeave = -3;
inline constexpr int kScreenQuit = -5;

// What takes the mouse wheel on a screen (the game's scroll bars register
// themselves with their screen).
class IWheelTarget {
public:
    virtual ~IWheelTarget() = default;
    virtual bool IsWheelVisible() const = 0;
    // Whether the absolute point lies in the area where the wheel scrolls it.
    virtual bool WheelAreaContains(int x, int y) const = 0;
    // Scrolls by whole wheel steps: positive ones (the wheel turned away from
    // the player) scroll back towards the top, negative ones forward.
    virtual void ScrollWheelSteps(int steps) = 0;
};

// Tooltip layout bits (TTLayout).
inline constexpr int kToolTipBackground = 0x1;
inline constexpr int kToolTipBorder = 0x10;
inline constexpr int kToolTipAtMouse = 0x1000;

class CScreen : public CDrawable {
public:
    struct ChildEntry {
        CDrawable* drawable = nullptr;  // not owned
        Point3 pos;
    };

    CScreen();
    explicit CScreen(const char* className);
    ~CScreen() override;
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    std::string GetClassName() const override { return "CScreen"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3, int) override {}
    int OnKeyDown(int key, int repeat, int flags) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void ClearDirty() override;

    virtual int Activate();
    virtual int RunModal();
    virtual int Loop();
    virtual void Render3DScene();
    virtual void Deactivate();
    virtual int OnFrame() { return kScreenBack; }
    virtual void Draw3D(RenderTarget) {}
    virtual void DrawToolTip(RenderTarget frame) { DrawToolTip(frame, Point3{}); }
    virtual bool DrawToolTip(RenderTarget frame, Point3 origin);
    virtual int OnLButtonDown(int flags, int x, int y);
    virtual void OnLButtonUp(int flags, int x, int y);
    virtual int OnRButtonDown(int flags, int x, int y);
    virtual int OnRButtonUp(int flags, int x, int y);
    virtual int OnMouseMove(int flags, int x, int y);
    virtual void OnMouseWheel(int flags, int delta);
    virtual bool StartDrag(int child, Point3 press);
    virtual void EndDrag(int child, Point3 point);
    virtual void OnActivated();
    virtual void OnDeactivated();

    void Reset();

    // Where a screen that draws itself stands for this origin; nothing while
    // it is hidden or lies wholly outside the clipping region, when its
    // drawing would be wasted.
    std::optional<Point3> DrawnAt(Point3 origin) const;

    // Children (the array keeps the hover, focus, under, tooltip and dragged
    // indices on the same children through insertions and removals).
    int AddChild(CDrawable* drawable);
    int AddChildAt(CDrawable* drawable, Point3 pos);
    int AddChildEntry(const ChildEntry& entry);
    int InsertChildAt(int index, CDrawable* drawable);
    int InsertChild(int index, CDrawable* drawable, Point3 pos);
    void RemoveChild(CDrawable* drawable);
    int IndexOfChild(const CDrawable* drawable) const;
    CDrawable* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    Point3 GetChildPos(int index) const;

    CDrawable* GetFocusChild() const { return GetChild(m_focus); }
    CDrawable* SetFocusChild(CDrawable* drawable);
    CDrawable* GetHoverChild() const { return GetChild(m_hover); }
    int GetHoverIndex() const { return m_hover; }
    int GetFocusIndex() const { return m_focus; }
    int GetDraggedIndex() const { return m_dragged; }
    void SetHoverChild(int index, bool keep);
    int ChildAt(Point3 point) const;
    // The child whose tooltip shows at a point: the enabled one ChildAt
    // finds, else a greyed one lying there.
    int ToolTipChildAt(Point3 point) const;
    int BeginDrag(int index, Point3 press);
    Point3 GetMousePos() const { return m_mousePos; }

    void AddDirtyRegions();
    // A screen on the list repaints every rectangle it is given in the next
    // frame, however many come in one frame.
    void InvalidateRect(const Rect& rect) override;
    void OnKeyUp(int key, int repeat, int flags);

    bool UpdateToolTip(bool show);
    bool IsToolTipShown() const { return m_toolTipShown; }
    const std::string& GetShownToolTipText() const { return m_toolTipText; }
    void EnableToolTips(bool enable);
    Rect GetToolTipRect() const;
    void AddWheelTarget(IWheelTarget* target);
    void SetMouseRefresh() { m_mouseRefresh = true; }
    bool NeedsMouseRefresh() const { return m_mouseRefresh; }
    const std::string& GetScriptFile() const { return m_scriptFile; }

protected:
    void RestartToolTipCountdown();
    void HideToolTipRequest();
    void LayoutToolTip(int child);
    Point3 ChildOrigin(int index) const;
    Point3 ToChild(int index, Point3 point) const;
    int ButtonCode() const;
    void ClearInputState();
    void InvalidateToolTip();

    std::vector<ChildEntry> m_children;
    Point3 m_mousePos{};
    std::string m_scriptFile;
    bool m_buttonDown = false;
    bool m_rightHeld = false;
    bool m_leftHeld = false;
    int m_focus = -1;
    int m_hover = -1;
    int m_under = -1;
    int m_toolTipChild = -1;
    int m_dragged = -1;
    std::string m_toolTipText;
    Point3 m_toolTipPos{};
    Point3 m_toolTipPlace{};
    int m_toolTipWidth = 0;
    int m_toolTipHeight = 0;
    uint8_t m_toolTipMargin = 0;
    int m_toolTipLayout = kToolTipBackground | kToolTipBorder | kToolTipAtMouse;
    int m_toolTipFont = 0;
    uint32_t m_toolTipBgColor = 0xC8FFFFFF;
    uint32_t m_toolTipColor = 0xFF000000;
    uint32_t m_toolTipBorderColor = 0xFF000000;
    int m_toolTipDelay = 250;
    int m_toolTipCountdown = -1;
    bool m_toolTipShown = false;
    bool m_toolTipHide = false;
    bool m_toolTipsEnabled = true;
    bool m_dragActive = false;
    Point3 m_pressPos{};
    Point3 m_grabOffset{};
    bool m_mouseRefresh = false;
    std::string m_bgThemes;
    std::vector<IWheelTarget*> m_wheelTargets;
    int m_wheelRemainder = 0;
};

} // namespace velmora
