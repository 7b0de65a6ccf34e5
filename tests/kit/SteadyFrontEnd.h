#pragma once
// What a game-screen test borrows from the process and gives back as it was,
// so that no test sees what an earlier one left: the frame clock, the front
// end's registered screen kinds and screen pointers, and the options.

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "ui/FrontEnd.h"

#include <array>
#include <cstdint>
#include <optional>

namespace velmora::test {

// Frames of a fixed length while it lives: every frame moves the game clock
// by the shortest frame the pacing allows, however long the machine took
// for it. Without it the clock takes the real time since the last frame -
// of an earlier test, or of a slow frame on a loaded machine - and the game
// catches up on that many ticks at once, with as many commands queued
// ahead of the one a test waits for.
class SteadyFrames {
public:
    SteadyFrames() : m_kept(g_FrameClock) {
        SetFrameTimer([this] { return m_now; }, [this](uint32_t ms) { m_now += ms; });
        FrameBegin();
    }
    ~SteadyFrames() {
        SetFrameTimer({}, {});
        g_FrameClock = m_kept;
    }
    SteadyFrames(const SteadyFrames&) = delete;
    SteadyFrames& operator=(const SteadyFrames&) = delete;

private:
    CFrameClock m_kept;
    uint32_t m_now = 1000;
};

// The front end as the program registered it, given back when it goes: a
// test may register kinds of its own or clear them, and may point the
// options at a screen of its own; a later test finds the program's.
class KeptFrontEnd {
public:
    KeptFrontEnd() : m_options(g_GameOptions) {
        for (int i = 0; i < kFrontEndScreenCount; ++i) {
            const auto which = static_cast<FrontEndScreen>(i);
            if (const FrontEndScreenKind* kind = GetFrontEndScreenKind(which)) m_kinds[size_t(i)] = *kind;
            m_screens[size_t(i)] = GetFrontEndScreen(which);
        }
    }
    ~KeptFrontEnd() {
        ClearFrontEndScreenKinds();
        for (int i = 0; i < kFrontEndScreenCount; ++i) {
            const auto which = static_cast<FrontEndScreen>(i);
            if (m_kinds[size_t(i)]) RegisterFrontEndScreen(which, *m_kinds[size_t(i)]);
            SetFrontEndScreen(which, m_screens[size_t(i)]);
        }
        g_GameOptions = m_options;
    }
    KeptFrontEnd(const KeptFrontEnd&) = delete;
    KeptFrontEnd& operator=(const KeptFrontEnd&) = delete;

private:
    std::array<std::optional<FrontEndScreenKind>, kFrontEndScreenCount> m_kinds;
    std::array<CScreen*, kFrontEndScreenCount> m_screens{};
    CGameOptions m_options;
};

} // namespace velmora::test
