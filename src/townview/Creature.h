#pragma once
// The moving figures of the town view as the view and its objects make,
// place, draw, pick and remove them. The figure classes themselves (walkers,
// guards, animals, boats, weather) are made through CreateCreature; this is
// the face they show the view.

#include "2DLib/PackedTexture/PackedTexture.h"

#include <cstdint>
#include <string>

namespace velmora {

// A figure's current picture: a rectangle of its texture and where it is
// drawn relative to the figure's position.
struct CreatureFrame {
    int32_t texture = 0;
    FrameRect source{};
    int32_t offsetX = 0, offsetY = 0;
};

class CCreature {
public:
    CCreature() = default;
    virtual ~CCreature() = default;
    CCreature(const CCreature&) = delete;
    CCreature& operator=(const CCreature&) = delete;

    // Starts the figure at (x, y) (for walkers 16.16 fixed-point world
    // pixels) in table slot `slot`; the two parameters depend on the class.
    virtual bool Spawn(int32_t x, int32_t y, uint32_t first, uint16_t slot, uint32_t second);
    // The class byte, which holds the figure's type code.
    virtual uint8_t GetClassFlags() const;
    // The figure's own id: figures of one id do not block each other's way.
    virtual uint16_t GetId() const;
    // The figure's place in world pixels.
    virtual void GetPosition(int32_t& x, int32_t& y) const;
    // The height of the standing frame.
    virtual int32_t GetHeight() const;
    virtual void Draw(int pass);
    virtual void DrawShadow(int pass);
    // The next figure of the tile's chain; `cursor` carries the walk along.
    virtual CCreature* NextInTileChain(uint8_t& cursor) const;
    // Whether a click may select the figure, and the picture a click is
    // tested against.
    virtual bool IsPickable() const;
    virtual bool GetCurrentFrame(CreatureFrame& frame) const;
    // The per-frame step; true when the figure is finished.
    virtual bool Update();
    // Takes the figure off the map; true when it is to be deleted.
    virtual bool Remove();
    // Loads the class data of a creature file.
    virtual bool Load(const std::string& path);

    uint16_t GetSlot() const { return m_slot; }
    void SetSlot(uint16_t slot) { m_slot = slot; }

protected:
    uint16_t m_slot = 0;
};

// A new figure of a type code (0 ... 36), or none.
CCreature* CreateCreature(int type);

// Links a figure into (and out of) the chain of a layer-2 map cell, kept in
// the order of the figures' sort keys.
void LinkIntoTileChain(uint32_t& cell, CCreature* creature, uint8_t part);
void UnlinkFromTileChain(uint32_t& cell, CCreature* creature, uint8_t part);

} // namespace velmora
