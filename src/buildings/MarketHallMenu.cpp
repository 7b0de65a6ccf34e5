#include "buildings/MarketHallMenu.h"

#include "common/Cp1252.h"
#include "townview/InteriorPanel.h"
#include "gamescreen/GameWindows.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {
constexpr std::array<std::string_view, 3> kMarketHallCaptions = {"Mercancías"_cp, "Producción"_cp, "Consumo"_cp};
// The hall's small scenes: a trader weighing (0), and two stalls whose
// customers come and go in turn (2 and 3); the crowd (1) from the start.
constexpr int kWeigher = 0, kCrowd = 1, kLeftStall = 2, kRightStall = 3;
constexpr double kAmbientOdds = 0.99;
} // namespace

CMarketHallMenu::CMarketHallMenu() : CBuildingMenu(3, true, true) {}

std::string CMarketHallMenu::GetTitle() const { return "Lonja"; }

std::string CMarketHallMenu::GetCaption(int button) const {
    return button >= 0 && button < 3 ? std::string(kMarketHallCaptions[static_cast<size_t>(button)]) : std::string();
}

bool CMarketHallMenu::PrepareOpen() {
    m_selected = kNoPage;
    return CBuildingMenu::PrepareOpen();
}

void CMarketHallMenu::StartOpeningAnimations() {
    if (g_InteriorPanel) g_InteriorPanel->StartAnimation(kCrowd, false);
}

void CMarketHallMenu::UpdateAmbient() {
    CInteriorPanel* panel = g_InteriorPanel;
    if (!panel) return;
    if (Roll(kAmbientOdds)) {
        panel->StartAnimation(kWeigher, false);
        panel->StopAfterLoop(kWeigher);
    }
    if (!panel->IsAnimationRunning(kLeftStall) && Roll(kAmbientOdds)) {
        panel->StartAnimation(kRightStall, false);
        panel->StopAfterLoop(kRightStall);
    }
    if (!panel->IsAnimationRunning(kRightStall) && Roll(kAmbientOdds)) {
        panel->StartAnimation(kLeftStall, false);
        panel->StopAfterLoop(kLeftStall);
    }
}

} // namespace velmora
