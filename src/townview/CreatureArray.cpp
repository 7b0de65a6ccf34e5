#include "townview/CreatureArray.h"

#include "2DLib/FrameClock.h"

#include <algorithm>

namespace velmora {

CCreatureArray::CCreatureArray() { Clear(); }

CCreatureArray::~CCreatureArray() { Clear(); }

void CCreatureArray::RemoveFinished(uint16_t index) { RemoveAt(index); }

uint16_t CCreatureArray::FindFreeSlot(uint16_t start) {
    if (start == 0) start = 1;
    for (uint32_t i = start; i < m_figures.size(); ++i)
        if (!m_figures[i]) return uint16_t(i);
    if (m_figures.empty()) return 1;
    // A full table of all 16-bit indices has no room left.
    return m_figures.size() < kMaxFigures ? uint16_t(m_figures.size()) : 0;
}

bool CCreatureArray::SetAt(CCreature* creature, uint16_t index) {
    if (index == 0) return false;
    if (index >= m_figures.size())
        m_figures.resize(std::min<size_t>(size_t(index) + kGrowth, kMaxFigures), nullptr);
    m_highest = std::max<uint32_t>(m_highest, index);
    m_figures[index] = creature;
    if (creature) {
        creature->SetSlot(index);
        creature->SetTable(this);
    }
    return true;
}

void CCreatureArray::RemoveAt(uint16_t index) {
    CCreature* c = GetAt(index);
    if (!c) return;
    const bool remove = c->Remove();
    // The remove operation may have emptied or refilled the entry itself.
    if (m_figures[index] == c) m_figures[index] = nullptr;
    if (remove) delete c;
    if (index == m_highest)
        while (m_highest > 0 && !m_figures[m_highest]) --m_highest;
}

void CCreatureArray::AddClassData(CCreature* prototype) {
    if (prototype) m_prototypes.emplace_back(prototype);
}

CCreature* CCreatureArray::GetClassData(uint8_t type) const {
    for (const auto& c : m_prototypes)
        if (c->GetClassFlags() == type) return c.get();
    return nullptr;
}

void CCreatureArray::UpdateAll() {
    const uint32_t now = GetGameClock();
    m_elapsed = now - m_lastUpdate;
    if (m_elapsed == 0) return;
    m_elapsed = std::min(m_elapsed, kMaxElapsedMs);
    // The highest index is read again after every figure: one added in the
    // pass steps in the pass.
    for (uint32_t i = 1; i <= m_highest && i < m_figures.size(); ++i)
        if (CCreature* c = m_figures[i]; c && c->Update()) RemoveFinished(uint16_t(i));
    m_lastUpdate = now;
}

void CCreatureArray::MarkAllDirty() {
    for (uint32_t i = 1; i <= m_highest && i < m_figures.size(); ++i)
        if (CCreature* c = m_figures[i]) c->shadowDue = 1;
}

void CCreatureArray::DestroyAll(bool callOnRemove) {
    for (uint32_t i = 0; i <= m_highest && i < m_figures.size(); ++i) {
        CCreature* c = m_figures[i];
        if (!c) continue;
        const bool remove = callOnRemove ? c->Remove() : c->DeleteOnRemove();
        m_figures[i] = nullptr;
        if (remove) delete c;
    }
    m_figures.clear();
    m_figures.shrink_to_fit();
    m_highest = 0;
}

void CCreatureArray::Clear() {
    // A class of several prototypes empties its variant list at the first
    // call; the others find it empty.
    for (auto& p : m_prototypes) p->ReleaseClassData();
    m_prototypes.clear();
    ReleaseTextureCache();
    DestroyAll(true);
    m_elapsed = 1;
    m_lastUpdate = GetGameClock();
}

} // namespace velmora
