/*
 * Runs the bath house menu from one bit mask per town, in which bit n decides whether button n is
 * shown. ToggleSelf picks the town, fills in the councillors' names and, when the town's renewal
 * tick has passed, draws a new mask. The column, the scenes and the ambient talk then read that
 * mask through m_town and CountShown. Closing moves the renewal tick on, counted from the moment
 * the player leaves.
 */
#include "buildings/BathMenu.h"

#include "2DLib/RDXFont.h"
#include "common/Cp1252.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {
// The bath's scenes: steam (0), the empty tub (1), and the bathers (2 to
// 4), two of whom turn to each other now and then (3 and 4).
constexpr int kBathSteam = 0, kBathEmptyTub = 1, kBathBathers = 2, kBathTalkA = 3, kBathTalkB = 4;
constexpr double kBathAmbientOdds = 0.995;
constexpr int kBathRowFont = 0;

size_t BathSlot(int town) { return static_cast<size_t>(std::clamp(town, 0, kMaxTowns - 1)); }
} // namespace

CBathMenu::CBathMenu() : CBuildingMenu(5, false, false) {
    // A new menu starts with baths empty of councillors and renewal ticks a day ahead, so opening
    // it draws nobody during that first day.
    m_masks.fill(kBathOnly);
    m_renewal.fill(State().world.tick + kStayTicks);
}

std::string CBathMenu::GetTitle() const { return std::string("Baños públicos"_cp); }

std::string CBathMenu::GetCaption(int button) const { return button == 0 ? std::string("Darte un baño"_cp) : std::string(); }

uint8_t CBathMenu::GetMask(int town) const { return m_masks[BathSlot(town)]; }
uint32_t CBathMenu::GetRenewalTick(int town) const { return m_renewal[BathSlot(town)]; }
// Bit 0 is forced on, so a count of 1 from CountShown can be read as a tub without councillors.
void CBathMenu::SetMask(int town, uint8_t mask) { m_masks[BathSlot(town)] = static_cast<uint8_t>(mask | kBathOnly); }

void CBathMenu::ToggleSelf(Opener opener) {
    if (GetSlideState() != kClosing) {
        m_town = CurrentTown();
        const CGameState& state = State();
        if (const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town)))
            for (int c = 0; c < kCouncillors; ++c) {
                const std::string name(state.names.GetFamilyName(town->councilFamilyName[static_cast<size_t>(c)]));
                m_buttons[static_cast<size_t>(c) + 1].SetText(name);
                m_buttons[static_cast<size_t>(c) + 1].SetCheckText(name);
            }
        const size_t slot = BathSlot(m_town);
        if (m_renewal[slot] < state.world.tick) {
            uint8_t mask = kBathOnly;
            // Councillor c takes bit c + 1: 2 << c gives 2, 4, 8 and 16. Councillors 0 and 2 in
            // the bath make the mask 1 + 2 + 8 = 11.
            for (int c = 0; c < kCouncillors; ++c)
                if (InterfaceRand().Next() % 100 < kPresencePercent) mask = static_cast<uint8_t>(mask | (2 << c));
            m_masks[slot] = mask;
        }
    }
    CBuildingMenu::ToggleSelf(opener);
}

bool CBathMenu::ShowsButton(int button) const {
    return button >= 0 && button < m_count && (GetMask(m_town) >> button) & 1;
}

int CBathMenu::CountShown() const {
    int n = 0;
    for (int i = 0; i < m_count; ++i) n += ShowsButton(i) ? 1 : 0;
    return n;
}

void CBathMenu::PlaceButtons() {
    const int h = ButtonHeight();
    const int count = CountShown();
    // The integer half of the count sets the start: five buttons begin two font heights above the
    // middle, a single one right at it.
    PlaceColumn(GetOrigin().y + GetHeight() / 2 - (count / 2) * std::max(GetFont(kBathRowFont).GetHeight(), 0),
                h + h / 2);
}

void CBathMenu::StartOpeningAnimations() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    panel->StartAnimation(kBathSteam, false);
    if (CountShown() == 1) {
        panel->StartAnimation(kBathEmptyTub, false);
    } else {
        panel->StartAnimation(kBathBathers, false);
        panel->StartAnimation(kBathTalkB, false);
    }
}

void CBathMenu::UpdateAmbient() {
    if (CountShown() <= 1 || !FindWindow<CInteriorPanel>() || !Roll(kBathAmbientOdds)) return;
    FindWindow<CInteriorPanel>()->ChainAnimation(kBathTalkA, kBathTalkB);
    FindWindow<CInteriorPanel>()->ChainAnimation(kBathTalkB, kBathTalkA);
}

void CBathMenu::CleanUpClosed() {
    // The loop starts at the empty tub, so the steam is not stopped here.
    if (FindWindow<CInteriorPanel>())
        for (int a = kBathEmptyTub; a <= kBathTalkB; ++a) FindWindow<CInteriorPanel>()->StopAnimation(a);
    m_renewal[BathSlot(m_town)] = State().world.tick + kStayTicks;
}

} // namespace velmora
