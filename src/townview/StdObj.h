#pragma once
// The static objects of the town view and what their object files hold.
// CStdObjData is one file's content: the main texture cut into strips along
// the footprint's front edges, the fog mask, the shadow and building-site
// tables, up to five winter textures and the animation tracks. CStdObj is the
// base of every static object; it loads a file into the data its class keeps
// (GetSpriteSet), asking the object itself for the header values and the
// chunks its class reads by hand.

#include "common/ByteStream.h"
#include "townview/ObjectFile.h"
#include "townview/SpritePartTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CArchiveStream;

struct CStdObjData {
    int fogTexture = 0;     // alpha mask of the main texture, 0 when none
    int siteFogTexture = 0; // alpha mask of the site table's texture
    int mainTexture = 0;
    std::vector<SpriteFrame> strips; // footprintLeft + footprintRight - 1
    std::unique_ptr<CSpritePartTable> shadow;
    std::unique_ptr<CSpritePartTable> site;
    // Winter looks by slot; slot 0 is the main texture once a file is loaded.
    std::unique_ptr<std::array<int, kWinterSlots>> winter;
    uint16_t index = 0;
    uint16_t sourceX = 0, sourceY = 0, width = 0, height = 0;
    uint8_t footprintLeft = 0, footprintRight = 0;
    uint8_t snow = 0;
    uint8_t type = 0;
    std::vector<PartTableList> tracks; // the sequences of each animation track

    // Forgets the textures (the cache owns them) and frees everything else.
    void Clear();
};

// What an object supplies to the loader of its file.
class CObjectFileReader {
public:
    virtual ~CObjectFileReader() = default;
    // The counted block of header values after the fixed header; the base
    // takes value 0 as the snow flag. False refuses the file.
    virtual bool ReadHeaderExtra(ByteReader& cursor, CStdObjData& data);
    // A chunk of type 3 or more, the cursor on its type. The base appends it
    // as the next sequence of track type - 3. False: not this object's
    // chunk, the loader steps over it (the reader must then be untouched by
    // a failure).
    virtual bool ReadChunk(ByteReader& cursor, CStdObjData& data);
};

class CStdObj : public CObjectFileReader {
public:
    // Loads the object file into `data`. True when the main texture was
    // obtained; a refused file (damaged or not fitting) leaves `data` empty
    // and says why in a message naming the file.
    bool LoadObjectFile(const char* fileName, CStdObjData& data);
    // The same from an image already in memory; `name` is for the message.
    bool LoadObjectImage(std::span<const uint8_t> image, std::string_view name, CStdObjData& data);
    // The chunk list. False when a chunk does not fit the image or names a
    // winter slot outside 0..4.
    bool ReadChunks(ByteReader& cursor, CStdObjData& data);

    virtual CStdObjData* GetSpriteSet() = 0;
    virtual bool Load(const char* fileName);
    virtual void ReleaseData();
    virtual void AllocTimer(CStdObjData*) {}
    virtual void FreeTimer(CStdObjData*) {}

    CStdObjData* GetData() { return GetSpriteSet(); }
    uint8_t GetType();
    uint16_t GetIndex();

    // The most tracks and sequences per track: a controller keeps the
    // sequence number in six bits.
    static constexpr int kMaxTracks = 64;
    static constexpr int kMaxSequences = 64;
};

// Frees an object's animation controllers and deletes it.
void DestroyIsoObject(CStdObj* obj);

// The few header fields the view peeks at before it makes an object, read
// from an open stream of an object file. False when the file is too short.
bool ReadObjectIndex(CArchiveStream& stream, uint16_t& index);
bool ReadObjectType(CArchiveStream& stream, int32_t& type);
bool ReadHeaderBlock(CArchiveStream& stream, std::vector<int32_t>& values);

} // namespace velmora
