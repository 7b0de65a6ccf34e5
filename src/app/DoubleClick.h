#pragma once
// The front end's double click: two left-button releases less than half a
// second apart on the game clock. Every list of the front end reads it the
// same way, so it lives here once.
//
// Mouse events arrive between frames, several in one frame. A double click
// is acted on by the frame that follows its release, so whatever comes
// before that frame and belongs to an ordinary double click (the pointer
// trembling after the release, the press of a quick third click) leaves it
// standing; the screen clears it when the pointer leaves the row it was on
// and takes it once the frame has read it. Another button clears it.

#include "2DLib/Drawable.h"

#include <cstdint>

namespace velmora {

class CDoubleClick {
public:
    static constexpr uint32_t kWithinMs = 500;

    // One mouse event at the given game clock. True when it is the release
    // that completes a double click.
    bool Feed(int event, uint32_t now) {
        if (event == kMouseLeftUp) {
            // The first release a screen ever sees has nothing before it.
            m_set = m_released && now - m_lastRelease < kWithinMs;
            m_lastRelease = now;
            m_released = true;
            return m_set;
        }
        if (event != kMouseMove && event != kMouseLeftDown) m_set = false;
        return false;
    }

    bool IsSet() const { return m_set; }
    void Clear() { m_set = false; }
    // Read by the frame: a double click is acted on once.
    bool Take() {
        const bool set = m_set;
        m_set = false;
        return set;
    }

private:
    uint32_t m_lastRelease = 0;
    bool m_released = false;
    bool m_set = false;
};

} // namespace velmora
