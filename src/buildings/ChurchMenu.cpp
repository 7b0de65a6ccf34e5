/*
 * Runs the four-button menu of the cathedral: button 0 plays a prayer and goes back to the first
 * page, the others hand over to the base's page handling. While the prayer plays, EnablesButton
 * answers 0 and UpdateOwnState passes that on to the buttons. SlideIn reads the town first, since
 * the food button and the decoration scenes depend on it. The prayer's handle in m_prayer is given
 * up through ReleasePrayer alone.
 */
#include "buildings/ChurchMenu.h"

#include "2DLib/SoundManager.h"
#include "buildings/BuildingParchment.h"
#include "common/Cp1252.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {
constexpr std::array<std::string_view, 4> kChurchCaptions = {"Rezar"_cp, "Donar alimentos"_cp, "Donar oro"_cp,
                                                             "Ampliación"_cp};
// One scene of the decoration for each stage the donations reached.
constexpr int kChurchDecorationScenes = 5;
constexpr int kPrayerPan = 64;
} // namespace

CChurchMenu::CChurchMenu() : CBuildingMenu(4, true, true) {}

CChurchMenu::~CChurchMenu() { ReleasePrayer(false); }

std::string CChurchMenu::GetCaption(int button) const {
    return button >= 0 && button < 4 ? std::string(kChurchCaptions[static_cast<size_t>(button)]) : std::string();
}

bool CChurchMenu::PrepareOpen() {
    ReleasePrayer(false);
    return CBuildingMenu::PrepareOpen();
}

void CChurchMenu::SlideIn() {
    m_town = CurrentTown();
    const CTown* town = State().world.GetTown(static_cast<uint32_t>(m_town));
    // Settled before the base slides in, because ShowsButton reads this flag; with no town or a
    // closed market the food button is left out.
    m_foodOffered = town && (town->buildingFlags & TownBuildings::kMarketOpen);
    CBuildingMenu::SlideIn();
}

bool CChurchMenu::ShowsButton(int button) const { return button != kFoodButton || m_foodOffered; }

int CChurchMenu::EnablesButton(int button) const { return ShowsButton(button) && !PrayerPlaying() ? 1 : 0; }

bool CChurchMenu::PrayerPlaying() const { return g_SoundManager && g_SoundManager->IsSample7100Playing(); }

void CChurchMenu::StartOpeningAnimations() {
    const CGameState& state = State();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    const int level = town ? town->project.GetDonationLevel(state.settings.difficulty) : 0;
    if (!FindWindow<CInteriorPanel>()) return;
    // Level 3 starts scenes 0, 1 and 2; level 0 starts none.
    for (int k = 0; k < kChurchDecorationScenes; ++k)
        if (level > k) FindWindow<CInteriorPanel>()->StartAnimation(k, false);
}

void CChurchMenu::UpdateOwnState() {
    if (GetSlideState() != kOpen) return;
    for (int i = 0; i < m_count; ++i) m_buttons[static_cast<size_t>(i)].Enable(EnablesButton(i) != 0);
}

void CChurchMenu::VeilPicture(int button) {
    if (button == kPrayButton || !FindWindow<CInteriorPanel>()) return;
    FindWindow<CInteriorPanel>()->SetCoverOffset(kVeilLine);
    FindWindow<CInteriorPanel>()->ShowCover();
}

void CChurchMenu::OnPageChosen(int button) {
    if (button != kPrayButton) {
        if (auto* panel = FindWindow<CInteriorPanel>(); panel && !panel->IsUncovered()) panel->SetCoverOffset(kVeilLine);
        CBuildingMenu::OnPageChosen(button);
        return;
    }
    // The prayer starts only when no other sample is playing, but the menu goes back to its first
    // page either way.
    if (g_SoundManager && g_SoundManager->CountPlayingSamples() == 0) {
        ReleasePrayer(false);
        m_prayer = g_SoundManager->PlaySample(kPrayerSample, false, true, -1, kPrayerPan, false, true);
    }
    ReturnToFirstPage();
    for (int i = 0; i < m_count; ++i) m_buttons[static_cast<size_t>(i)].SetChecked(false);
}

void CChurchMenu::ReturnToFirstPage() {
    if (m_parchment) m_parchment->SetPage(0);
    if (FindWindow<CInteriorPanel>()) {
        FindWindow<CInteriorPanel>()->Open();
        FindWindow<CInteriorPanel>()->SelectSet(kInteriorSet);
    }
    m_selected = kNoPage;
    m_pictureClear = true;
}

// Gives up the prayer's handle; a second call finds it null and returns at once. With stop the
// sample is silenced first, without it the sound manager is only told to forget it.
void CChurchMenu::ReleasePrayer(bool stop) {
    if (!m_prayer) return;
    if (g_SoundManager && *m_prayer) {
        if (stop) {
            AIL_stop_sample(*m_prayer);
            AIL_end_sample(*m_prayer);
        }
        g_SoundManager->ForgetSample(*m_prayer);
    }
    m_prayer = nullptr;
}

// Closing cuts a prayer off, unlike opening and destruction, which only let go of the handle.
void CChurchMenu::CleanUpClosed() { ReleasePrayer(true); }

} // namespace velmora
