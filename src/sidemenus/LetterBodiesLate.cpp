// The bodies of the letter types 60 to 133: mission letters, the league's
// orders and verdicts, captains, deliveries, the prince, land wagons, the
// council's resolutions, the governor, thefts and fires, guild auctions,
// the league council's notices, loans of townsmen, children and monuments.
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "battles/TownGuard.h"
#include "rules/TownsmanLoan.h"
#include "sidemenus/LetterBodies.h"
#include "sidemenus/LetterLines.h"
#include "sidemenus/LetterText.h"
#include "sidemenus/LetterWords.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

using letterlines::Cat;
using letterlines::F;

constexpr float kLateTallLetterAspect = 0.75f;
constexpr float kCaravanLetterAspect = 0.875f;
// A goods slot of a theft or fire report holds (good << 8 | amount) below this.
constexpr uint32_t kNoGoodsSlot = 6144;

// What a torn treasure map is for, under its picture: how many of its nine
// pieces he holds and how the treasure is found.
std::string MapPiecesText(uint16_t mask) {
    const int held = std::popcount(static_cast<unsigned>(mask & 0x1FF));
    std::string out = "\n\n\\lEste mapa rasgado marca el lugar donde se esconde un tesoro. ";
    if (held >= 9) out += "Ya tienes sus nueve fragmentos. ";
    else
        out += F("Tienes %u de sus nueve fragmentos; los que faltan irán llegando, y algún informador de las "
                 "tabernas puede vendértelos. "_cp,
                 {static_cast<uint32_t>(held)});
    out += "Cuando uno de tus barcos llegue al lugar señalado, encontrará el tesoro."_cp;
    return out;
}

// The texts a mission letter carries: title, text, then one caption per
// answer, each ending with a zero byte.
std::vector<std::string> MissionTexts(const CLetter& l) {
    std::vector<std::string> texts;
    const std::span<const uint8_t> block = l.MissionText();
    auto at = block.begin();
    while (at != block.end()) {
        const auto end = std::find(at, block.end(), uint8_t{0});
        texts.emplace_back(at, end);
        at = end == block.end() ? end : end + 1;
    }
    return texts;
}

void MissionLetter(const CGameState& state, const CLetter& l, LetterComposition& c) {
    const std::vector<std::string> texts = MissionTexts(l);
    if (texts.size() > 1) c.body += texts[1];
    const uint32_t deadline = l.HeaderU32(4);
    if (state.world.tick < deadline) {
        c.refreshTick = deadline;
        const size_t answers = l.HeaderU8(11);
        for (size_t i = 0; i < answers && 2 + i < texts.size(); ++i) c.request.captions.push_back(texts[2 + i]);
    }
    c.request.sealMerchant = l.HeaderU8(13);
    c.request.sealLetter1 = l.HeaderU8(14);
    c.request.sealLetter2 = l.HeaderU8(15);
}

std::string PlayerFirstName(const CLetterWords& w) {
    const CMerchant* m = w.Player();
    return m ? w.FirstOf(*m) : std::string();
}
std::string PlayerFamilyName(const CLetterWords& w) {
    const CMerchant* m = w.Player();
    return m ? w.FamilyOf(*m) : std::string();
}

// The deadline of a league request: the letter's date and 9 days.
struct LeagueDay {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
};
LeagueDay LeagueDeadline(const CLetter& l) {
    const uint32_t month = (l.month & CLetter::kMonthMask) % 12;
    LeagueDay d;
    TicksToDate((CLetterWords::DaysBeforeMonth(month) + l.year * 365u + l.day + 9u) * 256u, &d.day, &d.month, &d.year);
    return d;
}

std::string LeagueSalutation(const CLetterWords& w, const LetterParams& p) {
    return Cat(CLetterWords::Rank(p.B(0) % 8), " ", w.First(p.B(1)), " ", w.Family(p.B(2)), "\n\n");
}

void LeagueShipRequest(const CLetterWords& w, const CLetter& l, const LetterParams& p, std::string& out) {
    const std::string target = w.Town(p.B(4));
    const LeagueDay deadline = LeagueDeadline(l);
    switch (p.B(3)) {
    case 0: out += F("\\cBoicot a %s\n\n\\l", {target}); break;
    case 1: out += F("\\cBloqueo en %s\n\n\\l", {target}); break;
    case 2: out += F("\\cFlota pirata en %s\n\n\\l", {target}); break;
    default: break;
    }
    out += LeagueSalutation(w, p);
    auto join = [&](std::string_view format) { return F(format, {deadline.day, deadline.month, deadline.year, target}); };
    const uint32_t asked = p.B(5);
    if (p.B(3) == 1) {
        out += F("\\dEl Consejo de la Liga Hanseática ha decidido promover un bloqueo contra la ciudad de %s."_cp,
                 {target});
        out += " Durante el bloqueo no se permitirá la entrada ni la salida del puerto a ningún barco."_cp;
        if (asked == 1)
            out += Cat("\nSe te solicita que proporciones uno de tus barcos.",
                       join(" Asegúrate de que tu barco se une a la flota antes del %u. %u. %u. El convoy se reunirá "
                            "en breve en el puerto de %s."_cp));
        else if (asked >= 2)
            out += Cat("\nSe te solicita que proporciones al menos dos de tus barcos.",
                       join(" Asegúrate de que tu barco se incorpora a la flota antes del %u. %u. %u. El convoy se "
                            "reunirá en breve en el puerto de %s."_cp));
    } else if (p.B(3) == 2) {
        out += "\\dEl Consejo de la Liga Hanseática ha decidido crear una flota para dar caza a los piratas."_cp;
        out += F(" La flota, compuesta por los mejores barcos del Marvantia, debe llevar ante la justicia al temido "
                 "pirata %s %s.\n",
                 {w.First(p.B(6)), w.Family(p.B(7))});
        if (asked == 1)
            out += Cat(" Debes aportar tu mejor barco para esta empresa.",
                       join(" Asegúrate de que tu barco se incorpora a la flota antes del %u. %u. %u. El convoy se "
                            "reunirá en breve en el puerto de %s."_cp));
        else if (asked >= 2)
            out += Cat(" Debes aportar al menos dos de tus mejores barcos para esta empresa.",
                       join(" Asegúrate de que tus barcos se incorporan a la flota antes del %u. %u. %u. El convoy "
                            "se reunirá en breve en el puerto de %s."_cp));
    } else if (p.B(3) == 0) {
        out += F("\\dCumpliendo con la decisión tomada recientemente por el Consejo de la Liga Hanseática, comienza "
                 "el boicot contra la ciudad de %s."_cp,
                 {target});
        if (asked != 0)
            out += Cat(F(" Has sido elegido para vigilar el puerto de %s para evitar que los barcos atraquen "
                         "ilegalmente en la ciudad e intenten comerciar con ella."_cp,
                         {target}),
                       join(" Asegúrate de que tu barco se incorpora a la flota antes del %u. %u. %u. El convoy se "
                            "reunirá en breve en el puerto de %s."_cp));
    }
    out += "\n\n\\lConsejo de la Liga Hanseática"_cp;
}

void Acquittal(const CLetterWords& w, const LetterParams& p, std::string& out) {
    out += Cat("\\l", "Honorable ", w.First(p.B(1)), " ", w.Family(p.B(0)));
    const uint32_t charge = p.W(6);
    switch (charge) {
    case 0:
        out += Cat("\n\n\\dLos hechos por los que se te acusaba, ocurridos en la taberna ", w.Tavern(p.W(4)),
                   " en la ciudad de ", w.Town(p.W(4)),
                   " por haber mantenido contactos con individuos fuera de la ley, no pueden ser probados.");
        break;
    case 1:
        out += Cat("\n\n\\dHoy se ha fallado que las acusaciones de desobedecer el boicot a ", w.Town(p.W(4)),
                   " no se pueden probar.");
        break;
    case 3:
        out += Cat("\n\n\\dHoy se ha fallado que las acusaciones que tienes pendientes por robo a ", w.First(p.B(3)),
                   " ", w.Family(p.B(2)),
                   "que fueron formulados en la ciudad, no se sostienen. Por alguna razón inexplicable, todas las "
                   "pruebas han desaparecido."_cp);
        break;
    case 4:
        out += "\n\n\\dLas acusaciones basadas en la sospecha de que habías contratado a un pirata para atacar a tu "
               "competidor han sido vetadas al carecer de fundamento."_cp;
        break;
    case 5: out += "\n\n\\dLos hechos por los que fuiste acusado de un comportamiento indecente"; break;
    case 6: out += "\n\n\\dLos hechos por los que fuiste acusado de hereje"; break;
    case 7: out += "\n\n\\dLos hechos por los que fuiste acusado"; break;
    case 8:
        out += "\n\n\\dHoy se ha dictaminado que no existen pruebas concluyentes de que hayas cometido un acto "
               "punible bajo las leyes de la Liga Hanseática."_cp;
        break;
    default:
        out += "\n\n\\dLos hechos por los que se te acusaba de promover la piratería no han podido ser demostrados."_cp;
        break;
    }
    if (charge >= 5 && charge <= 7)
        out += " no se sostienen. Los cargos, por lo tanto, se han retirado y recuperas tu buena reputación."_cp;
    else
        out += "Por lo tanto, los cargos han sido retirados y tu reputación permanece intacta.\nTe suplicamos que "
               "aceptes nuestras disculpas por los perjuicios que hayamos podido ocasionarte."_cp;
}

void Verdict(const CLetterWords& w, const LetterParams& p, std::string& out) {
    out += Cat(w.First(p.B(5)), " ", w.Family(p.B(6)));
    const int charge = static_cast<int8_t>(p.B(4));
    constexpr std::string_view kProven = " han quedado demostrados, por lo que se te considera culpable.";
    if (charge == 8)
        out += "\n\n\\dEstas gravísimas acusaciones en tu contra han quedado demostradas. Has manchado el buen "
               "nombre de la Liga Hanseática."_cp;
    else if (charge > 8)
        out += "\n\n\\dLas pruebas de que has cometido actos de piratería son evidentes. Consideramos que eres "
               "culpable de los cargos que se te imputan."_cp;
    else if (charge == 0)
        out += Cat("\n\n\\dLos hechos por los que se te acusaba, ocurridos en la taberna ", w.Tavern(p.B(7)),
                   " en la ciudad de ", w.Town(p.B(7)),
                   " por haber mantenido contactos con individuos fuera de la ley, se han confirmado hoy.");
    else if (charge == 1)
        out += Cat("\n\n\\dHas sido declarado culpable de no haber cumplido con el boicot a ", w.Town(p.B(7)), ".");
    else if (charge == 2)
        out += "\n\n\\dLas pruebas por las que se te acusa del delito de piratería han quedado demostradas, y se te "
               "declara culpable."_cp;
    else if (charge == 3)
        out += Cat("\n\n\\dHas sido declarado culpable por el delito de robo contra ", w.First(p.B(1)), " ",
                   w.Family(p.B(7)), " han quedado demostrados.");
    else if (charge == 4)
        out += "\n\n\\dLa terrible acusación de que habías contratado a un pirata para atacar a uno de tus "
               "competidores ha sido probada."_cp;
    else if (charge == 5)
        out += Cat("\n\nLos hechos por los que fuiste acusado de un comportamiento indecente", kProven);
    else if (charge == 6)
        out += Cat("\n\nLos hechos por los que fuiste acusado de hereje", kProven);
    else if (charge == 7)
        out += Cat("\n\nLos hechos por los que fuiste acusado", kProven);
    constexpr std::string_view kHumiliation =
        "\nPor lo tanto, te condenamos a un humillante castigo.\nComo resultado de esta sanción "_cp;
    switch (p.B(0)) {
    case 0:
        out += Cat("\nPor lo tanto, eres sentenciado por la presente a cumplir un castigo ejemplar.\nTe condenamos a "
                   "pagar la suma de ",
                   F("%u\\C que deberás abonar al prestamista en un plazo máximo de 20 días."_cp, {p.W(2) * 500u}));
        break;
    case 1:
        out += Cat(kHumiliation, F("se han confiscado %u%s %s de la oficina comercial de tu ciudad de residencia.",
                                   {p.B(3), CLetterWords::Unit(p.B(2)), CLetterWords::Good(p.B(2))}));
        break;
    case 2:
        out += Cat(kHumiliation, F("Además, no se te permitirá acceder al puerto de %s durante las próximas %u "
                                   "semanas."_cp,
                                   {w.Town(p.B(2)), p.B(3)}));
        break;
    default: break;
    }
}

void ShipsNotProvided(const CLetterWords& w, const LetterParams& p, std::string& out) {
    out += LeagueSalutation(w, p);
    out += "\n\n";
    const std::string target = w.Town(p.B(4));
    switch (p.B(3)) {
    case 0:
        out += F("\n\\dSe te pidió que proporcionaras uno de tus barcos para el boicot contra %s. Al no hacerlo, la "
                 "Liga Hanseática no pudo llevar a cabo sus planes en %s.\nEsta falta de consideración sin duda "
                 "dañará tu reputación en el Marvantia.\n\nEl Consejo de la Liga Hanseática"_cp,
                 {target, target});
        break;
    case 1:
        out += F("Se te solicitó que proporcionaras uno de tus barcos para ayudar al bloqueo del puerto de %s. Al no "
                 "hacerlo, la Liga Hanseática no pudo lograr su propósito contra la ciudad de %s. \nUna falta de "
                 "consideración tan grave sin duda habrá dañado tu reputación en todo el Marvantia. \n\nEl Consejo de "
                 "la Liga Hanseática."_cp,
                 {target, target});
        break;
    case 2:
        out += p.B(5) < 2 ? F("\n\\dNinguno de tus barcos se ha presentado en el puerto de %s.", {target})
                          : F("\n\\dNinguno de los barcos solicitados se ha presentado en el puerto de %s.", {target});
        out += "\nNos sorprende que te hayas atrevido a hacer caso omiso de una petición del Consejo.\n\\r\n El "
               "Consejo de la Liga Hanseática"_cp;
        break;
    default: break;
    }
}

std::string GoodsAmount(uint32_t amount, uint32_t good) {
    return F(IsLoadGood(static_cast<int>(good)) ? "%u\\L %s" : "%u\\B %s", {amount, CLetterWords::Good(good)});
}

// Theft and fire reports: up to three goods slots, each with its amount.
// False when no slot holds goods.
bool GoodsSlots(const LetterParams& p, std::string_view intro, std::string& out) {
    bool any = false;
    for (int slot : {0, 2, 4}) {
        const uint32_t v = p.W(slot);
        if (v >= kNoGoodsSlot) continue;
        if (!any) out += intro;
        any = true;
        const uint32_t good = v >> 8;
        out += F("%u %s %s\n", {v & 0xFF, IsLoadGood(static_cast<int>(good)) ? "fardo" : "barril", CLetterWords::Good(good)});
    }
    return any;
}

void RaidersOfOffice(const CLetterWords& w, const CLetter& l, const LetterParams& p, std::string& out) {
    out += Cat(w.First(p.B(7)), " ", w.Family(p.B(6)), ",\n\n\\lAnoche nuestros almacenes en ", w.Town(l.key),
               " fueron saqueados por ladrones.\n");
    if (GoodsSlots(p, "Robaron las siguientes mercancías:\n\\c"_cp, out))
        out += "\n\\lDeberíamos contratar a más guardias para evitar que vuelvan a producirse ataques como éste."_cp;
    else
        out += "No sustrajeron ninguna mercancía."_cp;
}

std::string_view LeagueMissionDone(uint32_t kind) {
    switch (kind) {
    case 0: return "Has fundado con éxito la ciudad de %s."_cp;
    case 1: return "Tu intervención ha asegurado la finalización de la ruta comercial terrestre entre %s y %s."_cp;
    case 2: return "Has puesto fin a las terribles acciones del pirata %s %s.";
    case 3: return "Has destruido el poblado del pirata en %s.";
    case 4: return "Tu interés y dedicación han hecho prosperar de nuevo a la ciudad de %s."_cp;
    default: return {};
    }
}

std::string_view LeagueMissionGiven(uint32_t kind) {
    switch (kind) {
    case 0: return "de fundar la ciudad de %s.";
    case 1: return "de establecer una ruta comercial terrestre entre %s y %s.";
    case 2: return "de detener al pirata %s %s.";
    case 3: return "de eliminar el poblado pirata.";
    case 4: return "de hacer prosperar a la ciudad de %s.";
    default: return {};
    }
}

void LeagueMission(const CLetterWords& w, const CLetter& l, const LetterParams& p, std::string& out) {
    out += F("%s %s %s\n\n", {"Honorable ", w.First(p.B(2)), w.Family(p.B(3))});
    const uint32_t kind = p.B(0) & 0x7F;
    auto places = [&](std::string_view format) {
        if (kind == 1) return F(format, {w.Town(p.B(6)), w.Town(p.B(7))});
        if (kind == 2) return F(format, {w.First(p.B(6)), w.Family(p.B(7))});
        if (kind == 3 && l.type == 111) return F(format, {w.Settlement(p.B(6))});
        return F(format, {w.Town(p.B(6))});
    };
    if (l.type == 111) {
        out += places(LeagueMissionDone(kind));
        out += "\nLa Liga Hanseática está en deuda contigo.\n\n"_cp;
        if (p.B(0) & 0x80)
            out += "Se añadirá tu nombre a la lista de candidatos para las próximas elecciones a Gobernador.\n"_cp;
    } else {
        out += Cat("Has recibido el encargo ", places(LeagueMissionGiven(kind)),
                   "\nNo has sido capaz de cumplir la misión encomendada. La Liga Hanseática ha retirado su "
                   "oferta.\n\n"_cp);
    }
    out += Cat((p.B(4) & 0x80) ? " Gobernadora\n" : " Gobernador\n", w.First(p.B(4)), " ", w.Family(p.B(5)));
}

void CouncilResolution(const CLetterWords& w, const CLetter& l, const LetterParams& p, std::string& out) {
    out += "Hoy el Consejo tomó la decisión de "_cp;
    const bool passed = p.B(4) < p.B(5);
    if (passed) {
        switch (p.W(6)) {
        case 0:
            out += F("recaudar un impuesto extra de %u\\C para aumentar las arcas de la ciudad. En breve se cursará la "
                     "solicitud a todos los mercaderes residentes."_cp,
                     {p.D(0)});
            break;
        case 1: out += "aumentar las murallas de la ciudad."; break;
        case 2: out += "incrementar la presencia militar en la ciudad con una nueva unidad."; break;
        case 3:
            out += p.B(1) < p.B(0)
                       ? F("subir los impuestos. El nuevo tipo de gravamen será del %u%% por habitante."_cp, {p.B(0)})
                       : F("reducir los impuestos al nuevo tipo del %u%% por habitante.", {p.B(0)});
            break;
        default: break;
        }
    } else {
        switch (p.W(6)) {
        case 0: out += "no recaudar un impuesto adicional."; break;
        case 1: out += "no ampliar las murallas de la ciudad."; break;
        case 2: out += "no incrementar la presencia militar en la ciudad."; break;
        case 3: out += "no modificar el impuesto por habitante."; break;
        default: break;
        }
    }
    out += F("\n\n\\r El Consejo de la ciudad de %s", {w.Town(l.key)});
}

std::string_view CouncilCallBy(uint32_t b3) {
    switch (b3 % 4) {
    case 0:
        return "\nSi se convoca un Consejo extraordinario de la Liga Hanseática, se notificará a los miembros el asunto "
               "a tratar."_cp;
    case 1:
        return "\nEl Gobernador está considerando si, a raíz de esta situación, debería convocarse un Consejo "
               "extraordinario de la Liga Hanseática."_cp;
    case 2:
        return "\nEl Gobernador está considerando si debería convocarse un Consejo extraordinario de la Liga "
               "Hanseática a raíz de esta situación."_cp;
    default:
        return "\nEn relación a este asunto, el Gobernador está estudiando la conveniencia de convocar un Consejo "
               "extraordinario de la Liga Hanseática."_cp;
    }
}

void CouncilReason(const CGameState& state, const CLetterWords& w, const CLetter& l, const LetterParams& p,
                   std::string& out) {
    const std::string town = w.Town(l.key);
    if (p.B(6) == 1) {
        out += F("\\cSolicitud para convocar al Consejo \n\\l\nHace 10 días tuvo lugar un hecho cuyas consecuencias "
                 "deben ser discutidas urgentemente por los miembros de la Liga Hanseática. ¡Sin embargo aún no has "
                 "convocado al Consejo! ¡Esta situación debe remediarse inmediatamente! Sólo una acción rápida y "
                 "firme puede proteger los intereses de la Liga Hanseática! Por favor, dirígete inmediatamente a tu "
                 "oficina en el ayuntamiento de %s.\n\\r\nEl Consejo de la Liga Hanseática"_cp,
                 {town});
        return;
    }
    if (p.B(6) == 2) {
        out += "\\cEl Consejo no ha sido convocado\n\\l\nComo Gobernador de la Liga Hanseática, es tu obligación "
               "convocar al Consejo para discutir los acontecimientos importantes que tienen lugar. Recientemente has "
               "fracasado en el cumplimiento de este deber, a pesar de la advertencia del Consejo. Dicha actitud "
               "disminuye la confianza que los alcaldes tienen depositada en ti, y, más aún, daña tu reputación en "
               "todo el Marvantia\n\\r\nEl Consejo de la Liga Hanseática"_cp;
        return;
    }
    if (p.B(6) != 0) return;
    const uint32_t reason = p.B(1);
    const std::string place = w.Town(p.B(0));
    if (reason < 5) {
        if (p.B(0) < state.world.GetTownCount()) {
            switch (reason) {
            case 0:
                out += F("\\cImpuesto a la exportación en %s\n\\l\n"_cp, {place});
                out += F("La ciudad de %s anunció hace unos días que gravará un impuesto a la exportación de %s."_cp,
                         {place, CLetterWords::Good(p.B(2))});
                break;
            case 1:
                out += F("\\cImpuesto extraordinario en %s\n\\l\n", {place});
                out += F("Hoy la ciudad de %s declaró que la producción de los mercaderes estará sometida a partir de "
                         "ahora a un impuesto adicional."_cp,
                         {place});
                break;
            case 2:
                out += F("\\cActividad pirata en %s\n\\l\n", {place});
                out += F("Tras los primeros indicios, ha quedado demostrado que la ciudad de %s está enviando piratas "
                         "contra los barcos de la Liga Hanseática. Se piensa que el pirata %s está aliado con %s."_cp,
                         {place, w.Family(p.B(2)), place});
                break;
            case 3: out += "\\cIncremento de la actividad pirata\n\\l\n"; break;
            default:
                out += F("\\cSaqueo de oficinas comerciales en %s\n\\l\n", {place});
                out += F("Hoy se ha sabido que las oficinas comerciales en %s han sido saqueadas. La situación es más "
                         "grave de lo que se imaginó en un principio, ya que parece que tal acción fue ordenada por el "
                         "propio alcalde."_cp,
                         {place});
                break;
            }
        } else {
            out += "\\cIncremento de la actividad pirata\n\\l\nÚltimamente la actividad pirata se ha incrementado en "
                   "el Marvantia. Muchos mercaderes temen perder sus mercancías y propiedades."_cp;
        }
        out += CouncilCallBy(p.B(3));
        out += "\n\\r\nConsejo de la Liga Hanseática"_cp;
        return;
    }
    out += (p.B(4) & 0x80) ? F("Honorable Gobernadora %s %s,\n\n", {w.First(p.B(4)), w.Family(p.B(5))})
                           : F("Honorable Gobernador %s %s,\n\n", {w.First(p.B(4)), w.Family(p.B(5))});
    if (reason == 5)
        out += F("He visto con mis propios ojos un barco pirata navegando hacia el puerto de %s. Lo que significa que "
                 "%s está protegiendo a los piratas, o que incluso podría estar enviándolos con el objeto de debilitar "
                 "la posición de la Liga Hanseática. ¡Debemos tomar medidas contra %s inmediatamente!"_cp,
                 {place, place, place});
    else if (reason == 6)
        out += F("Anoche robaron mi oficina comercial en %s. Estoy convencido de que esta monstruosa acción fue "
                 "planeada al más alto nivel, y pone en peligro no sólo mi seguridad sino también la de todos los "
                 "mercaderes locales en %s. Considero que la Liga Hanseática no debe vacilar a la hora de tomar "
                 "medidas urgentes contra %s."_cp,
                 {place, place, place});
    out += F("\n\\r\n%s %s", {w.First(p.B(2)), w.Family(p.B(3))});
}

void CouncilAnnounced(const CLetterWords& w, const CLetter& l, const LetterParams& p, std::string& out) {
    const uint32_t day = p.B(0), month = p.B(1);
    const uint32_t letterMonth = (l.month & CLetter::kMonthMask) % 12;
    const bool before = month >= 1 && (month - 1 < letterMonth || (month - 1 == letterMonth && day < l.day));
    const uint32_t year = l.year + (before ? 1u : 0u);
    out += "\\cConsejo extraordinario de la Liga";
    out += F("\n\\l\nEl %d de %s de %d ha sido convocado un Consejo extraordinario de la Liga Hanseática en %s."_cp,
             {day, month >= 1 ? CLetterWords::Mon(month - 1) : "", year, w.Town(l.key)});
    constexpr std::string_view kMatter = "\nEl asunto a tratar es %s%s ya que %s\n\n";
    if (p.B(3) > 15) {
        std::string_view motion;
        switch (p.B(3) / 16) {
        case 1: motion = "un bloqueo a "; break;
        case 2: motion = "un boicot a "; break;
        case 3: motion = "una multa elevada a "; break;
        case 4: motion = "una multa moderada a "; break;
        case 5: motion = "una multa leve a "; break;
        default: break;
        }
        std::string reason;
        switch (p.B(3) % 16) {
        case 0:
            reason = F("las mercancías de %s han sido gravadas con un impuesto por su exportación, sin ninguna razón "
                       "en especial."_cp,
                       {CLetterWords::Good(p.B(4))});
            break;
        case 1: reason = "se ha exigido allí un impuesto adicional injusto."_cp; break;
        case 2:
        case 5: reason = "la ciudad protege o envía piratas."_cp; break;
        case 4:
        case 6: reason = "la ciudad está saqueando las oficinas de los mercaderes."_cp; break;
        default: break;
        }
        out += F(kMatter, {motion, w.Town(p.B(2)), reason});
    } else {
        out += F(kMatter, {"para crear una flota pirata", "",
                           "recientemente, la Liga Hanseática ha sido objeto de ataques piratas."_cp});
    }
    out += (p.B(6) & 0x80) ? F("\\lLa %s Gobernadora\n%s %s", {CLetterWords::Grade(p.B(5)), w.First(p.B(6)), w.Family(p.B(7))})
                           : F("\\lEl %s Gobernador\n%s %s", {CLetterWords::Grade(p.B(5)), w.First(p.B(6)), w.Family(p.B(7))});
}

void UnpaidTownsmanLoan(const CGameState& state, const CLetterWords& w, uint16_t index, const CLetter& l,
                        const LetterParams& p, LetterComposition& c) {
    if (OpenTownsmanLoan(state, p.W(2)))
        c.request.captions = {"embargar", "perdonar"};
    else
        c.settleLoanAtOnce = true;
    const std::string town = w.Town(l.key);
    const uint32_t amount = (p.B(4) / 64) * 65536u + p.W(0);
    c.body += F("\n\\l%s %s %s,\n\n", {"Honorable ", w.First(p.B(6)), w.Family(p.B(7))});
    const std::string_view rank = CLetterWords::Rank(p.B(4) & 0x2F);
    if ((index & 2) == 0)
        c.body += Cat(F("el %s %s de %s no puede devolverte las %u\\C que te pidió prestadas.\n"_cp,
                        {rank, w.Family(p.B(5)), town, amount}),
                      "Deberías ser clemente y perdonarle la deuda, lo que ayudaría a mejorar tu reputación.\nSin "
                      "embargo, si decides insistir en la devolución de la deuda, puedo proceder al embargo. Quizá así "
                      "puedas recuperar una o dos piezas de oro. No obstante, considera el efecto negativo que tendrá "
                      "sobre tu reputación."_cp);
    else
        c.body += Cat(F("Ese canalla %s %s de %s no puede pagarte la deuda de %u\\C.", {rank, w.Family(p.B(5)), town, amount}),
                      " Deberíamos proceder al embargo para recuperar todo el oro que sea posible."_cp);
    c.body += Cat("\n\nPor favor, decida en los próximos 10 días si desea seguir adelante con el embargo.\n\n El "
                  "prestamista de "_cp,
                  town);
}

} // namespace

std::string MonumentText(const CLetterWords& w, const LetterParams& p, uint8_t town) {
    return Cat(F(p.W(2) < 128 ? "Se ha erigido una estatua en %s en honor del alcalde %s %s."
                              : "Se ha erigido una estatua en %s en honor de la alcaldesa %s %s.",
                 {CLetterWords::Grade(p.W(0)), w.First(p.W(2)), w.Family(p.W(4))}),
               F(" La estatua mantendrá viva la imagen de uno de los mejores alcaldes que ha tenido la ciudad de %s."_cp,
                 {w.Town(town)}));
}

bool AppendLateLetterBody(const CGameState& state, uint16_t index, const CLetter& l, LetterComposition& c) {
    const CLetterWords w(state);
    const LetterParams p(l);
    const std::string town = w.Town(l.key);
    std::string& out = c.body;
    switch (l.type) {
    case BRIEFSINN_MISSION_AMTLICH:
    case BRIEFSINN_MISSION_PERSOENLICH:
    case BRIEFSINN_MISSION_AUTOMATISCH:
        MissionLetter(state, l, c);
        return true;
    case 65:
        out += Cat(F("\\cMantén a los piratas alejados de %s\n\\l\n"_cp, {w.Town(p.W(0))}),
                   F("Ilustre %s %s", {w.First(p.W(4)), w.Family(p.W(6))}),
                   "el cobarde ataque sufrido por tu barco, el ", w.Ship(p.W(2)), " cerca de ", w.Town(p.W(0)),
                   " no ha sido más que un nuevo intento de intimidar a los mercaderes del Marvantia. Hemos sabido que "
                   "la ciudad de "_cp,
                   w.Town(p.W(0)),
                   " envió al pirata. Sospechamos que pueden estar en camino muchos más.\nPor la presente, los "
                   "miembros de la Liga Hanseática te autorizan para que pongas fin a esta amenaza. Por cada barco "
                   "pirata que hundas, obtendrás una bonificación de 1000\\C.\n\\r\nEl Consejo de la ciudad "_cp,
                   town);
        return true;
    case 66:
        // The reward and the council's town stand at the end, as they always have.
        out += Cat(F("\\cAleja a los piratas de %s\n\\l\n", {w.Town(p.W(0))}),
                   F("Ilustre %s %s", {w.First(p.W(4)), w.Family(p.W(6))}),
                   "Muchas gracias por tu ayuda. Parece ser que la actividad pirata ha cesado y la ciudad de  ha "
                   "aprendido la lección.\nLa generosa recompensa de "_cp,
                   w.Town(p.W(0)), " te ha sido transferida.\n\\r\nEl Consejo de la ciudad ", F("%u\\C", {p.W(2)}),
                   town);
        return true;
    case 67:
        out += F("\\cSaqueo en %s.\n\\l\nTu oficina comercial en %s ha sido asaltada hoy por una muchedumbre furiosa. "
                 "La reacción de los ciudadanos se debe al boicot que pesa sobre ciudad."_cp,
                 {w.Town(p.W(0)), w.Town(p.W(0))});
        return true;
    case BRIEFSINN_MISSIONSKARTE:
    case 110: {
        if (l.type == 110) c.request.sealTown = l.key;
        c.mapPicture = c.makeMapPicture ? c.makeMapPicture(l) : 0;
        out += F("\n\n\\c\\h%u_", {c.mapPicture});
        if (l.type == BRIEFSINN_MISSIONSKARTE) out += MapPiecesText(l.U16At(10));
        return true;
    }
    case 72:
        c.request.sealTown = l.key;
        LeagueShipRequest(w, l, p, out);
        return true;
    case 73:
        out += Cat("\\cPago de la guardia de la ciudad\n\\l\n",
                   p.Ws(0) > 127 ? "\\dExcelentísima alcaldesa "_cp : "\\dExcelentísimo alcalde "_cp,
                   w.First(p.W(0)), " ", w.Family(p.W(2)),
                   ", la cantidad destinada al pago de la guardia de la ciudad el mes pasado ascendió a "_cp,
                   F("%i", {p.D(4)}), "\\C. La cantidad ya ha sido cobrada.\n\n\\rEl Consejo de la ciudad ", town);
        return true;
    case 74:
        c.request.sealTown = l.key;
        Acquittal(w, p, out);
        return true;
    case 75:
        c.request.sealTown = l.key;
        Verdict(w, p, out);
        return true;
    case 76:
        c.request.sealTown = l.key;
        ShipsNotProvided(w, p, out);
        return true;
    case BRIEFSINN_KAPITAENAUFSTIEG:
        out += Cat("\\cEl capitán reclama más salario\n\n\\l\\dEl capitán "_cp, w.First(p.W(0)), " ",
                   w.Family(p.W(2)), ", que está actualmente al mando del "_cp, w.Ship(p.W(4)),
                   ", solicita una paga diaria de ",
                   F("%u\\C. Dado que ahora cuenta con mayor experiencia, cree justificada esta petición de aumento de "
                     "sueldo."_cp,
                     {p.W(6)}));
        return true;
    case 78:
        out += Cat("\\lEstimado mercader ", w.First(p.B(7)), " ", w.Family(p.B(6)),
                   "\n\n\\dGracias por tu generosa oferta. Sin embargo, de momento no me interesa ponerme a tu "
                   "servicio.\n\n\\cUn saludo\n\\r",
                   w.First(p.W(0)), " ", w.Family(p.W(2)), ",\nCapitán del "_cp, w.Ship(p.W(4)));
        return true;
    case 79:
        out += Cat("\\lMiserable ", w.First(p.W(4)), " ", w.Family(p.W(6)),
                   "\n\nLa próxima vez deberías reunir el dinero suficiente para poder tentar a un capitán de mi "
                   "categoría.\n\n\\cHasta nunca\n\\r"_cp,
                   F("%s %s", {w.First(p.W(0)), w.Family(p.W(2))}));
        return true;
    case 80:
        out += Cat(w.First(p.B(7)), " ", w.Family(p.B(6)), "\n\n\\lAbandono del servicio en el ", w.Ship(p.W(4)),
                   " Abandono el servicio en el .\n\n\\rAdiós...y gracias por el pescado.\n"_cp,
                   F("%s %s", {w.First(p.W(0)), w.Family(p.W(2))}));
        return true;
    case 81:
        out += Cat("\\lEstimado ", w.First(p.W(4)), " ", w.Family(p.W(6)),
                   "\n\nAcepto tu generosa oferta con profunda gratitud.\nTe espero en el ", w.Tavern(l.key), " en ",
                   town, "\n\n\\cSaludos cordiales.\n\\r", F("%s %s", {w.First(p.W(0)), w.Family(p.W(2))}));
        return true;
    case BRIEFSINN_KAPITAEN_ALTER:
        out += Cat((p.B(0) & 1) ? "\\lMi admirado " : "\\lEstimado ", w.First(p.B(7)), " ", w.Family(p.B(6)));
        if (p.B(2) & 1)
            out += Cat("\n\nDebo comunicarte, muy a mi pesar, que estoy cansado de la vida en la mar y que anhelo la "
                       "merecida paz de la jubilación.\nEn cuanto mi amado "_cp,
                       w.Ship(p.W(4)),
                       " llegue al siguiente puerto, abandonaré el barco.\nTe deseo un próspero futuro y que sigas "
                       "teniendo éxito con tu empresa.\n\n\\cRespetuosamente tuyo\n\\r"_cp);
        else
            out += "\n\nLa edad es como una pesada losa sobre mis hombros. Lamento profundamente anunciarte que me "
                   "gustaría jubilarme cuanto antes.\nAbandonaré el barco cuando llegue al siguiente puerto.\nTe "
                   "deseo a ti y a tu negocio el mayor de los éxitos.\n\n\\cGracias y hasta siempre\n\\r"_cp;
        out += F("%s %s,\ncapitán del %s"_cp, {w.First(p.W(0)), w.Family(p.W(2)), w.Ship(p.W(4))});
        return true;
    case 90:
        c.request.sealTown = l.key;
        out += Cat((p.B(7) & 0x80) ? "Estimada señora "_cp : "Estimado señor "_cp, w.First(p.B(7)), " ",
                   w.Family(p.B(6)), "\n\nNo nos has decepcionado al conseguir entregar los suministros de ",
                   p.W(2) < kGoodsCount ? GoodsAmount(p.W(4), p.W(2)) : std::string(),
                   " en el plazo acordado. Nos gustaría aprovechar esta oportunidad para agradecértelo una vez más, "
                   "confiando en poder contar de nuevo contigo en el futuro.\n"_cp);
        if (static_cast<uint64_t>(p.W(4)) * p.W(0) > 0)
            out += Cat("La bonificación acordada de "_cp, F("%u", {static_cast<uint64_t>(p.W(4)) * p.W(0)}),
                       "\\C ya te ha sido pagada.\n");
        out += Cat("\nSiempre tuyo\n\nEl Consejo de la ciudad de ", town);
        return true;
    case 91:
        c.request.sealTown = l.key;
        out += Cat((p.B(7) & 0x80) ? "Querida " : "Querido ", w.First(p.B(7)), " ", w.Family(p.B(6)),
                   "\n\nConfiábamos en que cumplieras con lo acordado en lo referente al suministro de "_cp,
                   p.W(2) < kGoodsCount ? GoodsAmount(p.W(0), p.W(2)) : std::string(),
                   ". Por desgracia nos has decepcionado, y tendremos que pensárnoslo dos veces antes de hacerte un "
                   "pedido en el futuro.\n\nEl Consejo de la ciudad de "_cp,
                   town);
        return true;
    case 92:
        c.request.sealTown = l.key;
        out += F("Ilustre %s %s", {w.First(p.W(0)), w.Family(p.W(2))});
        out += p.W(4) < state.world.GetTownCount()
                   ? F("\n\n\\dHoy ha terminado el boicot contra la ciudad de %s.", {w.Town(p.W(4))})
                   : F("\n\n\\dHoy ha finalizado el bloqueo contra la ciudad de %s.", {w.Town(p.W(4) % 256)});
        if (p.W(6) != 0)
            out += " Gracias por colaborar con uno de tus barcos favoreciendo así el éxito del boicot. Puedes "
                   "disponer de él cuando desees.\n\nEl Consejo de la Liga Hanseática"_cp;
        return true;
    case 93:
        c.headerFont = 1;
        out += Cat("Hoy en ", town,
                   F(" has ofrecido la cantidad de %u\\C por %s %s de %s %s.",
                     {p.W(6) * 10u, CLetterWords::ClassLower(p.B(4) % 4), w.Ship(p.W(2)), w.First(p.B(1)), w.Family(p.B(0))}));
        return true;
    case 94:
        c.request.aspect = kLateTallLetterAspect;
        out += Cat("\nEl respeto del que gozas en ", town,
                   " es suficiente para alcanzar el siguiente estatus. Sin embargo, no eres lo bastante rico para "
                   "progresar.");
        return true;
    case 96:
        c.headerFont = 1;
        out += F("\nTu oficina comercial en %s está terminada.\n\nEl jefe de obra"_cp, {town});
        return true;
    case 97:
        c.headerFont = 1;
        out += F("\nLa capacidad de tu oficina comercial en %s se ha ampliado a %u\\L.\n\nEl jefe de obra", {town, p.Ws(0)});
        return true;
    case BRIEFSINN_ZAHLEDIVIDENDE: {
        const uint32_t value = p.W(2) * 65536u + p.W(4);
        out += Cat("El valor de tu compañía se ha incrementado en "_cp, F("%u", {value}),
                   "\\C durante los tres últimos meses. "_cp,
                   p.Ws(0) == -1 ? std::string("El prestamista, que posee ")
                                 : Cat(w.First(p.B(1)), " ", w.Family(p.B(0)), ", que posee "),
                   F("%i", {p.W(6)}), " acciones de tu empresa, recibe ",
                   F("%u", {static_cast<uint64_t>(value) * p.W(6) / 400}), "\\C en concepto de dividendos.");
        return true;
    }
    case BRIEFSINN_FUERST_KREDIT_FRAGE: {
        const std::string goods = FormatGoodsAmountList(static_cast<int>(p.B(4)), static_cast<int>(p.B(3)),
                                                        static_cast<int>(p.B(2)), static_cast<int>(p.B(1)),
                                                        static_cast<int>(p.B(0)));
        out += F("\\l%s %s %s\n\n\\l\\dEn este momento hay una gran escasez de suministros en nuestra ciudad. Te "
                 "agradeceríamos que nos prestaras %s durante unas semanas. \nTendrías que entregar este pedido el %d "
                 "de %s Tu remuneración ascenderá al valor total de la mercancía más la mitad de ésta.\n\nEl "
                 "Príncipe"_cp,
                 {"Honorable", PlayerFirstName(w), PlayerFamilyName(w), goods, p.B(5),
                  p.B(6) >= 1 ? CLetterWords::Mon(p.B(6) - 1) : ""});
        if (p.B(7) != 254) {
            const uint32_t month = (l.month & CLetter::kMonthMask) % 12;
            const uint32_t deadline = (CLetterWords::DaysBeforeMonth(month) + l.year * 365u + l.day + 13u) * 256u;
            if (deadline >= (state.world.tick & ~0xFFu)) {
                c.request.captions = {"Aceptar"};
                c.refreshTick = deadline + 256;
            }
        }
        return true;
    }
    case 101: {
        const std::string goods = FormatGoodsAmountList(static_cast<int>(p.B(4)), static_cast<int>(p.B(3)),
                                                        static_cast<int>(p.B(2)), static_cast<int>(p.B(1)),
                                                        static_cast<int>(p.B(0)));
        out += F("\\l%s %s %s\n\n\\l\\dVe al encuentro de mi emisario el %d de %s a las puertas de la ciudad para "
                 "entregarle la carga de %s. \n\nEl Príncipe"_cp,
                 {"Honorable", PlayerFirstName(w), PlayerFamilyName(w), p.B(5), p.B(6) >= 1 ? CLetterWords::Mon(p.B(6) - 1) : "",
                  goods});
        return true;
    }
    case 133:
        if (p.W(0) > 1) return true;
        out += F(p.W(0) == 0 ? "\\l%s %s %s\n\n\\l\\dTu entrega nos ha sido de gran ayuda. Como acordamos, aquí están "
                               "tus %d\\C.\n\nEl Príncipe"_cp
                             : "\\l%s %s %s\n\n\\l\\dDesgraciadamente solo puedo pagarte %d\\C por tus mercancías, "
                               "debido a un desafortunado incidente ocurrido en mi ciudad.\n\nEl Príncipe"_cp,
                 {"Honorable", PlayerFirstName(w), PlayerFamilyName(w), p.W(2)});
        return true;
    case 102:
        c.request.aspect = kCaravanLetterAspect;
        out += F("La caravana de %s ha llegado a %s.", {w.Town(p.W(0)), w.Town(p.W(2))});
        return true;
    case 103:
        out += F("La caravana de %s no pudo continuar su viaje, pues la ciudad de %s se halla sitiada.",
                 {w.Town(p.W(0)), w.Town(p.W(2))});
        return true;
    case 104:
        out += p.W(0) != p.W(2)
                   ? F("No protegiste tu caravana de %s con guardias suficientes. Los ladrones robaron algunas "
                       "mercancías justo a las afueras de %s."_cp,
                       {w.Town(p.W(0)), w.Town(p.W(2))})
                   : F("Los ladrones consiguieron robar algunas de tus mercancías de la caravana de %s, cuando esta "
                       "regresaba a %s."_cp,
                       {w.Town(p.W(0)), w.Town(p.W(2))});
        return true;
    case 105:
        out += "¡Las tropas del Príncipe estaban por todas partes! Tuvimos que huir para salvar nuestras vidas "
               "abandonando las mercancias."_cp;
        return true;
    case 106:
        out += Cat("¿Cómo te van las cosas\n"_cp, w.PlayerName(), "\n\nHemos conseguido abordar ", " la ciudad ",
                   w.Town(p.B(2)), ". Tu parte de las mercancías y el oro asciende a "_cp,
                   F("%i\\C.\n\\c\nEl capitán pirata %s %s del %s"_cp,
                     {p.D(4), w.First(p.B(0)), w.Family(p.B(1) & 0x7F), w.Ship(p.B(3))}));
        return true;
    case 107:
        c.request.sealTown = l.key;
        CouncilResolution(w, l, p, out);
        return true;
    case 108:
        out += Cat("El nuevo impuesto exigido por ", town, ", fue abonado hoy. La cantidad total recaudada fue de ",
                   F("%u", {p.D(4)}), "\\C. Tu contribución asciende a "_cp,
                   F("%u", {static_cast<uint32_t>(p.D(0)) & 0x7FFFFFFFu}), "\\C.\n");
        if (p.D(0) < 0) out += "Al no disponer de suficiente oro, se te conceden 7 días para abonar la cantidad pendiente."_cp;
        return true;
    case 109:
        c.request.sealTown = l.key;
        out += Cat("Honorable ", CLetterWords::Grade(p.B(3)), (p.B(4) & 0x80) ? " Alcaldesa " : " Alcalde ", w.First(p.B(4)), " ",
                   w.Family(p.B(5)),
                   ",\n\nDesde el Consejo de la Liga Hanseática seguimos con interés tu brillante carrera. Confiamos en "
                   "que lograrás tu meta y llegarás a ser un respetado mercader del Marvantia. Incluso podrías llegar "
                   "a ocupar el puesto de Gobernador en un futuro no muy lejano. Pero debes tener en cuenta que "
                   "solamente aquél que se dedique con esmero a los intereses de Liga Hanseática puede aspirar a este "
                   "cargo. Te aconsejamos que acudas a la oficina del Gobernador en el ayuntamiento y aceptes las "
                   "misiones que se te proponen. Si las cumples con diligencia te harás merecedor del más alto honor. "
                   "Acude a mi despacho en "_cp,
                   town, " para mantener una pequeña charla sobre algunos negocios de la Liga Hanseática. "_cp,
                   "\n\nRespetuosamente,\n",
                   (p.B(1) & 0x80) ? Cat("La ", CLetterWords::Grade(p.B(0)), " Gobernadora\n")
                                   : Cat("El ", CLetterWords::Grade(p.B(0)), " Gobernador\n"),
                   w.First(p.B(1)), " ", w.Family(p.B(2)));
        return true;
    case 111:
    case 112:
        c.request.sealTown = l.key;
        LeagueMission(w, l, p, out);
        return true;
    case 115:
        RaidersOfOffice(w, l, p, out);
        return true;
    case 116:
        out += Cat(CLetterWords::Rank(p.B(2)), " ", w.First(p.B(1)), " ", w.Family(p.B(0)),
                   F(",\n\n\\lAnoche forzaron nuestros almacenes en %s.", {town}),
                   p.W(2) > 255 ? " Afortunadamente los guardias atraparon al culpable, que fue entregado "
                                  "inmediatamente a las autoridades de la ciudad."
                                : " Los centinelas de la ciudad atraparon al culpable.",
                   F(" Al parecer trabajaba bajo las órdenes de tu oponente, %s %s %s %s %s."_cp,
                     {(p.W(4) & 0x8000) ? "la" : "el", CLetterWords::Grade(p.B(7)), CLetterWords::Rank(p.B(6)), w.First(p.B(5)),
                      w.Family(p.W(4) % 256)}),
                   " Ya se ha formulado la pertinente acusación contra este mercader."_cp);
        return true;
    case 117:
        out += Cat(w.First(p.B(7)), " ", w.Family(p.B(6)), "\n\\lUno de nuestros almacenes ha sido destruido por el "
                                                           "incendio.");
        if (!GoodsSlots(p, " Las siguientes mercancías fueron devoradas por las llamas:\n\\c"_cp, out))
            out += " Afortunadamente no se destruyó ninguna mercancía."_cp;
        return true;
    case 118:
    case 125:
    case 126:
    case 127:
        out += F("Honorable %s %s,\n\n", {w.First(p.B(0)), w.Family(p.B(1))});
        if (l.type == 118)
            out += F("Hemos conseguido vender su edificio (%$2$s) en la subasta del Gremio de %$1$s. Ha sido adquirido "
                     "por %d00\\C por %s %s. Ya se ha transferido el dinero a sus arcas. Esperamos que no tenga nada "
                     "que objetar por la pequeña suma de %d0\\C que hemos retirado como pago por los servicios "
                     "prestados."_cp,
                     {town, CLetterWords::Building(p.B(5)), p.W(6), w.First(p.B(2)), w.Family(p.B(3)), p.W(6)});
        else if (l.type == 125)
            out += F("Durante la subasta, hemos adquirido para usted un edificio (%$2$s) en la ciudad de %$1$s al "
                     "precio de %d00\\C. Como sabe, nuestros honorarios ascienden a %d0\\C.",
                     {town, CLetterWords::Building(p.B(5)), p.W(6), p.W(6)});
        else if (l.type == 126)
            out += F("Desgraciadamente no pudimos vender su edificio (%s) en la subasta que tuvo lugar hoy en el Gremio "
                     "de %s.",
                     {CLetterWords::Building(p.B(5)), town});
        else
            out += F("Hemos adquirido para usted un edificio (%$2$s) en la subasta del gremio de %$1$s por la cantidad "
                     "de %$3$d00\\C, comprado a %$4$s %$5$s.",
                     {town, CLetterWords::Building(p.B(5)), p.W(6), w.First(p.B(2)), w.Family(p.B(3))});
        return true;
    case 119:
        CouncilReason(state, w, l, p, out);
        return true;
    case 120:
        CouncilAnnounced(w, l, p, out);
        return true;
    case BRIEFSINN_KREDIT_PFAENDEN:
        UnpaidTownsmanLoan(state, w, index, l, p, c);
        return true;
    case 122:
        out += F((p.W(0) & 0x80) ? "Anotación en el diario\n\n¡Cuánta felicidad! ¡Que resuenen las campanas de todas "
                                   "las iglesias! ¡Que todo el mundo participe del nacimiento de nuestra querida hija "
                                   "%s!"_cp
                                 : "Anotación en el diario\n\nHoy nuestros corazones se llenaron de felicidad y orgullo "
                                   "con el nacimiento de un varón. ¡En honor a nuestra familia, a partir de este "
                                   "momento se le conocerá por el noble nombre de %s!"_cp,
                 {w.First(p.W(0))});
        return true;
    case 123:
        out += Cat("\n\n\\l\\d", MonumentText(w, p, l.key));
        return true;
    case 124:
        out += F("\n\\cSubida de sueldo\n\n\\lEl administrador de tu oficina comercial de %s ha adquirido mucha "
                 "experiencia y en consecuencia, considera justificado aumentarse el salario a %u\\C al día."_cp,
                 {town, p.Ws(0)});
        return true;
    case 128: {
        c.request.sealTown = l.key;
        if (const CMerchant* m = w.Merchant(p.B(4))) out += F("\\l%s %s,\n\n\n", {w.FirstOf(*m), w.FamilyOf(*m)});
        out += F("Muchas gracias por acometer la tarea de construir una ruta comercial terrestre entre %s y %s.",
                 {w.Town(p.B(2)), w.Town(p.B(3))});
        out += "\nLleva materiales de construcción a los mercaderes, y entrégalos en las puertas de la ciudad. Las "
               "entregas parciales se aceptarán igualmente.\n\n"_cp;
        out += F(" La ruta comercial terrestre debe estar abierta antes del %u. %u. %u.",
                 {p.B(5), p.W(6) % 12 + 1, p.W(6) / 12});
        out += F("\n\n\\l%s %s %s", {"gobernador", w.First(p.B(0)), w.Family(p.B(1))});
        return true;
    }
    case 129:
        out += F("El galeón ya puede ser construido\n\nCon gran orgullo, el astillero de %s anuncia que dispone de "
                 "capacidad para la construcción de estos barcos."_cp,
                 {town});
        out += F("\nDesde este momento, se ofrece a todos los mercaderes el galeón como un nuevo tipo de "
                 "embarcación.\n\n\\lLa ciudad de %s"_cp,
                 {town});
        return true;
    case 130:
        out += Cat("\\cAhora eres un mercader respetado.\n\n\\l",
                   F("Honorable %s %s %s %s", {CLetterWords::Grade(p.W(0)), CLetterWords::Rank(p.W(2)), w.First(p.W(4)), w.Family(p.W(6))}),
                   F(",\n\nHas conseguido convertirte en un mercader respetado y admirado en la ciudad de %s.", {town}),
                   " Por ello, se te concede el derecho de establecer negocios en nuestra ciudad.\n\nDeseando que tu "
                   "éxito comercial prospere,\n\n\\rLa ciudad de "_cp,
                   town);
        return true;
    case 132:
        c.request.sealTown = l.key;
        out += Cat("Honorable ", CLetterWords::Grade(p.B(0) % 32), " ", CLetterWords::Rank(p.B(1)), " ", w.First(p.B(3)), " ",
                   w.Family(p.B(2)),
                   ",\n\nEspero que sepas en lo que te has metido. Se te entregará un mapa con la posición aproximada "
                   "de un poblado pirata. Encuentra su localización exacta y envía allí a tus mejores barcos para "
                   "acabar con ese siniestro lugar.\n"_cp,
                   F("El Consejo de la Liga Hanseática solicita que el encargo esté terminado el %u de %s de %u."_cp,
                     {p.B(4) % 64, CLetterWords::Month(p.B(5)), p.W(6)}),
                   "\nComo contraprestación a tus servicios, el Consejo te autoriza a quedarte con los bienes que "
                   "obtengas durante el transcurso de la misión. \n\nEl Consejo de la Liga Hanseática"_cp);
        return true;
    default:
        return false;
    }
}

} // namespace velmora
