#pragma once
// A sprite-part table: rectangles (frames) in one texture, an offset that
// places every frame within an object's image, and a list of numbers whose
// meaning belongs to the table's user (flame anchors, the timing of an
// animation sequence, a winter slot). Objects keep their shadow, building
// site, fire and every animation sequence as such tables, read from the
// chunks of their object files; frames are drawn clipped to one strip of the
// object so each strip can be sorted with the figures standing in front.

#include "common/ByteStream.h"
#include "platform/rdxcore/RdxApi.h"
#include "townview/ObjectFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora {

struct CStdObjData;

// Where a frame lands when drawn at a strip: a copy of (sx, sy, width,
// height) of the texture to (dx, dy).
struct FrameBlit {
    int sx = 0, sy = 0, dx = 0, dy = 0, width = 0, height = 0;
    bool operator==(const FrameBlit&) const = default;
};

class CSpritePartTable {
public:
    CSpritePartTable() = default;
    virtual ~CSpritePartTable() = default;
    CSpritePartTable(const CSpritePartTable&) = delete;
    CSpritePartTable& operator=(const CSpritePartTable&) = delete;

    virtual void Clear();
    // The parameter count (low 16 bits of a 4-byte value), then the values.
    virtual bool ReadParameters(ByteReader& cursor);

    // Reads one part table from an object file image and leaves the cursor
    // behind it. Every count and length is checked against what is left of
    // the image: false, and the reader failed, when the table does not fit.
    // A named texture comes from the texture cache; without a name the
    // table draws from `defaultTexture`.
    bool Load(ByteReader& cursor, int defaultTexture, int loadFlags);
    // Steps over one chunk (its type and its part table) without keeping it.
    static bool SkipData(ByteReader& cursor);

    // The copy that draws frame f at a strip whose lower-left corner is at
    // (x, y) on screen, cut to the strip's columns; false when nothing of
    // the frame lies over the strip.
    bool ClipFrame(int x, int y, const SpriteFrame& strip, int f, FrameBlit& out) const;
    void DrawFrame(int x, int y, const SpriteFrame& strip, int f) const;
    void DrawFrameMasked(int x, int y, const SpriteFrame& strip, int f, int maskTexture) const;
    // Frame f cut to strip s of an object whose strip is drawn at the point
    // (x, y) of its cell: a strip of the right front edge stands one strip
    // width right of that point, and its frames with it.
    void DrawFrameOnStrip(int x, int y, int stripIndex, const CStdObjData& data, int f) const;
    // The whole frame's screen rectangle, not cut to the strip.
    RdxRect FrameRect(int x, int y, const SpriteFrame& strip, int f) const;
    // Marks the frame's rectangle for redraw in the town view; returns it.
    RdxRect InvalidateFrame(int x, int y, const SpriteFrame& strip, int f) const;
    static RdxRect InvalidateSequenceFrame(int x, int y, int stripIndex, const CStdObjData& data,
                                           const CSpritePartTable& table, int f);

    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    const SpriteFrame* Frame(int f) const;
    const std::vector<uint32_t>& Parameters() const { return m_params; }
    uint32_t Parameter(int i) const { return i >= 0 && i < int(m_params.size()) ? m_params[size_t(i)] : 0; }
    int Texture() const { return m_texture; }
    void SetTexture(int texture) { m_texture = texture; }
    // Takes another table's frames, parameters, texture and offset.
    void CopyFrom(const CSpritePartTable& other) {
        m_frames = other.m_frames;
        m_params = other.m_params;
        m_texture = other.m_texture;
        m_offsetX = other.m_offsetX;
        m_offsetY = other.m_offsetY;
    }
    void SetOffset(int16_t x, int16_t y) {
        m_offsetX = x;
        m_offsetY = y;
    }
    int16_t OffsetX() const { return m_offsetX; }
    int16_t OffsetY() const { return m_offsetY; }

    // A texture name longer than this marks a broken file.
    static constexpr uint32_t kMaxNameLength = 1024;

private:
    std::vector<SpriteFrame> m_frames;
    std::vector<uint32_t> m_params;
    int m_texture = 0; // owned by the texture cache or the object that handed it in
    int16_t m_offsetX = 0, m_offsetY = 0;
};

using PartTableList = std::vector<std::unique_ptr<CSpritePartTable>>;

// Makes a table at the end of `list` and loads it (the object's own texture
// as default); null, and nothing appended, when it does not fit the image.
CSpritePartTable* AppendPartTable(PartTableList& list, ByteReader& cursor, int defaultTexture);
void FreePartTables(PartTableList& list);

// Plays one animation track: picks the sequence and frame by the game clock
// and marks the frames it changes for redraw.
class IAnimController {
public:
    virtual ~IAnimController() = default;
    virtual void Update(const PartTableList& sequences, int x, int y, const SpriteFrame& strip,
                        const CStdObjData& data, bool run) = 0;
    // Redraws the current frame's place and hides the track.
    virtual void Stop(const PartTableList& sequences, int x, int y, const SpriteFrame& strip,
                      const CStdObjData& data) = 0;
    // Bits 0..5 the current sequence; bit 6 stopped (not drawn); bit 7 idle.
    virtual uint8_t TrackState() const = 0;
    virtual uint8_t CurrentFrame() const = 0;
};

inline constexpr uint8_t kTrackSequenceMask = 0x3F;
inline constexpr uint8_t kTrackStopped = 0x40;
inline constexpr uint8_t kTrackIdle = 0x80;

// One controller per track of the data (null: the track stands still); an
// empty span means the object has none.
void RunAnimationTracks(int x, int y, const SpriteFrame& strip, const CStdObjData& data,
                        std::span<IAnimController* const> controllers, bool run);
void DrawAnimationTracks(int x, int y, int stripIndex, const CStdObjData& data,
                         std::span<IAnimController* const> controllers);

// Hands a rectangle of the screen to the town view's redraw list.
void InvalidateTownViewRect(const RdxRect& rect);

} // namespace velmora
