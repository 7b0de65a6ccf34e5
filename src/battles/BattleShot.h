#pragma once
// A cannon ball in flight in an attended battle: fired by a ship's weapon or
// a town's gun, it flies straight from its muzzle toward its aim point, is
// tested against what it passes, and falls into the water (or onto land)
// when it reaches the aim. Its flight belongs to the battle and runs alike on
// every machine; its arc, sprite and sounds are the shown battle's display.

#include "common/Archive.h"

#include <cstdint>

namespace velmora {

class CSeaBattle;

class CBattleShot {
public:
    static constexpr uint16_t kNoShooter = 0xFFFF;
    static constexpr uint16_t kNoBox = 0xFFFF;
    static constexpr size_t kSaveSize = 31;
    // A ball covers 340000 / 65536 units a step.
    static constexpr int64_t kBallSpeed = 340000;
    // It leaves the muzzle this far along its line.
    static constexpr int32_t kMuzzleLength = 30;
    // Half the side of its contact box; an unattended step stands for 16.
    static constexpr int16_t kBoxHalf = 5;
    static constexpr int16_t kUnattendedBoxHalf = 80;
    // Muzzle heights above the water: a ship's gun deck, a town's gun.
    static constexpr uint16_t kShipLaunchHeight = 8;
    static constexpr uint16_t kGunLaunchHeight = 28;
    // Save versions from which the record holds the shooter in one byte,
    // then in two (and no more arc heights follow).
    static constexpr uint32_t kVersionShooter = 85;
    static constexpr uint32_t kVersionWideShooter = 92;

    // Takes over the battle's shot `slot` (which the caller took with
    // `CSeaBattle::AllocShotSlot`) and sets off from the start toward the
    // target with one and a half times `damage`. False, and the slot left
    // free, when the target lies on the start point: such a ball has no
    // line to fly.
    bool Launch(CSeaBattle& owner, uint16_t shotSlot, int16_t targetX, int16_t targetY, int32_t startX,
                int32_t startY, int32_t givenDamage, uint8_t givenCount, bool firearm, uint16_t firedBy,
                uint16_t muzzleHeight);
    // One step of flight. A ball that reached its aim lands and is removed
    // (the shown battle sees it splash).
    void Fly();
    // Frees the slot and the contact box and lets the sprite go.
    void Remove();
    // Display only, every frame of the shown battle: the ball's sprite on
    // its arc, highest halfway.
    void UpdateSprite();
    bool InFlight() const { return battle != nullptr; }

    int32_t WorldX() const { return x >> 16; }
    int32_t WorldY() const { return y >> 16; }

    // The saved record, 31 bytes from version 92 on.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I16(targetX);
        ar.I16(targetY);
        ar.I32(x);
        ar.I32(y);
        ar.I32(velocityX);
        ar.I32(velocityY);
        ar.I32(damage);
        ar.U8(count);
        ar.I32(flightLength);
        if (ar.version >= kVersionWideShooter) {
            ar.U16(shooter);
        } else if (ar.version >= kVersionShooter) {
            uint8_t narrow = static_cast<uint8_t>(shooter);
            ar.U8(narrow);
            if constexpr (Archive::kReading) shooter = narrow == 255 ? kNoShooter : narrow;
        } else if constexpr (Archive::kReading) {
            shooter = kNoShooter;
        }
        // Older records carried `count` arc heights; the last one stands.
        if (ar.version < kVersionWideShooter)
            for (uint8_t i = 0; i < count; ++i) ar.U16(arcHeight);
    }
    // Reads a saved ball into the battle's shot slot: launched in place
    // first (which takes the slot and its box), then its record over it.
    // False when the image ran short.
    bool Load(ByteReader& r, uint32_t version, CSeaBattle& owner, uint16_t shotSlot);
    void Save(ByteWriter& w) const;

    int16_t targetX = 0, targetY = 0;
    int32_t x = 0, y = 0;                 // 16.16
    int32_t velocityX = 0, velocityY = 0; // 16.16 units per step
    int32_t damage = 0;
    uint8_t count = 1;
    // From the start point to the aim, less the muzzle length.
    int32_t flightLength = 0;
    // The ball's sprite in the town view, 0 none.
    uint32_t sprite = 0;
    uint16_t shooter = kNoShooter;
    CSeaBattle* battle = nullptr;
    uint16_t slot = 0;
    uint16_t box = kNoBox;
    uint8_t direction = 0;
    // Display: the top of the ball's arc and the muzzle's height.
    uint16_t arcHeight = 0;
    uint16_t launchHeight = kShipLaunchHeight;

private:
    int16_t BoxHalf() const;
};

// The balls' part of a battle's save block: after the actors, one 31-byte
// record per slot in use, in slot order. The loader reads the balls of the
// slots whose bits the block set; false on a record that ran short.
bool SaveBattleShots(const CSeaBattle& battle, ByteWriter& w);
bool LoadBattleShots(CSeaBattle& battle, ByteReader& r, uint32_t version);
size_t BattleShotsSaveSize(const CSeaBattle& battle);

} // namespace velmora
