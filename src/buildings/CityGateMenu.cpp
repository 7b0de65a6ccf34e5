/*
 * Decides which of the gate's eight buttons show, which of them can be pressed and which line
 * stands under the title. The siege or peace column is worked out first into m_shown and
 * m_shownCount, which placing and visibility then use. Enabling is judged separately, from the
 * player's standing and from what the town's guard has to offer. Everything is read from the game
 * state again on each update, so an open menu follows a siege that begins or ends.
 */
#include "buildings/CityGateMenu.h"

#include "battles/TownGuard.h"
#include "buildings/BuildingParchment.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "rules/AldermanTasks.h"
#include "sim/GameState.h"
#include "world/Town.h"

#include <string_view>

namespace velmora {

namespace {

// GetCaption() indexes this table by button number, so its order must follow the page constants
// from kPresents to kRansom.
constexpr std::array<std::string_view, CCityGateMenu::kPages> kCityGateCaptions = {
    "Presentes",        "Venta de mercancías"_cp, "Contratos de entrega", "Préstamo"_cp,
    "Ruta terrestre",   "Atacar",                 "Rendirse",             "Comprar libertad"};
// The two towns of a land-route task.
constexpr size_t kTaskTownA = 16, kTaskTownB = 17;
constexpr uint8_t kTaskUnderWay = 1;
constexpr uint32_t kCityGateInk = 0xFF000000;

} // namespace

// The tests run from the strongest reason to the weakest. A siege hides the emissary, so it is
// answered first and always yields a line, chosen by army and by whether the player is mayor. In
// peace the home town is asked before the rank.
std::string CCityGateMenu::StatusText(const Standing& s) {
    if (s.siege) {
        if (s.prince)
            return std::string(s.mayor ? "\\f1_La ciudad está siendo asediada por los ejércitos del Príncipe."_cp
                                       : "\\f1_¡El oficial a cargo del ejército del Príncipe sólo hablará con el alcalde de esta ciudad!"_cp);
        return std::string(s.mayor ? "\\f1_La ciudad está siendo asediada por hordas de bárbaros."_cp
                                   : "\\f1_El jefe de los bárbaros solo hablará con el alcalde de esta ciudad."_cp);
    }
    if (!s.heard) return std::string("\\f1_Solo puedes dirigirte al emisario del Príncipe en tu ciudad de origen."_cp);
    if (s.homeRank < kCouncillorRank)
        return std::string(
            "\\f1_Debes ser consejero antes de que yo, el emisario del Príncipe, me digne a hablar contigo."_cp);
    return {};
}

CCityGateMenu::CCityGateMenu() : CBuildingMenu(kPages, true, true) {}

std::string CCityGateMenu::GetCaption(int button) const {
    return button >= 0 && button < kPages ? std::string(kCityGateCaptions[static_cast<size_t>(button)]) : std::string();
}

bool CCityGateMenu::PrepareOpen() {
    // Until the rules say otherwise, the whole column counts.
    m_shownCount = kPages;
    return CBuildingMenu::PrepareOpen();
}

bool CCityGateMenu::IsSiegeMode() const {
    const CTownGuard* guard = State().world.GetTownGuard(static_cast<uint32_t>(m_town));
    // Only the first leave counter is asked here, while enabling the siege buttons also needs the
    // second at zero. An order given in the window keeps the siege column up after the siege test
    // itself has turned false.
    const bool besieged = guard && guard->IsSiegeActive() && guard->GetArmyLeaveCounter(0) == 0;
    return besieged || (m_parchment && m_parchment->IsOrderGiven());
}

CCityGateMenu::Standing CCityGateMenu::GetStanding() const {
    const CGameState& state = State();
    const CWorld& world = state.world;
    Standing s;
    s.siege = IsSiegeMode();
    const CTownGuard* guard = world.GetTownGuard(static_cast<uint32_t>(m_town));
    s.prince = guard && guard->IsPrinceArmy();
    const uint32_t local = state.seat.localMerchant;
    const CMerchant* me = local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    const CTown* town = world.GetTown(static_cast<uint32_t>(m_town));
    s.mayor = me && town && town->mayor == local;
    s.heard = me && (me->homeTown == static_cast<uint32_t>(m_town) || s.mayor);
    s.homeRank = me ? me->GetHomeTownLevel() : 0;
    return s;
}

bool CCityGateMenu::HoldsLandRouteTask() const {
    const CGameState& state = State();
    const CEvent* task = state.events.GetEvent(state.events.FindAldermanTask(state.world, state.seat.localMerchant));
    // The task must be a land route that is already under way; one that is offered or finished
    // does not bring up the button. Either end of the route will do as the town.
    if (!task || task->U8At(task::kKind) != task::kLandRoute || task->U8At(task::kStarted) != kTaskUnderWay) return false;
    const auto town = static_cast<uint8_t>(m_town);
    return task->U8At(kTaskTownA) == town || task->U8At(kTaskTownB) == town;
}

void CCityGateMenu::UpdateSiegeButtons() {
    const bool siege = IsSiegeMode();
    // A siege shows buttons 5 to 7. Peace shows 0 to 3, and 4 only with a matching task, so the
    // count comes to 3, 4 or 5.
    for (int i = 0; i < kPages; ++i)
        m_shown[static_cast<size_t>(i)] = siege ? i >= kAttack : i <= kLoan || (i == kLandRoute && HoldsLandRouteTask());
    m_shownCount = 0;
    for (bool b : m_shown) m_shownCount += b ? 1 : 0;
}

void CCityGateMenu::UpdateButtonStates() {
    const CGameState& state = State();
    const CWorld& world = state.world;
    // The town is dereferenced without a null test below, so an index outside the world's towns
    // has to leave here.
    if (m_town < 0 || static_cast<uint32_t>(m_town) >= world.GetTownCount()) return;
    const CTown& town = *world.GetTown(static_cast<uint32_t>(m_town));
    const CTownGuard* guard = world.GetTownGuard(static_cast<uint32_t>(m_town));
    const Standing s = GetStanding();
    const uint32_t local = state.seat.localMerchant;
    const bool atHome = local < world.GetMerchantCount() && world.GetMerchant(static_cast<uint16_t>(local))->homeTown ==
                                                               static_cast<uint32_t>(m_town);
    // The emissary hears the mayor, or a councillor in his home town.
    const bool heard = s.mayor || (atHome && s.homeRank >= kCouncillorRank);
    const auto merchant = static_cast<uint8_t>(local);
    const bool besieged = guard && guard->IsSiegeActive() && guard->GetArmyLeaveCounter(0) == 0 &&
                          guard->GetArmyLeaveCounter(1) == 0 && s.mayor;
    // The entries stand in page order. Deliveries open for a running request or when a gate can be
    // picked, a loan only when the guard has a contract for this merchant.
    const std::array<bool, kPages> enabled = {
        s.mayor,
        true,
        guard && (guard->FindRequest(merchant) != nullptr || guard->PickGate() != CTownGuard::kNoGate),
        guard && guard->NextContract(merchant, nullptr) != nullptr,
        true,
        town.GetAttackByte() != 0 && besieged,
        besieged,
        besieged};
    // The land route passes over the hearing, since its task belongs to the player whatever his
    // rank in this town.
    for (int i = 0; i < kPages; ++i)
        m_buttons[static_cast<size_t>(i)].Enable(i == kLandRoute || (heard && enabled[static_cast<size_t>(i)]));
}

void CCityGateMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // The column starts higher the more buttons it has, by whole heading heights: the integer
    // division gives 0 for three buttons and 1 for four or five.
    PlaceColumn(GetOrigin().y + GetHeight() / 2 - m_headingHeight * ((m_shownCount - 2) / 2), h + h / 4);
}

void CCityGateMenu::ToggleSelf(Opener opener) {
    // The town is set before the base class toggles, so that whatever it asks of this menu
    // concerns the current town, and is read again before the buttons are judged.
    m_town = CurrentTown();
    CBuildingMenu::ToggleSelf(opener);
    m_town = CurrentTown();
    UpdateButtonStates();
}

void CCityGateMenu::SlideIn() {
    UpdateSiegeButtons();
    CBuildingMenu::SlideIn();
    // The gate opens on the prince's mood.
    if (m_parchment && m_parchment->IsShown()) m_parchment->SetPage(kPresents);
}

void CCityGateMenu::OnOpened() {
    UpdateSiegeButtons();
    CBuildingMenu::OnOpened();
    UpdateButtonStates();
}

void CCityGateMenu::UpdateOwnState() {
    if (GetSlideState() == kClosed) return;
    UpdateButtonStates();
    // While the menu slides, only the enabling is kept up to date; the set of buttons and their
    // places change once it stands open.
    if (GetSlideState() != kOpen) return;
    const int before = m_shownCount;
    const std::array<bool, kPages> shownBefore = m_shown;
    UpdateSiegeButtons();
    PlaceButtons();
    for (int i = 0; i < kPages; ++i) m_buttons[static_cast<size_t>(i)].SetVisible(m_shown[static_cast<size_t>(i)]);
    if (m_shownCount != before || m_shown != shownBefore) InvalidateArea();
}

void CCityGateMenu::DrawStatus(Point3 menu) {
    const std::string text = StatusText(GetStanding());
    if (text.empty()) return;
    CFormattedText box;
    box.Draw(text, menu.x + kTextLeft, menu.y + kTextTop, GetWidth() - 2 * kTextLeft, 0, kCityGateInk);
}

} // namespace velmora
