#pragma once
// The base of everything the 2D engine draws or that takes input: visual
// state, position, offset and size, visibility, input flags, the area to
// redraw, an attached child, state sounds and tooltips. Every drawable loads
// itself from a script file and a numbered section.

#include "2DLib/Geometry.h"
#include "2DLib/NamedObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Visual states.
inline constexpr int kStateDisabled = 0;
inline constexpr int kStateNeutral = 1;
inline constexpr int kStatePressed = 2;
inline constexpr int kStateHover = 3;

// Mouse event codes passed to HandleMouseEvent.
inline constexpr int kMouseMove = 0;
inline constexpr int kMouseLeftDown = 1;
inline constexpr int kMouseRightDown = 2;
inline constexpr int kMouseLeftUp = -2;
inline constexpr int kMouseRightUp = -3;

// Mouse button bits.
inline constexpr int kMouseButtonLeft = 1;
inline constexpr int kMouseButtonRight = 2;

// A tooltip number that means "no tooltip".
inline constexpr int kNoToolTip = 40000;
// State sounds index the interface sound list of this many sounds.
inline constexpr int kUiSoundCount = 20;

// What the handle of a render target is to the graphics layer.
using RenderTarget = int32_t;

// The interface sounds a drawable plays on entering a state. The UI sound
// list installs itself; without one nothing plays.
class IUiSoundPlayer {
public:
    virtual ~IUiSoundPlayer() = default;
    virtual void PlayUiSound(int number) = 0;
};
IUiSoundPlayer* GetUiSoundPlayer();
void SetUiSoundPlayer(IUiSoundPlayer* player);

// What the screen list does for its drawables: it re-checks what lies under
// the pointer after a drawable was enabled, disabled, shown or hidden, and
// collects the redraw region in its active clipper. The screen list installs
// itself; without one both do nothing.
class IDrawableHost {
public:
    virtual ~IDrawableHost() = default;
    virtual void RequestMouseRefresh() = 0;
    virtual void AddClipRect(const Rect& rect) = 0;
};
IDrawableHost* GetDrawableHost();
void SetDrawableHost(IDrawableHost* host);

class CDrawable : public CNamedObject {
public:
    // A user value; controls keep the address of the CListValue they show in
    // it, so it is as wide as a pointer. 0 means none.
    using ID = uintptr_t;

    CDrawable();
    explicit CDrawable(const char* className);
    ~CDrawable() override = default;
    CDrawable(const CDrawable&) = default;
    CDrawable& operator=(const CDrawable&) = default;

    std::string GetClassName() const override { return "CDrawable"; }
    // Each class reads its own section; the base reads nothing.
    virtual bool Load(std::string file, int section);
    virtual bool LoadExtra(std::string text);
    virtual bool SetID(ID value);
    virtual ID GetID() const;
    virtual void HandleMouseEvent(Point3 point, int event);
    virtual int OnKeyDown(int key, int repeat, int flags);
    virtual bool HitTest(int x, int y);
    virtual bool HitTest(Point3 point);
    virtual int GetState() const;
    virtual bool SetState(int state);
    virtual int GetPrevState() const;
    virtual bool Enable(bool enable);
    virtual bool IsEnabled() const;
    virtual void GetLocalRect(Rect& rect) const;
    virtual void GetSize3(Point3& size) const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual bool SetSize(int width, int height, int depth);
    virtual bool SetSize(const Rect& rect);
    virtual bool SetSize3(Point3 size);
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void GetPos3(Point3& pos) const;
    virtual bool SetPos(int x, int y, int z = 0);
    virtual bool SetPos3(Point3 pos);
    virtual int GetX() const;
    virtual int GetY() const;
    virtual int GetZ() const;
    // Where it lies on the screen.
    Rect ScreenArea() const { return Rect{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()}; }
    virtual void SetOffset(int x, int y);
    virtual bool SetOffset3(Point3 offset);
    virtual void GetOffset(int& x, int& y) const;
    virtual void GetOffset3(Point3& offset) const;
    virtual int GetOffsetX() const;
    virtual int GetOffsetY() const;
    virtual int GetTag() const;
    virtual bool SetTag(int tag);
    virtual void Draw(RenderTarget frame);
    virtual void Draw(RenderTarget frame, Point3 origin);
    virtual void AddClipRect(Point3 origin);
    virtual bool OnMouseEnter(uint32_t unused);
    virtual bool OnMouseLeave(bool keepHover);
    virtual bool IsMouseOver() const;
    virtual bool OnMouseButtonDown(int mask);
    virtual bool OnMouseButtonUp(int keepMask);
    virtual int GetMouseButtons() const;
    virtual bool SetKeyFocus();
    virtual bool ClearKeyFocus();
    virtual bool HasKeyFocus() const;
    virtual bool IsVisible() const;
    virtual bool SetVisible(bool visible);
    virtual bool IsUpdateRectEmpty() const;
    virtual void Invalidate();
    virtual void InvalidateRect(const Rect& rect);
    virtual void ClearUpdateRect();
    virtual void SetUpdateRect(const Rect* margins);
    virtual void GetUpdateRect(Rect& rect) const;
    virtual bool IsDraggable() const;
    virtual bool SetDraggable(bool draggable);
    // Kept for the order of the operations; nothing overrides or calls it.
    virtual void Reserved(int) {}
    virtual void Update();
    virtual void ClearDirty();
    virtual std::string GetToolTipText(int state);
    virtual std::string GetToolTipText();
    virtual bool SetToolTipID(int state, int number);
    virtual int GetToolTipID(int state) const;
    virtual int GetToolTipID() const;
    virtual bool IsToolTipChanged() const;
    virtual void SetToolTipChanged(bool changed);

    void Reset();
    // Copies the layout and state of this drawable to `target` (not the
    // pointer-related flags, dirty, the tooltip-changed flag nor the ID).
    void CopyTo(CDrawable& target) const;
    void SetDirty(bool dirty) { m_dirty = dirty; }
    bool IsDirty() const { return m_dirty; }
    void ResetClipCount() { m_wholeAreaCount = 0; }
    // The AddClipRect of windows that always redraw whole: adds the whole
    // area once per clipper after each ResetClipCount, never the update
    // rectangle.
    void AddWholeAreaClipRect(Point3 origin);
    bool IsDragging() const { return m_dragging; }
    bool SetDragging(bool dragging);
    void SetParent(CDrawable* parent) { m_parent = parent; }
    CDrawable* GetParent() const { return m_parent; }
    // Attaches a child drawn with this drawable, centred where it is smaller.
    bool AttachChild(CDrawable* child);
    CDrawable* GetAttachedChild() const { return m_child; }
    void RecenterAttachedChild();
    Point3 GetAttachedChildOffset() const { return m_childOffset; }
    bool SetStateSound(int state, int sound);
    int GetStateSound(int state) const;
    void PlayStateSound(int state);
    void PlayCurrentStateSound() { PlayStateSound(m_state); }
    void LoadSounds(std::string_view file, std::string_view section);
    void LoadToolTips(std::string_view file, std::string_view section);
    uint8_t GetDragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(uint8_t pixels) { m_dragThreshold = pixels; }

    // How many clippers a drawable's whole area goes to after a reset.
    static constexpr int kClipperCount = 1;

protected:
    int m_state = 0;
    int m_prevState = 0;
    bool m_dirty = false;
    int m_wholeAreaCount = 0;
    Point3 m_pos{0, 0, 10};
    Point3 m_offset{};
    Point3 m_size{};
    ID m_id = 0;
    int m_tag = -1;
    uint8_t m_dragThreshold = 10;
    bool m_enabled = true;
    bool m_keyFocus = false;
    bool m_mouseOver = false;
    int m_mouseButtons = 0;
    bool m_visible = true;
    bool m_draggable = false;
    bool m_dragging = false;
    Rect m_updateRect{};
    CDrawable* m_parent = nullptr;
    CDrawable* m_child = nullptr;
    Point3 m_childOffset{};
    int m_stateSounds[4] = {-1, -1, -1, -1};
    int m_toolTips[4] = {-1, -1, -1, -1};
    bool m_toolTipChanged = false;
};

} // namespace velmora
