/*
 * Runs the menu of the player's trading office, whose seven page buttons are offered once the
 * construction counter is 0. PrepareOpen notes the town and reads that counter; UpdateOwnState
 * reads it again and repaints when it has moved. ShowsButton and DrawStatus both go by the copy in
 * m_constructionDays, so the buttons and the notice exclude each other.
 */
#include "buildings/OfficeMenu.h"

#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace velmora {

namespace {
constexpr std::array<std::string_view, COfficeMenu::kPageButtons> kOfficeCaptions = {
    "Balance"_cp, "Mercancías"_cp, "Inventario de armas"_cp, "Almacén"_cp, "Oficina comercial"_cp, "Personal"_cp,
    "Traslado"_cp};
// The clerk at his ledgers (0) and the strongbox opened (1), never together.
constexpr int kOfficeLedgers = 0, kOfficeStrongbox = 1;
constexpr double kOfficeAmbientOdds = 0.99;
constexpr uint32_t kOfficeNoticeInk = 0xFF000000;
} // namespace

COfficeMenu::COfficeMenu() : CBuildingMenu(kPageButtons, true, true) {}

std::string COfficeMenu::GetTitle() const { return "Oficina comercial"; }

std::string COfficeMenu::GetCaption(int button) const {
    return button >= 0 && button < kPageButtons ? std::string(kOfficeCaptions[static_cast<size_t>(button)])
                                                : std::string();
}

int COfficeMenu::ReadConstructionDays() const {
    const CGameState& state = State();
    const CKontor* office = state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant),
                                                   static_cast<uint16_t>(m_town));
    // Finding no office gives 0 days, the same answer as a finished one.
    return office ? office->buildDays : 0;
}

bool COfficeMenu::PrepareOpen() {
    m_town = CurrentTown();
    // Needs m_town from the line above, and comes before the base call so that ShowsButton already
    // has the current counter there.
    m_constructionDays = ReadConstructionDays();
    return CBuildingMenu::PrepareOpen();
}

std::string COfficeMenu::ConstructionNotice(int days) {
    char line[96];
    std::snprintf(line, sizeof line,
                  days == 1 ? "\\c\\f1_Tiempo restante de construcción: %i día"_cp.data()
                            : "\\c\\f1_Tiempo restante de construcción: %i días"_cp.data(),
                  days);
    return std::string("\\c\\f1_Este edificio todavía está en construcción"_cp) + "\n" + line;
}

int COfficeMenu::EnablesButton(int button) const {
    if (button != kRelocationButton) return 1;
    // Only a town of the league takes a merchant's home.
    const CTown* town = State().world.GetTown(static_cast<uint32_t>(m_town));
    return town && (town->situation & TownSituation::kLeagueTown) ? 1 : 0;
}

void COfficeMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // A quarter of a button's height is left between two buttons: a height of 40 gives a step of
    // 50.
    PlaceColumn(GetOrigin().y + m_headingHeight * 5 / 2, h + h / 4);
}

void COfficeMenu::OnOpened() {
    CBuildingMenu::OnOpened();
    InvalidateArea();
}

void COfficeMenu::UpdateOwnState() {
    const int days = ReadConstructionDays();
    if (days == m_constructionDays) return;
    const bool wasBuilding = m_constructionDays != 0;
    m_constructionDays = days;
    InvalidateArea();
    // A count going from 5 to 4 ends here after the repaint. The buttons are touched when the
    // count reaches or leaves 0, and then just in the kOpen state.
    if (wasBuilding == (days != 0) || GetSlideState() != kOpen) return;
    // The office was finished (or, from a loaded game, is being built
    // anew): the page buttons come or go.
    for (int i = 0; i < GetButtonCount(); ++i) {
        CKestrelButton& b = GetButton(i);
        b.SetChecked(false);
        b.SetVisible(ShowsButton(i));
        b.Enable(ShowsButton(i) && EnablesButton(i) != 0);
    }
    // The selection goes too, because each button was just unchecked.
    m_selected = kNoPage;
}

void COfficeMenu::UpdateAmbient() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    if (!panel->IsAnimationRunning(kOfficeStrongbox) && Roll(kOfficeAmbientOdds)) {
        panel->StartAnimation(kOfficeLedgers, false);
        panel->StopAfterLoop(kOfficeLedgers);
    }
    // Tested after the ledgers may have been started above, so that one pass does not set both
    // going.
    if (!panel->IsAnimationRunning(kOfficeLedgers) && Roll(kOfficeAmbientOdds)) {
        panel->StartAnimation(kOfficeStrongbox, false);
        panel->StopAfterLoop(kOfficeStrongbox);
    }
}

void COfficeMenu::DrawStatus(Point3 p) {
    if (m_constructionDays == 0) return;
    CFormattedText text;
    text.Draw(ConstructionNotice(m_constructionDays), p.x + kNoticeInset, p.y + kNoticeTop,
              GetWidth() - 2 * kNoticeInset, kNoticeLineHeight, kOfficeNoticeInk);
}

} // namespace velmora
