#include "townview/IsoObjectTable.h"

#include "townview/StdObj.h"
#include "townview/TextureCache.h"

#include <algorithm>

namespace velmora {

CIsoObjectTable::~CIsoObjectTable() { Clear(); }

void CIsoObjectTable::Clear() {
    if (!m_entries.empty()) {
        CTextureCache::Clear();
        for (uint32_t i = 1; i <= m_count && i < m_entries.size(); ++i) {
            CStdObj*& e = m_entries[i];
            if (!e) continue;
            e->ReleaseData();
            DestroyIsoObject(e);
            e = nullptr;
        }
        m_entries.clear();
        m_entries.shrink_to_fit();
    }
    m_templateCount = m_count = m_capacity = 0;
    for (auto& list : m_typeLists) list.clear();
}

bool CIsoObjectTable::Put(CStdObj* obj, uint16_t index) {
    if (index == 0 || (index < m_capacity && m_entries[index])) {
        DestroyIsoObject(obj);
        return false;
    }
    if (index >= m_capacity) {
        m_capacity = uint32_t(index) + kGrowth;
        m_entries.resize(m_capacity, nullptr);
    }
    if (index > m_count) m_count = index;
    m_entries[index] = obj;
    return true;
}

uint32_t CIsoObjectTable::FindFreeIndex() const {
    if (m_capacity == 0) return 1;
    for (uint32_t i = std::max(m_templateCount, 1u); i < m_capacity; ++i)
        if (!m_entries[i]) return i;
    return m_capacity;
}

void CIsoObjectTable::LowerCount() {
    while (m_count > 0 && !m_entries[m_count]) --m_count;
}

uint32_t CIsoObjectTable::Remove(uint32_t index, bool force) {
    if (!force && index <= m_templateCount) return index;
    if (index >= m_capacity) return m_count;
    DestroyIsoObject(m_entries[index]);
    m_entries[index] = nullptr;
    if (index == m_count) LowerCount();
    return m_count;
}

void CIsoObjectTable::TruncateToTemplates() {
    if (m_templateCount == 0) return;
    for (uint32_t i = m_templateCount + 1; i <= m_count && i < m_capacity; ++i) {
        DestroyIsoObject(m_entries[i]);
        m_entries[i] = nullptr;
    }
    m_entries.resize(m_templateCount + 1);
    m_entries.shrink_to_fit();
    m_count = m_templateCount;
    m_capacity = m_templateCount + 1;
}

void CIsoObjectTable::Finalize() {
    m_templateCount = m_count;
    for (auto& list : m_typeLists) list.clear();
    for (uint32_t i = 1; i <= m_count; ++i)
        if (CStdObj* obj = m_entries[i]) {
            const uint8_t type = obj->GetType();
            if (type < kObjectTypeCount) m_typeLists[type].push_back(static_cast<uint16_t>(i));
        }
}

uint32_t CIsoObjectTable::TypeCount(int type) const { return static_cast<uint32_t>(TypeList(type).size()); }

const std::vector<uint16_t>& CIsoObjectTable::TypeList(int type) const {
    static const std::vector<uint16_t> kNone;
    return type >= 0 && type < kObjectTypeCount ? m_typeLists[size_t(type)] : kNone;
}

std::vector<uint16_t>& CIsoObjectTable::MutableTypeList(int type) {
    static std::vector<uint16_t> none;
    none.clear();
    return type >= 0 && type < kObjectTypeCount ? m_typeLists[size_t(type)] : none;
}

} // namespace velmora
