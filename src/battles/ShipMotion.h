#pragma once
// Where a ship of a battle or of the harbour traffic is and how it moves:
// a 16.16 position, an 8.8 heading, velocity, speed, sails and the goal it
// steers to. The first part of every ship actor.

#include "common/Archive.h"

#include <array>
#include <cstdint>

namespace velmora {

class CShipManager;

class CShipMotion {
public:
    static constexpr int16_t kNoHeading = -1;
    static constexpr int16_t kNoGoal = -1;
    static constexpr uint8_t kFullSails = 4;
    // A new ship points north, halfway into the step.
    static constexpr uint16_t kNewHeading = 128;
    // The sea battle's area in world units; a town attack plays on half.
    static constexpr int32_t kLargeAreaWidth = 8704;
    static constexpr int32_t kLargeAreaHeight = 7684;
    // The most the speed changes in one step, and in an unattended one.
    static constexpr int32_t kSpeedChange = 377;
    static constexpr int32_t kUnattendedSpeedChange = kSpeedChange * 16;
    // An unattended battle's step stands for this many.
    static constexpr int32_t kUnattendedScale = 16;
    // The battle speed in speed units.
    static constexpr int32_t kSpeedUnit = 820;
    // Inside this squared distance of its goal a careful ship trims its
    // sails by distance; beyond it, and near the area's edge, it sets them.
    static constexpr int64_t kNearGoal2 = 44944;
    static constexpr int32_t kGoalEdgeMargin = 100;

    uint32_t ship = 0;
    int32_t x = 0, y = 0; // 16.16
    uint16_t heading = kNewHeading; // 8.8: the high byte is the direction
    int32_t velocityX = 0, velocityY = 0; // 16.16 units per step
    int32_t speed = 0;
    int16_t goalX = kNoGoal, goalY = 0;
    // The direction the player ordered, kNoHeading none.
    int16_t orderedHeading = kNoHeading;
    uint8_t sails = kFullSails;
    // Per direction, how strongly that course is avoided this step
    // (0 free, 255 forbidden).
    std::array<uint8_t, 256> blockedCourses{};
    // 1 on a sea battle's area, 0 on a town attack's.
    uint8_t largeArea = 1;

    // Placed at a world point with the heading byte, sails full, no order
    // (the harbour traffic's ships).
    void Init(int32_t worldX, int32_t worldY, uint8_t direction);
    // Steers to a world point: the ordered heading turns toward it.
    void SetGoal(int16_t worldX, int16_t worldY);

    // One step of sailing: the speed follows the wind and the sails, the
    // ship advances, and with a goal it chooses a course clear of the
    // blocked ones and turns to it. `careful` lets it trim its sails by the
    // distance to the goal, tack against the wind and weigh the wind in its
    // choice; otherwise it keeps its sails and only steers. An unattended
    // battle's step stands for 16.
    void Move(CShipManager& ships, bool unattended, uint8_t windDirection, uint8_t windStrength, bool careful);
    // Turns the heading toward a direction at the ship's turn rate, the
    // short way unless that arc is more blocked than the long one.
    void TurnToward(const CShipManager& ships, bool unattended, uint8_t direction);
    // The turn rate in 1/256 steps of heading per step: by class, speed,
    // the captain's sailing and the hull.
    int32_t TurnRate(const CShipManager& ships, bool unattended) const;

    int32_t WorldX() const { return x >> 16; }
    int32_t WorldY() const { return y >> 16; }
    uint8_t Direction() const { return static_cast<uint8_t>(heading >> 8); }

    // The saved part: 29 bytes. Goal, blocked courses and the area are set
    // again by the scene.
    static constexpr size_t kSaveSize = 29;
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U32(ship);
        ar.I32(x);
        ar.I32(y);
        ar.U16(heading);
        ar.I32(velocityX);
        ar.I32(velocityY);
        ar.I32(speed);
        ar.I16(orderedHeading);
        ar.U8(sails);
    }
};

} // namespace velmora
