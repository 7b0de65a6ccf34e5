#pragma once
// The time base of frame animations and 2D motions: key times in
// milliseconds, started against the game clock; for any moment it tells in
// which segment between two keys the timer is and how far through it, once
// or looping.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CFrameTimer {
public:
    CFrameTimer() = default;
    virtual ~CFrameTimer() = default;
    CFrameTimer(const CFrameTimer&) = default;
    CFrameTimer& operator=(const CFrameTimer&) = default;

    // Reads section "TIMER<n>": Count keys after the implicit 0, their times
    // in Times (a missing or unreadable time continues with the last step).
    bool Load(std::string_view file, int section);
    // Writes Count and Times back into the timer's own section and file.
    bool Save(std::string_view file) const;
    // run with startTime -1 starts now; run with another time only moves the
    // start; !run stops at the game clock's time.
    bool Start(bool run, bool loop, float startTime = -1.0f);
    // The segment now: the index of the key that ends it and how far through
    // it (0..100). Before the start time: key 1, 0 percent.
    bool GetCurrent(int& nextKey, float& percent);
    bool GetAt(float time, int& nextKey, float& percent);
    bool IsRunning() const { return m_running && !m_keys.empty() && m_number != -1; }
    // The running flag alone (a timer made from keys has no section number).
    bool IsStarted() const { return m_running; }
    bool AddKey(float time);
    bool SetKeys(uint32_t count, const float* keys);
    void MakeDefault();
    void Reset();
    void CopyTo(CFrameTimer& target) const { target = *this; }

    int GetNumber() const { return m_number; }
    bool SetNumber(int number);
    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_keys.size()); }
    const std::vector<float>& GetKeys() const { return m_keys; }
    const std::string& GetScriptFile() const { return m_scriptFile; }
    float GetTotal() const { return m_total; }
    float GetStartTime() const { return m_startTime; }
    float GetStopTime() const { return m_stopTime; }
    bool IsLooping() const { return m_looping; }

    // The most keys a timer section may ask for.
    static constexpr int kMaxKeys = 4096;

private:
    std::vector<float> m_keys;
    int m_currentSegment = 0;
    int m_number = -1;
    float m_startTime = 0.0f;
    float m_stopTime = 0.0f;
    float m_total = 0.0f;
    bool m_running = false;
    bool m_looping = false;
    std::string m_scriptFile;
};

} // namespace velmora
