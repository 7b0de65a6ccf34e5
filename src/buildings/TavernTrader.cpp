// The travelling trader: he offers a batch of a good the town has over, for
// a sum, delivered to the player's trading office here or to one of his
// ships (or its convoy) in port. The first click takes the offer; where
// there is a choice of places, a second click sends the goods to the one
// the arrows show. Then the page turns into the trader's answer.
#include "buildings/TavernParchment.h"

#include "2DLib/TextLayout.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/TavernCommands.h"
#include "rules/TavernOffers.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

constexpr int kTraderFont = 1;
constexpr int kTraderLeft = 1;
constexpr int kTraderCentred = 3;
constexpr int kTraderLineHeight = 20;
// Sizes the table in GreetingB and bounds its index, so a greeting added there needs this number
// raised too.
constexpr int kTraderGreetings = 3;
// The galleon is the one class named with "del"; the others take "de la".
constexpr int kTraderGalleonClass = 3;

// A name that fills its whole array has no terminator, so the length is bounded by the array's
// size.
std::string TraderShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

} // namespace

int CTavernParchment::FormattedEnd(std::string_view text, int y, int width, int lineHeight) {
    if (text.empty() || width <= 0) return y;
    CTextLayout layout;
    layout.BreakLines(text, width);
    for (const TextLine& line : layout.GetLines()) y += std::max(line.height, lineHeight);
    return y;
}

// Builds the greeting from the merchant's rank, first name and family name. Without a merchant it
// is empty, which FormattedEnd counts as no height. The quotation mark it opens is closed by the
// words the page adds after it.
std::string CTavernParchment::GreetingB() const {
    // One snprintf call serves all three, so each must hold three %s for title, first name and
    // family name in that order.
    static constexpr std::string_view kGreetings[kTraderGreetings] = {
        "\\f1_\"Saludos, %s %s %s.\n", "\\f1_\"Buenos días, %s %s %s.\n"_cp, "\\f1_\"Saludos,\n%s %s %s."};
    const CGameState& state = State();
    const CMerchant* me = LocalMerchant() < state.world.GetMerchantCount()
                              ? state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))
                              : nullptr;
    if (!me) return {};
    const std::string title(RankTitle(me->GetHomeTownLevel(), (me->isMale & 1) != 0));
    const std::string first(state.names.GetFirstName(me->firstNameIndex));
    const std::string family(state.names.GetFamilyName(me->familyNameIndex));
    // The clamp keeps the index within 0 to 2 whatever m_greetingB holds. The copy into a string
    // gives snprintf a terminated format.
    const std::string format(kGreetings[static_cast<size_t>(std::clamp(m_greetingB, 0, kTraderGreetings - 1))]);
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), title.c_str(), first.c_str(), family.c_str());
    return text;
}

// The town is tested first, so that a negative number is not cast and looked up as some other
// town.
bool CTavernParchment::HasOfficeHere() const {
    return GetTown() >= 0 && State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()),
                                                     static_cast<uint16_t>(GetTown())) != nullptr;
}

// ---- Opening ---------------------------------------------------------------------

void CTavernParchment::PrepareTrader() {
    // The greeting the trader, the traveller and the supply contact share is
    // drawn with the informant's for the visit.
    m_trader = TraderPage{};
    // Without a town the offer stays empty, and the page then shows the greeting alone.
    if (const CTown* town = Town()) m_trader.offer = BuildTraderOffer(State(), *town, static_cast<uint16_t>(LocalMerchant()));
}

// Brings the page back to its first step. An offer not yet taken is kept, so going away and coming
// back doesn't change it. A new one is built where there is none, as after a deal.
void CTavernParchment::EnterTraderPage() {
    m_action.SetVisible(true);
    const CTown* town = Town();
    if (!m_trader.offer && town) m_trader.offer = BuildTraderOffer(State(), *town, static_cast<uint16_t>(LocalMerchant()));
    // Must be set before the destinations are listed, since the list is made for this amount.
    m_trader.amount = m_trader.offer ? TraderOfferAmount(*m_trader.offer) : 0;
    m_trader.destinationStep = false;
    m_trader.bought = m_trader.noDestination = false;
    // DrawTraderAnswer takes a name found here as the ship that got the goods, so one left from an
    // earlier deal would give a wrong answer.
    m_replyName.clear();
    ListTraderDestinations();
}

// ---- The destinations ------------------------------------------------------------

void CTavernParchment::ListTraderDestinations() {
    // Without an offer there is nothing to carry and nowhere to take it.
    m_shipList = GetTown() < 0 || !m_trader.offer ? std::vector<uint16_t>{}
                               : velmora::ListTraderDestinations(State(), static_cast<uint16_t>(LocalMerchant()),
                                                                 static_cast<uint8_t>(GetTown()), m_trader.amount);
}

// Moves the choice round a ring of the listed ships, with the office, where there is one, between
// the last and the first. With ships 4 and 7 and an office, forward from 4 goes to 7, then the
// office, then 4 again.
void CTavernParchment::StepDestination(bool forward, int arrowsTop) {
    const bool office = HasOfficeHere();
    if (m_shipList.empty()) {
        m_officeChosen = true;
    } else if (m_officeChosen) {
        // From the office on to the first ship, or back to the last.
        m_officeChosen = false;
        m_chosenShip = forward ? m_shipList.front() : m_shipList.back();
    } else {
        // The page marks "no ship" with -1 and the ship functions with kNoShip. The value is
        // turned over here for the call and back again after it.
        const uint16_t current = m_chosenShip < 0 ? kNoShip : static_cast<uint16_t>(m_chosenShip);
        const bool atEnd = forward ? current == m_shipList.back() : current == m_shipList.front();
        // At the end of the list the office comes next if the player has one. Otherwise the step
        // is left to CycleShip.
        if (atEnd && office) {
            m_officeChosen = true;
        } else {
            const uint16_t next = CycleShip(m_shipList, current, forward);
            m_chosenShip = next == kNoShip ? -1 : next;
        }
    }
    RepaintPart(0, arrowsTop - 20, GetWidth(), GetHeight());
}

// ---- The deal ---------------------------------------------------------------------

void CTavernParchment::SendTraderDeal() {
    // Fills in a copy of the offer with buyer, town and destination, queues it and clears the
    // page's own offer. The caller has to note the ship's name for the answer itself.
    if (!m_trader.offer) return;
    CTraderOffer offer = *m_trader.offer;
    offer.buyer = static_cast<uint8_t>(LocalMerchant());
    offer.town = static_cast<uint8_t>(GetTown());
    // The ship count names no ship: the goods go to the office.
    offer.destination = m_officeChosen || m_chosenShip < 0 ? State().ships.ShipCount()
                                                           : static_cast<uint16_t>(m_chosenShip);
    Queue(cmd::TraderDeal::Of(offer));
    // Clearing it stops the same batch from being sent twice, because OnTraderDeal returns early
    // when there is no offer.
    m_trader.offer.reset();
}

// Works in two steps, told apart by destinationStep. The first click checks the cash and sends the
// goods at once if there is one place for them. With several places it shows the arrows, and a
// second click sends the goods. The page turns to the answer when the deal is decided, when the
// cash is short or when there is no place.
void CTavernParchment::OnTraderDeal() {
    const CTown* town = Town();
    const auto player = static_cast<uint16_t>(LocalMerchant());
    // The offer can be gone while the page is open, and then the talk ends before anything is
    // sent.
    if (!town || !HasTraderOffer(*town, player)) {
        LeavePerson();
        return;
    }
    // The count from before the list is renewed, so that the page is drawn again below when the
    // number of ships has changed.
    const size_t before = m_shipList.size();
    ListTraderDestinations();
    // A ship that sailed leaves the list: the page names the first one left.
    const uint16_t kept = KeepShipInList(m_shipList, m_chosenShip < 0 ? kNoShip : static_cast<uint16_t>(m_chosenShip));
    m_chosenShip = kept == kNoShip ? -1 : kept;
    if (m_shipList.size() != before) Repaint();
    const bool office = HasOfficeHere();
    // The arrows need two places to move between: two ships, or one ship and an office. A single
    // ship or the office alone leaves them off.
    const bool choice = m_shipList.size() > 1 || (m_shipList.size() == 1 && office);
    m_shipPrev.Enable(choice);
    m_shipNext.Enable(choice);
    // The arrows come before the button, so a click on the button goes by the place just stepped
    // to.
    if (m_shipPrev.WasClicked()) StepDestination(false, kShipArrowsTop);
    if (m_shipNext.WasClicked()) StepDestination(true, kShipArrowsTop);
    // The price is read from the offer below, so a page without one must stop here.
    if (!m_action.WasClicked() || !m_trader.offer) return;

    const CMerchant* me = State().world.GetMerchant(player);
    // Both sides are widened to 64 bits before they are compared. A missing merchant counts as
    // unable to pay.
    const bool affordable = me && int64_t{me->cash} >= int64_t{m_trader.offer->price};
    TraderPage& t = m_trader;
    // Fetched after the arrows and the renewed list, so it is the ship now chosen. It may be null
    // and is tested before use.
    const CShip* ship = ChosenShip();
    if (t.destinationStep) {
        // The cash is looked at again: money spent meanwhile buys nothing,
        // and the answer says so rather than that the goods were delivered.
        t.bought = affordable;
        if (affordable) {
            // The name and class are noted before the deal is sent, for the answer page to use.
            // For the office the name stays empty.
            if (!m_officeChosen && ship) {
                m_replyName = TraderShipName(*ship);
                m_replyClass = ship->shipClass;
            }
            SendTraderDeal();
        }
        t.decided = true;
    } else {
        t.bought = false;
        if (affordable) {
            // Starts from "bought, but nowhere to put it". The office and the ships below each
            // take noDestination back, so it lasts only where the player has neither.
            t.destinationStep = t.bought = t.noDestination = true;
            // With an office and no ship this stands, and the goods go there at once.
            if (office) {
                m_officeChosen = t.decided = true;
                t.noDestination = false;
            }
            // Several ships undo the office's decision, as the player must choose. An office
            // chosen above stays the first place shown.
            if (m_shipList.size() > 1) {
                t.decided = t.noDestination = false;
            } else if (m_shipList.size() == 1) {
                // One ship alone takes the goods; one ship and an office
                // leave the choice to the player.
                t.decided = !t.decided;
                t.noDestination = false;
            }
            // Reached with a single place for the goods: the office alone or one ship alone. The
            // deal goes out on this first click and the arrows are not shown.
            if (t.decided) {
                if (!m_shipList.empty() && !m_officeChosen && ship) {
                    m_replyName = TraderShipName(*ship);
                    m_replyClass = ship->shipClass;
                    const CConvoy* convoy = State().ships.GetConvoy(ship->convoy);
                    t.inConvoy = convoy && convoy->IsUsed();
                }
                SendTraderDeal();
            }
        }
        m_action.SetText(std::string("Cargar mercancías"_cp));
    }
    // Any one of the three ends the talk with an answer. Otherwise the page stays, with the arrows
    // and the button ready for the second click.
    if (t.noDestination || t.decided || !t.bought) {
        m_page = kTraderReply;
        m_action.SetVisible(false);
        ShowShipArrows(false);
        if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
    } else {
        m_action.SetVisible(true);
        m_shipPrev.SetVisible(true);
        m_shipNext.SetVisible(true);
    }
    Repaint();
}

// ---- Drawing ------------------------------------------------------------------------

void CTavernParchment::DrawTraderOffer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kTraderCentred, "Hablar con comerciante", -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, width = GetWidth() - 2 * kTextLeft;
    const std::string greeting = GreetingB();
    lines.push_back({left, middle - 30, kTraderLeft, greeting, kTraderFont, 0, 0, width, kTraderLineHeight});
    // After the deal is sent the offer is empty, so this part is skipped and nothing is read from
    // it.
    if (const std::optional<CTraderOffer>& offer = m_trader.offer) {
        const std::string good(GoodName(offer->good));
        // Both wordings take units, good and price in the same order, so the one snprintf call
        // below fits either.
        const std::string_view format =
            IsLoadGood(offer->good)
                ? "\\f1_¿Estás interesado en %i\\L %s por %i\\C?\""_cp
                : "\\f1_Tal vez te interese la siguiente oferta:\nTe daré %i\\B %s por %i\\C.\n¿Aceptas?\""_cp;
        char text[320];
        std::snprintf(text, sizeof text, format.data(), int(offer->units), good.c_str(), int(offer->price));
        lines.push_back({left, FormattedEnd(greeting, middle - 30, width, kTraderLineHeight), kTraderLeft, text,
                         kTraderFont, 0, 0, width, kTraderLineHeight});
    }
    // The question and the chosen place belong to the second step, after the first click has found
    // more than one place.
    if (!m_trader.destinationStep) return;
    const int centre = GetX() + GetWidth() / 2, arrows = GetY() + kShipArrowsTop;
    lines.push_back({left, arrows - 40, kTraderLeft, std::string("¿Dónde deseas que se lleve la mercancía?"_cp),
                     kTraderFont});
    const CShip* ship = ChosenShip();
    // Without a ship the page names the office, matching SendTraderDeal, which sends the goods
    // there when no ship is chosen.
    if (m_officeChosen || !ship) {
        lines.push_back({centre, arrows, kTraderCentred, "Oficina", kTraderFont});
        return;
    }
    const std::string kind = m_trader.inConvoy ? std::string("Convoy") : std::string(ShipClassName(ship->shipClass));
    lines.push_back({centre, arrows, kTraderCentred, kind + " " + TraderShipName(*ship), kTraderFont});
}

// Picks the answer in a fixed order: too little money, the office, a convoy, a ship, and last no
// place at all. It works from the flags and the name noted at the click, since the offer has been
// cleared by then.
void CTavernParchment::DrawTraderAnswer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kTraderCentred, "Hablar con comerciante", -1});
    const int left = GetX() + kTextLeft, centre = GetX() + GetWidth() / 2, middle = GetY() + GetHeight() / 2;
    const TraderPage& t = m_trader;
    const std::string carried = "\"Las mercancías han sido transportadas"_cp.data();
    // The goods' way on a second line: a long ship's name would run past
    // the paper on one.
    std::string where;
    if (!t.bought) {
        lines.push_back({centre, middle, kTraderCentred,
                         std::string("\"¡Primero deberías mejorar tu situación económica!\""_cp), kTraderFont});
        return;
    }
    if (m_officeChosen && t.decided) {
        where = std::string("a tu oficina comercial") + " " + ".\"";
    } else if (t.inConvoy) {
        where = std::string("al convoy") + " " + m_replyName + " " + ".\"";
    } else if (!m_replyName.empty()) {
        const bool masculine = m_replyClass == kTraderGalleonClass;
        where = std::string("al") + " " + (masculine ? "del" : "de la") + " " +
                std::string(ShipClassName(m_replyClass)) + " " + m_replyName + " " + ".\"";
    } else {
        // Reached when the player could pay but no office or ship was noted. It returns before the
        // lines that say the goods were carried, and its width makes the long sentence wrap.
        lines.push_back({left, middle, kTraderLeft,
                         "\\f1_No hay disponible ni una oficina comercial ni un barco que tengan la capacidad "
                         "suficiente para los suministros.",
                         kTraderFont, 0, 0, GetWidth() - 2 * kTextLeft, kTraderLineHeight});
        return;
    }
    lines.push_back({centre, middle, kTraderCentred, carried, kTraderFont});
    lines.push_back({centre, middle + kTraderLineHeight, kTraderCentred, where, kTraderFont});
}

} // namespace velmora
