/*
 * Turns the bytes of one creature file into the tables of a CCreatureVars and shares the textures
 * they draw from. Load reads front to back through one ByteReader: header, class chunk, sequences,
 * shadow name, frames per direction, texture name, trailer. Counts are checked against the bytes
 * left before a table is sized by them, and a refusal empties the object again. Textures are asked
 * for last and sit in a process-wide table, so class data holds plain handles that it does not
 * free.
 */
#include "townview/CreatureVars.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <algorithm>

namespace velmora {

namespace {

// One cached texture: its handle, the file name it was asked for by and how
// to free it.
struct CachedCreatureTexture {
    int texture = 0;
    std::string name;
    std::function<void(int)> release;
};

std::vector<CachedCreatureTexture>& CreatureTextureTable() {
    static std::vector<CachedCreatureTexture> table;
    return table;
}

// Load flags of a creature texture: 7 with a colour key, 3 without.
constexpr uint32_t kKeyedTextureFlags = 7;
constexpr uint32_t kPlainTextureFlags = 3;
// The smallest frame entry: hot point and frame rectangle.
constexpr size_t kMinFrameEntry = 24;
constexpr size_t kShadowEntry = 24;
constexpr size_t kPartEntry = 16;

bool RefuseCreatureFile(std::string_view name, std::string_view reason) {
    ShowMessageBox("Velmora", "Creature file " + std::string(name) + " refused: " + std::string(reason) + ".",
                   MessageBoxKind::Warning);
    return false;
}

// A count of records of at least `entry` bytes each that must fit into what
// is left of the file.
bool CreatureCountFits(ByteReader& cursor, uint32_t count, size_t entry) {
    // Dividing the bytes left cannot overflow as count times entry could: with 100 bytes left and
    // entries of 24, a count of 4 passes and 5 fails. Callers run this before they resize, so a
    // damaged count does not size a table.
    if (cursor.Failed() || count > cursor.Remaining() / entry) {
        cursor.Fail();
        return false;
    }
    return true;
}

// A name field of `length` bytes, read up to its first zero byte.
bool ReadNameField(ByteReader& cursor, uint32_t length, std::string& name) {
    name.clear();
    // A length of 0 succeeds with an empty name, so refusing an empty name is the caller's job.
    if (length > CCreatureVars::kMaxNameLength || !CreatureCountFits(cursor, length, 1)) return false;
    for (uint8_t c : cursor.View(length)) {
        if (c == 0) break;
        name.push_back(static_cast<char>(c));
    }
    return cursor.Ok();
}

// The offset of a point from the figure's hot point, both words of the
// file, as the 16 bits of a sprite record hold it; false when it does not
// fit them (a damaged file: the figure would be drawn far off).
bool HotPointOffset(uint32_t at, int32_t hot, int16_t& offset) {
    // Taken in 64 bits because two 32-bit words can lie further apart than 32 bits hold. A point
    // at 100 and a hot point at 130 give -30; a difference of 40000 is refused and leaves offset
    // as it was.
    const int64_t d = int64_t{int32_t(at)} - hot;
    if (d < INT16_MIN || d > INT16_MAX) return false;
    offset = int16_t(d);
    return true;
}

// A sprite record of four words, its corner, width and height; the corner's
// words as read.
CreatureSpriteRecord SpriteBox(ByteReader& cursor, uint32_t& left, uint32_t& top) {
    CreatureSpriteRecord r;
    // Separate statements keep the file's order of left, top, width, height. The record takes the
    // low 16 bits, so a left of 70000 is stored as 4464; the full words go back so that parts can
    // be measured from them.
    left = cursor.U32();
    top = cursor.U32();
    r.left = uint16_t(left);
    r.top = uint16_t(top);
    r.width = uint16_t(cursor.U32());
    r.height = uint16_t(cursor.U32());
    return r;
}

} // namespace

// An override has to leave the cursor just past the chunk, because Load reads the sequence count
// from there. The count and its words take 16 bytes for three words.
bool ICreatureFileReader::ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) {
    const uint32_t count = cursor.U32();
    if (!CreatureCountFits(cursor, count, 4)) return false;
    vars.classWords.resize(count);
    for (uint32_t& w : vars.classWords) w = cursor.U32();
    return cursor.Ok();
}

bool ICreatureFileReader::ReadTrailerItem(ByteReader& cursor) {
    // An item is a count of blocks laid out as the sprite-part blocks of the
    // object files; the figures need none of them.
    const uint32_t blocks = cursor.U32();
    // The smallest block is 24 bytes: a skipped word, the count a, 8 bytes and the counts b and c,
    // with all three 0.
    if (!CreatureCountFits(cursor, blocks, 4 + 4 + 8 + 4 + 4)) return false;
    for (uint32_t i = 0; i < blocks && cursor.Ok(); ++i) {
        // With a = 2, b = 1 and c = 10 a block takes 62 bytes: 4 + 4 + 16 up to b, 4 + 16 for b
        // and 4 + 14 for c.
        cursor.Skip(4);
        const uint32_t a = cursor.U32();
        if (!CreatureCountFits(cursor, a, 4)) return false;
        cursor.Skip(size_t(a) * 4 + 8);
        const uint32_t b = cursor.U32();
        if (!CreatureCountFits(cursor, b, 16)) return false;
        cursor.Skip(size_t(b) * 16);
        const uint32_t c = cursor.U32();
        if (c != 0) {
            if (c > cursor.Remaining()) {
                cursor.Fail();
                return false;
            }
            cursor.Skip(size_t(c) + 4);
        }
    }
    return cursor.Ok();
}

const CreatureTextureSource& ArchiveCreatureTextures() {
    static const CreatureTextureSource source{
        [](const std::string& name, uint32_t colourKey, uint32_t flags) {
            // The colour key is a setting of the library and not an argument of the load, so the
            // previous key is put back for whoever loads next.
            const uint32_t old = rdx_SetColorKey(colourKey);
            const int texture = LoadTextureFromArchive(name.c_str(), flags);
            rdx_SetColorKey(old);
            return texture;
        },
        [](int texture) { rdx_FreeMemoryTexture(texture); }};
    return source;
}

// A cached texture is found by name alone: a hit ignores colourKey, flags and source, so the first
// load of a name decides how it was loaded.
bool FindOrLoadTexture(const std::string& name, int& texture, uint32_t colourKey, uint32_t flags,
                       const CreatureTextureSource& source) {
    auto& table = CreatureTextureTable();
    for (const CachedCreatureTexture& e : table)
        if (EqualsNoCase(e.name, name)) {
            texture = e.texture;
            return true;
        }
    texture = 0;
    if (name.empty() || !source.load) return false;
    texture = source.load(name, colourKey, flags | (colourKey ? kKeyedTextureFlags : kPlainTextureFlags));
    if (!texture) return false;
    table.push_back({texture, name, source.release});
    return true;
}

// Handles already copied into a CCreatureVars are not cleared here, so class data must be loaded
// again before it is drawn from.
void ReleaseTextureCache() {
    auto& table = CreatureTextureTable();
    for (CachedCreatureTexture& e : table)
        if (e.release) e.release(e.texture);
    table.clear();
}

size_t CreatureTextureCount() { return CreatureTextureTable().size(); }

// The visitor must not load or release creature textures, since that changes the table being
// walked.
void ForEachCreatureTexture(const std::function<void(int texture)>& visit) {
    for (const CachedCreatureTexture& e : CreatureTextureTable()) visit(e.texture);
}

// Compares whole path pieces, split at either slash: a/../b is refused, while a..b passes.
bool IsSafeCreatureTextureName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

const CreatureSpriteRecord* CCreatureVars::Frame(uint8_t direction, uint32_t frame) const {
    // An empty table is caught first because ListOf answers 0 when there are no directions. With 8
    // directions byte 40 selects list 1, and byte 250 rounds up to 8 and wraps to list 0. The
    // pointer holds until the next Load or Release.
    if (frames.empty()) return nullptr;
    const auto& list = frames[ListOf(direction)];
    return frame < list.size() ? &list[frame] : nullptr;
}

const CreatureSpriteRecord* CCreatureVars::ShadowFrame(uint8_t direction, uint32_t frame) const {
    if (shadows.empty()) return nullptr;
    const auto& list = shadows[ListOf(direction)];
    return frame < list.size() ? &list[frame] : nullptr;
}

// A frame may have no parts at all, and foot is 0 then too, so check the list before indexing it
// with foot.
const CreaturePartList* CCreatureVars::Parts(uint8_t direction, uint32_t frame) const {
    if (parts.empty()) return nullptr;
    const auto& list = parts[ListOf(direction)];
    return frame < list.size() ? &list[frame] : nullptr;
}

void CCreatureVars::Release() {
    variant = typeCode = speed = 0;
    frameDuration = 1;
    directionCount = 0;
    frames.clear();
    shadows.clear();
    parts.clear();
    sequences.clear();
    hasParts = 0;
    // Forgets the handles without freeing them; other class data may share the cached textures.
    texture = shadowTexture = 0;
    largestPartCount = 0;
    classWords.clear();
}

bool CCreatureVars::Load(std::span<const uint8_t> image, std::string_view name, uint32_t textureFlags,
                         ICreatureFileReader& reader, const CreatureTextureSource& textures) {
    Release();
    auto refuse = [&](std::string_view why) {
        Release();
        return RefuseCreatureFile(name, why);
    };
    if (image.size() < 2 || image[0] != kFileMark0 || image[1] != kFileMark1) return refuse("it is no creature file");
    // The fixed header is 29 bytes: two mark bytes, two that are skipped, six words from offset 4
    // and the parts flag at 28.
    if (image.size() < kClassChunkOffset) return refuse("its header is cut short");
    ByteReader r(image);
    r.Seek(4);
    typeCode = r.U32();
    const uint32_t colourKey = r.U32();
    variant = r.U32();
    speed = r.U32();
    const uint32_t n = r.U32();
    const uint32_t rate = r.U32();
    // ListOf wraps with the mask count - 1, which needs a power of two: 8 & 7 is 0, while 6 & 5 is
    // 4 and refused.
    if (n == 0 || n > kMaxDirections || (n & (n - 1)) != 0)
        return refuse("its direction count is not a power of two up to 256");
    directionCount = n;
    // A rate of 15 gives 66; a rate of 0 or above 1000 gives 1, so the duration is at least 1.
    frameDuration = rate ? std::max<uint32_t>(1000 / rate, 1) : 1;
    hasParts = r.U8() ? 1 : 0;
    if (!reader.ReadClassChunk(r, *this) || r.Failed()) return refuse("its class chunk does not fit");

    const uint32_t sequenceCount = r.U32();
    if (!CreatureCountFits(r, sequenceCount, 12)) return refuse("its sequences do not fit");
    sequences.resize(sequenceCount);
    // Braces evaluate their items left to right, so the three words land as first, last and id.
    for (CreatureSequence& s : sequences) s = {r.U32(), r.U32(), r.U32()};

    std::string shadowName;
    const uint32_t shadowLength = r.U32();
    if (r.Failed() || (shadowLength && !ReadNameField(r, shadowLength, shadowName)))
        return refuse("its shadow texture name does not fit");
    // A field that begins with a zero byte passes as an empty name: the shadow tables are read,
    // but no shadow texture is asked for.
    if (shadowLength && !shadowName.empty() && !IsSafeCreatureTextureName(shadowName))
        return refuse("its shadow texture name leaves the data folder");

    frames.resize(n);
    if (shadowLength) shadows.resize(n);
    if (hasParts) parts.resize(n);
    // The least a frame can take: 24 bytes, 48 with a shadow, 52 with a shadow and a part count.
    const size_t entry = kMinFrameEntry + (shadowLength ? kShadowEntry : 0) + (hasParts ? 4 : 0);
    for (uint32_t d = 0; d < n; ++d) {
        const uint32_t count = r.U32();
        if (!CreatureCountFits(r, count, entry)) return refuse("the frames of a direction do not fit");
        if (count > kMaxFrames) return refuse("a direction has more than 256 frames");
        frames[d].resize(count);
        if (shadowLength) shadows[d].resize(count);
        if (hasParts) parts[d].resize(count);
        for (uint32_t f = 0; f < count; ++f) {
            const auto hotX = int32_t(r.U32()), hotY = int32_t(r.U32());
            // Every offset from the hot point must fit its record.
            bool near = true;
            if (shadowLength) {
                // The shadow lies where its own anchor meets the hot point.
                uint32_t boxLeft = 0, boxTop = 0;
                CreatureSpriteRecord& s = shadows[d][f];
                s = SpriteBox(r, boxLeft, boxTop);
                const uint32_t anchorX = r.U32(), anchorY = r.U32();
                near = HotPointOffset(anchorX, hotX, s.dx) && HotPointOffset(anchorY, hotY, s.dy);
            }
            if (hasParts) {
                const uint32_t partCount = r.U32();
                if (!CreatureCountFits(r, partCount, kPartEntry)) return refuse("the parts of a frame do not fit");
                if (partCount > kMaxParts) return refuse("a frame has more than 255 parts");
                CreaturePartList& list = parts[d][f];
                list.parts.resize(partCount);
                for (uint32_t p = 0; p < partCount; ++p) {
                    uint32_t left = 0, top = 0;
                    CreatureSpriteRecord& part = list.parts[p];
                    part = SpriteBox(r, left, top);
                    near = near && HotPointOffset(left, hotX, part.dx) && HotPointOffset(top, hotY, part.dy);
                    // The foot part holds the hot point in its span.
                    const auto hot = int64_t(uint32_t(hotX));
                    // Assigned at each match, so the last one wins. Left 10 and width 20 hold a
                    // hot point from 10 to 29.
                    if (int64_t(left) <= hot && int64_t(left) + part.width > hot) list.foot = p;
                }
                largestPartCount = std::max(largestPartCount, partCount);
            }
            const uint32_t left = r.U32(), top = r.U32(), right = r.U32(), bottom = r.U32();
            if (r.Failed()) return refuse("a frame is cut short");
            if (right < left || bottom < top || right > 0xFFFF || bottom > 0xFFFF)
                return refuse("a frame's rectangle is turned round or too large");
            CreatureSpriteRecord& rec = frames[d][f];
            rec.left = uint16_t(left);
            rec.top = uint16_t(top);
            // Right and bottom are inclusive: left 10 and right 41 give a width of 32.
            rec.width = uint16_t(right - left + 1);
            rec.height = uint16_t(bottom - top + 1);
            near = near && HotPointOffset(left, hotX, rec.dx) && HotPointOffset(top, hotY, rec.dy);
            if (!near) return refuse("a frame lies too far from its hot point");
        }
    }

    std::string frameName;
    const uint32_t frameLength = r.U32();
    if (r.Failed() || !ReadNameField(r, frameLength, frameName)) return refuse("its texture name does not fit");
    if (!IsSafeCreatureTextureName(frameName)) return refuse("its texture name is empty or leaves the data folder");

    const uint32_t trailerItems = r.U32();
    if (!CreatureCountFits(r, trailerItems, 4)) return refuse("its trailer does not fit");
    for (uint32_t i = 0; i < trailerItems; ++i)
        if (!reader.ReadTrailerItem(r) || r.Failed()) return refuse("a trailer item does not fit");

    // Only a whole file takes its textures: a refused one leaves no cache
    // entry behind.
    if (!shadowName.empty()) FindOrLoadTexture(shadowName, shadowTexture, colourKey, 0, textures);
    // False here means a missing texture, not a refused file. A missing shadow texture does not
    // change the answer; shadowTexture is then 0.
    return FindOrLoadTexture(frameName, texture, colourKey, textureFlags, textures);
}

namespace {

} // namespace

bool CCreatureVars::LoadFile(const std::string& name, uint32_t textureFlags, ICreatureFileReader& reader) {
    std::vector<uint8_t> bytes;
    // A missing file empties the class data without a message box, unlike a refused one.
    if (!CArchiveStream::ReadAll(name, bytes)) {
        Release();
        return false;
    }
    return Load(bytes, name, textureFlags, reader, ArchiveCreatureTextures());
}

bool ReadLcrIndex(const std::string& name, uint32_t& typeCode) {
    CArchiveStream stream;
    if (!stream.Open(name.c_str())) return false;
    uint8_t b[4] = {};
    const bool ok = stream.Seek(4, 0) && stream.Read(b, 4) == 4;
    stream.Close();
    // Little-endian, so bytes 1, 2, 0, 0 give 513. The casts come before the shifts because b[3]
    // << 24 could reach the sign bit of an int. On failure typeCode is left alone.
    if (ok) typeCode = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return ok;
}

bool ReadLcrClassChunk(std::span<const uint8_t> image, std::vector<uint32_t>& words) {
    words.clear();
    ByteReader r(image);
    // Goes straight to offset 29 without looking at the file's mark or header.
    if (!r.Seek(CCreatureVars::kClassChunkOffset)) return false;
    const uint32_t count = r.U32();
    if (!CreatureCountFits(r, count, 4)) return false;
    words.resize(count);
    for (uint32_t& w : words) w = r.U32();
    return r.Ok();
}

bool ReadLcrClassChunk(const std::string& name, std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    words.clear();
    return CArchiveStream::ReadAll(name, bytes) && ReadLcrClassChunk(bytes, words);
}

} // namespace velmora
