/*
 * Turns the game clock into a place on a list of key times: which key comes next and how many
 * percent of the interval before it have passed. Keys come from a script section, an array or
 * AddKey, and the last one is the length of a cycle. Start sets the start time, and GetCurrent
 * hands the clock, or the stop time once stopped, to GetAt, which itself ends a timer that has run
 * out and doesn't loop.
 */
#include "2DLib/FrameTimer.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "platform/base/ProfileIni.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {
std::string SectionName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "TIMER%d", number);
    return name;
}

// The next blank- or tab-separated word of `text` from `pos`; false at the end.
bool NextWord(const std::string& text, size_t& pos, std::string& word) {
    size_t begin = text.find_first_not_of(" \t", pos);
    if (begin == std::string::npos) return false;
    size_t end = text.find_first_of(" \t", begin);
    if (end == std::string::npos) end = text.size();
    word = text.substr(begin, end - begin);
    pos = end;
    return true;
}

float Now() { return static_cast<float>(GetGameClock()); }
} // namespace

void CFrameTimer::Reset() {
    m_keys.clear();
    m_currentSegment = 0;
    m_number = -1;
    m_startTime = 0.0f;
    m_stopTime = 0.0f;
    m_total = 0.0f;
    m_running = false;
    m_looping = false;
    m_scriptFile.clear();
}

bool CFrameTimer::SetNumber(int number) {
    if (number < 0) return false;
    m_number = number;
    return true;
}

// Key 0 is fixed at 0 and Count further keys follow. Where a word is missing or isn't a number,
// the last step is repeated: Count 4 with Times "100 250" gives 0, 100, 250, 400, 550. A refused
// section leaves the timer empty, since Reset has already run.
bool CFrameTimer::Load(std::string_view file, int section) {
    Reset();
    if (section < 0) return false;
    std::string name = SectionName(section);
    int count = g_ScriptCache.GetInt(name, "Count", -1, file);
    std::string times = g_ScriptCache.GetString(name, "Times", "1", file);
    // A count outside the sane range would make the timer allocate without
    // bound; such a section is refused like a missing one.
    if (count < 0 || count > kMaxKeys || times.empty()) return false;

    m_keys.push_back(0.0f);
    float step = 1000.0f;
    size_t pos = 0;
    std::string word;
    for (int i = 1; i <= count; ++i) {
        float previous = m_keys.back();
        float key;
        if (NextWord(times, pos, word) && std::sscanf(word.c_str(), "%f", &key) == 1) {
            step = key - previous;
        } else {
            key = previous + step;
        }
        m_keys.push_back(key);
    }
    m_total = m_keys.back();
    m_scriptFile = std::string(file);
    m_number = section;
    return true;
}

bool CFrameTimer::Save(std::string_view file) const {
    if (m_number < 0 || m_keys.empty()) return false;
    std::string times;
    char buf[32];
    // Key 0 is left out here and in Count, because Load adds it itself.
    for (size_t i = 1; i < m_keys.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%g ", static_cast<double>(m_keys[i]));
        times += buf;
    }
    std::string name = SectionName(m_number);
    return WritePrivateProfileInt(name, "Count", static_cast<int>(m_keys.size()) - 1, file) &&
           WritePrivateProfileString(name, "Times", times, file);
}

// With run set, only a start time of -1 starts the timer at the current clock. Any other value
// just moves the start and leaves the running and looping flags as they are.
bool CFrameTimer::Start(bool run, bool loop, float startTime) {
    if (run && startTime == -1.0f) {
        m_startTime = Now();
        m_running = true;
        m_looping = loop;
    } else if (run) {
        m_startTime = startTime;
    } else {
        m_running = false;
        m_looping = loop;
        m_stopTime = Now();
    }
    m_currentSegment = 0;
    return true;
}

bool CFrameTimer::GetCurrent(int& nextKey, float& percent) {
    float now = Now();
    if (now < m_startTime) {
        nextKey = 1;
        percent = 0.0f;
        return true;
    }
    return GetAt(m_running ? now : m_stopTime, nextKey, percent);
}

// With keys 0, 100, 250, 400, 550 and looping, 1275 ms after the start is 175 ms into the third
// cycle, so nextKey is 2 and percent 50.
bool CFrameTimer::GetAt(float time, int& nextKey, float& percent) {
    nextKey = 1;
    percent = 0.0f;
    if (m_keys.empty()) return false;
    if (time < m_startTime) time = m_startTime;
    int count = static_cast<int>(m_keys.size());
    if (time >= m_startTime + m_total && !m_looping) {
        // A one-shot timer that ran out stays on its last interval.
        m_stopTime = time;
        m_running = false;
        nextKey = count - 1;
        return true;
    }
    if (count < 2) return false;

    float p = 0.0f;
    if (m_total != 0.0f) {
        float cycles = (time - m_startTime) / m_total;
        p = (cycles - std::trunc(cycles)) * m_total;
    }
    // The search starts at the interval found last time and wraps around; the range check keeps
    // m_keys[i + 1] inside the list.
    int i = m_currentSegment;
    if (i < 0 || i >= count - 1) i = 0;
    bool found = false;
    for (int tries = 0; tries < count; ++tries) {
        if (m_keys[i] <= p && p < m_keys[i + 1]) {
            found = true;
            break;
        }
        if (tries + 1 < count) i = i + 1 < count - 1 ? i + 1 : 0;
    }
    m_currentSegment = i;
    nextKey = i + 1;
    float span = m_keys[i + 1] - m_keys[i];
    percent = span == 0.0f ? 0.0f : (p - m_keys[i]) / span * 100.0f;
    return found;
}

// A running timer is stopped even if the key is then refused. Keys must strictly increase, so a
// time equal to the last one is turned down.
bool CFrameTimer::AddKey(float time) {
    if (m_running) {
        m_startTime = -1.0f;
        m_stopTime = Now();
        m_running = false;
        m_looping = false;
        m_currentSegment = 0;
    }
    if (!m_keys.empty() && !(time > m_keys.back())) return false;
    m_keys.push_back(time);
    m_total = time;
    return true;
}

// Bad arguments are refused before Reset, so the old keys survive them.
bool CFrameTimer::SetKeys(uint32_t count, const float* keys) {
    if (count == 0 || !keys) return false;
    Reset();
    m_keys.assign(keys, keys + count);
    m_total = m_keys.back();
    return true;
}

// Reset also clears the file and number, so both are set after it.
void CFrameTimer::MakeDefault() {
    Reset();
    AddKey(0.0f);
    AddKey(1000.0f);
    m_scriptFile = "./scripts/default.ini";
    m_number = 0;
}

} // namespace velmora
