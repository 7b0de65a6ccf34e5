// The tavern's sailors and its captain looking for work: the player hires a
// number of sailors for one of his ships in port, or puts the captain on one
// of his ships that has none. Each hire is one command; the sailors' page
// stays and shows the counts once the command has run, the captain's turns
// into his thanks.
#include "buildings/TavernParchment.h"

#include "2DLib/TextLayout.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "parchments/ShipCondition.h"
#include "rules/CrewCommands.h"
#include "ships/Captain.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Draws the two hiring pages and the captain's thanks, and turns clicks into hire commands. Each
// handler first refreshes the list of ships that qualify, then brings counts, limits and
// visibility into line, and only then acts on the hire button. The drawing methods read what the
// handlers left in members such as m_sailors and m_tavernCaptain. DrawShipBlock serves both hiring
// pages and the arms dealer's. The game state is only read here: a hire is queued, and the counts
// move once it has run.
constexpr int kCrewTextFont = 1;
constexpr int kCrewLeftAlign = 1;
constexpr int kCrewCentred = 3;
constexpr int kCrewLineStep = 20;
// A load is this many of a ship's capacity units.
constexpr int kCrewCapacityUnit = 200;
// The captain's skills are shown in fifths of their 0..255 range.
constexpr int kCrewSkillStep = 50;
// Used twice: as the gap between the age and the first skill icon, and as the step from one icon
// to the next.
constexpr int kCrewSkillSpacing = 50;
constexpr int kCrewIconGap = 4;
// Indexed by ship class, 0 to 3; shown as the lower number of the crew range on the sailors' page.
constexpr std::array<int, 4> kCrewClassMinimum = {5, 8, 10, 12};
// The one class whose name takes the article "del" in the captain's thanks.
constexpr int kCrewGalleon = 3;
// Stands for "no captain here", also when there is no town to ask.
constexpr uint16_t kCrewNoPerson = 0xFFFF;

// The name is a fixed-size field that may be filled to its last byte, so the length is bounded by
// the field and not left to a closing zero.
std::string CrewShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

std::string CrewNumber(int value) { return std::to_string(value); }

// Measures in the font the lines are drawn with; another font would shift the icons and numbers
// placed after a text.
int CrewTextWidth(std::string_view text) { return DefaultTextMetrics().TextWidth(kCrewTextFont, text); }

} // namespace

// Gives the number of sailors the page works with, not only the one it prints: OnHireSailors takes
// its limits from it too. Without a merchant or a town it is zero.
int CTavernParchment::ShownSailors() const {
    const CGameState& state = State();
    const CMerchant* me = LocalMerchant() < state.world.GetMerchantCount()
                              ? state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))
                              : nullptr;
    if (!me || !Town()) return 0;
    // The 0.5 rounds to the nearest whole number, so a large crowd shows as 10 plus forty times
    // m_visit: 0.5 gives 30.5, cut to 30.
    const int sailors = me->GetHireableSailors(state.world, GetTown());
    // Many sailors show as the visit's own count, fixed while it lasts.
    return sailors > kManySailors ? static_cast<int>(m_visit * 40.0f + 10.5f) : sailors;
}

// ---- The ship block -----------------------------------------------------------

void CTavernParchment::DrawShipBlock(std::vector<Line>& lines, bool sailors, int arrowsTop) const {
    // Without a ship this leaves half a sentence ending in a comma; the hiring pages add the other
    // half one line step below.
    const int left = GetX(), centre = left + GetWidth() / 2, arrows = GetY() + arrowsTop;
    const CShip* ship = ChosenShip();
    if (!ship) {
        lines.push_back({centre, arrows, kCrewCentred, std::string("No tienes barcos adecuados en el puerto"_cp) + ",", kCrewTextFont});
        return;
    }
    lines.push_back({left + kTextLeft, arrows - 50, kCrewLeftAlign, "Barco elegido:", kCrewTextFont});
    lines.push_back({centre, arrows - 20, kCrewCentred,
                     std::string(ShipClassName(ship->shipClass)) + " " + CrewShipName(*ship), kCrewTextFont});
    // Three icons evenly between the arrows, a value under each.
    const int from = centre - kShipBlockHalf, to = centre + kShipBlockHalf;
    // Icons and values share one order, goods, hull, crew; the crew must stay at index 2, which
    // the code below treats apart.
    const int icons[3] = {m_settings.goodsIcon, m_settings.hullIcon, m_settings.crewIcon};
    // Only full loads count: a capacity of 500 shows as 2.
    std::string values[3] = {CrewNumber(ship->capacity / kCrewCapacityUnit), CrewNumber(ConditionPercent(*ship)),
                             CrewNumber(ship->crew)};
    if (sailors) {
        // The clamp keeps a class outside 0 to 3 from reading beyond the table.
        const int minimum = kCrewClassMinimum[static_cast<size_t>(std::clamp<int>(ship->shipClass, 0, 3))];
        char text[48];
        // Shows the crew OnHireSailors last noted, and the ship's own count while that is still
        // negative. A crew of 7 in class 0 with room for 20 reads "7 (5 - 20)".
        std::snprintf(text, sizeof text, "%i (%i - %i)", m_sailors.lastCrew < 0 ? int(ship->crew) : m_sailors.lastCrew,
                      minimum, ship->GetMaxCrew());
        values[2] = text;
    }
    for (int i = 0; i < 3; ++i) {
        // Puts the centres at one, three and five sixths of the width: 40, 120 and 200 for a width
        // of 240.
        const int x = from + (to - from) * (2 * i + 1) / 6;
        int iw = 0, ih = 0;
        PictureSize(icons[i], 0, iw, ih);
        lines.push_back({x - iw / 2, arrows, kCrewLeftAlign, {}, kCrewTextFont, icons[i], 0});
        int vx = x;
        // The captain's icon beside the crew; the value moves clear of it.
        if (i == 2 && ship->HasCaptain(State().ships)) {
            int cw = 0, ch = 0;
            PictureSize(m_settings.captainIcon, 0, cw, ch);
            // Moving the value left by half of icon and gap keeps the pair centred under the crew
            // icon. With an icon 16 wide the shift is 10; a value 20 wide then ends at x and the
            // captain's icon runs from x + 4 to x + 20.
            vx -= (cw + kCrewIconGap) / 2;
            lines.push_back({vx + CrewTextWidth(values[i]) / 2 + kCrewIconGap, arrows + ih + 2, kCrewLeftAlign, {},
                             kCrewTextFont, m_settings.captainIcon, 0});
        }
        lines.push_back({vx, arrows + ih + 2, kCrewCentred, values[i], kCrewTextFont});
    }
}

// ---- The sailors ---------------------------------------------------------------

void CTavernParchment::DrawSailorsPage(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kCrewCentred, std::string(Info(kSailorsPage).caption), -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, centre = GetX() + GetWidth() / 2;
    lines.push_back({left, middle - 30, kCrewLeftAlign, "Hay " + CrewNumber(ShownSailors()) + " marineros en la taberna.",
                     kCrewTextFont});
    if (m_shipList.empty()) {
        // The block opens the sentence about the missing ship and the next line completes it. The
        // question and the field labels are left out, as OnHireSailors hides the fields in this
        // case.
        DrawShipBlock(lines, true);
        lines.push_back({centre, GetY() + kShipArrowsTop + kCrewLineStep, kCrewCentred,
                         "debes tener uno fondeado para poder contratar marineros.", kCrewTextFont});
        return;
    }
    lines.push_back({left, middle - 10, kCrewLeftAlign, std::string("¿A cuántos quieres contratar?"_cp), kCrewTextFont});
    // Labels take their place from the fields, so they follow if the fields are moved.
    lines.push_back({m_remaining.GetX() + m_remaining.GetWidth() / 2, m_remaining.GetY() - kCrewLineStep, kCrewCentred,
                     "taberna", kCrewTextFont});
    lines.push_back({m_amount.GetX() + m_amount.GetWidth() / 2, m_amount.GetY() - kCrewLineStep, kCrewCentred, "Barco",
                     kCrewTextFont});
    DrawShipBlock(lines, true);
}

void CTavernParchment::OnHireSailors() {
    int requested = GetRequested();
    // The count left over as the previous pass wrote it, read back from the field's text; an empty
    // text gives 0.
    const int shown = std::atoi(m_remaining.GetText().c_str());
    const bool hadShips = !m_shipList.empty();
    const bool countChanged = RefreshShipList(kIdleShips);
    const int available = ShownSailors();
    if (available < requested) {
        // Fewer sailors remain than were asked for, so the field's limit and value come down
        // before anything is reckoned from them.
        m_amount.m_maximum = std::max(available, 0);
        if (m_amount.m_value > m_amount.m_maximum || requested > m_amount.m_maximum) m_amount.SetValue(m_amount.m_maximum);
        requested = GetRequested();
    }
    if (countChanged) Repaint();
    (void)hadShips;
    if (m_shipPrev.WasClicked()) StepShip(false);
    if (m_shipNext.WasClicked()) StepShip(true);
    const CShip* ship = ChosenShip();
    const int crew = ship ? ship->crew : -1;
    if (crew != m_sailors.lastCrew) {
        // With no ship this is -1, so losing or gaining the ship also counts as a change and
        // repaints the block.
        m_sailors.lastCrew = crew;
        RepaintShipBlock();
    }
    // The band holds the tavern's count too: it is repainted when that
    // changes, even when the count left over stays the same (a hire of all
    // that was asked leaves it so).
    if (available - requested != shown || available != m_sailors.shownSailors) {
        // Say 20 sailors with 5 asked leave 15. After the hire there are 15 with none asked, again
        // leaving 15; only the remembered total shows that the text is out of date.
        m_sailors.shownSailors = available;
        RepaintPart(0, GetHeight() / 2 - 50, GetWidth(), GetHeight() / 2 + 50);
    }
    m_amountLess.Enable(requested != 0);

    const bool ships = !m_shipList.empty();
    if (ships) {
        // Repainting is tied to the change of state, so passes with the controls already shown
        // don't redraw the whole window.
        if (!m_sailors.controlsShown) {
            for (CDrawable* c : {static_cast<CDrawable*>(&m_action), static_cast<CDrawable*>(&m_amountLess),
                                 static_cast<CDrawable*>(&m_amountMore), static_cast<CDrawable*>(&m_remaining),
                                 static_cast<CDrawable*>(&m_amount)})
                c->SetVisible(true);
            m_sailors.controlsShown = true;
            Repaint();
        }
        ShowShipArrows(true);
    } else {
        for (CDrawable* c : {static_cast<CDrawable*>(&m_action), static_cast<CDrawable*>(&m_amountLess),
                             static_cast<CDrawable*>(&m_amountMore), static_cast<CDrawable*>(&m_remaining),
                             static_cast<CDrawable*>(&m_amount)})
            c->SetVisible(false);
        ShowShipArrows(false);
        if (m_sailors.controlsShown) Repaint();
        m_sailors.controlsShown = false;
    }

    // Starts from the field's present limit, which stands when no sailor is available; otherwise
    // it is reckoned anew below.
    int maximum = m_amount.m_maximum;
    if (available < 1) {
        for (CDrawable* c : {static_cast<CDrawable*>(&m_amountLess), static_cast<CDrawable*>(&m_amountMore),
                             static_cast<CDrawable*>(&m_amount), static_cast<CDrawable*>(&m_action)})
            c->Enable(false);
    } else {
        m_amount.Enable(true);
        m_amountMore.Enable(true);
        m_action.Enable(true);
        maximum = available;
        // No more than the ship has room for: its room is reckoned on a
        // copy, the game's record is only read.
        if (ship) {
            CShip copy = *ship;
            // A ship without room gives a limit of zero, not a negative one. With 30 sailors and
            // room for 12, the limit is 12.
            maximum = std::min(maximum, std::max(copy.GetHireableCrew(), 0));
        }
        maximum = std::min(maximum, kMostSailors);
        // The new limit is set before the value, and the request is cut to it, so the field
        // doesn't hold more than can be hired.
        m_amount.m_maximum = maximum;
        if (requested > maximum) requested = maximum;
        m_amount.SetValue(requested);
    }
    m_amountMore.Enable(shown != 0);
    // At the limit there is nothing to add: with 12 asked and a limit of 12 the button goes off.
    if (maximum == requested) m_amountMore.Enable(false);
    else if (available > 0) m_amountMore.Enable(true);
    m_action.Enable(requested != 0);

    if (m_amountLess.WasClicked()) {
        requested = std::max(requested - 1, 0);
        m_amount.SetValue(requested);
    } else if (m_amountMore.WasClicked()) {
        requested = std::min(requested + 1, maximum);
        m_amount.SetValue(requested);
    }
    // Written last, after the clicks have changed the request; the next pass reads this text back
    // to see whether the band needs repainting.
    m_remaining.SetText(CrewNumber(available - requested));

    if (m_action.WasClicked() && ship) {
        // The amount goes into the command before the field is set back to 0. The ship's crew
        // changes only when the command has run, and a later pass then picks it up.
        Queue(cmd::HireSailors{m_chosenShip, GetRequested()});
        Repaint();
        m_amount.SetValue(0);
    }
}

// ---- The captain ---------------------------------------------------------------

void CTavernParchment::DrawCaptainOffer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kCrewCentred, std::string(Info(kCaptainPage).caption), -1});
    const CGameState& state = State();
    // The index is checked against the number of persons first. Without a person the offer is left
    // out, but the ship block is still drawn.
    const CCaptain* person = m_tavernCaptain < static_cast<int>(state.ships.PersonCount())
                                 ? state.ships.GetPerson(static_cast<uint16_t>(m_tavernCaptain))
                                 : nullptr;
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, centre = GetX() + GetWidth() / 2;
    if (person) {
        lines.push_back({left, middle - 30, kCrewLeftAlign,
                         std::string("Capitán "_cp) + std::string(state.names.GetFirstName(person->firstName)) + " " +
                             std::string(state.names.GetFamilyName(person->familyName)) + " " +
                             ": te ofrece sus servicios.",
                         kCrewTextFont});
        const std::string ageLabel = "Edad:";
        // Whole years only; a started year is dropped.
        const int age = static_cast<int>((state.world.tick - person->birthTick) / kTicksPerYear);
        const std::string ageText = CrewNumber(age);
        const int ageX = left + CrewTextWidth(ageLabel) + 5;
        lines.push_back({left, middle - 10, kCrewLeftAlign, ageLabel, kCrewTextFont});
        lines.push_back({ageX, middle - 10, kCrewLeftAlign, ageText, kCrewTextFont});
        // The icons in their order: the second skill, the first, the third.
        const int skillOf[3] = {person->skills[1], person->skills[0], person->skills[2]};
        int x = ageX + CrewTextWidth(ageText) + kCrewSkillSpacing;
        for (int i = 0; i < 3; ++i) {
            int iw = 0, ih = 0;
            PictureSize(m_settings.skillsIcon, i, iw, ih);
            lines.push_back({x, middle - 10, kCrewLeftAlign, {}, kCrewTextFont, m_settings.skillsIcon, i});
            // Whole steps of 50: a skill of 149 shows as 2, and 250 to 255 show as 5.
            lines.push_back({x + iw + kCrewIconGap, middle - 10, kCrewLeftAlign, CrewNumber(skillOf[i] / kCrewSkillStep),
                             kCrewTextFont});
            x += kCrewSkillSpacing;
        }
        // The sentence is drawn in three pieces with the coin picture in the middle, each placed
        // by the measured width of what stands before it. The closing space keeps the coin off the
        // number.
        const std::string asks = "Te pide " + CrewNumber(person->wage) + " ";
        lines.push_back({left, middle + 10, kCrewLeftAlign, asks, kCrewTextFont});
        int mw = 0, mh = 0;
        PictureSize(kMoneyIcon, 0, mw, mh);
        const int moneyX = left + CrewTextWidth(asks);
        lines.push_back({moneyX, middle + 10, kCrewLeftAlign, {}, kCrewTextFont, kMoneyIcon, 0});
        lines.push_back({moneyX + mw, middle + 10, kCrewLeftAlign, " como sueldo diario.", kCrewTextFont});
    }
    DrawShipBlock(lines, false);
    if (m_shipList.empty())
        lines.push_back({centre, GetY() + kShipArrowsTop + kCrewLineStep, kCrewCentred,
                         std::string("no tienes un barco que reúna las condiciones anclado en éste puerto."_cp), kCrewTextFont});
}

void CTavernParchment::OnHireCaptain() {
    // The list holds ships without a captain, so a ship drops out of it once it has been given
    // one.
    const bool countChanged = RefreshShipList(kShipsWithoutCaptain);
    const CTown* town = Town();
    const uint16_t captain =
        town ? town->FindTavernCaptain(State().ships, static_cast<uint16_t>(LocalMerchant())) : kCrewNoPerson;
    // A captain who left the tavern makes the page stop reacting.
    if (captain == kCrewNoPerson || captain >= State().ships.PersonCount()) return;
    if (captain != m_tavernCaptain) {
        // The page must name the captain whom a click would hire, so a change of person is taken
        // over and repainted before the button is read.
        m_tavernCaptain = captain;
        Repaint();
    }
    if (countChanged) Repaint();
    if (!m_shipList.empty()) {
        // Asked before the button is made visible, since afterwards the change could no longer be
        // seen.
        if (!m_action.IsVisible()) Repaint();
        m_action.SetVisible(true);
        ShowShipArrows(true);
    } else {
        m_action.SetVisible(false);
        ShowShipArrows(false);
    }
    if (m_shipPrev.WasClicked()) StepShip(false);
    if (m_shipNext.WasClicked()) StepShip(true);
    const CShip* ship = ChosenShip();
    if (m_action.WasClicked() && ship) {
        Queue(cmd::HireCaptain{static_cast<uint16_t>(captain), m_chosenShip, static_cast<int32_t>(GetTown())});
        Repaint();
        // Name and class are copied for the thanks, which are drawn later, when this ship has its
        // captain and no longer fits the list the choice is made from.
        m_replyName = CrewShipName(*ship);
        m_replyClass = ship->shipClass;
        m_page = kCaptainReply;
        // The thanks offer nothing more to choose, so the button, the arrows and the menu's page
        // buttons all go.
        m_action.SetVisible(false);
        ShowShipArrows(false);
        if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
    }
}

void CTavernParchment::DrawCaptainHired(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kCrewCentred, std::string(Info(kCaptainPage).caption), -1});
    const CGameState& state = State();
    // Looks the captain up again by the index kept from the offer, while the ship comes from the
    // copies made at the click. If the person isn't found, only the caption is drawn.
    const CCaptain* person = m_tavernCaptain < static_cast<int>(state.ships.PersonCount())
                                 ? state.ships.GetPerson(static_cast<uint16_t>(m_tavernCaptain))
                                 : nullptr;
    if (!person) return;
    const int middle = GetY() + GetHeight() / 2, centre = GetX() + GetWidth() / 2;
    lines.push_back({centre, middle, kCrewCentred,
                     std::string("El capitán "_cp) + std::string(state.names.GetFirstName(person->firstName)) + " " +
                         std::string(state.names.GetFamilyName(person->familyName)) + " te da las gracias",
                     kCrewTextFont});
    // Spanish joins "de" and "el" into "del" before a masculine noun; the other classes take "de
    // la".
    const std::string article = m_replyClass == kCrewGalleon ? "del" : "de la";
    lines.push_back({centre, middle + kCrewLineStep, kCrewCentred,
                     "y sube a bordo " + article + " " + std::string(ShipClassName(m_replyClass)) + " " + m_replyName + ".",
                     kCrewTextFont});
}

} // namespace velmora
