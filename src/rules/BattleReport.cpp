/*
 * Turns a decided battle into text, letters and mission counts. ReportBattle first has
 * CollectBattleLines sort the ships by the side they started on, and the two filled side reports
 * then feed the full report, the chronicle letter and the mission tallies. The short message draws
 * instead on the battle's record of the last actor to leave. Ships, convoys and hulls are read as
 * they stand at the call, so it must run before sunk or captured ships are cleared from the
 * battle.
 */
#include "rules/BattleReport.h"

#include "common/RankTitles.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// The three tables share one order, indexed by the low two bits of shipClass, so a change to one
// must be made in all. Class 2 gives "nao", "la nao" and "su nao".
constexpr std::string_view kReportClassWords[4] = {"goleta", "carabela", "nao", "galeón"_cp};
constexpr std::string_view kReportShipPhrases[4] = {"la goleta", "la carabela", "la nao", "el galeón"_cp};
constexpr std::string_view kReportOwnPhrases[4] = {"su goleta", "su carabela", "su nao", "su galeón"_cp};
constexpr std::string_view kBattleHeading = "\\c\\f3_Batalla naval:\n\n\\l\\f1_";

// One who reads of the battle: a participant, or the owner of a ship that
// sailed in one of the convoys.
struct ReportReader {
    uint16_t merchant;
    // Nonzero when the computer steered this merchant's ships: he gets the full report as a
    // letter. At zero he gets the short message, on his own machine alone.
    uint8_t automatic;
    // Decides which result text he reads and whose ships are listed as his own.
    uint8_t side;
};

// Null when the actor's ship number is past the ship list. The range is checked before the cast,
// since cutting a larger number to 16 bits could name another ship.
const CShip* ShipOfActor(const CGameState& state, const CShipActor& actor) {
    return actor.motion.ship < state.ships.ShipCount() ? state.ships.GetShip(static_cast<uint16_t>(actor.motion.ship))
                                                       : nullptr;
}

// A name that fills its whole array has no closing zero, so the length is bounded by the array
// size.
std::string ReportShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

// The ships a side brought: its convoy's chain, or its one ship.
template <class Visit> void ForEachShipOfSide(const CGameState& state, const CSeaBattle& battle, uint8_t side, Visit&& visit) {
    const CShipManager& sm = state.ships;
    // A first ship outside the list means the side has nothing to visit.
    const uint32_t first = battle.firstShipOfSide[side];
    if (first >= sm.ShipCount()) return;
    // The next links are followed only when the side's convoy still exists; otherwise the first
    // ship alone is visited.
    if (sm.GetConvoy(battle.convoy[side]))
        sm.Ships().ForEachInChain(static_cast<uint16_t>(first), &CShip::next,
                                  [&](uint16_t, const CShip& s) { visit(s); });
    else
        visit(*sm.GetShip(static_cast<uint16_t>(first)));
}

// The first participant on a side, or none.
int FirstParticipantOf(const CSeaBattle& battle, uint8_t side) {
    for (uint8_t p = 0; p < battle.participantCount; ++p)
        if (battle.SideOf(p) == side) return p;
    return -1;
}

uint16_t SideMerchant(const CSeaBattle& battle, uint8_t side) {
    const int p = FirstParticipantOf(battle, side);
    // A side without a participant counts as the pirate's, so callers get a usable owner value
    // instead of an index of -1.
    return p < 0 ? CSeaBattle::kPirate : battle.participantMerchant[static_cast<size_t>(p)];
}

// Bit 0 stands for side 0 and bit 1 for side 1: with pirateBits 2, only side 1 acts as a pirate.
bool SideActsAsPirate(const CSeaBattle& battle, uint8_t side) { return ((battle.pirateBits >> (side & 1)) & 1) != 0; }

// The lead ship of a side's convoy is afloat and has a captain: the pirate's
// name is known.
bool LeadHasCaptain(const CGameState& state, const CSeaBattle& battle, uint8_t side) {
    // A side without a convoy has no lead ship here, so a pirate sailing a single ship outside a
    // convoy stays unknown. The captain's person entry must also be in use, not just referred to
    // by the ship.
    const CShipManager& sm = state.ships;
    const CConvoy* convoy = sm.GetConvoy(battle.convoy[side & 1]);
    const CShip* lead = convoy ? sm.GetShip(convoy->lead) : nullptr;
    return lead && lead->hull > 0 && lead->HasCaptain(sm) && !sm.IsPersonFree(lead->captain);
}

// "del"/"de"/"el" and the merchant's rank word and names; a war fleet, which
// has no names, plainly as the fleet; a pirate by his name when it is known.
std::string OwnerPhrase(const CGameState& state, const CSeaBattle& battle, uint16_t owner, bool deForm, bool pirateSide,
                        bool nameKnown) {
    // On a side acting as a pirate the owner's record is never looked up. A merchant there falls
    // through to "desconocido", because only kPirate as owner gets the pirate's name, and so his
    // identity does not show in the text. An owner without a merchant record on an honest side
    // ends up there too.
    if (!pirateSide) {
        if (owner == CSeaBattle::kWarFleet) return deForm ? "de la flota de guerra" : "la flota de guerra";
        if (const CMerchant* m = state.world.GetMerchant(owner)) {
            const std::string_view article = !deForm ? "el" : m->isMale ? "del" : "de";
            return std::string(article) + " " + std::string(RankTitle(m->GetHomeTownLevel())) +
                   " " + std::string(state.names.GetFirstName(m->firstNameIndex)) + " " +
                   std::string(state.names.GetFamilyName(m->familyNameIndex));
        }
    }
    const std::string article = deForm ? "del pirata " : "el pirata ";
    if (owner == CSeaBattle::kPirate && nameKnown)
        return article + std::string(state.names.GetFirstName(battle.pirateFirstName)) + " " +
               std::string(state.names.GetFamilyName(battle.pirateFamilyName));
    return article + "desconocido";
}

// Appends a reader once per merchant.
void AddReader(std::vector<ReportReader>& readers, uint16_t merchant, uint8_t automatic, uint8_t side) {
    // The first entry wins. A participant already listed keeps his own automatic flag and side
    // when he also owns ships in a convoy.
    for (const ReportReader& r : readers)
        if (r.merchant == merchant) return;
    readers.push_back({merchant, automatic, side});
}

} // namespace

void CollectBattleLines(const CGameState& state, const CSeaBattle& battle, BattleSideReport (&sides)[2]) {
    // The chains only set the order of the lines. The walked count stops the loop after actorCount
    // steps even if the links should form a ring.
    for (uint8_t side = 0; side < 2; ++side)
        for (uint16_t i = side == 0 ? battle.listHead : battle.side1Head, walked = 0;
             i < battle.actors.size() && walked < battle.actorCount; i = battle.nextLinks[i], ++walked) {
            const CShipActor* a = battle.Actor(i);
            const CShip* s = a ? ShipOfActor(state, *a) : nullptr;
            // Ships without a maximum hull are left out of lines and tallies alike, which also
            // keeps the division below from dividing by zero.
            if (!s || s->maxHull <= 0) continue;
            // Widened before the multiplication so that it cannot overflow, and rounded down: hull
            // 50 of 60 gives 83, and 1 of 300 gives 0.
            const int64_t percent = int64_t{s->hull} * 100 / s->maxHull;
            const std::string head = std::string(kReportClassWords[s->shipClass & 3]) + " " + ReportShipName(*s) + ": ";
            // Filed under the participant it started with, so a captured ship still appears in the
            // report of the side that lost it. The clamp keeps the participant number within the
            // array.
            const uint8_t startParticipant = std::min<uint8_t>(a->participantAtStart, CSeaBattle::kParticipants - 1);
            BattleSideReport& own = sides[battle.SideOf(startParticipant)];
            ++own.lines;
            // Sinking is tested first, so a ship that was captured and then sank counts as sunk
            // and not as taken. Each line adds to exactly one of sunk, kept and taken, which lets
            // lines minus kept serve later as the loss.
            if (a->flags & kActorSinking) {
                own.ships += head + "hundido\n";
                ++own.sunk;
            } else if (a->participant == a->participantAtStart) {
                std::string line = head + std::to_string(percent) + "%";
                // Fleeing hides plundering: a plundered ship that got away reads "huido" and does
                // not add to plundered, though it still counts as broken below.
                if (a->flags & kActorGone) {
                    line += ", huido";
                } else if (a->flags & kActorPlundered) {
                    line += ", saqueado";
                    ++own.plundered;
                }
                own.ships += line + "\n";
                ++own.kept;
                // Struck and plundered together count once, so broken never exceeds kept and their
                // difference is the number of ships still unbeaten.
                if (a->flags & (kActorStruck | kActorPlundered)) ++own.broken;
            } else {
                own.ships += head + std::to_string(percent) + "%, capturado\n";
                // Kept apart as well because the other side's report lists these ships as its
                // captures, without the word "capturado".
                own.captured += head + std::to_string(percent) + "%\n";
                ++own.taken;
            }
        }
}

std::string BattleReportText(const BattleSideReport (&sides)[2], uint8_t winner, uint8_t side) {
    std::string result[2];
    if (winner == 0) {
        const BattleSideReport& loser = sides[1];
        // The losers count as escaped when more than half their ships were kept unbroken. Of 5
        // ships with 3 kept and none broken, 5 < 6 holds; of 4 with 2 kept, 4 < 4 does not, and
        // the attack is a full success.
        if (int64_t{loser.lines} < 2 * (int64_t{loser.kept} - loser.broken)) {
            result[0] = "\\l\\f1_Tu enemigo ha escapado.\n";
            result[1] = "\\l\\f1_Has sido derrotado por el enemigo, pero has conseguido escapar.\n";
        } else {
            result[0] = "\\l\\f1_Tu ataque ha sido todo un éxito.\n"_cp;
            result[1] = "\\l\\f1_Has perdido la batalla naval.\n";
        }
    } else {
        const BattleSideReport& loser = sides[0];
        // The same half decides for a beaten attacker, with the test turned round: exactly half
        // left, 4 <= 4, is already a total failure.
        if (2 * (int64_t{loser.kept} - loser.broken) <= int64_t{loser.lines}) {
            result[0] = "\\l\\f1_¡Tu ataque ha sido un fracaso total! ¡Has perdido la batalla naval!\n"_cp;
            result[1] = "\\l\\f1_Has derrotado al enemigo.\n";
        } else {
            result[0] = "\\l\\f1_¡Tu ataque ha sido un fracaso! ¡Tus barcos han sido derrotados y han tenido que huir!\n"_cp;
            result[1] = "\\l\\f1_Los enemigos han huido.\n";
        }
    }
    const uint8_t s = side & 1, other = s ^ 1;
    // result is indexed by the reader's side, 0 being the attacker. The captured list comes from
    // the other side's report, since each report holds the ships that side lost.
    std::string text = result[s] + "\n\\f0_Barcos propios:\n\\f1_" + sides[s].ships;
    if (!sides[other].captured.empty()) text += "\n\\f0_Barcos capturados:\n\\f1_" + sides[other].captured;
    text += "\n\\f0_Barcos enemigos:\n\\f1_" + sides[other].ships;
    return text;
}

std::string BattleMessageText(const CGameState& state, const CSeaBattle& battle, uint8_t winner, uint8_t side) {
    const uint8_t kind = battle.lastLeavingKind;
    const CShipActor* leaving = battle.Actor(battle.lastLeavingActor);
    const CShip* leavingShip = leaving ? ShipOfActor(state, *leaving) : nullptr;
    // If the last actor to leave has no ship any more, the text falls back to a pirate owner and
    // class 0.
    const uint16_t owner = leavingShip ? leavingShip->owner : CSeaBattle::kPirate;
    const uint8_t shipClass = leavingShip ? leavingShip->shipClass & 3 : 0;
    const std::string heading(kBattleHeading);
    // The reader won, so the phrases describe the loser. Kind 0 is a flight and kind 1 a defeat;
    // other kinds give an empty text.
    if (side == winner) {
        if (kind == 0 && winner == 0)
            return heading + std::string(kReportShipPhrases[shipClass]) + " " +
                   OwnerPhrase(state, battle, owner, true, SideActsAsPirate(battle, 1), LeadHasCaptain(state, battle, 1)) +
                   " ha huido.";
        if (kind == 0)
            return heading +
                   OwnerPhrase(state, battle, owner, false, SideActsAsPirate(battle, 0), LeadHasCaptain(state, battle, 0)) +
                   " ha huido junto a " + std::string(kReportOwnPhrases[shipClass]) +
                   std::string(" como un auténtico cobarde."_cp);
        if (kind == 1) {
            // Reads the stored name itself, because LeadHasCaptain asks for a lead ship still
            // afloat and would call a pirate unknown once his lead was sunk.
            const bool known = battle.pirateFirstName != CSeaBattle::kNoName && battle.pirateFamilyName != CSeaBattle::kNoName;
            return heading + OwnerPhrase(state, battle, owner, false, SideActsAsPirate(battle, winner ^ 1), known) +
                   " ha sido derrotado.";
        }
        return {};
    }
    const uint16_t victor = SideMerchant(battle, winner & 1);
    // Here the reader lost. An attacker who fled from an honest defender reads whom he ran from,
    // and a victor without a merchant record is called the war fleet. Flights from a pirate, and
    // those of a beaten defender, get the general text below.
    if (kind == 0 && winner == 1 && !SideActsAsPirate(battle, 1)) {
        const CMerchant* m = state.world.GetMerchant(victor);
        const std::string names = m ? std::string(state.names.GetFirstName(m->firstNameIndex)) + " " +
                                          std::string(state.names.GetFamilyName(m->familyNameIndex))
                                    : std::string("la flota de guerra");
        return heading + "En un acto propio de cobardes, has huido de " + names + ".";
    }
    if (kind == 0)
        return heading + std::string("Aprovechándote al máximo de las condiciones del viento, te has puesto a salvo."_cp);
    if (kind == 1)
        return heading +
               OwnerPhrase(state, battle, victor, false, SideActsAsPirate(battle, winner & 1),
                           LeadHasCaptain(state, battle, (winner & 1) ^ 1)) +
               " te ha derrotado.";
    return {};
}

void ReportBattle(CGameState& state, CSeaBattle& battle, uint8_t winner) {
    winner &= 1;
    BattleSideReport sides[2];
    CollectBattleLines(state, battle, sides);

    // Every merchant who had ships in the fight reads of it; owners of
    // escorts let the computer steer them. A follow-up battle only reports
    // to its own participants.
    std::vector<ReportReader> readers;
    // Participants go in before the ship owners, since AddReader skips merchants already listed;
    // the other way round, a person steering his own ships would be taken for an automatic reader.
    for (uint8_t p = 0; p < battle.participantCount; ++p)
        readers.push_back({battle.participantMerchant[p], battle.automatic[p], battle.SideOf(p)});
    if (!battle.followUp)
        for (uint8_t side = 0; side < 2; ++side) {
            // Owners of ships sailing with a war fleet on side 0 get no report through their
            // ships.
            if (side == 0 && SideMerchant(battle, 0) == CSeaBattle::kWarFleet) continue;
            ForEachShipOfSide(state, battle, side, [&](const CShip& s) { AddReader(readers, s.owner, 1, side); });
        }

    const uint32_t local = state.seat.localMerchant;
    // With no line for side 0 nobody is told, but the chronicle and mission parts below still run.
    if (sides[0].lines > 0)
        for (const ReportReader& reader : readers) {
            const CMerchant* m = state.world.GetMerchant(reader.merchant);
            if (!m) continue;
            if (reader.automatic) {
                CLetter letter;
                letter.type = BRIEFSINN_SEESCHLACHTTEXT;
                letter.key = m->homeTown;
                letter.SetTextBlock(BattleReportText(sides, winner, reader.side));
                state.letters.PostLetter(reader.merchant, letter);
            } else if (reader.merchant == local && battle.lastLeavingKind != 2) {
                // A boarding tells its own end.
                battle.messageText = BattleMessageText(state, battle, winner, reader.side);
                // An empty text is neither shown nor left pending. While the parchment is busy, a
                // text is stored with messagePending set.
                if (battle.messageText.empty()) continue;
                if (!battle.list.parchmentBusy)
                    battle.ShowPendingMessage();
                else
                    battle.messagePending = 1;
            }
        }

    // A pirate's success goes into the chronicle, and its picture to every
    // player but the victim at most once a month; the month is counted alike
    // on every machine so that the letter follows alike.
    const uint8_t losingSide = winner ^ 1;
    const uint16_t loser = SideMerchant(battle, losingSide);
    const uint16_t victor = SideMerchant(battle, winner);
    const CMerchant* loserRecord = state.world.GetMerchant(loser);
    // Ships sunk or taken. If there are none but some were broken, the value becomes 255 when the
    // gap has passed or the loser is a person; otherwise it stays 0 and no letter follows.
    uint32_t loss = sides[losingSide].lines - sides[losingSide].kept;
    CSeaBattleList& list = battle.list;
    if (loss == 0 && sides[losingSide].broken > 0) {
        // The gap must be exceeded, not just reached: after a picture at tick 1000, tick 8680 is
        // still too early and 8681 is late enough. The value 0xFFFFFFFF means no picture so far.
        const bool longAgo = list.lastEventPictureTick == 0xFFFFFFFFu ||
                             state.world.tick - list.lastEventPictureTick > kEventPictureGap;
        if (longAgo || (loserRecord && !loserRecord->IsComputer())) loss = 255;
    }
    if (victor == CSeaBattle::kPirate && loss != 0 && loserRecord && LeadHasCaptain(state, battle, winner)) {
        CLetter letter;
        letter.type = BRIEFSINN_SEESCHLACHTINFO;
        letter.key = loserRecord->homeTown;
        // The loss is capped to fit a byte, so 300 ships would be sent as 255, the same value that
        // marks broken ships without a loss.
        letter.params = {loserRecord->isMale,
                         loserRecord->GetRankValue(),
                         loserRecord->GetHomeTownLevel(),
                         loserRecord->firstNameIndex,
                         loserRecord->familyNameIndex,
                         battle.pirateFirstName,
                         battle.pirateFamilyName,
                         static_cast<uint8_t>(std::min<uint32_t>(loss, 255))};
        state.letters.PostLetter(kToGlobalList, letter);
        // Set before and apart from the test for the local player, because the tick belongs to the
        // shared state while the picture is display only.
        list.lastEventPictureTick = state.world.tick;
        if (loser != local) GameView().ShowEventPicture(kPirateSuccessEvent, battle.pirateFamilyName, 0);
    }

    // What the missions read: each side's merchant hears of the other's
    // losses.
    for (uint8_t p = 0; p < 2 && p < battle.participantCount; ++p) {
        const uint16_t merchant = battle.participantMerchant[p];
        const BattleSideReport& enemy = sides[battle.SideOf(p) ^ 1];
        if (merchant == CSeaBattle::kPirate || !state.world.GetMerchant(merchant)) continue;
        // A merchant whose enemy lost nothing gets no letter. Kept ships that only struck their
        // flag do not count here, unlike in broken.
        if (enemy.sunk + enemy.taken + enemy.plundered == 0) continue;
        state.letters.PostLetter(merchant, CLetter::OfWords(BRIEFSINN_KAMPFINFO_MISSION, 0,
                                                            battle.participantMerchant[p ^ 1], enemy.sunk,
                                                            enemy.taken, enemy.plundered));
    }
}

} // namespace velmora
