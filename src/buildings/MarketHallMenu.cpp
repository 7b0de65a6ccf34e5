/*
 * Gives the town market's menu its title and three button captions, and drives the small scenes in
 * the interior panel beside it. Opening clears the chosen page and starts the crowd, and later
 * ambient calls start the other scenes by chance. With no interior panel open, the scenes are
 * skipped.
 */
#include "buildings/MarketHallMenu.h"

#include "common/Cp1252.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {
constexpr std::array<std::string_view, 3> kMarketHallCaptions = {"Mercancías"_cp, "Producción"_cp, "Consumo"_cp};
// The hall's small scenes: a trader weighing (0), and two stalls whose
// customers come and go in turn (2 and 3); the crowd (1) from the start.
constexpr int kHallWeigher = 0, kHallCrowd = 1, kHallLeftStall = 2, kHallRightStall = 3;
constexpr double kHallAmbientOdds = 0.99;
} // namespace

CMarketHallMenu::CMarketHallMenu() : CBuildingMenu(3, true, true) {}

std::string CMarketHallMenu::GetTitle() const { return "Lonja"; }

std::string CMarketHallMenu::GetCaption(int button) const {
    return button >= 0 && button < 3 ? std::string(kMarketHallCaptions[static_cast<size_t>(button)]) : std::string();
}

// The selection is cleared before the base class prepares the opening, so a page chosen last time
// does not carry over.
bool CMarketHallMenu::PrepareOpen() {
    m_selected = kNoPage;
    return CBuildingMenu::PrepareOpen();
}

void CMarketHallMenu::StartOpeningAnimations() {
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->StartAnimation(kHallCrowd, false);
}

void CMarketHallMenu::UpdateAmbient() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    if (Roll(kHallAmbientOdds)) {
        panel->StartAnimation(kHallWeigher, false);
        panel->StopAfterLoop(kHallWeigher);
    }
    // Each stall starts only while the other is still. The right one is tried first, so the left
    // one's check below already takes its start into account.
    if (!panel->IsAnimationRunning(kHallLeftStall) && Roll(kHallAmbientOdds)) {
        panel->StartAnimation(kHallRightStall, false);
        panel->StopAfterLoop(kHallRightStall);
    }
    if (!panel->IsAnimationRunning(kHallRightStall) && Roll(kHallAmbientOdds)) {
        panel->StartAnimation(kHallLeftStall, false);
        panel->StopAfterLoop(kHallLeftStall);
    }
}

} // namespace velmora
