/*
 * Writes the letter that tells a merchant how a war fleet's hunt for a pirate ended. The outcome
 * picks a title and an opening paragraph, into which the pirate's names are set; the merchant's
 * own prizes and losses follow, then a closing that names the alderman's town. The finished text
 * is packed behind its title in one zero-separated buffer and posted as a mission letter without a
 * mission.
 */
#include "rules/WarFleetReport.h"

#include "common/Cp1252.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/NameLists.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

constexpr uint8_t kOfficialLetter = 61;
// The kinds of a war fleet's result, in the order its letters list them.
enum : uint8_t { kResultSunk, kResultCaptured, kResultLostAtSea, kResultPrize };

// Each outcome's title and opening paragraph; the paragraph names the pirate
// (first name, family name) between its three pieces.
struct OutcomeText {
    std::string_view title;
    std::array<std::string_view, 3> paragraph;
};
// Indexed by the outcome's low two bits, so it needs exactly four rows in this order. A pirate who
// escaped the battle is row 2, one never found is row 0.
constexpr std::array<OutcomeText, 4> kOutcomeTexts = {{
    {"Fracaso"_cp,
     {"Fracaso\n\n\\l\\dNo se ha podido encontrar al pirata "_cp, " "_cp,
      " a pesar de una larga búsqueda de 30 días. Probablemente un espía le avisó de las intenciones de la Liga "
      "Hanseática.\n"_cp}},
    {"Victoria"_cp,
     {"El pirata ha sido capturado\n\n\\l\\dLa misión para capturar al pirata "_cp, " "_cp,
      " ha sido un éxito. Los orgullosos barcos del Marvantia demostraron una vez más que la Liga Hanseática no "
      "sólo ostenta el poder económico.\n"_cp}},
    {"Éxito"_cp,
     {"El pirata ha huido\n\n\\l\\dA pesar nuestros esfuerzos, no fue posible derrotar al pirata "_cp, " "_cp,
      " en la batalla, ya que huyó como alma que llevara el diablo. Sin embargo, esperamos que este ataque le "
      "prevenga de llevar a cabo nuevas fechorías en el Marvantia.\n"_cp}},
    {"Fracaso total"_cp,
     {"Fracaso total\n\n\\l\\dEl pirata "_cp, " "_cp, " consiguió derrotar a nuestra flota.\n"_cp}},
}};

constexpr std::string_view kPrizeBefore = "Tu tripulación apresó el "_cp;
constexpr std::string_view kPrizeAfter = ".\n"_cp;
// One loss told in a sentence of its own, by kind: before and after the
// ship's name.
constexpr std::array<std::array<std::string_view, 2>, 3> kOneLoss = {{
    {"Tu barco "_cp, " luchó valientemente, pero al final se hundió en el fondo del océano.\n"_cp},
    {"Tu barco "_cp, " aguantó las inclemencias de la batalla, pero desgraciadamente fue apresado.\n"_cp},
    {"Tu barco "_cp, " se hundió en una terrible tormenta.\n"_cp},
}};
constexpr std::string_view kLossListHead = "Tus siguientes barcos no presenciaron el final de la batalla:\n"_cp;
constexpr std::string_view kSunkMark = " (Hundido)\n"_cp;
constexpr std::string_view kCapturedMark = " (Apresado)\n"_cp;
// The town's name goes between the two pieces.
constexpr std::array<std::string_view, 2> kClosing = {
    "Muy pronto regresarán los barcos al puerto de "_cp,
    ", y serán devueltos a sus dueños.\n\n\\rEl Consejo de la Liga Hanseática"_cp};

// Relies on the enum's order, with the three losses before the prize. A kind above the prize is no
// loss either, so the report passes over it.
bool IsWarFleetLoss(uint8_t kind) { return kind <= kResultLostAtSea; }

} // namespace

// Adds the merchant's prizes first, then his losses, and nothing when he has neither. The losses
// are counted before a word of them is written, because a single one gets its own sentence and
// several share a list.
void AppendWarFleetReport(const CGameState& state, const std::vector<CWarFleetResult>& results, uint8_t merchant,
                          std::string& text) {
    const CNameLists& names = state.names;
    int losses = 0;
    // Points into `results` at the last loss seen, so it names the right ship only when the count
    // is exactly one.
    const CWarFleetResult* onlyLoss = nullptr;
    for (const CWarFleetResult& r : results) {
        if (r.merchant != merchant) continue;
        if (r.kind == kResultPrize) {
            text += kPrizeBefore;
            text += names.GetShipName(r.shipName);
            text += kPrizeAfter;
        } else if (IsWarFleetLoss(r.kind)) {
            ++losses;
            onlyLoss = &r;
        }
    }
    if (losses == 1) {
        // kOneLoss has no row for a prize; the kind is within its three rows because only losses
        // set this pointer.
        text += kOneLoss[onlyLoss->kind][0];
        text += names.GetShipName(onlyLoss->shipName);
        text += kOneLoss[onlyLoss->kind][1];
        return;
    }
    if (losses == 0) return;
    text += kLossListHead;
    // The list runs backwards through the results: with ship A sunk and then ship B captured, B is
    // named first as "(Apresado)" and A after it as "(Hundido)".
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        if (it->merchant != merchant || !IsWarFleetLoss(it->kind)) continue;
        text += names.GetShipName(it->shipName);
        // A ship lost at sea has no mark of its own; it went down like one
        // sunk in battle.
        text += it->kind == kResultCaptured ? kCapturedMark : kSunkMark;
    }
}

void PostWarFleetReport(CGameState& state, const std::vector<CWarFleetResult>& results, uint8_t merchant,
                        uint8_t pirateFirstName, uint8_t pirateFamilyName, uint8_t outcome) {
    const CNameLists& names = state.names;
    const uint8_t home = state.world.aldermanTown;
    // The mask keeps any byte inside the table: an outcome of 5 reads row 1.
    const OutcomeText& o = kOutcomeTexts[outcome & 3];
    std::string body(o.paragraph[0]);
    body += names.GetFirstName(pirateFirstName);
    body += o.paragraph[1];
    body += names.GetFamilyName(pirateFamilyName);
    body += o.paragraph[2];
    AppendWarFleetReport(state, results, merchant, body);
    body += kClosing[0];
    body += names.GetTownName(home);
    body += kClosing[1];

    // The buffer: the title and its zero byte, the body, four zero bytes.
    std::string buffer(o.title);
    // Added as a single character; an empty or "\0" literal would append nothing, and title and
    // body would run together.
    buffer += '\0';
    buffer += body;
    buffer.append(4, '\0');
    // Bytes not set below stay zero. The alderman's town goes into byte 13 as well as into the
    // letter's key and the closing sentence, so the three agree.
    std::array<uint8_t, CLetter::kMissionHeaderSize> head{};
    head[8] = head[9] = 0xFF; // no mission event
    head[13] = home;
    head[14] = head[15] = 0xFF;
    CLetter letter;
    letter.type = kOfficialLetter;
    letter.key = home;
    letter.SetMission(head, buffer);
    state.letters.PostLetter(merchant, letter);
}

} // namespace velmora
