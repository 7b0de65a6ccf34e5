#pragma once
// The step check every figure that walks or swims on the town map makes
// before each step: the tiles it would cross must have the right ground,
// hold no blocking object and, where asked, no other figure. Each such
// figure embeds one checker, set up with its footprint's width and its way
// of walking. In winter the same figures leave footprints: short-lived
// one-shot animations at their feet.

#include <cstdint>

namespace velmora {

class CCreature;
class CCreatureVars;
class CLightningView;
struct IsoTile;

class CMoveChecker {
public:
    virtual ~CMoveChecker() = default;

    // `width`: the footprint's width (its two edges are tested); with
    // `trackCurrent` every check also tests the tile the figure stands on;
    // `invertedGround` walks street ground whose town-grid bit 7 is clear
    // instead of set; `pathMode` follows a street path: streets always
    // pass and carriages don't block.
    void Setup(uint32_t width, bool trackCurrent, bool invertedGround, bool pathMode);
    // Whether the figure may take one step in `direction`. `strict` tests
    // the ground fully (otherwise only water passes); `checkFigures` also
    // refuses tiles that hold another figure.
    bool CanMove(const CCreature& figure, uint8_t direction, bool strict, bool checkFigures);
    bool TileOk(CLightningView& view, const IsoTile& tile, uint16_t ownIndex, bool strict, bool checkFigures) const;

    void SetPathMode(bool on) { m_pathMode = on ? 1 : 0; }
    // A walker at a dead end looks again without its own tile's ground.
    void SetTrackCurrent(bool on) { m_trackCurrent = on ? 1 : 0; }
    bool GetTrackCurrent() const { return m_trackCurrent != 0; }
    bool GetPathMode() const { return m_pathMode != 0; }
    uint8_t GetRadius() const { return m_radius; }
    bool CurrentTilePasses() const { return m_currentPasses != 0; }

    // Object types the check knows: open water; streets, squares and
    // bridges; the land before the walls; the walls; and the two kinds of
    // obstacle a figure walks through.
    static constexpr int32_t kWater = 14, kSquare = 16, kStreet = 23, kBridge = 24, kOpenLand = 40, kWall = 47,
                             kWalkThroughA = 48, kWalkThroughB = 49;
    // A carriage's type code: figures following a path make way for it.
    static constexpr uint8_t kCarriageType = 31;

private:
    uint8_t m_trackCurrent = 0;
    uint8_t m_invertedGround = 0;
    uint8_t m_pathMode = 0;
    uint8_t m_radius = 0;
    uint8_t m_currentPasses = 0;
};

// A footprint of one-shot number `number` at a whole-pixel point: only in a
// snowy winter; with `offset` 13 pixels lower and raised by 70 (a rider's
// hoof), otherwise never on a street. It shows at alpha 180 for a second,
// then fades.
void LeaveFootprint(CLightningView& view, uint8_t number, int32_t x, int32_t y, uint8_t direction, bool offset);
// The footprints a walker leaves on the frame it has just reached while
// playing `sequence`: a left or right print on the walking frames, both
// on the first standing frame, a rider's hoof prints by frame. Only in a
// snowy winter and near the visible area.
void FootprintsOnFrame(const CCreature& figure, uint8_t sequence, const CCreatureVars& vars, bool large, int32_t dx,
                       int32_t dy);

} // namespace velmora
