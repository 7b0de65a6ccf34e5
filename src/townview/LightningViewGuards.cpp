// The town's soldier figures as the view lists them, one list per kind.
#include "townview/LightningView.h"

namespace velmora {

bool CLightningView::AddGuardFigure(CCreature* figure, int kind) {
    if (!figure || kind < 0 || kind >= kGuardKinds) return false;
    uint16_t& count = m_GuardCounts[size_t(kind)];
    if (count >= kGuardListSize) return false;
    m_Guards[size_t(kind)][count++] = figure;
    ++m_GuardTotal;
    return true;
}

void CLightningView::OnSiegeCreatureRemoved(CCreature* figure, int kind) {
    if (!figure || kind < 0 || kind >= kGuardKinds) return;
    auto& list = m_Guards[size_t(kind)];
    uint16_t& count = m_GuardCounts[size_t(kind)];
    for (uint16_t i = 0; i < count; ++i) {
        if (list[i] != figure) continue;
        // The lists stay packed, so the last of the kind fills the hole.
        list[i] = list[count - 1u];
        list[count - 1u] = nullptr;
        --count;
        if (m_GuardTotal > 0) --m_GuardTotal;
        return;
    }
}

void CLightningView::ForgetViewCreatures() {
    for (auto& list : m_Guards) list.fill(nullptr);
    m_GuardCounts.fill(0);
    m_GuardTotal = 0;
}

uint16_t CLightningView::GetGuardCount(int kind) const {
    return kind >= 0 && kind < kGuardKinds ? m_GuardCounts[size_t(kind)] : 0;
}

CCreature* CLightningView::GetGuardFigure(int kind, int i) const {
    if (kind < 0 || kind >= kGuardKinds || i < 0 || i >= m_GuardCounts[size_t(kind)]) return nullptr;
    return m_Guards[size_t(kind)][size_t(i)];
}

} // namespace velmora
