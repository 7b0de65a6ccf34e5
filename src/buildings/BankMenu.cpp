/*
 * Lays out the money lender's six buttons, lowers the interior picture's veil to the bank's own
 * line and runs the room's idle animations. Captions are looked up by button number, while a
 * separate row order decides where each button stands. Both page hooks set the cover offset before
 * handing on to the base menu. The interior panel is looked up afresh each time, and nothing
 * happens when there is none.
 */
#include "buildings/BankMenu.h"

#include "common/Cp1252.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {
constexpr std::array<std::string_view, 6> kBankCaptions = {
    "Contratar préstamo"_cp, "Devolver préstamo"_cp, "Conceder préstamo"_cp,
    "Comprar acciones"_cp,   "Vender acciones"_cp,   "Préstamos concedidos"_cp};
// The rows from the top: the granted loans follow the three loan buttons.
constexpr std::array<int, 6> kBankRowOrder = {0, 1, 2, 5, 3, 4};
// The lender counting coins (0) and his clerk writing (1), never together.
constexpr int kBankCounting = 0, kBankWriting = 1;
constexpr double kBankAmbientOdds = 0.99;

void SetBankVeil() {
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->SetCoverOffset(CBankMenu::kVeilLine);
}
} // namespace

CBankMenu::CBankMenu() : CBuildingMenu(6, true, true) {}

std::string CBankMenu::GetCaption(int button) const {
    return button >= 0 && button < 6 ? std::string(kBankCaptions[static_cast<size_t>(button)]) : std::string();
}

void CBankMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // The step is one and a half button heights: a height of 20 gives 30. If FitColumn leaves the
    // values alone, button 5 in row 3 lands 90 below the top.
    int top = GetOrigin().y + m_headingHeight * 5 / 2;
    int step = h + h / 2;
    FitColumn(static_cast<int>(kBankRowOrder.size()), top, step);
    for (size_t row = 0; row < kBankRowOrder.size(); ++row)
        PlaceButton(kBankRowOrder[row], top + static_cast<int>(row) * step);
}

void CBankMenu::VeilPicture(int button) {
    SetBankVeil();
    CBuildingMenu::VeilPicture(button);
}

void CBankMenu::OnPageChosen(int button) {
    SetBankVeil();
    CBuildingMenu::OnPageChosen(button);
}

void CBankMenu::UpdateAmbient() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    // Each animation starts only while the other is not running, and is told at once to stop after
    // its loop.
    if (!panel->IsAnimationRunning(kBankWriting) && Roll(kBankAmbientOdds)) {
        panel->StartAnimation(kBankCounting, false);
        panel->StopAfterLoop(kBankCounting);
    }
    if (!panel->IsAnimationRunning(kBankCounting) && Roll(kBankAmbientOdds)) {
        panel->StartAnimation(kBankWriting, false);
        panel->StopAfterLoop(kBankWriting);
    }
}

} // namespace velmora
