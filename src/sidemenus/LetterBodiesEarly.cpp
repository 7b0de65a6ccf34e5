// The bodies of the letter types 0 to 59: the shipyard, buildings and
// captains, the routes' results, accusations and the league council, the
// week's bills and loans, raids, travellers, offers between players, the
// marriage broker, festivals, dividends, pirates, auctions, walls and taxes.
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "ships/ShipManager.h"
#include "sidemenus/LetterBodies.h"
#include "sidemenus/LetterLines.h"
#include "sidemenus/LetterText.h"
#include "sidemenus/LetterWords.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/World.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

namespace {

using letterlines::Cat;
using letterlines::F;

// Shared by the letters on a finished building, a new captain and the weekly costs, so a change
// here touches all three.
constexpr float kEarlyTallLetterAspect = 0.75f;
constexpr float kRobberyLetterAspect = 0.9f;

// The captain of a person record as the first and the family name.
std::pair<std::string, std::string> CaptainNames(const CLetterWords& w, uint32_t person) {
    // The range test comes before the cast, which would otherwise cut 0x10001 down to person 1. An
    // unknown person gives two empty names, and the letter is still written.
    const CCaptain* c = person <= 0xFFFF ? w.State().ships.GetPerson(static_cast<uint16_t>(person)) : nullptr;
    if (!c) return {};
    return {w.First(c->firstName), w.Family(c->familyName)};
}

// Type 11: the sentences on the council's motion, rejected (even) and
// passed (odd), by motion.
constexpr std::array<std::string_view, 12> kCouncilMotionSentences = {
    "Se rechazó la moción para la formación de una flota que se enfrente a los piratas por %u votos a %u."_cp,
    "Por %u votos a favor se ha decidido crear una flota para luchar contra los piratas. Hubo %u votos en contra."_cp,
    "La moción para efectuar el bloqueo contra %$3$s fue rechazada por %$1$u votos a %$2$u."_cp,
    "La decisión de imponer el bloqueo a la ciudad de %$2$s se tomó por %$1$u votos a favor. Hubo %$3$u votos en "
    "contra de esta moción."_cp,
    "La moción para realizar un boicot sobre la ciudad de %$3$s fue rechazada por %$1$u votos a %$2$u."_cp,
    "La moción para realizar un boicot sobre la ciudad de %$2$s se aprobó por %$1$u votos. Hubo %$3$u votos en "
    "contra."_cp,
    "Se rechazó la moción para imponer una multa elevada a %$3$s por %$1$u votos contra %$2$u."_cp,
    "Se decidió imponer una multa elevada a la ciudad de %$2$s por %$1$u votos. Hubo %$3$u votos en contra de esta "
    "propuesta."_cp,
    "La propuesta de imponer una multa moderada a %$3$s ha sido rechazada por %$1$u votos contra %$2$u."_cp,
    "Se decidió imponer una multa moderada a la ciudad de %$2$s con %$1$u votos a favor. Hubo %$3$u votos en "
    "contra."_cp,
    "Se rechazó la propuesta de imponer una pequeña multa a %$3$s, por %$1$u votos contra %$2$u."_cp,
    "Con %$1$u votos a favor se aceptó la propuesta de imponer una pequeña multa a la ciudad de %$2$s. Hubo %$3$u "
    "votos en contra de esta sanción."_cp,
};

// Codes 2, 3 and 5 share one sentence, and so do 4 and 6. An unknown code gives an empty piece,
// which the council letter inserts like any other.
std::string_view CouncilMatter(uint32_t matter) {
    switch (matter) {
    case 0: return "ha gravado un impuesto a la exportación de mercancías"_cp;
    case 1: return "ha gravado un impuesto adicional a los negocios de la Liga Hanseática."_cp;
    case 2:
    case 3:
    case 5: return "ha enviado barcos pirata contra los navíos de la Liga Hanseática."_cp;
    case 4:
    case 6: return "ha saqueado las oficinas comerciales de la Liga Hanseática."_cp;
    default: return {};
    }
}

// Serves letter type 10, which knows the charges 5 to 8. For other codes the piece is empty and
// the letter keeps its fixed opening and closing words.
std::string_view AccusationCharge(uint32_t charge) {
    switch (charge) {
    case 5: return "Has mostrado en público un comportamiento indecente."_cp;
    case 6: return "Se te acusa de hereje.";
    case 7: return "Has afirmado que la Tierra es redonda.";
    case 8: return "\\dSe te acusa de tomar parte en una ofensa punible, que socava el buen nombre de la Liga Hanseática."_cp;
    default: return {};
    }
}

// Type 25: opening and closing of an accusation by its reason; the detail
// is made by the body.
struct AccusationLines {
    // Reasons 4 and 8 are told completely in the opening, so their closing is empty.
    std::string_view opening, closing;
};
// Each opening breaks off where AccusationDetail goes on, and the closing completes the sentence.
// For reason 1 that is the breach of the boycott against, then the town, then the witnesses. A new
// reason therefore needs its wording here and, if it names a town, ship or person, a case in
// AccusationDetail too. Reasons without a case give two empty pieces.
AccusationLines AccusationByReason(uint32_t r) {
    switch (r) {
    case 0:
        return {"\n\n\\dSe han formulado graves acusaciones contra tu persona. El tribunal está a la espera de pruebas "
                "que demostrarán que en la taberna "_cp,
                " e hiciste tratos ilegales con ellos."_cp};
    case 1:
        return {"\n\n\\dSe te acusa de violar las leyes de la Liga Hanseática al no cumplir el boicot contra "_cp,
                ". Varios mercaderes son testigos de que tomaste parte en esta acción ilegal."_cp};
    case 2:
        return {"\n\\dVarios testigos han jurado que reconocieron tu barco, el "_cp,
                " en el reciente ataque pirata, y que éste era uno de ellos."_cp};
    case 3:
        return {"\n\n\\dUn ratero sin escrúpulos ha sido detenido hoy en "_cp,
                "con el objetivo de delinquir. Durante el interrogatorio, ha admitido su culpabilidad y ha confesado "
                "que le pagaste para cometer este execrable delito."_cp};
    case 4:
        return {"\n\n\\dUn valiente mercader ha conseguido abordar un barco pirata y ha arrestado a su capitán. "
                "Inicialmente éste no confesó, pero no pudo resistir nuestro duro interrogatorio y admitió que actuó "
                "gracias a las ayudas que le brindaste."_cp,
                {}};
    case 8:
        return {"\\dSe te acusa de tomar parte en una ofensa punible, que socava el buen nombre de la Liga "
                "Hanseática."_cp,
                {}};
    case 9:
        return {"\n\\dVarios testigos de un reciente ataque pirata juran haber visto tu barco "_cp,
                " con una bandera pirata ondeando en el mástil, y disparando contra navíos de la Liga Hanseática."_cp};
    case 10:
        return {"\n\\dVarios testigos de un reciente ataque pirata juran haber visto tu barco "_cp,
                " con una bandera pirata ondeando en el mástil y saqueando los navíos de la Liga Hanseática."_cp};
    case 11:
        return {"\n\\dVarios testigos de un reciente ataque pirata juran haber reconocido tu barco "_cp,
                " con una bandera pirata ondeando en el mástil y hundiendo los navíos de la Liga Hanseática."_cp};
    case 12:
        return {"\\dVarios testigos de un reciente ataque pirata juran haber visto tu barco, "_cp,
                " con una bandera pirata ondeando en el mástil y capturando navíos de la Liga Hanseática."_cp};
    case 13:
        return {"\n\\dVarios testigos de un reciente ataque pirata en "_cp,
                " ondeando una bandera pirata en lo alto del mástil."_cp};
    case 14:
        return {"\n\\dVarios testigos de un reciente ataque pirata en "_cp,
                " con una bandera pirata ondeando en lo alto del mástil y disparando contra las defensas de la "
                "ciudad."_cp};
    case 15:
        return {"\n\\dVarios testigos de un reciente ataque pirata a "_cp,
                " con una bandera pirata ondeando en lo alto del mástil, abriéndose paso a cañonazos y saqueando las "
                "arcas de la ciudad."_cp};
    default: return {};
    }
}

// Must be given the same reason as AccusationByReason, since its pieces fit only the matching
// opening. The reason also decides how the bytes are read: bytes 4 and 5 are a person's names for
// reason 3, but together the ship's name for reasons 2 and 9 to 15.
std::string AccusationDetail(const CLetterWords& w, const LetterParams& p, uint32_t r) {
    switch (r) {
    // Byte 3 picks both the tavern and the town, so the two belong together.
    case 0: return F("%s de la ciudad de %s te reuniste con delincuentes,", {w.Tavern(p.B(3)), w.Town(p.B(3))});
    case 1: return w.Town(p.B(3));
    case 2: return F("%s,", {w.Ship(p.W(4))});
    case 3:
        return F("%s cuando intentaba forzar la entrada de la oficina comercial de %s %s",
                 {w.Town(p.B(3)), w.First(p.B(4)), w.Family(p.B(5))});
    case 9:
    case 10:
    case 11:
    case 12: return w.Ship(p.W(4));
    case 13:
    case 14:
    case 15: return F("%s han jurado reconocer tu barco %s", {w.Town(p.B(3)), w.Ship(p.W(4))});
    default: return {};
    }
}

// The latest letter of a type in the player's list; null without one.
const CLetter* NewestPlayerLetter(const CGameState& state, uint8_t type) {
    const CLetterPool& pool = state.letters;
    // The first match is returned, so it is the latest only as long as the list gives its newest
    // letter first.
    for (uint16_t i : pool.ListOf(static_cast<int>(state.seat.localMerchant)))
        if (const CLetter* l = pool.GetLetter(i); l && l->type == type) return l;
    return nullptr;
}

// Joins three letters into one bill: the shown one with the taxes, and the newest costs and rents
// letters found in the player's list. The last two are looked up when the text is composed, so the
// bill changes when newer ones arrive or the old ones go. A missing letter counts as zero amounts,
// and zero amounts leave out their line.
void WeeklyCosts(const CGameState& state, const LetterParams& p, std::string& out) {
    const CLetter* costs = NewestPlayerLetter(state, BRIEFSINN_MONATSKOSTEN);
    const CLetter* rents = NewestPlayerLetter(state, BRIEFSINN_MONATSMIETEN);
    // The costs letter carries two amounts: the sailors' wages in D(0) and the workers' pay in
    // D(4).
    const int32_t costs0 = costs ? LetterParams(*costs).D(0) : 0, costs4 = costs ? LetterParams(*costs).D(4) : 0;
    // The rents letter holds the income from houses in D(0) and the rent owed for storage in D(4).
    const int32_t rents0 = rents ? LetterParams(*rents).D(0) : 0, rents4 = rents ? LetterParams(*rents).D(4) : 0;
    if (p.D(0) != 0)
        out += F("Los impuestos de tus oficinas comerciales y fábricas ascendieron a %u\\C durante la última semana.\n"_cp,
                 {p.D(0)});
    if (costs4 != 0)
        out += F("Se han descontado además %u\\C de tus oficinas comerciales para pagar a tus trabajadores.\n"_cp,
                 {costs4});
    if (rents4 != 0) out += F("Se debe pagar un importe de %u\\C por el alquiler de almacenes.\n"_cp, {rents4});
    if (costs0 != 0) out += F("Los salarios de tus marineros ascienden a %u\\C.\n"_cp, {costs0});
    // This line mixes two letters: the income comes from the rents letter, the property tax from
    // the shown one. The tax is told only together with an income.
    if (rents0 != 0)
        out += F("Has recibido el importe de %u\\C por el alquiler de tus casas. Los impuestos sobre la propiedad "
                 "ascienden a %u\\C."_cp,
                 {rents0, p.D(4)});
}

// Chooses among four reports from the set of goods in W(2), the amount destroyed in W(4) and the
// player's share of gold in W(6): goods and gold, goods only, gold only, or nothing at all.
void RaidReport(const CLetterWords& w, const LetterParams& p, std::string& out) {
    const std::string victimFirst = w.First(p.B(1)), victimFamily = w.Family(p.B(0));
    // Both the set and the amount must be there. A set without an amount, or an amount without a
    // set, is reported as if no goods had been destroyed.
    if (p.W(2) != 0 && p.W(4) != 0) {
        if (p.W(6) != 0)
            out += F("El asalto a las oficinas de %s %s ha sido un gran éxito.\nTu parte del botín asciende a %i\\C. "
                     "Además, se han inutilizado %u\\B de las siguientes mercancías:"_cp,
                     {victimFirst, victimFamily, p.W(6), p.W(4)});
        else
            out += F("El asalto a las oficinas de %s %s ha tenido éxito.\nNo he podido conseguir oro, pero he "
                     "destruido un total de %u\\B de las siguientes mercancías:"_cp,
                     {victimFirst, victimFamily, p.W(4)});
        // The goods set is 16 bits wide: goods 0 to 15.
        std::string list;
        // Bit g stands for good g, so a set of 0x0005 lists goods 0 and 2 in that order.
        for (uint32_t g = 0; g < 16; ++g)
            if (p.W(2) & (1u << g)) list += Cat(" ", CLetterWords::Good(g), ",");
        // Each name was added with a comma behind it; this takes off the last one, so " X, Y,"
        // becomes " X, Y".
        if (!list.empty()) list.pop_back();
        out += list;
    } else if (p.W(6) != 0) {
        out += F("El asalto a las oficinas de %s %s ha sido todo un éxito.\nTu parte del botín asciende a "
                 "%i\\C.\n\\r\\f5_X"_cp,
                 {victimFirst, victimFamily, p.W(6)});
    } else {
        out += F("El asalto a las oficinas de %s %s ha salido según lo planeado..., pero por desgracia no "
                 "encontramos nada.\nTampoco hemos podido destruir ninguna de sus mercancías."_cp,
                 {victimFirst, victimFamily});
    }
}

// A date moved on by some days within the letters' calendar (no leap
// years): day from 1, month 0..11.
struct LetterDay {
    uint32_t day, month, year;
};
// Takes off whole months until the day fits. 25 December plus 14 days makes day 39; minus 31 that
// is day 8, and the month runs over into January of the next year. The loop lets the added days
// span several months.
LetterDay AddLetterDays(LetterDay d, uint32_t days) {
    d.day += days;
    // The length is looked up again on each round, because the month changes inside the loop. The
    // month must be 0 to 11 on entry.
    while (d.day > CLetterWords::MonthLength(d.month)) {
        d.day -= CLetterWords::MonthLength(d.month);
        if (++d.month == 12) {
            d.month = 0;
            ++d.year;
        }
    }
    return d;
}

// The loan's due date as a loan letter carries it (day, month from 1, year),
// corrected for the reader: month 0 is the 1st of January, a day one past
// its month's end is the 1st of the next. The record itself is never
// changed.
LetterDay CorrectedDueDate(uint32_t day, uint32_t month, uint32_t year) {
    if (month == 0) return {1, 1, year};
    // Months count from 1 here but from 0 in MonthLength, hence the minus 1; the % 12 keeps a bad
    // month inside the table. Day 31 of month 4 becomes day 1 of month 5, and a day past the end
    // of month 12 becomes 1 January of the next year. Extra days are not carried: the result is
    // the 1st however far the day lies beyond the end.
    if (day > CLetterWords::MonthLength((month - 1) % 12)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return {day, month, year};
}

// The answer deadline of a letter in ticks: `days` counted from the first
// day of the year the letter was written.
uint32_t LetterDeadline(uint32_t year, uint32_t days) { return (year * 365u + days) * 256u; }

// One body serves both the sender's and the receiver's letter; they differ only in the buttons at
// the end. W(4) is the merchant who offers, W(6) the one addressed, and D(0) the number under
// which the offer is found. Greeting, description and signature are added in that order, and an
// unknown merchant drops his own part.
void OfferBetweenPlayers(const CGameState& state, const CLetterWords& w, const CLetter& l, const LetterParams& p,
                         LetterComposition& c) {
    if (const CMerchant* to = w.Merchant(p.W(6))) {
        const char lf = '\n';
        if (to->isMale == 0)
            c.body += F("Estimada señorita %s %s,%c%cme gustaría hacerle una oferta: %cLe ofrezco "_cp,
                        {w.FirstOf(*to), w.FamilyOf(*to), lf, lf, lf});
        else
            c.body += F("Estimado señor %s %s,%c%c me gustaría hacerle una oferta: %cLe ofrezco "_cp,
                        {w.FirstOf(*to), w.FamilyOf(*to), lf, lf, lf});
    }
    const uint8_t seller = static_cast<uint8_t>(p.B(4)), buyer = static_cast<uint8_t>(p.B(6));
    // An offered ship is described from the fleet.
    CMerchantOfferList::OfferedShip offered;
    // Stays null unless a ship was found. It points at a local declared outside the if, so it is
    // still valid when DescribeOffer is called below.
    const CMerchantOfferList::OfferedShip* ship = nullptr;
    // Three things must hold before a ship is described: the offer still exists, it is a ship
    // offer, and the fleet knows the ship. Its index is the low 16 bits of the offer's value.
    if (const CMerchantOffer* o = state.world.offers.Find(p.D(0), seller, buyer); o && o->kind == CMerchantOffer::kShip)
        if (const CShip* s = state.ships.GetShip(static_cast<uint16_t>(static_cast<uint32_t>(o->value) & 0xFFFF))) {
            offered = {s->shipClass, w.Ship(s->nameIndex), s->capacity / kLoadUnits};
            ship = &offered;
        }
    // Called for every kind of offer; for goods and the like, or when the ship is gone, it gets a
    // null ship.
    c.body += state.world.offers.DescribeOffer(p.D(0), seller, buyer, ship);
    // The seal is set together with the signature, so an unknown sender leaves the letter with
    // neither.
    if (const CMerchant* from = w.Merchant(p.W(4))) {
        c.body += "\n\n\\c";
        // The three characters make up a line break and the \r mark that other letters put before
        // a signature.
        c.body += F("Siempre suyo%c%c%c%s %s", {'\n', '\\', "r", w.FirstOf(*from), w.FamilyOf(*from)});
        c.request.sealMerchant = static_cast<uint8_t>(p.B(4));
    }
    if (l.type == BRIEFSINN_SPIELERANGEBOTVON)
        c.request.captions = {"Retractarse"};
    else
        c.request.captions = {"Aceptar oferta", "Rechazar oferta"};
}

// The broker's opening letter: the price is the signed word at 4, his names are bytes 0 and 2, and
// W(6) is the last day for an answer, counted within the letter's year. The text stays the same
// after that day, but the button goes.
void BrokerFirstLetter(const CGameState& state, const CLetterWords& w, const CLetter& l, const LetterParams& p,
                       LetterComposition& c) {
    const CMerchant* player = w.Player();
    const std::string first = player ? w.FirstOf(*player) : std::string();
    const std::string family = player ? w.FamilyOf(*player) : std::string();
    if (w.PlayerIsMale())
        c.body += F("Estimado Sr. %s:\n\n¿Le interesaría contraer matrimonio? Por la insignificante suma de %i\\C "
                    "puedo prepararle un encuentro con una bella dama que goza además de excelente posición."_cp,
                    {family, p.Ws(4)});
    else
        c.body += F("Estimada Srta. %s %s:\n\n¿Le interesaría contraer matrimonio? Por la insignificante suma de "
                    "%i\\C puedo prepararle un encuentro con un apuesto caballero que goza además de excelente "
                    "posición."_cp,
                    {first, family, p.Ws(4)});
    c.body += F("\n\nPor favor, déme una respuesta en un máximo de 14 días.\n\n\\cSiempre suyo\n\\r%s %s"_cp,
                {w.First(p.B(0)), w.Family(p.B(2))});
    // A year is 365 days and a day 256 ticks. For 1300 and day 40 this gives (474500 + 40) * 256 =
    // 121482240.
    const uint32_t deadline = LetterDeadline(l.year, p.W(6));
    if (state.world.tick < deadline) {
        c.request.captions = {"Aceptar"};
        // 256 ticks are one day, so the refresh comes a day after the deadline. When the letter is
        // composed again then, the test above fails and the button is left out.
        c.refreshTick = deadline + 256;
    }
}

// The broker's second letter presents the candidate: byte 3 is the town, 4 and 5 the names, 6 the
// portrait. The broker's own names are bytes 0 and 1 here, not 0 and 2 as in the first letter, and
// byte 7 is the number of days for the answer.
void BrokerSecondLetter(const CGameState& state, const CLetterWords& w, const CLetter& l, const LetterParams& p,
                        LetterComposition& c) {
    const CMerchant* player = w.Player();
    const std::string first = player ? w.FirstOf(*player) : std::string();
    const std::string family = player ? w.FamilyOf(*player) : std::string();
    const uint32_t towns = state.world.GetTownCount();
    // Without towns the remainder would divide by zero, so the name stays empty. Otherwise the
    // byte wraps into the range: 27 among 24 towns is town 3.
    const std::string town = towns ? w.Town(p.B(3) % towns) : std::string();
    // A trait of 12 gives picture 35012, which goes into the text as a \t mark closed by an
    // underscore.
    const uint32_t picture = kPortraitBase + p.B(6);
    if (w.PlayerIsMale())
        c.body += F("Estimado Sr. %s:\n\nLa dama en cuestión es la encantadora %s %s, de %s. Si se casara con ella, "
                    "su padre le obsequiaría con una gran dote.\n\\c\\t%u_\nTiene tiempo hasta el "_cp,
                    {family, w.First(p.B(4)), w.Family(p.B(5)), town, picture});
    else
        c.body += F("Estimada Srta. %s %s:\n\nEl caballero en cuestión es el apuesto %s %s, de %s. Si se casara con "
                    "él, recibiría una gran dote.\n\\c\\t%u_\nTiene tiempo hasta el "_cp,
                    {first, family, w.First(p.B(4)), w.Family(p.B(5)), town, picture});
    // The month field is masked and then wrapped to 0 to 11, because the calendar tables below are
    // read with it.
    const uint32_t month = (l.month & CLetter::kMonthMask) % 12;
    // The date shown to the reader is a fixed 14 days after the letter's; the limit for the button
    // is worked out separately from byte 7.
    const LetterDay until = AddLetterDays({l.day, month, l.year}, 14);
    c.body += F("%u. %u. %u", {until.day, until.month + 1, until.year});
    c.body += F(" para pensárselo.\n\n\\cSiempre suyo\n\\r%s %s"_cp, {w.First(p.B(0)), w.Family(p.B(1))});
    // Turns the letter's date into a day of the year and adds the days allowed. A letter of 5
    // March with 14 days gives 59 + 14 + 5 = 78.
    const uint32_t deadline = LetterDeadline(l.year, CLetterWords::DaysBeforeMonth(month) + p.B(7) + l.day);
    if (state.world.tick < deadline) {
        c.request.captions = {"Aceptar"};
        // The test is strict, so at the deadline itself it already fails. A refresh at that very
        // tick is enough to remove the button.
        c.refreshTick = deadline;
    }
}

// Returns a format and not finished text. Outcomes 0 and 1 ask for the number of guests and then
// the town, the others for the guests alone, so the number must stay the first argument. The
// caller reduces the outcome to 0 to 3, which makes the default case outcome 3.
std::string_view FestivalSentence(uint32_t outcome) {
    switch (outcome) {
    case 0:
        return "\\dLa gran celebración ha resultado un fiasco. Sólo han acudido %i invitados, y para colmo, no había "
               "ni comida ni bebida para todos. Algunos ciudadanos de %s están muy descontentos."_cp;
    case 1:
        return "\\dLa celebración ha tenido un éxito moderado. Aunque sólo han acudido %i invitados, gran parte de la "
               "comida y de la bebida se ha agotado enseguida. Las gentes de %s merecen una mayor hospitalidad."_cp;
    case 2:
        return "\\dLa celebración ha sido relativamente exitosa. Por desgracia, los %i invitados no han sido "
               "satisfactoriamente atendidos. Seguro que si las reservas de bebida y alimentos hubiesen sido mayores, "
               "el resultado hubiera sido muy distinto."_cp;
    default:
        return "\\dHa sido una celebración fantástica a la que han acudido %i invitados. Todos los presentes, "
               "invitados o no, han sido bien atendidos. Nunca olvidarán tu hospitalidad, tus maravillosas "
               "atenciones y el animado baile."_cp;
    }
}

// Without a player merchant this and PlayerFamily give empty text, so a letter can still be
// composed.
std::string PlayerFirst(const CLetterWords& w) {
    const CMerchant* m = w.Player();
    return m ? w.FirstOf(*m) : std::string();
}
std::string PlayerFamily(const CLetterWords& w) {
    const CMerchant* m = w.Player();
    return m ? w.FamilyOf(*m) : std::string();
}

// The common head of the three auction letters, types 44 to 46: the title, whose last word is the
// town, must be completed by what follows in the marked line, with the form of address chosen by
// the player's sex.
std::string AuctionSalutation(const CLetterWords& w) {
    return Cat("\\cSubasta en ", w.PlayerIsMale() ? "\\lIlustre " : "\\lIlustre dama ", w.PlayerName());
}

} // namespace

// Byte 7 is outcome and count in one: 0 is a victory over the pirate, 255 a plundering, and other
// values are the ships lost, with 1 getting its own singular sentence. The count is passed as the
// last argument each time, though only the plural sentence prints it. Letter 42 and the chronicle
// both use this text, so a change shows in both.
std::string PirateNewsText(const CLetterWords& w, const LetterParams& p) {
    const std::string_view format =
        p.B(7) == 0     ? "%s %s %s %s %s ha vencido al temible pirata %s %s."
        : p.B(7) == 255 ? "%s %s %s %s %s fue atacado y saqueado por el pirata %s %s."
        : p.B(7) == 1   ? "%s %s %s %s %s ha sido atacado por el pirata %s %s, y ha perdido un barco."
                        : "%s %s %s %s %s ha sido atacado por el pirata %s %s, y ha perdido %d barcos.";
    return F(format, {p.B(0) == 0 ? "La" : "El", CLetterWords::Grade(p.B(1)), CLetterWords::Rank(p.B(2)), w.First(p.B(3)),
                      w.Family(p.B(4)), w.First(p.B(5)), w.Family(p.B(6)), p.B(7)});
}

// Picks the body by letter type and appends it to the composition; a case may also set the header
// font, shape, seal, buttons, chart centre or refresh tick. Each type has its own layout of the
// eight parameter bytes. True means the type was handled, even if a piece of its text came out
// empty; false means that there is no body here and the composition was left as it was.
bool AppendEarlyLetterBody(const CGameState& state, uint16_t, const CLetter& l, LetterComposition& c) {
    const CLetterWords w(state);
    const LetterParams p(l);
    const std::string town = w.Town(l.key);
    // Refers to the composition's own text, so what was appended before an early return stays in
    // the letter.
    std::string& out = c.body;
    switch (l.type) {
    case 0:
        out += F("El astillero de %s ha terminado hoy %s. El barco está completamente operativo y amarrado en el "
                 "puerto, sólo tienes que contratar a los marineros."_cp,
                 {town, CLetterWords::ClassIndefinite(p.W(2))});
        return true;
    case 1:
        // The percent sign is passed as a character, because a bare one in the format would be
        // read as the start of a placeholder.
        out += F("El astillero de %s está reparando %s. El estado actual de la reparación es del %i%c. El importe "
                 "será de %i\\C por el trabajo de mantenimiento."_cp,
                 {town, CLetterWords::ClassIndefinite(p.W(0)), p.W(2), '%', p.D(4)});
        return true;
    case 2:
        // A price above 0 means that the player couldn't pay it; 0 or less means that the yard
        // found nothing to repair.
        if (p.D(4) > 0)
            out += F("La reparación de %s, %s, no puede realizarse. El jefe del astillero de %s ha averiguado que no "
                     "puedes pagar el precio acordado de %i\\C. Reúne la cantidad requerida antes de hacer un nuevo "
                     "encargo."_cp,
                     {CLetterWords::ClassCapital(p.W(2)), w.Ship(p.W(0)), town, p.D(4)});
        else
            out += F("La reparación de %s, %s, no puede realizarse. El astillero de %s no ha encontrado ningún daño "
                     "en el barco y te desea un feliz viaje."_cp,
                     {CLetterWords::ClassCapital(p.W(2)), w.Ship(p.W(0)), town});
        return true;
    case 3:
        c.headerFont = 1;
        c.request.aspect = kEarlyTallLetterAspect;
        out += F("Las obras de construcción del nuevo edificio han finalizado el %s en %s.\n%s edificio disponible "
                 "para su utilización: %s."_cp,
                 {LetterDateText(l), town, "Nuevo ", CLetterWords::Building(p.W(0))});
        return true;
    case BRIEFSINN_KAPITAEN: {
        c.headerFont = 1;
        c.request.aspect = kEarlyTallLetterAspect;
        // The names are looked up in the fleet's person records when the letter is composed, so a
        // captain who is no longer there leaves them blank.
        const auto [first, family] = CaptainNames(w, p.W(0));
        out += F("El capitán %s %s ha de cerrar las formalidades con el jefe del puerto de %s y tomará el mando del "
                 "%s de inmediato.\nEstá a la espera de tus órdenes."_cp,
                 {first, family, town, w.ShipRecord(p.W(2))});
        return true;
    }
    case 5: {
        const auto [first, family] = CaptainNames(w, p.W(0));
        out += F("El capitán %s %s ha contratado hoy a su tripulación. Se marcha al %s, un %s, en el que trabajó no "
                 "hace mucho tiempo."_cp,
                 {first, family, town, w.ShipRecord(p.W(2))});
        return true;
    }
    case 7: {
        // Bit 15 tells a convoy from a single ship and the other bits are the ship's name: 0x8005
        // is a convoy led by the ship with name 5.
        const uint32_t name = p.W(0) & 0x7FFF;
        if (p.W(0) < 0x8000)
            out += F("El %s ha fondeado hoy en el puerto de %s.\n", {w.Ship(name), town});
        else
            out += F("Tu convoy, bajo el mando del %s, ha fondeado hoy en el puerto de %s.\n", {w.Ship(name), town});
        // The result is signed, with its own sentence for zero, profit and loss. A loss is printed
        // without its sign, and it is widened to 64 bits before the minus because the lowest
        // 32-bit value has no positive counterpart.
        if (p.D(4) == 0)
            out += "No se han obtenido beneficios durante el último viaje."_cp;
        else if (p.D(4) > 0)
            out += F("Los beneficios del último viaje ascienden a %i\\C"_cp, {p.D(4)});
        else
            out += F("Las pérdidas del último viaje ascienden a %i\\C"_cp, {-static_cast<int64_t>(p.D(4))});
        out += F("\n\\r\n%s %s", {w.First(p.B(3)), w.Family(p.B(2))});
        return true;
    }
    case 10:
        c.request.sealTown = l.key;
        out += Cat(w.First(p.W(0)), " ", w.Family(p.W(2)),
                   "\n\nHoy se ha formulado la siguiente acusación contra tu persona:\n"_cp, AccusationCharge(p.W(4)),
                   "\nInvestigaremos a fondo esta acusación y te informaremos cuanto antes del resultado de nuestras "
                   "conclusiones."_cp);
        return true;
    case 11: {
        c.headerFont = 3;
        c.request.sealTown = l.key;
        // A W(0) within the town count names the town under discussion. A larger value means that
        // the council met about the pirates, where there is no such town.
        const bool matterTown = p.W(0) < state.world.GetTownCount();
        if (matterTown)
            out += F("\nConsejo de la Liga Hanseática en %s.\n\\l\n\\dEn la ciudad de %s se ha reunido el Consejo "
                     "para tratar el asunto de la ciudad de %s, que %s\n"_cp,
                     {town, town, w.Town(p.W(0)), CouncilMatter(p.B(2))});
        else
            out += F("\nEl Consejo de la Liga Hanseática en %s\n\\l\n\\d %s debatía hoy la conveniencia de formar "
                     "una flota contra los piratas.\n"_cp,
                     {town, town});
        // The motion is the high byte of W(2), while the low byte is the matter used above: 0x0304
        // is motion 3 on matter 4.
        const uint32_t motion = p.W(2) / 256;
        // W(4) are the votes in favour and W(6) those against. A tie such as 5 to 5 counts as
        // rejected.
        const bool passed = p.W(4) > p.W(6);
        // The table holds two sentences for each of six motions. For a motion past them the letter
        // ends after its introduction and still counts as handled.
        if (motion >= kCouncilMotionSentences.size() / 2) return true;
        // Even places hold the rejections and odd ones the approvals, so motion 3 when passed
        // takes sentence 7.
        const std::string_view sentence = kCouncilMotionSentences[2 * motion + (passed ? 1 : 0)];
        // The winning votes come first, so a rejection swaps the two counts. The town is the third
        // argument of a rejection and the second of an approval, as the numbered placeholders in
        // the table expect; motion 0 has no town. Changing a sentence means keeping this order.
        if (motion == 0)
            out += passed ? F(sentence, {p.W(4), p.W(6)}) : F(sentence, {p.W(6), p.W(4)});
        else
            out += passed ? F(sentence, {p.W(4), w.Town(p.W(0)), p.W(6)}) : F(sentence, {p.W(6), p.W(4), w.Town(p.W(0))});
        return true;
    }
    case BRIEFSINN_MONATSTEUERN:
        c.headerFont = 1;
        c.request.aspect = kEarlyTallLetterAspect;
        WeeklyCosts(state, p, out);
        return true;
    case BRIEFSINN_SCHULDENREPAY: {
        // The words hold the year, the month and the day from 2 upwards, the reverse of the order
        // in which the function takes them.
        const LetterDay due = CorrectedDueDate(p.W(6), p.W(4), p.W(2));
        // The arguments start with the town but the sentence starts with the amount, hence the
        // numbered placeholders. The month is printed as a number counted from 1, just as it was
        // corrected.
        out += F("El préstamo de %$2$i\\C, que pediste en %$1$s el %$3$u de %$4$u de %$5$u, vence"_cp,
                 {town, p.W(0), due.day, due.month, due.year});
        out += " hoy.\nTienes que devolverlo en los próximos 10 días. De lo contrario se procederá al embargo de "
               "algunos de tus bienes."_cp;
        return true;
    }
    case 19: {
        // Joined to the format before it is filled in, so a percent sign added here would be taken
        // for a placeholder.
        constexpr std::string_view kLegal = "\nEl prestamista te informó puntualmente sobre la orden de embargo, por "
                                            "lo que éste es legal y definitivo."_cp;
        // Byte 2 says what is seized: 0 money, 1 goods in the town, 2 goods aboard a ship. Only
        // the last reads W(0), as the ship's name. For other values no seizure is described.
        if (p.B(2) == 0)
            out += F(Cat("Como no has cancelado tu deuda en %s, la cantidad de %u\\C te será embargada."_cp, kLegal),
                     {town, p.D(4)});
        else if (p.B(2) == 1)
            out += F(Cat("Debido a tus atrasos en los pagos, se va a proceder al embargo en la ciudad de %s de "
                         "mercancías por valor de %u\\C."_cp,
                         kLegal),
                     {town, p.D(4)});
        else if (p.B(2) == 2)
            out += F(Cat("Como no has pagado tu deuda en %s, se te embargará mercancía de tu barco %s por valor de "
                         "%u\\C."_cp,
                         kLegal),
                     {town, w.Ship(p.W(0)), p.D(4)});
        if (p.B(3) == 0) out += "\n\nTu deuda no ha sido cancelada completamente.";
        return true;
    }
    case 20: {
        // Byte 5 is the day times 4 plus the ship class, so 57 is day 14, class 1. W(6) counts
        // months from year 0: 15603 / 12 is the year 1300 with 3 left over, which is the fourth
        // month.
        const uint32_t day = p.B(5) / 4, shipClass = p.B(5) % 4, month = p.W(6) % 12, year = p.W(6) / 12;
        // A negative amount is the sign that the ship is already being built; otherwise the same
        // number is the refund.
        if (p.D(0) < 0)
            out += F("Tu encargo con fecha del %i de %s de %i para la construcción de %s en %s no se puede "
                     "cancelar.\nEl barco ya se está construyendo."_cp,
                     {day, CLetterWords::Mon(month), year, CLetterWords::ClassIndefinite(shipClass), town});
        else
            out += F("Tu encargo con fecha del %i de %s de %i para la construcción de %s en %s ha sido "
                     "cancelado.\nTras la deducción de una pequeña cuota, se te ha devuelto la cantidad de %i\\C. "
                     "Lamentablemente, las materias primas que no han sido utilizadas no se pueden devolver."_cp,
                     {day, CLetterWords::Mon(month), year, CLetterWords::ClassIndefinite(shipClass), town, p.D(0)});
        return true;
    }
    case 21:
        RaidReport(w, p, out);
        return true;
    case 22:
        out += F("Lamento informarte de que el asalto a las oficinas de %s %s no ha salido según lo planeado. Pero "
                 "puedes estar tranquilo, porque nadie sabe nada de este asunto.\n\\r\\f5_X"_cp,
                 {w.First(p.B(0)), w.Family(p.B(2))});
        return true;
    case 23: {
        // An index beyond the fleet is replaced by 0 before the ship's record is asked for.
        const uint32_t ship = p.W(6) < state.ships.ShipCount() ? p.W(6) : 0;
        // W(2) is the month, counted from 1, times 32 plus the day: 172 is day 12 of month 5.
        // Month 0 has no name and leaves a blank, which also keeps the minus 1 below from wrapping
        // round.
        const uint32_t month = p.W(2) / 32;
        out += F("Viajero de %s\n\n\\dLlévame en tu barco, el %s, antes del %i de %s a la ciudad de %s. Te pagaré "
                 "la cantidad de %i\\C por tus servicios."_cp,
                 {town, w.ShipRecord(ship), p.W(2) % 32, month >= 1 ? CLetterWords::Mon(month - 1) : "", w.Town(p.W(0)),
                  p.Ws(4)});
        return true;
    }
    case 24: {
        std::string_view format;
        // Four outcomes are possible and three have a text. The fourth leaves the format empty and
        // so adds nothing to the letter.
        switch (p.B(0) % 4) {
        case 0:
            format = "Viajero de %s\n\n\\dTe agradezco este rápido y seguro viaje.\nAquí tienes el pago de %i\\C, "
                     "tal como te prometí."_cp;
            break;
        case 1:
            format = "Viajero de %s\n\n\\dGracias por llevarme a mi destino. Lamentablemente, hemos llegado más "
                     "tarde lo previsto.\nEn lugar de lo que acordado, sólo te pagaré %i\\C."_cp;
            break;
        case 2:
            format = "Viajero de %s\n\n\\dDebido a tu lentitud, no he podido asistir a una importante cita. Ya te "
                     "dije que tenía prisa. Nunca debí confiar en ti.\n\n¡Adios!"_cp;
            break;
        default: break;
        }
        out += F(format, {w.Town(p.W(4)), p.W(2)});
        return true;
    }
    case 25: {
        c.request.sealTown = l.key;
        // The same reason byte goes to both functions, so that the opening, the detail and the
        // closing fit together as one sentence.
        const AccusationLines lines = AccusationByReason(p.B(2));
        out += Cat(w.First(p.B(0)), " ", w.Family(p.B(1)), lines.opening, AccusationDetail(w, p, p.B(2)),
                   lines.closing,
                   "\nDebido a esta grave acusación, abriremos una investigación para aclarar estos hechos. Recibirás "
                   "en breve un mensaje con el resultado de nuestras conclusiones."_cp);
        return true;
    }
    case 26: {
        const uint32_t good = p.W(2) % 24;
        // W(6) packs the day in five bits, then the month, then the years to add; 384 is 32 days
        // times 12 months. A value of 500 is day 20, month index 3, one year after the letter, so
        // a deadline can fall in the next year.
        const uint32_t day = p.B(6) % 32, month = (p.W(6) / 32) % 12, year = p.W(6) / 384 + l.year;
        // Both sentences take the same arguments and differ in the unit mark before the good, \L
        // or \B, so the amount must already be in the unit that fits the good.
        const std::string_view format =
            IsLoadGood(static_cast<int>(good))
                ? "\\dMuchas gracias por ocuparte de mi encargo.\nReúnete antes del %u de %s de %u, con %s %s en la "
                  "taberna %s de %s. Entrega allí los %u\\L %s y obtendrás el pago acordado."_cp
                : "\\dMuchas gracias por ocuparte de mi encargo.\nReúnete antes del %u de %s de %u, con %s %s en la "
                  "taberna %s de %s. Entrega allí %u\\B %s y obtendrás el pago acordado."_cp;
        out += F(format, {day, CLetterWords::Month(month), year, w.First(p.B(1)), w.Family(p.B(0)), w.Tavern(l.key), town,
                          p.W(4), CLetterWords::Good(good)});
        return true;
    }
    case 27: {
        const std::string_view shipClass = CLetterWords::ClassCapital(p.B(0) % 4);
        // The ship's name takes the low 14 bits; the upper two are dropped, so 0x4007 is name 7.
        const std::string ship = w.Ship(p.W(4) & 0x3FFF);
        // A family name of 255 means that no captain was lost. His first name shares W(2) with the
        // chart position and sits in its top five bits.
        if (p.B(6) != 255)
            out += F("Qué pérdida tan trágica: %s %s se ha hundido hoy en el mar, llevándose consigo a %i marineros "
                     "y al capitán %s %s."_cp,
                     {shipClass, ship, p.B(7), w.First(p.W(2) / 2048), w.Family(p.B(6))});
        else
            out += F("Qué pérdida tan trágica: %s %s se ha hundido hoy en el mar, llevándose consigo a %i "
                     "marineros."_cp,
                     {shipClass, ship, p.B(7)});
        // The place of the wreck: W(0) is the column times 4 plus the ship class, and the low 11
        // bits of W(2) are the row. With 401 and 4396 that is class 1, column 100, first name 2
        // and row 300. Values up to 3 hold no column, and the chart centre stays unset.
        if (p.Ws(0) > 3) c.chartCentre = std::pair<int, int>(p.Ws(0) / 4, static_cast<int>(p.W(2) % 2048));
        return true;
    }
    case 29:
        c.headerFont = 1;
        out += "XXX";
        return true;
    case BRIEFSINN_SPIELERANGEBOTVON:
    case BRIEFSINN_SPIELERANGEBOTAN:
        OfferBetweenPlayers(state, w, l, p, c);
        return true;
    case 32:
        c.headerFont = 1;
        c.request.aspect = kRobberyLetterAspect;
        out += F("\\f1_Se ha producido un robo en la oficina comercial de %s.\n", {town});
        if (p.W(6) != 0) out += F("El ladrón ha robado %u\\C. "_cp, {p.W(6)});
        // Gold and goods are told independently, so the letter may have either, both or neither.
        // The goods need both the set in W(2) and an amount in W(4).
        if (p.W(2) != 0 && p.W(4) != 0) {
            out += F("Las siguientes mercancías han sido destruidas en el asalto: %u\\B."_cp, {p.W(4)});
            for (uint32_t g = 0; g < 16; ++g)
                if (p.W(2) & (1u << g)) out += Cat(" ", CLetterWords::Good(g));
        }
        return true;
    case BRIEFSINN_WERBER_1STBRIEF:
        BrokerFirstLetter(state, w, l, p, c);
        return true;
    case BRIEFSINN_WERBER_2NDBRIEF:
        BrokerSecondLetter(state, w, l, p, c);
        return true;
    case 36:
        // The chosen sentence is itself the format; the guests must come before the town, because
        // two of the four outcomes use only the first argument.
        out += F(FestivalSentence(p.W(4) % 4), {p.W(2), town});
        return true;
    case 37:
        out += F("Tu matrimonio te ha beneficiado social y económicamente. La dote asciende a %s"_cp,
                 {CLetterWords::ClassIndefinite(p.W(0))});
        // The cargo of the first ship is told only for a real class, 0 to 3.
        if (p.W(4) != 0 && p.W(0) <= 3) out += F(", que dispone de una carga de %u\\B", {p.W(4)});
        // A class above 3 means that the dowry has no second ship, and its cargo in W(6) is then
        // not looked at.
        if (p.W(2) <= 3) {
            out += F(" y %s", {CLetterWords::ClassIndefinite(p.W(2))});
            if (p.W(6) != 0) out += F(", que dispone de una carga de %u\\B", {p.W(6)});
        }
        out += ".";
        return true;
    case BRIEFSINN_RUECKZAHLUNG: {
        const LetterDay lent = CorrectedDueDate(p.W(6), p.W(4), p.W(2));
        // The corrected month counts from 1 and is at least 1 here for a record's month 0 too, so
        // the minus 1 for the name table doesn't wrap.
        out += F("El préstamo de %u\\C que concediste el %u de %s de %u en %s ha sido devuelto hoy.\nRecibirás un "
                 "sobre con el dinero y una nota de agradecimiento."_cp,
                 {p.Ws(0), lent.day, CLetterWords::Mon(lent.month - 1), lent.year, town});
        return true;
    }
    case BRIEFSINN_DIVIDENDE: {
        const CMerchant* m = w.Merchant(p.W(0));
        const std::string first = m ? w.FirstOf(*m) : std::string(), family = m ? w.FamilyOf(*m) : std::string();
        // D(4) is the change in the company's value. A fall is printed without its sign, widened
        // first as with the losses of a voyage, and brings no dividend.
        if (p.D(4) < 0) {
            out += F("El valor de la compañía de %s %s ha disminuido en %u\\C."_cp,
                     {first, family, -static_cast<int64_t>(p.D(4))});
            out += F(" Por esta razón, no recibirás ningún dividendo por tus %u acciones."_cp, {p.W(2)});
        } else {
            out += F("El valor de la compañía de %s %s se ha incrementado en %u\\C."_cp, {first, family, p.D(4)});
            // The dividend is the gain times the shares divided by 400, rounded down: 20000 with
            // 40 shares pays 2000. The product is formed in 64 bits because a gain of 100000 with
            // 30000 shares already passes the 32-bit range. The sentence names the dividend before
            // the shares, hence the numbered placeholders.
            out += F(" Recibirás un dividendo de %$2$u\\C por tus %$1$u acciones."_cp,
                     {p.W(2), static_cast<int64_t>(p.D(4)) * p.W(2) / 400});
        }
        return true;
    }
    case BRIEFSINN_DIVIDENDENIX:
        out += F("Tu compañía no ha podido pagar los dividendos valorados en %u\\C. Abona la deuda restante de %u\\C "
                 "al prestamista en un plazo de 20 días."_cp,
                 {p.W(0), p.W(2)});
        return true;
    case 42:
        out += PirateNewsText(w, p);
        return true;
    case 43:
        out += F("Por desgracia tu respuesta no llegó a tiempo, por lo que no he podido concertar la cita. Gracias por "
                 "tu confianza y tus %i\\C.\n\n\\rSiempre tuyo\n\\r%s %s"_cp,
                 {p.Ws(4), w.First(p.W(0)), w.Family(p.W(2))});
        return true;
    case 44:
        // W(4) is the price reached and W(6) the fee, printed separately. Bytes 0 and 1 name the
        // buyer, so W(2) is free for the ship.
        out += Cat(AuctionSalutation(w), "\n\nEn la subasta que tuvo lugar en la sede del Gremio de ", town,
                   ", hemos podido vender su barco ", w.Ship(p.W(2)), " por ", F("%u", {p.W(4)}), "\\C a ",
                   w.First(p.B(0)), " ", w.Family(p.B(1)),
                   " . La cantidad ya le ha sido entregada. Nos hemos tomado la libertad de retener una pequeña cuota "
                   "de "_cp,
                   F("%u", {p.W(6)}), "\\C por nuestros servicios.");
        return true;
    case 45:
        // The player bought back his own ship, and the price shown is the bid plus the fee: 900
        // and 100 are told as 1000, with the 100 named again at the end.
        out += Cat(AuctionSalutation(w),
                   "\n\nFelicidades, habéis comprado vuestro propio barco. Nos es difícil entender por qué habéis "
                   "puesto el "_cp,
                   w.Ship(p.W(2)), " en venta y luego lo habéis vuelto a comprar por un precio de "_cp,
                   F("%u", {p.W(4) + p.W(6)}),
                   "\\C. Sin embargo, a pesar de todo, nos tomamos la libertar de retener la cuota usual de ",
                   F("%u", {p.W(6)}), "\\C por nuestros servicios.");
        return true;
    case 46:
        // Here the ship's name is in W(4), not in W(2) as in the other two auction letters.
        out += Cat(AuctionSalutation(w), "\n\npor desgracia, no hemos podido vender su barco ", w.Ship(p.W(4)),
                   " en la subasta, que tuvo lugar en la sede del Gremio de ", town,
                   " hoy. Vuestro navío ha vuelto a ser fondeado en el puerto."_cp);
        return true;
    case BRIEFSINN_STADTMAUER_ZAHLEN:
        c.request.sealTown = l.key;
        out += "\\cAmpliación de las murallas\n\\l\n"_cp;
        // Bit 15 of W(0) is the top bit of byte 1, the first name, and chooses the female form of
        // address.
        out += (p.W(0) & 0x8000) ? F("Ilustre dama %s %s\n\n", {w.First(p.B(1)), w.Family(p.B(0))})
                                 : F("Ilustre %s %s\n\n", {w.First(p.B(1)), w.Family(p.B(0))});
        out += Cat("Tal vez os hayáis percatado de que nuestra nueva muralla ha sido terminada recientemente. Ya que "
                   "el señor alcalde "_cp,
                   w.First(p.B(3)), " ", w.Family(p.B(2)));
        out += F(", ha realizado el esfuerzo de proteger vuestros edificios, desde el ayuntamiento nos tomamos la "
                 "libertad de facturaros la suma de %i\\C. La cantidad deberá ser abonada al prestamista en el plazo "
                 "habitual de 20 días.\n\\r\nLa ciudad de %s"_cp,
                 {p.Ws(4), town});
        return true;
    case 48:
        // Several bytes do double duty. W(6) is the ship's name times 4 plus the class of the
        // captured ship, so 42 is name 10 and class 2. The top bit of byte 1 says that the ship is
        // not part of the player's share, and it is masked off before the pirate's family name is
        // looked up.
        out += Cat("¿Cómo te van las cosas\n"_cp, w.PlayerName(), "?", "\n\nHemos conseguido abordar ",
                   CLetterWords::ClassIndefinite(p.B(6) % 4), (p.B(2) & 0x80) ? " de la mercader " : " del mercader ",
                   w.First(p.B(2)), " ", w.Family(p.B(3)),
                   (p.B(1) & 0x80) ? ". Tu parte de las mercancías y el oro asciende a "_cp
                                   : ". Tu parte de la carga, el oro y el barco ascienden a "_cp,
                   F("%i\\C.\n\\c\nEl capitán pirata %s %s del %s"_cp,
                     {p.Ws(4), w.First(p.B(0)), w.Family(p.B(1) & 0x7F), w.Ship(p.W(6) / 4)}));
        return true;
    case 49:
        out += Cat("\\dEl convoy, escoltado por tu nave capitana ", w.Ship(p.W(6)), " ha llegado al puerto de destino ",
                   town, " en buen estado.\nHas recibido una bonificación de "_cp,
                   F("%i\\C por tus servicios.", {p.W(0)}));
        return true;
    case 50:
        // The rank is the low three bits of byte 5, and the reward is W(0), as in the escort's
        // letter before.
        out += Cat("\\dEl convoy de ", CLetterWords::Rank(p.B(5) % 8), " ", w.First(p.B(7)), " ", w.Family(p.B(6)),
                   " ha fondeado en su puerto de destino de ", town, " hoy.\nLa suma de ",
                   F("%i\\C ha sido transferida a la nave capitana del convoy por el servicio prestado.", {p.W(0)}));
        return true;
    case 51:
        out += Cat("\\cEnhorabuena\n\\l\nTu boda con ",
                   F("%s %s se celebrará el %i de %s de %i"_cp,
                     {w.First(p.B(3)), w.Family(p.B(2)), p.B(5), CLetterWords::Month(p.B(4)), p.W(6)}),
                   F(".\nPara atender adecuadamente a todos los insignes invitados, asegúrate de que tienes las "
                     "mercancías suficientes para la celebración en tu oficina comercial de %s."_cp,
                     {w.Town(p.W(0))}));
        return true;
    case 52: {
        c.headerFont = 1;
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        // D(4) is the tick of the sinking. The month comes back counted from 1 and is reduced by 1
        // for the name table; a month of 0 leaves a blank instead of wrapping round.
        TicksToDate(static_cast<uint32_t>(p.D(4)), &day, &month, &year);
        out += F("%s %s se ha hundido en la expedición a los mares del Sur el %u de %s de %u.\nPor desgracia, el "
                 "diario de abordo del capitán se ha perdido con el barco."_cp,
                 {CLetterWords::ClassCapital(p.B(2) % 4), w.Ship(p.W(0)), day, month >= 1 ? CLetterWords::Month(month - 1u) : "", year});
        return true;
    }
    case 54:
        c.request.sealTown = l.key;
        out += "\\cMuralla ampliada\n\\l\n";
        out += p.W(0) > 128 ? F("Ilustre dama %s %s", {w.First(p.W(0)), w.Family(p.W(2))})
                            : F("Ilustre %s %s", {w.First(p.W(0)), w.Family(p.W(2))});
        out += ",\n\nLa ampliación de nuestra muralla ha sido completada recientemente. Dado que como alcalde de la "
               "ciudad has tenido que financiar su construcción, te compensamos con la suma de "_cp;
        // The high word comes first here, the other way round from what D reads: W(4) = 2 and W(6)
        // = 1000 make 131072 + 1000 = 132072.
        out += F("%u\\C.\n\n\\r\nLa ciudad de %s", {p.W(4) * 65536u + p.W(6), town});
        return true;
    case 55:
        c.headerFont = 3;
        c.request.sealTown = l.key;
        out += Cat("\\cCobro del impuesto especial\n\n\\l", F("%s%s %s,", {"Ilustre ", PlayerFirst(w), PlayerFamily(w)}),
                   "\n\nComo sabrás, nuestra ciudad ha sido saqueada recientemente. Para acelerar su reconstrucción, "
                   "las arcas municipales "_cp,
                   town,
                   " tienen que recaudar un impuesto especial a todos los mercaderes residentes.\nTu contribución "
                   "asciende a "_cp,
                   F("%u", {p.D(0)}),
                   "\\C.\nPaga la cantidad al prestamista dentro del plazo habitual de 20 días.\n\n\\l El Consejo de "
                   "la ciudad "_cp,
                   town);
        return true;
    case 59:
        out += Cat(F("\\cCobarde %s %s", {w.First(p.W(2)), w.Family(p.W(4))}),
                   "\n\\l\n\\dDespués de facilitarnos uno de tus barcos patrulla para la defensa de nuestra ciudad, "
                   "nos has abandonado cuando más necesitábamos su servicio. La confianza que depositamos en ti es "
                   "ahora agua pasada."_cp);
        return true;
    default:
        // Nothing has been appended or set at this point, so the caller may try another source for
        // the body.
        return false;
    }
}

} // namespace velmora
