/*
 * Carries a cannon ball from its muzzle to its landing and through a save game. Launch or Load
 * claims a bit in the battle's shot bitmap and a contact box, Fly moves ball and box together
 * until the aim is passed, and Remove gives both back. The `battle` pointer marks a ball in
 * flight: Fly and Remove do nothing without it, and BoxHalf reads it to choose the box size.
 * Positions and velocities are 16.16 fixed point. The arc height is drawn from the interface's
 * generator and never steers the flight.
 */
#include "battles/BattleShot.h"

#include "battles/Direction.h"
#include "battles/SeaBattle.h"
#include "common/ByteStream.h"
#include "sim/GameView.h"
#include "world/Random.h"
#include "world/WorldLimits.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// Display: the muzzle flash of a firearm and of a thrower, and the lift of
// the landing point by the ball's arc.
constexpr uint32_t kFirearmFlash = 0x25;
constexpr uint32_t kThrowerFlash = 0x21;
// CBattleShot::UpdateSprite uses the same 111 and 1328 as plain numbers; they have to agree, or
// the splash would appear off the line on which the ball was drawn.
constexpr int64_t kArcLift = 111;
constexpr int64_t kArcScale = 1328;
// The town view shows the area's y scaled by 22 / 34.
constexpr int32_t kShotViewYNum = 22, kShotViewYDen = 34;

// Clamps where a plain cast would wrap: 32770 becomes 32767, not an edge at the far side of the
// area.
int16_t ShotBoxBound(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

} // namespace

int16_t CBattleShot::BoxHalf() const { return battle && battle->unattended ? kUnattendedBoxHalf : kBoxHalf; }

bool CBattleShot::Launch(CSeaBattle& owner, uint16_t shotSlot, int16_t aimX, int16_t aimY, int32_t startX,
                         int32_t startY, int32_t givenDamage, uint8_t givenCount, bool firearm, uint16_t firedBy,
                         uint16_t muzzleHeight) {
    // The differences are 64-bit so that their squares cannot overflow. No field is written before
    // the refusal below, so a refused ball stays as it was.
    const int64_t dx = int64_t{aimX} - startX, dy = int64_t{aimY} - startY;
    const int64_t length = DistanceRoot(dx * dx + dy * dy);
    // An aim on the muzzle itself gives the ball no line to fly.
    if (length == 0 || shotSlot >= owner.shotSlotCount || shotSlot / 32u >= owner.shotBitmap.size()) return false;

    targetX = aimX;
    targetY = aimY;
    damage = givenDamage;
    count = givenCount;
    shooter = firedBy;
    launchHeight = muzzleHeight;
    battle = &owner;
    slot = shotSlot;
    // Slot 37 is bit 5 of word 1.
    owner.shotBitmap[slot / 32u] |= 1u << (slot % 32u);

    // For a start of 100, 200 and an aim of 400, 600 the length is 500: the ball sets off at 118,
    // 224 with velocities 204000 and 272000, and a flight length of 470.
    x = static_cast<int32_t>(static_cast<uint32_t>(startX + dx * kMuzzleLength / length) << 16);
    y = static_cast<int32_t>(static_cast<uint32_t>(startY + dy * kMuzzleLength / length) << 16);
    velocityX = static_cast<int32_t>(dx * kBallSpeed / length);
    velocityY = static_cast<int32_t>(dy * kBallSpeed / length);
    // Negative when the aim is nearer than the muzzle length. Such a ball starts beyond its aim
    // and lands in its first Fly.
    flightLength = static_cast<int32_t>(length - kMuzzleLength);
    direction = DirectionFromVector(velocityX, velocityY);

    const int16_t half = BoxHalf();
    box = owner.AddBox(kBoxShot, slot, ShotBoxBound(WorldX() - half), ShotBoxBound(WorldY() - half),
                       ShotBoxBound(WorldX() + half), ShotBoxBound(WorldY() + half));

    // Display only: the arc from the interface's generator.
    sprite = 0;
    // The factor runs from 96 to 127, so a flight of 470 gets an arc of 88 to 116.
    const int64_t arc = ((InterfaceRand().Next() & 31) + 96) * int64_t{flightLength} / 512;
    arcHeight = static_cast<uint16_t>(std::clamp<int64_t>(arc, 0, 0xFFFF));
    // The height travels in the upper 16 bits and the flash in the lower. The direction is rounded
    // to a multiple of 16: 30 becomes 32, and 250 wraps to 0.
    if (owner.IsShown())
        GameView().BattleMuzzleFlash(WorldX(), WorldY() * kShotViewYNum / kShotViewYDen,
                                     uint32_t{launchHeight} * 65536 + (firearm ? kFirearmFlash : kThrowerFlash),
                                     static_cast<uint8_t>((direction + 8) & 0xF0));

    // Whole numbers: 25 becomes 37. The record stores the raised value, so Load must not raise it
    // again.
    damage = givenDamage + givenDamage / 2;
    return true;
}

void CBattleShot::Fly() {
    if (!battle) return;
    // Arrival is judged on the faster axis, one plain step ahead.
    const bool alongY = std::abs(int64_t{velocityY}) >= std::abs(int64_t{velocityX});
    const int32_t velocity = alongY ? velocityY : velocityX;
    // The slower axis could truncate to a step of 0 and never seem to arrive. With velocity 272000
    // the step is 4: a ball at 596 with aim 600 flies on, at 597 it lands.
    const int64_t next = int64_t{alongY ? WorldY() : WorldX()} + velocity / 65536;
    const int32_t aim = alongY ? targetY : targetX;
    const int64_t scale = battle->unattended ? 16 : 1;
    // Kept in 64 bits so that a position outside the 32-bit range is noticed before it is
    // narrowed.
    const int64_t nextX = int64_t{x} + int64_t{velocityX} * scale, nextY = int64_t{y} + int64_t{velocityY} * scale;
    // A ball that cannot move, or would fly off the area's coordinates (a
    // damaged record), lands where it is.
    const bool stuck = velocityX == 0 && velocityY == 0;
    const bool offArea = nextX < INT32_MIN || nextX > INT32_MAX || nextY < INT32_MIN || nextY > INT32_MAX;
    if ((velocity < 0 && next < aim) || (velocity > 0 && next > aim) || stuck || offArea) {
        if (battle->IsShown()) {
            // Where the falling ball meets the water, seen along its arc.
            const int64_t lift = flightLength > 0 ? int64_t{arcHeight} * 512 / flightLength - kArcLift : -kArcLift;
            // For a launched ball the lift comes to about -16 to 16, which moves the splash a
            // little along the line of flight: velocity 204000 and lift 15 give 8 units.
            const int64_t landX = targetX + int64_t{velocityX / 256} * lift / kArcScale;
            const int64_t landY = targetY + int64_t{velocityY / 256} * lift / kArcScale;
            GameView().BattleShotLands(static_cast<int32_t>(landX),
                                       static_cast<int32_t>(landY * kShotViewYNum / kShotViewYDen));
        }
        // Comes after the splash, because it clears `battle`.
        Remove();
        return;
    }
    x = static_cast<int32_t>(nextX);
    y = static_cast<int32_t>(nextY);
    const int16_t half = BoxHalf();
    if (box != kNoBox)
        battle->SetBox(box, ShotBoxBound(WorldX() - half), ShotBoxBound(WorldY() - half),
                       ShotBoxBound(WorldX() + half), ShotBoxBound(WorldY() + half));
}

void CBattleShot::Remove() {
    if (!battle) return;
    if (slot / 32u < battle->shotBitmap.size()) battle->shotBitmap[slot / 32u] &= ~(1u << (slot % 32u));
    if (box != kNoBox) battle->RemoveBox(box);
    box = kNoBox;
    if (sprite != 0) GameView().ReleaseBattleSprite(sprite);
    sprite = 0;
    battle = nullptr;
}

void CBattleShot::Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }

// The record is read before anything is claimed, so a short one adds neither bit nor box. Slot,
// box, direction, launch height and sprite are not in the record and are set anew here.
bool CBattleShot::Load(ByteReader& r, uint32_t version, CSeaBattle& owner, uint16_t shotSlot) {
    if (shotSlot >= owner.shotSlotCount || shotSlot / 32u >= owner.shotBitmap.size()) return false;
    if (!LoadFields(*this, r, version)) return false;
    battle = &owner;
    slot = shotSlot;
    owner.shotBitmap[slot / 32u] |= 1u << (slot % 32u);
    direction = DirectionFromVector(velocityX, velocityY);
    launchHeight = kShipLaunchHeight;
    sprite = 0;
    // Older records brought their own arc heights, which stand; newer ones hold none, so an arc is
    // drawn again.
    if (version >= kVersionWideShooter) {
        const int64_t arc = ((InterfaceRand().Next() & 31) + 96) * int64_t{flightLength} / 512;
        arcHeight = static_cast<uint16_t>(std::clamp<int64_t>(arc, 0, 0xFFFF));
    }
    // BoxHalf needs `battle`, which was set above.
    const int16_t half = BoxHalf();
    box = owner.AddBox(kBoxShot, slot, ShotBoxBound(WorldX() - half), ShotBoxBound(WorldY() - half),
                       ShotBoxBound(WorldX() + half), ShotBoxBound(WorldY() + half));
    return true;
}

} // namespace velmora
