#include "townview/CreatureArray.h"

namespace velmora {

CCreatureArray::~CCreatureArray() { DestroyAll(); }

void CCreatureArray::RemoveFinished(uint16_t index) { RemoveAt(index); }

uint16_t CCreatureArray::FindFreeSlot(uint16_t start) {
    if (start == 0) start = 1;
    for (uint32_t i = start; i < m_figures.size(); ++i)
        if (!m_figures[i]) return uint16_t(i);
    const uint32_t next = std::max<uint32_t>(start, uint32_t(m_figures.size()));
    return next < kMaxFigures ? uint16_t(next) : 0;
}

bool CCreatureArray::SetAt(CCreature* creature, uint16_t index) {
    if (index == 0) return false;
    if (index >= m_figures.size()) m_figures.resize(size_t(index) + 1, nullptr);
    m_figures[index] = creature;
    if (creature) creature->SetSlot(index);
    return true;
}

CCreature* CCreatureArray::GetAt(uint16_t index) const { return index < m_figures.size() ? m_figures[index] : nullptr; }

void CCreatureArray::RemoveAt(uint16_t index) {
    CCreature* c = GetAt(index);
    if (!c) return;
    m_figures[index] = nullptr;
    if (c->Remove()) delete c;
}

void CCreatureArray::AddClassData(CCreature* creature) {
    if (!creature) return;
    const uint8_t type = creature->GetClassFlags();
    for (auto& c : m_classes)
        if (c->GetClassFlags() == type) {
            c.reset(creature);
            return;
        }
    m_classes.emplace_back(creature);
}

CCreature* CCreatureArray::GetClassData(uint8_t type) const {
    for (const auto& c : m_classes)
        if (c->GetClassFlags() == type) return c.get();
    return nullptr;
}

void CCreatureArray::UpdateAll() {
    // A figure's step may add figures; the ones added are stepped next frame.
    const size_t count = m_figures.size();
    for (size_t i = 1; i < count && i < m_figures.size(); ++i)
        if (m_figures[i] && m_figures[i]->Update()) RemoveFinished(uint16_t(i));
}

void CCreatureArray::DestroyAll() {
    for (size_t i = 1; i < m_figures.size(); ++i) RemoveAt(uint16_t(i));
    m_figures.clear();
}

void CCreatureArray::Clear() {
    DestroyAll();
    m_classes.clear();
}

} // namespace velmora
