// The end of an attack on a town or a pirate settlement: the report of a
// pirate's deed, the results for both sides and the ships that joined, and
// the settlement's ships going home.

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/ShipActor.h"
#include "rules/Encounters.h"
#include "rules/HarbourAttackRules.h"
#include "rules/PirateNests.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "ships/PirateNest.h"
#include "common/Cp1252.h"
#include "rules/TownGuardDay.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// A decided fight's closing countdown stands at or above this mark.
constexpr uint16_t kEndDecidedMark = 0xF000;
// Steps that a watched attack still runs after its end, stored in questionCountdown[0]; an
// unattended attack gets 1 instead. EndHarbourAttack applies the results once this count stands at
// zero.
constexpr uint16_t kEndClosingSteps = 250;
// Compared with lastLeavingKind, as is the boarding kind below. It has to keep the same value as
// kLeftAtStart in HarbourAttackStart.cpp, which EndAtStart stores.
constexpr uint8_t kEndNeverBegan = 3;
constexpr uint8_t kEndByBoarding = 2;
// The offence level that a successful plunder raises the attack to; a town attack starts at level
// 13.
constexpr uint8_t kEndPlunderOffence = 15;
// A settlement's treasure: (r mod v + 2 v) x 50 of its loot base v.
constexpr int64_t kTreasurePerLoot = 50;
// The chronicle's town for a settlement burnt by someone who is no merchant.
constexpr uint8_t kChronicleTownWithoutMerchant = 0;
// This bit is set in byte 12 of the loss letter for a settlement. The bits below it carry the home
// town level plus 16 times the rank, so a level of 3 and a rank of 2 give 35, and 163 with the
// bit.
constexpr uint8_t kFirstSettlementLetter = 0x80;

// Indexed by shipClass & 3, so the table needs exactly four entries.
constexpr std::string_view kEndClassWords[4] = {"goleta", "carabela", "nao", "galeón"_cp};
// Both headings end with the markup that opens the body text, so a message is appended to them
// directly.
constexpr std::string_view kEndTownHeading = "\\c\\f3_Ataque sobre la ciudad\n\n\\l\\f1_";
constexpr std::string_view kEndNestHeading = "\\c\\f3_Poblado pirata\n\n\\l\\f1_";

// One who reads of the attack: a participant, or an owner of a ship in the
// attacking convoy.
struct AttackReader {
    uint16_t merchant;
    // Nonzero sends the reader the full ship report as a letter; zero makes him a candidate for
    // the short parchment message.
    uint8_t automatic;
    // Picks the report he gets: 0 is written from the attackers' view, 1 from the defenders'.
    uint8_t side;
    uint8_t participant; // kNoParticipant for an owner who only reads
};
// Lies above both participant numbers, so the test for the parchment in FinishHarbourAttack also
// turns such a reader away.
constexpr uint8_t kNoParticipant = 255;

// The ships of both sides, as the reports list them: A side 0's, B side
// 1's, C side 0's taken by side 1, D side 1's taken by side 0.
struct AttackShipLists {
    std::string a, b, c, d;
    // Counts side 0 alone: attackers is every ship that began there, survivors those neither sunk
    // nor captured. A ship that fled still counts as a survivor.
    int survivors = 0, attackers = 0;
};

// Walks both linked lists and sorts the ships by the participant they began with, not by who holds
// them now. The count of steps is bounded by actorCount, so a chain that loops still ends. Slots
// without an actor or whose ship no longer exists are left out.
AttackShipLists ListShips(const CGameState& state, const CHarbourAttack& attack) {
    AttackShipLists lists;
    const CShipManager& sm = state.ships;
    for (uint8_t side = 0; side < 2; ++side)
        for (uint16_t i = side == 0 ? attack.listHead : attack.side1Head, walked = 0;
             i < attack.actors.size() && walked < attack.actorCount; i = attack.nextLinks[i], ++walked) {
            const CShipActor* actor = attack.Actor(i);
            const CShip* ship = actor && actor->motion.ship < sm.ShipCount() ? sm.GetShip(static_cast<uint16_t>(actor->motion.ship))
                                                                             : nullptr;
            if (!ship) continue;
            // Hull in whole per cent, rounded down: 45 of 120 gives 37. The product is taken in 64
            // bits, and a ship without a maximum hull shows 0 instead of dividing by zero.
            const int64_t hull = ship->maxHull > 0 ? int64_t{ship->hull} * 100 / ship->maxHull : 0;
            const std::string head = std::string(kEndClassWords[ship->shipClass & 3]) + " " +
                                     std::string(ship->name, strnlen(ship->name, sizeof ship->name)) + ": ";
            const bool attacker = actor->participantAtStart == 0;
            std::string line, second;
            const bool sinking = (actor->flags & kActorSinking) != 0;
            // Sinking comes first: a ship that changed hands and then sank is reported as sunk and
            // not as a prize.
            const bool captured = !sinking && actor->participant != actor->participantAtStart;
            if (sinking)
                line = head + "hundido\n";
            else if (captured) {
                line = head + std::to_string(hull) + "%, capturado\n";
                // A captured ship is listed twice: marked as captured among the ships of its first
                // side, and as a plain line among the prizes of the other. For other ships this
                // second line stays empty and adds nothing.
                second = head + std::to_string(hull) + "%\n";
            } else if (actor->flags & kActorGone)
                line = head + std::to_string(hull) + "%, huido\n";
            else
                line = head + std::to_string(hull) + "%\n";
            (attacker ? lists.a : lists.b) += line;
            (attacker ? lists.c : lists.d) += second;
            if (attacker) {
                ++lists.attackers;
                if (!sinking && !captured) ++lists.survivors;
            }
        }
    return lists;
}

// Puts one side's report together from its headline and three ship lists. The section of captured
// ships is left out when there are none, while the own and enemy sections stand even when empty.
std::string AttackReport(const std::string& headline, const std::string& own, const std::string& taken,
                   const std::string& enemy) {
    std::string text = headline + "\n\\f0_Barcos propios:\n\\f1_" + own;
    if (!taken.empty()) text += "\n\\f0_Barcos capturados:\n\\f1_" + taken;
    return text + "\n\\f0_Barcos enemigos:\n\\f1_" + enemy;
}

// The watching participant's own outcome; empty for none.
std::string OutcomeMessage(const CHarbourAttack& attack, uint8_t side, int64_t amount) {
    const bool nest = attack.IsNest();
    const std::string heading(nest ? kEndNestHeading : kEndTownHeading);
    const uint8_t kind = attack.lastLeavingKind;
    const std::string loot = std::to_string(amount) + "\\C.";
    if (side == attack.winner && side == 0) {
        if (kind == kEndNeverBegan && !nest) {
            // FinishHarbourAttack clears the witness when Plunder reports failure, so a zero here
            // stands for a town with nothing to take. Plunder must therefore have run before this
            // text is chosen.
            if (attack.witness == 0)
                return "\\c\\f3_Ciudad saqueada\n\n\\l\\f1_La ciudad fue saqueada recientemente y no queda nada que "
                       "podamos llevarnos.";
            return heading + std::string("La ciudad no tiene defensas, por lo que has saqueado sus arcas sin mucho "
                                         "esfuerzo. Tu botín asciende a "_cp) + loot;
        }
        // A settlement burnt without a fight is still a settlement.
        if (nest) return heading + "Has reducido a cenizas el poblado de los piratas y has recuperado la cantidad de " + loot;
        return heading + std::string("Has acabado con las defensas de la ciudad y has logrado un botín de "_cp) + loot;
    }
    // The winning attacker has returned above, so this branch is the defender who held the place.
    // If the attack never began he gets an empty text, which the caller takes as no message.
    if (side == attack.winner) {
        if (kind == 0) return heading + "Los agresores han huido y has salvado a la ciudad.";
        if (kind == kEndNeverBegan) return {};
        return heading + "Has derrotado a los agresores y has evitado el saqueo de la ciudad.";
    }
    if (kind == kEndNeverBegan)
        return heading + std::string("El capitán se niega a atacar la ciudad si no tiene las armas adecuadas."_cp);
    if (side == 1) {
        if (kind == 0) return heading + "Has huido en tu barco patrulla, dejando a la ciudad a merced de los piratas.";
        return heading + "Has perdido tu barco patrulla y ya no puedes proteger a la ciudad.";
    }
    if (kind == 0)
        return heading + (nest ? std::string("El ataque al poblado pirata se ha visto frustrado por tu huida."_cp)
                               : std::string("Debido a tu huida, el ataque a la ciudad ha fracasado."_cp));
    return heading + (nest ? std::string("Los piratas estaban preparados para tu ataque. Has fracasado.")
                           : std::string("Las defensas de la ciudad han resistido tu ataque. Has fracasado estrepitosamente."));
}

// A side without a merchant, such as pirates, yields kNoName, so the letters can be filled without
// testing for null at each name.
uint8_t ReaderNameByte(const CMerchant* m, bool family) {
    if (!m) return CSeaBattle::kNoName;
    return family ? m->familyNameIndex : m->firstNameIndex;
}

} // namespace

// Decides the attack's outcome: it gathers the readers, posts the public letter, pays the loot,
// writes the ship reports, then hands out letters or the parchment message. The attack itself
// stays in place while the closing count runs; the results for the convoys follow in
// EndHarbourAttack.
void FinishHarbourAttack(CGameState& state, CHarbourAttack& attack, uint8_t winner) {
    // A loaded attack that was already decided only counts down.
    const uint16_t countdown = attack.questionCountdown[0];
    // A count from 1 up to just below 0xF000 means that the closing count is running, as after the
    // 250 set at the end of this function. Returning here keeps a second call from paying the loot
    // and posting the letters again. Zero and values from the mark upward go on.
    if (countdown != 0 && countdown < kEndDecidedMark) return;
    // Keeps the winner to 0 or 1, because it is compared with side numbers below.
    winner &= 1;
    CWorld& world = state.world;
    CShipManager& sm = state.ships;
    const bool nest = attack.IsNest();
    CTown* town = nest ? nullptr : world.GetTown(attack.target);
    if (town) town->situation &= ~TownSituation::kPirateAttack;
    attack.winner = winner;

    // Who reads of it: the participants, then every other owner of a ship
    // of the attacking convoy.
    std::vector<AttackReader> readers;
    for (uint8_t p = 0; p < attack.participantCount; ++p)
        readers.push_back({attack.participantMerchant[p], attack.automatic[p], attack.SideOf(p), p});
    // The start may be kNoShip or an index past the last ship, so it is tested before the chain is
    // walked.
    if (attack.firstShipOfSide[0] < sm.ShipCount())
        sm.Ships().ForEachInChain(static_cast<uint16_t>(attack.firstShipOfSide[0]), &CShip::next,
                                  [&](uint16_t, const CShip& s) {
                                      for (const AttackReader& r : readers)
                                          if (r.merchant == s.owner) return;
                                      // Other owners did not fight, as StartHarbourAttack puts
                                      // just the attacker's own ships on side 0, but they still
                                      // read the attackers' report. They are entered as automatic,
                                      // so theirs comes as a letter, and the test above keeps an
                                      // owner of several ships from getting several.
                                      readers.push_back({s.owner, 1, 0, kNoParticipant});
                                  });

    const uint16_t p0 = attack.participantCount > 0 ? attack.participantMerchant[0] : CSeaBattle::kPirate;
    const uint16_t p1 = attack.participantCount > 1 ? attack.participantMerchant[1] : CSeaBattle::kPirate;
    CMerchant* first = world.GetMerchant(p0);
    // Null when side 1 has no merchant; the letters below then carry zero rank and level and
    // kNoName.
    CMerchant* second = p1 == CSeaBattle::kPirate ? nullptr : world.GetMerchant(p1);
    const CConvoy* attackers = sm.GetConvoy(attack.convoy[0]);
    // The loot is credited to the owner of the attacking convoy, looked up apart from participant
    // 0, who owns the ship that began the attack.
    CMerchant* raider = attackers ? world.GetMerchant(attackers->owner) : nullptr;
    const uint8_t firstHome = first ? static_cast<uint8_t>(first->homeTown) : kChronicleTownWithoutMerchant;

    // The news, and the loot.
    int64_t amount = 0;
    if (winner == 1) {
        // An attack that ended before it began posts no victory letter.
        if (attack.lastLeavingKind != kEndNeverBegan) {
            CLetter letter;
            letter.type = BRIEFSINN_SEEBELAG_SIEG;
            // For a settlement this holds the attacker, since its defenders are no merchants: the
            // letter then names him and is keyed by his home town. Byte 13 tells the two kinds
            // apart, and byte 12 is filled for a settlement alone.
            const CMerchant* defender = nest ? first : second;
            letter.key = nest ? firstHome : attack.target;
            letter.SetU8At(8, defender ? defender->GetRankValue() : 0);
            letter.SetU8At(9, defender ? defender->GetHomeTownLevel() : 0);
            letter.SetU8At(10, ReaderNameByte(defender, false));
            letter.SetU8At(11, ReaderNameByte(defender, true));
            if (nest) letter.SetU8At(12, attack.pirateFirstName);
            letter.SetU8At(13, nest ? 1 : 0);
            state.letters.PostLetter(kToGlobalList, letter);
        }
    } else if (!nest) {
        if (attack.sideCount[1] > 0 && second) {
            // The patrol ship that sailed away costs its owner the town's
            // regard.
            for (uint16_t i = attack.side1Head, walked = 0; i < attack.actors.size() && walked < attack.actorCount;
                 i = attack.nextLinks[i], ++walked) {
                const CShipActor* actor = attack.Actor(i);
                if (!actor || !(actor->flags & kActorGone)) continue;
                state.letters.PostLetter(p1, CLetter::OfWords(BRIEFSINN_AUSLIEGERSHIP, attack.target, second->isMale,
                                                             second->firstNameIndex, second->familyNameIndex));
                second->PenaliseTownAttack(world, attack.target);
                // One ship that sailed away is enough: the letter and the penalty come once,
                // however many left.
                break;
            }
        }
        int32_t money = 0, offices = 0;
        // A successful plunder raises the offence, a failed one wipes the witness with the level
        // and chance packed in it. Both must happen before EndHarbourAttack rolls for the
        // accusation, and before OutcomeMessage reads the witness.
        if (Plunder(state, attack.target, &money, &offices, attack.convoy[0]))
            attack.RaiseOffenceLevel(kEndPlunderOffence);
        else
            attack.witness = 0;
        amount = money;
        if (raider) raider->AddCash(money, kAccOtherIncome);
        CLetter letter;
        letter.type = BRIEFSINN_SEEBELAG_VERL;
        letter.key = attack.target;
        letter.SetU32At(8, static_cast<uint32_t>(money));
        // Level and rank share a byte: level 3 and rank 2 give 3 + 32 = 35. They can be told apart
        // as long as the level stays below 16.
        letter.SetU8At(12, second ? static_cast<uint8_t>(second->GetHomeTownLevel() + 16 * second->GetRankValue()) : 0);
        letter.SetU8At(13, ReaderNameByte(second, false));
        letter.SetU8At(14, ReaderNameByte(second, true));
        letter.SetU8At(15, static_cast<uint8_t>(p0));
        state.letters.PostLetter(kToGlobalList, letter);
    } else {
        const CPirateNest* settlement = sm.Nest(attack.NestIndex());
        const int64_t v = settlement ? settlement->strength : 0;
        // Drawn before the strength is looked at, so the generator moves on by one draw whether or
        // not there is loot. With v = 40 and r = 100 the loot is (20 + 80) x 50 = 5000; for that v
        // it runs from 4000 to 5950.
        const uint32_t r = attack.NextRandom();
        // A settlement with nothing stored gives nothing.
        amount = v > 0 ? (int64_t{r % static_cast<uint32_t>(v)} + 2 * v) * kTreasurePerLoot : 0;
        if (raider) raider->AddCash(static_cast<int32_t>(amount), kAccOtherIncome);
        CLetter letter;
        letter.type = BRIEFSINN_SEEBELAG_VERL;
        letter.key = firstHome;
        // The amount has three bytes here, 8 to 10, because byte 11 is overwritten by the pirate's
        // first name on the next line. The two calls must keep this order. The cash paid above is
        // not cut this way.
        letter.SetU32At(8, static_cast<uint32_t>(amount) & 0xFFFFFF);
        letter.SetU8At(11, attack.pirateFirstName);
        letter.SetU8At(12, static_cast<uint8_t>((first ? first->GetHomeTownLevel() + 16 * first->GetRankValue() : 0) |
                                                kFirstSettlementLetter));
        letter.SetU8At(13, ReaderNameByte(first, false));
        letter.SetU8At(14, ReaderNameByte(first, true));
        letter.SetU8At(15, attack.pirateFamilyName);
        state.letters.PostLetter(kToGlobalList, letter);
    }

    // The reports of both sides.
    const AttackShipLists lists = ListShips(state, attack);
    const std::string townName = town ? std::string(state.names.GetTownName(attack.target)) : std::string();
    const std::string pirate = std::string(state.names.GetFirstName(attack.pirateFirstName)) + " " +
                               std::string(state.names.GetFamilyName(attack.pirateFamilyName));
    // The attackers count as having fled when more than half of their ships were neither sunk nor
    // captured: 3 of 5 is a flight, 2 of 4 is not. It only chooses between two headlines of a
    // failed attack.
    const bool fled = 2 * lists.survivors > lists.attackers;
    // The second headline is filled for towns alone; for a settlement it stays empty.
    std::string headline[2];
    if (winner == 0 && !nest) {
        headline[0] = attack.lastLeavingKind == kEndNeverBegan
                          ? "\\l\\f1_La ciudad de " + townName +
                                std::string(" no tenía defensas, así que te has llevado "_cp) + std::to_string(amount) +
                                "\\C de las arcas locales sin mucho esfuerzo."
                          : "\\l\\f1_Has acabado con las defensas de la ciudad de " + townName +
                                " y te has llevado de sus arcas la suma de " + std::to_string(amount) + "\\C.\n";
        headline[1] = "\\l\\f1_Los piratas te han derrotado y han saqueado la ciudad " + townName + ".\n";
    } else if (winner == 0) {
        headline[0] = "\\l\\f1_Has reducido a cenizas el poblado pirata de " + pirate +
                      std::string(" garantizando así la seguridad de "_cp) + std::to_string(amount) + "\\C.\n";
    } else if (!nest) {
        headline[0] = fled ? std::string("\\l\\f1_¡Tu ataque a "_cp) + townName +
                                 " ha sido un fracaso! Tus barcos han sido derrotados y han tenido que huir.\n"
                           : std::string("\\l\\f1_¡Tu ataque a "_cp) + townName +
                                 " ha sido un fracaso total! La ciudad estaba bien defendida.\n";
        headline[1] = fled ? "\\l\\f1_Has protegido la ciudad de " + townName + " con eficacia. El enemigo se ha retirado.\n"
                           : "\\l\\f1_Has derrotado a los agresores evitando el saqueo de la ciudad de " + townName + ".\n";
    } else {
        headline[0] = fled ? std::string("\\l\\f1_¡Tu ataque al poblado del pirata "_cp) + pirate +
                                 " ha fracasado! Tus barcos eran inferiores y tuvieron que huir.\n"
                           : std::string("\\l\\f1_¡Tu ataque al poblado del pirata "_cp) + pirate +
                                 " ha sido un absoluto fracaso!\n";
    }
    // Each report takes own ships, prizes and enemies in that order, so the attackers' prizes are
    // list d (side 1's ships) and the defenders' are list c.
    const std::string report[2] = {AttackReport(headline[0], lists.a, lists.d, lists.b),
                                   AttackReport(headline[1], lists.b, lists.c, lists.a)};

    const uint32_t local = state.seat.localMerchant;
    for (const AttackReader& reader : readers) {
        const CMerchant* m = world.GetMerchant(reader.merchant);
        // A participant who is no merchant gets neither letter nor message.
        if (!m) continue;
        if (reader.automatic) {
            CLetter letter;
            letter.type = BRIEFSINN_SEESCHLACHTTEXT;
            letter.key = nest ? static_cast<uint8_t>(m->homeTown) : attack.target;
            letter.SetTextBlock(report[reader.side & 1]);
            state.letters.PostLetter(reader.merchant, letter);
            continue;
        }
        // Only the watching participant of either side reads his outcome
        // on the shared parchment; one merchant on both sides only his win.
        if (reader.participant > 1 || reader.merchant != local || attack.lastLeavingKind == kEndByBoarding) continue;
        // When one merchant owns both sides he would stand in the list twice; the losing entry is
        // passed over.
        if (p0 == p1 && reader.side != winner) continue;
        const std::string message = OutcomeMessage(attack, reader.side, amount);
        if (message.empty()) break;
        attack.messageText = message;
        // The parchment is shared among the battles of the list. While it is taken the text waits
        // in messageText, marked as pending.
        if (!attack.list.parchmentBusy)
            attack.ShowPendingMessage();
        else
            attack.messagePending = 1;
    }

    attack.finished = 1;
    // EndHarbourAttack treats the attack as settled when finished is set and this count has
    // reached zero, so both are set together here.
    attack.questionCountdown[0] = attack.unattended ? 1 : kEndClosingSteps;
}

// Applies what outlasts the attack: the town's mark, the accusation, the results for the convoys
// that fought and the settlement's aftermath. It reads the winner, witness and offence that
// FinishHarbourAttack left behind.
void EndHarbourAttack(CGameState& state, CHarbourAttack& attack) {
    CShipManager& sm = state.ships;
    // The town is no longer marked once no attack on it runs.
    if (CTown* town = attack.IsNest() ? nullptr : state.world.GetTown(attack.target)) {
        // Another attack on the same town keeps the mark up. This attack must already be out of
        // the list, or the search would find it and the mark would stay.
        if (FindAnyHarbourAttack(attack.list, attack.target) == CSeaBattleList::kNoBattle)
            town->situation &= ~TownSituation::kPirateAttack;
    }
    // An attack that is removed before its closing count has run out brings no accusation and no
    // battle results; the steps after this block still happen.
    const bool settled = attack.finished && attack.questionCountdown[0] == 0;
    // A settlement's ships that lost to the attackers go down with it.
    if (attack.IsNest() && settled && attack.winner == 0)
        for (uint16_t i = attack.side1Head, walked = 0; i != CShipScene::kNone && walked < attack.actorCount;
             i = attack.nextLinks[i], ++walked)
            if (const CShipActor* actor = attack.Actor(i))
                if (CShip* s = sm.GetShip(static_cast<uint16_t>(actor->motion.ship))) s->hull = 0;
    if (settled) {
        // The place is tested first, so a settlement uses no draw. With a chance of 200,
        // remainders 0 to 199 bring an accusation; with a chance of zero none can.
        if (!attack.IsNest() && attack.NextRandom() % CSeaBattle::kPerMille < attack.WitnessChance()) {
            const uint32_t r = attack.NextRandom();
            ScheduleAccusation(state, attack.convoy[0], attack.target, static_cast<uint16_t>(r), attack.OffenceLevel());
        }
        const uint8_t p0 = static_cast<uint8_t>(attack.participantMerchant[0]);
        const uint8_t p1 = static_cast<uint8_t>(attack.participantMerchant[1]);
        // Each convoy is settled against the merchant of the other side. A side 1 without a
        // merchant is left out here.
        if (p1 != CSeaBattle::kPirate) ApplyBattleResult(state, attack.convoy[1], false, p0);
        ApplyBattleResult(state, attack.convoy[0], false, p1);
        for (uint16_t convoy : attack.joinedConvoys) {
            const CConvoy* c = sm.GetConvoy(convoy);
            // The opponent is picked by owner, in the same way as AddHarbourAttackShips picks the
            // side: a convoy of participant 0 fought p1, another one fought p0. A convoy that no
            // longer exists is passed over.
            if (c) ApplyBattleResult(state, convoy, false, c->owner == p0 ? p1 : p0);
        }
    }
    attack.joinedConvoys.clear();
    // Runs for a settlement whether or not the attack was settled.
    if (attack.IsNest()) AfterAttack(state, attack.NestIndex());
}

} // namespace velmora
