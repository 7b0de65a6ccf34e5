/*
 * Turns the letters of the pool's global list into one marked-up newspaper text. ComposeChronicle
 * writes the heading, walks the list and opens a new date line when the date changes;
 * ChronicleEntryText then tells each letter. It picks the sentence by letter type, reads the
 * numbers through LetterParams and gets names, towns and titles from CLetterWords. The game state
 * is only read, so the text can be composed again at any time.
 */
#include "sidemenus/ChronicleText.h"

#include "common/Cp1252.h"
#include "sidemenus/LetterBodies.h"
#include "sidemenus/LetterLines.h"
#include "sidemenus/LetterWords.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <string>
#include <string_view>

namespace velmora {

namespace {

using letterlines::Cat;
using letterlines::F;

// What an entry says of the merchant it names; unknown beyond the count.
struct ChronicleMerchant {
    // Null marks an unknown merchant. The callers test it before they use the names, which are
    // empty in that case.
    const CMerchant* m = nullptr;
    std::string article, first, family;
    bool male = true;
};

ChronicleMerchant ChronicleMerchantOf(const CLetterWords& w, uint32_t index) {
    ChronicleMerchant c;
    c.m = w.Merchant(index);
    if (!c.m) return c;
    // Only the lowest bit decides the sex; other bits of the field are ignored.
    c.male = (c.m->isMale & 1) != 0;
    c.article = c.male ? "El" : "La";
    c.first = w.FirstOf(*c.m);
    c.family = w.FamilyOf(*c.m);
    return c;
}

// Three outcomes share this letter: the town held out, it was plundered with buildings lost, or it
// was plundered only. The tests must stay in this order, because the first one recognises a marker
// in the same words that otherwise hold the loot.
std::string SiegeEnded(const CLetterWords& w, const CLetter& l, const LetterParams& p) {
    const std::string town = w.Town(l.key);
    // The loot is a signed high word and an unsigned low word: 1 in W(4) and 5000 in W(2) give
    // 65536 + 5000 = 70536.
    const int64_t loot = static_cast<int64_t>(p.Ws(4)) * 65536 + p.W(2);
    // Both words at 0xFFFF would decode as a loot of -1, so this pair is free to mean that the
    // attackers were beaten.
    if (p.W(2) == 0xFFFF && p.W(4) == 0xFFFF)
        return F("Las huestes enemigas han sido derrotadas después de %u días de asedio sobre la ciudad de %s. Debemos "
                 "agradecer la victoria a nuestras valientes tropas."_cp,
                 {p.W(0), town});
    if (p.W(6) != 0)
        return F("Las huestes enemigas han atravesado las defensas tras %u días de asedio en %s. Han saqueado las arcas "
                 "de la ciudad apoderándose de %i\\C y han destruido %i edificios."_cp,
                 {p.W(0), town, loot, p.W(6)});
    // The sentence names the town before the days, while the arguments keep the order of the other
    // two sentences; the numbered placeholders bridge the difference.
    return F("Las huestes enemigas han atravesado las defensas de %$2$s tras %$1$u días de asedio y han saqueado las "
             "arcas de la ciudad. Se han apoderado de %$3$i\\C."_cp,
             {p.W(0), town, loot});
}

// Byte 5, the pirate's family name, tells the two stories apart: when it is not 0 a merchant
// failed to destroy a pirate settlement, and when it is 0 pirates failed to take the town.
std::string SettlementAttack(const CLetterWords& w, const CLetter& l, const LetterParams& p) {
    if (p.B(5) != 0)
        return F("El %s %s %s %s ha intentado sin éxito destruir el poblado del célebre pirata %s %s."_cp,
                 {CLetterWords::Grade(p.B(0)), CLetterWords::Rank(p.B(1)), w.First(p.B(2)), w.Family(p.B(3)), w.First(p.B(4)),
                  w.Family(p.B(5))});
    std::string text = F("El último ataque pirata sobre %s "_cp, {w.Town(l.key)});
    // 255 in both name bytes means that there is no helper to thank. Otherwise bit 7 of the first
    // name chooses the feminine wording.
    if (p.B(2) == 255 && p.B(3) == 255)
        text += "no ha tenido éxito debido a la eficaz defensa del puerto."_cp;
    else
        text += F((p.B(2) & 0x80) ? "ha fracasado gracias a la ayuda de la %s %s %s %s."
                                  : "ha fracasado gracias a la ayuda del %s %s %s %s.",
                  {CLetterWords::Grade(p.B(0)), CLetterWords::Rank(p.B(1)), w.First(p.B(2)), w.Family(p.B(3))});
    return text;
}

std::string SettlementDestroyed(const CLetterWords& w, const CLetter& l, const LetterParams& p) {
    // Byte 4 packs three things: the rank in the low four bits, the grade in the next three, and
    // the outcome in bit 7. For example 0x93 gives rank 3, grade 1 and a destroyed settlement.
    const std::string_view grade = CLetterWords::Grade((p.B(4) / 16) % 8), rank = CLetterWords::Rank(p.B(4) % 16);
    // Byte 3 is the top byte of D(0) and holds the pirate's first name here, so the amount is cut
    // to its low 24 bits.
    if (p.B(4) & 0x80)
        return F("El %s %s %s %s ha destruido el poblado del célebre pirata %s %s, garantizado así la seguridad de "
                 "%u\\C."_cp,
                 {grade, rank, w.First(p.B(5)), w.Family(p.B(6)), w.First(p.B(3)), w.Family(p.B(7)),
                  static_cast<uint32_t>(p.D(0)) % 16777216u});
    // In this outcome byte 3 is no name and the whole of D(0) is the amount stolen.
    std::string text = F("Los piratas han saqueado %s y han robado %u\\C.", {w.Town(l.key), p.D(0)});
    // A 255 in either name byte drops the sentence about the patrol ship.
    if (p.B(5) != 255 && p.B(6) != 255)
        text += F((p.B(5) & 0x80) ? " El barco patrulla de la %s %s %s %s no ha podido proteger a la ciudad."
                                  : " El barco patrulla del %s %s %s %s no ha podido proteger a la ciudad.",
                  {grade, rank, w.First(p.B(5)), w.Family(p.B(6))});
    return text;
}

std::string LeagueMissionNews(const CLetterWords& w, const LetterParams& p) {
    // The adjective: the grade list, four places on.
    const uint32_t adjective = p.B(1) % 31;
    // The number is unsigned, so without the test a value of 2 would wrap to a huge index when 4
    // is taken off.
    const std::string_view grade = adjective >= 4 ? CLetterWords::Grade(adjective - 4) : std::string_view{};
    std::string text = F("%s %s %s %s %s", {p.B(2) < 128 ? "El" : "La", grade, CLetterWords::Rank(p.B(1) / 32),
                                            w.First(p.B(2)), w.Family(p.B(3))});
    // The top bit is masked out before the choice, so 0x82 tells the same news as 2.
    switch (p.B(0) & 0x7F) {
    case 0: text += F(" ha fundado la ciudad de %s.", {w.Town(p.B(6))}); break;
    case 1: text += F(" ha completado la ruta comercial terrestre entre %s y %s.", {w.Town(p.B(6)), w.Town(p.B(7))}); break;
    case 2: text += F(" ha puesto fin a los terribles actos del pirata %s %s.", {w.First(p.B(6)), w.Family(p.B(7))}); break;
    case 3: text += " ha eliminado el poblado de un pirata."; break;
    case 4: text += F(" ha ayudado a la ciudad de %s a alcanzar una nueva época de prosperidad."_cp, {w.Town(p.B(6))}); break;
    default: break;
    }
    return text;
}

} // namespace

// The eight parameter bytes have no fixed meaning: each case reads them in the layout of its own
// type, so an offset from one case can't be carried over to another. Cases that name a merchant by
// index return an empty text when he isn't found.
std::string ChronicleEntryText(const CGameState& state, const CLetter& l) {
    const CLetterWords w(state);
    const LetterParams p(l);
    const std::string town = w.Town(l.key);
    switch (l.type) {
    case 6: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.W(4));
        if (!m.m) return {};
        // The rank is the last argument but comes before the town in the sentence, hence the
        // numbered placeholders.
        return F("%$1$s %$2$s %$3$s %$4$s ha alcanzado el estatus de %$6$s en su ciudad de residencia, %$5$s",
                 {m.article, CLetterWords::Grade(p.W(6) % 14), m.first, m.family, town, CLetterWords::Rank(p.W(2))});
    }
    case 11:
        return F("Se ha celebrado hoy un Consejo extraordinario de la Liga Hanseática en %s."_cp, {w.Town(p.W(0))});
    case 12: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.W(0));
        if (!m.m) return {};
        return F("%s %s %s %s %s se ha inscrito hoy en el gremio de la ciudad de %s.",
                 {m.article, CLetterWords::Grade(p.W(2)), CLetterWords::Rank(p.W(4)), m.first, m.family, town});
    }
    case 13: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.W(0));
        if (!m.m) return {};
        // W(6) packs the grade in its low four bits and the rank in the next three: 53 gives grade
        // 5 and rank 3. The extra % 14 turns 14 and 15 into 0 and 1.
        return F(m.male ? "El %s %s %s %s ha inaugurado en %s su %iª oficina comercial."_cp
                        : "La %s %s %s %s ha inaugurado en %s su %iª oficina comercial."_cp,
                 {CLetterWords::Grade((p.W(6) % 16) % 14), CLetterWords::Rank((p.W(6) / 16) % 8), m.first, m.family, town, p.W(2)});
    }
    case 14: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.W(0));
        if (!m.m) return {};
        // W(2) is the town the merchant leaves. A value beyond the town count means there is no
        // such town, and the letter tells of a new company instead. In the move, W(4) holds the
        // rank in its low three bits and the grade above: 43 is rank 3, grade 5.
        if (p.W(2) < state.world.GetTownCount())
            return F(m.male ? "El %s %s %s %s abandona %s, su ciudad de residencia, y se traslada a %s."
                            : "La %s %s %s %s abandona %s, su ciudad de residencia, y se traslada a %s.",
                     {CLetterWords::Grade((p.W(4) / 8) % 14), CLetterWords::Rank(p.B(4) % 8), m.first, m.family, w.Town(p.W(2)), town});
        return F("La familia %s crea una compañía en su ciudad de residencia %s."_cp, {m.family, town});
    }
    case 28: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.B(0));
        if (!m.m) return {};
        // Grade and rank come from the merchant's present record, not from the letter, so an old
        // entry shows the titles held today.
        return F(p.B(1) < 30 ? "%s %s %s %s %s ha descubierto un enclave comercial en las tierras lejanas del Sur."
                             : "%s %s %s %s %s ha descubierto un poblado indígena en el Nuevo Mundo."_cp,
                 {m.article, CLetterWords::Grade(m.m->GetRankValue()), CLetterWords::Rank(m.m->GetHomeTownLevel()), m.first, m.family});
    }
    case 35: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.W(0));
        if (!m.m) return {};
        constexpr std::string_view kWedding =
            "Hoy se ha celebrado una boda de la alta sociedad en %s. El Sr. %s %s de %s se ha casado con la dama de %u "
            "años, %s %s, de %s."_cp;
        const std::string his = w.Town(m.m->birthTown);
        // The sentence puts the groom first and the bride second. For a female merchant the two
        // sets of names and towns change places, while W(6) remains the bride's age in both.
        if (m.male)
            return F(kWedding,
                     {town, m.first, m.family, his, p.W(6), w.First(p.B(3)), w.Family(p.B(2)), w.Town(p.W(4))});
        return F(kWedding, {town, w.First(p.B(3)), w.Family(p.B(2)), w.Town(p.W(4)), p.W(6), m.first, m.family, his});
    }
    case 42: return PirateNewsText(w, p);
    case 53:
        return Cat("Hambruna en la ciudad de ", town,
                   " y en las aldeas circundantes. La región necesita recibir rápidamente suministro de grano."_cp);
    case 54: return F("La ampliación de la muralla de la ciudad de %s ha concluido."_cp, {town});
    case 56: return SiegeEnded(w, l, p);
    case 57: return SettlementAttack(w, l, p);
    case 58: return SettlementDestroyed(w, l, p);
    case 83:
        return F("La ciudad de %s está siendo asediada por %i mercenarios desde el amanecer. Es imposible el comercio "
                 "terrestre con la ciudad."_cp,
                 {town, p.W(0)});
    case 85:
        return F("Se ha celebrado hoy la elección del alcalde de %s. %s %s ha sido elegido por %i votos de %i "
                 "posibles."_cp,
                 {town, w.First(p.W(0)), w.Family(p.W(2)), p.W(4), p.W(6)});
    case 86: {
        const ChronicleMerchant m = ChronicleMerchantOf(w, p.W(0));
        if (!m.m) return {};
        return F("Tras una larga expedición, %s %s %s %s %s ha descubierto el Nuevo Mundo."_cp,
                 {m.article, CLetterWords::Grade(p.W(2) % 14), CLetterWords::Rank(p.B(4) % 8), m.first, m.family});
    }
    case 87:
        return F(p.B(1) != 0 ? "El %s %s %s %s de %s ha sido elegido nuevo Gobernador de la Liga Hanseática en el "
                               "Consejo celebrado hoy en %s."_cp
                             : "La %s %s %s %s de %s ha sido elegida nueva Gobernadora de la Liga Hanseática en el "
                               "Consejo celebrado hoy en %s."_cp,
                 {CLetterWords::Grade(p.B(2)), CLetterWords::Rank(p.B(5)), w.First(p.B(3)), w.Family(p.B(4)), w.Town(p.B(0)), town});
    case 88:
        return F("La peste se extiende por las estrechas callejuelas de %s. Los habitantes intentan salvarse de la fría "
                 "mano de la muerte."_cp,
                 {town});
    case 89:
        return F("Un gran incendio se extiende por %s. Los ciudadanos no han conseguido aplacar la furia de las "
                 "llamas.",
                 {town});
    case 111: return LeagueMissionNews(w, p);
    case 123: return MonumentText(w, p, l.key);
    default: return {};
    }
}

std::string ComposeChronicle(const CGameState& state) {
    const CLetterPool& pool = state.letters;
    const CWorld& world = state.world;
    std::string text = Cat("\\c\\f2_", F("Crónica de %u de %s de %u"_cp, {world.day, CLetterWords::Mon(world.month), world.year}),
                           "\n\\l");
    // A date no letter has, so that the first letter opens a group.
    uint32_t day = 0x100, month = 0x100, year = 0x10000;
    bool first = true;
    for (uint16_t i : pool.ListOf(kToGlobalList)) {
        const CLetter* l = pool.GetLetter(i);
        if (!l) continue;
        // The low five bits hold the month, counted from 0, which is why 1 is added when the date
        // is printed.
        const uint32_t m = l->month & 0x1F;
        // Each letter is compared only with the date group before it. Letters of one day share a
        // heading because they stand next to each other in the list; a day split up in the list
        // would get its heading twice.
        if (l->day != day || m != month || l->year != year) {
            day = l->day;
            month = m;
            year = l->year;
            // Blank lines part the groups from each other, so the first group goes without them.
            if (!first) text += "\n\n";
            first = false;
            text += Cat("\\c\\f3_", F("%u. %u. %u", {day, month + 1, year}));
        }
        text += Cat("\n\n\\l\\f0_", ChronicleEntryText(state, *l), "\n\n\\c\\t", std::to_string(kChronicleSeparator), "_");
    }
    text += " ";
    return text;
}

} // namespace velmora
