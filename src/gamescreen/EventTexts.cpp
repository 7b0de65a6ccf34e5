/*
 * Turns an event's number and its two values into the Spanish words shown for it: a short news
 * line, a heading and a body. ComposeEventWords first looks up the merchant and towns the values
 * may stand for, then the branch for the type fills a pattern with them. Headings and bodies get a
 * leading text mark, while the news line stays bare. The small functions before it answer
 * questions of layout and game end from the type alone.
 */
#include "gamescreen/EventTexts.h"
#include "common/RankTitles.h"
#include "common/InterfaceTexts.h"

#include "common/Cp1252.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace velmora {

namespace {



// The doubled backslashes put real backslashes into the text, so these marks are part of the
// string handed on.
constexpr std::string_view kEventHeadingMark = "\\c\\f4_";
constexpr std::string_view kEventBodyMark = "\\c\\f1_";

// Each "%s" of the pattern takes the next value in turn; a pattern with more
// "%s" than values leaves the rest empty. Nothing else of the pattern is
// read as a format.
std::string FillEventPattern(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // With the pattern "%s de %s" and the single value "Ana" the result is "Ana de ". Inserted
    // values are not searched again, so a "%s" inside a name or a mission text stays as it is.
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The length test keeps a "%" at the very end from reading past the pattern; like a "%"
        // before any other letter, it is copied unchanged.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (next != values.end()) out += *next++;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// What the texts say of a merchant: the six values and his sex.
struct EventMerchantFacts {
    std::string article, adjective, title, first, family, home;
    // Stays true if no merchant is found, so such an event gets the masculine wording with empty
    // names.
    bool male = true;
    bool known = false;
};

EventMerchantFacts EventMerchantWords(const CGameState& state, uint32_t index) {
    EventMerchantFacts w;
    // A larger index is refused before the cast, which would otherwise cut it down to some other
    // merchant's number.
    const CMerchant* m = index <= 0xFFFF ? state.world.GetMerchant(static_cast<uint16_t>(index)) : nullptr;
    if (!m) return w;
    w.known = true;
    w.male = m->isMale != 0;
    w.article = w.male ? "El" : "La";
    // The adjective follows the merchant's rank value and the title his level in the home town, so
    // the two can change independently. All words are copied into the struct, so the patterns can
    // refer to them as long as it lives.
    w.adjective = std::string(StandingAdjective(m->GetRankValue()));
    w.title = std::string(RankTitle(m->GetHomeTownLevel()));
    w.first = std::string(m->GetFirstName(state.names));
    w.family = std::string(m->GetFamilyName(state.names));
    w.home = std::string(state.names.GetTownName(m->homeTown));
    return w;
}

std::string EventTownName(const CGameState& state, uint32_t town) { return std::string(state.names.GetTownName(town)); }

std::string EventFirstName(const CGameState& state, uint32_t index) {
    // Only the low eight bits of the index count here, while a family name's index keeps sixteen.
    return std::string(state.names.GetFirstName(static_cast<uint8_t>(index)));
}
std::string EventFamilyName(const CGameState& state, uint32_t index) {
    return std::string(state.names.GetFamilyName(static_cast<uint16_t>(index)));
}

// The order is fixed: article, adjective, title, first name, family name, home town. A pattern for
// this function needs its six "%s" in that order; one that leaves some out must call
// FillEventPattern itself, as type 6 does.
std::string EventSixValues(std::string_view pattern, const EventMerchantFacts& w) {
    return FillEventPattern(pattern, {w.article, w.adjective, w.title, w.first, w.family, w.home});
}

std::string EventHeading(std::string_view text) { return std::string(kEventHeadingMark) + std::string(text); }
std::string EventBody(std::string_view text) { return std::string(kEventBodyMark) + std::string(text); }

// A prince's army lies before the town (else plunderers besiege it).
bool EventPrinceBesieges(const CGameState& state, uint32_t town) {
    const CTownGuard* guard = state.world.GetTownGuard(town);
    // A town without a guard record also gives false and so gets the text about plunderers.
    return guard && guard->IsPrinceArmy();
}

} // namespace

bool IsEndOfGameEvent(int type) {
    return type == eventtype::kGoalReached || type == eventtype::kGameDecided || type == eventtype::kMissionWon ||
           type == eventtype::kMissionLost;
}

// The decided game is tested first and gets the smallest gap, 20. The listed types and 29 to 36
// get 30, all others 40: type 31 gives 30, type 23 gives 40.
int EventHeadingGap(int type) {
    if (type == eventtype::kGameDecided) return 20;
    switch (type) {
    case 7:
    case 8:
    case 14:
    case 15:
    case 20:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26:
        return 30;
    default:
        return type >= 29 && type <= 36 ? 30 : 40;
    }
}

bool EventBodyFollowsDirectly(int type) {
    return type == 7 || type == 8 || type == 14 || type == eventtype::kGameDecided || type == 24;
}

std::string_view ContinueCaption() { return "seguir jugando"; }
std::string_view AbandonCaption() { return "abandonar"; }
std::string_view GovernorNews() { return "Has sido elegido Gobernador"; }

// What `first` and `second` mean depends on the type: `first` may be a merchant, a town or a
// pirate's name. The lookups at the top run for every type, so they also receive numbers meant as
// something else, and a branch must use only the results that fit its type. Parts a branch doesn't
// set stay empty. `heading` and `body` serve only the mission text, `goal` only type 16.
EventWords ComposeEventWords(const CGameState& state, uint32_t local, int type, uint16_t first, uint16_t second,
                             std::string_view heading, std::string_view body, std::string_view goal) {
    EventWords e;
    const EventMerchantFacts m = EventMerchantWords(state, first);
    const bool male = m.male;
    const std::string town = EventTownName(state, first);
    const std::string secondTown = EventTownName(state, second);
    switch (type) {
    case 0:
        e.news = male ? "Eres maestro mercader" : "Maestro mercader";
        e.heading = EventHeading("Maestro mercader");
        e.body = EventBody(male ? "Ahora eres un mercader reconocido en tu ciudad de residencia."
                           : "Ahora eres una mercader reconocida en tu ciudad de residencia.");
        break;
    case 1:
        e.news = male ? "Eres patrono" : "Patrono";
        e.heading = EventHeading("Patrono");
        e.body = EventBody(male ? "Ya has alcanzado el estatus de Patrono en tu ciudad de residencia."
                           : "Ya has alcanzado el estatus de Patrona en tu ciudad de residencia.");
        break;
    case 2:
        e.news = male ? "Eres notable" : "Notable";
        e.heading = EventHeading("Notable");
        e.body = EventBody("Ya has alcanzado el estatus de Notable en tu ciudad de residencia.");
        break;
    // From here to type 5 `first` is the merchant, whose sex picks the wording where it differs,
    // and `second` is the town that honours him.
    case 3:
        e.news = male ? "Eres consejero" : "Nombrado consejero";
        e.heading = EventHeading("Nombrado consejero");
        e.body = EventBody(FillEventPattern("Ya eres miembro del Consejo de la ciudad de %s.", {secondTown}));
        break;
    case 4:
        e.news = "Estatus de prohombre";
        e.heading = EventHeading(male ? "Estatus de Prohombre" : "Estatus de prohombre");
        e.body = EventBody(FillEventPattern("Ya perteneces al grupo de ciudadanos más respetados de %s."_cp, {secondTown}));
        break;
    case 5:
        e.news = "Has sido elegido alcalde";
        e.heading = EventHeading("Has sido elegido alcalde");
        // Literals with letters beyond ASCII, here the accents and the opening exclamation mark,
        // carry _cp; plain ones do without. A new text with such letters needs it too.
        e.body = EventBody(FillEventPattern(male ? "¡Enhorabuena! Has sido elegido nuevo alcalde por los residentes de %s."_cp
                                : "¡Enhorabuena! Has sido elegida nueva alcaldesa por los residentes de %s."_cp,
                           {secondTown}));
        break;
    // One sentence serves twice: the news puts the adjective in its first gap, the body the title.
    // The article is already written into the sentence, so only four values are passed.
    case 6: {
        const std::string_view sentence =
            male ? "El %s %s %s de %s fue elegido nuevo Gobernador por el Consejo de la Liga Hanseática."_cp
                 : "La %s %s %s de %s fue elegida nueva Gobernadora por el Consejo de la Liga Hanseática."_cp;
        e.news = FillEventPattern(sentence, {m.adjective, m.first, m.family, m.home});
        e.heading = EventHeading(FillEventPattern(male ? "%s %s es el nuevo Gobernador" : "%s %s es la nueva Gobernadora", {m.first, m.family}));
        e.body = EventBody(FillEventPattern(sentence, {m.title, m.first, m.family, m.home}));
        break;
    }
    case 7:
        e.news = "Descubrimiento del Nuevo Mundo";
        e.heading = EventHeading("Descubrimiento del Nuevo Mundo");
        e.body = EventBody(EventSixValues("%s %s %s %s %s de %s ha descubierto el Nuevo Mundo.", m));
        break;
    case 8:
        e.news = "Descubrimiento de nuevo enclave comercial";
        e.heading = EventHeading("Nuevo lugar de comercio");
        e.body = EventBody(EventSixValues("%s %s %s %s %s de %s ha encontrado nuevas posibilidades de comercio en el Mediterráneo."_cp, m));
        break;
    // Here `first` is the town. The heading repeats the news, and no body is set, as with famine,
    // plague and fire below.
    case 9:
        e.news = FillEventPattern("Gran celebración en %s"_cp, {town});
        e.heading = EventHeading(e.news);
        break;
    case 10:
    case 11:
    case 12:
    case 13: {
        static constexpr std::array<std::string_view, 4> kLaunched = {"Goleta terminada", "Carabela terminada",
                                                                      "Nao terminada", "Galeón terminado"_cp};
        static constexpr std::array<std::string_view, 4> kShip = {"tu nueva goleta", "tu nueva carabela", "tu nueva nao",
                                                                  "tu nuevo galeón"_cp};
        // The index must lie between 0 and 3, which holds while kFirstShipLaunch is 10: type 12
        // then gives 2, the nao. Both arrays must keep the same order of ships.
        const size_t k = static_cast<size_t>(type - eventtype::kFirstShipLaunch);
        e.news = std::string(kLaunched[k]);
        e.heading = EventHeading(kLaunched[k]);
        e.body = EventBody(FillEventPattern("Ha finalizado la construcción de %s en el astillero de %s."_cp, {kShip[k], town}));
        break;
    }
    case 14: {
        // The partner is packed into `second`: the high byte is the first name, the low byte the
        // family name. 0x0512 means first name 5 and family name 18.
        const std::string partnerFirst = EventFirstName(state, second >> 8u);
        const std::string partnerFamily = EventFamilyName(state, second & 0xFFu);
        e.heading = EventHeading("Boda");
        // The player's own wedding speaks to him directly, anyone else's is told in the third
        // person. The sex tested is that of merchant `first`, and the partner's words are written
        // for the opposite one.
        if (first == local) {
            e.news = FillEventPattern("Boda de %s %s", {partnerFirst, partnerFamily});
            e.body = EventBody(FillEventPattern(male ? "Hoy, ante los llorosos ojos de su padre, te casarás con la encantadora %s %s en una solemne ceremonia."_cp
                                    : "Hoy, ante los llorosos ojos de su madre, te casarás con el apuesto %s %s en una solemne ceremonia."_cp,
                               {partnerFirst, partnerFamily}));
        } else {
            e.news = FillEventPattern("Desposorios de %s %s con %s %s", {m.first, m.family, partnerFirst, partnerFamily});
            e.body = EventBody(FillEventPattern(male ? "Hoy se celebraron los esponsales de %s %s en una espléndida ceremonia. La feliz novia %s %s fue entregada en matrimonio por su padre."_cp
                                    : "Hoy asistimos a la majestuosa boda entre %s %s y el apuesto %s %s. La madre de la novia no pudo contener sus lágrimas."_cp,
                               {m.first, m.family, partnerFirst, partnerFamily}));
        }
        break;
    }
    case 15:
        e.heading = EventHeading("Has alcanzado el objetivo del juego");
        break;
    case 16:
        // A valid merchant number names the rival who won; any number from the merchant count
        // upward means that the player missed the goal. Either way the goal follows in brackets on
        // a line of its own.
        if (first < state.world.GetMerchantCount()) {
            e.heading = EventHeading("Un competidor ha alcanzado el objetivo");
            e.body = EventBody(EventSixValues("%s %s %s %s %s de %s ha alcanzado el objetivo del juego y ha ganado la partida.", m) +
                          "\n" + FillEventPattern("(%s)", {goal}));
        } else {
            e.heading = EventHeading("Objetivo de la partida no alcanzado");
            e.body = EventBody("No has conseguido alcanzar tu objetivo:\n" + FillEventPattern("(%s)", {goal}));
        }
        break;
    case 17:
        e.news = FillEventPattern("Hambruna en %s", {town});
        e.heading = EventHeading(e.news);
        break;
    case 18:
        e.news = FillEventPattern("Estallido de peste en %s", {town});
        e.heading = EventHeading(FillEventPattern("Propagación de la peste en %s"_cp, {town}));
        break;
    case 19:
        e.news = FillEventPattern("Incendio en %s", {town});
        e.heading = EventHeading(e.news);
        break;
    case 20: {
        // For this type `first` is an index into the family names, not a merchant, so the facts
        // looked up at the top don't apply.
        const std::string pirate = EventFamilyName(state, first);
        e.news = FillEventPattern("%s ataca de nuevo", {pirate});
        e.heading = EventHeading(e.news);
        e.body = EventBody(FillEventPattern("El temible pirata %s ha atacado de nuevo a un mercader.", {pirate}));
        break;
    }
    case 21:
        e.news = FillEventPattern("Asedio en %s", {town});
        e.heading = EventHeading(e.news);
        e.body = EventBody(EventPrinceBesieges(state, first)
                          ? "El ejército del Príncipe ha levantado su campamento frente a las puertas de la ciudad."_cp
                          : "Saqueadores asedian la ciudad.");
        break;
    // The words come from the caller. The heading gets only "\c" instead of the full heading mark,
    // and the body goes in as a value, not as a pattern, so a "%s" in it is left alone.
    case eventtype::kMissionText:
        e.news = std::string(heading);
        e.heading = "\\c" + std::string(heading);
        e.body = FillEventPattern("\\c\\f1_%s", {body});
        break;
    case 23:
        e.news = FillEventPattern("Bloqueo en %s", {town});
        e.heading = EventHeading("Bloqueo");
        e.body = EventBody(FillEventPattern("Los barcos de la Liga Hanseática bloquean el puerto de %s."_cp, {town}));
        break;
    case 24:
        e.news = "Nuevo poblado indígena descubierto"_cp;
        e.heading = EventHeading("Nueva aldea indígena"_cp);
        e.body = EventBody(EventSixValues("%s %s %s %s %s de %s ha encontrado nuevas posibilidades de comercio en el Nuevo Mundo."_cp, m));
        break;
    case 25:
        e.heading = EventHeading("Misión ganada"_cp);
        e.body = EventBody("¡Enhorabuena! Has superado la misión."_cp);
        break;
    case 26:
        e.heading = EventHeading("Misión perdida"_cp);
        e.body = EventBody("Has fracasado en la misión."_cp);
        break;
    case 29:
        e.heading = EventHeading("Tesoro encontrado");
        // As with the wedding, the finder himself is addressed directly and the other players read
        // his name.
        if (first == local) {
            e.news = "Has descubierto el tesoro.";
            e.body = EventBody("Después de buscar durante mucho tiempo, has conseguido encontrar el tesoro."_cp);
        } else {
            e.news = FillEventPattern("%s %s ha descubierto el tesoro", {m.first, m.family});
            e.body = EventBody(FillEventPattern("%s %s ha descubierto el tesoro.", {m.first, m.family}));
        }
        break;
    case 30:
        e.news = FillEventPattern("Consejo de la Liga en %s", {town});
        e.heading = EventHeading("Consejo de la Liga");
        e.body = EventBody(FillEventPattern("Hoy se celebrará el Consejo de la Liga Hanseática en %s."_cp,
                           {EventTownName(state, state.world.aldermanTown)}));
        break;
    // The contracts pack their details into `second`. A single town sits in the high byte; the
    // trade route of type 32 uses both bytes, so 0x0307 joins towns 3 and 7; type 33 holds the
    // pirate's first name in the high byte and his family name in the low one.
    case 31:
        e.news = "Ciudad fundada";
        e.heading = EventHeading("Contrato finalizado");
        e.body = EventBody(FillEventPattern("Has creado la ciudad de %s y, por tanto, has cumplido con el contrato que se te concedió."_cp,
                           {EventTownName(state, second >> 8u)}));
        break;
    case 32:
        e.news = "Ruta comercial establecida";
        e.heading = EventHeading("Contrato finalizado");
        e.body = EventBody(FillEventPattern("Has terminado la ruta comercial terrestre entre %s y %s, y con ello has cumplido el contrato.",
                           {EventTownName(state, second >> 8u), EventTownName(state, second & 0xFFu)}));
        break;
    case 33:
        e.news = "Pirata derrotado";
        e.heading = EventHeading("Contrato finalizado");
        e.body = EventBody(FillEventPattern("Has puesto fin a las fechorías del pirata %s %s, y con ello has cumplido el contrato."_cp,
                           {EventFirstName(state, second >> 8u), EventFamilyName(state, second & 0xFFu)}));
        break;
    case 34:
        e.news = "Poblado pirata destruido";
        e.heading = EventHeading("Contrato finalizado");
        e.body = EventBody("Has destruido el poblado del pirata. Tu misión ha terminado."_cp);
        break;
    case 35:
        e.news = "Ciudad reconstruida";
        e.heading = EventHeading("Contrato finalizado");
        e.body = EventBody(FillEventPattern("Has ayudado a la ciudad de %s a recuperar su vigor, por lo que has cumplido con tu contrato."_cp,
                           {EventTownName(state, second >> 8u)}));
        break;
    case 36:
        e.news = "Contrato no cumplido";
        e.heading = EventHeading("La Liga Hanseática retira su contrato"_cp);
        // Here `second` is only a flag: 0 means the contract was simply not fulfilled, anything
        // else that another merchant was there first.
        e.body = EventBody(second == 0 ? "Desgraciadamente, no has sido capaz de cumplir con el contrato. La Liga Hanseática ha decidido cancelarlo."_cp
                                  : "Desgraciadamente, no has sido capaz de cumplir con el contrato, ya que otro mercader llegó allí antes que tú."_cp);
        break;
    // Only the news line is set, taken from GovernorNews so that both places give the same
    // wording.
    case eventtype::kLocalGovernor:
        e.news = std::string(GovernorNews());
        break;
    default:
        // 27 and 28 are pictures only; other numbers have no words.
        break;
    }
    return e;
}

} // namespace velmora
