#pragma once
// A convoy: ships of one owner (or a public convoy taking others' ships for an
// escort fee) sailing together under a lead ship. Members are chained through
// CShip::next from `firstShip`; every member's `convoy` names the convoy.

#include "common/Archive.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace velmora {

class CEventQueue;
class CShipManager;
class CWorld;

// `flags` bits.
inline constexpr uint16_t kConvoyOwnersOnly = 0x02;  // every member is the owner's
inline constexpr uint16_t kConvoySmallOnly = 0x04;   // only classes 0 and 1 may join
inline constexpr uint16_t kConvoyNotIdle = 0x08;     // left out of the idle list
inline constexpr uint16_t kConvoyDissolve = 0x10;    // to be dissolved
inline constexpr uint16_t kConvoyRaid = 0x20;
inline constexpr uint16_t kConvoyLookout = 0x40;     // pirate look-out due
inline constexpr uint16_t kConvoyWarFleet = 0x80;

// `changeFlags` bits of a convoy besides the `kShipChanged` bits it shares
// with its members.
inline constexpr uint32_t kConvoyChangedMembers = 0x4000; // a ship joined or left
inline constexpr uint32_t kConvoyChangedAll = 0xFFFFFFFF;

// From this ship-block format on a convoy keeps its orders (58 bytes); before
// it, 44 bytes without them.
inline constexpr uint32_t kVersionConvoyOrders = 115;

class CConvoy {
public:
    static constexpr int kOrderBytes = 22;

    uint8_t owner = 255;
    uint8_t classMask = 0;
    uint16_t event = 0xFFFF;
    int32_t capacity = 0;
    uint16_t next = 0xFFFF;
    uint16_t firstShip = 0xFFFF;
    uint32_t minSpeed = 0xFFFFFFFF;
    uint16_t lead = 0xFFFF;
    uint16_t state = 0xFFFF;
    uint16_t flags = 0;
    uint16_t timer = 0;
    uint32_t changeFlags = 0;
    uint16_t town = 255;
    uint8_t fromTown = 0, destTown = 0;
    int32_t purse = 0;
    uint8_t orders[kOrderBytes] = {};

    bool IsUsed() const { return state != 0xFFFF && state != 255; }

    // The expedition's orders inside `orders`: four destinations (x, y) in
    // bytes 0..15, one byte each in 16..19 and the expedition number in
    // 20..21 (0..2 while the convoy is sent out, kNoExpedition otherwise).
    static constexpr int kExpeditionOrders = 4;
    static constexpr uint16_t kNoExpedition = 0xFFFF;
    uint16_t OrderWord(int at) const {
        return static_cast<uint16_t>(orders[at] | orders[at + 1] << 8);
    }
    void SetOrderWord(int at, uint16_t v) {
        orders[at] = static_cast<uint8_t>(v);
        orders[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint16_t ExpeditionNumber() const { return OrderWord(20); }
    void SetExpeditionNumber(uint16_t n) { SetOrderWord(20, n); }
    void SetExpeditionOrder(int slot, uint16_t x, uint16_t y, uint8_t b) {
        SetOrderWord(4 * slot, x);
        SetOrderWord(4 * slot + 2, y);
        orders[16 + slot] = b;
    }

    void Init(CShipManager& ships, uint16_t ship, uint16_t initFlags);
    void UpdateTotals(CShipManager& ships);
    bool PickLead(CShipManager& ships, const CWorld& world);
    void ApplySpeed(CShipManager& ships);
    void HoldPosition(CShipManager& ships);
    int CountShips(const CShipManager& ships) const;
    // Whether the convoy, waiting (states 9 and 10) for the league's call in
    // a town, takes the ship: its action (boycott, blockade or war fleet) is
    // at its reckoning in the ship's town, the ship lies at the quay there,
    // and a war fleet takes only ships strong enough to fight.
    bool AcceptsShipForTownCall(const CEventQueue& events, uint32_t townCount, const CShip& ship) const;

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U8(owner);
        ar.U8(classMask);
        ar.U16(event);
        ar.I32(capacity);
        ar.U16(next);
        ar.U16(firstShip);
        ar.U32(minSpeed);
        ar.U16(lead);
        ar.U16(state);
        if constexpr (Archive::kReading) state = RenumberedState(state, ar.version);
        ar.U16(flags);
        ar.U16(timer);
        // Display marks, as a ship's: saved as 0, left alone by a load.
        ar.Reserved(4);
        ar.U16(town);
        ar.U8(fromTown);
        ar.U8(destTown);
        if (ar.version >= kVersionConvoyOrders) {
            ar.I32(purse);
            ar.Bytes(orders, sizeof orders);
        } else {
            ar.U16(event);
            ar.Reserved(6);
            ar.I32(purse);
            if constexpr (Archive::kReading) std::fill(std::begin(orders), std::end(orders), uint8_t{0xFF});
        }
    }
};

} // namespace velmora
