/*
 * Opens a building dialog that also tells how the town fares against the plague. OpenFor takes the
 * first reading, Refresh compares each later one with it, and SecondSentence words the stored
 * copy.
 */
#include "buildings/HealthInfoDialog.h"

#include "ui/Session.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

CHealthInfoDialog::CHealthInfoDialog(const char* className, bool donorInBothLists)
    : CBuildingInfoDialog(className), m_donorInBothLists(donorInBothLists) {}

void CHealthInfoDialog::OpenFor(BuildingTile tile) {
    if (!OpenAt(tile, 0, m_donorInBothLists)) return;
    const CTown* town = TheSession().State().world.GetTown(m_town);
    m_figures = town ? Health(*town) : HealthFigures{};
}

bool CHealthInfoDialog::Refresh(const CGameState& state) {
    const CTown* town = state.world.GetTown(m_town);
    if (!town) return false;
    const HealthFigures now = Health(*town);
    const bool changed = now.paving != m_figures.paving || now.hospitals != m_figures.hospitals ||
                         now.churches != m_figures.churches;
    // Stored before the answer goes back, so a repaint caused by it already words the newest
    // figures.
    m_figures = now;
    return changed;
}

std::string CHealthInfoDialog::SecondSentence(const CGameState&) const { return HealthSentence(m_figures); }

} // namespace velmora
