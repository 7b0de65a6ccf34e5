#pragma once
// The loaded variants of one creature class: every creature file of the
// class adds one. The list object lives for the whole run; its variants live
// from the first load until the creature table is cleared.

#include "townview/CreatureVars.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CCreatureVarsList {
public:
    // A new empty variant at the end of the list.
    CCreatureVars& Add() { return *m_variants.emplace_back(std::make_unique<CCreatureVars>()); }
    // Drops the last variant (a file that was refused).
    void DropLast() {
        if (!m_variants.empty()) m_variants.pop_back();
    }
    // Frees every variant; a second call finds the list empty.
    void Release() { m_variants.clear(); }
    size_t Count() const { return m_variants.size(); }
    CCreatureVars* At(size_t i) const { return i < m_variants.size() ? m_variants[i].get() : nullptr; }
    // The first variant of a variant number, else the first one; null when
    // the class has none loaded.
    CCreatureVars* Find(uint32_t variant) const {
        for (const auto& v : m_variants)
            if (v->variant == variant) return v.get();
        return At(0);
    }

private:
    std::vector<std::unique_ptr<CCreatureVars>> m_variants;
};

} // namespace velmora
