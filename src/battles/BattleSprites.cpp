// What the shown battle looks like: the ships' sprites with their sinking,
// smoke and surrender, and the balls on their arcs. Display only: the
// random draws come from the screens' generator and nothing here is read
// back by the battle.

#include "battles/BattleShot.h"
#include "battles/Direction.h"
#include "battles/HarbourAttack.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "world/Random.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int32_t kSpriteViewYNum = 22, kSpriteViewYDen = 34;
constexpr uint32_t kSurrenderSound = 60100;
// The sinking sprites' frames: a ship's eight views, then the class.
constexpr uint32_t kSinkingHullFrame = 4, kSinkingWakeFrame = 64;
// The sinking animation: the sprites follow the ship while the phase is
// below this, spray rises in the first phases, splashes fall in one, and
// the battle's messages wait until it is over.
constexpr int kSinkingFollowPhases = 20;
constexpr int kSinkingSprayPhases = 10;
constexpr int kSinkingSplashPhase = 12;
constexpr int kSinkingDonePhase = 32;
constexpr uint32_t kSplashFrame = 192;
constexpr uint32_t kSmokeFrame = 36;
// A damaged gun smokes below two thirds of a bombard's strength and burns
// below a third of it, the harder the less is left.
constexpr int64_t kGunFullValue = 196000;
// Compared with three times the gun's value, so smoke starts at 130666 and fire, measured against
// kGunFullValue, at 65333.
constexpr int64_t kGunSmokeBelow = 392000;
constexpr uint32_t kGunFireFrame = 0x4000B0;

// A world y of 340 is drawn at 220.
int32_t ViewY(int64_t worldY) { return static_cast<int32_t>(worldY * kSpriteViewYNum / kSpriteViewYDen); }

// A random offset of -half .. half - 1.
int32_t Jitter(CRand& draw, int32_t half) { return draw.Next() % (2 * half) - half; }

} // namespace

// Takes one of three ways: a ship that is gone gives up its sprite, a sinking one runs its own
// animation and returns, and one afloat is drawn and may smoke. Outside the actor's display fields
// it writes only the message flag shared by the scene.
void CShipActor::UpdateSprite(const CShipManager& ships, uint32_t localMerchant) {
    IGameView& view = GameView();
    const CSeaBattle* battle = dynamic_cast<const CSeaBattle*>(scene);
    // Capped before narrowing, so that a larger number cannot wrap round to some other ship.
    const CShip* ship = ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(motion.ship, 0xFFFF)));
    const int32_t x = motion.WorldX(), y = ViewY(motion.WorldY());
    const uint8_t heading = static_cast<uint8_t>(motion.heading >> 8);
    if (flags & kActorGone) {
        if (sprite) view.ReleaseBattleSprite(sprite);
        sprite = 0;
        return;
    }
    const bool ownSide = battle && participant < battle->participantCount &&
                         battle->participantMerchant[participant] == localMerchant;
    // The mark lets the sound play once for each surrender and is cleared when the flag drops. The
    // local merchant's own ships are marked too, but silently.
    if (flags & kActorStruck) {
        if (!surrenderNoise && !ownSide) view.PlayBattleSound(kSurrenderSound, x, y);
        surrenderNoise = 1;
    } else {
        surrenderNoise = 0;
    }
    CRand& draw = InterfaceRand();
    const uint32_t shipClass = ship ? ship->shipClass & 3u : 0u;
    if (flags & kActorSinking) {
        // Starts only while the heading lies 16 to 23 past a multiple of 32, near one of the eight
        // views. Heading 48 gives view 3, and 240 wraps to view 1. The test of the first sprite
        // keeps the animation from starting twice.
        if (((heading - 16) & 0x18) == 0 && (sprite || messageHold) && !sinkingSprites[0]) {
            const uint32_t view8 = static_cast<uint32_t>(((heading + 16) / 32) % 8 + 1) * 256;
            sinkingSprites[0] = view.AddBattleEffect(x, y, view8 + kSinkingHullFrame + shipClass, 0);
            sinkingSprites[1] = view.AddBattleEffect(x, y, view8 + kSinkingWakeFrame + shipClass, shipClass == 3 ? 255 : 128);
            if (sprite) view.ReleaseBattleSprite(sprite);
            sprite = 0;
            // 255 stands for no phase seen yet, so the first real phase counts as a change.
            sinkingPhase = 255;
        }
        if (sinkingSprites[1]) {
            const int phase = view.BattleSpritePhase(sinkingSprites[1]);
            if (phase < kSinkingFollowPhases)
                for (uint32_t s : sinkingSprites) view.MoveBattleSprite(s, x, y);
            // Effects hang on a change of phase, not on the frame, or a phase lasting several
            // frames would add its spray each time.
            if (phase != sinkingPhase) {
                sinkingPhase = static_cast<uint8_t>(std::clamp(phase, 0, 255));
                // Four splashes for class 0, ten for class 3.
                if (phase == kSinkingSplashPhase)
                    for (uint32_t k = 0; k < shipClass * 2 + 4; ++k)
                        view.AddBattleEffect(x + Jitter(draw, 64), y + Jitter(draw, 64), kSplashFrame, 0);
                if (phase < kSinkingSprayPhases)
                    for (int k = 0; k < 2; ++k) view.AddBattleEffect(x + Jitter(draw, 10), y + Jitter(draw, 10), 0, 0);
            }
            // Only the ship that took the flag frees it. The phase stored above is then past 32,
            // which keeps the block below from taking the flag again.
            if (phase > kSinkingDonePhase && messageHold) {
                messageHold = 0;
                if (scene && scene->messageBusy) *scene->messageBusy = 0;
            }
        }
        // No battle message shows while a ship goes down.
        if (!messageHold && (sinkingPhase == 255 || sinkingPhase <= kSinkingDonePhase) && scene && scene->messageBusy && !*scene->messageBusy) {
            *scene->messageBusy = 1;
            // Taken only when the flag is free; otherwise the next frame tries again.
            messageHold = 1;
        }
        return;
    }
    sprite = view.ShowBattleShip(sprite, x, y, static_cast<uint8_t>(shipClass), motion.sails,
                                 static_cast<uint16_t>(std::min<uint32_t>(motion.ship, 0xFFFF)), heading);
    // With a full hull of 100, smoke begins at 66. The check for a full hull of zero or less also
    // protects the divisions below.
    if (!view.BattleSmokeShown() || !ship || ship->maxHull <= 0 || int64_t{ship->hull} * 3 > int64_t{ship->maxHull} * 2)
        return;
    const uint32_t now = view.GameClockMs();
    // The pause shrinks with the hull: 920 ms at 60 of 100, 320 ms at 10.
    const uint32_t due = now + 200 + static_cast<uint32_t>(1200 * int64_t{std::max(ship->hull, 0)} / ship->maxHull);
    // The signed difference still works when the millisecond clock wraps. 0xFFFFFFFF means no puff
    // is planned, so the first pass only sets a time.
    if (nextSmokeTime == 0xFFFFFFFFu || static_cast<int32_t>(now - nextSmokeTime) >= 0) {
        if (nextSmokeTime != 0xFFFFFFFFu)
            view.AddBattleEffect(x + Jitter(draw, 10), y + Jitter(draw, 10),
                                 kSmokeFrame | static_cast<uint32_t>(25 + 345 * int64_t{ship->hull} / ship->maxHull) << 16, 0);
        nextSmokeTime = due;
    } else if (static_cast<int32_t>(due - nextSmokeTime) < 0) {
        // Fresh damage shortens the pause, so a puff planned under the old hull is brought
        // forward.
        nextSmokeTime = due;
    }
}

void CHarbourAttack::UpdateGunEffects() {
    IGameView& view = GameView();
    CRand& draw = InterfaceRand();
    const uint32_t now = view.GameClockMs();
    for (HarbourGun& g : guns) {
        const int64_t v = g.value;
        // A gun with nothing left shows neither smoke nor fire.
        if (v <= 0) {
            if (g.fireSprite) view.ReleaseBattleSprite(g.fireSprite);
            g.fireSprite = 0;
            g.fireLevel = 0;
            continue;
        }
        const int32_t x = g.x, y = ViewY(g.y);
        // Smoke and fire are decided apart, so a badly damaged gun shows both. A value of 98000
        // gives a pause of 800 ms and a size of 197.
        if (v * 3 <= kGunSmokeBelow) {
            const uint32_t due = now + 200 + static_cast<uint32_t>(v * 1200 / kGunFullValue);
            if (static_cast<int32_t>(now - g.nextSmokeTime) >= 0) {
                // Keeps the planned time of this puff, not the moment it was drawn.
                g.lastSmokeTime = g.nextSmokeTime;
                const auto size = static_cast<uint32_t>(v * 345 / kGunFullValue + 25);
                view.AddBattleEffect(x + Jitter(draw, 10), y + Jitter(draw, 10), kSmokeFrame | size << 16, 0);
                g.nextSmokeTime = due;
            } else if (static_cast<int32_t>(due - g.nextSmokeTime) < 0) {
                g.nextSmokeTime = due;
            }
        }
        if (v * 3 < kGunFullValue) {
            // The value is below a third here, so the level is 1 or 2: 50000 gives 1, 20000 gives
            // 2.
            const auto level = static_cast<uint8_t>(2 - v * 6 / kGunFullValue);
            // The level is part of the frame given when the effect is made, so a new level needs a
            // new effect.
            if (g.fireSprite && g.fireLevel != level) {
                view.ReleaseBattleSprite(g.fireSprite);
                g.fireSprite = 0;
            }
            if (!g.fireSprite) {
                g.fireSprite = view.AddBattleEffect(x, y, kGunFireFrame + level * 256u, 0);
                g.fireLevel = level;
            }
        }
    }
}

// Clearing the ids lets UpdateGunEffects light the fires again for guns that still burn.
void CHarbourAttack::ReleaseGunEffects() {
    for (HarbourGun& g : guns)
        if (g.fireSprite) {
            GameView().ReleaseBattleSprite(g.fireSprite);
            g.fireSprite = 0;
            g.fireLevel = 0;
        }
}

void CBattleShot::UpdateSprite() {
    // A flight length of zero or less would break the divisions below.
    if (!battle || flightLength <= 0) return;
    const int64_t dx = targetX - WorldX(), dy = targetY - WorldY();
    const int64_t remaining = DistanceRoot(dx * dx + dy * dy);
    // Falls from about 256 at the muzzle to 0 at the aim, with 128 halfway.
    const int64_t p = remaining * 256 / flightLength;
    const int64_t off = p <= 128 ? 128 - p : p - 128;
    // A parabola: nothing is taken off halfway and the whole arc at either end. With arc 100,
    // launch height 8 and flight length 470, the ball is at height 8 at the muzzle, 104 halfway
    // and 0 at the aim.
    const int64_t h = off * off * arcHeight / 16384;
    const int64_t height = int64_t{launchHeight} * remaining / flightLength + arcHeight - h;
    // Stays the same through the whole flight, so the drawn path is a parallel shift of the real
    // one and ends at the splash shown by Fly.
    const int64_t lift = int64_t{arcHeight} * 512 / flightLength - 111;
    const int64_t groundX = WorldX() + int64_t{velocityX / 256} * lift / 1328;
    const int64_t groundY = WorldY() + int64_t{velocityY / 256} * lift / 1328;
    sprite = GameView().ShowBattleBall(sprite, static_cast<int32_t>(groundX), ViewY(groundY),
                                       static_cast<int32_t>(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX)), direction);
}

} // namespace velmora
