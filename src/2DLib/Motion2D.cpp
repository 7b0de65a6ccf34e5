/*
 * Moves a point through a list of waypoints, with a frame timer saying which segment is current
 * and how far along it the point is. The waypoints and the timer's keys belong together by index,
 * whether they come from a script section, from single additions or from whole arrays. A position
 * query starts an idle timer, asks it for the segment and percentage, and interpolates.
 * UpdatePosition builds on that query and remembers the last reported point to detect movement.
 */
#include "2DLib/Motion2D.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "platform/base/ProfileIni.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {
constexpr const char* kDefaultScript = "./scripts/default.ini";

std::string SectionName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "MOTION2D%d", number);
    return name;
}
} // namespace

void C2DMotion::Clear() {
    m_waypoints.clear();
    m_timer.reset();
    m_section = 0;
    m_autoStart = false;
    m_loop = false;
    // The start value (-1, -1, -1) makes the first UpdatePosition report a move unless the point
    // itself lies at x -1, y -1.
    m_last = {-1, -1, -1};
}

void C2DMotion::SetDefault() {
    // Clearing first drops the old timer, so the two keys go into a fresh one and match waypoints
    // 0 and 1.
    Clear();
    AddWaypoint(0.0f, Point3{});
    AddWaypoint(1000.0f, Point3{});
}

bool C2DMotion::SetSection(int section) {
    if (section < 0) return false;
    m_section = section;
    return true;
}

bool C2DMotion::Load(std::string_view fileIn, int section) {
    // Everything is cleared before reading, so a failed load leaves a motion without waypoints or
    // timer, not the previous one.
    Clear();
    if (section < 0) section = 0;
    // A name shorter than five characters counts as no name and selects the default script.
    std::string file = fileIn.size() < 5 ? std::string(kDefaultScript) : std::string(fileIn);
    std::string name = SectionName(section);

    // The motion reads through a reader of its own, so that the shared cache
    // keeps no state of this one-off read.
    CScriptCache reader;
    reader.EnableCache(g_ScriptCache.IsCacheEnabled());
    int count = reader.GetInt(name, "Count", -1, file);
    std::string points = reader.GetString(name, "WayPoints", "0 0 0", file);
    int timerSection = reader.GetInt(name, "Timer", -1, file);
    // The timer's script defaults to the motion's own file, so both sections can share one script.
    std::string timerFile = reader.GetString(name, "TimerFile", file, file);
    // Count and Timer default to -1, so a section lacking either is refused. A Count of 0 passes
    // and gives a motion without waypoints.
    if (count < 0 || count > kMaxWaypoints || points.empty() || timerSection == -1 || timerFile.empty()) return false;

    // Whole triples only: a trailing one or two numbers make no waypoint.
    std::vector<int> numbers;
    size_t pos = 0;
    // Count is an upper limit: Count 3 with "0 0 0 10 0 0 5" reads seven numbers, makes two
    // waypoints and drops the 5.
    while (numbers.size() < static_cast<size_t>(count) * 3) {
        size_t begin = points.find_first_not_of(" \t", pos);
        if (begin == std::string::npos) break;
        size_t end = points.find_first_of(" \t", begin);
        if (end == std::string::npos) end = points.size();
        // A word that is not a number reads as 0 but still takes its place in the triple.
        numbers.push_back(static_cast<int>(std::strtol(points.substr(begin, end - begin).c_str(), nullptr, 10)));
        pos = end;
    }
    for (size_t i = 0; i + 2 < numbers.size(); i += 3)
        m_waypoints.push_back(Point3{numbers[i], numbers[i + 1], numbers[i + 2]});

    m_timer = std::make_unique<CFrameTimer>();
    m_timer->Load(FirstWord(timerFile), timerSection);
    m_section = section;
    m_autoStart = reader.GetInt(name, "AutoStart", 0, file) != 0;
    m_loop = reader.GetInt(name, "Loop", 0, file) != 0;
    m_timer->Start(m_autoStart, m_loop);
    return true;
}

bool C2DMotion::Save(std::string_view file) const {
    // Without a timer there is nothing to name as the motion's time base.
    if (!m_timer) return false;
    std::string name = SectionName(m_section);
    // An incomplete motion still writes its waypoints and timer entries, but leaves Count
    // untouched and returns false.
    bool complete = !m_waypoints.empty() && m_timer->GetNumber() >= 0;
    if (complete && !WritePrivateProfileInt(name, "Count", static_cast<int>(m_waypoints.size()), file)) return false;
    std::string points;
    char buf[48];
    for (const auto& p : m_waypoints) {
        // Three ints of up to 11 characters, three spaces and the terminator need 37 bytes, so 48
        // suffice. Load skips the trailing space.
        std::snprintf(buf, sizeof buf, "%d %d %d ", p.x, p.y, p.z);
        points += buf;
    }
    if (!WritePrivateProfileString(name, "WayPoints", points, file)) return false;
    if (!WritePrivateProfileInt(name, "Timer", m_timer->GetNumber(), file)) return false;
    if (!WritePrivateProfileString(name, "TimerFile", m_timer->GetScriptFile(), file)) return false;
    return complete && m_timer->Save(m_timer->GetScriptFile());
}

bool C2DMotion::Start(bool run, bool loop) {
    if (m_timer) m_timer->Start(run, loop);
    return true;
}

void C2DMotion::GetPosition(Point3& point) { GetPositionAt(static_cast<float>(GetGameClock()), point); }

void C2DMotion::GetPositionAt(float time, Point3& point) {
    // With no waypoints the caller's point stays as it was; callers must therefore pass in a
    // meaningful value.
    if (m_waypoints.empty()) return;
    if (!m_timer) m_timer = std::make_unique<CFrameTimer>();
    // A motion starts the first time anyone asks where it is. The running
    // flag decides, not IsRunning: a timer given its keys by code has no
    // section number and would otherwise be restarted at every question.
    if (!m_timer->IsStarted()) {
        m_timer->Start(true, m_loop);
        m_autoStart = true;
    }
    int next = 1;
    float percent = 0.0f;
    m_timer->GetAt(time, next, percent);
    int count = static_cast<int>(m_waypoints.size());
    // A single waypoint has no segment to interpolate, and the indexing below needs at least two.
    if (count == 1) {
        point = m_waypoints[0];
        return;
    }
    if (percent < 0.0f) return;
    // Past the last waypoint (or before the first key) the last two, resp.
    // the first two, waypoints frame the point.
    if (next >= count) next = count - 1;
    if (next < 1) next = 1;
    const Point3& a = m_waypoints[next - 1];
    const Point3& b = m_waypoints[next];
    float t = percent / 100.0f;
    // The offset is cut toward zero, not the sum: from x 10 to x 0 at 25 percent, -2.5 becomes -2
    // and x is 8.
    point.x = a.x + static_cast<int>(std::trunc(static_cast<float>(b.x - a.x) * t));
    point.y = a.y + static_cast<int>(std::trunc(static_cast<float>(b.y - a.y) * t));
    point.z = a.z + static_cast<int>(std::trunc(static_cast<float>(b.z - a.z) * t));
}

bool C2DMotion::UpdatePosition() {
    // Seeded with the last point, because GetPosition may leave its argument unwritten; that then
    // counts as no movement.
    Point3 p = m_last;
    GetPosition(p);
    // A change in z alone is not reported, and m_last then keeps its old z too.
    if (p.x == m_last.x && p.y == m_last.y) return false;
    m_last = p;
    return true;
}

bool C2DMotion::AddWaypoint(float time, Point3 point) {
    if (!m_timer) m_timer = std::make_unique<CFrameTimer>();
    // The waypoint is stored only if the timer accepts its key, which keeps both lists in step.
    // The result is true even for a refused key.
    if (m_timer->AddKey(time)) {
        m_waypoints.push_back(point);
    } else {
        m_timer->Start(false, false);
    }
    return true;
}

bool C2DMotion::SetWaypoints(uint32_t count, const Point3* points, const float* times) {
    if (count == 0 || !points || !times) return false;
    m_waypoints.assign(points, points + count);
    // A fresh timer discards the old keys and running state; the next position query starts it
    // with the current loop setting. Both arrays must hold count entries.
    m_timer = std::make_unique<CFrameTimer>();
    m_timer->SetKeys(count, times);
    return true;
}

void C2DMotion::CopyTo(C2DMotion& target) const {
    target.m_autoStart = m_autoStart;
    target.m_loop = m_loop;
    target.m_section = m_section;
    target.m_last = m_last;
    target.m_waypoints = m_waypoints;
    // The timer is duplicated, not shared, so the target's motion can be started or stopped
    // without touching this one.
    target.m_timer = m_timer ? std::make_unique<CFrameTimer>(*m_timer) : nullptr;
}

} // namespace velmora
