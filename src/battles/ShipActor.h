#pragma once
// A ship taking part in a scene: a sea battle, an attack on a town or the
// harbour traffic of the shown town. It mirrors one ship record and adds
// what only the fight needs: its motion, target, flags, reload countdowns
// and the state of its sprite. Its conduct, choice of target and firing
// change ships and post letters: they are the rules' steps of the battle.

#include "battles/ShipMotion.h"
#include "common/Archive.h"

#include <cstdint>

namespace velmora {

class CShip;
class CShipManager;
class CShipScene;

// Flags of an actor.
inline constexpr uint8_t kActorFleeing = 0x01;
inline constexpr uint8_t kActorGone = 0x02;
inline constexpr uint8_t kActorSinking = 0x04;
inline constexpr uint8_t kActorGrappled = 0x08;
inline constexpr uint8_t kActorInRange = 0x10;
inline constexpr uint8_t kActorStruck = 0x20;
inline constexpr uint8_t kActorPlundered = 0x40;
inline constexpr uint8_t kActorCaptureOrder = 0x80;
// Out of the fight: gone or sinking; with struck, no longer fighting.
inline constexpr uint8_t kActorOutOfFight = kActorGone | kActorSinking;
inline constexpr uint8_t kActorNotFighting = kActorOutOfFight | kActorStruck;

// The ship weapons, types 0..5 (catapult, ballista, great catapult, great
// ballista, bombard, cannon): the power of one weapon at point-blank range
// (hit factor times damage) and its range factor R; the power falls in a
// straight line to 0 at 6 R.
inline constexpr int32_t kWeaponTypes = 6;
inline constexpr int32_t kWeaponPower[kWeaponTypes] = {1920, 2560, 4620, 6160, 8640, 5220};
inline constexpr int32_t kWeaponRange[kWeaponTypes] = {480, 160, 480, 160, 120, 120};
// The range at which the close-range armament is judged.
inline constexpr int32_t kCloseRangeTest = 480;

class CShipActor {
public:
    static constexpr int16_t kNoTarget = -1;
    static constexpr uint8_t kNewRetargetCountdown = 12;
    // Sails change at most once in this many steps.
    static constexpr uint8_t kMostSailCooldown = 75;
    static constexpr size_t kSaveSize = 47;

    // The actor of ship `ship` in the scene's slot, fighting for participant
    // `participant`; reads the ship's crew, hull and weapons.
    CShipActor(const CShipManager& ships, uint32_t ship, CShipScene* scene, uint16_t slot, uint8_t participant);
    // An actor about to read its saved record into the scene's slot; what
    // it takes from its ship is taken once the ships are loaded too.
    CShipActor(CShipScene* owner, uint16_t actorSlot) : scene(owner), slot(actorSlot) {}
    virtual ~CShipActor();
    CShipActor(const CShipActor&) = delete;
    CShipActor& operator=(const CShipActor&) = delete;

    // How much an enemy wants this ship as its target: strong and damaged
    // ships most, a plundered empty one not at all.
    uint32_t GetTargetWeight(const CShipManager& ships) const;
    // A hit's crew loss taken from the damage, and what a hit did.
    static constexpr int32_t kDerivedCrewLoss = -1;
    static constexpr int kHitNothing = 0, kHitWeapon = 1, kHitSunk = 2;

    // The ship's strength in the fight: its guns by its hull, with its
    // captain's fighting skill and the crew's morale.
    int32_t GetFirePower(const CShipManager& ships) const;
    bool IsStrongerThan(const CShipActor& other, const CShipManager& ships) const;

    // Display only, every frame of the shown scene: the ship's sprite, its
    // sinking, its smoke and the sound of its surrender (not heard by its
    // own side's player).
    void UpdateSprite(const CShipManager& ships, uint32_t localMerchant);
    // Display only: where the harbour traffic puts its ship this frame, the
    // heading byte and the speed stage (0 at rest .. 4 full sail), which the
    // sprite shows as the sails set.
    void SetPose(int32_t worldX, int32_t worldY, uint8_t direction, uint8_t speedStage);

    // The saved record: 47 bytes from this version on. A loaded actor waits
    // no steps before it chooses a target and orders the sails it has. False
    // when the image ran short or names a ship beyond `shipCount`.
    void Save(ByteWriter& w) const;
    bool Load(ByteReader& r, uint32_t version, uint32_t shipCount);
    static size_t GetSaveSize() { return kSaveSize; }

    CShipMotion motion;
    int16_t target = kNoTarget;
    uint8_t flags = 0;
    CShipScene* scene = nullptr;
    uint8_t portReload = 0;
    uint8_t starboardReload = 0;
    uint8_t reserved = 0;
    // The ship's sprite in the town view, 0 none.
    uint32_t sprite = 0;
    uint16_t slot = 0;
    uint16_t crewLossFraction = 0;
    // 1 when most of the ship's fire power is lost at range 480.
    uint8_t closeRange = 0;
    uint8_t participant = 0;
    uint8_t boardOrder = 0;
    int16_t crewAtStart = 0;
    uint8_t participantAtStart = 0;
    uint32_t hullAtStart = 0;
    uint8_t orderedSails = CShipMotion::kFullSails;
    uint8_t sailCooldown = 0;
    uint8_t boardingNoise = 1;
    uint8_t surrenderNoise = 0;
    uint32_t nextSmokeTime = 0xFFFFFFFFu;
    uint32_t lastSmokeTime = 0;
    uint8_t sinkingPhase = 255;
    uint32_t sinkingSprites[2] = {0, 0};
    // 1 while this actor holds the battle messages back during its sinking.
    uint8_t messageHold = 0;
    uint8_t retargetCountdown = kNewRetargetCountdown;
    uint8_t reserved2 = 0;

    template <class Archive> void ReadWrite(Archive& ar) {
        if (ar.version >= kVersionWideTarget) {
            ar.I16(target);
        } else {
            uint8_t narrow = static_cast<uint8_t>(target);
            ar.U8(narrow);
            if constexpr (Archive::kReading) target = narrow == 255 ? kNoTarget : narrow;
        }
        ar.U8(flags);
        ar.U8(portReload);
        ar.U8(starboardReload);
        if (ar.version >= kVersionActorCountdowns) ar.U8(sailCooldown);
        else ar.U8(reserved);
        ar.U16(crewLossFraction);
        ar.U8(participant);
        if (ar.version >= kVersionBoardOrder) {
            ar.U8(boardOrder);
            ar.I16(crewAtStart);
        }
        if (ar.version >= kVersionStartValues) {
            ar.U8(participantAtStart);
            ar.U32(hullAtStart);
        }
        if (ar.version >= kVersionActorCountdowns) {
            uint8_t packed = static_cast<uint8_t>(kCountdownsKept | (retargetCountdown & 0x0F) | (orderedSails & 7) << 4);
            ar.U8(packed);
            if constexpr (Archive::kReading) reserved2 = packed;
        } else if (ar.version >= kVersionSecondReserve) {
            ar.U8(reserved2);
        }
        motion.ReadWrite(ar);
    }

    // Save versions from which the record holds a field.
    static constexpr uint32_t kVersionBoardOrder = 34;
    static constexpr uint32_t kVersionStartValues = 36;
    static constexpr uint32_t kVersionSecondReserve = 87;
    static constexpr uint32_t kVersionWideTarget = 92;
    // From this version the two reserved bytes keep what a battle saved in
    // the middle of a fight needs to fight on as it would have: the sail
    // cooldown, and the retarget countdown with the ordered sails (marked
    // kept; an older block has 0 there and loads as it always did).
    static constexpr uint32_t kVersionActorCountdowns = 133;
    static constexpr uint8_t kCountdownsKept = 0x80;
};

// The crew's morale, the high byte of the ship's supplies word.
int32_t CrewMorale(const CShip& ship);

// Whether a ship with these weapon slots loses most of its fire power at
// range 480 (its guns reach only close by).
bool HasCloseRangeArmament(const uint8_t (&weapons)[24]);

} // namespace velmora
