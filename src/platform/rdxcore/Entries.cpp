// The drawing, texture and clipping entries of rdxcore.
#include "platform/base/FilePath.h"
#include "platform/rdxcore/Core.h"
#include "platform/rdxcore/Exports.h"

#include <cmath>
#include <cstring>

namespace velmora::rdx {

namespace {
// Turns handle-based calls into pixel work on surfaces, with the shared context from Ctx() holding
// the settings between calls. Setters store the destination, source, tint, blend mode, colour key
// and clipping there, so they have to run before the draw they are meant for. A draw resolves its
// handles to surfaces, gathers the pixel settings, obtains the clip list from ClipsFor, hands the
// work to a raster function and reports the touched area to MarkScreen for the next present.
// Loaded and created textures enter one handle table through AddTexture, and 0 stands for failure.
constexpr int kMaxTextureSide = 16384;
} // namespace

// constinit makes the build fail if a member's initialiser can no longer be evaluated at compile
// time, so the context cannot slip into start-up code that runs in an uncertain order.
constinit Context g_context;

// Returns a reference to the one shared list, so a call for another destination or clip state
// rewrites what an earlier caller still holds. An empty list means nothing is to be drawn. With a
// 640x480 destination and a clip rectangle of {600, 400, 700, 500}, the bounds become {600, 400,
// 640, 480}.
const std::vector<RdxRect>& ClipsFor(const Surface& dst) {
    Context& c = Ctx();
    // A clipper's rectangles are not compared, only its handle and the change counter. Code that
    // alters a region without raising the counter would therefore keep drawing with the old list.
    const Context::ClipsKey key{&dst, dst.width, dst.height, c.clipMode, c.activeClipper, c.clipRect,
                                c.clipperChanges};
    const Context::ClipsKey& k = c.clipsKey;
    if (c.clipsKept && k.dst == key.dst && k.width == key.width && k.height == key.height &&
        k.clipMode == key.clipMode && k.activeClipper == key.activeClipper && SameRect(k.clipRect, key.clipRect) &&
        k.clipperChanges == key.clipperChanges)
        return c.clips;
    // The key is stored before the list is built, so that the early return below is remembered
    // too, as an empty list.
    c.clipsKey = key;
    c.clipsKept = true;
    c.clips.clear();
    RdxRect bounds{0, 0, dst.width, dst.height};
    if (c.clipMode & kRdxClipRect) bounds = Intersect(bounds, c.clipRect);
    if (IsEmpty(bounds)) return c.clips;
    const Clipper* clipper = c.clippers.Get(c.activeClipper);
    // Region mode without a valid active clipper falls back to the plain bounds, while a clipper
    // whose region is empty leaves the list empty and hides the draw.
    if ((c.clipMode & kRdxClipRegion) && clipper) {
        for (const RdxRect& r : clipper->region.Rects()) {
            RdxRect in = Intersect(r, bounds);
            if (!IsEmpty(in)) c.clips.push_back(in);
        }
    } else {
        c.clips.push_back(bounds);
    }
    return c.clips;
}

// Grows one bounding box rather than keeping a list: {10, 10, 20, 20} and then {100, 50, 110, 60}
// give {10, 10, 110, 60}. The rectangle is cut to the screen first because DevicePresent uses the
// box to index the screen's pixels.
void MarkScreen(const Surface* dst, const RdxRect& r) {
    Context& c = Ctx();
    if (dst != &c.screen) return;
    RdxRect in = Intersect(r, {0, 0, c.screen.width, c.screen.height});
    if (IsEmpty(in)) return;
    RdxRect& p = c.device.pending;
    // An empty box has to be replaced, not merged: its zero corner would stretch the result to the
    // top left of the screen.
    if (IsEmpty(p)) {
        p = in;
    } else {
        p = {std::min(p.left, in.left), std::min(p.top, in.top), std::max(p.right, in.right),
             std::max(p.bottom, in.bottom)};
    }
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const char* name) {
    if (!name || !*name) return std::nullopt;
    Context& c = Ctx();
    if (c.archive && c.archive->ReadFile) {
        void* data = nullptr;
        size_t size = 0;
        // A refusal by the archive, or success without data, is not final: the working folder is
        // tried next.
        if (c.archive->ReadFile(c.archive->user, name, &data, &size) && data) {
            // The bytes are copied out before FreeData gives the buffer back to the archive that
            // supplied it.
            std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            if (c.archive->FreeData) c.archive->FreeData(c.archive->user, data);
            return out;
        }
    }
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(name, bytes)) return std::nullopt;
    return bytes;
}

namespace {

// Fills and lines pass null because they have no picture to take a mode from. Any value outside
// the range from normal to average ends up as normal, which is why rdx_SetBlendMode can store its
// argument unchecked.
int ResolveBlend(const Surface* src) {
    int mode = Ctx().blendMode;
    if (mode == kRdxBlendTexture && src) mode = src->BlendMode();
    if (mode < kRdxBlendNormal || mode > kRdxBlendAverage) mode = kRdxBlendNormal;
    return mode;
}

// The tint comes from the context, but the key and the flags come from the surface itself, so two
// textures drawn under the same settings can still be keyed differently.
PixelOp OpFor(const Surface& src) {
    PixelOp op;
    op.tint = Ctx().constantColor;
    op.blend = ResolveBlend(&src);
    op.keyed = (src.flags & kRdxFlagColorKey) != 0;
    op.key = src.colorKey;
    op.useAlpha = (src.flags & kRdxFlagAlpha) != 0;
    return op;
}

// Replaces whatever flags the surface arrived with and fixes the colour key in force at this
// moment.
int AddTexture(Surface&& s, unsigned flags) {
    auto tex = std::make_unique<Surface>(std::move(s));
    tex->flags = flags;
    tex->colorKey = Ctx().colorKey;
    return Ctx().textures.Add(std::move(tex));
}

int LoadFromBytes(const std::vector<uint8_t>& bytes, unsigned flags) {
    Surface s;
    if (!DecodeImage(bytes, s)) return 0;
    return AddTexture(std::move(s), flags);
}

int LoadFromFile(const char* file, unsigned flags) {
    auto bytes = ReadFileBytes(file);
    return bytes ? LoadFromBytes(*bytes, flags) : 0;
}

// A copy of the source rectangle when source and destination are one
// picture, so that a blend never reads pixels it has just written.
const Surface* Detach(const Surface* src, const Surface* dst, int& sx, int& sy, int w, int h, Surface& tmp) {
    // With two different pictures, `tmp` and the source position stay untouched. Otherwise the
    // result points at `tmp`, which the caller must keep alive until the draw is done.
    if (src != dst) return src;
    // Only the part inside the picture is copied; null means the rectangle misses it entirely.
    RdxRect r = Intersect({sx, sy, sx + w, sy + h}, {0, 0, src->width, src->height});
    if (IsEmpty(r)) return nullptr;
    tmp.Allocate(r.right - r.left, r.bottom - r.top, src->bitsPerPixel);
    // OpFor is later called on the copy, so it needs the original's flags and key.
    tmp.flags = src->flags;
    tmp.colorKey = src->colorKey;
    tmp.palette = src->palette;
    std::vector<RdxRect> all{{0, 0, tmp.width, tmp.height}};
    CopyRect(tmp, *src, r, 0, 0, all);
    // The position becomes relative to the copy. A start of 30 turns into 0, while a start of -5
    // stays -5 because the copy begins at 0, so the overhang is still in front of the picture and
    // the destination does not shift.
    sx -= r.left;
    sy -= r.top;
    return &tmp;
}

} // namespace
} // namespace velmora::rdx

using namespace velmora::rdx;

extern "C" {

// The low byte of `format` chooses the pixel layout and the bits above it are the texture's flags.
// Anything but the indexed format gets 32 bits.
int rdx_CreateMemoryTexture(int width, int height, unsigned format) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return 0;
    Surface s;
    s.Allocate(width, height, (format & 0xFF) == kRdxFormatIndexed8 ? 8 : 32);
    unsigned flags = format & ~0xFFu;
    // An alpha texture starts with zero in every pixel, which is alpha 0, so parts not yet written
    // are transparent.
    if ((flags & kRdxFlagAlpha) && s.bitsPerPixel == 32) std::fill(s.argb.begin(), s.argb.end(), 0u);
    return AddTexture(std::move(s), flags);
}

int rdx_LoadMemoryTexture(const char* file, unsigned flags) { return LoadFromFile(file, flags); }
int rdx_LoadTexture(const char* file, unsigned flags) { return LoadFromFile(file, flags); }
int rdx_LoadTextureImage(const char* file, unsigned flags) { return LoadFromFile(file, flags); }

int rdx_LoadTextureFromMem(const void* data, int size, unsigned flags) {
    if (!data || size <= 0) return 0;
    auto p = static_cast<const uint8_t*>(data);
    // Decoding works on a copy, so the caller's buffer is not needed after the call.
    return LoadFromBytes(std::vector<uint8_t>(p, p + size), flags);
}

// The slot may be given to a later texture under the same number, so a handle must not be used
// once freed. The three free entries are interchangeable, as all textures share one table.
int rdx_FreeMemoryTexture(int texture) { return Ctx().textures.Remove(texture) ? 1 : 0; }
int rdx_FreeTexture(int texture) { return rdx_FreeMemoryTexture(texture); }
int rdx_FreeTextureImage(int texture) { return rdx_FreeMemoryTexture(texture); }

int rdx_GetTextureInfo(int texture, RdxTextureInfo* info) {
    Surface* s = SurfaceOf(texture);
    if (!s || !info) return 0;
    *info = {s->width, s->height, texture, s->bitsPerPixel, s->flags};
    return 1;
}

// Hands out direct pointers into the surface, with a palette pointer only for 8-bit pictures. The
// back buffer and the screen can be locked as well. `locked` is a flag and not a count, so one
// unlock ends any number of locks.
void* rdx_LockTexture(int texture, RdxLockInfo* info, int /*mode*/) {
    Surface* s = SurfaceOf(texture);
    if (!s || s->Empty()) {
        // The caller's structure is cleared so that it holds no pointers from an earlier lock.
        if (info) *info = {};
        return nullptr;
    }
    // The pixels and palette may change from here on.
    s->locked = true;
    s->Touch();
    if (info)
        *info = {s->Pixels(), s->Pitch(), s->bitsPerPixel == 8 ? s->palette.data() : nullptr, s->width, s->height,
                 s->bitsPerPixel};
    return s->Pixels();
}

int rdx_UnlockTexture(int texture) {
    Surface* s = SurfaceOf(texture);
    if (!s) return 0;
    s->locked = false;
    // The caller has written since the lock touched the surface, so the change is noted again.
    s->Touch();
    // Which pixels were written is unknown, so the whole surface is marked; for a surface other
    // than the screen this does nothing.
    MarkScreen(s, {0, 0, s->width, s->height});
    return 1;
}

int rdx_PrefetchTexture(int texture) { return SurfaceOf(texture) ? 1 : 0; }

// Reads exactly 256 entries, 1024 bytes, from the caller, and refuses 32-bit surfaces.
int rdx_ChangePalette(int texture, const uint32_t* palette) {
    Surface* s = SurfaceOf(texture);
    if (!s || !palette || s->bitsPerPixel != 8) return 0;
    std::memcpy(s->palette.data(), palette, sizeof(uint32_t) * 256);
    s->Touch();
    return 1;
}

// A result of 0 may mean an unknown handle or a texture whose old flags were 0.
unsigned rdx_ChangeTextureFlags(int texture, unsigned flags) {
    Surface* s = Ctx().textures.Get(texture);
    if (!s) return 0;
    unsigned old = s->flags;
    s->flags = flags;
    return old;
}

// Only the pointer is kept, so the caller's RdxFileSource must stay alive until it is replaced or
// the library is cleaned up. The old one is returned so it can be put back.
void* rdx_SetArchive(void* archive) {
    RdxFileSource* old = Ctx().archive;
    Ctx().archive = static_cast<RdxFileSource*>(archive);
    return old;
}

// The handle is not checked here. Every draw resolves it anew and returns 0 if it names no
// surface.
int rdx_SetRenderDest(int target) {
    int old = Ctx().renderDest;
    Ctx().renderDest = target;
    return old;
}

int rdx_SetRenderSource(int source) {
    int old = Ctx().renderSource;
    Ctx().renderSource = source;
    return old;
}

// Serves both as the tint of bitmaps and as the colour of fills and lines.
uint32_t rdx_SetConstantColor(uint32_t argb) {
    uint32_t old = Ctx().constantColor;
    Ctx().constantColor = argb;
    return old;
}

uint32_t rdx_GetConstantColor() { return Ctx().constantColor; }

int rdx_SetBlendMode(int mode) {
    int old = Ctx().blendMode;
    Ctx().blendMode = mode;
    return old;
}

// Applies to textures added from now on. One loaded under key A keeps A after the key is set to B.
uint32_t rdx_SetColorKey(uint32_t key) {
    uint32_t old = Ctx().colorKey;
    Ctx().colorKey = key;
    return old;
}

uint32_t rdx_GetColorKey(int texture) {
    Surface* s = Ctx().textures.Get(texture);
    return s ? s->colorKey : 0;
}

int rdx_DrawBitmapRect(int sx, int sy, int dx, int dy, int width, int height) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    const Surface* src = SurfaceOf(Ctx().renderSource);
    if (!dst || !src || width <= 0 || height <= 0) return 0;
    // Most draws come from another picture: no copy to make (a surface
    // starts with a whole palette to clear).
    if (src == dst) {
        Surface tmp;
        src = Detach(src, dst, sx, sy, width, height, tmp);
        // The source rectangle lies wholly outside the picture, so there is nothing to draw.
        if (!src) return 0;
        Blit(*dst, *src, sx, sy, dx, dy, width, height, OpFor(*src), ClipsFor(*dst));
    } else {
        // The same settings go to PrepareRuns and to Blit, so the runs are prepared for the draw
        // that follows.
        const PixelOp op = OpFor(*src);
        // A picture drawn again and again (the town's ground and houses) is
        // copied from its worked-out runs.
        if (src->bitsPerPixel == 8 && dst->bitsPerPixel == 32) PrepareRuns(*SurfaceOf(Ctx().renderSource), op);
        Blit(*dst, *src, sx, sy, dx, dy, width, height, op, ClipsFor(*dst));
    }
    // The marked area ignores the clip list, so it can be larger than what was drawn; that costs
    // only a bigger upload.
    MarkScreen(dst, {dx, dy, dx + width, dy + height});
    return 1;
}

int rdx_DrawBitmapRectWithAlphaMask(int mask, int sx, int sy, int dx, int dy, int width, int height) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    const Surface* src = SurfaceOf(Ctx().renderSource);
    const Surface* m = SurfaceOf(mask);
    // The mask may not be the destination, since the draw would overwrite it while still reading
    // it.
    if (!dst || !src || !m || width <= 0 || height <= 0 || m == dst) return 0;
    if (src != dst) {
        // The fog over the houses draws hundreds a frame from the houses'
        // own pictures: no copy to make, and their runs serve as they do
        // for the houses.
        const PixelOp op = OpFor(*src);
        if (src->bitsPerPixel == 8 && dst->bitsPerPixel == 32) PrepareRuns(*SurfaceOf(Ctx().renderSource), op);
        Blit(*dst, *src, sx, sy, dx, dy, width, height, op, ClipsFor(*dst), m);
        MarkScreen(dst, {dx, dy, dx + width, dy + height});
        return 1;
    }
    Surface tmp;
    // Detach moves sx and sy, so the original position is kept for finding the mask's pixels.
    int ox = sx, oy = sy;
    src = Detach(src, dst, sx, sy, width, height, tmp);
    if (!src) return 0;
    {
        // The mask is read at the original source position.
        Surface shifted;
        shifted.Allocate(tmp.width, tmp.height, 8);
        for (int y = 0; y < tmp.height; ++y)
            for (int x = 0; x < tmp.width; ++x) {
                // ox - sx is the left edge of the copied part. With a start of 30 it is 30 - 0, so
                // column 2 of the copy reads mask column 32; with a start of -5 it is 0.
                int mx = ox - sx + x, my = oy - sy + y;
                // Places beyond the mask's edges keep the value 0.
                uint8_t v = 0;
                if (mx >= 0 && my >= 0 && mx < m->width && my < m->height) {
                    size_t at = size_t(my) * m->width + size_t(mx);
                    // An 8-bit mask gives its index as the value. A 32-bit one gives its alpha
                    // byte if flagged for alpha, else its green byte: 0x80FF4020 yields 0x80 or
                    // 0x40.
                    v = m->bitsPerPixel == 8 ? m->indexed[at]
                                             : uint8_t((m->flags & kRdxFlagAlpha) ? m->argb[at] >> 24 : m->argb[at] >> 8);
                }
                shifted.indexed[size_t(y) * tmp.width + size_t(x)] = v;
            }
        Blit(*dst, *src, sx, sy, dx, dy, width, height, OpFor(*src), ClipsFor(*dst), &shifted);
    }
    MarkScreen(dst, {dx, dy, dx + width, dy + height});
    return 1;
}

int rdx_StretchBitmapRect(int sx, int sy, int dx, int dy, int sourceWidth, int sourceHeight, int destWidth,
                          int destHeight) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    const Surface* src = SurfaceOf(Ctx().renderSource);
    if (!dst || !src || sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0) return 0;
    Surface tmp;
    // Detach may copy less than the requested source, but the source size passed on is unchanged,
    // so the scale stays the same.
    src = Detach(src, dst, sx, sy, sourceWidth, sourceHeight, tmp);
    if (!src) return 0;
    StretchBlit(*dst, *src, sx, sy, sourceWidth, sourceHeight, dx, dy, destWidth, destHeight, OpFor(*src),
                ClipsFor(*dst));
    MarkScreen(dst, {dx, dy, dx + destWidth, dy + destHeight});
    return 1;
}

int rdx_Blt(const RdxRect* source, int dx, int dy) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    const Surface* src = SurfaceOf(Ctx().renderSource);
    if (!dst || !src || !source || IsEmpty(*source)) return 0;
    // The only limit is the destination's own area: the clip rectangle and the active clipper have
    // no effect on this copy, nor do tint and blend mode.
    std::vector<RdxRect> all{{0, 0, dst->width, dst->height}};
    if (!CopyRect(*dst, *src, *source, dx, dy, all)) return 0;
    MarkScreen(dst, {dx, dy, dx + source->right - source->left, dy + source->bottom - source->top});
    return 1;
}

// Copies the whole source to the destination's top left corner, unlike rdx_Blt through the current
// clip list.
int rdx_Blt_RC(int /*flags*/) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    const Surface* src = SurfaceOf(Ctx().renderSource);
    if (!dst || !src || dst == src) return 0;
    const auto& clips = ClipsFor(*dst);
    if (!CopyRect(*dst, *src, {0, 0, src->width, src->height}, 0, 0, clips)) return 0;
    // Marking does not rebuild the clip list, so the reference stays valid through the loop.
    for (const RdxRect& r : clips) MarkScreen(dst, r);
    return 1;
}

int rdx_FillSolidRect(int x, int y, int width, int height) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    if (!dst || width <= 0 || height <= 0) return 0;
    RdxRect r{x, y, x + width, y + height};
    Fill(*dst, r, Ctx().constantColor, ResolveBlend(nullptr), ClipsFor(*dst));
    MarkScreen(dst, r);
    return 1;
}

int rdx_DrawLine(float x1, float y1, float x2, float y2) {
    Surface* dst = SurfaceOf(Ctx().renderDest);
    if (!dst || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return 0;
    // Far-away ends are pulled in so the walk stays short; such lines leave
    // every picture anyway.
    auto clampCoord = [](float v) { return int(std::lround(std::fmax(-65536.0f, std::fmin(65536.0f, v)))); };
    // Ends go to the nearest pixel, with halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    int ax = clampCoord(x1), ay = clampCoord(y1), bx = clampCoord(x2), by = clampCoord(y2);
    Line(*dst, ax, ay, bx, by, Ctx().constantColor, ResolveBlend(nullptr), ClipsFor(*dst));
    // The right and bottom of a rectangle are exclusive, hence the added 1. A line from (10, 5) to
    // (3, 5) marks {3, 5, 11, 6}, which would be empty without it.
    MarkScreen(dst, {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1});
    return 1;
}

int rdx_GetRectClipper() {
    ++Ctx().clipperChanges;
    return Ctx().clippers.Add(std::make_unique<Clipper>());
}
int rdx_CreateClipper() { return rdx_GetRectClipper(); }

// Neither clipper has to be the active one.
int rdx_CopyClipper(int dest, int source) {
    Clipper* d = Ctx().clippers.Get(dest);
    Clipper* s = Ctx().clippers.Get(source);
    if (!d || !s) return 0;
    d->region = s->region;
    ++Ctx().clipperChanges;
    return 1;
}

int rdx_FreeClipper(int clipper) {
    if (!Ctx().clippers.Remove(clipper)) return 0;
    ++Ctx().clipperChanges;
    // Without this, a new clipper that reuses the slot would become active unasked.
    if (Ctx().activeClipper == clipper) Ctx().activeClipper = 0;
    return 1;
}

int rdx_FreeRectClipper(int clipper) { return rdx_FreeClipper(clipper); }

// An unknown handle leaves the active clipper as it was, and the result does not show it. The
// counter need not move, because the handle itself is part of the clip key.
int rdx_SetActiveClipper(int clipper) {
    int old = Ctx().activeClipper;
    if (clipper == 0 || Ctx().clippers.Get(clipper)) Ctx().activeClipper = clipper;
    return old;
}

int rdx_ResetClipper() {
    Clipper* c = Ctx().clippers.Get(Ctx().activeClipper);
    if (!c) return 0;
    // The clipper stays active with no rectangles, so in region mode nothing is drawn until one is
    // added. Selecting clipper 0 is the way to lift the region.
    c->region.Clear();
    ++Ctx().clipperChanges;
    return 1;
}

int rdx_Set2dClippingMode(int mode) {
    int old = Ctx().clipMode;
    // Other bits are dropped. With neither bit set, draws are limited by the destination's edges
    // alone.
    Ctx().clipMode = mode & (kRdxClipRect | kRdxClipRegion);
    return old;
}

int rdx_Get2dClippingMode() { return Ctx().clipMode; }

int rdx_SetClipRect_4i(int left, int top, int right, int bottom) {
    // No counter is raised here, as the clip key compares the rectangle by value.
    Ctx().clipRect = {left, top, right, bottom};
    return 1;
}

int rdx_SetClipRect(int left, int top, int right, int bottom) { return rdx_SetClipRect_4i(left, top, right, bottom); }

int rdx_SetClipRect_r(const RdxRect* rect) {
    if (!rect) return 0;
    Ctx().clipRect = *rect;
    return 1;
}

int rdx_GetClipRect_r(RdxRect* rect) {
    if (!rect) return 0;
    *rect = Ctx().clipRect;
    return 1;
}

// Edits the active clipper and fails when there is none, so rdx_SetActiveClipper has to come
// first.
int rdx_AddClipRect_4i(int left, int top, int right, int bottom) {
    Clipper* c = Ctx().clippers.Get(Ctx().activeClipper);
    if (!c) return 0;
    c->region.Add({left, top, right, bottom});
    ++Ctx().clipperChanges;
    return 1;
}

int rdx_AddClipRect_r(const RdxRect* rect) {
    return rect ? rdx_AddClipRect_4i(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int rdx_SubClipRect_4i(int left, int top, int right, int bottom) {
    Clipper* c = Ctx().clippers.Get(Ctx().activeClipper);
    if (!c) return 0;
    c->region.Subtract({left, top, right, bottom});
    ++Ctx().clipperChanges;
    return 1;
}

int rdx_SubClipRect_r(const RdxRect* rect) {
    return rect ? rdx_SubClipRect_4i(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

// Answers whether any part of the rectangle could be visible, not whether all of it is. It applies
// the same limits as ClipsFor but builds no list, so the kept one is left alone.
int rdx_IsRectInClippingRegion(const RdxRect* rect) {
    if (!rect || IsEmpty(*rect)) return 0;
    Context& c = Ctx();
    RdxRect r = *rect;
    // If the destination names no surface, this limit is skipped and the others still decide.
    if (const Surface* dst = SurfaceOf(c.renderDest)) r = Intersect(r, {0, 0, dst->width, dst->height});
    if (c.clipMode & kRdxClipRect) r = Intersect(r, c.clipRect);
    if (IsEmpty(r)) return 0;
    const Clipper* clipper = c.clippers.Get(c.activeClipper);
    if ((c.clipMode & kRdxClipRegion) && clipper) return clipper->region.Intersects(r) ? 1 : 0;
    return 1;
}

// Nothing is ever put into a 3D scene: the pass only keeps its settings.
int rdx_Begin3D() { return 1; }
int rdx_Finish3D() { return 1; }
int rdx_ClearBuffer(int, uint32_t, float) { return 1; }
int rdx_DrawScene(int) { return 1; }

// The values are only stored; the first two come back through rdx_GetProjectionData.
int rdx_SetZoomFactor(float h, float v, float z) {
    Ctx().zoom[0] = h;
    Ctx().zoom[1] = v;
    Ctx().zoom[2] = z;
    return 1;
}

// Combines the zoom, the depth range set by rdx_SetScreenDimensions and the middle of the back
// buffer. The float division keeps halves: 801x600 gives 400.5 and 300.
int rdx_GetProjectionData(RdxProjectionData* data) {
    if (!data) return 0;
    const Context& c = Ctx();
    *data = {c.zoom[0], c.zoom[1], c.depthRange[0], c.depthRange[1], c.backBuffer.width / 2.0f,
             c.backBuffer.height / 2.0f};
    return 1;
}

} // extern "C"
