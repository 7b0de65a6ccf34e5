/*
 * Drives the eight page buttons of the town hall and the small animations of its interior.
 * ToggleSelf takes the current town into m_town, and the later tests read that member, so it has
 * to be set before buttons are placed or enabled. UpdateButtonStates reads the game state afresh
 * on each call and leaves the harder council question to MayUseCouncilRoom. UpdateAmbient is
 * separate from this and shares only the bell's due time with ToggleSelf.
 */
#include "buildings/TownHallMenu.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "battles/TownGuard.h"
#include "common/Cp1252.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

constexpr std::array<std::string_view, CTownHallMenu::kPages> kTownHallCaptions = {
    "Avisos", "Barco patrulla", "Alcalde", "Gobernador", "Sala de conferencias", "Casa de la cerveza",
    "Arcas de la ciudad", "Oficina del Gobernador"};
constexpr int kTownHallColumnFont = 1;
// The clerks at their desks (0 and 1, never together) and the scribe's two
// strokes (2, then 3).
constexpr int kHallClerkA = 0, kHallClerkB = 1, kHallScribeA = 2, kHallScribeB = 3;
constexpr double kHallClerkOdds = 0.99;
constexpr double kHallScribeOdds = 0.5;

// A day is 256 ticks, so clearing the low eight bits gives its first tick: 0x1234 becomes 0x1200.
// Two ticks lie on the same day when these values are equal.
uint32_t TownHallDayStart(uint32_t tick) { return tick & ~0xFFu; }

} // namespace

CTownHallMenu::CTownHallMenu() : CBuildingMenu(kPages, false, true) {}

std::string CTownHallMenu::GetCaption(int button) const {
    return button >= 0 && button < kPages ? std::string(kTownHallCaptions[static_cast<size_t>(button)]) : std::string();
}

bool CTownHallMenu::IsLeagueSeat() const { return State().world.aldermanTown == static_cast<uint8_t>(m_town); }

bool CTownHallMenu::ShowsButton(int button) const { return button != kGovernorOffice || IsLeagueSeat(); }

void CTownHallMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // Every button keeps its row; the governor's office is the last.
    const int top = GetOrigin().y + 3 * GetFont(kTownHallColumnFont).GetHeight();
    PlaceColumn(top, h + h / 4);
}

void CTownHallMenu::ToggleSelf(Opener opener) {
    // The town first: an unrolling menu lays out its column at once.
    m_town = CurrentTown();
    CBuildingMenu::ToggleSelf(opener);
    m_town = CurrentTown();
    // Each call restarts the bell's wait, counted on the same game clock that UpdateAmbient
    // compares with.
    m_bellTime = GetGameClock() + kFirstBellMs;
    UpdateButtonStates();
}

// Two ways lead in, both only in a town of a council kind: a councillor's rank with a session
// found for today, or the league's seat with a vote today and an election or diet due on the same
// day. A councillor without a session still gets the second test.
bool CTownHallMenu::MayUseCouncilRoom() const {
    const CGameState& state = State();
    const CWorld& world = state.world;
    const CTown* town = world.GetTown(static_cast<uint32_t>(m_town));
    if (!town || (town->situation & kCouncilKinds) == 0) return false;
    const uint32_t local = state.seat.localMerchant;
    const CMerchant* me = local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    const uint32_t now = world.tick;
    if (me && static_cast<size_t>(m_town) < me->townRank.size() && me->townRank[static_cast<size_t>(m_town)] >= kCouncillorRank) {
        uint16_t session = kNoEvent;
        bool inMask = false;
        state.events.FindCouncilSessionToday(session, inMask, static_cast<uint8_t>(m_town), local, world, now);
        if (session != kNoEvent) return true;
    }
    if (!IsLeagueSeat()) return false;
    const bool votes = state.events.GetLocalVoteFlagToday(world, local, now);
    auto today = [now](const CEvent* e) { return e && TownHallDayStart(e->dueTick) == TownHallDayStart(now); };
    return votes && (today(state.events.FindAldermanElection()) || today(state.events.FindHanseDiet()));
}

void CTownHallMenu::UpdateButtonStates() {
    const CGameState& state = State();
    const CWorld& world = state.world;
    // Without a valid town the buttons keep their last state; the check also covers the
    // dereference below.
    if (m_town < 0 || static_cast<uint32_t>(m_town) >= world.GetTownCount()) return;
    const CTown& town = *world.GetTown(static_cast<uint32_t>(m_town));
    bool notice = false;
    if (const CTownGuard* guard = world.GetTownGuard(static_cast<uint32_t>(m_town)))
        notice = guard->GetNoticeTown() != CTownGuard::kNoNoticeTown;
    // One entry with a valid town number is enough, whichever town it names, since the notices
    // page is not limited to this town's offers.
    for (const TownRequest& r : world.townRequests) notice = notice || r.bytes[0] < world.GetTownCount();
    const uint32_t local = state.seat.localMerchant;
    const CMerchant* me = local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    m_buttons[kNotices].Enable(notice);
    for (int always : {1, 2, 3, 5}) m_buttons[static_cast<size_t>(always)].Enable(true);
    m_buttons[kCouncilRoom].Enable(MayUseCouncilRoom());
    m_buttons[kCoffers].Enable(me && town.mayor == local);
    // Elsewhere the button is left alone, because ShowsButton hides it there.
    if (IsLeagueSeat())
        m_buttons[kGovernorOffice].Enable(me && (me->HoldsGovernorOffice() || world.aldermanMerchant == local));
}

void CTownHallMenu::UpdateAmbient() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    auto once = [panel](int a) {
        panel->StartAnimation(a, false);
        panel->StopAfterLoop(a);
    };
    if (!panel->IsAnimationRunning(kHallClerkB) && Roll(kHallClerkOdds)) once(kHallClerkA);
    if (!panel->IsAnimationRunning(kHallClerkA) && Roll(kHallClerkOdds)) once(kHallClerkB);
    if (!panel->IsAnimationRunning(kHallScribeB) && Roll(kHallScribeOdds)) once(kHallScribeA);
    if (Roll(kHallClerkOdds)) {
        // The second stroke is chained behind a first one that is still running; otherwise it is
        // started at once.
        if (panel->IsAnimationRunning(kHallScribeA)) {
            panel->ChainAnimation(kHallScribeA, kHallScribeB);
            panel->StopAfterLoop(kHallScribeB);
        } else {
            once(kHallScribeB);
        }
    }
    // The bell; the time is the game clock's, which stands while the game
    // is paused.
    const uint32_t now = GetGameClock();
    if (now > m_bellTime) {
        once(kBellAnimation);
        // A draw of 16384 gives half of kBellPauseMs, so the next bell is due 10000 + 5000 = 15000
        // ms from now.
        m_bellTime = now + kBellPauseMs +
                     static_cast<uint32_t>(static_cast<double>(InterfaceRand().Next()) / 32768.0 * kBellPauseMs);
    }
}

} // namespace velmora
