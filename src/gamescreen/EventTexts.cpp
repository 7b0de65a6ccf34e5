#include "gamescreen/EventTexts.h"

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

constexpr std::array<std::string_view, 8> kEventTitles = {
    "mercader"_cp, "maestro mercader"_cp, "patrono"_cp, "notable"_cp,
    "consejero"_cp, "prohombre"_cp, "alcalde"_cp, "gobernador"_cp,
};

constexpr std::array<std::string_view, 15> kEventAdjectives = {
    "inexperto"_cp, "emprendedor"_cp, "competente"_cp, "experimentado"_cp, "distinguido"_cp,
    "eminente"_cp,  "ilustre"_cp,     "extraordinario"_cp, "osado"_cp,     "astuto"_cp,
    "ambicioso"_cp, "codicioso"_cp,   "arrogante"_cp,  "siniestro"_cp,     "despiadado"_cp,
};

constexpr std::string_view kHeadingMark = "\\c\\f4_";
constexpr std::string_view kBodyMark = "\\c\\f1_";

// Each "%s" of the pattern takes the next value in turn; a pattern with more
// "%s" than values leaves the rest empty. Nothing else of the pattern is
// read as a format.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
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
struct MerchantWords {
    std::string article, adjective, title, first, family, home;
    bool male = true;
    bool known = false;
};

MerchantWords WordsOf(const CGameState& state, uint32_t index) {
    MerchantWords w;
    const CMerchant* m = index <= 0xFFFF ? state.world.GetMerchant(static_cast<uint16_t>(index)) : nullptr;
    if (!m) return w;
    w.known = true;
    w.male = m->isMale != 0;
    w.article = w.male ? "El" : "La";
    w.adjective = std::string(kEventAdjectives[std::min<size_t>(m->GetRankValue(), kEventAdjectives.size() - 1)]);
    w.title = std::string(kEventTitles[std::min<size_t>(m->GetHomeTownLevel(), kEventTitles.size() - 1)]);
    w.first = std::string(m->GetFirstName(state.names));
    w.family = std::string(m->GetFamilyName(state.names));
    w.home = std::string(state.names.GetTownName(m->homeTown));
    return w;
}

std::string TownName(const CGameState& state, uint32_t town) { return std::string(state.names.GetTownName(town)); }

std::string FirstName(const CGameState& state, uint32_t index) {
    return std::string(state.names.GetFirstName(static_cast<uint8_t>(index)));
}
std::string FamilyName(const CGameState& state, uint32_t index) {
    return std::string(state.names.GetFamilyName(static_cast<uint16_t>(index)));
}

std::string SixValues(std::string_view pattern, const MerchantWords& w) {
    return Fill(pattern, {w.article, w.adjective, w.title, w.first, w.family, w.home});
}

std::string Heading(std::string_view text) { return std::string(kHeadingMark) + std::string(text); }
std::string Body(std::string_view text) { return std::string(kBodyMark) + std::string(text); }

// A prince's army lies before the town (else plunderers besiege it).
bool PrinceBesieges(const CGameState& state, uint32_t town) {
    const CTownGuard* guard = state.world.GetTownGuard(town);
    return guard && guard->HasArmy();
}

} // namespace

bool IsEndOfGameEvent(int type) {
    return type == eventtype::kGoalReached || type == eventtype::kGameDecided || type == eventtype::kMissionWon ||
           type == eventtype::kMissionLost;
}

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

EventWords ComposeEventWords(const CGameState& state, uint32_t local, int type, uint16_t first, uint16_t second,
                             std::string_view heading, std::string_view body, std::string_view goal) {
    EventWords e;
    const MerchantWords m = WordsOf(state, first);
    const bool male = m.male;
    const std::string town = TownName(state, first);
    const std::string secondTown = TownName(state, second);
    switch (type) {
    case 0:
        e.news = male ? "Eres maestro mercader" : "Maestro mercader";
        e.heading = Heading("Maestro mercader");
        e.body = Body(male ? "Ahora eres un mercader reconocido en tu ciudad de residencia."
                           : "Ahora eres una mercader reconocida en tu ciudad de residencia.");
        break;
    case 1:
        e.news = male ? "Eres patrono" : "Patrono";
        e.heading = Heading("Patrono");
        e.body = Body(male ? "Ya has alcanzado el estatus de Patrono en tu ciudad de residencia."
                           : "Ya has alcanzado el estatus de Patrona en tu ciudad de residencia.");
        break;
    case 2:
        e.news = male ? "Eres notable" : "Notable";
        e.heading = Heading("Notable");
        e.body = Body("Ya has alcanzado el estatus de Notable en tu ciudad de residencia.");
        break;
    case 3:
        e.news = male ? "Eres consejero" : "Nombrado consejero";
        e.heading = Heading("Nombrado consejero");
        e.body = Body(Fill("Ya eres miembro del Consejo de la ciudad de %s.", {secondTown}));
        break;
    case 4:
        e.news = "Estatus de prohombre";
        e.heading = Heading(male ? "Estatus de Prohombre" : "Estatus de prohombre");
        e.body = Body(Fill("Ya perteneces al grupo de ciudadanos más respetados de %s."_cp, {secondTown}));
        break;
    case 5:
        e.news = "Has sido elegido alcalde";
        e.heading = Heading("Has sido elegido alcalde");
        e.body = Body(Fill(male ? "¡Enhorabuena! Has sido elegido nuevo alcalde por los residentes de %s."_cp
                                : "¡Enhorabuena! Has sido elegida nueva alcaldesa por los residentes de %s."_cp,
                           {secondTown}));
        break;
    case 6: {
        const std::string_view sentence =
            male ? "El %s %s %s de %s fue elegido nuevo Gobernador por el Consejo de la Liga Hanseática."_cp
                 : "La %s %s %s de %s fue elegida nueva Gobernadora por el Consejo de la Liga Hanseática."_cp;
        e.news = Fill(sentence, {m.adjective, m.first, m.family, m.home});
        e.heading = Heading(Fill(male ? "%s %s es el nuevo Gobernador" : "%s %s es la nueva Gobernadora", {m.first, m.family}));
        e.body = Body(Fill(sentence, {m.title, m.first, m.family, m.home}));
        break;
    }
    case 7:
        e.news = "Descubrimiento del Nuevo Mundo";
        e.heading = Heading("Descubrimiento del Nuevo Mundo");
        e.body = Body(SixValues("%s %s %s %s %s de %s ha descubierto el Nuevo Mundo.", m));
        break;
    case 8:
        e.news = "Descubrimiento de nuevo enclave comercial";
        e.heading = Heading("Nuevo lugar de comercio");
        e.body = Body(SixValues("%s %s %s %s %s de %s ha encontrado nuevas posibilidades de comercio en el Mediterráneo."_cp, m));
        break;
    case 9:
        e.news = Fill("Gran celebración en %s"_cp, {town});
        e.heading = Heading(e.news);
        break;
    case 10:
    case 11:
    case 12:
    case 13: {
        static constexpr std::array<std::string_view, 4> kLaunched = {"Goleta terminada", "Carabela terminada",
                                                                      "Nao terminada", "Galeón terminado"_cp};
        static constexpr std::array<std::string_view, 4> kShip = {"tu nueva goleta", "tu nueva carabela", "tu nueva nao",
                                                                  "tu nuevo galeón"_cp};
        const size_t k = static_cast<size_t>(type - eventtype::kFirstShipLaunch);
        e.news = std::string(kLaunched[k]);
        e.heading = Heading(kLaunched[k]);
        e.body = Body(Fill("Ha finalizado la construcción de %s en el astillero de %s."_cp, {kShip[k], town}));
        break;
    }
    case 14: {
        const std::string partnerFirst = FirstName(state, second >> 8u);
        const std::string partnerFamily = FamilyName(state, second & 0xFFu);
        e.heading = Heading("Boda");
        if (first == local) {
            e.news = Fill("Boda de %s %s", {partnerFirst, partnerFamily});
            e.body = Body(Fill(male ? "Hoy, ante los llorosos ojos de su padre, te casarás con la encantadora %s %s en una solemne ceremonia."_cp
                                    : "Hoy, ante los llorosos ojos de su madre, te casarás con el apuesto %s %s en una solemne ceremonia."_cp,
                               {partnerFirst, partnerFamily}));
        } else {
            e.news = Fill("Desposorios de %s %s con %s %s", {m.first, m.family, partnerFirst, partnerFamily});
            e.body = Body(Fill(male ? "Hoy se celebraron los esponsales de %s %s en una espléndida ceremonia. La feliz novia %s %s fue entregada en matrimonio por su padre."_cp
                                    : "Hoy asistimos a la majestuosa boda entre %s %s y el apuesto %s %s. La madre de la novia no pudo contener sus lágrimas."_cp,
                               {m.first, m.family, partnerFirst, partnerFamily}));
        }
        break;
    }
    case 15:
        e.heading = Heading("Has alcanzado el objetivo del juego");
        break;
    case 16:
        if (first < state.world.GetMerchantCount()) {
            e.heading = Heading("Un competidor ha alcanzado el objetivo");
            e.body = Body(SixValues("%s %s %s %s %s de %s ha alcanzado el objetivo del juego y ha ganado la partida.", m) +
                          "\n" + Fill("(%s)", {goal}));
        } else {
            e.heading = Heading("Objetivo de la partida no alcanzado");
            e.body = Body("No has conseguido alcanzar tu objetivo:\n" + Fill("(%s)", {goal}));
        }
        break;
    case 17:
        e.news = Fill("Hambruna en %s", {town});
        e.heading = Heading(e.news);
        break;
    case 18:
        e.news = Fill("Estallido de peste en %s", {town});
        e.heading = Heading(Fill("Propagación de la peste en %s"_cp, {town}));
        break;
    case 19:
        e.news = Fill("Incendio en %s", {town});
        e.heading = Heading(e.news);
        break;
    case 20: {
        const std::string pirate = FamilyName(state, first);
        e.news = Fill("%s ataca de nuevo", {pirate});
        e.heading = Heading(e.news);
        e.body = Body(Fill("El temible pirata %s ha atacado de nuevo a un mercader.", {pirate}));
        break;
    }
    case 21:
        e.news = Fill("Asedio en %s", {town});
        e.heading = Heading(e.news);
        e.body = Body(PrinceBesieges(state, first)
                          ? "El ejército del Príncipe ha levantado su campamento frente a las puertas de la ciudad."_cp
                          : "Saqueadores asedian la ciudad.");
        break;
    case eventtype::kMissionText:
        e.news = std::string(heading);
        e.heading = "\\c" + std::string(heading);
        e.body = Fill("\\c\\f1_%s", {body});
        break;
    case 23:
        e.news = Fill("Bloqueo en %s", {town});
        e.heading = Heading("Bloqueo");
        e.body = Body(Fill("Los barcos de la Liga Hanseática bloquean el puerto de %s."_cp, {town}));
        break;
    case 24:
        e.news = "Nuevo poblado indígena descubierto"_cp;
        e.heading = Heading("Nueva aldea indígena"_cp);
        e.body = Body(SixValues("%s %s %s %s %s de %s ha encontrado nuevas posibilidades de comercio en el Nuevo Mundo."_cp, m));
        break;
    case 25:
        e.heading = Heading("Misión ganada"_cp);
        e.body = Body("¡Enhorabuena! Has superado la misión."_cp);
        break;
    case 26:
        e.heading = Heading("Misión perdida"_cp);
        e.body = Body("Has fracasado en la misión."_cp);
        break;
    case 29:
        e.heading = Heading("Tesoro encontrado");
        if (first == local) {
            e.news = "Has descubierto el tesoro.";
            e.body = Body("Después de buscar durante mucho tiempo, has conseguido encontrar el tesoro."_cp);
        } else {
            e.news = Fill("%s %s ha descubierto el tesoro", {m.first, m.family});
            e.body = Body(Fill("%s %s ha descubierto el tesoro.", {m.first, m.family}));
        }
        break;
    case 30:
        e.news = Fill("Consejo de la Liga en %s", {town});
        e.heading = Heading("Consejo de la Liga");
        e.body = Body(Fill("Hoy se celebrará el Consejo de la Liga Hanseática en %s."_cp,
                           {TownName(state, state.world.aldermanTown)}));
        break;
    case 31:
        e.news = "Ciudad fundada";
        e.heading = Heading("Contrato finalizado");
        e.body = Body(Fill("Has creado la ciudad de %s y, por tanto, has cumplido con el contrato que se te concedió."_cp,
                           {TownName(state, second >> 8u)}));
        break;
    case 32:
        e.news = "Ruta comercial establecida";
        e.heading = Heading("Contrato finalizado");
        e.body = Body(Fill("Has terminado la ruta comercial terrestre entre %s y %s, y con ello has cumplido el contrato.",
                           {TownName(state, second >> 8u), TownName(state, second & 0xFFu)}));
        break;
    case 33:
        e.news = "Pirata derrotado";
        e.heading = Heading("Contrato finalizado");
        e.body = Body(Fill("Has puesto fin a las fechorías del pirata %s %s, y con ello has cumplido el contrato."_cp,
                           {FirstName(state, second >> 8u), FamilyName(state, second & 0xFFu)}));
        break;
    case 34:
        e.news = "Poblado pirata destruido";
        e.heading = Heading("Contrato finalizado");
        e.body = Body("Has destruido el poblado del pirata. Tu misión ha terminado."_cp);
        break;
    case 35:
        e.news = "Ciudad reconstruida";
        e.heading = Heading("Contrato finalizado");
        e.body = Body(Fill("Has ayudado a la ciudad de %s a recuperar su vigor, por lo que has cumplido con tu contrato."_cp,
                           {TownName(state, second >> 8u)}));
        break;
    case 36:
        e.news = "Contrato no cumplido";
        e.heading = Heading("La Liga Hanseática retira su contrato"_cp);
        e.body = Body(second == 0 ? "Desgraciadamente, no has sido capaz de cumplir con el contrato. La Liga Hanseática ha decidido cancelarlo."_cp
                                  : "Desgraciadamente, no has sido capaz de cumplir con el contrato, ya que otro mercader llegó allí antes que tú."_cp);
        break;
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
