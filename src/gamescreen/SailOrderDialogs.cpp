// The texts of refused sail orders. "\f0" and "\f1" pick the parchment's
// fonts; a list is as wide as its widest line.
#include "gamescreen/SailOrderDialogs.h"

#include "2DLib/TextLayout.h"
#include "common/Cp1252.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora {

namespace {

// Indexed by shipClass, so the order of the entries is the order of the class numbers.
// kClassArticles below runs in the same order with the article in front, because "el galeón" is
// masculine and the other three are feminine.
constexpr std::array<std::string_view, 4> kClassNames = {"goleta"_cp, "carabela"_cp, "nao"_cp, "galeón"_cp};
constexpr std::array<std::string_view, 4> kClassArticles = {"la goleta"_cp, "la carabela"_cp, "la nao"_cp,
                                                            "el galeón"_cp};
constexpr std::array<std::string_view, 12> kMonths = {"ene."_cp, "feb."_cp, "mar."_cp, "abr."_cp,
                                                      "may."_cp, "jun."_cp, "jul."_cp, "ago."_cp,
                                                      "sep."_cp, "oct."_cp, "nov."_cp, "dic."_cp};

constexpr std::string_view kListHeading = "Los barcos siguientes no pueden zarpar:"_cp;
constexpr std::string_view kLeadPrefix = "Capitana del convoy"_cp;
// Carries its own font tag, unlike the other sentences here, so it can follow a heading that has
// switched to font 0.
constexpr std::string_view kRiverSentence = "\\f1_En el río sólo pueden navegar las carabelas y las goletas."_cp;
constexpr std::string_view kConvoyQuestion = "¿De veras quieres que zarpe el convoy?"_cp;
constexpr std::string_view kRepairsOnSailing =
    "Las reparaciones del barco se suspenderán al zarpar.\n(los gastos no serán devueltos)"_cp;
constexpr std::string_view kRepairsStopped =
    "Las reparaciones del barco se suspenderán.\n(los gastos no serán devueltos)"_cp;
constexpr std::string_view kLeadUnfit = "El barco ya no cumple los requisitos para ser líder de convoy."_cp;

// The accented answer goes through _cp. The other captions are plain ASCII, whose bytes are the
// same in CP1252.
const std::string kYes(std::string_view("Sí"_cp));
const std::string kNo = "No";
const std::string kSail = "Zarpar";
const std::string kCancel = "Cancelar";
const std::string kRepair = "Reparar";

// The mask keeps the index inside the four names whatever the class holds: 3 gives "galeón", and a
// value of 5 would read entry 1 instead of running past the table.
std::string_view ClassName(const CShip& s) { return kClassNames[s.shipClass & 3]; }
// strnlen stops at the size of the field, so a name that fills it without a terminating zero is
// still read correctly.
std::string ShipName(const CShip& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }
std::string ShipLine(const CShip& s) { return std::string(ClassName(s)) + " " + ShipName(s); }

// A number past the last town gives an empty name, so the sentence built around it stays printable
// with a gap where the town would be.
std::string TownName(const CGameState& state, uint32_t town) {
    return town < state.world.GetTownCount() ? std::string(state.names.GetTownName(town)) : std::string();
}

bool LeadsConvoy(const CGameState& state, uint16_t index) {
    const CShip* s = state.ships.GetShip(index);
    const CConvoy* c = s ? state.ships.GetConvoy(s->convoy) : nullptr;
    return c && c->lead == index;
}

// The lines of a list and the width of the widest in the list font.
struct ListLines {
    std::string text;
    int width = 0;
};

// Builds one line per ship, with the wording of the reasons left to shortText. ships[i] and
// reasons[i] belong together, so a ship that no longer exists is skipped along with its reason and
// the rest stay paired. With leadPrefix the ship leading its convoy is marked at the start of its
// line.
template <class ShortText>
ListLines MakeList(const CGameState& state, const CSailOrderGroup& g, ITextMetrics& metrics, bool leadPrefix,
                   ShortText shortText) {
    ListLines list;
    for (size_t i = 0; i < g.Count(); ++i) {
        const CShip* s = state.ships.GetShip(g.ships[i]);
        if (!s) continue;
        std::string line;
        if (leadPrefix && LeadsConvoy(state, g.ships[i])) line = std::string(kLeadPrefix) + " ";
        line += std::string(ClassName(*s)) + " \"" + ShipName(*s) + "\" " + shortText(g.reasons[i]);
        // Measured before the line break is added and after the prefix and reason are in, so the
        // width covers the line as it will be printed.
        list.width = std::max(list.width, metrics.TextWidth(kOrderListFont, line));
        list.text += line + "\n";
    }
    return list;
}

// Clamped before narrowing to 16 bits: 70000 becomes 65535, where a bare cast would wrap it to
// 4464. A width of 0 hands the sizing back to the aspect.
uint16_t ListWidth(int width) { return static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)); }

// Wording for the list of ships that cannot sail. It differs from RefusalShortText for a patrol
// ship, which there falls to the general "no puede zarpar."; the river text is the same in both.
std::string KindOneShortText(uint16_t reason) {
    if (reason == kRefuseRiver) return "no puede navegar por aguas fluviales.";
    if (reason == kRefusePatrol) return "Es un barco patrulla.";
    return RefusalShortText(reason);
}

} // namespace

// Full sentences for a dialog about one ship. Reasons without a case of their own, such as
// kRefuseBlockaded or kRefusePublicConvoy, end in the general sentence, so the result is never
// empty.
std::string RefusalLongText(uint16_t reason) {
    switch (reason) {
    case kRefuseCrew: return std::string("El barco no puede zarpar porque no hay tripulación suficiente."_cp);
    case kRefuseOverloaded: return std::string("El barco no puede zarpar porque está sobrecargado."_cp);
    case kRefuseHull: return std::string("Debido al mal estado del barco, el capitán se niega a zarpar."_cp);
    case kRefuseMutiny:
        // The two adjacent literals are joined before the _cp suffix applies, so the suffix on the
        // second one covers the whole sentence.
        return std::string("La tripulación se ha amotinado y se niega a zarpar. Aumenta la duración del permiso en "
                           "el puerto para que la moral aumente."_cp);
    case kRefuseRepair: return std::string("El barco está siendo reparado en el astillero."_cp);
    case kRefuseUpgrade: return std::string("El barco está siendo ampliado en el astillero."_cp);
    case kRefusePatrol: return "Es un barco patrulla.";
    case kRefuseRiver: return std::string("El barco no puede navegar por aguas fluviales."_cp);
    case kRefuseFrozen: return std::string("El barco no puede zarpar porque el puerto está helado."_cp);
    default: return std::string("El barco no puede zarpar."_cp);
    }
}

// Predicates that follow a quoted ship name in MakeList, hence the lower-case start: nao "X" está
// sobrecargado.
std::string RefusalShortText(uint16_t reason) {
    switch (reason) {
    case kRefuseCrew: return std::string("no tiene tripulación suficiente."_cp);
    case kRefuseOverloaded: return std::string("está sobrecargado."_cp);
    case kRefuseHull: return std::string("está en malas condiciones."_cp);
    case kRefuseMutiny: return std::string("tiene su tripulación amotinada."_cp);
    case kRefuseRepair: return std::string("está siendo reparado en el astillero."_cp);
    case kRefuseUpgrade: return std::string("está siendo ampliado en el astillero."_cp);
    case kRefuseRiver: return "no puede navegar por aguas fluviales.";
    case kRefuseFrozen: return std::string("está en un puerto helado."_cp);
    default: return std::string("no puede zarpar."_cp);
    }
}

// Turns a group's kind into text, captions and shape. An empty group, or one whose first ship is
// gone, yields the default dialog with empty text. Kinds that set no captions are notices; those
// that do put the agreeing answer first, which OnOrderDialogClosed compares with kFirstAnswer.
OrderDialog DescribeOrderGroup(const CGameState& state, const CSailOrderGroup& g, ITextMetrics& metrics) {
    OrderDialog d;
    if (g.Count() == 0) return d;
    const CShip* first = state.ships.GetShip(g.ships.front());
    if (!first) return d;
    const bool one = g.Count() == 1;
    switch (g.kind) {
    case kAskLeaveConvoy:
        d.text = one ? "\n" + std::string("¿Quieres que el barco "_cp) + ShipName(*first) + " abandone el convoy?"
                     : "\n" + std::string("¿Quieres que los barcos abandonen el convoy?"_cp);
        d.aspect = 0.5f;
        d.captions = {kYes, kNo};
        break;
    case kNoticeCannotSail:
        // One ship gets its name as heading and a full sentence; several share a list. Only the
        // list sets a width, so the single form is sized by its aspect.
        if (one) {
            d.text = "\\f0\n" + ShipLine(*first) + "\n\n\\f1" +
                     (g.reasons.front() == kRefuseRiver ? std::string(kRiverSentence)
                                                        : RefusalLongText(g.reasons.front()));
        } else {
            const ListLines list = MakeList(state, g, metrics, false, KindOneShortText);
            d.text = "\\f0\n\n" + std::string(kListHeading) + "\n\n\\f1" + list.text;
            d.width = ListWidth(list.width + kOrderListMargin);
        }
        break;
    case kAskConvoySail:
        if (one) {
            d.text = "\\f0\n" + ShipLine(*first) + "\n\n\\f1" + RefusalLongText(g.reasons.front()) + "\n\n" +
                     std::string(kConvoyQuestion);
        } else {
            // The prefix is switched on here because the list shows ships of a convoy, where it
            // matters which of them leads.
            const ListLines list = MakeList(state, g, metrics, true, RefusalShortText);
            d.text = "\\f0\n\n" + std::string(kListHeading) + "\n\n\\f1" + list.text + "\n" +
                     std::string(kConvoyQuestion);
            d.width = ListWidth(list.width + kOrderListMargin);
        }
        d.captions = {kSail, kCancel};
        break;
    case kConvoyLead: {
        // Stays 0 when no ship of the group leads its convoy, so the text then speaks of the first
        // ship and its reason.
        size_t at = 0;
        for (size_t i = 0; i < g.Count(); ++i)
            if (LeadsConvoy(state, g.ships[i])) {
                at = i;
                break;
            }
        const CShip* lead = state.ships.GetShip(g.ships[at]);
        const uint16_t reason = g.reasons[at];
        // ValidateSailOrder files kRefuseCrew for a lead that cannot lead a convoy or has less
        // than half its hull. The crew sentence would therefore mislead, and the text about lost
        // fitness replaces it.
        d.text = "\\f0\n" + std::string(kLeadPrefix) + " " + ShipLine(lead ? *lead : *first) + "\n\n\\f1" +
                 (reason == kRefuseCrew ? std::string(kLeadUnfit) : RefusalLongText(reason));
        // Repairs are the one reason the player may override here. OnOrderDialogClosed makes the
        // same test before it sends the convoy, so the two must change together.
        if (reason == kRefuseRepair) {
            d.text += "\n\n\\f1" + std::string(kRepairsOnSailing);
            d.captions = {kSail, kCancel};
        }
        break;
    }
    case kAskStopRepairs:
        if (one) {
            d.text = "\\f0\n" + ShipLine(*first) + "\n\n\\f1" + std::string(kRepairsOnSailing);
        } else {
            const ListLines list = MakeList(state, g, metrics, false, RefusalShortText);
            d.text = "\\f0_\n\n" + std::string(kListHeading) + "\n\n\\f1_" + list.text + "\n\n" +
                     std::string(kRepairsStopped);
            // The heading is printed in font 0 and the lines in the list font, so each is measured
            // in its own font and the wider one counts.
            d.width = ListWidth(std::max(list.width, metrics.TextWidth(0, kListHeading)));
        }
        d.captions = {kSail, kRepair};
        break;
    case kNoticePublicConvoy: {
        // The key of a convoy's group is the number of its lead ship, which is how the convoy is
        // found again. If the ship or its convoy is gone the text stays empty.
        const CShip* key = state.ships.GetShip(static_cast<uint16_t>(g.key));
        const CConvoy* c = key ? state.ships.GetConvoy(key->convoy) : nullptr;
        if (!c) break;
        const std::string dest = TownName(state, c->destTown);
        // A convoy already at sea has no departure left to announce, so just its destination is
        // named. Otherwise the date comes from the current tick plus the convoy's timer.
        if (c->state == kShipAtSea) {
            d.text = "\\f1_\n\nEl convoy se dirige a " + dest + ".";
        } else {
            uint8_t day = 0, month = 0;
            uint16_t year = 0;
            TicksToDate(state.world.tick + c->timer, &day, &month, &year);
            const CShip* lead = state.ships.GetShip(c->lead);
            d.text = "\\f1_\n\nEl convoy " + (lead ? ShipName(*lead) : std::string()) + std::string(" zarpará el "_cp) +
                     std::to_string(day) + " de " + std::string(kMonths[(month + 11u) % 12u]) + " de " +
                     std::to_string(year) + " hacia " + dest + ".";
        }
        break;
    }
    case kAskLeavePatrol:
        d.text = "\\f1_\n\n" + std::string(kClassArticles[first->shipClass & 3]) + " " + ShipName(*first) +
                 std::string(" es un barco patrulla. ¿Sigues queriendo que zarpe?"_cp);
        d.captions = {kSail, kCancel};
        break;
    case kNoticeRiver:
        // A ship in a convoy is announced as the convoy under that ship's name; a ship on its own
        // is named by its class alone.
        d.text = std::string("\\f0_\n\n") +
                 (state.ships.GetConvoy(first->convoy) ? "convoy " + ShipName(*first) : std::string(ClassName(*first))) +
                 "\n\n" + std::string(kRiverSentence);
        break;
    case kNoticeBlockadeDuty:
        d.text = "\\f1_\n\nEl barco " + ShipName(*first) +
                 std::string(" no puede zarpar porque está tomando parte en un bloqueo."_cp);
        break;
    case kNoticeBlockaded:
        // The port is the town of the first ship, which stands for the whole group.
        d.text = std::string("\\f0_\nNingún barco puede zarpar de "_cp) + TownName(state, first->town) +
                 std::string(", ya que la Liga Hanseática ha bloqueado el puerto."_cp);
        break;
    case kNoticeFleet: d.text = "\\f0_\nEl barco no tiene permiso para dejar la flota."; break;
    case kNoticeFrozen:
        d.text = std::string("\\f0_\nNingún barco puede abandonar el puerto de "_cp) + TownName(state, first->town) +
                 std::string(", ya que sus aguas están completamente heladas."_cp);
        break;
    default: break;
    }
    return d;
}

} // namespace velmora
