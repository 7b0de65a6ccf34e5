/*
 * Loads, resets and hands out one shared, fixed set of buttons, with lookups that stay inside the
 * array.
 */
#include "parchments/ButtonTemplates.h"

#include <algorithm>

namespace velmora {

bool CButtonTemplates::Load(const std::string& file) {
    bool ok = true;
    // Load stands left of && so that one failure does not skip the later buttons.
    for (int i = 0; i < kCount; ++i) ok = m_buttons[static_cast<size_t>(i)].Load(file, i) && ok;
    return ok;
}

void CButtonTemplates::Clear() {
    for (CKestrelButton& b : m_buttons) b.Reset();
}

CKestrelButton& CButtonTemplates::Get(int index) {
    return m_buttons[static_cast<size_t>(std::clamp(index, 0, kCount - 1))];
}

int CButtonTemplates::ForCaptionWidth(int width) {
    int i = 0;
    while (i < static_cast<int>(kCaptionWidths.size()) && width > kCaptionWidths[static_cast<size_t>(i)]) ++i;
    // Width 33 gives 2; 97 passes all four limits and gives 4.
    return i;
}

CButtonTemplates& SharedButtonTemplates() {
    static CButtonTemplates templates;
    return templates;
}

} // namespace velmora
