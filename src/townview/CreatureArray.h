#pragma once
// The town view's table of moving figures, by index (0 = none, so map cells
// can name a figure in 16 bits), and the loaded creature classes by type.

#include "townview/Creature.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CCreatureArray {
public:
    CCreatureArray() = default;
    virtual ~CCreatureArray();
    CCreatureArray(const CCreatureArray&) = delete;
    CCreatureArray& operator=(const CCreatureArray&) = delete;

    // What happens to a figure whose update reports it finished; the table
    // alone removes it, the view's table lets the view decide.
    virtual void RemoveFinished(uint16_t index);

    // The first free index at or above `start`; 0 when the table is full.
    uint16_t FindFreeSlot(uint16_t start = 1);
    // Puts a figure at an index (not 0); the table then owns it.
    bool SetAt(CCreature* creature, uint16_t index);
    CCreature* GetAt(uint16_t index) const;
    // Removes a figure through its remove operation, deleting it when it
    // asks to be.
    void RemoveAt(uint16_t index);
    // The number of indices the table has room for (the highest index + 1).
    uint32_t GetCapacity() const { return uint32_t(m_figures.size()); }

    // Registers the loaded class of a creature type; the table owns it.
    void AddClassData(CCreature* creature);
    CCreature* GetClassData(uint8_t type) const;

    // Runs every figure's per-frame step.
    void UpdateAll();
    // Removes every figure.
    void DestroyAll();
    // Removes every figure and forgets the loaded classes.
    void Clear();

    static constexpr uint32_t kMaxFigures = 0x10000;

private:
    std::vector<CCreature*> m_figures;
    std::vector<std::unique_ptr<CCreature>> m_classes;
};

} // namespace velmora
