// Gunnery and damage in a sea battle: which enemy a computer captain picks,
// when and where the broadsides fire, how strong a broadside is, and what a
// hit does to hull, crew and weapons. Every draw comes from the battle's own
// generator.

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "battles/HarbourAttack.h"
#include "rules/HarbourAttackRules.h"
#include "rules/ShipBattleRules.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace velmora {

namespace {

// The captain's fighting skill is his fourth attribute.
constexpr int kGunneryFightingSkill = 2;
// Difficulty (the settings' prince byte) that makes a human owner's crew
// fight better, and the one that makes it fight worse.
constexpr uint8_t kEasiestDifficulty = 0, kHardestDifficulty = 2;
// A weapon's power to damage: power / 64 × 2800 / 100.
constexpr int64_t kDamagePerPower64 = 2800;
// Guns stand 8 units apart along the side.
constexpr int64_t kGunSpacing = 8;
// Firing arc: the beam ± 8 steps; and the sectors in which enemies and
// friends are looked for.
constexpr int kArcHalf = 8;
constexpr int kStarboardBeam = 64, kPortBeam = 192;
constexpr int kSectorHalf = 8;
// A gun of an attacked place lies on a beam when its bearing alone is
// within the beam's sector.
constexpr int kGunBearingFrom = kStarboardBeam - kSectorHalf, kGunBearingTo = kStarboardBeam + kSectorHalf;
// Offence level of every volley of a pirate in an attack on a town.
constexpr uint8_t kTownAttackOffence = 14;
// Range by the wind: from 394 with the wind astern to 566 into it.
constexpr int64_t kRangeBase = 480;
// A weapon is lost when a draw below 28000 falls under the damage.
constexpr uint32_t kWeaponLossOdds = 28000;
// The pirate news of a beaten pirate.
constexpr uint8_t kPirateNewsLetter = 42;
constexpr uint8_t kNoNameByte = 255;

constexpr int kSideSlotStep = 4;

// The slots of a side's guns in firing order: 2 side, 2 side + 1, then the
// same four slots further, up to slot 23.
template <class Visit> void ForEachSideSlot(int first, Visit&& visit) {
    for (int row = first; row < kWeaponSlots; row += kSideSlotStep) {
        visit(row);
        if (row + 1 < kWeaponSlots) visit(row + 1);
    }
}

// The power of one weapon at a distance, at least 0.
int64_t WeaponPowerAt(uint8_t type, int64_t distance) {
    const int64_t power = kWeaponPower[type];
    return std::max<int64_t>(0, power - distance * power / (int64_t{kWeaponRange[type]} * 6));
}

// Whether a bearing's sector of half-width `spread` reaches the beam's
// sector around `beam`.
bool SectorOverlaps(int bearing, int spread, int beam) {
    const int off = static_cast<int8_t>(static_cast<uint8_t>(bearing - beam));
    return std::abs(off) <= spread + kSectorHalf;
}

int64_t DamageFromPower(int64_t power) { return power / 64 * kDamagePerPower64 / 100; }

int32_t GunneryI32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

void PostPirateBeaten(CGameState& state, uint16_t merchant, const CCaptain& captain) {
    CLetter letter;
    letter.type = kPirateNewsLetter;
    if (const CMerchant* m = state.world.GetMerchant(merchant)) {
        letter.key = m->homeTown;
        letter.SetU8At(8, m->isMale);
        letter.SetU8At(9, m->GetRankValue());
        letter.SetU8At(10, m->GetHomeTownLevel());
        letter.SetU8At(11, m->firstNameIndex);
        letter.SetU8At(12, m->familyNameIndex);
    } else {
        letter.key = 0;
        letter.SetU8At(8, 1);
        letter.SetU8At(9, 0);
        letter.SetU8At(10, 0);
        letter.SetU8At(11, kNoNameByte);
        letter.SetU8At(12, kNoNameByte);
    }
    letter.SetU8At(13, captain.firstName);
    letter.SetU8At(14, captain.familyName);
    letter.SetU8At(15, 0);
    state.letters.PostLetter(kToGlobalList, letter);
}

int64_t AdjustForCaptainAndMorale(const CGameState& state, const CShip& ship, int64_t value) {
    const CShipManager& ships = state.ships;
    if (ship.HasCaptain(ships) && !ships.IsPersonFree(ship.captain))
        value = value * (ships.GetPerson(ship.captain)->skills[kGunneryFightingSkill] * 6 / 17 + 100) / 100;
    int32_t morale = std::clamp(CrewMorale(ship), 0, 4);
    if (const CMerchant* owner = state.world.GetMerchant(ship.owner); owner && owner->IsHuman()) {
        if (state.settings.princeActivity == kEasiestDifficulty) morale += 2;
        else if (state.settings.princeActivity == kHardestDifficulty) morale -= 2;
    }
    if (morale <= 0) value += value * (morale - 1) / 20;
    else if (morale >= 3) value += value * (morale - 2) / 20;
    return value;
}

void ChooseTarget(CGameState& state, CShipActor& actor) {
    CSeaBattle* battle = BattleOf(actor);
    if (!battle || actor.retargetCountdown > 0) return;
    if (battle->IsHarbourAttack()) {
        ChooseHarbourTarget(state, static_cast<CHarbourAttack&>(*battle), actor);
        return;
    }
    const uint8_t enemy = SideOfActor(*battle, actor) ^ 1;
    uint64_t sum = 0;
    ForEachOfSide(*battle, enemy, [&](CShipActor& a) {
        if (!(a.flags & kActorOutOfFight)) sum += a.GetTargetWeight(state.ships);
    });
    // Without weights no draw is made: the first ship still afloat is taken.
    int64_t r = sum > 0 ? static_cast<int64_t>(battle->NextRandom() % sum) + 1 : 0;
    actor.target = CShipActor::kNoTarget;
    bool chosen = false;
    ForEachOfSide(*battle, enemy, [&](CShipActor& a) {
        if (chosen || (a.flags & kActorOutOfFight)) return;
        r -= a.GetTargetWeight(state.ships);
        if (r < 1) {
            actor.target = static_cast<int16_t>(a.slot);
            chosen = true;
        }
    });
}

int32_t GetVolleyStrength(CGameState& state, CShipActor& actor, uint8_t side, int32_t distance, int32_t* count,
                                      uint32_t* firearms) {
    CSeaBattle* battle = BattleOf(actor);
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    int64_t sum = 0;
    int32_t n = 0;
    uint32_t bits = 0;
    if (s)
        ForEachSideSlot(2 * (side & 1), [&](int slotIndex) {
            const uint8_t type = s->weapons[slotIndex];
            if (type >= kWeaponTypes) return;
            sum += WeaponPowerAt(type, distance);
            if (type > 3 && n < 32) bits |= 1u << n;
            ++n;
        });
    if (side & 1) {
        // The starboard guns are counted from the stern.
        uint32_t reversed = 0;
        for (int i = 0; i < n && i < 32; ++i)
            if (bits & (1u << i)) reversed |= 1u << (n - 1 - i);
        bits = reversed;
    }
    if (count) *count = n;
    if (firearms) *firearms = bits;
    if (n == 0 || !battle || !s) return 0;
    const int64_t p = AdjustForCaptainAndMorale(state, *s, DamageFromPower(sum));
    const int64_t damage = p * (battle->NextRandom() % 31 + 85) / 100;
    return GunneryI32(std::max<int64_t>(damage, 1));
}

void FireShot(CGameState& state, CShipActor& actor, int32_t aimX, int32_t aimY, int32_t power, uint8_t side,
                          int32_t gunIndex, int32_t gunCount, bool firearm) {
    (void)side;
    CSeaBattle* battle = BattleOf(actor);
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    if (!battle || !s) return;
    const int64_t p = AdjustForCaptainAndMorale(state, *s, DamageFromPower(power));
    const int64_t damage = std::max<int64_t>(p * (battle->NextRandom() % 31 + 85) / 100, 1);

    // Each gun fires from its own place along the side, square to the line
    // of fire; an aim on the ship itself gives the line no side to measure
    // from, and the guns fire from the ship's centre.
    int64_t startX = actor.motion.WorldX(), startY = actor.motion.WorldY();
    int64_t targetX = aimX, targetY = aimY;
    const int64_t lineX = targetX - startX, lineY = targetY - startY;
    const int64_t distance = DistanceRoot(lineX * lineX + lineY * lineY);
    if (distance > 0) {
        const int64_t offset = (int64_t{gunIndex} - gunCount / 2) * kGunSpacing;
        const int64_t ox = offset * (startY - targetY) / distance;
        const int64_t oy = offset * (targetX - startX) / distance;
        startX += ox;
        startY += oy;
        targetX += ox;
        targetY += oy;
    }
    const uint16_t shotSlot = battle->AllocShotSlot();
    if (shotSlot == CSeaBattle::kNoShot) return;
    battle->shots[shotSlot].Launch(*battle, shotSlot, static_cast<int16_t>(std::clamp<int64_t>(targetX, INT16_MIN, INT16_MAX)),
                                   static_cast<int16_t>(std::clamp<int64_t>(targetY, INT16_MIN, INT16_MAX)),
                                   GunneryI32(startX), GunneryI32(startY), GunneryI32(damage), 1, firearm, actor.slot,
                                   CBattleShot::kShipLaunchHeight);
}

void FireBroadside(CGameState& state, CShipActor& actor, uint8_t side, int32_t aimX, int32_t aimY) {
    CSeaBattle* battle = BattleOf(actor);
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    if (!battle || !s) return;
    side &= 1;
    const int64_t fromX = actor.motion.WorldX(), fromY = actor.motion.WorldY();
    int64_t dx = int64_t{aimX} - fromX, dy = int64_t{aimY} - fromY;
    int64_t h = DistanceRoot(dx * dx + dy * dy);
    const uint8_t heading = actor.motion.Direction();
    const uint8_t bearing = DirectionFromVector(GunneryI32(dx), GunneryI32(dy));
    // Outside the broadside's arc the guns lay to its nearer edge.
    const uint8_t beam = static_cast<uint8_t>(side == 0 ? heading - 64 : heading + 64);
    const uint8_t off = static_cast<uint8_t>(bearing - beam);
    if (off > kArcHalf && off < 256 - kArcHalf) {
        const uint8_t edge = static_cast<uint8_t>(off < 128 ? beam + kArcHalf : beam - kArcHalf);
        dx = int64_t{SineOf(edge)} * h / 65536;
        dy = -int64_t{CosineOf(edge)} * h / 65536;
    }
    // The wind carries the balls further when the ship sails into it.
    const int delta = (battle->windDirection - heading) & 255;
    const int64_t l = delta >= 128 ? 192 - delta : delta - 64;
    const int64_t range = l * 4320 / 3200 + kRangeBase;
    if (h > range) {
        dx = dx * range / h;
        dy = dy * range / h;
        h = range;
    }
    const int32_t targetX = GunneryI32(fromX + dx), targetY = GunneryI32(fromY + dy);

    int32_t n = 0;
    ForEachSideSlot(2 * side, [&](int slotIndex) { n += s->weapons[slotIndex] < kWeaponTypes; });
    if (n == 0) return;
    int32_t k = 0;
    // The weapons are read before each ball: a ball does not change them.
    uint8_t weapons[kWeaponSlots];
    std::copy(std::begin(s->weapons), std::end(s->weapons), weapons);
    ForEachSideSlot(2 * side, [&](int slotIndex) {
        const uint8_t type = weapons[slotIndex];
        if (type >= kWeaponTypes) return;
        const int32_t gun = side == 0 ? k : n - 1 - k;
        FireShot(state, actor, targetX, targetY, static_cast<int32_t>(WeaponPowerAt(type, h)), side, gun, n, type > 3);
        ++k;
    });
    if (battle->IsShown())
        GameView().PlayBattleSound(kBroadsideSound, actor.motion.WorldX(), actor.motion.WorldY() * kBattleViewYNum / kBattleViewYDen);
    (side == 0 ? actor.portReload : actor.starboardReload) = kBroadsideReload;
}

void FireBroadsides(CGameState& state, CShipActor& actor, bool force) {
    CSeaBattle* battle = BattleOf(actor);
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    if (!battle || !s || s->strength == 0) return;
    if (actor.flags & (kActorOutOfFight | kActorGrappled | kActorStruck)) return;
    if (actor.portReload > 0 && actor.starboardReload > 0) return;
    const bool unattended = battle->unattended != 0;
    const uint8_t ownSide = SideOfActor(*battle, actor);
    const uint8_t heading = actor.motion.Direction();

    // No broadside is fired across a friend nearer than the enemy. The
    // friends are only looked at once an aim within range needs them: most
    // steps find none, and the look changes nothing.
    constexpr int64_t kFar = std::numeric_limits<int64_t>::max();
    int64_t friendNear[2] = {kFar, kFar}; // port, starboard
    int64_t best[2] = {kFar, kFar};
    bool friendsSeen = false;
    auto seeFriends = [&] {
        if (friendsSeen) return;
        friendsSeen = true;
        ForEachOfSide(*battle, ownSide, [&](CShipActor& other) {
            if (&other == &actor || (other.flags & kActorOutOfFight)) return;
            const PredictedOffset p = PredictOffset(actor, other, unattended);
            const int64_t d2 = p.Distance2();
            const int u = static_cast<uint8_t>(DirectionFromVector(GunneryI32(p.dx), GunneryI32(p.dy)) - heading);
            const int64_t spread = d2 <= 1368 ? 55 : 2000 / std::max<int64_t>(1, DistanceRoot(d2));
            if (SectorOverlaps(u, static_cast<int>(spread), kStarboardBeam) && d2 < friendNear[1]) friendNear[1] = d2 - 80;
            if (SectorOverlaps(u, static_cast<int>(spread), kPortBeam) && d2 < friendNear[0]) friendNear[0] = d2 - 80;
        });
        best[0] = friendNear[0];
        best[1] = friendNear[1];
    };

    // An attack on a town: its guns are targets of the attackers too, and
    // no filter spares a struck or grappled enemy.
    CHarbourAttack* attack = battle->IsHarbourAttack() ? static_cast<CHarbourAttack*>(battle) : nullptr;
    struct Aim {
        CShipActor* actor = nullptr;
        int64_t d2 = 0;
        PredictedOffset offset;
        int gun = -1;
        bool Set() const { return actor || gun >= 0; }
    } aim[2]; // port, starboard
    const bool isAutomatic = battle->automatic[actor.participant] != 0;
    const uint8_t enemySide = ownSide ^ 1;
    ForEachOfSide(*battle, enemySide, [&](CShipActor& other) {
        if (other.flags & kActorOutOfFight) return;
        if (!force) {
            if (isAutomatic && !attack) {
                if ((other.flags & kActorStruck) && !(other.flags & kActorPlundered)) return;
                if (other.flags & kActorGrappled) {
                    const CShipActor* partner = battle->Actor(static_cast<uint16_t>(other.target));
                    const CShip* os = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(other.motion.ship, 0xFFFF)));
                    const CShip* ps = partner ? state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(partner->motion.ship, 0xFFFF))) : nullptr;
                    if (os && ps && int64_t{os->crew} * 2 < ps->crew) return;
                }
            } else if (!isAutomatic && actor.target != static_cast<int16_t>(other.slot)) {
                return;
            }
            if (ChasesToBoard(state, actor, other)) return;
        }
        // Out of range wherever it will lie: the prediction is spared.
        if (PredictedBeyond(actor, other, unattended, kLongestRange)) return;
        const PredictedOffset p = PredictOffset(actor, other, unattended);
        const int64_t d2 = p.Distance2();
        const int u = static_cast<uint8_t>(DirectionFromVector(GunneryI32(p.dx), GunneryI32(p.dy)) - heading);
        const int64_t spread = d2 <= 99 ? 55 : 500 / std::max<int64_t>(1, DistanceRoot(d2));
        int side = -1;
        if (SectorOverlaps(u, static_cast<int>(spread), kStarboardBeam)) side = 1;
        else if (SectorOverlaps(u, static_cast<int>(spread), kPortBeam)) side = 0;
        if (side < 0 || d2 > kLongestShot2) return;
        seeFriends();
        if (d2 >= best[side]) return;
        best[side] = d2;
        aim[side] = {&other, d2, p};
    });
    // The place's guns lie on a beam by their bearing alone.
    auto gunOffset = [&](int g) {
        const HarbourGun& gun = attack->guns[static_cast<size_t>(g)];
        return PredictedOffset{int64_t{gun.x} - actor.motion.WorldX(), int64_t{gun.y} - actor.motion.WorldY()};
    };
    if (attack && ownSide == 0)
        for (int g = 0; g < CHarbourAttack::kGuns; ++g) {
            if (attack->guns[static_cast<size_t>(g)].value <= 0) continue;
            if (!force && !isAutomatic && actor.target != CHarbourAttack::TargetOfGun(g)) continue;
            const PredictedOffset p = gunOffset(g);
            const int64_t d2 = p.Distance2();
            const uint8_t u = static_cast<uint8_t>(DirectionFromVector(GunneryI32(p.dx), GunneryI32(p.dy)) - heading);
            int side = -1;
            if (u >= kGunBearingFrom && u <= kGunBearingTo) side = 1;
            else if (u >= kGunBearingFrom + 128 && u <= kGunBearingTo + 128) side = 0;
            if (side < 0 || d2 > kLongestShot2) continue;
            seeFriends();
            if (d2 >= best[side]) continue;
            best[side] = d2;
            aim[side] = {nullptr, d2, p, g};
        }

    if (force && !aim[0].Set() && !aim[1].Set()) {
        // A forced broadside: the nearest enemy on either hand, unfiltered.
        seeFriends();
        ForEachOfSide(*battle, enemySide, [&](CShipActor& other) {
            if (other.flags & kActorOutOfFight) return;
            const PredictedOffset p = PredictOffset(actor, other, unattended);
            const int64_t d2 = p.Distance2();
            const uint8_t u = static_cast<uint8_t>(DirectionFromVector(GunneryI32(p.dx), GunneryI32(p.dy)) - heading);
            const int side = u >= 128 ? 0 : 1;
            if (d2 >= friendNear[side] || (aim[side].Set() && d2 >= aim[side].d2)) return;
            aim[side] = {&other, d2, p};
        });
        if (attack && ownSide == 0)
            for (int g = 0; g < CHarbourAttack::kGuns; ++g) {
                if (attack->guns[static_cast<size_t>(g)].value <= 0) continue;
                const PredictedOffset p = gunOffset(g);
                const int64_t d2 = p.Distance2();
                const uint8_t u = static_cast<uint8_t>(DirectionFromVector(GunneryI32(p.dx), GunneryI32(p.dy)) - heading);
                const int side = u >= 128 ? 0 : 1;
                if (aim[side].Set() && d2 >= aim[side].d2) continue;
                aim[side] = {nullptr, d2, p, g};
            }
        const bool portReady = actor.portReload == 0 && aim[0].Set();
        if (portReady && (!aim[1].Set() || actor.starboardReload > 0 || aim[1].d2 > aim[0].d2)) aim[1] = {};
        else if (actor.starboardReload == 0 && aim[1].Set()) aim[0] = {};
        else return;
    }

    for (uint8_t side = 0; side < 2; ++side) {
        CShipActor* enemy = aim[side].actor;
        uint8_t& reload = side == 0 ? actor.portReload : actor.starboardReload;
        if (!aim[side].Set() || reload > 0) continue;
        if (unattended) {
            const bool struck = enemy && (enemy->flags & kActorStruck) != 0;
            const int32_t damage = GetVolleyStrength(state, actor, side, GunneryI32(DistanceRoot(aim[side].d2)));
            int result = CShipActor::kHitNothing;
            if (enemy) result = TakeDamage(state, *enemy, damage, CShipActor::kDerivedCrewLoss, 3);
            else DamageHarbourGun(state, *attack, static_cast<uint8_t>(aim[side].gun), damage);
            reload = kBroadsideReload;
            uint8_t& volleys = battle->volleyCounters[ownSide];
            if (volleys != kStruckVolley) volleys = static_cast<uint8_t>(std::min<int>(volleys + 1, kMostVolleys));
            if (struck) volleys = kStruckVolley;
            if (battle->pirateBits == ownSide + 1)
                battle->RaiseOffenceLevel(attack ? kTownAttackOffence
                                                 : result == CShipActor::kHitSunk ? kSinkingOffence : kBroadsideOffence);
        } else {
            FireBroadside(state, actor, side, GunneryI32(actor.motion.WorldX() + aim[side].offset.dx),
                          GunneryI32(actor.motion.WorldY() + aim[side].offset.dy));
        }
    }
}

int TakeDamage(CGameState& state, CShipActor& actor, int32_t hullDamage, int32_t crewLoss, int weaponMode) {
    CSeaBattle* battle = BattleOf(actor);
    CShip* s = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    if (!battle || !s || battle->finished) return CShipActor::kHitNothing;
    CShipManager& ships = state.ships;

    int64_t loss = crewLoss;
    if (crewLoss == CShipActor::kDerivedCrewLoss) {
        loss = 0;
        if (hullDamage > 0) {
            // The crew falls with the share of the hull shot away; the
            // fraction of a man is carried to the next hit.
            const int64_t perHull = std::max<int64_t>(s->maxHull / 16, 1);
            const int64_t x = (int64_t{battle->NextRandom() & 1024} + 3072) * hullDamage * (int64_t{s->crew} + 1) /
                                  perHull + actor.crewLossFraction;
            actor.crewLossFraction = static_cast<uint16_t>(x & 0xFFFF);
            loss = x >> 16;
        }
    }

    const bool inFight = !(actor.flags & kActorOutOfFight);
    int result = CShipActor::kHitNothing;
    if (inFight && hullDamage > 0) {
        s->SetChangedFlags(ships, kShipChangedHull);
        if (hullDamage < s->hull) {
            s->hull -= hullDamage;
        } else {
            const uint8_t enemy = SideOfActor(*battle, actor) ^ 1;
            const uint16_t opponent = battle->participantMerchant[battle->HeadParticipant(enemy)];
            if (s->owner == CSeaBattle::kPirate && s->HasCaptain(ships) && !ships.IsPersonFree(s->captain) &&
                opponent != CSeaBattle::kPirate)
                PostPirateBeaten(state, opponent, *ships.GetPerson(s->captain));
            s->hull = 0;
            actor.flags = kActorSinking;
            battle->lastLeavingKind = 1;
            battle->lastLeavingActor = actor.slot;
            RemoveActorBoxes(*battle, actor.slot);
            return CShipActor::kHitSunk;
        }
        if (weaponMode != 0 && battle->NextRandom() % kWeaponLossOdds < static_cast<uint32_t>(hullDamage)) {
            const int sideRow = weaponMode == 3 ? static_cast<int>(battle->NextRandom() & 1) + 1 : 3 - weaponMode;
            int n = 0;
            ForEachSideSlot(2 * sideRow, [&](int i) { n += s->weapons[i] < kWeaponTypes; });
            if (n > 0) {
                int pick = static_cast<int>(battle->NextRandom() % static_cast<uint32_t>(n));
                ForEachSideSlot(2 * sideRow, [&](int i) {
                    if (s->weapons[i] >= kWeaponTypes || pick-- != 0) return;
                    s->weapons[i] = kSlotEmpty;
                    if (i + 1 < kWeaponSlots && s->weapons[i + 1] == kSlotSecondHalf) s->weapons[i + 1] = kSlotEmpty;
                });
                s->SetChangedFlags(ships, kShipChangedWeapons);
                s->RecountCargo();
                result = CShipActor::kHitWeapon;
            }
        }
    }

    if (loss > 0) {
        s->SetChangedFlags(ships, kShipChangedCrew);
        if (s->crew < loss) {
            s->crew = 0;
            ships.ReleaseCaptain(s->captain);
        } else {
            s->crew = static_cast<uint16_t>(s->crew - loss);
        }
    }
    return result;
}

} // namespace velmora
