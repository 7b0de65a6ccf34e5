// The besieging army's start, tick, fight and load. The whole siege is taken
// from the commands and the town's figures: no random numbers, no clock, so
// every machine of a network game fights the same siege.
//
// Tiles: the army's x of a building is the item's first byte and its y the
// second (the town grid's row and column); the grid is staggered by y, and a
// tile distance is sqrt((2·Δx)² + Δy²).

#include "rules/SiegeArmy.h"

#include "battles/TownGuard.h"
#include "rules/TownGuardDay.h"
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
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace velmora {

namespace {

using army::kEngines;
using army::kGuns;
using army::kKinds;
using army::kSwordsmen;

constexpr uint8_t kArmyKinds = 3;
// Men per kind per unit of the strength factor, in 1/65536.
constexpr uint32_t kComposition[kArmyKinds][kKinds] = {
    {262, 131, 99, 0, 55}, {262, 131, 0, 87, 55}, {262, 0, 99, 87, 55}};
// Upper limit of men of each kind an army marches with, however large the town. The 40 swordsmen
// are reached at a strength factor of 9881 in StartArmy; beyond that the row only stops the
// growth.
constexpr uint32_t kMostAttackers[kKinds] = {40, 22, 18, 15, 6};
constexpr int64_t kStartWeight[kKinds] = {120, 30, 40, 45, 378};
// The pair is indexed by the test for a cannon: false gives the bombard's weight, true the
// cannon's. kGunPower is read the same way, so the order must stay.
constexpr int64_t kGunStartWeight[2] = {720, 1800}; // bombard, cannon
// Outcome weighs the living forces with these each fighting tick, while kStartWeight serves only
// the strengths recorded at the start. Apart from the engines (280 against 378) each weight is
// three fifths of its start weight, such as 72 for 120, so sums from the two tables must not be
// compared with each other.
constexpr int64_t kPowerWeight[kKinds] = {72, 18, 24, 27, 280};
constexpr int64_t kGunPower[2] = {432, 1080};
// The shooters' fire (archers, crossbowmen, musketeers) against swordsmen,
// shooters, the breach, a gate bombard, siege engines, (none), a gate cannon.
enum Fire { kAtSwordsmen, kAtShooters, kAtBreach, kAtBombard, kAtEngines, kUnused, kAtCannon };
// Each row belongs to one kind of shooter, kind j reading row j - 1. A figure is the damage of one
// man in one tick, in 1/65536 of an enemy man: 20 musketeers against shooters do 20 * 51 = 1020,
// so one man falls about every 64 ticks.
constexpr int64_t kFire[3][7] = {{24, 34, 2, 5, 7, 5, 2}, {32, 46, 2, 6, 9, 6, 3}, {36, 51, 2, 7, 10, 7, 3}};
// Hand-to-hand and the guns.
constexpr int64_t kMelee = 68;
constexpr int64_t kSwordsAtShooters = 97;
constexpr int64_t kSwordsAtEngines = 20;
constexpr int64_t kGunsAtEngines = 23, kGunsAtShooters = 116, kGunsAtSwords = 82;
constexpr int64_t kEnginesAtBombard = 12, kEnginesAtCannon = 5, kEnginesAtShooters = 87, kEnginesAtSwords = 61;
constexpr int64_t kEnginesAtBreach = 4;
constexpr int64_t kRamAtBreach = 23;
constexpr int64_t kPitchOnRam = 27;
constexpr int64_t kSwordsAtRam = 14;
// Pitch is reckoned in 1/256 of a stock unit, and one pour takes 40 of them. A full unit is
// therefore enough for six pours, with 16 left over.
constexpr int64_t kPitchPour = 40;

constexpr uint8_t kNoWallRing = 255;
constexpr int kPitchGood = 15;
constexpr uint8_t kSiegeStartLetter = 83;
constexpr uint8_t kSiegeEndLetter = 56;
// Goes into both halves of the sum in the end letter, where a plundered town has the low and high
// 16 bits of the money taken. Both halves at 0xFFFF mark the beaten army.
constexpr uint16_t kBeatenMoney = 0xFFFF;
constexpr int kSiegePicture = 21;
// Ticks the army holds a taken town, per ring stage counted from 1: stage 0 gives 2560, stage 1
// gives 5120. The plunder falls at half of it.
constexpr uint16_t kHoldingPerRing = 2560;
constexpr uint16_t kHoldingWithoutWalls = 7680;
constexpr int32_t kShortestMarch = 2304, kLongestMarch = 4864;
// The first stretch of the route is spent in the camp.
constexpr int32_t kCampStretch = 30;
constexpr int32_t kBurnStop = 10;
// Added for the way from the last fire to the assembly tile. It covers the camp's 30 and the stop
// of 10 at the first fire, which the loop over the later fires in PlanBurning doesn't add;
// TimeBurning relies on this sum when it shares out the legs.
constexpr int32_t kLastLeg = 40;
constexpr int kMapRight = 127, kMapBottom = 225;
constexpr int16_t kBeatenSatisfaction = 20;
constexpr uint16_t kPlunderWithoutConvoy = 0xFFFF;
constexpr uint8_t kBurnKindSpared = 5;
constexpr uint8_t kInsideWalls = 0x80;
// A gate gun stands near a wall piece within this squared reach.
constexpr int kGunReach = 72;

struct Tile {
    int x = 0, y = 0;
};

Tile TileOf(const CTownBuilding& b) { return {b.row, b.col}; }

int64_t Square(int64_t v) { return v * v; }

// The rounded tile distance.
int32_t Distance(Tile a, Tile b) {
    // A step in x counts double because of the staggered rows: 3 in x and 4 in y give sqrt(36 +
    // 16) = 7.2, rounded to 7.
    const double d = std::sqrt(static_cast<double>(Square(2 * (a.x - b.x)) + Square(a.y - b.y)));
    return static_cast<int32_t>(d + 0.5);
}

// The march begins and ends at the map corner nearest to the tile, so this is the length of the
// first stretch of the approach and of the whole withdrawal.
int32_t CornerDistance(Tile t) {
    const Tile corners[] = {{0, 0}, {kMapRight, 0}, {0, kMapBottom}, {kMapRight, kMapBottom}};
    int32_t best = std::numeric_limits<int32_t>::max();
    for (Tile c : corners) best = std::min(best, Distance(t, c));
    return best;
}

// A deterministic figure of the town, never below 0.
uint32_t Figure(int32_t v) { return static_cast<uint32_t>(std::max(v, 0)); }

CTown& TownOf(CGameState& state, const CFuerst& a) { return *state.world.GetTown(a.town); }

// Gives null for an index at or past the capacity. FindWallCandidates fills unused cursors with
// the capacity, so an absent wall piece comes out here as null, and callers must test for it.
const CTownBuilding* Item(const CTown& town, uint32_t item) {
    return item < town.Capacity() ? town.GetBuilding(static_cast<uint16_t>(item)) : nullptr;
}

bool IsBreachPiece(uint8_t kind) {
    return kind == army::kLoophole || kind == army::kLoopholeTurned || kind == army::kGate ||
           kind == army::kGateTurned;
}

bool IsGun(uint8_t kind) { return kind == army::kGateBombard || kind == army::kGateCannon; }

// The reach is an ellipse whose centre lies two rows above the wall piece, at gun.y = piece.y - 2.
// With equal x a gun counts from 10 rows above the piece to 6 rows below it (8 * 8 = 64 fits in
// 72, 9 * 9 = 81 does not); with x 4 apart only 2 rows either side of the centre remain.
bool NearWallPiece(Tile piece, Tile gun) { return Square(2 * (piece.x - gun.x)) + Square(piece.y - gun.y - 2) <= kGunReach; }

// Looks the gun up in the town each time, because the building behind a stored index can change
// during the siege. Null means that it no longer counts as a gun ready to fire, and it then adds
// neither fire nor strength.
const CTownBuilding* FinishedGun(const CTown& town, const CArmyGun& gun) {
    const CTownBuilding* b = Item(town, gun.building);
    return b && b->workLeft == 0 && IsGun(b->kind) ? b : nullptr;
}

bool IsBombardUnderFire(const CTown& town, const CFuerst& a) {
    if (a.targetedGun >= a.guns.size()) return false;
    const CTownBuilding* b = Item(town, a.guns[a.targetedGun].building);
    return b && b->kind == army::kGateBombard;
}

void Notice(const CFuerst& a, SiegeTarget target, bool campShown, uint32_t building = 0) {
    GameView().SiegeTargetChanged(a.town, target, building, campShown);
}

uint16_t DaysOfSiege(const CGameState& state, const CFuerst& a) {
    // The starting day counts as day 1, so a siege that ends on the day it began reports one day.
    return static_cast<uint16_t>(state.world.tick / kTicksPerDay - a.startDay + 1);
}

void PostSiegeEnd(CGameState& state, const CFuerst& a, uint16_t low, uint16_t high) {
    state.letters.PostLetter(kToGlobalList,
                             CLetter::OfWords(kSiegeEndLetter, a.town, DaysOfSiege(state, a), low, high, a.BurnedSoFar()));
}

// The candidates walk the primary building list and then, once, the
// secondary one.
std::vector<uint16_t> WallWalk(const CTown& town) {
    std::vector<uint16_t> items;
    for (uint16_t head : {town.defenceHead, town.constructionHead})
        town.FindInList(head, [&](uint16_t i, const CTownBuilding&) {
            items.push_back(i);
            return false;
        });
    return items;
}

// The three wall pieces of the standing ring the army may break through;
// a missing one holds the building count.
void FindWallCandidates(const CTown& town, uint8_t stage, CFuerst& a) {
    // The capacity is no valid building index, so it marks a cursor without a piece.
    a.wallCursors.fill(town.Capacity());
    size_t found = 0;
    // Wall pieces carry their ring in the owner byte, counted down from 255: stage 0 is 255, stage
    // 1 is 254. Pieces of other rings are passed over by this tag.
    const uint8_t ringTag = static_cast<uint8_t>(255 - stage);
    for (uint16_t i : WallWalk(town)) {
        if (found == a.wallCursors.size()) break;
        const CTownBuilding& b = town.buildings[i];
        if (IsBreachPiece(b.kind) && b.owner == ringTag) a.wallCursors[found++] = i;
    }
}

// Chooses the breach among the candidates: the fewest guns about it, a
// loophole counting one; ties turn on the population. Gives the breach's
// gun count.
uint32_t ChooseBreach(const CTown& town, CFuerst& a) {
    int bestScore = std::numeric_limits<int>::max();
    uint32_t bestGuns = 0;
    uint32_t equals = 0;
    a.breachIndex = 0;
    for (uint8_t c = 0; c < a.wallCursors.size(); ++c) {
        const CTownBuilding* piece = Item(town, a.wallCursors[c]);
        if (!piece) continue;
        // A gate starts at 0 and a loophole at 1; each bombard in reach adds 2 and each cannon 3.
        // The lowest score wins, so a loophole with one bombard (3) ties with a gate under one
        // cannon (3).
        int score = piece->kind == army::kLoophole || piece->kind == army::kLoopholeTurned ? 1 : 0;
        uint32_t guns = 0;
        town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) {
            if (IsGun(b.kind) && NearWallPiece(TileOf(*piece), TileOf(b))) {
                score += b.kind == army::kGateBombard ? 2 : 3;
                ++guns;
            }
            return false;
        });
        bool take = false;
        if (score < bestScore) {
            take = true;
            equals = 1;
        } else if (score == bestScore) {
            ++equals;
            // The second of equal pieces replaces the first when the population is even, the third
            // when it divides by 3. With 3001 people the first stays, with 3000 the third is
            // taken. The result must depend on game state alone, or the machines of a network game
            // would attack different pieces.
            take = Figure(town.population) % equals == 0;
        }
        if (take) {
            bestScore = score;
            a.breachIndex = c;
            bestGuns = guns;
        }
    }
    // Unfinished guns are in this count too. StartArmy hands it to BuildTowerList as the upper
    // limit, and that lowers it to the finished guns it lists.
    return bestGuns;
}

// Outlying office buildings nearest the breach, thinned, ordered from the
// farthest along the way, timed on the approach. Sets the route length.
int32_t PlanBurning(CGameState& state, CTown& town, CFuerst& a) {
    // SetupBreach must have set the assembly tile before this, since both the order of the fires
    // and the route length are measured from it.
    const Tile assembly{a.assemblyX, a.assemblyY};
    const CTownBuilding* breach = Item(town, a.wallCursors[a.breachIndex]);
    std::vector<uint32_t> chosen;
    for (uint16_t item : town.ListBusinessesOutsideWalls(state.world)) {
        if (chosen.size() == army::kBurnRoom) break;
        const CTownBuilding& b = town.buildings[item];
        if (b.kind == kBurnKindSpared || !breach) continue;
        int64_t nearest = std::numeric_limits<int64_t>::max();
        uint8_t nearestIndex = 0;
        for (uint8_t c = 0; c < a.wallCursors.size(); ++c) {
            const CTownBuilding* piece = Item(town, a.wallCursors[c]);
            if (!piece) continue;
            // The distances here serve only to rank the wall pieces, so no root is taken. The
            // strict comparison below leaves a tie with the earlier cursor.
            const int64_t d = Square(piece->row - b.row) + Square(piece->col - b.col);
            if (d < nearest) {
                nearest = d;
                nearestIndex = c;
            }
        }
        // Buildings that lie nearer to another candidate piece are spared, which keeps the fires
        // on the breach's side of the town.
        if (nearestIndex == a.breachIndex) chosen.push_back(item);
    }

    // Thinning: exactly m of the n stay, picked by the middle class's size.
    size_t n = chosen.size();
    const uint32_t c1 = Figure(town.citizens[1]);
    // With 8 buildings and 1003 middle-class citizens this gives 3 + 2 + 1 = 6 to keep. The limit
    // to n matters for short lists: one building would otherwise ask for up to five.
    const size_t m = std::min<size_t>(n, c1 % 5 + n / 4 + 1);
    for (size_t i = 0; i < n;) {
        // Of the n - i still unjudged, m - i must stay. When the two are equal the remainder is
        // always smaller and the rest stays; when m - i is 0 nothing more passes. So the loop ends
        // with exactly m, whatever the citizen count.
        if (c1 % (n - i) < m - i) {
            ++i;
        } else {
            // The last entry fills the gap and is judged next, as i does not advance. The order
            // lost by this doesn't matter, because the list is sorted afterwards.
            chosen[i] = chosen[n - 1];
            --n;
        }
    }
    chosen.resize(n);

    // Order: the farthest first, then each next the one that lies most in
    // the direction of the last.
    auto offset = [&](uint32_t item) {
        const Tile t = TileOf(town.buildings[item]);
        return Tile{assembly.x - t.x, assembly.y - t.y};
    };
    for (size_t k = 0; k < chosen.size(); ++k) {
        size_t best = k;
        int64_t bestValue = std::numeric_limits<int64_t>::min();
        for (size_t j = k; j < chosen.size(); ++j) {
            const Tile d = offset(chosen[j]);
            int64_t value = 0;
            if (k == 0) {
                value = Square(2 * d.x) + Square(d.y);
            } else {
                const Tile p = offset(chosen[k - 1]);
                // The dot product of the two offsets from the assembly tile, x doubled as in
                // Distance. After a building at offset (10, 0), one at (5, 4) scores 10 * 20 = 200
                // and beats one at (2, 30) with 4 * 20 = 80, though that one lies farther out.
                value = int64_t{2 * d.x} * (2 * p.x) + int64_t{d.y} * p.y;
            }
            if (value > bestValue) {
                bestValue = value;
                best = j;
            }
        }
        std::swap(chosen[k], chosen[best]);
    }

    a.burnCount = static_cast<uint8_t>(chosen.size());
    a.burnCursor = chosen.empty() ? army::kNoBurnLeft : 0;
    // The fire value stays 0 until TimeBurning, which needs the departure mark, and that in turn
    // is derived from the length returned here.
    for (size_t k = 0; k < chosen.size(); ++k) a.burns[k] = {0, chosen[k]};
    auto at = [&](size_t k) { return TileOf(town.buildings[chosen[k]]); };
    if (chosen.empty()) return CornerDistance(assembly) + kCampStretch;
    // The route runs from the map corner to the first fire, from fire to fire with a stop of 10 at
    // each, and from the last one to the assembly tile.
    int32_t length = CornerDistance(at(0)) + Distance(at(chosen.size() - 1), assembly) + kLastLeg;
    for (size_t k = 1; k < chosen.size(); ++k) length += Distance(at(k - 1), at(k)) + kBurnStop;
    return length;
}

// The fire values: the approach from the departure on is shared out over the
// legs of the route in proportion to their lengths.
void TimeBurning(const CTown& town, CFuerst& a, int32_t length) {
    // Without fires there is nothing to time, and at(0) below would read an entry that was not
    // planned.
    if (a.burnCount == 0) return;
    auto at = [&](size_t k) { return TileOf(town.buildings[a.burns[k].building]); };
    int64_t rest = length - kCampStretch;
    int64_t v = a.departureMark;
    const int64_t first = CornerDistance(at(0));
    // Works on values of the approach countdown, which falls towards 0. With a length of 250, a
    // departure mark of 3575 and a first stretch of 100, v drops by 3575 * 100 / 220 = 1625 to
    // 1950, and 120 of the route is left. The stops that follow keep the rest above 0, so the
    // division holds.
    v -= v * first / rest;
    rest -= first;
    for (size_t k = 0; k < a.burnCount; ++k) {
        const int64_t leg = (k == 0 ? 0 : Distance(at(k - 1), at(k))) + kBurnStop;
        // Each leg takes its share of what is left, so rounding does not pile up. Continuing the
        // example, the first fire's stop of 10 takes 1950 * 10 / 120 = 162, and its building burns
        // when the countdown reads 1788.
        v -= v * leg / rest;
        rest -= leg;
        a.burns[k].fireValue = static_cast<uint32_t>(v);
    }
}

int32_t ClampMarch(int64_t length) {
    // A tile of route takes 16.25 ticks: 250 tiles make 4062. A route of 100 tiles (1625) is
    // raised to 2304 and one of 400 (6500) cut to 4864, so the result and its double fit the
    // record's 16-bit countdowns.
    return static_cast<int32_t>(std::clamp<int64_t>(length * 65 >> 2, kShortestMarch, kLongestMarch));
}

// Wears a strength down to 1 but never to 0. SiegeStep lets the ram strike while its strength is
// not 0, so a damaged ram goes on battering; a strength of 0 stays 0.
void FallTo1(uint32_t& strength, int64_t by) {
    if (strength == 0) return;
    strength = int64_t{strength} <= by ? 1u : static_cast<uint32_t>(strength - by);
}

bool IsLocalTown(const CGameState& state, const CTown& town) {
    const uint32_t local = state.seat.localMerchant;
    // The seat's index can lie outside the merchant list; the test keeps it from being used as
    // one, and no town is then local.
    if (local >= state.world.GetMerchantCount()) return false;
    return state.world.GetMerchant(static_cast<uint16_t>(local))->homeTown == town.index || town.mayor == local;
}

} // namespace

// ---- The record's geometry ----

void BuildTowerList(const CTown& town, CFuerst& a) {
    // The gun count in the defenders must be set before the call: it limits the list, and 0 leaves
    // the list empty. At the end the count is brought down to the guns found, so that list and
    // count agree.
    const uint32_t wanted = a.Defenders(kGuns);
    a.guns.clear();
    if (wanted == 0) return;
    const CTownBuilding* breach = Item(town, a.wallCursors[a.breachIndex]);
    uint32_t position = 0;
    town.FindInList(town.defenceHead, [&](uint16_t i, const CTownBuilding& b) {
        if (a.guns.size() == wanted) return true;
        if (breach && b.workLeft == 0 && IsGun(b.kind) && NearWallPiece(TileOf(*breach), TileOf(b)))
            a.guns.push_back({static_cast<uint8_t>(position), i});
        // Counts each building passed in the defence list, guns or not, so the stored position is
        // the gun's place in the whole list.
        ++position;
        return false;
    });
    CFuerst::SetSoldiers(a.defenders[kGuns], static_cast<uint32_t>(a.guns.size()));
}

void ChooseTowerTarget(const CTown& town, CFuerst& a) {
    if (a.guns.empty()) return;
    uint32_t bombards = 0, cannons = 0;
    for (const CArmyGun& g : a.guns)
        if (const CTownBuilding* b = FinishedGun(town, g)) ++(b->kind == army::kGateBombard ? bombards : cannons);
    // Bombards are shot at while one is left, and cannons after that. The kind decides which fire
    // figures SiegeStep uses against the guns.
    const uint8_t kind = bombards > 0 ? army::kGateBombard : army::kGateCannon;
    const uint32_t of = bombards > 0 ? bombards : cannons;
    if (of == 0) return;
    // With 7 citizens of this class and 3 bombards, 7 % 3 = 1 picks the second bombard. The loop
    // below skips the other kind and unfinished guns without counting them.
    uint32_t pick = Figure(town.citizens[3]) % of;
    for (size_t i = 0; i < a.guns.size(); ++i) {
        const CTownBuilding* b = FinishedGun(town, a.guns[i]);
        if (!b || b->kind != kind) continue;
        if (pick-- == 0) {
            a.targetedGun = static_cast<uint8_t>(i);
            return;
        }
    }
}

void SetupBreach(const CTown& town, CFuerst& a) {
    const CTownBuilding* piece = Item(town, a.wallCursors[a.breachIndex]);
    if (!piece) {
        // An x of -1 marks an army without a breach piece; TickArmyRecord tests it before it
        // announces the passage. The other tiles keep their former values and must not be read
        // then.
        a.assemblyX = -1;
        a.breachKind = army::kNoBreachKind;
        return;
    }
    a.breachKind = piece->kind;
    const int x = piece->row, y = piece->col;
    const bool o = piece->kind == army::kLoophole || piece->kind == army::kGate;
    const int ay = y - 3;
    // Rows are staggered, so the tile three rows up needs a step sideways that depends on the
    // row's parity. For a piece at x 40, y 21 the row is 18: an unturned piece moves to 41, a
    // turned one stays at 40. At y 22 the row is 19, and it is 40 and 39.
    int ax = x;
    if (o && (ay & 1) == 0) ax = x + 1;
    if (!o && (ay & 1) != 0) ax = x - 1;
    a.assemblyX = static_cast<int16_t>(ax);
    a.assemblyY = static_cast<int16_t>(ay);
    a.wallPostX = {static_cast<uint16_t>(o ? x + 2 : x - 2), static_cast<uint16_t>(x)};
    a.wallPostY = {static_cast<uint16_t>(y - 4), static_cast<uint16_t>(y)};
    a.innerX = static_cast<uint16_t>(x);
    a.innerY = static_cast<uint16_t>(y - 4);
    // The town's grid tells on which side of the piece the inside lies. If the tile four rows up
    // is inside, the passage leads upwards from the piece; otherwise the inner tile moves next to
    // the assembly column and the direction value shifts by 128.
    if (town.grid.Cell(x, y - 4) & kInsideWalls) {
        a.passageDirection = o ? 224 : 32;
        a.passageX = {static_cast<uint16_t>(o ? x + 1 : x - 1), static_cast<uint16_t>(o ? x + 3 : x - 3)};
        a.passageY = {static_cast<uint16_t>(y), static_cast<uint16_t>(y - 4)};
    } else {
        a.innerX = static_cast<uint16_t>(o ? ax + 1 : ax - 1);
        a.innerY = static_cast<uint16_t>(y - 1);
        a.passageDirection = o ? 96 : 160;
        a.passageX = {static_cast<uint16_t>(o ? ax - 1 : ax + 1), static_cast<uint16_t>(o ? ax + 1 : ax - 1)};
        a.passageY = {static_cast<uint16_t>(ay), static_cast<uint16_t>(ay - 4)};
    }
}

// ---- Start ----

void StartArmy(CGameState& state, CFuerst& a, uint8_t armyKind, uint8_t strength, bool prince) {
    // A record still in use, or whose army is still marching off, is left alone, since starting
    // again would overwrite its countdowns.
    if (a.IsActive() || a.withdrawalCountdown != 0) return;
    CTown& town = TownOf(state, a);
    if (IsLocalTown(state, town)) GameView().ShowEventPicture(kSiegePicture, a.town, 0);

    a.guns.clear();
    a.breachOpen = 0;
    a.princeArmy = prince ? 1 : 0;
    const uint8_t stage = town.GetWallStage();
    a.startDay = state.world.tick / kTicksPerDay;

    // The army grows with the town, the difficulty and the strength byte.
    const int64_t factor =
        ((int64_t{state.settings.princeActivity} + 2) * 765 + 2 * int64_t{strength}) * Figure(town.population) / 2550;
    const uint8_t kind = std::min<uint8_t>(armyKind, kArmyKinds - 1);
    for (int i = 0; i < kKinds; ++i) {
        // Adding 0x7FFF rounds to the nearest man. With princeActivity 1, strength 0 and 4000
        // people the factor is 2295 * 4000 / 2550 = 3600; 262 * 3600 / 65536 is 14.4, so 14
        // swordsmen march. The upper 16 bits of a counter hold the men, the lower ones the wear of
        // the foremost.
        const uint64_t counter = uint64_t{kComposition[kind][i]} * static_cast<uint64_t>(factor) + 0x7FFF;
        const uint32_t men = static_cast<uint32_t>(std::min<uint64_t>(counter >> 16, kMostAttackers[i]));
        a.attackers[static_cast<size_t>(i)] = (men << 16) | army::kFreshSoldier;
    }
    for (int i = 0; i < kGuardKinds; ++i)
        a.defenders[static_cast<size_t>(i)] = (uint32_t{town.guards[static_cast<size_t>(i)]} << 16) | army::kFreshSoldier;
    a.defenders[kGuns] = army::kFreshSoldier;
    // A tiny town would bring an army without swordsmen, and Outcome would count that as beaten in
    // its first fighting tick.
    if (a.Attackers(kSwordsmen) < 3) CFuerst::SetSoldiers(a.attackers[kSwordsmen], 3);

    state.letters.PostLetter(kToGlobalList,
                             CLetter::OfWords(kSiegeStartLetter, a.town,
                                              static_cast<uint16_t>(5 * (a.Attackers(0) + a.Attackers(1) +
                                                                         a.Attackers(2) + a.Attackers(3))),
                                              0));

    if (stage == kNoWallRing) {
        // No ring to besiege: the town is taken at once.
        a.ramStrength = 0;
        a.breachStrength = 0;
        a.townTaken = 1;
        a.breachOpen = 1;
        CFuerst::SetSoldiers(a.attackers[kEngines], 0);
        CFuerst::SetSoldiers(a.defenders[kGuns], 0);
        a.wallCursors.fill(town.Capacity());
        a.breachKind = army::kNoBreachKind;
        a.assemblyX = -1;
        a.burnCount = 0;
        a.burnCursor = army::kNoBurnLeft;
        a.approachLength = 1;
        // With no approach and a running holding countdown, the first tick already takes the
        // holding branch of TickArmyRecord, and the fight is passed over.
        a.approachCountdown = 0;
        a.departureMark = 0;
        a.withdrawalLength = 1;
        a.holdingLength = kHoldingWithoutWalls;
        a.holdingCountdown = kHoldingWithoutWalls;
        a.breachIndex = static_cast<uint8_t>(Figure(town.population) % 3);
    } else {
        a.ramStrength = army::kFullStrength;
        a.breachStrength = army::kFullStrength;
        a.townTaken = 0;
        FindWallCandidates(town, stage, a);
        // The order matters: the breach is chosen among the candidates just found, the gun list
        // needs the breach and its gun count, SetupBreach sets the assembly tile, and only then
        // can the fires be planned.
        CFuerst::SetSoldiers(a.defenders[kGuns], ChooseBreach(town, a));
        BuildTowerList(town, a);
        SetupBreach(town, a);

        const int32_t length = PlanBurning(state, town, a);
        a.approachLength = static_cast<uint16_t>(ClampMarch(length));
        a.approachCountdown = a.approachLength;
        a.withdrawalLength = static_cast<uint16_t>(ClampMarch(CornerDistance({a.assemblyX, a.assemblyY})));
        a.holdingLength = static_cast<uint16_t>((stage + 1) * kHoldingPerRing);
        // The countdown value at which the army leaves its camp: the first 30 tiles of the route
        // are cut from the approach in proportion. A length of 250 gives 4062 - 487 = 3575.
        a.departureMark = static_cast<uint16_t>(a.approachLength - kCampStretch * a.approachLength / length);
        TimeBurning(town, a, length);
    }

    int64_t attack = 0, defence = 0;
    for (int i = 0; i < kKinds; ++i) attack += kStartWeight[i] * a.Attackers(i);
    for (int i = 0; i < kGuardKinds; ++i) defence += kStartWeight[i] * a.Defenders(i);
    for (const CArmyGun& g : a.guns)
        if (const CTownBuilding* b = FinishedGun(town, g)) defence += kGunStartWeight[b->kind == army::kGateCannon];
    a.attackStrength = static_cast<uint32_t>(attack);
    a.defenceStrength = static_cast<uint32_t>(defence);

    ChooseTowerTarget(town, a);
    a.campSize = static_cast<uint8_t>(
        std::clamp<uint32_t>((a.Attackers(0) + a.Attackers(1) + a.Attackers(2) + a.Attackers(3)) / 6, 1, 6));
    town.situation |= TownSituation::kSiege;
    GameView().SiegeStarted(a.town);
    // The fraction starts one short of a whole unit, so the first pitch used takes a full unit
    // from the stock: 255 + 200 is 455, which takes one and leaves 199.
    a.pitchFraction = 255;
}

// ---- The fight ----

namespace {

// What one tick does to each side, in 1/65536 of a man. It is gathered in full before it is
// applied, so neither side gains from striking first. Damage to shooters goes into a pool per side
// and is shared out over the three kinds later.
struct Damage {
    int64_t toAttackers[kKinds] = {};
    int64_t toDefenders[kKinds] = {};
    int64_t onAttackingShooters = 0;
    int64_t onDefendingShooters = 0;
};

// Wears the breach down; true when it broke open now.
bool HitBreach(CFuerst& a, int64_t by) {
    if (int64_t{a.breachStrength} > by) {
        a.breachStrength = static_cast<uint32_t>(a.breachStrength - by);
        return false;
    }
    a.breachStrength = 0;
    // Reports the opening once; later hits on an open breach return false, so the view is not told
    // again.
    const bool opened = !a.breachOpen;
    a.breachOpen = 1;
    return opened;
}

void SiegeStep(CGameState& state, CFuerst& a) {
    CTown& town = TownOf(state, a);
    uint32_t att[kKinds], def[kKinds];
    // These head counts hold for the whole step. Reading the record again later would mix in men
    // already struck down.
    for (int i = 0; i < kKinds; ++i) {
        att[i] = a.Attackers(i);
        def[i] = a.Defenders(i);
    }
    const int64_t defendingShooters = int64_t{def[1]} + def[2] + def[3];
    const int64_t attackingShooters = int64_t{att[1]} + att[2] + att[3];
    int64_t guns = 0;
    for (const CArmyGun& g : a.guns) guns += FinishedGun(town, g) != nullptr;
    Damage dmg;
    int64_t* Da = dmg.toAttackers;
    int64_t* Dd = dmg.toDefenders;
    int64_t& Pa = dmg.onAttackingShooters;
    int64_t& Pd = dmg.onDefendingShooters;
    bool opened = false;

    if (!a.townTaken) {
        // The town's swordsmen fight whoever stands in the breach.
        if (a.breachOpen) {
            if (att[0] > 0)
                Da[0] += kMelee * def[0];
            else if (attackingShooters > 0)
                Pa = kSwordsAtShooters * def[0];
            else
                Da[kEngines] += kSwordsAtEngines * def[0];
        }
        if (a.withdrawalCountdown > 0) {
            // The ram is struck when the swordsmen have turned on the engines and no engine is
            // left.
            if (Da[kEngines] > 0 && att[kEngines] == 0) FallTo1(a.ramStrength, kSwordsAtRam * def[0]);
        } else {
            // Pitch: what the stock allows, the ram's share given up first.
            int64_t assault = !a.breachOpen && a.approachCountdown == 0
                                  ? kPitchPour * std::min<int64_t>(defendingShooters, att[0])
                                  : 0;
            int64_t gate = a.GetGateValue();
            const int64_t carried = a.pitchFraction;
            // The fraction carried over from earlier ticks is added before whole units are taken,
            // so small uses add up to a unit over several ticks.
            int64_t need = (carried + gate + assault) / 256;
            const int64_t stock = std::max<int32_t>(town.stock[kPitchGood], 0);
            if (stock < need) {
                // The most that can be used when the stock runs out: carried and v together stay
                // just below stock + 1 units. It is cut to whole pours. With stock 1 and 255
                // carried, v is 256, the remainder 16, and 240 makes six pours and leaves a
                // fraction of 239.
                int64_t v = stock * 256 - carried + 255;
                const int64_t r = v % kPitchPour;
                v -= r;
                a.pitchFraction = static_cast<uint8_t>(255 - r);
                if (v < gate) {
                    v = 0;
                    gate = 0;
                }
                assault = v - gate;
                need = stock;
            } else {
                a.pitchFraction = static_cast<uint8_t>((carried + gate + assault) % 256);
            }
            town.stock[kPitchGood] = static_cast<int32_t>(town.stock[kPitchGood] - need);
            const int64_t pours = assault / kPitchPour;

            int64_t remaining = defendingShooters;
            for (int j = 1; j <= 3; ++j) {
                const int64_t* row = kFire[j - 1];
                const int64_t d = def[j];
                // The zero test comes first: a kind without men can meet a remaining count of 0,
                // which must not become a divisor.
                auto poured = [&] { return d * pours == 0 ? int64_t{0} : (d * pours + remaining / 2) / remaining; };
                if (attackingShooters > 0) {
                    const int64_t k = poured();
                    Pa += (d - k) * row[kAtShooters];
                    Da[0] += kMelee * k;
                    remaining -= d;
                } else if (att[0] > 0) {
                    const int64_t k = poured();
                    // Those who pour do not shoot: they leave the kind's fire and strike the
                    // swordsmen below with the hand-to-hand figure instead.
                    Da[0] += (d - k) * row[kAtSwordsmen] + kMelee * k;
                    remaining -= d;
                } else {
                    Da[kEngines] += row[kAtEngines] * d;
                }
            }

            if (att[kEngines] > 0)
                Da[kEngines] += kGunsAtEngines * guns;
            else if (attackingShooters > 0)
                Pa += kGunsAtShooters * guns;
            else
                Da[0] += kGunsAtSwords * guns;

            if (gate != 0) FallTo1(a.ramStrength, kPitchOnRam);

            if (a.breachOpen) {
                if (def[0] > 0) Dd[0] += kMelee * att[0];
            } else if (defendingShooters > 0) {
                // Before the breach opens, swordsmen get at the shooters on the wall, one against
                // one at most, so surplus men on either side do nothing here.
                Pd = kMelee * std::min<int64_t>(att[0], defendingShooters);
            }

            const bool bombard = IsBombardUnderFire(town, a);
            for (int j = 1; j <= 3; ++j) {
                const int64_t* row = kFire[j - 1];
                // The besiegers' shooters first silence the town's shooters, then fire through an
                // open breach, then at the guns, and at the wall last. The engines below start
                // with the guns instead.
                if (defendingShooters > 0)
                    Pd += row[kAtShooters] * att[j];
                else if (a.breachOpen)
                    Dd[0] += row[kAtSwordsmen] * att[j];
                else if (def[kGuns] > 0)
                    Dd[kGuns] += (bombard ? row[kAtBombard] : row[kAtCannon]) * att[j];
                else
                    opened |= HitBreach(a, row[kAtBreach] * att[j]);
            }

            if (def[kGuns] > 0)
                Dd[kGuns] += (bombard ? kEnginesAtBombard : kEnginesAtCannon) * att[kEngines];
            else if (defendingShooters > 0)
                Pd += kEnginesAtShooters * att[kEngines];
            else if (a.breachOpen)
                Dd[0] += kEnginesAtSwords * att[kEngines];
            else
                opened |= HitBreach(a, kEnginesAtBreach * att[kEngines]);

            if (a.ramStrength != 0 && !a.breachOpen) opened |= HitBreach(a, kRamAtBreach);
            if (opened) Notice(a, SiegeTarget::kAssembly, true);
        }
    }

    // The pools go to the shooters of each side by their numbers; the last
    // kind with men takes what is left.
    int64_t sa = attackingShooters, sd = defendingShooters;
    for (int j = 1; j <= 3; ++j) {
        if (sa > 0) {
            // Each share is taken from what is left of pool and men, so the last kind gets the
            // rounding remainder. Kinds of 3, 3 and 1 men share 100 as 42, 43 and 15.
            const int64_t share = att[j] * Pa / sa;
            Da[j] += share;
            Pa -= share;
            sa -= att[j];
        }
        if (sd > 0) {
            const int64_t share = def[j] * Pd / sd;
            Dd[j] += share;
            Pd -= share;
            sd -= def[j];
        }
    }

    auto apply = [](uint32_t& counter, int64_t by) {
        counter = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{counter} - by, 0, UINT32_MAX));
    };
    for (int i = 0; i < kKinds; ++i) {
        apply(a.attackers[static_cast<size_t>(i)], Da[i]);
        apply(a.defenders[static_cast<size_t>(i)], Dd[i]);
    }
    // The town loses one soldier of a kind a tick at most; the next tick's
    // count from the town undoes the rest of the damage.
    for (int i = 0; i < kGuardKinds; ++i)
        if (town.guards[static_cast<size_t>(i)] > a.Defenders(i)) town.LoseGuard(static_cast<uint32_t>(i));

    // The gun counter lost a whole unit in this tick, so the gun under fire is gone from the fight
    // and its burning is scheduled for the next tick.
    if (a.Defenders(kGuns) < def[kGuns]) {
        if (a.targetedGun < a.guns.size()) {
            if (const CTownBuilding* b = Item(town, a.guns[a.targetedGun].building)) {
                if (CEvent* ev = state.events.Schedule(state.world.tick + 1)) {
                    ev->type = EREIGNIS_TURMFEUER;
                    ev->params = {};
                    ev->SetU16At(8, 0xFFFF);
                    ev->SetU16At(10, 0);
                    ev->SetU16At(12, b->row);
                    ev->SetU16At(14, b->col);
                    ev->SetU8At(16, a.town);
                    ev->SetU8At(17, 1);
                }
            }
            // The last gun takes the place of the lost one. The target index may then point at
            // another gun or past the end, which is why ChooseTowerTarget must run afterwards.
            a.guns[a.targetedGun] = a.guns.back();
            a.guns.pop_back();
        }
        a.guns.resize(std::min<size_t>(a.guns.size(), a.Defenders(kGuns)));
        ChooseTowerTarget(town, a);
        GameView().SiegeGunLost(a.town);
    }

    // If the last swordsmen of both sides fall together, the town gets one back. Outcome asks for
    // the town's swordsmen before the army's, so a draw goes to the town.
    if (a.Attackers(kSwordsmen) == 0 && a.Defenders(kSwordsmen) == 0) {
        CFuerst::SetSoldiers(a.defenders[kSwordsmen], 1);
        town.AddGuard(kSwordsmen);
    }
}

void NoGunsLeft(CFuerst& a) {
    CFuerst::SetSoldiers(a.defenders[kGuns], 0);
    a.guns.clear();
}

void Outcome(CGameState& state, CFuerst& a) {
    CTown& town = TownOf(state, a);
    int64_t attack = 0, defence = 0;
    for (int i = 0; i < kKinds; ++i) attack += kPowerWeight[i] * a.Attackers(i);
    for (int i = 0; i < kGuardKinds; ++i) defence += kPowerWeight[i] * a.Defenders(i);
    for (const CArmyGun& g : a.guns)
        if (const CTownBuilding* b = FinishedGun(town, g)) defence += kGunPower[b->kind == army::kGateCannon];
    // Read before the branches below set new countdowns.
    const bool countdownsDone = a.approachCountdown == 0 && a.holdingCountdown == 0 && a.withdrawalCountdown == 0;

    if (a.withdrawalCountdown == 0 && a.breachOpen &&
        (town.guards[kSwordsmen] == 0 || (a.townTaken && a.holdingCountdown == 0))) {
        // A running holding countdown keeps TickArmyRecord from reaching SiegeStep, so the fight
        // stops from the next tick on.
        a.holdingCountdown = a.holdingLength;
        a.townTaken = 1;
        Notice(a, SiegeTarget::kGathering, true);
        NoGunsLeft(a);
        return;
    }
    // The army gives up when the defence is more than three times its power: 2000 against 6001 is
    // beaten, against 6000 it fights on.
    if (a.withdrawalCountdown == 0 && (3 * attack < defence || a.Attackers(kSwordsmen) == 0)) {
        // Beaten: the town's soldiers pursue the army through the gate.
        a.breachOpen = 1;
        town.situation &= ~TownSituation::kSiege;
        // Twice the length of the way: the army breaks off in the first half and is gone from the
        // gathering place when the countdown reaches withdrawalLength, where TickArmyRecord gives
        // its notice.
        a.withdrawalCountdown = static_cast<uint16_t>(2 * a.withdrawalLength);
        PostSiegeEnd(state, a, kBeatenMoney, kBeatenMoney);
        for (int16_t& s : town.satisfaction)
            s = static_cast<int16_t>(std::min<int32_t>(s + kBeatenSatisfaction, INT16_MAX));
        if (a.princeArmy) RaiseGoodwillAfterSiege(state, a.town, false);
        Notice(a, SiegeTarget::kEntry, true);
        NoGunsLeft(a);
        return;
    }
    // The equality holds when the town has neither shooters nor working guns, so that its whole
    // defence is swordsmen who could not strike behind a closed gate.
    if (!a.breachOpen && defence == kPowerWeight[0] * a.Defenders(kSwordsmen) && defence > attack) {
        // A sally: the town's swordsmen open the gate themselves.
        a.breachOpen = 1;
        Notice(a, SiegeTarget::kAssembly, true);
        return;
    }
    // A town can fall with swordsmen still standing: attack must be more than twice the defence,
    // so 5000 takes a town of 2400 but not one of 2500.
    if (a.breachOpen && !a.townTaken && attack > 2 * defence && countdownsDone) {
        a.townTaken = 1;
        a.holdingCountdown = a.holdingLength;
        Notice(a, SiegeTarget::kGathering, true);
        NoGunsLeft(a);
    }
}

} // namespace

// ---- Tick ----

void TickArmyRecord(CGameState& state, CFuerst& a) {
    CTown& town = TownOf(state, a);
    GameView().SiegeArmyTicked(a.town);
    // The town's garrison is the master count. Guards it gained or lost since the last tick enter
    // the siege here, before any strength is compared.
    for (int i = 0; i < kGuardKinds; ++i)
        CFuerst::SetSoldiers(a.defenders[static_cast<size_t>(i)], town.guards[static_cast<size_t>(i)]);

    if (!a.IsActive()) {
        if (a.withdrawalCountdown != 0) --a.withdrawalCountdown;
        if (a.withdrawalCountdown == 0) {
            a.guns.clear();
            for (int i = 0; i < kGuardKinds; ++i) CFuerst::SetSoldiers(a.attackers[static_cast<size_t>(i)], 0);
            a.townTaken = 0;
        }
        town.situation &= ~TownSituation::kSiege;
        return;
    }

    if (a.approachCountdown > 0) {
        --a.approachCountdown;
        const uint16_t now = a.approachCountdown;
        // Halfway between the start and the departure mark, such as (3575 + 4062) / 2 = 3818.
        if (now == (uint32_t{a.departureMark} + a.approachLength) / 2) {
            Notice(a, SiegeTarget::kNone, true);
        } else if (a.assemblyX != -1 && now == a.departureMark) {
            if (a.burnCursor != army::kNoBurnLeft)
                Notice(a, SiegeTarget::kBurn, true, a.burns[a.burnCursor].building);
            else
                Notice(a, SiegeTarget::kPassage, true);
        } else if (now == 0) {
            Notice(a, a.assemblyX != -1 ? SiegeTarget::kPassage : SiegeTarget::kNone, true);
        }
        // The cursor is tested first, because its end mark is no index into the burn list. The
        // fire itself is an event of the next tick.
        if (a.burnCursor != army::kNoBurnLeft && now == static_cast<uint16_t>(a.burns[a.burnCursor].fireValue)) {
            if (CEvent* ev = state.events.Schedule(state.world.tick + 1)) {
                ev->type = EREIGNIS_BELAGERUNGSFEUER;
                ev->params = {};
                ev->SetU16At(8, static_cast<uint16_t>(a.burns[a.burnCursor].building));
                ev->SetU8At(16, a.town);
                ev->SetU8At(17, 1);
            }
            if (++a.burnCursor >= a.burnCount) {
                a.burnCursor = army::kNoBurnLeft;
                Notice(a, SiegeTarget::kPassage, true);
            } else {
                Notice(a, SiegeTarget::kBurn, true, a.burns[a.burnCursor].building);
            }
        }
        return;
    }

    if (a.holdingCountdown > 0) {
        --a.holdingCountdown;
        // The countdown passes its half once, so the town is plundered once, and the siege flag
        // falls while the army is still there.
        if (a.holdingCountdown == a.holdingLength / 2) {
            Notice(a, SiegeTarget::kEntry, true);
            town.situation &= ~TownSituation::kSiege;
            int32_t money = 0, offices = 0;
            Plunder(state, a.town, &money, &offices, kPlunderWithoutConvoy);
            const uint32_t taken = static_cast<uint32_t>(money);
            // The sum travels in two 16-bit words: 70000 goes as 4464 and 1.
            PostSiegeEnd(state, a, static_cast<uint16_t>(taken), static_cast<uint16_t>(taken >> 16));
            if (a.princeArmy) RaiseGoodwillAfterSiege(state, a.town, true);
        }
        if (a.holdingCountdown == 0) a.withdrawalCountdown = static_cast<uint16_t>(2 * a.withdrawalLength);
        return;
    }

    if (a.withdrawalCountdown != 0) {
        --a.withdrawalCountdown;
        if (a.withdrawalCountdown == a.withdrawalLength) Notice(a, SiegeTarget::kGathering, false);
    }

    // The fight goes on during a withdrawal, when only the town strikes. Outcome must come second,
    // as it judges the losses of this step.
    SiegeStep(state, a);
    Outcome(state, a);
}

// ---- Load ----

void RestoreLoadedArmy(CGameState& state, CFuerst& a) {
    const CTown& town = TownOf(state, a);
    const CTownGuard& guard = *state.world.GetTownGuard(a.town);
    if (a.withdrawalCountdown != 0 || a.Attackers(kSwordsmen) > 0) {
        const uint8_t stage = town.GetWallStage();
        if (stage == kNoWallRing) {
            a.wallCursors.fill(town.Capacity());
            a.assemblyX = -1;
            a.breachKind = army::kNoBreachKind;
        } else {
            // The pieces are looked up again from the town's lists, while the breach index comes
            // from the record. It points at the same piece as long as the lists keep their order.
            FindWallCandidates(town, stage, a);
            SetupBreach(town, a);
        }
        BuildTowerList(town, a);
        ChooseTowerTarget(town, a);
    }
    if (a.holdingCountdown == 0 && a.withdrawalCountdown == 0) {
        a.breachOpen = 0;
        a.townTaken = 0;
    } else {
        a.breachOpen = 1;
        // A withdrawal can follow a plundered town or a defeat. A plunder less than 7680 ticks ago
        // speaks for the first, and then no fight is fought on the way out.
        a.townTaken = a.holdingCountdown != 0 || state.world.tick < guard.lastPlunder + kHoldingWithoutWalls;
    }
}

void RestoreLoadedArmies(CGameState& state) {
    // Runs over the towns in index order and skips those whose guard has no army record.
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
        if (CTownGuard* guard = state.world.GetTownGuard(t); guard && guard->army)
            RestoreLoadedArmy(state, *guard->army);
}

} // namespace velmora
