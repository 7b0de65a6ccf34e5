/*
 * Reads tables of texture frames from object file bytes and works out where a frame lands on
 * screen for one strip of an object. Loading runs through a shared byte reader whose failed state
 * carries a misfit back to the caller. Drawing goes through ClipFrame, which cuts a frame to the
 * strip's columns, while redraw marking uses the uncut rectangle from FrameRect. The track
 * functions at the end pair each animation controller with its list of tables: Update advances a
 * track, and drawing then reads the state it left.
 */
#include "townview/SpritePartTable.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "townview/TextureCache.h"
#include "ui/WindowRegistry.h"

#include <algorithm>

namespace velmora {

namespace {
// Every number of a part table is four bytes; most keep their low 16 bits.
uint16_t Low16(ByteReader& r) { return static_cast<uint16_t>(r.U32()); }

// Dividing what remains, instead of multiplying the count, keeps the test free of overflow. It
// runs before each resize, so a broken count cannot cause a large allocation.
bool CountFits(ByteReader& r, uint32_t count, size_t each) {
    if (r.Failed() || count > r.Remaining() / each) {
        r.Fail();
        return false;
    }
    return true;
}
} // namespace

// Drops the texture number without releasing the texture, which the table does not own.
void CSpritePartTable::Clear() {
    m_frames.clear();
    m_params.clear();
    m_texture = 0;
    m_offsetX = m_offsetY = 0;
}

bool CSpritePartTable::ReadParameters(ByteReader& cursor) {
    const uint32_t count = Low16(cursor);
    if (!CountFits(cursor, count, 4)) return false;
    m_params.resize(count);
    for (uint32_t& p : m_params) p = cursor.U32();
    return cursor.Ok();
}

// Clears first, so a table can be loaded again. A failed load may leave parameters or frames
// behind; discard the table or clear it.
bool CSpritePartTable::Load(ByteReader& cursor, int defaultTexture, int loadFlags) {
    Clear();
    if (!ReadParameters(cursor)) return false;
    // The cast restores the sign: a stored 0xFFFFFFF6 keeps 0xFFF6 and becomes -10.
    m_offsetX = static_cast<int16_t>(Low16(cursor));
    m_offsetY = static_cast<int16_t>(Low16(cursor));
    const uint32_t frames = Low16(cursor);
    if (!CountFits(cursor, frames, 16)) return false;
    m_frames.resize(frames);
    // Braces guarantee left-to-right reads; as function arguments the four fields could be read in
    // any order.
    for (SpriteFrame& f : m_frames) f = {Low16(cursor), Low16(cursor), Low16(cursor), Low16(cursor)};
    const int32_t length = cursor.I32();
    if (cursor.Failed() || length < 0 || uint32_t(length) > kMaxNameLength) {
        cursor.Fail();
        return false;
    }
    // An unnamed table ends here: no key follows the zero length, and SkipData relies on the same
    // layout.
    if (length == 0) {
        m_texture = defaultTexture;
        return true;
    }
    auto bytes = cursor.View(size_t(length));
    const uint32_t key = cursor.U32();
    if (cursor.Failed()) return false;
    std::string name;
    for (uint8_t c : bytes) {
        if (c == 0) break;
        name.push_back(static_cast<char>(c));
    }
    if (name.size() == bytes.size()) { // no closing NUL inside the field
        cursor.Fail();
        return false;
    }
    CTextureCache::GetTexture(name, m_texture, key, 0, loadFlags);
    return true;
}

// Must stay in step with Load and the base ReadParameters. With 2 parameters, 3 frames and no name
// it passes 4 + 4 + 16 + 4 + 48 + 4 = 80 bytes.
bool CSpritePartTable::SkipData(ByteReader& cursor) {
    cursor.Skip(4);
    const uint32_t params = Low16(cursor);
    if (!CountFits(cursor, params, 4)) return false;
    cursor.Skip(size_t(params) * 4 + 8);
    const uint32_t frames = Low16(cursor);
    if (!CountFits(cursor, frames, 16)) return false;
    cursor.Skip(size_t(frames) * 16);
    const int32_t length = cursor.I32();
    if (cursor.Failed() || length < 0 || uint32_t(length) > kMaxNameLength) {
        cursor.Fail();
        return false;
    }
    if (length) cursor.Skip(size_t(length) + 4);
    return cursor.Ok();
}

// The pointer leads into the table's own vector and is good until the table is cleared, reloaded
// or copied over.
const SpriteFrame* CSpritePartTable::Frame(int f) const {
    return f >= 0 && f < FrameCount() ? &m_frames[size_t(f)] : nullptr;
}

// Leaves `out` untouched when it returns false.
bool CSpritePartTable::ClipFrame(int x, int y, const SpriteFrame& strip, int f, FrameBlit& out) const {
    const SpriteFrame* frame = Frame(f);
    if (!frame) return false;
    // The spans are compared as the file's 16-bit image coordinates.
    const auto frameEnd = static_cast<int16_t>(m_offsetX + frame->width);
    const auto stripEnd = static_cast<int16_t>(strip.x + strip.width);
    const auto stripX = static_cast<int16_t>(strip.x);
    // Both ends are exclusive, so a frame that merely touches the strip's edge is not drawn.
    if (frameEnd <= stripX || m_offsetX >= stripEnd) return false;
    // Columns by which the frame starts right of the strip, negative when it starts left of it.
    // Offset 40, frame width 30 and a strip at 50 of width 16 give d = -10: the copy starts 10
    // columns into the frame with 20 left, and the cut below makes that 16.
    const int d = m_offsetX - stripX;
    FrameBlit b;
    if (d >= 0) {
        b.dx = x + d;
        b.sx = frame->x;
        b.width = frame->width;
    } else {
        b.dx = x;
        b.sx = frame->x - d;
        b.width = frame->width + d;
    }
    if (b.dx + b.width > x + strip.width) b.width = x + strip.width - b.dx;
    b.sy = frame->y;
    b.height = frame->height;
    // y is the strip's lower edge, so image row strip.y + strip.height falls on it. Rows are not
    // cut to the strip.
    b.dy = y + m_offsetY - strip.y - strip.height;
    if (b.width <= 0 || b.height <= 0) return false;
    out = b;
    return true;
}

void CSpritePartTable::DrawFrame(int x, int y, const SpriteFrame& strip, int f) const {
    FrameBlit b;
    if (!ClipFrame(x, y, strip, f, b)) return;
    rdx_SetRenderSource(m_texture);
    rdx_DrawBitmapRect(b.sx, b.sy, b.dx, b.dy, b.width, b.height);
}

void CSpritePartTable::DrawFrameMasked(int x, int y, const SpriteFrame& strip, int f, int maskTexture) const {
    FrameBlit b;
    if (!ClipFrame(x, y, strip, f, b)) return;
    rdx_SetRenderSource(m_texture);
    rdx_DrawBitmapRectWithAlphaMask(maskTexture, b.sx, b.sy, b.dx, b.dy, b.width, b.height);
}

void CSpritePartTable::DrawFrameOnStrip(int x, int y, int stripIndex, const CStdObjData& data, int f) const {
    if (stripIndex < 0 || stripIndex >= int(data.strips.size())) return;
    DrawFrame(data.StripLeft(stripIndex, x), y, data.strips[size_t(stripIndex)], f);
}

// Same origin as ClipFrame but uncut, so the rectangle can reach over neighbouring strips.
RdxRect CSpritePartTable::FrameRect(int x, int y, const SpriteFrame& strip, int f) const {
    const SpriteFrame* frame = Frame(f);
    if (!frame) return {0, 0, 0, 0};
    const int left = x + m_offsetX - strip.x;
    const int top = y + m_offsetY - strip.y - strip.height;
    return {left, top, left + frame->width, top + frame->height};
}

// An empty rectangle is returned but not queued for redraw.
RdxRect CSpritePartTable::InvalidateFrame(int x, int y, const SpriteFrame& strip, int f) const {
    const RdxRect r = FrameRect(x, y, strip, f);
    if (r.right > r.left && r.bottom > r.top) InvalidateTownViewRect(r);
    return r;
}

RdxRect CSpritePartTable::InvalidateSequenceFrame(int x, int y, int stripIndex, const CStdObjData& data,
                                                  const CSpritePartTable& table, int f) {
    if (stripIndex < 0 || stripIndex >= int(data.strips.size())) return {0, 0, 0, 0};
    return table.InvalidateFrame(x, y, data.strips[size_t(stripIndex)], f);
}

// The list owns the table through a pointer, so the result stays good while the list grows, until
// the table is removed. On failure the cursor is not put back.
CSpritePartTable* AppendPartTable(PartTableList& list, ByteReader& cursor, int defaultTexture) {
    auto table = std::make_unique<CSpritePartTable>();
    if (!table->Load(cursor, defaultTexture, -1)) return nullptr;
    list.push_back(std::move(table));
    return list.back().get();
}

void FreePartTables(PartTableList& list) { list.clear(); }

void RunAnimationTracks(int x, int y, const SpriteFrame& strip, const CStdObjData& data,
                        std::span<IAnimController* const> controllers, bool run) {
    // Surplus tracks or controllers on either side are left alone.
    const size_t n = std::min(controllers.size(), data.tracks.size());
    for (size_t i = 0; i < n; ++i)
        if (controllers[i]) controllers[i]->Update(data.tracks[i], x, y, strip, data, run);
}

void DrawAnimationTracks(int x, int y, int stripIndex, const CStdObjData& data,
                         std::span<IAnimController* const> controllers) {
    if (stripIndex < 0 || stripIndex >= int(data.strips.size())) return;
    const size_t n = std::min(controllers.size(), data.tracks.size());
    for (size_t i = 0; i < n; ++i) {
        const IAnimController* c = controllers[i];
        // Idle does not hide a track: state 0x82 draws sequence 2, while 0x42 is skipped.
        if (!c || (c->TrackState() & kTrackStopped)) continue;
        const size_t s = c->TrackState() & kTrackSequenceMask;
        if (s < data.tracks[i].size()) data.tracks[i][s]->DrawFrameOnStrip(x, y, stripIndex, data, c->CurrentFrame());
    }
}

// The town view collects these rectangles and redraws them in its next frame.
void InvalidateTownViewRect(const RdxRect& r) {
    // Without an open town view the rectangle is dropped.
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->InvalidateRenderRect(Rect{r.left, r.top, r.right, r.bottom});
}

} // namespace velmora
