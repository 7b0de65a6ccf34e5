/*
 * Reads object files into CStdObjData and draws or invalidates static objects from it.
 * LoadObjectFile maps a file, LoadObjectImage parses the header, strips, texture name and chunks
 * in file order, and the object's own ReadHeaderExtra and ReadChunk are called on the way for what
 * its class reads itself. The drawing methods then ask GetSpriteSet for the data, pick a strip and
 * place it with its bottom on y. Data may be shared between objects, so clearing it or switching
 * its winter texture affects each object that returns the same set.
 */
#include "townview/StdObj.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/rdx2d/DataArchives.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/archive/Archive.h"
#include "platform/base/System.h"
#include "townview/AnimControllers.h"
#include "townview/TextureCache.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// The smallest chunk: its type and a part table of empty lists.
constexpr size_t kMinChunkSize = 24;

bool Refuse(std::string_view name, std::string_view reason) { return RefuseObjectFile(name, reason); }

// Consumes four bytes and keeps the low 16 bits, because the file stores these fields as 32-bit
// values.
uint16_t Low16(ByteReader& r) { return static_cast<uint16_t>(r.U32()); }
uint8_t Low8(ByteReader& r) { return static_cast<uint8_t>(r.U32()); }

// Right and bottom edges are exclusive: x 200 with width 56 just fits a texture 256 wide.
bool Inside(const SpriteFrame& f, int width, int height) {
    return f.x + f.width <= width && f.y + f.height <= height;
}

// Why a loaded file does not fit its texture, or null.
const char* CheckAgainstTexture(const CStdObjData& d) {
    RdxTextureInfo info{};
    // Without a texture to measure there is nothing to compare, so the file passes here; the
    // loader reports the missing texture through its return value.
    if (!d.mainTexture || !rdx_GetTextureInfo(d.mainTexture, &info)) return nullptr;
    if (!Inside({d.sourceX, d.sourceY, d.width, d.height}, info.width, info.height))
        return "its image lies outside its texture";
    for (const SpriteFrame& s : d.strips)
        if (!Inside(s, info.width, info.height)) return "a strip lies outside its texture";
    return nullptr;
}

} // namespace

ObjectViewState g_ObjectView;

// The result is false in every case, so a loader can refuse and return in one statement.
bool RefuseObjectFile(std::string_view name, std::string_view reason) {
    ShowMessageBox("Velmora", "Object file " + std::string(name) + " refused: " + std::string(reason) + ".",
                   MessageBoxKind::Warning);
    return false;
}

// Without a site table `out` is left untouched. With a table that lacks frame 0 it is zeroed, and
// the texture is still returned.
int CStdObjData::GetSiteFrame(SiteFrameInfo* out) const {
    if (!site) return 0;
    if (out) {
        const SpriteFrame* f = site->Frame(0);
        *out = {};
        if (f) *out = {f->x, f->y, f->width, f->height, site->OffsetX(), site->OffsetY()};
    }
    return site->Texture();
}

// Walks down from `level` past empty slots: with slots 0 and 2 filled, level 4 tries 4 and 3 and
// takes 2. Levels above the last slot count as the last; a negative level finds nothing.
int CStdObjData::SelectWinterTexture(int level) {
    if (!winter) return 0;
    for (int i = std::min(level, kWinterSlots - 1); i >= 0; --i)
        if (const int t = (*winter)[size_t(i)]) {
            mainTexture = t;
            return t;
        }
    return 0;
}

// Strips numbered below footprintLeft stand on the left edge, the others on the right. With
// footprintLeft 2, x 100 and a width of 17, strip 1 starts at 100 and strip 2 at 117. A strip
// number out of range gives x unchanged.
int CStdObjData::StripLeft(int s, int x) const {
    if (s < footprintLeft || s < 0 || s >= int(strips.size())) return x;
    return x + strips[size_t(s)].width;
}

RdxRect CStdObjData::GetImageRect(int s, int x, int y) const {
    if (strips.empty()) return {0, 0, 0, 0};
    const int down = g_ObjectView.downVectorX;
    const int at = std::clamp(s, 0, int(strips.size()) - 1);
    const SpriteFrame& r = strips[size_t(at)];
    const int left = x - s * down - (s >= footprintLeft ? down : 0);
    // The strip's top is y - height, and the image starts r.y - sourceY above that. With y 300,
    // height 80, r.y 20 and sourceY 10 the image top is 210.
    const int top = y + sourceY - r.height - r.y;
    return {left, top, left + width, top + height};
}

// Answers from a cached list that holds for one main texture, one mask and one palette generation.
// A winter switch changes the main texture and so brings a new pass on the next call.
bool CStdObjData::FogMaskCoversStrip(int s) const {
    if (!fogTexture || !mainTexture || s < 0 || s >= int(strips.size())) return false;
    // The key colour decides which pixels show: snow changes the palettes.
    if (m_FogCoverMain != mainTexture || m_FogCoverMask != fogTexture ||
        m_FogCoverPalettes != CTextureCache::PaletteGeneration())
        WorkOutFogCover();
    return size_t(s) < m_FogCover.size() && m_FogCover[size_t(s)];
}

void CStdObjData::WorkOutFogCover() const {
    // The keys are stored before any early return, so a texture pair that does not qualify is
    // settled as uncovered once and not examined again at each draw.
    m_FogCoverMain = mainTexture;
    m_FogCoverMask = fogTexture;
    m_FogCoverPalettes = CTextureCache::PaletteGeneration();
    // Zero means not covered, the answer that makes a caller draw the strip in the ordinary way.
    // Each early return below relies on it.
    m_FogCover.assign(strips.size(), 0);
    // Only what the graphics layer copies straight through a full mask: an
    // 8-bit picture without alpha, blended normally, small enough for its
    // runs to be worked out, and an 8-bit mask.
    constexpr int kMostRunPixels = 1 << 20;
    RdxTextureInfo info{}, maskInfo{};
    if (!rdx_GetTextureInfo(mainTexture, &info) || !rdx_GetTextureInfo(fogTexture, &maskInfo)) return;
    const unsigned blend = (info.flags & kRdxBlendBits) >> kRdxBlendShift;
    // The product is taken in 64 bits so that large sizes cannot overflow. A picture of 1024 x
    // 1024 is exactly at the limit and still accepted.
    if (info.bitsPerPixel != 8 || maskInfo.bitsPerPixel != 8 || (info.flags & kRdxFlagAlpha) ||
        (blend != kRdxBlendTexture && blend != kRdxBlendNormal) || int64_t(info.width) * info.height > kMostRunPixels)
        return;
    const bool keyed = info.flags & kRdxFlagColorKey;
    // Only the 24 colour bits are compared, here and for the palette entries, so the top byte
    // cannot spoil a match.
    const uint32_t key = rdx_GetColorKey(mainTexture) & 0xFFFFFF;
    RdxLockInfo main{}, mask{};
    const auto* pixels = static_cast<const uint8_t*>(rdx_LockTexture(mainTexture, &main, kRdxLockRead));
    const auto* values = static_cast<const uint8_t*>(rdx_LockTexture(fogTexture, &mask, kRdxLockRead));
    // The lock can fail or report another format than the texture info did, so both are tested
    // again before the pixels are read as bytes.
    if (pixels && values && main.palette && main.bitsPerPixel == 8 && mask.bitsPerPixel == 8)
        for (size_t i = 0; i < strips.size(); ++i) {
            const SpriteFrame& r = strips[i];
            // A strip reaching past either texture stays uncovered, which also keeps the loops
            // below inside both locked areas.
            if (r.x + r.width > std::min(main.width, mask.width) || r.y + r.height > std::min(main.height, mask.height))
                continue;
            bool covered = true;
            for (int y = r.y; covered && y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    // Rows are pitch bytes apart, not width: with pitch 256, x 5 and y 2 the byte
                    // is number 517. Picture and mask have their own pitches but share
                    // coordinates.
                    const uint8_t at = pixels[size_t(y) * size_t(main.pitch) + size_t(x)];
                    // A pixel in the key colour shows nothing, so the mask may hold any value
                    // there.
                    const bool shows = !keyed || (main.palette[at] & 0xFFFFFF) != key;
                    if (shows && values[size_t(y) * size_t(mask.pitch) + size_t(x)] != 0xFF) {
                        // One showing pixel under a mask value below 255 settles the strip: the
                        // break leaves the row and the outer condition ends the rows.
                        covered = false;
                        break;
                    }
                }
            m_FogCover[i] = covered;
        }
    // Each texture is unlocked only if its own lock succeeded, as one may fail without the other.
    if (values) rdx_UnlockTexture(fogTexture);
    if (pixels) rdx_UnlockTexture(mainTexture);
}

// A strip number out of range draws nothing, so callers need not know the footprint. The strip's
// top is y less its height, whatever the heights of its neighbours.
void CStdObj::DrawStrip(int x, int y, int s) {
    const CStdObjData* d = GetSpriteSet();
    if (!d || s < 0 || s >= int(d->strips.size())) return;
    const SpriteFrame& r = d->strips[size_t(s)];
    rdx_SetRenderSource(d->mainTexture);
    rdx_DrawBitmapRect(r.x, r.y, d->StripLeft(s, x), y - r.height, r.width, r.height);
}

// Takes the same source rectangle from picture and mask, so the two must be laid out alike.
// Without a mask nothing is drawn.
void CStdObj::DrawFogStrip(int x, int y, int s) {
    const CStdObjData* d = GetSpriteSet();
    if (!d || !d->fogTexture || s < 0 || s >= int(d->strips.size())) return;
    const SpriteFrame& r = d->strips[size_t(s)];
    rdx_SetRenderSource(d->mainTexture);
    rdx_DrawBitmapRectWithAlphaMask(d->fogTexture, r.x, r.y, d->StripLeft(s, x), y - r.height, r.width, r.height);
}

void CStdObj::RenderStrip(CRenderBuffer&, int, int, int) {}

// Draws the whole image in one piece instead of by strips, with its bottom on y. The point is that
// of the last left-edge strip: with footprintLeft 3 and strips 17 wide the image starts 34 to its
// left.
void CStdObj::DrawTinted(int x, int y, uint32_t colour) {
    const CStdObjData* d = GetSpriteSet();
    if (!d || d->strips.empty()) return;
    const uint32_t old = rdx_GetConstantColor();
    rdx_SetConstantColor(colour);
    const int left = x - (d->footprintLeft - 1) * d->strips[0].width;
    rdx_SetRenderSource(d->mainTexture);
    rdx_DrawBitmapRect(d->sourceX, d->sourceY, left, y - d->height, d->width, d->height);
    // The constant colour is global to the graphics layer, so leaving it set would tint whatever
    // is drawn next.
    rdx_SetConstantColor(old);
}

// Reports the whole image, measured from the anchor strip, which is number footprintLeft - 1. With
// footprintLeft 3 and a grid step of 17, x 100 gives a left edge of 66.
void CStdObj::Invalidate(int x, int y) {
    const CStdObjData* d = GetSpriteSet();
    if (!d || d->strips.empty()) return;
    const int down = g_ObjectView.downVectorX;
    const int left = x - (d->footprintLeft - 1) * down - (d->footprintLeft == 0 ? down : 0);
    // The clamp keeps the index valid when footprintLeft is 0 or the anchor would lie past the
    // last strip.
    const SpriteFrame& anchor = d->strips[size_t(std::clamp(d->footprintLeft - 1, 0, int(d->strips.size()) - 1))];
    const int top = y + d->sourceY - anchor.height - anchor.y;
    InvalidateTownViewRect({left, top, left + d->width, top + d->height});
}

// The table stays owned by the data, so the pointer is dead once the data is cleared or loaded
// again.
CSpritePartTable* CStdObj::GetShadowParts() {
    CStdObjData* d = GetSpriteSet();
    return d ? d->shadow.get() : nullptr;
}

namespace {
// Frame 0 of the shadow placed at strip s; false when there is none.
bool ShadowRect(CStdObjData* d, int x, int y, int s, RdxRect& out, const SpriteFrame** frame) {
    // On failure neither output is written; callers must test the result before using the
    // rectangle or frame.
    if (!d || !d->shadow || s < 0 || s >= int(d->strips.size())) return false;
    const SpriteFrame* f = d->shadow->Frame(0);
    if (!f) return false;
    const SpriteFrame& r = d->strips[size_t(s)];
    // The shadow's offset counts from the texture's origin, so the strip's own position in the
    // texture is taken off first. A left-edge strip at x 100 with r.x 34 and offset 10 puts the
    // shadow at 76.
    const int left = x + d->shadow->OffsetX() - r.x + (s >= d->footprintLeft ? r.width : 0);
    const int top = y + d->shadow->OffsetY() - r.height - r.y;
    out = {left, top, left + f->width, top + f->height};
    *frame = f;
    return true;
}
} // namespace

void CStdObj::DrawShadow(int x, int y, int s) {
    CStdObjData* d = GetSpriteSet();
    RdxRect r{};
    const SpriteFrame* f = nullptr;
    if (!ShadowRect(d, x, y, s, r, &f)) return;
    rdx_SetRenderSource(d->shadow->Texture());
    rdx_DrawBitmapRect(f->x, f->y, r.left, r.top, f->width, f->height);
}

// Uses the same rectangle as DrawShadow, so the area reported is the area painted.
void CStdObj::InvalidateShadow(int x, int y, int s) {
    RdxRect r{};
    const SpriteFrame* f = nullptr;
    if (ShadowRect(GetSpriteSet(), x, y, s, r, &f)) InvalidateTownViewRect(r);
}

// The strip number comes first here, unlike in DrawStrip and InvalidateShadow; all three are ints,
// so a mix-up compiles.
void CStdObj::InvalidateStrip(int s, int x, int y) {
    const CStdObjData* d = GetSpriteSet();
    if (!d || s < 0 || s >= int(d->strips.size())) return;
    const SpriteFrame& r = d->strips[size_t(s)];
    const int left = d->StripLeft(s, x);
    InvalidateTownViewRect({left, y - r.height, left + r.width, y});
}

void CStdObj::Animate(int, int, int) {}

// This and the getters below return 0 or null when the class has no sprite set, so callers need
// not test for one.
uint16_t CStdObj::GetWidth() {
    const CStdObjData* d = GetSpriteSet();
    return d ? d->width : 0;
}

uint16_t CStdObj::GetHeight() {
    const CStdObjData* d = GetSpriteSet();
    return d ? d->height : 0;
}

uint8_t CStdObj::GetFootprintLeft() {
    const CStdObjData* d = GetSpriteSet();
    return d ? d->footprintLeft : 0;
}

uint8_t CStdObj::GetFootprintRight() {
    const CStdObjData* d = GetSpriteSet();
    return d ? d->footprintRight : 0;
}

// Points into the strip vector and is valid only until the data is cleared or reloaded. Null
// stands for no strips.
const SpriteFrame* CStdObj::GetStrips() {
    const CStdObjData* d = GetSpriteSet();
    return d && !d->strips.empty() ? d->strips.data() : nullptr;
}

int CStdObj::GetTexture() {
    const CStdObjData* d = GetSpriteSet();
    return d ? d->mainTexture : 0;
}

// The defaults for objects without a building phase: no site frame, status 0, commands ignored and
// the full height visible.
int CStdObj::GetSiteFrame(SiteFrameInfo*) { return 0; }
int CStdObj::GetBuildStatus() { return 0; }
void CStdObj::OnCommand(int, int, int, int, int) {}
uint16_t CStdObj::GetVisibleHeight() { return GetHeight(); }

int CStdObj::SelectWinterTexture(int level) {
    CStdObjData* d = GetSpriteSet();
    return d ? d->SelectWinterTexture(level) : 0;
}

bool ReadHeaderValues(ByteReader& cursor, std::vector<int32_t>& values) {
    values.clear();
    const int32_t n = cursor.I32();
    // Dividing the bytes left, rather than multiplying n, avoids overflow and stops a damaged
    // count from asking for a huge buffer. With 12 bytes left, at most 3 values pass.
    if (cursor.Failed() || n < 0 || uint32_t(n) > cursor.Remaining() / 4) {
        cursor.Fail();
        return false;
    }
    values.resize(size_t(n));
    for (int32_t& v : values) v = cursor.I32();
    return cursor.Ok();
}

bool ReadObjectHeader(const char* fileName, int32_t& type, std::vector<int32_t>& values) {
    CArchiveStream stream;
    if (!fileName || !stream.Open(fileName)) return false;
    // Both readers seek to fixed offsets themselves, so neither depends on where the other left
    // the stream.
    const bool ok = ReadObjectType(stream, type) && ReadHeaderBlock(stream, values);
    stream.Close();
    return ok;
}

void CStdObjData::Clear() {
    fogTexture = siteFogTexture = mainTexture = 0;
    strips.clear();
    index = sourceX = sourceY = width = height = 0;
    footprintLeft = footprintRight = snow = type = 0;
    tracks.clear();
    m_FogCover.clear();
    // With these at 0 the next cover question always works the list out anew, even if the next
    // file brings the same texture numbers.
    m_FogCoverMain = m_FogCoverMask = 0;
    winter.reset();
    shadow.reset();
    site.reset();
}

// With n = 4 the first value is read and the other 12 bytes are skipped, leaving the cursor on the
// strips. With n = 0 the snow flag keeps the 0 that Clear gave it.
bool CObjectFileReader::ReadHeaderExtra(ByteReader& cursor, CStdObjData& data) {
    const int32_t n = cursor.I32();
    if (n < 0 || uint32_t(n) > cursor.Remaining() / 4) {
        cursor.Fail();
        return false;
    }
    if (n > 0) data.snow = cursor.I32() != 0 ? 1 : 0;
    cursor.Skip(size_t(n > 0 ? n - 1 : 0) * 4);
    return cursor.Ok();
}

bool CObjectFileReader::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    const size_t start = cursor.Pos();
    const int32_t type = cursor.I32();
    // Widened to 64 bits because subtracting from a very low type would overflow an int.
    const int64_t track = int64_t{type} - kChunkFirstTrack;
    // A track number out of range, or a track that already holds its full 64 sequences, is
    // declined with the cursor put back, and the loader steps over the chunk.
    if (track < 0 || track >= CStdObj::kMaxTracks ||
        (track < int64_t(data.tracks.size()) && data.tracks[size_t(track)].size() >= CStdObj::kMaxSequences)) {
        cursor.Seek(start);
        return false;
    }
    // Tracks may come in any order: if track 5 comes first, tracks 0 to 4 are created empty.
    if (track >= int64_t(data.tracks.size())) data.tracks.resize(size_t(track) + 1);
    AppendPartTable(data.tracks[size_t(track)], cursor, data.mainTexture);
    return true;
}

// The parser reads straight from the mapped bytes, so the mapping is released only after it
// returns, on success and refusal alike. A file that cannot be mapped gives false without a
// message and leaves `data` as it was.
bool CStdObj::LoadObjectFile(const char* fileName, CStdObjData& data) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ArcMapping* mapping = arc_CreateMemMapped(GetDataArchive(), fileName, &bytes, &size);
    if (!mapping) return false;
    const bool ok = LoadObjectImage({bytes, size}, fileName ? fileName : "", data);
    arc_ReleaseMemMapped(GetDataArchive(), mapping);
    return ok;
}

bool CStdObj::LoadObjectImage(std::span<const uint8_t> image, std::string_view name, CStdObjData& data) {
    if (image.size() < 2 || image[0] != 0 || image[1] != kObjectFileMark) return Refuse(name, "it is no object file");
    if (image.size() < size_t(kObjectHeaderSize)) return Refuse(name, "it is cut short");
    data.Clear();
    ByteReader r(image);
    r.Seek(2);
    data.index = r.U16();
    data.type = Low8(r);
    const uint32_t key = r.U32();
    data.sourceX = Low16(r);
    data.sourceY = Low16(r);
    data.width = Low16(r);
    data.height = Low16(r);
    data.footprintLeft = Low8(r);
    data.footprintRight = Low8(r);
    // The fields are already partly filled at this point, so each later refusal goes through here
    // to empty them first.
    auto refuse = [&](std::string_view reason) {
        data.Clear();
        return Refuse(name, reason);
    };
    if (data.type >= kObjectTypeCount) return refuse("its object type is above 105");
    if (data.index == 0) return refuse("its object index is 0");
    // Must precede the texture request, which needs the snow flag read here.
    if (!ReadHeaderExtra(r, data) || r.Failed()) return refuse("its header values do not fit");

    // The two edges share one corner strip: 2 left and 3 right make 4 strips. A footprint of 0 and
    // 0 gives -1 and is refused.
    const int strips = data.footprintLeft + data.footprintRight - 1;
    if (strips < 1) return refuse("it has no footprint");
    if (size_t(strips) > r.Remaining() / 16) return refuse("its strips do not fit");
    data.strips.resize(size_t(strips));
    // The braces fix the reading order as x, y, width, height; function arguments in parentheses
    // would not guarantee it.
    for (SpriteFrame& s : data.strips) s = {Low16(r), Low16(r), Low16(r), Low16(r)};

    const int32_t length = r.I32();
    if (r.Failed() || length <= 0 || uint32_t(length) > r.Remaining() ||
        uint32_t(length) > CSpritePartTable::kMaxNameLength)
        return refuse("its texture name does not fit");
    auto field = r.View(size_t(length));
    std::string texture;
    for (uint8_t c : field) {
        if (c == 0) break;
        texture.push_back(static_cast<char>(c));
    }
    // The stored length includes the closing zero. If no zero was met the text is as long as the
    // field: three bytes without one give three characters.
    if (texture.size() == field.size()) return refuse("its texture name is not closed");

    // A missing texture does not end the load: the rest is still read and kept, and only the final
    // result is false.
    const bool haveTexture = CTextureCache::GetTexture(texture, data.mainTexture, key, data.snow, -1);
    // The result is ignored because a mask is optional.
    CTextureCache::GetTexture(FogTextureName(texture), data.fogTexture, key, 0, -1);
    if (!ReadChunks(r, data)) return refuse(r.Failed() ? "a chunk does not fit" : "a winter slot is outside 0..4");
    if (const char* why = CheckAgainstTexture(data)) return refuse(why);
    // A track that cannot be played stands still; the building still shows.
    for (size_t t = 0; t < data.tracks.size(); ++t)
        if (const std::string why = CheckAnimationTrack(data.tracks[t]); !why.empty()) {
            Refuse(name, "in animation track " + std::to_string(t) + " " + why);
            data.tracks[t].clear();
        }
    // Done after the chunks, so the main texture takes slot 0 even if a chunk filled it, and
    // SelectWinterTexture(0) can bring it back.
    if (data.winter) (*data.winter)[0] = data.mainTexture;
    return haveTexture;
}

bool CStdObj::ReadChunks(ByteReader& cursor, CStdObjData& data) {
    const int32_t count = cursor.I32();
    if (cursor.Failed()) return false;
    if (count <= 0) return true;
    // Bounds the count by the smallest possible chunk before looping: 100 bytes left allow at most
    // 4 chunks.
    if (uint32_t(count) > cursor.Remaining() / kMinChunkSize) {
        cursor.Fail();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const size_t start = cursor.Pos();
        const int32_t type = cursor.I32();
        if (cursor.Failed()) return false;
        if (type == kChunkShadow || type == kChunkSite) {
            // The type is already consumed, so the table loads from just behind it. A second
            // shadow or site chunk replaces the first.
            auto table = std::make_unique<CSpritePartTable>();
            if (!table->Load(cursor, data.mainTexture, -1)) return false;
            if (type == kChunkShadow) {
                data.shadow = std::move(table);
                continue;
            }
            data.site = std::move(table);
            // Reset first, so a replaced site table cannot leave its mask behind. The new mask is
            // looked up by the site texture's name, with that texture's own key colour.
            data.siteFogTexture = 0;
            if (const char* siteName = CTextureCache::GetName(data.site->Texture()))
                CTextureCache::GetTexture(FogTextureName(siteName), data.siteFogTexture,
                                          rdx_GetColorKey(data.site->Texture()), 0, -1);
        } else if (type == kChunkWinter) {
            // make_unique zeroes the array, and SelectWinterTexture takes 0 as an empty slot.
            if (!data.winter) data.winter = std::make_unique<std::array<int, kWinterSlots>>();
            CSpritePartTable table;
            if (!table.Load(cursor, data.mainTexture, -1)) return false;
            // The first parameter names the slot and is checked before it indexes the array. The
            // cursor is not marked failed here, which lets the caller tell a bad slot from a chunk
            // that does not fit.
            if (table.Parameters().empty() || table.Parameter(0) >= uint32_t(kWinterSlots)) return false;
            (*data.winter)[table.Parameter(0)] = table.Texture();
        } else {
            // ReadChunk expects the cursor on the type, and so does the skip after a refusal,
            // hence the two seeks to the same place.
            cursor.Seek(start);
            if (!ReadChunk(cursor, data)) {
                cursor.Seek(start);
                if (!CSpritePartTable::SkipData(cursor)) return false;
            }
        }
        // Also catches a reader that accepted the chunk but ran past the end of the image.
        if (cursor.Failed()) return false;
    }
    return true;
}

bool CStdObj::Load(const char* fileName) {
    CStdObjData* data = GetSpriteSet();
    return data && LoadObjectFile(fileName, *data);
}

// Empties the set the object currently points to, for houses and mines a slot shared with others
// of the same look.
void CStdObj::ReleaseData() {
    if (CStdObjData* data = GetSpriteSet()) data->Clear();
}

uint8_t CStdObj::GetType() {
    const CStdObjData* data = GetSpriteSet();
    return data ? data->type : 0;
}

// A loaded file cannot have index 0, as the loader refuses it, so 0 means that nothing is loaded.
uint16_t CStdObj::GetIndex() {
    const CStdObjData* data = GetSpriteSet();
    return data ? data->index : 0;
}

bool ReadObjectIndex(CArchiveStream& stream, uint16_t& index) {
    uint8_t b[2];
    if (!stream.Seek(2, 0) || stream.Read(b, 2) != 2) return false;
    // Low byte first: 0x34 followed by 0x12 gives 0x1234.
    index = uint16_t(b[0] | b[1] << 8);
    return true;
}

bool ReadObjectType(CArchiveStream& stream, int32_t& type) {
    uint8_t b[4];
    if (!stream.Seek(4, 0) || stream.Read(b, 4) != 4) return false;
    // Each byte is widened to unsigned before the shift, since a byte of 128 or more shifted by 24
    // would not fit a signed int.
    type = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool ReadHeaderBlock(CArchiveStream& stream, std::vector<int32_t>& values) {
    values.clear();
    uint8_t b[4];
    // The count sits at 36, behind two mark bytes, the 16-bit index and eight 32-bit fields.
    if (!stream.Seek(36, 0) || stream.Read(b, 4) != 4) return false;
    const auto n = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    if (n < 0 || uint32_t(n) > (stream.GetLength() - kObjectHeaderSize) / 4) return false;
    std::vector<uint8_t> raw(size_t(n) * 4);
    // A block of no values is valid and skips the read. A short read returns false with `values`
    // still empty.
    if (n && stream.Read(raw.data(), uint32_t(raw.size())) != raw.size()) return false;
    ByteReader r(raw);
    values.resize(size_t(n));
    for (int32_t& v : values) v = r.I32();
    return true;
}

} // namespace velmora
