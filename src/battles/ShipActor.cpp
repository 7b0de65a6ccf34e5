/*
 * Works out what a ship brings to a fight and carries its state through a saved game. The
 * constructor copies crew, hull and a verdict on the weapon slots from the ship record. Fire power
 * and target weight are read from the record again at each call, so they follow damage as it
 * happens. Loading restores the saved fields but not the weapon verdict, which the saved record
 * does not hold.
 */
#include "battles/ShipActor.h"

#include "battles/ShipScene.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "world/WorldLimits.h"

#include <algorithm>

namespace velmora {

namespace {

// The captain's fighting skill is his fourth attribute: after his kind, the
// third of his skills.
constexpr int kFightingSkill = 2;
constexpr int64_t kCaptainFirePowerDivisor = 850;

} // namespace

// The high byte is signed: 0x0300 gives 3, 0xFF00 gives -1.
int32_t CrewMorale(const CShip& ship) { return static_cast<int8_t>(static_cast<uint16_t>(ship.supplies) >> 8); }

// Slots with a type of 6 or more add nothing, and a ship without weapons compares 0 with 0 and
// gets false. Bombards keep 2880 of 8640, which passes; ballistae keep 1280 of 2560, just too much
// to pass.
bool HasCloseRangeArmament(const uint8_t (&weapons)[24]) {
    int64_t pointBlank = 0, atRange = 0;
    for (uint8_t type : weapons) {
        if (type >= kWeaponTypes) continue;
        const int64_t power = kWeaponPower[type];
        pointBlank += power;
        atRange += power - power * kCloseRangeTest / (int64_t{kWeaponRange[type]} * 6);
    }
    // Less than about half the power is left at that range.
    return atRange * 605 < pointBlank * 301;
}

CShipActor::CShipActor(const CShipManager& ships, uint32_t ship, CShipScene* owner, uint16_t actorSlot,
                       uint8_t side)
    : scene(owner), slot(actorSlot), participant(side), participantAtStart(side) {
    motion.ship = ship;
    // Capped, not cut to 16 bits: 65536 would otherwise wrap to ship 0.
    if (const CShip* s = ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(ship, 0xFFFF)))) {
        crewAtStart = static_cast<int16_t>(s->crew);
        hullAtStart = static_cast<uint32_t>(s->hull);
        closeRange = HasCloseRangeArmament(s->weapons) ? 1 : 0;
    }
}

CShipActor::~CShipActor() {
    if (sprite != 0) GameView().ReleaseBattleSprite(sprite);
    for (uint32_t s : sinkingSprites)
        if (s != 0) GameView().ReleaseBattleSprite(s);
    // A sinking ship held the battle messages back: they may come again.
    if (messageHold && scene && scene->messageBusy) *scene->messageBusy = 0;
}

void CShipActor::SetPose(int32_t worldX, int32_t worldY, uint8_t direction, uint8_t speedStage) {
    // Init sets full sails, so the speed stage must follow it.
    motion.Init(worldX, worldY, direction);
    motion.sails = std::min<uint8_t>(speedStage, CShipMotion::kFullSails);
}

int32_t CShipActor::GetFirePower(const CShipManager& ships) const {
    const CShip* s = ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(motion.ship, 0xFFFF)));
    if (!s) return 0;
    int64_t power = int64_t{s->strength} * s->hull / 1024;
    if (s->HasCaptain(ships) && !ships.IsPersonFree(s->captain))
        power += power * ships.GetPerson(s->captain)->skills[kFightingSkill] / kCaptainFirePowerDivisor;
    // Morale works on the power already raised by the captain: below 1 takes a twentieth, 1 and 2
    // change nothing, 3 adds a twentieth, 4 or more a tenth.
    const int32_t morale = CrewMorale(*s);
    if (morale < 1)
        power -= power / 20;
    else if (morale >= 3)
        power += power * (std::min(morale, 4) - 2) / 20;
    return static_cast<int32_t>(std::clamp<int64_t>(power, INT32_MIN, INT32_MAX));
}

bool CShipActor::IsStrongerThan(const CShipActor& other, const CShipManager& ships) const {
    return GetFirePower(ships) > other.GetFirePower(ships);
}

uint32_t CShipActor::GetTargetWeight(const CShipManager& ships) const {
    const CShip* s = ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(motion.ship, 0xFFFF)));
    if (!s) return 0;
    if ((flags & kActorPlundered) && s->load <= 0) return 0;
    if (s->strength == 0) return 1;
    // Strength 10 weighs 655 at hull 1000 and 1310 at hull 500. An unarmed ship's 1 above still
    // ranks it over a missing or emptied one.
    const int64_t weight = s->hull > 0 ? int64_t{s->strength} * 65536 / s->hull : int64_t{s->strength} * 65536;
    return static_cast<uint32_t>(std::clamp<int64_t>(weight, 0, UINT32_MAX));
}

void CShipActor::Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }

bool CShipActor::Load(ByteReader& r, uint32_t version, uint32_t shipCount) {
    if (!LoadFields(*this, r, version) || motion.ship >= shipCount) return false;
    // The mark alone is not enough, since versions from 87 on load this byte unpacked. 0xCC
    // unpacks to countdown 12 and 4 sails.
    if (version >= kVersionActorCountdowns && (reserved2 & kCountdownsKept)) {
        retargetCountdown = static_cast<uint8_t>(reserved2 & 0x0F);
        orderedSails = std::min<uint8_t>(static_cast<uint8_t>(reserved2 >> 4 & 7), CShipMotion::kFullSails);
        sailCooldown = std::min<uint8_t>(sailCooldown, kMostSailCooldown);
    } else {
        retargetCountdown = 0;
        orderedSails = motion.sails;
        sailCooldown = 0;
    }
    reserved2 = 0;
    return true;
}

} // namespace velmora
