#pragma once
// Where the town view renders its ground and static objects. They change
// rarely while the view scrolls and is drawn every frame, so the scrolling
// buffer keeps them in an off-screen picture the size of the view and copies
// it to the screen each frame; the plain buffer keeps nothing and draws
// straight onto the current target, so the ground is drawn anew each frame.
//
// The scrolling buffer's picture is a torus: view pixel (vx, vy) lives at
// texture pixel ((vx + wrapX) mod width, (vy + wrapY) mod height), so a
// scroll moves two offsets and leaves only the newly exposed bands to render.
// A clipper holds the dirty region (texture coordinates); rendering into the
// buffer is restricted to it.

#include "2DLib/Geometry.h"
#include "platform/rdxcore/RdxApi.h"

#include <cstdint>

namespace velmora {

class CRenderBuffer {
public:
    CRenderBuffer() = default;
    virtual ~CRenderBuffer() = default;
    CRenderBuffer(const CRenderBuffer&) = delete;
    CRenderBuffer& operator=(const CRenderBuffer&) = delete;

    // The view moved dx pixels right and dy down.
    virtual void Scroll(int dx, int dy);
    // A rectangle relative to the view's top-left corner must be rendered again.
    virtual void InvalidateRect(const Rect& rect);
    // The view's size and its screen position.
    virtual void Init(int width, int height, int x, int y);
    // Starts rendering into the buffer; true when something is to render.
    virtual bool BeginRender();
    // Both drawing operations take the destination in screen pixels.
    virtual void DrawStretched(int texture, int dstX, int dstY, int srcX, int srcY, int dstWidth, int dstHeight,
                               int srcWidth, int srcHeight);
    virtual void Draw(int texture, int dstX, int dstY, int srcX, int srcY, int width, int height);
    virtual void EndRender();
    // Starts copying the buffer to `target`; false when there is nothing to copy.
    virtual bool BeginBlit(int target);
    // Copies the view rectangle (srcX, srcY, width, height) to (dstX, dstY).
    virtual void Blit(int dstX, int dstY, int srcX, int srcY, int width, int height);
    virtual void EndBlit();
    virtual void Clear();
    virtual void ClearDirty();
    virtual void InvalidateAll();
    virtual bool IsClean() const;

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

protected:
    int32_t m_x = 0, m_y = 0;
};

class CScrollRenderBuffer : public CRenderBuffer {
public:
    CScrollRenderBuffer() = default;
    ~CScrollRenderBuffer() override;

    void Scroll(int dx, int dy) override;
    void InvalidateRect(const Rect& rect) override;
    void Init(int width, int height, int x, int y) override;
    bool BeginRender() override;
    void DrawStretched(int texture, int dstX, int dstY, int srcX, int srcY, int dstWidth, int dstHeight,
                       int srcWidth, int srcHeight) override;
    void Draw(int texture, int dstX, int dstY, int srcX, int srcY, int width, int height) override;
    void EndRender() override;
    bool BeginBlit(int target) override;
    void Blit(int dstX, int dstY, int srcX, int srcY, int width, int height) override;
    void EndBlit() override;
    void Clear() override;
    void ClearDirty() override;
    void InvalidateAll() override;
    bool IsClean() const override;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetWrapX() const { return m_wrapX; }
    int GetWrapY() const { return m_wrapY; }
    int GetTexture() const { return m_texture; }

    static constexpr uint8_t kModeRender = 1;
    static constexpr uint8_t kModeBlit = 2;

private:
    // Adds a texture rectangle to the active clipper, split at the seams.
    void AddWrapped(int x, int y, int w, int h);
    // Copies a texture rectangle to the target, split at the seams.
    void CopyWrapped(int tx, int ty, int w, int h, int dx, int dy);
    // Draws once per quarter of the torus that the picture may fall into.
    template <class DrawFn>
    void DrawQuarters(int texture, int dstX, int dstY, DrawFn draw);

    int32_t m_width = 0, m_height = 0;
    int32_t m_wrapX = 0, m_wrapY = 0;
    RdxRect m_savedClip{};
    int32_t m_savedSource = 0, m_savedDest = 0;
    int32_t m_texture = 0;
    int32_t m_clipper = 0;
    int32_t m_savedClipper = 0;
    uint8_t m_dirty = 0;
    uint8_t m_mode = 0;
    int32_t m_savedClipMode = 0;
};

} // namespace velmora
