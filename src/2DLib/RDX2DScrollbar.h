#pragma once
// The 2D engine's vertical scroll bar: an up arrow, a down arrow and a thumb
// between them over an integer position 0..max with a page size. It draws
// itself from textures of the resource table or, without them, with lines
// and a filled thumb. Its owner listens to it for changes of the position.

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture/PackedTexture.h"

#include <cstdint>
#include <string>

namespace velmora {

class CRDX2DScrollbar;

// Told whenever a scroll bar's position really changed.
class IScrollBarListener {
public:
    virtual ~IScrollBarListener() = default;
    virtual void OnScrollBarChanged(CRDX2DScrollbar& bar) = 0;
};

class CRDX2DScrollbar : public CDrawable {
public:
    // What HitPart finds under a point.
    enum Part { kPartNone = 0, kPartThumb = 2, kPartAbove = 3, kPartBelow = 4 };
    // The first pause of a held arrow, and the steps a second after it.
    static constexpr int kRepeatDelay = 100;
    static constexpr int kRepeatRate = 10;

    CRDX2DScrollbar();
    explicit CRDX2DScrollbar(const char* className);
    ~CRDX2DScrollbar() override = default;
    CRDX2DScrollbar(const CRDX2DScrollbar&) = delete;
    CRDX2DScrollbar& operator=(const CRDX2DScrollbar&) = delete;

    std::string GetClassName() const override { return "CRDX2DScrollbar"; }
    // The bar has no section of its own: its owner sets it up.
    bool Load(std::string, int) override { return false; }
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    using CDrawable::SetSize;
    bool SetSize(int width, int height, int depth) override;

    // The part under a point given as to HitTest (the bar's own position
    // not yet subtracted).
    virtual int HitPart(int x, int y);
    virtual int HitPart(Point3 point);

    void Reset();
    // A negative max is refused; a position beyond the new max moves to it.
    bool SetMax(int max);
    int GetMax() const { return m_max; }
    // Refused outside 0..max.
    bool SetPosition(int position);
    int GetPosition() const { return m_position; }
    // Refused when negative.
    bool SetPageSize(int page);
    int GetPageSize() const { return m_page; }
    int GetPageStart() const;
    int GetPageEnd() const;
    int SetScrollLimit(int limit);
    int GetScrollLimit() const { return m_scrollLimit; }
    // Refused when wider than the bar.
    bool SetMinThumb(int value);
    int GetMinThumb() const { return m_minThumb; }
    uint32_t SetThumbColor(uint32_t argb);
    uint32_t GetThumbColor() const { return m_thumbColor; }
    uint32_t SetFocusColor(uint32_t argb);
    uint32_t GetFocusColor() const { return m_focusColor; }
    // Four 4-bit colour codes: bottom, top, right, left from the high nibble.
    uint16_t SetEdgeCodes(uint16_t codes);
    uint16_t GetEdgeCodes() const { return m_edgeCodes; }
    void SetThumbSize(int width, int height, int depth);
    Point3 GetThumbSize() const { return m_thumbSize; }
    Point3 GetThumbPos() const { return m_thumbPos; }
    void SetArrowSize(int width, int height, int depth);
    Point3 GetArrowSize() const { return m_arrowSize; }
    Point3 GetUpArrowPos() const { return m_upPos; }
    Point3 GetDownArrowPos() const { return m_downPos; }
    Point3 GetTrackPos() const { return m_trackPos; }
    // A frame of a resource-table texture as the thumb (its size becomes
    // the thumb's); without one the thumb is as wide as the bar and 20 high.
    bool SetThumbTexture(int id, int frame);
    // Frames of resource-table textures as the arrows and the track; all
    // three must exist, else none is used and the arrows have no size.
    bool SetArrowTextures(int upId, int upFrame, int trackId, int trackFrame, int downId, int downFrame);
    // Whether Draw uses the textures (the thumb's and all three others exist).
    bool IsTextured() const;

    void SetListener(IScrollBarListener* listener) { m_listener = listener; }
    IScrollBarListener* GetListener() const { return m_listener; }
    int GetArrowDirection() const { return m_arrowDir; }
    bool IsRepeating() const { return m_repeating != 0; }
    bool IsThumbDragged() const { return m_thumbDragging; }

private:
    struct TextureFrame {
        int id = -1;
        int frame = -1;
    };
    void Layout();
    int Travel() const;
    // Stores the position (clamped), lays out, and tells the listener when
    // it differs from `before`.
    void MoveTo(int64_t position, int before);
    static bool Resolve(const TextureFrame& t, int& texture, FrameRect& rect);
    void DrawTextured(int x0, int y0);
    void DrawLines(int x0, int y0);

    int m_max = 0;
    int m_position = 0;
    int m_page = 1;
    int m_scrollLimit = 0;
    int m_minThumb = 1;
    TextureFrame m_up, m_track, m_down, m_thumb;
    Point3 m_thumbSize{20, 20, 0};
    Point3 m_arrowSize{};
    Point3 m_upPos{}, m_downPos{}, m_trackPos{}, m_thumbPos{};
    int m_arrowDir = 0;
    int m_repeatRate = kRepeatRate;
    uint8_t m_repeating = 0;
    int m_repeatCountdown = kRepeatDelay;
    bool m_thumbDragging = false;
    Point3 m_dragAnchor{};
    uint32_t m_thumbColor = 0xFF808080;
    uint32_t m_focusColor = 0xFFFFFFFF;
    uint16_t m_edgeCodes = 0x1212;
    IScrollBarListener* m_listener = nullptr;
};

} // namespace velmora
