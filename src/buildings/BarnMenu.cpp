/*
 * Keeps one menu button in step with the town's land route and with the local merchant's office
 * there. ToggleSelf takes the town and a first reading of the route; while the menu stands open,
 * UpdateOwnState reads it again and stores a new status and partner only when they differ.
 * DrawStatus works from those stored values, so what is painted changes only after such a
 * difference has been noticed.
 */
#include "buildings/BarnMenu.h"

#include "buildings/BuildingParchment.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <cstdio>

namespace velmora {

namespace {
// The reason's box below the title.
constexpr int kBarnReasonSide = 30;
constexpr int kBarnReasonTop = 100;
constexpr uint32_t kBarnReasonInk = 0xFF000000;
} // namespace

CBarnMenu::CBarnMenu() : CBuildingMenu(1, false, true) {}

// Statuses 2 and 4 name the partner town, 1 and 3 ignore it.
std::string CBarnMenu::ReasonText(int status, std::string_view partnerName) {
    const std::string partner(partnerName);
    char text[256];
    switch (status) {
    case 1: return std::string("\\c\\f1_La caballeriza está todavía en construcción."_cp);
    case 2:
        std::snprintf(text, sizeof text, "\\c\\f1_La caballeriza de la ciudad de %s está todavía en construcción."_cp.data(),
                      partner.c_str());
        return text;
    case 3:
        return std::string(
            "\\c\\f1_La ciudad está sitiada, por lo que es imposible utilizar las rutas comerciales terrestres."_cp);
    case 4:
        std::snprintf(text, sizeof text,
                      "\\c\\f1_La ciudad de %s está sitiada, por lo que es imposible utilizar las rutas comerciales terrestres."_cp
                          .data(),
                      partner.c_str());
        return text;
    default: return {};
    }
}

bool CBarnMenu::HasOffice() const {
    const CGameState& state = State();
    return state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant), static_cast<uint16_t>(m_town)) !=
           nullptr;
}

// The partner is preset to 255, so the caller holds a defined value even if the route check writes
// none.
int CBarnMenu::ReadStatus(uint8_t* partner) const {
    *partner = 255;
    return State().world.CheckLandRoute(static_cast<uint8_t>(m_town), partner);
}

void CBarnMenu::ToggleSelf(Opener opener) {
    CBuildingMenu::ToggleSelf(opener);
    // The town must be set first, since ReadStatus and HasOffice both look it up through m_town.
    m_town = CurrentTown();
    m_status = ReadStatus(&m_partner);
    if (m_count > 0) m_buttons[0].Enable(HasOffice());
}

void CBarnMenu::PlaceButtons() {
    if (m_count > 0) PlaceButton(0, GetOrigin().y + GetHeight() / 2);
}

void CBarnMenu::UpdateOwnState() {
    if (m_count == 0) return;
    CKestrelButton& button = m_buttons[0];
    button.Enable(HasOffice());
    if (GetSlideState() != kOpen) return;
    uint8_t partner = 255;
    const int status = ReadStatus(&partner);
    PlaceButtons();
    button.SetVisible(status == kRouteOpen);
    // Without this test the area would be invalidated and the parchment thrown off its page on
    // every update.
    if (status == m_status && partner == m_partner) return;
    m_status = status;
    m_partner = partner;
    InvalidateArea();
    if (m_parchment && m_parchment->IsShown()) m_parchment->SetPage(CBuildingParchment::kNoPage);
}

void CBarnMenu::DrawStatus(Point3 menu) {
    if (m_status == kRouteOpen) return;
    const CGameState& state = State();
    const std::string text = ReasonText(m_status, state.names.GetTownName(m_partner));
    if (text.empty()) return;
    CFormattedText box;
    // The box keeps the same margin on both sides: a menu 300 wide leaves 300 - 2 * 30 = 240 for
    // the text.
    box.Draw(text, menu.x + kBarnReasonSide, menu.y + kBarnReasonTop, GetWidth() - 2 * kBarnReasonSide, 0, kBarnReasonInk);
}

} // namespace velmora
