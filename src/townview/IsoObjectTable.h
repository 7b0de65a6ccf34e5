#pragma once
// Every static object of the town view by its 16-bit index; map cells refer
// to objects only through these indices. Two kinds of entries share the
// table: templates, loaded from the object files at start and kept for the
// whole game (ground, water, streets, standard houses, shared by every tile
// that shows them), and run-time objects placed while a place is shown
// (buildings going up, monuments, reefs), dropped when the place is left.
// For the templates the table lists the indices of each object type, so a
// variant can be picked quickly. Entry 0 is never used.

#include "townview/ObjectFile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CStdObj;

class CIsoObjectTable {
public:
    CIsoObjectTable() = default;
    virtual ~CIsoObjectTable();
    CIsoObjectTable(const CIsoObjectTable&) = delete;
    CIsoObjectTable& operator=(const CIsoObjectTable&) = delete;

    // Destroys every object, empties the table and the shared texture cache.
    void Clear();
    // Takes the object into an empty slot, growing the array to index + 100
    // entries when needed. A slot already taken (two files with one index)
    // or index 0 refuses it: the object is destroyed and false returned.
    bool Put(CStdObj* obj, uint16_t index);
    // The first empty slot above the templates; the capacity when there is
    // none (Put then grows the array); 1 for an empty table.
    uint32_t FindFreeIndex() const;
    // Destroys one object, unless it is a template and `force` is false.
    // Returns the index for a kept template, else the new highest index.
    uint32_t Remove(uint32_t index, bool force);
    // Destroys every run-time object and shrinks the array to the templates.
    void TruncateToTemplates();
    // Ends the template loading: fixes the template count and builds the
    // per-type index lists.
    void Finalize();

    CStdObj* Get(uint32_t index) const { return index < m_entries.size() ? m_entries[index] : nullptr; }
    uint32_t Count() const { return m_count; }
    uint32_t TemplateCount() const { return m_templateCount; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t TypeCount(int type) const;
    const std::vector<uint16_t>& TypeList(int type) const;
    // The same list for reordering (the view sorts the streets by group);
    // an empty list for a type out of range.
    std::vector<uint16_t>& MutableTypeList(int type);

    // How far the array grows beyond a requested index.
    static constexpr uint32_t kGrowth = 100;

private:
    void LowerCount();

    std::vector<CStdObj*> m_entries; // owned; m_capacity entries
    uint32_t m_count = 0;            // highest index in use
    uint32_t m_templateCount = 0;    // entries 1..m_templateCount are templates
    uint32_t m_capacity = 0;
    std::array<std::vector<uint16_t>, kObjectTypeCount> m_typeLists;
};

} // namespace velmora
