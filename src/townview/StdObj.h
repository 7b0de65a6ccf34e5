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
class CRenderBuffer;

// What the static objects read of the shown view. The view copies its
// settings in when it loads them and when it shows a place, and sets the
// owner byte of every cell before it draws the cell's strips.
struct ObjectViewState {
    uint32_t regionStyle = 0;     // 0..4, the look of the region's buildings
    uint8_t fogMode = 0;          // rivals' buildings are drawn fogged
    uint8_t animateObjects = 1;   // the detail setting for object animation
    uint8_t drawCellOwner = 0xFF; // owner byte of the cell being drawn
    int32_t drawCellCol = -1;     // that cell on the map; -1 when none
    int32_t drawCellRow = -1;
    uint8_t localPlayer = 0;
    uint32_t tileArea = 34 * 22;  // tile width x tile height
    int32_t downVectorX = 17;     // x of one step down the grid
};
extern ObjectViewState g_ObjectView;

// Frame 0 of a building site and the offset that places it.
struct SiteFrameInfo {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    int16_t offsetX = 0, offsetY = 0;
};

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
    // The site table's texture and, into `out` when given, its frame 0; 0
    // when there is no site table.
    int GetSiteFrame(SiteFrameInfo* out) const;
    // The highest winter texture at or below `level` becomes the main
    // texture and is returned; 0, and nothing changed, without winter looks.
    int SelectWinterTexture(int level);
    // The whole image's screen rectangle when strip `s` stands at (x, y).
    RdxRect GetImageRect(int s, int x, int y) const;
    // The strip's left edge on screen when its cell's point is (x, y).
    int StripLeft(int s, int x) const;
    // Whether the fog mask is full over every pixel strip s shows, so that
    // the strip laid through it untinted is copied whole, whatever lies
    // under it. Worked out once for the main and fog textures in use.
    bool FogMaskCoversStrip(int s) const;

private:
    void WorkOutFogCover() const;
    mutable std::vector<uint8_t> m_FogCover;
    mutable int m_FogCoverMain = 0, m_FogCoverMask = 0;
    mutable uint32_t m_FogCoverPalettes = 0;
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

    // The view hands every drawing operation the point of the map cell
    // that shows the strip: left-edge strips start at x, right-edge strips
    // at x + their width, and every strip stands on y.
    virtual void DrawStrip(int x, int y, int strip);
    virtual void ReleaseData();
    virtual void DrawFogStrip(int x, int y, int strip);
    // The strip in the objects' pass of a frame whose fog strips lay the
    // houses again untinted over the fog; drawn as ever unless an object
    // knows its fog strip covers it.
    virtual void DrawStripBeforeWholeFog(int x, int y, int strip) { DrawStrip(x, y, strip); }
    // Only ground pieces bake themselves into the view's render buffer.
    virtual void RenderStrip(CRenderBuffer& target, int x, int y, int strip);
    virtual void DrawTinted(int x, int y, uint32_t colour);
    // (x, y) of the anchor strip.
    virtual void Invalidate(int x, int y);
    virtual CSpritePartTable* GetShadowParts();
    virtual void DrawShadow(int x, int y, int strip);
    virtual void InvalidateShadow(int x, int y, int strip);
    virtual void InvalidateStrip(int strip, int x, int y);
    virtual bool Load(const char* fileName);
    // (x, y) is the strip's own left edge.
    virtual void Animate(int x, int y, int strip);
    CStdObjData* GetData() { return GetSpriteSet(); }
    virtual uint16_t GetWidth();
    virtual uint16_t GetHeight();
    virtual uint8_t GetFootprintLeft();
    virtual uint8_t GetFootprintRight();
    virtual uint8_t GetType();
    virtual const SpriteFrame* GetStrips();
    virtual uint16_t GetIndex();
    virtual int GetTexture();
    virtual int GetSiteFrame(SiteFrameInfo* out);
    // 1 while going up, plus 1 while burning.
    virtual int GetBuildStatus();
    virtual void OnCommand(int value, int total, int x, int y, int flag);
    virtual uint16_t GetVisibleHeight();
    virtual int SelectWinterTexture(int level);
    virtual CStdObjData* GetSpriteSet() = 0;
    virtual void AllocTimer(CStdObjData*) {}
    virtual void FreeTimer(CStdObjData*) {}

    // The most tracks and sequences per track: a controller keeps the
    // sequence number in six bits.
    static constexpr int kMaxTracks = 64;
    static constexpr int kMaxSequences = 64;
};

// Frees an object's animation controllers, deletes it and nulls the pointer.
void DestroyIsoObject(CStdObj*& obj);

// The few header fields the view peeks at before it makes an object, read
// from an open stream of an object file. False when the file is too short.
bool ReadObjectIndex(CArchiveStream& stream, uint16_t& index);
bool ReadObjectType(CArchiveStream& stream, int32_t& type);
bool ReadHeaderBlock(CArchiveStream& stream, std::vector<int32_t>& values);
// Opens an object file of the data archive and reads its type and header
// values; false when it cannot be opened or is too short.
bool ReadObjectHeader(const char* fileName, int32_t& type, std::vector<int32_t>& values);
// The counted header values at the cursor (the loader's header block).
bool ReadHeaderValues(ByteReader& cursor, std::vector<int32_t>& values);
// Says in a message that an object file is refused and why; false.
bool RefuseObjectFile(std::string_view name, std::string_view reason);

} // namespace velmora
