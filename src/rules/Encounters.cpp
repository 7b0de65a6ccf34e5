// Encounters at sea. Every proximity question walks the chain of ships at
// sea ordered by chart x, so only neighbours in x are looked at. Sightings
// are this machine's own (the local player's ships); nothing the model
// decides reads them, so they may differ between machines.

#include "rules/Encounters.h"
#include "rules/SeaBattleRules.h"

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"

#include "rules/AldermanTasks.h"
#include "rules/BattleCommands.h"
#include "rules/EventDispatch.h"
#include "rules/HarbourAttackRules.h"
#include "rules/ShipTick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace velmora {

namespace {

using i64 = int64_t;

// Where a ship will be one step on along each of the 16 headings.
constexpr int kHeadingDx[16] = {-9, -10, -9, -7, -4, 0, 4, 7, 9, 10, 9, 7, 4, 0, -4, -7};
// Entry k pairs with kHeadingDx[k]: heading 5 is (0, -10), heading 9 is (10, 0). Each pair is
// close to 10 long, and headings 8 apart are exact opposites.
constexpr int kHeadingDy[16] = {4, 0, -4, -7, -9, -10, -9, -7, -4, 0, 4, 7, 9, 10, 9, 7};
// A chase closes to a battle below this squared distance.
constexpr i64 kBattleRange2 = 400;
constexpr uint16_t kPirateRest = 2560;
constexpr uint16_t kBlockadeHoldTicks = 32;
constexpr int kHazardSound = 2;
// The situation bits ApplyBlockadeResult takes off a town when the blockading fleet is beaten.
constexpr uint32_t kBlockadeFlags = 0x200 | 0x400;
constexpr uint8_t kRouteFlags = 0x3;
// Set in a ship's changeFlags when it leaves a dissolved convoy with no captain aboard.
constexpr uint16_t kNoCaptainMark = 0x1000;
constexpr int kPirateSunkLetter = 84;
constexpr int kPirateSunkNews = 42;
// Event parameter offsets of the league's fleets.
constexpr size_t kEventOutcome = 14;
constexpr size_t kEventTown = 20;
constexpr size_t kEventStage = 21;
constexpr size_t kEventFleet = 22;
constexpr uint8_t kStageOver = 10;
constexpr uint8_t kBlockadeLifted = 5;
constexpr uint32_t kAccusationDelay = 1280;

// Owner numbers at or above the merchant count belong to no merchant; the battle code treats such
// ships and convoys as pirates.
bool IsMerchant(const CWorld& w, uint32_t owner) { return owner < w.GetMerchantCount(); }
// False for an owner who is no merchant at all, so callers that mean "not a human" have to test
// IsMerchant as well.
bool IsComputer(const CWorld& w, uint32_t owner) { const CMerchant* m = w.GetMerchant(owner); return m && m->IsComputer(); }
// A ship counts as linked when at least one neighbour index is valid; a ship with no neighbour on
// either side counts as outside the chain.
bool InXChain(const CShipManager& sm, const CShip& s) { return s.prevByX < sm.ShipCount() || s.nextByX < sm.ShipCount(); }

// Squared in 64 bits and compared with squared ranges, so no root is needed. Offsets of 12 and 16
// give 144 + 256 = 400, which is just not below kBattleRange2.
i64 Dist2(const CShip& a, const CShip& b) {
    const i64 dx = a.ChartX() - b.ChartX(), dy = a.ChartY() - b.ChartY();
    return dx * dx + dy * dy;
}

// A copy of the member indices, taken before the loop starts. Callers unlink, delete or relink
// ships while they go through it, which would break a walk along the live chain.
std::vector<uint16_t> Members(const CShipManager& sm, const CConvoy& c) {
    std::vector<uint16_t> out;
    sm.Ships().ForEachInChain(c.firstShip, &CShip::next, [&](uint16_t m, const CShip&) { out.push_back(m); });
    return out;
}

void EndChase(CShip& s) { s.chaseTarget = kNoIndex; }

// The war fleet an event keeps at sea in this convoy: only once it has set
// out to gather or hunt; a fleet still mustering is an ordinary convoy.
CEvent* ActiveWarFleetEvent(CGameState& state, uint16_t convoy) {
    // The test also vouches for the convoy index, which is why the next line uses GetConvoy
    // without a null check.
    if (!IsActiveWarFleetOf(state, convoy)) return nullptr;
    return state.events.GetEvent(state.ships.GetConvoy(convoy)->event);
}

} // namespace

// One side of a new battle: its convoy leaves the lists, or a single ship
// becomes a convoy of one outside every list.
void TakeIntoBattle(CGameState& state, uint16_t ship) {
    // Handles both shapes a side can have. ApplyBattleResult later reverses this: it puts the
    // convoy back into the list and its lead into the x chain, or lets the ships go one by one.
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CShip& s = *sm.GetShip(ship);
    if (CConvoy* c = sm.GetConvoy(s.convoy); c && c->IsUsed()) {
        sm.UnlinkConvoyFromList(sm.convoyList, s.convoy);
        sm.DetachShipLinks(c->lead);
        GameView().FreeShipRoute(c->lead);
        const CShip* lead = sm.GetShip(c->lead);
        for (uint16_t m : Members(sm, *c)) sm.DetachShipLinks(m);
        // A pirate convoy is only taken out of the lists and the chain; its state and its ships'
        // states stay as they are.
        if (!IsMerchant(world, c->owner)) return;
        c->state = kShipInBattle;
        c->changeFlags |= kShipChangedState;
        for (uint16_t m : Members(sm, *c)) {
            CShip& x = *sm.GetShip(m);
            x.changeFlags |= kShipChangedState;
            x.state = kShipInBattle;
            x.contacts[0] = x.contacts[1] = kNoIndex;
            // At sea the lead steers for the convoy, so the others take over its course here
            // before they are handled as ships of their own.
            if (lead && m != c->lead) x.CopyCourse(*lead);
        }
        // Marks the fight as a raid by this convoy; ApplyBattleResult clears the flag again as its
        // first step.
        if (lead && lead->hostile) c->flags |= kConvoyRaid;
        return;
    }
    sm.RemoveFromSeaList(ship);
    // NewConvoy wants a list head to link into. A local dummy keeps the new convoy out of
    // sm.convoyList, where it must not appear while it fights.
    uint16_t noList = kNoIndex;
    const uint16_t ci = sm.NewConvoy(noList, ship);
    CConvoy* c = sm.GetConvoy(ci);
    if (!c) return;
    if (IsMerchant(world, s.owner)) {
        // kConvoyDissolve makes ApplyBattleResult break this convoy of one up again, so the ship
        // sails on alone. The pirate branch below does not set it, and a surviving pirate stays a
        // convoy.
        c->flags = kConvoyOwnersOnly | kConvoyDissolve;
        c->state = kShipInBattle;
        s.state = kShipInBattle;
        if (s.hostile) c->flags |= kConvoyRaid;
    } else {
        c->state = kShipPirate;
    }
}

namespace {

// Command 159 tells the local player how many of his ships saw the attack.
void CountWitnesses(CGameState& state, uint8_t slot, const CShip& a, uint16_t attacker, const CShip& v) {
    // Only an attack by a hostile merchant ship outside a war fleet on a merchant ship that is not
    // hostile is counted, and only if the local seat belongs to a merchant. The count uses the
    // contacts as they stand, so it has to run before TakeIntoBattle clears them.
    const CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    const uint32_t local = state.seat.localMerchant;
    if (!IsMerchant(world, a.owner) || !a.hostile || a.state == kShipWarFleet) return;
    if (!IsMerchant(world, v.owner) || v.hostile || !IsMerchant(world, local)) return;
    // A sighting stands for the whole convoy: a ship in a convoy of five counts as five, a single
    // ship as one.
    auto convoySize = [&](const CShip& s) {
        const CConvoy* c = sm.GetConvoy(s.convoy);
        return c && c->IsUsed() ? c->CountShips(sm) : 1;
    };
    int count = 0;
    sm.Ships().ForEachInChain(world.GetMerchant(local)->firstShip, &CShip::nextOfOwner,
                              [&](uint16_t, const CShip& s) {
                                  // If the local player is the attacker, the question turns round:
                                  // counted are the foreign ships his own ships have in sight,
                                  // provided they lie within contact range of the attacking ship.
                                  // Otherwise his own ships that have the attacker among their
                                  // contacts are counted.
                                  if (a.owner == local) {
                                      for (uint16_t k : s.contacts)
                                          if (const CShip* seen = sm.GetShip(k); seen && Dist2(*seen, a) <= sm.contactRange2)
                                              count += convoySize(*seen);
                                  } else if (s.contacts[0] == attacker || s.contacts[1] == attacker) {
                                      count += convoySize(s);
                                  }
                              });
    if (count > 0) state.outbox.push_back(ToCommand(cmd::BattleWitnesses{slot, count}));
}

// A pirate sunk by a merchant: his reward, and with a captain aboard the
// letter that names the pirate.
void RewardForPirate(CGameState& state, uint8_t winner, const CShip& pirate, bool news) {
    // Must run while the pirate's record still exists, as the captain, the name and the ship's
    // index are read from it. The reward is paid either way; without a captain there is no name to
    // report and no letter is posted.
    CMerchant* w = state.world.GetMerchant(winner);
    if (!w) return;
    const CCaptain* captain = pirate.HasCaptain(state.ships) ? state.ships.GetPerson(pirate.captain) : nullptr;
    w->RewardPirateVictory(state.world, captain != nullptr);
    if (!captain) return;
    CLetter letter;
    letter.type = kPirateSunkLetter;
    letter.key = state.world.aldermanTown;
    // Both name indices share one 16-bit field, the first name in the high byte: first name 3 and
    // family name 17 give 3 * 256 + 17 = 785.
    letter.SetU16At(8, static_cast<uint16_t>(captain->firstName * 256 + captain->familyName));
    letter.SetU16At(10, pirate.captain);
    letter.SetU16At(12, state.ships.IndexOf(&pirate));
    state.letters.PostLetter(winner, letter);
    if (!news) return;
    CLetter line;
    line.type = kPirateSunkNews;
    line.key = w->homeTown;
    line.SetU8At(8, w->isMale);
    line.SetU8At(9, w->GetRankValue());
    // A home town index outside the town table would read past townRank, so rank 0 is reported
    // instead.
    line.SetU8At(10, w->homeTown < kMaxTowns ? w->townRank[w->homeTown] : 0);
    line.SetU8At(11, w->firstNameIndex);
    line.SetU8At(12, w->familyNameIndex);
    line.SetU8At(13, captain->firstName);
    line.SetU8At(14, captain->familyName);
    line.SetU8At(15, 0);
    state.letters.PostLetter(kToGlobalList, line);
}

// A sunk record goes: a human keeps the wreck of his own ship in his list.
void SinkOrDelete(CGameState& state, uint16_t m) {
    // The caller must already have taken the ship out of its convoy chain. Ships of computer
    // merchants and of owners who are no merchants are deleted outright; after that the index m
    // may no longer be used.
    CShip& s = *state.ships.GetShip(m);
    const CMerchant* owner = state.world.GetMerchant(s.owner);
    if (!owner || owner->IsComputer()) {
        state.ships.DeleteShip(state.world, state.seat.localMerchant, m);
        return;
    }
    s.state = kShipLost;
    s.changeFlags |= kShipChangedState;
    state.ships.PushSeaList(m);
}

} // namespace

// ---------------------------------------------------------------- sightings

void FindContacts(CGameState& state, uint16_t ship, bool notify) {
    // Works in two passes. The first keeps the old contacts that still hold and locks them; the
    // second walks the x chain both ways from the ship and fills the slots left over with the best
    // newcomers. notify only decides whether sounds are played, not what is found.
    CShipManager& sm = state.ships;
    IGameView& view = GameView();
    CShip* sp = sm.GetShip(ship);
    if (!sp) return;
    CShip& s = *sp;
    i64 score[2] = {LLONG_MIN, LLONG_MIN};
    bool locked[2] = {false, false};
    // Each slot is emptied first and refilled only if its ship is still at sea, linked in the
    // chain and within range. The score LLONG_MAX then keeps any newcomer from pushing it out.
    for (int k = 0; k < 2; ++k) {
        const uint16_t ci = s.contacts[k];
        const CShip* c = sm.GetShip(ci);
        s.contacts[k] = kNoIndex;
        if (!c) continue;
        const bool atSea = c->state == kShipAtSea || c->state == kShipPirate;
        // A pirate whose timer is still running is dropped even at close range, and the second
        // pass does not take him up either.
        if (c->state == kShipPirate && c->timer != 0) {
            view.ChartShipSeen(ci);
        } else if (atSea && InXChain(sm, *c) && Dist2(*c, s) <= sm.contactRange2) {
            s.contacts[k] = ci;
            locked[k] = true;
            score[k] = LLONG_MAX;
        } else if (atSea) {
            view.ChartShipSeen(ci);
        }
    }
    // Closes a gap in slot 0, so that from here on a locked slot 1 implies a locked slot 0. The
    // scan relies on this when it moves slot 0 down into slot 1.
    if (!locked[0] && locked[1]) {
        s.contacts[0] = s.contacts[1];
        s.contacts[1] = kNoIndex;
        std::swap(locked[0], locked[1]);
        std::swap(score[0], score[1]);
    }
    // With both contacts still held there is nothing to fill and the chain is not walked, so
    // hazards nearby are not reported in this call either.
    if (!(locked[0] && locked[1])) {
        const int window = sm.contactWindow;
        const int sx = s.ChartX(), sy = s.ChartY();
        const uint8_t sh = s.heading & 15;
        // Judges one neighbour. The walks below have checked the x distance; here the y distance
        // is added, so newcomers are taken from a square of contactWindow on each side, not from
        // the circle used for old contacts.
        auto consider = [&](uint16_t r) {
            CShip& R = *sm.GetShip(r);
            if (R.owner == s.owner || std::abs(R.ChartY() - sy) > window) return;
            // Hazards sit in the same chain but never take a contact slot. For them the town field
            // holds the index into sm.hazards, hence the range check before it is used.
            if (R.state == kShipHazard) {
                if (R.town < CShipManager::kHazardSlots) {
                    sm.hazards[R.town].redraw = 255;
                    view.MarkOverviewPosition(R.ChartX(), R.ChartY());
                    if (notify) view.PlaySightingSound(kHazardSound, R.ChartX(), R.ChartY());
                }
                return;
            }
            // Keeps a ship from filling both slots. ClearContactsTo depends on this, as it clears
            // at most one slot per ship.
            if (s.contacts[0] == r || s.contacts[1] == r) return;
            if (R.state == kShipPirate && R.timer == 0) {
                // A pirate without a running timer goes ahead of all scored ships and is locked at
                // once. If slot 0 holds only a scored ship, that ship moves to slot 1; if slot 0
                // is locked, the pirate replaces whatever scored ship is in slot 1. A third pirate
                // finds no room.
                if (!locked[0]) {
                    s.contacts[1] = s.contacts[0];
                    locked[1] = locked[0];
                    score[1] = score[0];
                    s.contacts[0] = r;
                    locked[0] = true;
                    score[0] = LLONG_MAX;
                } else if (!locked[1]) {
                    s.contacts[1] = r;
                    locked[1] = true;
                    score[1] = LLONG_MAX;
                } else {
                    return;
                }
                view.MarkOverviewPosition(R.ChartX(), R.ChartY());
                if (notify) view.PlaySightingSound(kHazardSound, R.ChartX(), R.ChartY());
                return;
            }
            if (R.state != kShipAtSea) return;
            // The faster the two close on each other, the larger the score.
            const uint8_t rh = R.heading & 15;
            // Both ships are set back one step along their headings; the score is the squared
            // distance then minus the squared distance now. This ship at (0, 0) on heading 9 and
            // the other at (50, 0) on heading 1 were 70 apart and are now 50, so 4900 - 2500 =
            // 2400. Ships on the same heading score 0, ships drawing apart score below zero.
            const i64 ax = (R.ChartX() - kHeadingDx[rh]) - (sx - kHeadingDx[sh]);
            const i64 ay = (R.ChartY() - kHeadingDy[rh]) - (sy - kHeadingDy[sh]);
            const i64 bx = R.ChartX() - sx, by = R.ChartY() - sy;
            const i64 sc = ax * ax + ay * ay - (bx * bx + by * by);
            // Empty slots start at LLONG_MIN, so even a ship drawing away gets a free slot. On
            // equal scores the ship found first stays, and a locked slot cannot be beaten.
            if (sc <= score[1]) return;
            if (sc > score[0]) {
                s.contacts[1] = s.contacts[0];
                score[1] = score[0];
                locked[1] = locked[0];
                s.contacts[0] = r;
                score[0] = sc;
            } else {
                s.contacts[1] = r;
                score[1] = sc;
            }
        };
        // Each walk takes at most about as many steps as there are ship records, so a chain that
        // runs in a circle cannot hang the game.
        const size_t bound = sm.ShipCount();
        size_t guard = 0;
        for (uint16_t r = s.prevByX; r < sm.ShipCount() && guard++ <= bound; r = sm.GetShip(r)->prevByX) {
            // The chain is sorted by x, so the first ship beyond the window ends the walk: all
            // further ones lie at least as far off.
            if (std::abs(sm.GetShip(r)->ChartX() - sx) > window) break;
            consider(r);
        }
        guard = 0;
        for (uint16_t r = s.nextByX; r < sm.ShipCount() && guard++ <= bound; r = sm.GetShip(r)->nextByX) {
            if (std::abs(sm.GetShip(r)->ChartX() - sx) > window) break;
            consider(r);
        }
    }
    // A hostile ship gets a mark and a sound for each contact it holds, old ones included, whereas
    // the scan above reports only pirates and hazards as it meets them.
    if (s.hostile) {
        for (uint16_t k : s.contacts)
            if (const CShip* c = sm.GetShip(k)) {
                view.MarkOverviewPosition(c->ChartX(), c->ChartY());
                if (notify) view.PlaySightingSound(kHazardSound, c->ChartX(), c->ChartY());
            }
    }
    for (uint16_t& k : s.contacts)
        if (const CShip* c = sm.GetShip(k); c && c->state == kShipHazard) k = kNoIndex;
}

// Refreshes the contacts of the ships played at this seat and does nothing unless the view has
// both the chart and the town view.
void UpdateContacts(CGameState& state) {
    IGameView& view = GameView();
    if (!view.HasChartAndTownView()) return;
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    for (uint16_t mi = 0; mi < world.GetMerchantCount(); ++mi) {
        const CMerchant& m = *world.GetMerchant(mi);
        // With several players at one machine the ships of every human are updated, otherwise only
        // those of the local merchant.
        if (state.seat.severalPlayers ? !m.IsHuman() : mi != state.seat.localMerchant) continue;
        const bool notify = mi == state.seat.localMerchant && m.letterKeep[3] != 0;
        sm.Ships().ForEachInChain(m.firstShip, &CShip::nextOfOwner, [&](uint16_t i, CShip& s) {
            const CConvoy* c = sm.GetConvoy(s.convoy);
            // A ship that does not lead its convoy makes no search of its own. In its owner's
            // convoy its contacts are cleared, as the lead carries them; in another owner's convoy
            // the lead is searched for it and the result copied, because that lead is not in this
            // merchant's chain.
            if (c && c->IsUsed() && c->lead != i) {
                if (c->owner == s.owner) {
                    s.contacts[0] = s.contacts[1] = kNoIndex;
                } else if (CShip* lead = sm.GetShip(c->lead)) {
                    FindContacts(state, c->lead, notify);
                    s.contacts[0] = lead->contacts[0];
                    s.contacts[1] = lead->contacts[1];
                }
            } else if (s.state == kShipAtSea) {
                FindContacts(state, i, notify);
            } else {
                s.contacts[0] = s.contacts[1] = kNoIndex;
            }
        });
    }
}

// Makes the local merchant's ships forget a ship that is leaving the sea. This may leave slot 0
// empty with slot 1 filled; the next FindContacts closes the gap.
void ClearContactsTo(CGameState& state, uint16_t ship) {
    const CMerchant* m = state.world.GetMerchant(state.seat.localMerchant);
    if (!m) return;
    state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& s) {
        if (s.contacts[0] == ship) s.contacts[0] = kNoIndex;
        else if (s.contacts[1] == ship) s.contacts[1] = kNoIndex;
    });
}

// ---------------------------------------------------------------- battles

bool Chase(CGameState& state, uint16_t ship) {
    // One step of a pursuit. True means a battle has begun; false covers both a chase that goes on
    // and one that was dropped, and s.chaseTarget tells which.
    CShipManager& sm = state.ships;
    CShip* sp = sm.GetShip(ship);
    if (!sp) return false;
    CShip& s = *sp;
    const uint16_t target = s.chaseTarget;
    const CShip* t = sm.GetShip(target);
    if (!t || !t->IsUsed() || !(s.state == kShipAtSea || s.state == kShipAtSeaHeld || s.state == kShipWarFleet)) {
        EndChase(s);
        return false;
    }
    bool fair;
    if (s.hostile) {
        if (state.world.GetTown(t->town)) {
            // The quarry reached a harbour.
            EndChase(s);
            s.ClearPath(state.seat.localMerchant, ship);
            return false;
        }
        // A hostile ship may catch any ship at sea as well as a pirate in the chain. One that is
        // not hostile may only go for pirates or for ships that are themselves hostile.
        fair = t->state == kShipAtSea || t->state == kShipAtSeaHeld || (t->state == kShipPirate && InXChain(sm, *t));
    } else {
        fair = (t->state == kShipPirate && InXChain(sm, *t)) || (t->hostile && t->state == kShipAtSea);
    }
    if (!fair) {
        EndChase(s);
        return false;
    }
    const i64 d2 = Dist2(s, *t);
    if (d2 > sm.contactRange2) {
        // An ordinary ship loses a quarry that gets out of range. A war fleet keeps its target and
        // takes the chase up again once the target is back in range.
        if (s.state != kShipWarFleet) EndChase(s);
        return false;
    }
    if (d2 < kBattleRange2) {
        // Without a free battle the chase goes on and is tried again.
        if (!StartSeaBattle(state, ship, target)) return false;
        EndChase(*sm.GetShip(ship));
        return true;
    }
    // Ships of class 2 and up give up the chase in sheltered waters. The test comes after the
    // battle range, so a quarry already within 20 units is still attacked there.
    if (s.shipClass >= 2 && CShipManager::IsInShelteredZone(s.ChartX(), s.ChartY())) {
        EndChase(s);
        s.ClearPath(state.seat.localMerchant, ship);
        return false;
    }
    // A new route is planned only on every eighth tick. It aims four steps ahead of the quarry:
    // positions carry 16 fraction bits, so a position of 100.0 and a step of 0.5 give 102. The 255
    // stands in place of a town, since the goal is a point at sea.
    if ((state.world.tick & 7) == 0) {
        const int x = static_cast<int>(static_cast<uint32_t>(t->posX + 4 * t->stepX) >> 16);
        const int y = static_cast<int>(static_cast<uint32_t>(t->posY + 4 * t->stepY) >> 16);
        s.PlanRoute(SeaOf(state), 255, static_cast<int16_t>(x), static_cast<int16_t>(y), ship);
    }
    return false;
}

// Opens a battle between two ships, each with its convoy. The slot is reserved before anything
// else is touched, so on false both ships are unchanged and Chase can simply try again on a later
// tick.
bool StartSeaBattle(CGameState& state, uint16_t attacker, uint16_t victim) {
    CShipManager& sm = state.ships;
    CShip* a = sm.GetShip(attacker);
    CShip* v = sm.GetShip(victim);
    if (!a || !v || attacker == victim) return false;
    const uint8_t slot = state.battles.NewSeaBattle();
    if (slot == CSeaBattleList::kNoBattle) return false;
    // Has to come before the ships are taken into battle: it reads contacts and convoy sizes that
    // TakeIntoBattle changes.
    CountWitnesses(state, slot, *a, attacker, *v);
    sm.DetachShipLinks(attacker);
    sm.DetachShipLinks(victim);
    TakeIntoBattle(state, attacker);
    TakeIntoBattle(state, victim);
    sm.DetachShipLinks(attacker);
    sm.DetachShipLinks(victim);
    StartBattle(state, state.battles, slot, attacker, victim);
    return true;
}

// Sends a ship out of a blockaded town against the fleet that holds it. False if the ship does not
// exist, no blockade is pending for its town, no fleet lies there, or no battle slot is free.
bool StartBlockadeBattle(CGameState& state, uint16_t ship) {
    CShipManager& sm = state.ships;
    CShip* s = sm.GetShip(ship);
    if (!s) return false;
    bool blockaded = false;
    for (uint16_t e : state.events.PendingIndices()) {
        const CEvent* ev = state.events.GetEvent(e);
        if (ev->type == EREIGNIS_BLOCKADE && ev->U8At(kEventTown) == s->town) {
            blockaded = true;
            break;
        }
    }
    if (!blockaded) return false;
    // The fleet holding the town: the last one in the list lying there.
    uint16_t fleet = kNoIndex;
    sm.Convoys().ForEachInChain(sm.convoyList, &CConvoy::next, [&](uint16_t ci, const CConvoy& c) {
        if (c.state == kShipHoldingOff2 && c.town == s->town) fleet = ci;
    });
    if (fleet == kNoIndex) return false;
    sm.UnlinkConvoyFromList(sm.convoyList, fleet);
    const uint8_t slot = state.battles.NewSeaBattle();
    // The fleet was already unlinked, so without a slot it has to go back into the list, or it
    // would vanish from every later walk. It returns at the head, not at its old place.
    if (slot == CSeaBattleList::kNoBattle) {
        CConvoy& b = *sm.GetConvoy(fleet);
        b.next = sm.convoyList;
        sm.convoyList = fleet;
        return false;
    }
    // Only a ship without a convoy needs one made for it; a ship already in a convoy fights with
    // that convoy as it stands.
    if (!sm.GetConvoy(s->convoy)) {
        uint16_t noList = kNoIndex;
        const uint16_t ci = sm.NewConvoy(noList, ship);
        if (CConvoy* c = sm.GetConvoy(ci)) {
            s->state = kShipInBattle;
            c->Init(sm, ship, kConvoyDissolve);
            c->state = kShipInBattle;
        }
    }
    StartBattle(state, state.battles, slot, ship, sm.GetConvoy(fleet)->lead);
    return true;
}

// The pirates attack what their lead has in its first contact slot. Returns false, with nothing
// changed, if there is no lead, no victim or no free battle.
bool PirateAttack(CGameState& state, uint16_t pirateConvoy) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CConvoy* p = sm.GetConvoy(pirateConvoy);
    CShip* lead = p ? sm.GetShip(p->lead) : nullptr;
    if (!lead) return false;
    const uint16_t victim = lead->contacts[0];
    CShip* v = sm.GetShip(victim);
    if (!v || !v->IsUsed()) return false;
    // A raid without a battle to fight it in changes nothing.
    const uint8_t slot = state.battles.NewSeaBattle();
    if (slot == CSeaBattleList::kNoBattle) return false;

    const uint16_t pl = p->lead;
    sm.DetachShipLinks(pl);
    // The local player's ships drop the pirate from their contacts, since he is no longer a ship
    // to be met at sea.
    ClearContactsTo(state, pl);
    p->state = kShipInBattle;
    for (uint16_t m : Members(sm, *p)) sm.GetShip(m)->heading = lead->heading;
    // The victim's index was copied out above, so the lead's contacts can be emptied now.
    lead->contacts[0] = lead->contacts[1] = kNoIndex;

    uint16_t victimLead = victim;
    // If the ship sighted belongs to a convoy, the whole convoy is drawn in and its lead stands
    // for it in the battle, even when another member was the one sighted.
    if (CConvoy* c = sm.GetConvoy(v->convoy); c && c->IsUsed()) {
        const uint16_t ci = v->convoy;
        const CShip* cl = sm.GetShip(c->lead);
        for (uint16_t m : Members(sm, *c)) {
            CShip& x = *sm.GetShip(m);
            x.heading = v->heading;
            x.state = IsMerchant(world, x.owner) ? kShipInBattle : kShipPirate;
            x.changeFlags = kShipChangedAll;
            if (cl && m != c->lead) x.CopyCourse(*cl);
        }
        sm.UnlinkConvoyFromList(sm.convoyList, ci);
        sm.DetachShipLinks(c->lead);
        GameView().FreeShipRoute(c->lead);
        if (!IsMerchant(world, c->owner)) ClearContactsTo(state, c->lead);
        else c->state = kShipInBattle;
        victimLead = c->lead;
    } else {
        sm.RemoveFromSeaList(victim);
        if (IsMerchant(world, v->owner)) {
            v->state = kShipInBattle;
        } else {
            v->state = kShipPirate;
            ClearContactsTo(state, victim);
        }
        v->changeFlags = kShipChangedAll;
        // A single victim gets a convoy of one outside the lists, as in TakeIntoBattle, flagged to
        // dissolve after the fight.
        uint16_t noList = kNoIndex;
        const uint16_t ci = sm.NewConvoy(noList, victim);
        if (CConvoy* c = sm.GetConvoy(ci)) {
            c->changeFlags |= kShipChangedHands;
            c->classMask = v->shipClass;
            c->capacity = 0;
            c->state = kShipInBattle;
            c->flags = kConvoyOwnersOnly | kConvoyDissolve;
            c->timer = 0;
            c->changeFlags = kConvoyChangedAll;
            c->town = v->fromTown;
            c->fromTown = v->town;
            c->destTown = v->destTown;
        }
    }
    sm.DetachShipLinks(pl);
    sm.DetachShipLinks(victimLead);
    StartBattle(state, state.battles, slot, pl, victimLead);
    return true;
}

// Turns the ship a town has hired into a convoy ready to fight for it. Returns kNoIndex if the
// town or its ship does not exist; the caller must check the index in any case, as NewConvoy's
// answer is passed on as it is.
uint16_t MakeTownGuardConvoy(CGameState& state, uint8_t town) {
    CShipManager& sm = state.ships;
    CTown* t = state.world.GetTown(town);
    if (!t) return kNoIndex;
    const uint16_t ship = t->hiredShip;
    CShip* s = sm.GetShip(ship);
    if (!s) return kNoIndex;
    // The town gives the ship up here, so a second call finds none until another is hired.
    t->hiredShip = kNoIndex;
    sm.RemoveFromPortList(ship);
    s->heading = 0;
    s->ClearPath(state.seat.localMerchant, ship);
    s->chaseTarget = kNoIndex;
    s->contacts[0] = s->contacts[1] = kNoIndex;
    s->changeFlags = kShipChangedAll;
    s->stepX = s->stepY = s->speed = 0;
    s->pathIndex = 0;
    s->ownPath = 0;
    s->fromTown = s->destTown = town;
    s->town = 255;
    s->arrivalTick = 0;
    // The ship goes into battle with an empty hold: cargo, prices, value and load are zeroed
    // before RecountCargo below.
    std::fill(std::begin(s->cargo), std::end(s->cargo), 0);
    std::fill(std::begin(s->avgPrice), std::end(s->avgPrice), 0.0f);
    s->cargoValue = 0;
    s->load = 0;
    s->state = kShipInBattle;
    s->timer = 0;
    s->tradeTown = town;
    s->hostile = 0;
    s->formerOwner = 255;
    s->RecountCargo();
    uint16_t noList = kNoIndex;
    const uint16_t ci = sm.NewConvoy(noList, ship);
    if (CConvoy* c = sm.GetConvoy(ci)) c->flags = kConvoyDissolve;
    return ci;
}

// ---------------------------------------------------------------- aftermath

void ApplyBattleResult(CGameState& state, uint16_t convoy, bool lost, uint8_t winner) {
    // Brings one side back from a battle and is called per convoy. First it settles whether the
    // convoy ends, then it either releases the ships singly or relinks the convoy without its sunk
    // ships, and last it adjusts the title scores. Ships with hull at or below zero count as sunk.
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CConvoy* cp = sm.GetConvoy(convoy);
    if (!cp || !cp->IsUsed()) return;
    CConvoy& c = *cp;
    c.flags &= ~kConvoyRaid;
    const bool pirates = !IsMerchant(world, c.owner);
    const bool winnerIsMerchant = IsMerchant(world, winner);
    CEvent* fleetEvent = nullptr;
    bool finished;
    if (pirates) {
        // Pirates stay together as long as a lead can be found; neither lost nor the dissolve flag
        // breaks them up.
        finished = !c.PickLead(sm, world);
        c.state = kShipPirate;
        c.timer = kPirateRest;
    } else {
        // The flag is read before PickLead and again after it, so the convoy ends whether the flag
        // was there from the start or appears during that call.
        const bool hadDissolve = c.flags & kConvoyDissolve;
        const bool found = c.PickLead(sm, world);
        finished = hadDissolve || !found || (c.flags & kConvoyDissolve) || lost;
        fleetEvent = ActiveWarFleetEvent(state, convoy);
        if (fleetEvent) {
            // A war fleet holds together whatever befell it.
            c.state = kShipWarFleet;
            if (finished) {
                // A fleet that is finished ends its event with outcome 3, whatever was entered
                // before. One that survives a fight no merchant won gets outcome 2, but only if
                // none is set yet.
                fleetEvent->SetU8At(kEventStage, kStageOver);
                fleetEvent->SetU8At(kEventOutcome, 3);
            } else if (!winnerIsMerchant) {
                if (fleetEvent->U8At(kEventOutcome) == 0) fleetEvent->SetU8At(kEventOutcome, 2);
                fleetEvent->SetU8At(kEventStage, kStageOver);
            }
        } else {
            c.state = kShipAtSea;
        }
    }

    int sunk = 0;
    const uint32_t local = state.seat.localMerchant;
    // A war fleet takes the other branch even when finished, as its event still needs the record
    // of each ship lost.
    if (finished && !fleetEvent) {
        // The convoy breaks up: every ship afloat sails on alone.
        GameView().OnConvoyRemoved(convoy);
        int32_t purse = c.purse;
        for (uint16_t m : Members(sm, c)) {
            CShip& s = *sm.GetShip(m);
            // Each ship leaves the chain before its fate is decided, so a deleted record is never
            // still linked into the convoy.
            sm.UnlinkFromChain(c.firstShip, m);
            s.changeFlags = kShipChangedAll;
            s.convoy = kNoIndex;
            if (s.hull <= 0) {
                // Reward and task check read the ship's record and so must come before
                // SinkOrDelete, which may remove it.
                if (winnerIsMerchant && !IsMerchant(world, s.owner)) RewardForPirate(state, winner, s, false);
                OnAldermanTaskShip(state, m, winner);
                SinkOrDelete(state, m);
                ++sunk;
                continue;
            }
            // The convoy's purse goes whole to its owner with the first of his ships found afloat;
            // zeroing it keeps the next ships from paying it again.
            if (!pirates && s.owner == c.owner && purse > 0) {
                world.GetMerchant(s.owner)->AddCash(purse, -1);
                purse = 0;
            }
            s.state = c.state;
            // A ship on its own needs both links: the x chain, to be found by FindContacts, and
            // the list of ships at sea.
            sm.InsertByX(m, kNoIndex);
            sm.PushSeaList(m);
            s.town = 255;
            if (s.owner == local) GameView().FreeShipRoute(m);
            s.RecountCargo();
            if (!s.HasCaptain(sm)) {
                s.changeFlags |= kNoCaptainMark;
                // A ship cannot stay hostile without a captain.
                s.hostile = 0;
            }
            if (const CMerchant* owner = world.GetMerchant(s.owner)) {
                // A computer's ship without a valid destination is sent to its owner's home town.
                // Clearing the old path makes the code below plan a new one.
                if (owner->IsComputer() && !world.GetTown(s.destTown)) {
                    s.destTown = s.homeTown = owner->homeTown;
                    s.ClearPath(local, m);
                }
                // A ship that still has a path sails on at a speed worked out from GetSpeed: 115
                // gives 115 * 64 / 115 + 4 = 68. Without a path a route to its destination is
                // planned, and without a destination it stops.
                if (s.path) s.speed = static_cast<int32_t>(s.GetSpeed() * 64 / 115 + 4);
                else if (world.GetTown(s.destTown)) s.PlanRoute(SeaOf(state), s.destTown, 0, 0, m);
                else s.speed = 0;
            } else {
                s.autoFlags &= ~kRouteFlags;
                if (s.routeStop != kNoIndex) sm.ReleaseRouteStop(s.routeStop);
                s.routeStop = kNoIndex;
            }
        }
        // The ships have gone their own ways, so the convoy is emptied before its record is freed.
        c.purse = 0;
        c.firstShip = kNoIndex;
        sm.FreeConvoy(world, local, convoy);
    } else {
        c.town = 255;
        bool freed = false;
        if (!pirates) {
            for (uint16_t m : Members(sm, c)) {
                CShip& s = *sm.GetShip(m);
                s.town = 255;
                s.changeFlags = kShipChangedAll;
                if (s.hull > 0) {
                    // Only the lead keeps its route; the others follow it, and below all get the
                    // convoy's lowest speed so that they stay together.
                    if (m != c.lead) s.ClearPath(local, m);
                    s.state = c.state;
                    s.RecountCargo();
                    s.speed = static_cast<int32_t>(c.minSpeed);
                    continue;
                }
                s.ClearPath(local, m);
                // The league's event keeps a note of each ship lost, with its owner and name. It
                // is written before the ship's record may be deleted.
                if (fleetEvent) {
                    CWarFleetResult r;
                    r.kind = 0;
                    r.merchant = s.owner;
                    r.shipName = s.nameIndex;
                    state.events.AddWarFleetResult(c.event, r);
                }
                sm.UnlinkFromChain(c.firstShip, m);
                s.convoy = kNoIndex;
                s.contacts[0] = s.contacts[1] = kNoIndex;
                s.state = kShipLost;
                if (!IsMerchant(world, s.owner) || IsComputer(world, s.owner))
                    sm.DeleteShip(world, local, m);
                // Forgets the sunk lead, so that no deleted ship is used as lead before PickLead
                // chooses another.
                if (m == c.lead) c.lead = kNoIndex;
                ++sunk;
            }
            c.PickLead(sm, world);
        } else {
            for (uint16_t m : Members(sm, c)) {
                CShip& s = *sm.GetShip(m);
                s.changeFlags = kShipChangedAll;
                s.town = 255;
                s.autoFlags &= ~kRouteFlags;
                if (s.routeStop != kNoIndex) sm.ReleaseRouteStop(s.routeStop);
                s.routeStop = kNoIndex;
                if (s.hull > 0) {
                    s.state = kShipPirate;
                    s.RecountCargo();
                    if (m != c.lead) s.ClearPath(local, m);
                    continue;
                }
                OnAldermanTaskShip(state, m, winner);
                sm.UnlinkFromChain(c.firstShip, m);
                s.ClearPath(local, m);
                // Here the news line is posted too, unlike in the branch that breaks a convoy up.
                if (winnerIsMerchant) RewardForPirate(state, winner, s, true);
                sm.DeleteShip(world, local, m);
                if (m == c.lead) c.lead = kNoIndex;
                ++sunk;
            }
            c.flags |= kConvoyOwnersOnly;
            // With no ship left the pirate convoy is freed, and the flag keeps it from being put
            // back into the list below.
            if (c.firstShip >= sm.ShipCount()) {
                sm.FreeConvoy(world, local, convoy);
                freed = true;
            } else if (c.lead >= sm.ShipCount()) {
                c.PickLead(sm, world);
            }
        }
        if (!freed) {
            // Undoes what TakeIntoBattle did: the convoy returns to the list and its lead alone to
            // the x chain. The check on the lead covers a convoy that has none left.
            c.next = sm.convoyList;
            sm.convoyList = convoy;
            c.changeFlags = kConvoyChangedAll;
            if (c.lead < sm.ShipCount()) {
                sm.InsertByX(c.lead, kNoIndex);
                if (c.owner == local) GameView().FreeShipRoute(c.lead);
            }
        }
    }

    if (sunk > 0) {
        // Each sunk ship costs the convoy's owner one point, down to 0 at the lowest: 3 points and
        // 5 ships sunk leave 0. The winner gains as many, up to 250: 248 and 5 sunk give 250. The
        // limits are applied before the cast to a byte, so the score cannot wrap round.
        if (CMerchant* owner = pirates ? nullptr : world.GetMerchant(c.owner))
            owner->titleScore = static_cast<uint8_t>(std::max(0, owner->titleScore - sunk));
        if (CMerchant* w = world.GetMerchant(winner)) {
            w->titleScore = static_cast<uint8_t>(std::min(250, w->titleScore + sunk));
            if (pirates) w->RewardPirateVictory(world, false);
        }
    }
    if (winnerIsMerchant) sm.RecountIncomingGoods(world);
}

// Settles either side of a battle over a blockaded harbour. The convoy's event tells them apart:
// only a fleet with a blockade event that was not defeated stays on station; all other convoys
// give up their ships.
void ApplyBlockadeResult(CGameState& state, uint16_t convoy, bool defeated) {
    CShipManager& sm = state.ships;
    CConvoy* c = sm.GetConvoy(convoy);
    if (!c || !c->IsUsed()) return;
    CEvent* e = state.events.GetEvent(c->event);
    const bool blockade = e && e->type == EREIGNIS_BLOCKADE;
    const bool holds = blockade && !defeated;
    if (blockade && defeated) {
        e->SetU8At(kEventStage, kBlockadeLifted);
        // The event must not go on pointing at this convoy: with the blockade lost every ship
        // leaves it below, and it is freed.
        e->SetU16At(kEventFleet, kNoIndex);
        if (CTown* t = state.world.GetTown(e->U8At(kEventTown))) t->situation &= ~kBlockadeFlags;
    }
    for (uint16_t m : Members(sm, *c)) {
        CShip& s = *sm.GetShip(m);
        if (s.hull > 0 && holds) {
            GameView().ShipArrives(m);
            s.state = kShipHoldingOff2;
            s.timer = kBlockadeHoldTicks;
            continue;
        }
        // Ships that do not hold the blockade leave the convoy: the sunk ones go to the sea list
        // as lost, those afloat to the port list as entering.
        sm.UnlinkFromChain(c->firstShip, m);
        s.convoy = kNoIndex;
        if (s.hull <= 0) {
            s.state = kShipLost;
            sm.PushSeaList(m);
        } else {
            s.state = kShipEntering;
            s.timer = 0;
            sm.PushPortList(m);
        }
    }
    // The blockading fleet was unlinked by StartBlockadeBattle, so what remains of it is given a
    // lead and put back into the list. An empty convoy is freed instead.
    if (c->firstShip < sm.ShipCount()) {
        c->PickLead(sm, state.world);
        c->state = kShipHoldingOff2;
        c->next = sm.convoyList;
        sm.convoyList = convoy;
    } else {
        sm.FreeConvoy(state.world, state.seat.localMerchant, convoy);
    }
}

// Enters a charge against the convoy's owner to come due later. Nothing is scheduled if the convoy
// is gone or its owner is no merchant.
void ScheduleAccusation(CGameState& state, uint16_t convoy, uint8_t value1, uint16_t value2, uint8_t kind) {
    const CShipManager& sm = state.ships;
    const CConvoy* c = sm.GetConvoy(convoy);
    if (!c) return;
    const CMerchant* owner = state.world.GetMerchant(c->owner);
    if (!owner) return;
    const uint32_t now = state.world.tick;
    // Adding the convoy's index spreads out charges raised in the same tick: at tick 10000 convoy
    // 7 is due at 10000 + 1280 + 7 = 11287, convoy 8 one tick later.
    CEvent* e = state.events.Schedule(now + kAccusationDelay + convoy);
    if (!e) return;
    e->type = EREIGNIS_ANKLAGE;
    e->params = {};
    e->SetU8At(8, c->owner);
    // The kind decides what value1 means to the event: above 12 it fills byte 9 and byte 10 is set
    // to 255; up to 12 byte 9 holds the owner's home town and value1 moves to byte 10.
    if (kind > 12) {
        e->SetU8At(9, value1);
        e->SetU8At(10, 255);
    } else {
        e->SetU8At(9, owner->homeTown);
        e->SetU8At(10, value1);
    }
    e->SetU8At(11, owner->homeTown);
    // The tick of the deed itself, as the event runs more than 1280 ticks later.
    e->SetU32At(12, now);
    e->SetU8At(16, kind);
    e->SetU16At(18, value2);
    // The charge names the lead ship, or failing that the first of the convoy, and carries 0 if
    // neither exists.
    const CShip* named = sm.GetShip(c->lead);
    if (!named) named = sm.GetShip(c->firstShip);
    e->SetU16At(22, named ? named->nameIndex : 0);
}

// ---------------------------------------------------------------- raids

void JoinHarbourAttack(CGameState& state, uint16_t ship, uint8_t town, uint8_t place) {
    // An owner has one attack per town: if one is running the ship is added to it, and place is
    // not used. Otherwise a new attack is started there, and if no slot is free nothing happens.
    const CShip* s = state.ships.GetShip(ship);
    if (!s) return;
    CSeaBattleList& list = state.battles;
    if (const uint8_t running = list.FindHarbourAttack(town, s->owner); running != CSeaBattleList::kNoBattle) {
        // The cast holds because the index comes from FindHarbourAttack, which looks for harbour
        // attacks among the battles of the shared list.
        AddHarbourAttackShips(state, static_cast<CHarbourAttack&>(*list.Battle(running)), ship);
        return;
    }
    const uint8_t slot = list.NewHarbourAttack();
    if (slot != CSeaBattleList::kNoBattle) StartHarbourAttack(state, list, slot, ship, place);
}

} // namespace velmora
