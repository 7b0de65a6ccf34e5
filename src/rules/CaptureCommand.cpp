// Command 145: a ship taken in a boarding fight goes over to the winner's
// owner. The boarding runs it at once on every machine, as from the host; a
// client's copy is dropped. The crews are shared out, the old owner's fleet
// and the pirate settlements let the ship go, a war fleet notes its loss or
// its prize, and the new owner (a merchant, or the pirates with their
// sponsor's share) takes it on.

#include "rules/AldermanTasks.h"
#include "rules/BattleCommands.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/PirateNests.h"
#include "rules/Shipyard.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/LeagueEvent.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr uint16_t kNoCaptureIndex = 0xFFFF;
// The accusation against a sponsor whose pirate was taken comes three days on.
constexpr uint32_t kSponsorAccusationDelay = 768;
constexpr uint8_t kSponsorAccusationKind = 4;
// The fame of taking a merchant's ship, and its ceiling.
constexpr int32_t kPrizeFame = 65;
// A merchant's ship tally stops here.
constexpr uint8_t kMostShipTally = 250;
// The share a pirate's sponsor gets of a prize, up to a ceiling.
constexpr int64_t kPrizeSharePercent = 65;
constexpr int64_t kMostPrizeShare = 60000;
constexpr uint8_t kPrizeShareLetter = 48;
// War-fleet results: a ship lost to the enemy, a prize taken.
constexpr uint8_t kFleetShipCaptured = 1;
constexpr uint8_t kFleetPrizeTaken = 3;
constexpr uint8_t kHuntSucceeded = 1;
// Change marks of a ship under new hands.
constexpr uint16_t kNewHandsMarks = kShipChangedHands | kShipChangedHarbour | kShipChangedState;

bool CheckCaptureShip(const CGameState& state, const cmd::CaptureShip& c, int32_t) {
    return UsedShip(state, c.winner) && UsedShip(state, c.taken) && c.winner != c.taken;
}

// The captains of a ship, its first and the persons chained behind it (a
// bounded walk over persons in use).
std::vector<uint16_t> PrizeCaptains(const CShipManager& sm, const CShip& s) {
    std::vector<uint16_t> out;
    for (uint16_t p = s.captain; p < sm.PersonCount() && !sm.IsPersonFree(p) && out.size() < sm.PersonCount();
         p = sm.GetPerson(p)->next) {
        if (std::find(out.begin(), out.end(), p) != out.end()) break;
        out.push_back(p);
    }
    return out;
}

void ReleasePrizeCaptains(CShipManager& sm, CShip& s) {
    for (uint16_t p : PrizeCaptains(sm, s)) {
        uint16_t ref = p;
        sm.ReleaseCaptain(ref);
    }
    s.captain = kNoCaptureIndex;
}

// The active war-fleet event of a convoy, null for none.
CEvent* PrizeWarFleetEvent(CGameState& state, uint16_t convoy) {
    if (!state.ships.GetConvoy(convoy) || !IsActiveWarFleetOf(state, convoy)) return nullptr;
    return state.events.GetEvent(state.ships.GetConvoy(convoy)->event);
}

// Both ships together keep at least two men; the prize gets its share by
// the least crews of the two classes, at least one man and at most its
// class's least crew.
void SplitPrizeCrews(CShip& winner, CShip& taken) {
    const int64_t total = std::max<int64_t>(int64_t{winner.crew} + taken.crew, 2);
    const int64_t mt = ShipClass(taken.shipClass & 3).minCrew, mw = ShipClass(winner.shipClass & 3).minCrew;
    const int64_t share = std::clamp<int64_t>(total * mt / (mt + mw), 1, mt);
    taken.crew = static_cast<uint16_t>(share);
    winner.crew = static_cast<uint16_t>(std::min<int64_t>(total - share, 0xFFFF));
}

void OnCaptureShip(CGameState& state, const cmd::CaptureShip& capture) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    const auto winnerIndex = static_cast<uint16_t>(capture.winner), takenIndex = static_cast<uint16_t>(capture.taken);
    CShip& w = *sm.GetShip(winnerIndex);
    CShip& t = *sm.GetShip(takenIndex);
    sm.DetachShipLinks(takenIndex);
    if (w.owner == t.owner) {
        SplitPrizeCrews(w, t);
        return;
    }
    const uint32_t local = state.seat.localMerchant;
    const uint8_t oldOwner = t.owner;
    CMerchant* oldMerchant = world.GetMerchant(oldOwner);
    CMerchant* newMerchant = world.GetMerchant(w.owner);

    // A sponsor whose pirate was taken by another merchant is accused.
    if (const CMerchant* sponsor = world.GetMerchant(t.formerOwner)) {
        if (!oldMerchant && newMerchant && w.owner != t.formerOwner) {
            if (CEvent* e = state.events.Schedule(world.tick + kSponsorAccusationDelay)) {
                e->type = EREIGNIS_ANKLAGE;
                e->params = {};
                e->SetU8At(8, t.formerOwner);
                e->SetU8At(9, sponsor->homeTown);
                e->SetU8At(10, w.owner);
                e->SetU8At(11, sponsor->homeTown);
                e->SetU32At(12, world.tick);
                e->SetU8At(16, kSponsorAccusationKind);
                e->SetU8At(17, 0);
                e->SetU16At(22, t.nameIndex);
            }
        }
        t.formerOwner = 255;
    }
    if (t.state == kShipPirate) OnAldermanTaskShip(state, takenIndex, w.owner);
    GameView().OnShipRemoved(takenIndex, t.state);
    t.changeFlags |= kShipChangedCargo;

    if (oldMerchant) {
        t.ClearPath(local, takenIndex);
        if (!sm.Ships().Unlink(oldMerchant->firstShip, &CShip::nextOfOwner, takenIndex)) {
            t.hull = 0;
            return;
        }
        t.nextOfOwner = kNoCaptureIndex;
        oldMerchant->shipCount = std::max(oldMerchant->shipCount - 1, 0);
        if (oldMerchant->activeShips > 0) --oldMerchant->activeShips;
        if (oldMerchant->titleScore > 0) --oldMerchant->titleScore;
    } else {
        sm.RemoveFromNests(takenIndex);
    }

    if (CConvoy* c = sm.GetConvoy(t.convoy); c && c->IsUsed()) {
        if (PrizeWarFleetEvent(state, t.convoy))
            state.events.AddWarFleetResult(c->event, CWarFleetResult{kFleetShipCaptured, oldOwner, t.nameIndex});
        sm.UnlinkFromChain(c->firstShip, takenIndex);
        t.next = kNoCaptureIndex;
        t.convoy = kNoCaptureIndex;
        if (c->lead == takenIndex) {
            c->PickLead(sm, world);
            c->UpdateTotals(sm);
        }
    }
    t.convoy = kNoCaptureIndex;

    const bool hadCaptain = t.HasCaptain(sm) && !sm.IsPersonFree(t.captain);
    const std::vector<uint16_t> captains = PrizeCaptains(sm, t);
    if (newMerchant) {
        t.nextOfOwner = newMerchant->firstShip;
        newMerchant->firstShip = takenIndex;
        ++newMerchant->shipCount;
        ++newMerchant->activeShips;
        if (oldMerchant)
            newMerchant->notoriety = static_cast<int16_t>(std::min<int32_t>(newMerchant->notoriety + kPrizeFame, INT16_MAX));
        else
            newMerchant->RewardPirateVictory(world, hadCaptain);
        if (newMerchant->titleScore < kMostShipTally) ++newMerchant->titleScore;
        t.state = kShipInBattle;
        if (!oldMerchant)
            for (uint16_t p : captains) {
                const CCaptain& person = *sm.GetPerson(p);
                state.letters.PostLetter(w.owner, CLetter::OfWords(BRIEFSINN_PIRATENKILL, 0,
                                                                   static_cast<uint16_t>(person.firstName << 8 | person.familyName),
                                                                   p, takenIndex));
            }
        t.posX = w.posX;
        t.posY = w.posY;
        t.ClearPath(local, takenIndex);
        const CConvoy* wc = sm.GetConvoy(w.convoy);
        if (CEvent* fleet = PrizeWarFleetEvent(state, w.convoy)) {
            state.events.AddWarFleetResult(wc->event, CWarFleetResult{kFleetPrizeTaken, w.owner, t.nameIndex});
            for (uint16_t p : captains) {
                const CCaptain& person = *sm.GetPerson(p);
                if (person.firstName == fleet->U8At(league::kPirateFirstName) &&
                    person.familyName == fleet->U8At(league::kPirateFamilyName))
                    fleet->SetU8At(league::kOutcome, kHuntSucceeded);
            }
        }
        if (wc && wc->IsUsed()) {
            t.destTown = wc->destTown;
            if (!world.GetTown(t.destTown) && (wc->flags & kConvoyDissolve)) t.destTown = newMerchant->homeTown;
        } else {
            t.destTown = newMerchant->homeTown;
        }
        ReleasePrizeCaptains(sm, t);
    } else {
        // The pirates' prize: the sponsor of their lead ship takes his share
        // of the ship and its hold.
        const CConvoy* wc = sm.GetConvoy(w.convoy);
        const CShip* lead = wc && wc->IsUsed() ? sm.GetShip(wc->lead) : nullptr;
        CMerchant* sponsor = lead ? world.GetMerchant(lead->formerOwner) : nullptr;
        if (sponsor && lead->HasCaptain(sm) && !sm.IsPersonFree(lead->captain)) {
            int64_t worth = GetShipValue(state, sponsor->homeTown, t);
            for (int g = 0; g < kGoodsCount; ++g)
                worth += static_cast<int64_t>(static_cast<float>(t.cargo[g]) * kGoodBasePrice[static_cast<size_t>(g)]);
            const int64_t share = std::min(worth * kPrizeSharePercent / 100, kMostPrizeShare);
            sponsor->AddCash(static_cast<int32_t>(share), kAccOtherIncome);
            sponsor->notoriety = static_cast<int16_t>(std::min<int32_t>(sponsor->notoriety + kPrizeFame, INT16_MAX));
            if (share > 0) {
                const CCaptain& captain = *sm.GetPerson(lead->captain);
                CLetter letter;
                letter.type = kPrizeShareLetter;
                letter.key = sponsor->homeTown;
                letter.SetU8At(8, captain.firstName);
                letter.SetU8At(9, captain.familyName);
                if (oldMerchant) {
                    letter.SetU8At(10, oldMerchant->firstNameIndex);
                    letter.SetU8At(11, oldMerchant->familyNameIndex);
                } else {
                    letter.SetU8At(10, static_cast<uint8_t>(capture.winner & 63));
                    letter.SetU8At(11, static_cast<uint8_t>(capture.taken & 63));
                }
                letter.SetU16At(12, static_cast<uint16_t>(share));
                letter.SetU16At(14, static_cast<uint16_t>(lead->nameIndex * 4 + (t.shipClass & 3)));
                state.letters.PostLetter(lead->formerOwner, letter);
            }
        }
        t.nextOfOwner = w.nextOfOwner;
        w.nextOfOwner = takenIndex;
        ReleasePrizeCaptains(sm, t);
        const int nest = w.GetNestIndex(sm);
        if (nest < CShipManager::kNestSlots && sm.NestExists(nest)) ReinforceNest(state, nest);
        t.state = kShipPirate;
    }

    t.owner = w.owner;
    t.hostile = w.hostile;
    t.changeFlags |= kNewHandsMarks;
    if (CConvoy* wc = sm.GetConvoy(w.convoy); wc && wc->IsUsed()) {
        t.next = wc->firstShip;
        wc->firstShip = takenIndex;
        t.convoy = w.convoy;
    }
    t.autoFlags = 0;
    SplitPrizeCrews(w, t);
    t.chaseTarget = kNoCaptureIndex;
}

constexpr CommandEntry kCaptureCommands[] = {
    Handles<cmd::CaptureShip, CheckCaptureShip, OnCaptureShip>(CommandOrigin::Host),
};

} // namespace

void RegisterCaptureCommands(CCommandTable& table) { table.Register(kCaptureCommands); }

} // namespace velmora
