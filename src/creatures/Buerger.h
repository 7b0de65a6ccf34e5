#pragma once
// A citizen of the town view: walks in along one of the view's entry paths,
// wanders the streets, and leaves along an exit path when the view sends
// him out. On a path he cuts the corners where it turns left, steps aside
// for a carriage driving the same road, and hurries back into town when a
// siege begins. The four citizen kinds, the child and the beggar build on
// it (Citizens.h).

#include "creatures/MultiCreature.h"

#include <cstdint>
#include <vector>

namespace velmora {

struct TownPoint;

class CBuerger : public CMultiCreature {
public:
    // Path states: wandering freely, on an entry path, on an exit path.
    static constexpr uint8_t kWandering = 0, kEntering = 1, kLeaving = 2;
    // Corner states: not looked at yet, straight to the next point, to the
    // first and to the second corner point.
    static constexpr uint8_t kCornerUnknown = 255, kStraight = 0, kCorner1 = 1, kCorner2 = 2;
    // The x a figure is made at that has no position yet.
    static constexpr int32_t kNoPosition = 5000;
    // A carriage nearer than this makes a walker on its road step aside.
    static constexpr int32_t kCarriageReach = 68;

    // The citizens' placement by the upper half of `mode`: 0 stand at
    // (x, y) facing `param`; 1 walk in along entry path (low byte) from its
    // start; 2 join an exit path (low byte, else the next two). False for
    // any other mode (the figure is not placed).
    bool Init(const CCreatureVars& vars, int32_t px, int32_t py, uint8_t param, uint16_t slot, uint32_t mode);
    // Puts the figure on entry path `n` from its start, or makes it join
    // exit path `n`; false when that cannot be.
    bool EnterPath(const CCreatureVars& vars, uint8_t n, bool fromStart);
    void SetVelocity(const CCreatureVars& vars, uint8_t dir) { VelocityFor(dir, vars.speed, m_vx, m_vy); }
    // One update along a path, or free walking; false when the figure goes.
    bool WalkStep(const CCreatureVars& vars);
    // A siege begins: the figure hurries, and one on its way out turns back.
    void OnPathPointReached(const CCreatureVars& vars);
    // The view's pre-fill puts the figure on its road part-way.
    void PlaceOnRoad(int32_t px, int32_t py, uint8_t dir, int32_t vx, int32_t vy, uint8_t path, uint32_t pointsDone);
    // Whether the figure may walk on; one that may not leaves.
    virtual bool CanWalk() const { return true; }

    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override;
    bool Update() override;

    uint8_t GetPathState() const { return m_pathState; }
    uint8_t GetPathNumber() const { return m_path; }
    uint8_t GetNextPoint() const { return m_next; }
    uint8_t GetCornerState() const { return m_cornerState; }
    bool IsStopped() const { return m_stopped != 0; }
    bool IsHurrying() const { return m_hurrying != 0; }
    int32_t GetSideX() const { return m_sideX; }
    int32_t GetSideY() const { return m_sideY; }
    int32_t GetCorner1X() const { return m_corner1X; }
    int32_t GetCorner1Y() const { return m_corner1Y; }
    int32_t GetCorner2X() const { return m_corner2X; }
    int32_t GetCorner2Y() const { return m_corner2Y; }

    // How far a walker steps aside from a carriage `distance` away (0xFFFF none).
    static int32_t StepAside(uint16_t distance) {
        if (distance >= kCarriageReach) return 0;
        return distance <= 17 ? 8 : (kCarriageReach - distance) / 6;
    }
    // The side offset (whole pixels) of `o` to the right of a direction.
    static void SideOffset(uint8_t dir, int32_t o, int32_t& sx, int32_t& sy);

protected:
    void ChooseNext(const CCreatureVars& vars) override;
    // The path of a set (entry or exit) and number, or none.
    const std::vector<TownPoint>* PathOf(uint8_t state, uint8_t n) const;

    int32_t m_corner1X = 0, m_corner1Y = 0, m_corner2X = 0, m_corner2Y = 0;
    uint8_t m_path = 0;
    uint8_t m_next = 0;
    uint8_t m_pathState = kWandering;
    uint8_t m_cornerState = kCornerUnknown;
    uint8_t m_stopped = 0;
    uint8_t m_hurrying = 0;
    int32_t m_sideX = 0, m_sideY = 0;
    // The second corner is where a turned-back figure swings round, not a
    // cut corner: from it he heads straight for his next point.
    uint8_t m_turnBack = 0;

private:
    bool JoinExitPath(const CCreatureVars& vars, uint8_t n);
    // Leaves the path at a point and wanders from there.
    void StartWandering(int32_t px, int32_t py);
};

// The view's calls into the citizens (entering a road, turning back at a
// siege, the pre-fill of the roads): entered with the figure classes.
void InstallCitizenCalls();

} // namespace velmora
