#pragma once
// The carriage of a land wagon in the town view. It shows a wagon leaving
// the shown town or entering it along one of the view's three roads, and
// how far it has come mirrors how far the wagon's event has counted: the
// wagon's countdown at the gate (leaving) or in the town (entering). It
// only reads the event; the event alone decides when the wagon goes.
//
// A road is the middle between two edge paths of the view: the first
// three street paths and, walked backwards, the first three of the second
// street set. Entering wagons come along the road that lies apart from the
// other two; leaving ones take the road that points best toward their
// destination.

#include "townview/Creature.h"
#include "world/TownMapFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CKutsche : public CCreature {
public:
    static constexpr int kTypeCode = 31;
    static constexpr int kRoadCount = 3;
    // Sequences of the class data: driving, and turning one way or the other.
    static constexpr uint8_t kDriveSequence = 2, kTurnRightSequence = 9, kTurnLeftSequence = 10;
    // The carriage is anchored as if it stood this much higher, so it is
    // drawn over the street it drives on.
    static constexpr int32_t kDepthShift = 33;
    // A wheel turns once every this many pixels.
    static constexpr int32_t kWheelTurn = 34;
    // The turn frames play within this many pixels of a bend.
    static constexpr int32_t kTurnReach = 17;
    // A carriage at the end of its road goes once this far outside the view.
    static constexpr int32_t kGoneMargin = 100;
    // Outside normal time a tick is taken to last this long.
    static constexpr uint32_t kOtherModesTickMs = 3375;

    ~CKutsche() override;

    static CCreatureVarsList& Variants();
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override;
    bool Load(const std::string& path) override;

    // The position and direction given are not used: the carriage places
    // itself on its road. `event` is the wagon's event.
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t event) override;
    // True when the carriage is finished (gone from the road or the view).
    bool Update() override;
    uint32_t GetSortKey() const override;
    void OnRemove() override;

    // Every game tick: each carriage takes its event's progress and starts
    // interpolating from now.
    static void RefreshAll();
    // The wagon's event has ended: its carriage lets go of it and, when it
    // was leaving town, drives off.
    static void ReleaseForEvent(int32_t event);
    // The distance to the nearest carriage on a road (the larger of |dx| and
    // |dy| × 17 / 11), 0xFFFF when none drives there.
    static uint16_t NearestOnRoad(int32_t x, int32_t y, uint8_t road);
    // The chain of all carriages, newest first.
    static CKutsche* First();
    CKutsche* Next() const { return m_next; }

    struct Point {
        int32_t x = 0, y = 0;
    };
    // How long a leg is to drive: the larger of its |dx| and its |dy| in
    // the tile's proportion (|dy| x 17 / 11), so a leg along the tiles'
    // diagonal counts its |dx| and one down the screen its whole height.
    static uint32_t LegLength(const Point& a, const Point& b);
    // The middle line of road r of a view (empty when it has no such road).
    static std::vector<Point> RoadCentres(const class CLightningView& view, int road);
    static std::vector<Point> RoadCentres(const PathLists& paths, int road);
    // The road a carriage takes on these paths: an arriving one the road
    // apart from the other two, a leaving one, of the other two, the road
    // that points best from the town map's middle (view pixels) toward its
    // destination (the way on the chart). -1 when a road has fewer than two
    // points.
    static int ChooseRoad(const PathLists& paths, Point middle, bool arriving, int64_t towardX, int64_t towardY);

    int32_t GetEvent() const { return m_event; }
    uint8_t GetRoad() const { return m_road; }
    bool IsArriving() const { return m_arriving != 0; }
    bool IsLeaving() const { return m_leave != 0; }
    uint8_t GetProgress() const { return m_progress; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetTravelled() const { return m_travelled; }
    uint8_t GetHeading() const { return m_heading; }
    uint8_t GetNextPoint() const { return m_nextPoint; }
    uint8_t GetPreviousPoint() const { return m_prevPoint; }

private:
    // Unlinks the carriage from the chain.
    void Unchain();
    // The leg from the previous point to point i: its length and heading;
    // the carriage stands at its start.
    void AimAt(uint8_t i);
    // The point where a leg that starts from `from` toward `to` ends: the
    // points after `to` are passed while the heading stays the same.
    uint8_t LegEnd(uint8_t from, uint8_t to) const;
    // The carriage's position `m_legDone` pixels along its leg.
    void PlaceOnLeg();
    // The compass heading from point `from` to point `to`.
    uint8_t HeadingAt(uint8_t from, uint8_t to) const;
    // Whether the carriage turns at point i going its way, and the
    // headings before and after it.
    bool IsTurnPoint(uint8_t i, uint8_t* before, uint8_t* after) const;
    void ChooseFrame();
    // The tile chains before and after a change, as if 33 pixels higher.
    void Leave(Rect* merged);
    void Enter(const Rect* merged);
    bool OutsideView(int32_t margin) const;
    int8_t Way() const { return m_arriving ? 1 : -1; }

    uint8_t m_variant = 255;
    uint8_t m_nextPoint = 0, m_prevPoint = 0, m_arriving = 0, m_pointCount = 0, m_road = 0;
    uint32_t m_length = 0;
    // The leg being driven, from the previous point to the next, and how
    // far along it the carriage is.
    uint32_t m_legLength = 0, m_legDone = 0;
    uint32_t m_interpolationStart = 0;
    uint32_t m_travelled = 0;
    uint8_t m_progress = 0;
    uint8_t m_heading = 0;
    uint8_t m_leave = 0;
    uint8_t m_turnLeftSeq = 255, m_turnRightSeq = 255, m_driveSeq = 255;
    CKutsche* m_next = nullptr;
    int32_t m_event = -1;
    std::vector<Point> m_centres;
    bool m_chained = false;
};

} // namespace velmora
