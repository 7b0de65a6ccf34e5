#pragma once
// The class data of one creature file: the frames of every direction in one
// texture, optional shadow frames in a second texture, optional frame parts
// that anchor a figure to the tiles it stands on, the animation sequences,
// the frame duration and the class's speed, type code and variant number.
// Every figure of a class draws from one of its class's variants; a figure
// never owns its class data.
//
// Creature files come from outside the program: every count, length and name
// is checked against the bytes that are there, a damaged file is refused
// with a message naming it, and nothing is read beyond its end.

#include "common/ByteStream.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CCreatureVars;

// A rectangle of a texture and where its top-left corner lies from the
// figure's position: frames, shadow frames and frame parts alike.
struct CreatureSpriteRecord {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    int16_t dx = 0, dy = 0;
};

// The parts of one frame and which of them is the foot part: the last part
// whose span holds the frame's hot point, else part 0.
struct CreaturePartList {
    uint32_t foot = 0;
    std::vector<CreatureSpriteRecord> parts;
};

struct CreatureSequence {
    uint32_t first = 0, last = 0, id = 0;
};

// What a creature file's class reads of the file: its parameter chunk and
// its trailer items. The defaults step over both.
class ICreatureFileReader {
public:
    virtual ~ICreatureFileReader() = default;
    // Reads the class chunk (a u32 count and that many u32 words); false
    // when it does not fit.
    virtual bool ReadClassChunk(ByteReader& cursor, CCreatureVars& vars);
    // Reads one trailer item; false when it does not fit.
    virtual bool ReadTrailerItem(ByteReader& cursor);
};

// Where creature textures come from: the graphics library in the game, a
// table of fakes in tests and the fuzzer. `load` answers a texture handle
// (0 = none) for a file name, a colour key and load flags; `release` frees one.
struct CreatureTextureSource {
    std::function<int(const std::string& name, uint32_t colourKey, uint32_t flags)> load;
    std::function<void(int texture)> release;
};

// The graphics library's textures from the data archives.
const CreatureTextureSource& ArchiveCreatureTextures();

// The process-wide cache of creature textures by file name (any letter
// case). A texture that could not be had is not entered, so the next file
// naming it tries again.
bool FindOrLoadTexture(const std::string& name, int& texture, uint32_t colourKey, uint32_t flags,
                       const CreatureTextureSource& source);
// Frees every cached texture through the source that loaded it.
void ReleaseTextureCache();
size_t CreatureTextureCount();
// Every cached texture, in the order it was loaded.
void ForEachCreatureTexture(const std::function<void(int texture)>& visit);

class CCreatureVars {
public:
    CCreatureVars() = default;
    virtual ~CCreatureVars() { Release(); }
    CCreatureVars(const CCreatureVars&) = delete;
    CCreatureVars& operator=(const CCreatureVars&) = delete;

    // Reads a whole creature file's bytes. True when the file was read and
    // its frame texture could be had; a file whose texture is missing keeps
    // the tables read. A damaged file is refused with a message naming
    // `name` and leaves the class data empty.
    bool Load(std::span<const uint8_t> image, std::string_view name, uint32_t textureFlags,
              ICreatureFileReader& reader, const CreatureTextureSource& textures);
    // The same for a file of the data archives; false when it is missing.
    bool LoadFile(const std::string& name, uint32_t textureFlags, ICreatureFileReader& reader);
    // Back to the empty state (the textures stay in the cache).
    void Release();

    // The frame list a direction byte selects: the nearest of the N listed
    // directions.
    uint32_t ListOf(uint8_t direction) const {
        return directionCount ? ((uint32_t(direction) * directionCount + 128) >> 8) & (directionCount - 1) : 0;
    }
    uint32_t FrameCount(uint8_t direction) const {
        return frames.empty() ? 0 : uint32_t(frames[ListOf(direction)].size());
    }
    // The records of the frame shown for a direction; null when there is none.
    const CreatureSpriteRecord* Frame(uint8_t direction, uint32_t frame) const;
    const CreatureSpriteRecord* ShadowFrame(uint8_t direction, uint32_t frame) const;
    const CreaturePartList* Parts(uint8_t direction, uint32_t frame) const;
    bool HasShadows() const { return !shadows.empty(); }

    uint32_t variant = 0;
    uint32_t typeCode = 0;
    uint32_t speed = 0;
    uint32_t frameDuration = 1;
    uint32_t directionCount = 0;
    std::vector<std::vector<CreatureSpriteRecord>> frames;
    // Empty when the file has no shadow texture.
    std::vector<std::vector<CreatureSpriteRecord>> shadows;
    // Empty when the file has no parts.
    std::vector<std::vector<CreaturePartList>> parts;
    std::vector<CreatureSequence> sequences;
    uint8_t hasParts = 0;
    int texture = 0;
    int shadowTexture = 0;
    uint32_t largestPartCount = 0;
    // The class chunk's words, kept by the default reader for the classes
    // that take their parameters from it.
    std::vector<uint32_t> classWords;

    // The file's first two bytes.
    static constexpr uint8_t kFileMark0 = 0;
    static constexpr uint8_t kFileMark1 = 6;
    // Where the class chunk starts.
    static constexpr size_t kClassChunkOffset = 29;
    // A direction byte has 256 steps; a frame index and a part slot are bytes.
    static constexpr uint32_t kMaxDirections = 256;
    static constexpr uint32_t kMaxFrames = 256;
    static constexpr uint32_t kMaxParts = 255;
    static constexpr uint32_t kMaxNameLength = 260;
};

// The type code of a creature file (the u32 at offset 4); false when the
// file is missing or shorter.
bool ReadLcrIndex(const std::string& name, uint32_t& typeCode);
// The class chunk of a named creature file; false when the file is missing
// or its chunk does not fit.
bool ReadLcrClassChunk(const std::string& name, std::vector<uint32_t>& words);
// The same on a file's bytes.
bool ReadLcrClassChunk(std::span<const uint8_t> image, std::vector<uint32_t>& words);

// A texture name from a file is used as a path in the data archives: no
// absolute path, no drive, no "..".
bool IsSafeCreatureTextureName(std::string_view name);

} // namespace velmora
