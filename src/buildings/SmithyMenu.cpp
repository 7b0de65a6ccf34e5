/*
 * Settles which of the smithy's two buttons the local merchant may press and where they stand.
 * ToggleSelf stores the town before handing on to the base menu, and EnablesButton puts that
 * stored town to MayUse.
 */
#include "buildings/SmithyMenu.h"

#include "2DLib/RDXFont.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kSmithyRowFont = 0;
}

CSmithyMenu::CSmithyMenu() : CBuildingMenu(2, false, false) {}

std::string CSmithyMenu::GetCaption(int button) const {
    return button == kShipWeaponsButton ? "Armas de barco" : button == kHandWeaponsButton ? "Armas de mano" : "";
}

void CSmithyMenu::ToggleSelf(Opener opener) {
    // A menu sliding shut keeps its town, so the buttons' rights do not jump to another town
    // meanwhile.
    if (GetSlideState() != kClosing) m_town = CurrentTown();
    CBuildingMenu::ToggleSelf(opener);
}

bool CSmithyMenu::MayUse(const CGameState& state, int button, uint32_t merchant, int town) {
    if (merchant >= state.world.GetMerchantCount()) return false;
    const bool office = state.world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(town)) != nullptr;
    if (button == kShipWeaponsButton) return office;
    const CTown* t = state.world.GetTown(static_cast<uint32_t>(town));
    // A missing town has no mayor. The mayor needs no office here, while the alderman does.
    const bool mayor = t && t->mayor == merchant;
    return mayor || (office && state.world.aldermanMerchant == merchant);
}

int CSmithyMenu::EnablesButton(int button) const {
    const CGameState& state = State();
    return MayUse(state, button, state.seat.localMerchant, m_town) ? 1 : 0;
}

void CSmithyMenu::PlaceButtons() {
    const int h = ButtonHeight();
    PlaceColumn(GetOrigin().y + GetHeight() / 2 - std::max(GetFont(kSmithyRowFont).GetHeight(), 0), h + h / 2);
}

} // namespace velmora
