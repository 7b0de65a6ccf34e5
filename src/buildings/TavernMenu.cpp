/*
 * Decides who sits in the tavern for the local player and turns a choice of person into a queued
 * command. Each frame UpdateOwnState notes the selected page, rebuilds the list of persons from
 * the game state and lays out their buttons; choosing a page then queues the release of the
 * previous person and the reservation of the new one. The back room hangs on one held letter,
 * m_letter, which the search methods move along the player's letter chain. The town must be set
 * before the persons are worked out, and between SlideOut and the next SlideIn or OnOpened the
 * list is left alone.
 */
#include "buildings/TavernMenu.h"
#include "common/InterfaceTexts.h"

#include "ui/Session.h"
#include "buildings/BuildingParchment.h"
#include "common/Cp1252.h"
#include "rules/MissionLetters.h"
#include "rules/Tavern.h"
#include "rules/TavernCommands.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"

#include <string_view>

namespace velmora {

namespace {

// GetCaption indexes this table by button number, so it needs one text per person.
static_assert(kTavernPersonTexts.size() == CTavernMenu::kPersons);
constexpr std::array<int, 5> kTavernOpeningScenes = {0, 1, 2, 6, 10};
// The supply contact's names sit in bytes 2 and 3 of the contract.
constexpr size_t kContactFamilyByte = 3;
// The leaving command's value.
constexpr int32_t kTavernLeaveValue = -1;

// A mission's variables; the queue hands them out only from its writable
// side, the menu only reads them.
const std::vector<int32_t>* TavernMissionVariables(uint16_t event) {
    return TheSession().State().events.MissionVariables(event);
}

// The pool lookup decides presence: an index for which it has no person, as when no captain or
// pirate was found, counts as nobody there.
bool TavernPersonIsInPool(const CGameState& state, uint16_t person) { return state.ships.GetPerson(person) != nullptr; }

} // namespace

CTavernMenu::CTavernMenu() : CBuildingMenu(kPersons, true, true) {}

std::string CTavernMenu::GetTitle() const { return std::string(State().names.GetTavernName(static_cast<uint32_t>(m_town))); }

std::string CTavernMenu::GetCaption(int button) const {
    return button >= 0 && button < kPersons ? std::string(kTavernPersonTexts[static_cast<size_t>(button)]) : std::string();
}

uint32_t CTavernMenu::LocalMerchant() const { return State().seat.localMerchant; }

void CTavernMenu::StartOpeningAnimations() {
    for (int a : kTavernOpeningScenes) FindWindow<CInteriorPanel>()->StartAnimation(a, false);
}

void CTavernMenu::ToggleSelf(Opener opener) {
    // The town comes first because the rules in UpdatePersonButtons read m_town. A menu that is
    // rolling up skips the recount here; OnOpened makes up for it if the menu unrolls again.
    m_town = CurrentTown();
    if (GetSlideState() != kClosing) UpdatePersonButtons();
    CBuildingMenu::ToggleSelf(opener);
}

void CTavernMenu::SlideIn() {
    CBuildingMenu::SlideIn();
    m_closing = false;
}

void CTavernMenu::OnOpened() {
    if (m_closing) {
        m_closing = false;
        UpdatePersonButtons();
        // The column's start depends on m_presentCount, so the buttons are placed again after the
        // recount.
        PlaceButtons();
    }
    CBuildingMenu::OnOpened();
}

void CTavernMenu::SlideOut() {
    CBuildingMenu::SlideOut();
    // Leaving is queued under the local player's own number with the leave page. From here
    // m_closing keeps UpdateOwnState from looking at the persons.
    QueuePersonCommand(kTavernLeaveValue, static_cast<int32_t>(LocalMerchant()), kLeavePage);
    m_closing = true;
}

void CTavernMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // The column starts above the middle by half the number of persons, rounded down: with 5
    // present it moves up by 2 heading heights. The step is a button and a quarter, so 40 high
    // gives 50.
    PlaceColumn(GetOrigin().y + GetHeight() / 2 - m_headingHeight * (m_presentCount / 2), h + h / 4);
}

// ---- Who is there ----

void CTavernMenu::UpdatePersonButtons(int keep) {
    // The list is built from nothing on each call, so a person whose rule no longer holds drops
    // out unless he is the one to keep. A keep of -1 marks nobody.
    m_present.fill(false);
    if (keep >= 0 && keep < kPersons) m_present[static_cast<size_t>(keep)] = true;
    const CGameState& state = State();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    const uint32_t local = LocalMerchant();
    // A local number outside the merchant list gives no merchant, and then none of the rules below
    // is asked.
    const CMerchant* me = local < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(local))
                                                                  : nullptr;
    if (town && me) {
        const auto player = static_cast<uint16_t>(local);
        if (HasSupplyContractFor(state, *town, player)) {
            m_present[kContact] = true;
            SupplyContract contract{};
            GetSupplyContract(state, *town, player, contract);
            const std::string name(state.names.GetFamilyName(contract[kContactFamilyByte]));
            // Both the plain and the checked caption take the name, so the button reads the same
            // when it is chosen.
            m_buttons[kContact].SetText(name);
            m_buttons[kContact].SetCheckText(name);
        } else if (HasTraderOffer(*town, player)) {
            // The contact and the trader never sit at one table.
            m_present[kTrader] = true;
        }
        if (me->GetHireableSailors(state.world, m_town) > 0) m_present[kSailors] = true;
        if (TavernPersonIsInPool(state, town->FindTavernCaptain(state.ships, player))) m_present[kCaptain] = true;
        if (town->informantTown < kInformantLimit) m_present[kInformant] = true;
        if (IsTravellerAvailable(*town, player)) m_present[kTraveller] = true;
        if (HasArmsDealer(*town, player)) m_present[kArmsDealer] = true;
        if (IsThiefAvailable(state, *town, player)) m_present[kThief] = true;
        if (TavernPersonIsInPool(state, town->FindTavernPirate(state.ships, player))) m_present[kPirate] = true;
    }
    // The back room: the letter offered stays while it is still open to the
    // player; else the talk about it ends and the next one is looked for.
    if (m_letter != kNoLetter) {
        // The search starts at the held letter itself, so getting the same index back proves it is
        // still a tavern mission of this town. Another index means it is not, even if a later
        // letter would do.
        const bool open = town && state.letters.FindTavernMission(m_letter, static_cast<uint8_t>(m_town)) == m_letter &&
                          IsLetterForPlayer(m_letter);
        if (open) {
            m_present[kBackRoom] = true;
        } else {
            // LeavePerson comes back through the menu's ClearAndRefresh, which already drops the
            // letter. The lines below also cover the case where the window shows another page or
            // there is no window.
            if (m_parchment && m_parchment->GetPage() == kBackRoom) m_parchment->LeavePerson();
            m_buttons[kBackRoom].SetChecked(false);
            m_present[kBackRoom] = false;
            m_letter = kNoLetter;
            if (m_selected == kBackRoom) m_selected = kNoPage;
        }
    }
    if (m_letter == kNoLetter && town) {
        // This also runs right after a held letter was given up, so the back room can stay
        // occupied by another letter within the same call.
        m_letter = FindLetterForPlayer(FirstLetterOfPlayer());
        if (m_letter != kNoLetter) m_present[kBackRoom] = true;
    }
    m_presentCount = 0;
    for (bool p : m_present) m_presentCount += p ? 1 : 0;
}

void CTavernMenu::LayOutPresent() {
    PlaceButtons();
    // Positions are kept up to date in any slide state, but visibility is only touched once the
    // menu stands fully open.
    if (GetSlideState() != kOpen) return;
    for (int i = 0; i < kPersons; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        b.SetVisible(m_present[static_cast<size_t>(i)]);
        b.Enable(m_present[static_cast<size_t>(i)]);
    }
}

void CTavernMenu::UpdateOwnState() {
    // OnPageChosen needs the page from before the choice to know whom to release, so it is noted
    // here even while the menu is closing.
    m_pageBefore = m_selected;
    if (m_closing) return;
    // A chosen person stays at the table while the talk lasts; the sailors
    // and the informant go as soon as there is nothing more to have.
    const bool keepChosen = m_selected < kPersons && m_selected != kSailors && m_selected != kInformant;
    const int before = m_presentCount;
    UpdatePersonButtons(keepChosen ? m_selected : -1);
    LayOutPresent();
    if (m_presentCount != before) InvalidateArea();
}

void CTavernMenu::VeilPicture(int button) {
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->SetCoverOffset(kVeilLine);
    CBuildingMenu::VeilPicture(button);
}

void CTavernMenu::OnPageChosen(int button) {
    CBuildingMenu::OnPageChosen(button);
    // The release is queued ahead of the reservation. When no person was chosen before, there is
    // nobody to let go.
    if (m_pageBefore < kPersons) ReleasePerson(m_pageBefore);
    ReservePerson();
}

void CTavernMenu::ClearPageButtons() {
    CBuildingMenu::ClearPageButtons();
    // With no letter held, the next recount starts its search from the player's first letter
    // again.
    m_letter = kNoLetter;
}

void CTavernMenu::ClearAndRefresh() {
    ClearPageButtons();
    m_pictureClear = true;
}

// ---- The back room's letters ----

uint16_t CTavernMenu::FirstLetterOfPlayer() const {
    const CGameState& state = State();
    const uint32_t local = LocalMerchant();
    const CMerchant* me = local < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(local))
                                                                  : nullptr;
    // Without a merchant the chain has no head, and the searches given kNoLetter find nothing.
    return me ? me->letterHead : kNoLetter;
}

// Follows the letter to its mission event, from there to the mission's variables, and reads the
// variable that names who took the mission up. A break anywhere along that path makes the letter
// unavailable.
bool CTavernMenu::IsLetterForPlayer(uint16_t letter) const {
    const CGameState& state = State();
    const CLetter* l = state.letters.GetLetter(letter);
    if (!l || l->type != BRIEFSINN_MISSION_KNEIPENTYP || l->key != static_cast<uint8_t>(m_town)) return false;
    const uint16_t eventIndex = l->HeaderU16(mission::kHeadEvent);
    const CEvent* ev = state.events.GetEvent(eventIndex);
    if (!ev || ev->type != EREIGNIS_MISSION) return false;
    const std::vector<int32_t>* vars = TavernMissionVariables(eventIndex);
    // The contact's slot is the letter's recipient variable (its answer
    // variable holds the answers still open, not a merchant).
    const uint8_t slot = l->HeaderU8(mission::kHeadRecipient);
    if (!vars || slot >= vars->size()) return false;
    // With 8 merchants and the local player number 2, a holder of -1 or 8 leaves the letter open,
    // 2 is the player's own, and 3 means somebody else has it.
    const int32_t holder = (*vars)[slot];
    // Open when nobody took it up, or the player himself did.
    return holder < 0 || static_cast<uint32_t>(holder) >= state.world.GetMerchantCount() ||
           static_cast<uint32_t>(holder) == LocalMerchant();
}

uint16_t CTavernMenu::FindLetterForPlayer(uint16_t start) const {
    const CLetterPool& pool = State().letters;
    const uint32_t capacity = pool.Capacity();
    uint16_t at = start;
    for (uint32_t steps = 0; steps <= capacity && at < capacity; ++steps) {
        // The pool skips ahead to the next tavern mission of the town; whether this player may
        // have it is tested here. A rejected letter passes the search on to its link.
        const uint16_t found = pool.FindTavernMission(at, static_cast<uint8_t>(m_town));
        const CLetter* l = pool.GetLetter(found);
        if (!l) return kNoLetter;
        if (IsLetterForPlayer(found)) return found;
        at = l->next;
    }
    return kNoLetter;
}

// If letters A, B and C qualify and C is held, the search past C finds nothing and starts again at
// A. If only A qualifies it comes back to A, which is reported as no next letter.
uint16_t CTavernMenu::FindNextLetter() const {
    if (m_letter == kNoLetter) return FindLetterForPlayer(FirstLetterOfPlayer());
    const CLetter* current = State().letters.GetLetter(m_letter);
    uint16_t next = current ? FindLetterForPlayer(current->next) : kNoLetter;
    if (next == kNoLetter) next = FindLetterForPlayer(FirstLetterOfPlayer());
    return next == m_letter ? kNoLetter : next;
}

void CTavernMenu::SelectNextLetter() {
    const uint16_t next = FindNextLetter();
    if (next == kNoLetter) return;
    // The release must run while the old letter is still held, because its value is packed from
    // that letter, and it clears m_letter for the back room. Therefore the new letter is set
    // afterwards, and before SetPage and the reservation, which both read it.
    ReleasePerson(m_selected);
    m_letter = next;
    if (m_parchment && m_selected < kPersons) m_parchment->SetPage(m_selected);
    ReservePerson();
}

CLetter CTavernMenu::GetSelectedLetter() const {
    const CLetter* l = State().letters.GetLetter(m_letter);
    return l ? *l : CLetter{};
}

// ---- Reserving and letting go ----

int32_t CTavernMenu::PersonValue(int page) const {
    const CGameState& state = State();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    const auto player = static_cast<uint16_t>(LocalMerchant());
    // The draw travels in the command; it comes from the screens' own
    // generator so the session's sequence is the same on every machine.
    const int32_t r = InterfaceRand().Next();
    switch (page) {
    // The draw fills the upper half and the person's index the lower: draw 3 and captain 12 give
    // 196620. Without a town the lower half is 0xFFFF.
    case kCaptain: return (r << 16) + (town ? town->FindTavernCaptain(state.ships, player) : 0xFFFF);
    case kArmsDealer:
    case kThief: return r;
    case kPirate: return (r << 16) + (town ? town->FindTavernPirate(state.ships, player) : 0xFFFF);
    case kBackRoom: {
        const CLetter* l = state.letters.GetLetter(m_letter);
        // The mission's event sits in the low 16 bits and the recipient variable above them: event
        // 5 and variable 2 give 131077. A letter that is gone gives 0.
        return l ? static_cast<int32_t>(l->HeaderU16(mission::kHeadEvent) | (uint32_t{l->HeaderU8(mission::kHeadRecipient)} << 16)) : 0;
    }
    default: return 0;
    }
}

void CTavernMenu::QueuePersonCommand(int32_t value, int32_t merchant, int32_t page) const {
    TheSession().QueueCommand(cmd::TavernPersonDone{value, merchant, m_town, page});
}

void CTavernMenu::ReleasePerson(int page) {
    // The merchant count is one past the last valid number and so stands for nobody: with 8
    // merchants, 0 to 7 are real and 8 lets the person go. The value is worked out before the
    // letter is dropped.
    QueuePersonCommand(PersonValue(page), State().world.GetMerchantCount(), page);
    if (page == kBackRoom) m_letter = kNoLetter;
}

void CTavernMenu::ReservePerson() {
    QueuePersonCommand(PersonValue(m_selected), static_cast<int32_t>(LocalMerchant()), m_selected);
}

// ---- The tavern's life while the player sits there ----

void CTavernMenu::UpdateAmbient() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    // Starts a scene and has it stop by itself after its loop, so nothing needs to end it later.
    auto once = [panel](int a) {
        panel->StartAnimation(a, false);
        panel->StopAfterLoop(a);
    };
    if (Roll(0.99)) once(7);
    if (Roll(0.99)) once(8);
    // Scenes 12 and 9 take turns. While 12 runs, 9 is chained behind it instead of being started
    // beside it, and 12 is not started while 9 runs.
    if (panel->IsAnimationRunning(12)) {
        if (Roll(0.99)) {
            panel->ChainAnimation(12, 9);
            panel->StopAfterLoop(9);
        }
    } else if (Roll(0.999)) {
        once(9);
    }
    if (!panel->IsAnimationRunning(9) && Roll(0.99)) once(12);
    // Chained both ways, 10 and 11 keep handing over to each other; the test keeps the chain from
    // being set again while 11 is showing.
    if (!panel->IsAnimationRunning(11) && Roll(0.995)) {
        panel->ChainAnimation(10, 11);
        panel->ChainAnimation(11, 10);
    }
    // Scenes 3, 4, 5 and 13 form a group: 13 waits until the other three are idle, and 3 leads to
    // 4, which can lead to 5. As 5 stops after its loop, the group becomes free again.
    if (!panel->IsAnimationRunning(3) && !panel->IsAnimationRunning(5) && !panel->IsAnimationRunning(4) && Roll(0.99)) {
        panel->StartAnimation(13, true);
        panel->StopAfterLoop(13);
    }
    if (!panel->IsAnimationRunning(4) && !panel->IsAnimationRunning(13) && !panel->IsAnimationRunning(5) &&
        Roll(0.99)) {
        panel->StartAnimation(3, false);
        panel->ChainAnimation(3, 4);
    }
    if (panel->IsAnimationRunning(4) && Roll(0.9)) {
        panel->ChainAnimation(4, 5);
        panel->StopAfterLoop(5);
    }
}

} // namespace velmora
