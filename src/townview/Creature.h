#pragma once
// The moving figures of the town view as the view and its objects make,
// place, draw, pick and remove them. A figure holds its position (16.16
// world pixels), direction, frame and its index in the view's creature
// table, which is also its name in the per-tile drawing chains; it draws
// itself from its class's class data (CCreatureVars). The figure classes
// themselves (walkers, guards, animals, boats, weather) live above the view
// in src/creatures: each enters a maker for its type code in the view's
// table (SetCreatureMaker), and the view makes figures through CreateCreature.

#include "2DLib/Geometry.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "townview/CreatureVars.h"
#include "townview/CreatureVarsList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CCreatureArray;
class CLightningView;

// A figure's current picture: a rectangle of its texture and where it is
// drawn relative to the figure's position.
struct CreatureFrame {
    int32_t texture = 0;
    FrameRect source{};
    int32_t offsetX = 0, offsetY = 0;
};

// One step of a tile's chain: the next figure's index (0 = end) and which of
// that figure's part slots continues the chain.
struct CreatureLink {
    uint16_t next = 0;
    uint8_t slot = 0;
};

// What every figure is at a moment: the sequence player and the class data
// read and write it.
struct CreatureSpriteState {
    // World pixels in 16.16 fixed point; the whole pixel is the upper half.
    int32_t x = 0, y = 0;
    // 256 to a full turn: 0 up the screen, 64 right, 128 down, 192 left.
    uint8_t direction = 96;
    uint8_t frame = 0;
    uint16_t index = 0;
    // Cleared once the shadow is drawn in a pass; a figure standing in the
    // chains of several tiles casts its shadow once.
    uint8_t shadowDue = 1;
};

class CCreature : public CreatureSpriteState, public ICreatureFileReader {
public:
    CCreature() = default;
    ~CCreature() override = default;
    CCreature(const CCreature&) = delete;
    CCreature& operator=(const CCreature&) = delete;

    // Frees the loaded class data of the figure's class.
    virtual void ReleaseClassData();
    // Draws the current frame, then passes the call on along the chain the
    // part slot belongs to.
    virtual void Draw(int slot);
    virtual void DrawShadow(int slot);
    // Loads one creature file of this class: a new variant of the class.
    virtual bool Load(const std::string& path);
    // As Load, the sheets taken with the texture flags (the picture's own
    // alpha for soft figures such as smoke).
    bool LoadWithTextureFlags(const std::string& path, uint32_t textureFlags);
    // The per-frame step; true when the figure is finished and must go.
    virtual bool Update();
    // Whether the frame or shadow rectangle meets the view.
    virtual bool IsVisible() const;
    // Adds the frame and shadow rectangles to the view's dirty rectangles.
    virtual void Invalidate() const;
    // The class byte, which holds the figure's type code.
    virtual uint8_t GetClassFlags() const;
    virtual int GetTexture() const;
    virtual bool GetCurrentFrame(CreatureFrame& frame) const;
    // The figure's place in whole world pixels.
    virtual void GetPosition(int32_t& x, int32_t& y) const;
    // The depth key of the tile chains: the y of the figure's foot.
    virtual uint32_t GetSortKey() const;
    // How far the figure reaches above its position.
    virtual int32_t GetHeight() const;
    // Whether the creature table deletes the figure when it is removed.
    virtual bool DeleteOnRemove() const { return true; }
    // Whether a click may select the figure.
    virtual bool IsPickable() const;
    // Starts the figure at (x, y) (16.16 world pixels) in table slot `slot`;
    // the two parameters depend on the class.
    virtual bool Spawn(int32_t x, int32_t y, uint32_t first, uint16_t slot, uint32_t second);
    // Called before the figure leaves the creature table: it leaves its tiles.
    virtual void OnRemove();
    // Takes the figure off the map; true when it is to be deleted.
    virtual bool Remove();
    // Moves a placed figure to a whole-pixel point and direction.
    virtual void Reposition(int32_t x, int32_t y, uint8_t direction);
    // The class data variant the figure draws from, or none.
    virtual const CCreatureVars* GetClassData() const { return nullptr; }
    // The class's list of loaded variants, for the classes that keep one.
    virtual CCreatureVarsList* GetVariantList() { return nullptr; }
    // The figure's own id: figures of one id do not block each other's way.
    virtual uint16_t GetId() const;
    // The next figure of the tile's chain; `cursor` carries the part slot.
    virtual CCreature* NextInTileChain(uint8_t& cursor) const;
    // Passes Draw (DrawShadow) on to the figure after part `slot` in its
    // tile chain. A chain that loops back on itself draws a bounded number
    // of figures instead of recursing until the stack runs out.
    void DrawNextInChain(int slot);
    void DrawShadowNextInChain(int slot);

    // Before a change of position, direction or frame: the old picture's
    // rectangle goes to `merged` (or to the view's dirty rectangles at once
    // when none is passed) and the figure leaves its tiles.
    void UnanchorAndInvalidate(const CCreatureVars* vars, Rect* merged);
    // After the change: the figure enters the tiles of its new frame and
    // the new picture, joined with `merged`, is marked dirty.
    void AnchorAndInvalidate(const CCreatureVars* vars, const Rect* merged);
    void AnchorToTiles(const CCreatureVars* vars);
    void UnanchorFromTiles(const CCreatureVars* vars);
    // A link entry for every part slot the class's frames can have.
    void AllocateLinks(uint32_t count);
    uint32_t GetLinkCount() const { return uint32_t(m_linkCount); }
    CreatureLink* GetLink(uint8_t slot) { return slot < m_linkCount ? &m_links[slot] : nullptr; }
    const CreatureLink* GetLink(uint8_t slot) const { return slot < m_linkCount ? &m_links[slot] : nullptr; }

    // The frame and shadow rectangles on the screen (empty when there is
    // none) and their union.
    Rect FrameRectOnScreen(const CCreatureVars* vars) const;
    Rect ShadowRectOnScreen(const CCreatureVars* vars) const;
    Rect PictureRectOnScreen(const CCreatureVars* vars) const;

    uint16_t GetSlot() const { return index; }
    void SetSlot(uint16_t slot) { index = slot; }
    // The table that holds the figure (set when it is stored there).
    void SetTable(CCreatureArray* table) { m_table = table; }
    CCreatureArray* GetTable() const { return m_table; }
    // The view of the table, or none (a figure outside a view draws nothing).
    CLightningView* GetView() const;
    int16_t WholeX() const { return int16_t(uint32_t(x) >> 16); }
    int16_t WholeY() const { return int16_t(uint32_t(y) >> 16); }

private:
    std::unique_ptr<CreatureLink[]> m_links;
    size_t m_linkCount = 0;
    CCreatureArray* m_table = nullptr;
};

// A new figure of a type code (0 ... 36) from the maker its class entered,
// or none: code 12 and codes above 36 name no class.
CCreature* CreateCreature(int type);
// The maker of a figure class for its type code; none takes it out again.
// A code that names no class keeps no maker.
using CreatureMaker = CCreature* (*)();
void SetCreatureMaker(int type, CreatureMaker make);

// Links a figure's part slot into (and out of) the chain whose head is a
// layer-2 map cell, kept in ascending order of the figures' sort keys;
// figures of equal keys stay in the order they were linked.
void LinkIntoTileChain(uint32_t& cell, CCreature* creature, uint8_t part);
void UnlinkFromTileChain(uint32_t& cell, CCreature* creature, uint8_t part);

// A figure's random number below n (0 for n = 0, which a creature file may
// give): figures draw only from the screens' generator, never the game's,
// so nothing a figure does reaches the simulation or another machine.
uint32_t CreatureRandBelow(uint32_t n);

// The direction of a step (dx, dy): one of the eight compass directions.
uint8_t DirectionFromDelta(int32_t dx, int32_t dy);
// One step of 256 / N from `direction` toward `target`, the shorter way; an
// exactly opposite target turns counter-clockwise.
uint8_t TurnToward(uint8_t direction, uint8_t target, uint32_t directionCount);

} // namespace velmora
