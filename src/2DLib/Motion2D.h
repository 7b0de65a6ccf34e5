#pragma once
// A point moved along waypoints in time: waypoint i is reached at key i of a
// frame timer, and between two keys the point moves in a straight line. The
// buttons slide themselves across the screen with one.

#include "2DLib/FrameTimer.h"
#include "2DLib/Geometry.h"
#include "2DLib/NamedObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class C2DMotion : public CNamedObject {
public:
    C2DMotion() : CNamedObject("C2DMotion") {}
    std::string GetClassName() const override { return "C2DMotion"; }

    void Clear();
    // Two waypoints (0, 0, 0) one second apart.
    void SetDefault();
    // Reads section "MOTION2D<n>"; true when the section was complete.
    bool Load(std::string_view file, int section);
    bool Save(std::string_view file) const;
    int GetSection() const { return m_section; }
    bool SetSection(int section);
    bool Start(bool run, bool loop);
    void GetPosition(Point3& point);
    void GetPositionAt(float time, Point3& point);
    // Computes the point now; true when x or y moved since the last time.
    bool UpdatePosition();
    Point3 GetLastPosition() const { return m_last; }
    bool AddWaypoint(float time, Point3 point);
    bool SetWaypoints(uint32_t count, const Point3* points, const float* times);
    void CopyTo(C2DMotion& target) const;

    const std::vector<Point3>& GetWaypoints() const { return m_waypoints; }
    const CFrameTimer* GetTimer() const { return m_timer.get(); }
    bool IsAutoStart() const { return m_autoStart; }
    bool IsLooping() const { return m_loop; }

    // The most waypoints a motion section may ask for.
    static constexpr int kMaxWaypoints = 4096;

private:
    std::vector<Point3> m_waypoints;
    std::unique_ptr<CFrameTimer> m_timer;
    int m_section = 0;
    bool m_autoStart = false;
    bool m_loop = false;
    Point3 m_last{-1, -1, -1};
};

} // namespace velmora
