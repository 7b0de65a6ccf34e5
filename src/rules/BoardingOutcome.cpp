// The end of a boarding fight: the winner takes the beaten ship over to his
// side (through command 145, run at once on every machine) or plunders it,
// weapons first and then the dearest goods, and a pirate pays his sponsor
// his share. The local player reads what happened on the battle's message.

#include "battles/BattleList.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "rules/BattleCommands.h"
#include "rules/GameCommand.h"
#include "rules/PirateNests.h"
#include "rules/ShipBattleRules.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace velmora {

namespace {

constexpr uint8_t kPirateShareLetter = 48;
// The leaving kind of a ship taken in a boarding.
constexpr uint8_t kLeavingTaken = 2;
// A pirate's sponsor gets this share of the booty, up to a ceiling, and his
// fame grows with each payment.
constexpr int64_t kSponsorSharePercent = 65;
constexpr int64_t kMostSponsorShare = 60000;
constexpr int32_t kSponsorFame = 65;
// Booty worth this much strengthens the winner's pirate settlement.
constexpr int64_t kReinforcingBooty = 5000;
// A boarding weapon takes this much room.
constexpr int32_t kBoardingWeaponRoom = 10;
// Offence levels of a pirate's plunder and of his prize.
constexpr uint8_t kPlunderOffence = 10;
constexpr uint8_t kPrizeOffence = 12, kTownPrizeOffence = 14;
// Bit of the plundering captain's name byte that tells the share letter it
// paid for goods alone.
constexpr uint8_t kPlunderedMark = 0x80;

constexpr std::array<std::string_view, 4> kBoardedClass = {"la goleta"_cp, "la carabela"_cp, "la nao"_cp,
                                                          "el galeón"_cp};

CShip* OutcomeShip(CGameState& state, const CShipActor& actor) {
    return actor.motion.ship < state.ships.ShipCount() ? state.ships.GetShip(static_cast<uint16_t>(actor.motion.ship))
                                                       : nullptr;
}

std::string BoardedShipName(const CShip& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }

// The goods in descending base price; equal prices keep their order.
constexpr std::array<int, kGoodsCount> kGoodsByPrice = [] {
    std::array<int, kGoodsCount> order{};
    for (int g = 0; g < kGoodsCount; ++g) order[static_cast<size_t>(g)] = g;
    for (int i = 1; i < kGoodsCount; ++i)
        for (int j = i; j > 0 && kGoodBasePrice[static_cast<size_t>(order[static_cast<size_t>(j)])] >
                                     kGoodBasePrice[static_cast<size_t>(order[static_cast<size_t>(j - 1)])];
             --j)
            std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j - 1)]);
    return order;
}();

// "de Nombre Apellido", or the pirate who leads a pirate side.
std::string OwnerPhrase(const CGameState& state, const CSeaBattle& battle, const CShipActor& actor, const CShip& ship) {
    const uint8_t side = SideOfActor(battle, actor);
    const CMerchant* owner = state.world.GetMerchant(ship.owner);
    if (!(battle.pirateBits & (1u << side)) && owner)
        return "de " + std::string(owner->GetFirstName(state.names)) + " " + std::string(owner->GetFamilyName(state.names));
    const CShipManager& sm = state.ships;
    const CConvoy* c = sm.GetConvoy(battle.convoy[side]);
    const uint32_t leadIndex = c ? c->lead : battle.firstShipOfSide[side];
    const CShip* lead = leadIndex < sm.ShipCount() ? sm.GetShip(static_cast<uint16_t>(leadIndex)) : nullptr;
    if ((lead && lead->hull > 0 && lead->HasCaptain(sm)) || battle.IsHarbourAttack())
        return "del pirata " + std::string(state.names.GetFirstName(battle.pirateFirstName)) + " " +
               std::string(state.names.GetFamilyName(battle.pirateFamilyName));
    return "del pirata desconocido";
}

// What the local player reads of the boarding, empty when neither ship is his.
std::string BoardingMessage(const CGameState& state, const CSeaBattle& battle, const CShipActor& w, const CShip& ws,
                            const CShipActor& l, const CShip& ls, bool capture) {
    const uint32_t local = state.seat.localMerchant;
    auto merchantOf = [&](const CShipActor& a) -> uint32_t {
        return a.participant < CSeaBattle::kParticipants ? battle.participantMerchant[a.participant] : CSeaBattle::kPirate;
    };
    std::string text;
    if (merchantOf(w) == local) {
        text = capture ? "\\c\\f3_Abordaje\n\n\\l\\f1_La tripulación del \""_cp : "\\c\\f3_Saqueo\n\n\\l\\f1_La tripulación del \""_cp;
        text += BoardedShipName(ws) + (capture ? "\" ha capturado " : "\" ha saqueado ");
        text += std::string(kBoardedClass[ls.shipClass & 3]) + " \"" + BoardedShipName(ls) + "\" " + OwnerPhrase(state, battle, l, ls) + ".";
    } else if (merchantOf(l) == local) {
        text = capture ? "\\c\\f3_Abordaje\n\n\\l\\f1_Tu barco \"" : "\\c\\f3_Saqueo\n\n\\l\\f1_Tu barco \"";
        text += BoardedShipName(ls) + (capture ? "\" ha sido apresado por " : "\" fue saqueado por ");
        text += std::string(kBoardedClass[ws.shipClass & 3]) + " \"" + BoardedShipName(ws) + "\" " + OwnerPhrase(state, battle, w, ws) + ".";
    }
    return text;
}

// The winner's crew takes the loser's boarding weapons and the dearest
// goods it has room for, in whole units; the worth of the goods taken.
int64_t Plunder(CGameState& state, CShip& winner, CShip& loser) {
    CShipManager& ships = state.ships;
    int64_t room = int64_t{winner.capacity} - winner.usedSpace - winner.load;
    bool moved = false;
    if (room > 0 && loser.armedSailors > 0) {
        const int64_t weapons = std::min<int64_t>(loser.armedSailors, room / kBoardingWeaponRoom);
        if (weapons > 0) {
            winner.armedSailors = static_cast<uint16_t>(std::min<int64_t>(int64_t{winner.armedSailors} + weapons, 0xFFFF));
            loser.armedSailors = static_cast<uint16_t>(loser.armedSailors - weapons);
            room -= weapons * kBoardingWeaponRoom;
            moved = true;
        }
    }
    int64_t value = 0;
    for (int g : kGoodsByPrice) {
        const int64_t unit = GoodDisplayUnit(g);
        const int64_t whole = std::max<int32_t>(loser.cargo[g], 0) / unit * unit;
        int64_t take = std::min(whole, std::max<int64_t>(room, 0));
        take -= take % unit;
        if (take <= 0) continue;
        const float price = loser.avgPrice[g];
        loser.cargo[g] = static_cast<int32_t>(loser.cargo[g] - take);
        winner.AddCargoAtPrice(ships, g, static_cast<int32_t>(take), price);
        room -= take;
        value += static_cast<int64_t>(static_cast<float>(take) * kGoodBasePrice[static_cast<size_t>(g)]);
        moved = true;
    }
    if (moved) {
        winner.RecountLoad();
        loser.RecountLoad();
        winner.SetChangedFlags(ships, kShipChangedCargo | kShipChangedWeapons);
        loser.SetChangedFlags(ships, kShipChangedCargo | kShipChangedWeapons);
    }
    return value;
}

// A pirate's sponsor gets his share of what the pirates plundered; the share
// paid, 0 for none.
int64_t PaySponsorForPlunder(CGameState& state, const CSeaBattle& battle, uint8_t winnerSide, const CShip& loser,
                             uint16_t winnerShip, uint16_t loserShip, int64_t value) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    const CConvoy* c = sm.GetConvoy(battle.convoy[winnerSide]);
    const CShip* lead = c ? sm.GetShip(c->lead) : nullptr;
    if (!lead || !lead->HasCaptain(sm) || sm.IsPersonFree(lead->captain)) return 0;
    CMerchant* sponsor = world.GetMerchant(lead->formerOwner);
    if (!sponsor) return 0;
    const int64_t share = std::min(value * kSponsorSharePercent / 100, kMostSponsorShare);
    sponsor->AddCash(static_cast<int32_t>(share), kAccOtherIncome);
    sponsor->notoriety = static_cast<int16_t>(std::min<int32_t>(sponsor->notoriety + kSponsorFame, INT16_MAX));
    if (share <= 0) return 0;
    const CCaptain& captain = *sm.GetPerson(lead->captain);
    CLetter letter;
    letter.type = kPirateShareLetter;
    letter.key = sponsor->homeTown;
    letter.SetU8At(8, captain.firstName);
    letter.SetU8At(9, static_cast<uint8_t>(captain.familyName | kPlunderedMark));
    if (const CMerchant* victim = world.GetMerchant(loser.owner)) {
        letter.SetU8At(10, victim->firstNameIndex);
        letter.SetU8At(11, victim->familyNameIndex);
    } else {
        letter.SetU8At(10, static_cast<uint8_t>(winnerShip & 63));
        letter.SetU8At(11, static_cast<uint8_t>(loserShip & 63));
    }
    letter.SetU16At(12, static_cast<uint16_t>(share));
    letter.SetU16At(14, static_cast<uint16_t>((loser.shipClass & 3) + 4 * lead->nameIndex));
    state.letters.PostLetter(lead->formerOwner, letter);
    return share;
}

} // namespace

void EndBoarding(CGameState& state, CSeaBattle& battle, uint16_t winnerSlot, uint16_t loserSlot) {
    CShipActor* w = battle.Actor(winnerSlot);
    CShipActor* l = battle.Actor(loserSlot);
    CShip* ws = w ? OutcomeShip(state, *w) : nullptr;
    CShip* ls = l ? OutcomeShip(state, *l) : nullptr;
    if (!w || !l || !ws || !ls || w == l) return;
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    const uint16_t winnerShip = static_cast<uint16_t>(w->motion.ship), loserShip = static_cast<uint16_t>(l->motion.ship);
    const bool capture = CanCapture(state, *w, *l, true);

    // A pirate captain taken: the news for everyone, and the kill for the
    // winner's owner.
    const bool pirateCaptain = !world.GetMerchant(ls->owner) && ls->HasCaptain(sm) && !sm.IsPersonFree(ls->captain);
    if (pirateCaptain && capture) {
        const CCaptain& captain = *sm.GetPerson(ls->captain);
        PostPirateBeaten(state, ws->owner, captain);
        if (world.GetMerchant(ws->owner))
            state.letters.PostLetter(ws->owner, CLetter::OfWords(BRIEFSINN_PIRATENKILL, 0,
                                                                 static_cast<uint16_t>(captain.firstName << 8 | captain.familyName),
                                                                 ls->captain, loserShip));
    }

    w->orderedSails = 0;
    l->orderedSails = 0;
    battle.lastLeavingKind = kLeavingTaken;
    battle.lastLeavingActor = loserSlot;

    // The local player's message, while he steers his ships.
    const std::string text = BoardingMessage(state, battle, *w, *ws, *l, *ls, capture);
    if (!text.empty())
        for (uint8_t p = 0; p < battle.participantCount; ++p) {
            if (battle.participantMerchant[p] != state.seat.localMerchant || battle.automatic[p]) continue;
            battle.messageText = text;
            if (!battle.list.parchmentBusy) battle.ShowPendingMessage();
            else battle.messagePending = 1;
            break;
        }

    for (CShipActor* a : {w, l}) {
        a->flags &= static_cast<uint8_t>(~kActorGrappled);
        a->target = CShipActor::kNoTarget;
        a->motion.orderedHeading = a->motion.Direction();
        a->motion.goalX = CShipMotion::kNoGoal;
    }

    const uint8_t winnerSide = SideOfActor(battle, *w);
    const bool onlyPirates = battle.pirateBits == winnerSide + 1;
    if (!capture) {
        l->flags |= kActorStruck | kActorPlundered;
        const int64_t value = Plunder(state, *ws, *ls);
        const int64_t share = PaySponsorForPlunder(state, battle, winnerSide, *ls, winnerShip, loserShip, value);
        const int nest = ws->GetNestIndex(sm);
        if ((share > 0 ? share : value) >= kReinforcingBooty && nest < CShipManager::kNestSlots && sm.NestExists(nest))
            ReinforceNest(state, nest);
        if (onlyPirates) battle.RaiseOffenceLevel(kPlunderOffence);
        return;
    }

    // The prize changes sides: its crew is gone, the winner's men sail it.
    ls->crew = 0;
    const uint8_t loserSide = SideOfActor(battle, *l);
    l->participant = w->participant;
    l->flags &= static_cast<uint8_t>(~(kActorStruck | kActorFleeing));
    const bool firstOfSide = battle.firstShipOfSide[loserSide] == loserShip;
    const uint16_t nextOfSide = ls->next;
    CGameCommand take = ToCommand(cmd::CaptureShip{winnerShip, loserShip});
    take.sender = kHostSlot;
    ExecuteCommand(state, take);
    if (firstOfSide) battle.firstShipOfSide[loserSide] = nextOfSide;
    if (loserSide != winnerSide) {
        // Out of its side's list, in behind the winner.
        const uint16_t before = battle.previousLinks[loserSlot], after = battle.nextLinks[loserSlot];
        if (before != CSeaBattle::kNone) battle.nextLinks[before] = after;
        else if (loserSide == 0) battle.listHead = after;
        else battle.side1Head = after;
        if (after != CSeaBattle::kNone) battle.previousLinks[after] = before;
        const uint16_t behind = battle.nextLinks[winnerSlot];
        battle.nextLinks[winnerSlot] = loserSlot;
        battle.previousLinks[loserSlot] = winnerSlot;
        battle.nextLinks[loserSlot] = behind;
        if (behind != CSeaBattle::kNone) battle.previousLinks[behind] = loserSlot;
        if (battle.sideCount[loserSide] > 0) --battle.sideCount[loserSide];
        ++battle.sideCount[winnerSide];
    }
    if (CShip* prize = sm.GetShip(loserShip)) sm.ReleaseCaptain(prize->captain);
    if (onlyPirates) battle.RaiseOffenceLevel(battle.IsHarbourAttack() ? kTownPrizeOffence : kPrizeOffence);
}

} // namespace velmora
