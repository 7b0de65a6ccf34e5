#pragma once
// The town view's table of moving figures, by index (0 = none, so map cells
// can name a figure in 16 bits), the prototype figures that loaded the
// creature files, and the clock that gives every figure the time step of
// the frame.

#include "townview/Creature.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CLightningView;

class CCreatureArray {
public:
    CCreatureArray();
    virtual ~CCreatureArray();
    CCreatureArray(const CCreatureArray&) = delete;
    CCreatureArray& operator=(const CCreatureArray&) = delete;

    // What happens to a figure whose update reports it finished; the table
    // alone removes it, the view's table lets the view decide.
    virtual void RemoveFinished(uint16_t index);
    // The view the figures are drawn in; none for a table of its own.
    virtual CLightningView* GetView() const { return nullptr; }

    // The first empty index from `start` below the capacity; else the
    // capacity (1 for an empty table). 0 when all 65535 indices are taken:
    // a figure is refused rather than given index 0.
    uint16_t FindFreeSlot(uint16_t start = 1);
    // Puts a figure at an index (not 0); the table then owns it. The table
    // grows to index + 100 entries when the index is beyond it.
    bool SetAt(CCreature* creature, uint16_t index);
    CCreature* GetAt(uint16_t index) const {
        return index < m_figures.size() ? m_figures[index] : nullptr;
    }
    // Removes a figure through its remove operation, deleting it when it
    // asks to be; the highest index walks down past empty entries.
    void RemoveAt(uint16_t index);
    // The length of the figure table.
    uint32_t GetCapacity() const { return uint32_t(m_figures.size()); }
    // The highest index set since the last emptying, lowered by removals.
    uint32_t GetHighestIndex() const { return m_highest; }

    // Registers a prototype that loaded a creature file; the table owns it.
    void AddClassData(CCreature* prototype);
    // The first prototype of a type code.
    CCreature* GetClassData(uint8_t type) const;
    size_t GetPrototypeCount() const { return m_prototypes.size(); }

    // Every figure's per-frame step with the game clock's time since the
    // last step, at most a second; a frame without time moves nothing.
    // Figures added during the pass take their step in the same pass.
    void UpdateAll();
    // Milliseconds of the frame's step (the figures move by it).
    uint32_t GetElapsed() const { return m_elapsed; }
    uint32_t GetLastUpdate() const { return m_lastUpdate; }
    // Every shadow is drawn again in the next shadow pass.
    void MarkAllDirty();
    // Removes every figure (telling each when `callOnRemove`).
    void DestroyAll(bool callOnRemove = true);
    // Releases the prototypes' class data and textures and every figure.
    void Clear();

    // The step of the figures never exceeds a second.
    static constexpr uint32_t kMaxElapsedMs = 1000;
    static constexpr uint32_t kGrowth = 100;
    // Indices are 16 bits and 0 names no figure.
    static constexpr uint32_t kMaxFigures = 0x10000;

private:
    std::vector<CCreature*> m_figures;
    std::vector<std::unique_ptr<CCreature>> m_prototypes;
    uint32_t m_highest = 0;
    uint32_t m_lastUpdate = 0;
    uint32_t m_elapsed = 1;
};

} // namespace velmora
