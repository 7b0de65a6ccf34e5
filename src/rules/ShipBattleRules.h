#pragma once
// What the ships' conduct and gunnery share of their battle: the battle an
// actor fights in, its side, the walk over a side's ships, and where a ship
// will be when a ball fired now reaches it.

#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "battles/Direction.h"

#include <array>
#include <cstdint>

namespace velmora {

class CBattleShot;
class CCaptain;
class CGameState;
class CShip;
class CShipManager;

// Battle rules' constants shared by conduct and gunnery.
// A broadside reloads in this many steps.
inline constexpr uint8_t kBroadsideReload = 150;
// Squared distance beyond which no gun fires (480²).
inline constexpr int64_t kLongestShot2 = 230400;
inline constexpr int64_t kLongestRange = 480;
static_assert(kLongestRange * kLongestRange == kLongestShot2);
// A ball's flight over 256 steps: the distance covered, in units.
inline constexpr int64_t kBallFlight256 = 1328;
// A volley counter stops here; it jumps to kStruckVolley when the side fires
// on a ship that struck its flag.
inline constexpr uint8_t kMostVolleys = 127;
inline constexpr uint8_t kStruckVolley = 255;
// Offence levels of a pirate's broadside, and of one that sank its target.
inline constexpr uint8_t kBroadsideOffence = 9;
inline constexpr uint8_t kSinkingOffence = 11;
// Bit of a ship's `autoFlags` that mission scripts set on a ship they keep:
// a computer captain that cannot take such a ship does not board it.
inline constexpr uint8_t kShipMissionMark = 0x40;
// Sound of a broadside.
inline constexpr uint32_t kBroadsideSound = 60000;

// The battle the actor fights in; null for an actor of a scene that is no
// battle (the harbour traffic).
inline CSeaBattle* BattleOf(const CShipActor& actor) { return actor.scene ? actor.scene->AsSeaBattle() : nullptr; }

inline uint8_t SideOfActor(const CSeaBattle& battle, const CShipActor& actor) {
    return battle.SideOf(actor.participant);
}

// Calls `visit(actor)` for each actor of the side's list, in list order; the
// walk takes at most as many steps as the battle has slots.
template <class Visit> void ForEachOfSide(const CSeaBattle& battle, uint8_t side, Visit&& visit) {
    uint16_t slot = side == 0 ? battle.listHead : battle.side1Head;
    for (size_t walked = 0; walked < battle.actors.size() && slot < battle.actors.size(); ++walked) {
        CShipActor* actor = battle.actors[slot].get();
        if (!actor) break;
        const uint16_t next = slot < battle.nextLinks.size() ? battle.nextLinks[slot] : CShipScene::kNone;
        visit(*actor);
        slot = next;
    }
}

// Where `other` will lie, seen from `from`, when a ball fired now reaches
// it: four refinements of its offset by its velocity over the ball's flight.
struct PredictedOffset {
    int64_t dx = 0, dy = 0;
    int64_t Distance2() const { return dx * dx + dy * dy; }
};
// The same seen from a point (a town's gun).
inline PredictedOffset PredictOffsetFrom(int64_t fromX, int64_t fromY, const CShipActor& other, bool unattended) {
    const int64_t baseX = other.motion.WorldX() - fromX;
    const int64_t baseY = other.motion.WorldY() - fromY;
    const int64_t vx = unattended ? other.motion.velocityX / 16 : other.motion.velocityX;
    const int64_t vy = unattended ? other.motion.velocityY / 16 : other.motion.velocityY;
    PredictedOffset p{baseX, baseY};
    for (int i = 0; i < 4; ++i) {
        const int64_t t = DistanceRoot(p.Distance2()) * 256 / kBallFlight256;
        p.dx = baseX + vx * t / 65536;
        p.dy = baseY + vy * t / 65536;
    }
    return p;
}
inline PredictedOffset PredictOffset(const CShipActor& from, const CShipActor& other, bool unattended) {
    return PredictOffsetFrom(from.motion.WorldX(), from.motion.WorldY(), other, unattended);
}
// Whether the offset PredictOffset gives is surely longer than `range`,
// proved from the present offset alone. Each refinement moves the offset by
// at most c = |v| × 256 / (65536 × 1328) of the one before, so the last one
// lies at least |base| × (1 - 2c) / (1 - c) away; |v| is bounded by
// |vx| + |vy| and |base| by its whole root from below.
inline bool PredictedBeyond(const CShipActor& from, const CShipActor& other, bool unattended, int64_t range) {
    constexpr int64_t kPerUnit = 65536 * kBallFlight256 / 256;
    const int64_t vx = unattended ? other.motion.velocityX / 16 : other.motion.velocityX;
    const int64_t vy = unattended ? other.motion.velocityY / 16 : other.motion.velocityY;
    const int64_t v = (vx < 0 ? -vx : vx) + (vy < 0 ? -vy : vy);
    if (2 * v >= kPerUnit) return false;
    const int64_t bx = other.motion.WorldX() - from.motion.WorldX();
    const int64_t by = other.motion.WorldY() - from.motion.WorldY();
    return DistanceRoot(bx * bx + by * by) * (kPerUnit - 2 * v) > range * (kPerUnit - v);
}

// A value after the captain's fighting skill and the crew's morale (a human
// owner's crew fights better at the easiest difficulty, worse at the
// hardest).
int64_t AdjustForCaptainAndMorale(const CGameState& state, const CShip& ship, int64_t value);

// The pirate news for every list: the merchant beat the pirate captain (a
// merchant that is none gives no names and town 0).
void PostPirateBeaten(CGameState& state, uint16_t merchant, const CCaptain& captain);

// Whether the actor is the ship it chases to board.
bool ChasesToBoard(CGameState& state, const CShipActor& actor, const CShipActor& other);

// The hull box and the vicinity box of the actor follow its position, or lie
// parked out of the area once it is out of the fight.
void RefreshActorBoxes(CSeaBattle& battle, const CShipActor& actor, const CShip* ship);
// A ship left the fight for good: its two boxes are taken away.
void RemoveActorBoxes(CSeaBattle& battle, uint16_t slot);

// The conduct's course helpers, shared by the sea and the harbour.
// The nearest course to `course` whose blocking is lowest: a free one as
// soon as one is found on either hand, else the least blocked beyond
// `fallback`.
uint8_t LeastBlockedCourse(const std::array<uint8_t, 256>& blocked, uint8_t course, uint8_t fallback);
// Raises the courses from..to to at least `depth` (0..255).
void RaiseBlocked(std::array<uint8_t, 256>& blocked, int from, int to, int64_t depth);
// The course that lays the broadside square to the offset (dx, dy) of the
// enemy: on the hand nearer the heading, clear of what blocks.
uint8_t BroadsideCourse(const CShipActor& actor, int64_t dx, int64_t dy);
// Moves the ship; a sail change the move made inside the cooldown is taken
// back, else it starts the cooldown.
void MoveWithSailRule(CShipManager& ships, CShipActor& actor, const CSeaBattle& battle, uint8_t windDirection,
                      bool careful);
// The goal of a ship fleeing along (rx, ry): where that ray from it meets
// the border of the large area.
void SetFlightGoal(CShipActor& actor, int64_t rx, int64_t ry);

// --- A ship's part in the fight (ShipConduct.cpp, ShipGunnery.cpp,
// ShipBoarding.cpp) ---
// The actor's operations in their fixed order: one battle step of conduct,
// the choice of an enemy, the broadsides. They change ships and post
// letters; an actor of a scene that is no battle does nothing.
void ActorStep(CGameState& state, CShipActor& actor, uint8_t windDirection);
void ChooseTarget(CGameState& state, CShipActor& actor);
void FireBroadsides(CGameState& state, CShipActor& actor, bool force);
// Fires the weapons of one side (0 port, 1 starboard) at the aim point,
// within the broadside's arc and the range the wind allows.
void FireBroadside(CGameState& state, CShipActor& actor, uint8_t side, int32_t aimX, int32_t aimY);
// One ball of a broadside's gun k of n with the weapon's power at the range.
void FireShot(CGameState& state, CShipActor& actor, int32_t aimX, int32_t aimY, int32_t power, uint8_t side,
              int32_t gunIndex, int32_t gunCount, bool firearm);
// The damage of one side's broadside at a distance, for unattended battles;
// the weapons it counted and which of them were firearms.
int32_t GetVolleyStrength(CGameState& state, CShipActor& actor, uint8_t side, int32_t distance,
                          int32_t* count = nullptr, uint32_t* firearms = nullptr);
// A hit: hull points, a crew loss (kDerivedCrewLoss: from the damage) and
// which hull sides were struck (0 none, 1 port or stern, 2 a bow edge, 3
// starboard or several). Returns kHitNothing, kHitWeapon or kHitSunk.
int TakeDamage(CGameState& state, CShipActor& actor, int32_t hullDamage, int32_t crewLoss, int weaponMode);
// Whether the actor lays itself alongside `other` to board it (with `chase`,
// also whether it is worth the chase); whether it would take it rather than
// plunder it (`strict`: the rules alone decide).
bool WantsToBoard(CGameState& state, const CShipActor& actor, const CShipActor& other, bool chase);
bool CanCapture(CGameState& state, const CShipActor& actor, const CShipActor& other, bool strict);
// One bout of the boarding fight with the actor's target, run by the lower
// slot.
void BoardingBout(CGameState& state, CShipActor& actor);
// Enemy hulls a and b (a's slot lower) touch: they are lashed together when
// one of them wants to board.
void GrappleShips(CGameState& state, CSeaBattle& battle, uint16_t a, uint16_t b);
// The boarding fight is decided: the winner takes or plunders the loser.
void EndBoarding(CGameState& state, CSeaBattle& battle, uint16_t winner, uint16_t loser);
// The ball hits the actor in the slot on the hull edges `edges` (as the
// battle's `BallHitsHull` gives them) and is removed.
void ShotHitsShip(CGameState& state, CBattleShot& shot, uint16_t actorSlot, int edges);

} // namespace velmora
