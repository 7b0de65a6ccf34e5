#pragma once
// The crew and captain commands (CrewCommands.cpp): sailors and captains of
// the tavern, men, captains and hand weapons moved between two ships, and
// the captain's training and leave-taking drawn inside the tick.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// Sailors hired from the tavern of the town the ship lies in, or dismissed
// into it: the ship and how many men.
template <GameCommandId Id> struct TavernSailors {
    static constexpr GameCommandId kId = Id;
    int32_t ship = 0;
    int32_t count = 0;
    void Fields(CCommandBytes& f) { f(ship, count); }
    bool operator==(const TavernSailors&) const = default;
};
using HireSailors = TavernSailors<kHireSailors>;
using DismissSailors = TavernSailors<kDismissSailors>;

// A captain of the town's tavern (his person record) for a ship lying in
// that town.
struct HireCaptain {
    static constexpr GameCommandId kId = kHireCaptain;
    uint16_t person = 0;
    int32_t ship = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(person).At(4)(ship, town); }
    bool operator==(const HireCaptain&) const = default;
};

struct DismissCaptain {
    static constexpr GameCommandId kId = kDismissCaptain;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(ship); }
    bool operator==(const DismissCaptain&) const = default;
};

// The captains of two ships at one quay change places.
struct SwapCaptains {
    static constexpr GameCommandId kId = kSwapCaptains;
    int32_t ship = 0;
    int32_t other = 0;
    void Fields(CCommandBytes& f) { f(ship, other); }
    bool operator==(const SwapCaptains&) const = default;
};

// Men or hand weapons from one ship to another at the same quay.
template <GameCommandId Id> struct ShipToShip {
    static constexpr GameCommandId kId = Id;
    int32_t from = 0;
    int32_t to = 0;
    int32_t count = 0;
    void Fields(CCommandBytes& f) { f(from, to, count); }
    bool operator==(const ShipToShip&) const = default;
};
using MoveSailors = ShipToShip<kMoveSailors>;
using MoveWeapons = ShipToShip<kMoveWeapons>;

// What the ship's captain learns: the rise of his first skill, and the one
// rise of both others.
struct TrainCaptain {
    static constexpr GameCommandId kId = kTrainCaptain;
    int32_t ship = 0;
    uint8_t firstRise = 0;
    uint8_t otherRise = 0;
    void Fields(CCommandBytes& f) { f(ship, firstRise).At(8)(otherRise); }
    bool operator==(const TrainCaptain&) const = default;
};

// An old captain (his person record) takes his leave of the ship.
struct CaptainLeaves {
    static constexpr GameCommandId kId = kCaptainLeaves;
    int32_t ship = 0;
    int32_t person = 0;
    void Fields(CCommandBytes& f) { f(ship, person); }
    bool operator==(const CaptainLeaves&) const = default;
};

} // namespace velmora::cmd
