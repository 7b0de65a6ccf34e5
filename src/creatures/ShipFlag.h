#pragma once
// The flag on a harbour ship's mast. The ship makes it, moves it with every
// move of its own and takes it away when the ship leaves or is shot to
// pieces. The flag turns with the view's wind, waves faster the stronger
// the wind blows and is tinted with the owner's colour the view sets before
// it draws the flags. It stands in no tile chain: the view draws the flags
// after the ships.

#include "townview/Creature.h"

#include <cstdint>

namespace velmora {

// What a flag asks of the figure that carries it.
class CFlagHolder {
public:
    virtual ~CFlagHolder() = default;
    // Redraws a strip of the holder's own picture over the flag, so that
    // the mast stands in front of a flag blowing away from the viewer; the
    // strip is given relative to the flag's point.
    virtual void RedrawOverFlag(int32_t dx, int32_t dy, int32_t width, int32_t height);
};

class CFahne : public CCreature {
public:
    static constexpr int kTypeCode = 30;
    // The strip of mast a flag blowing away from the viewer lets its
    // holder draw over it.
    static constexpr int32_t kMastDx = -1, kMastDy = 0, kMastWidth = 3, kMastHeight = 9;

    explicit CFahne(CFlagHolder* holder = nullptr) : m_holder(holder) {}

    // The class data of all flags, loaded from the flag's creature file.
    static CCreatureVars& ClassData();
    const CCreatureVars* GetClassData() const override { return &ClassData(); }

    // Starts at a random frame at (x, y), 16.16; the direction comes from
    // the wind, not from the caller.
    bool Spawn(int32_t x, int32_t y, uint32_t first, uint16_t slot, uint32_t second) override;
    // Waves: the next frame once its time has come, turned to the wind;
    // never finished by itself.
    bool Update() override;
    void Draw(int slot) override;
    void OnRemove() override;
    // Moves the flag to a 16.16 point (the third argument is not used).
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;
    bool IsPickable() const override { return false; }

    CFlagHolder* GetHolder() const { return m_holder; }
    uint32_t GetNextFrameTime() const { return m_nextFrameTime; }

private:
    // Marks the old frame joined with the new frame and shadow dirty.
    void InvalidateMove(const Rect& oldFrame) const;
    uint8_t WindDirection() const;

    uint32_t m_nextFrameTime = 0;
    CFlagHolder* m_holder = nullptr;
};

} // namespace velmora
