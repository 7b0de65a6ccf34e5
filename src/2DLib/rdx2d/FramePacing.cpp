/*
 * Measures frame lengths into the shared g_FrameClock and sleeps off what is left of a short
 * frame. FrameBegin sets the starting time, and FrameEnd then measures from the time stored last.
 */
#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "platform/base/System.h"

namespace velmora {

namespace {

constexpr uint32_t kMinFrameMs = 20;

std::function<uint32_t()> g_timer;
std::function<void(uint32_t)> g_sleep;

uint32_t Timer() { return g_timer ? g_timer() : timeGetTime(); }
void Sleep(uint32_t ms) {
    if (g_sleep)
        g_sleep(ms);
    else
        SleepMs(ms);
}

} // namespace

void SetFrameTimer(std::function<uint32_t()> timer, std::function<void(uint32_t)> sleep) {
    g_timer = std::move(timer);
    g_sleep = std::move(sleep);
}

uint32_t FrameTimerNow() { return Timer(); }

void FrameBegin() {
    g_FrameClock.frameTime = Timer();
    g_FrameClock.frameDelta = 10;
    g_FrameClock.gameClock = 0;
    g_FrameClock.pauseOffset = 0;
}

void FrameEnd() {
    CFrameClock& c = g_FrameClock;
    uint32_t now = Timer() - c.pauseOffset;
    if (now - c.frameTime < kMinFrameMs) {
        // The subtraction is unsigned and survives a timer wrap: a frame that took 7 ms sleeps -7
        // + 20 = 13 ms.
        Sleep(c.frameTime - now + kMinFrameMs);
        now = Timer() - c.pauseOffset;
    } else {
        Sleep(1);
    }
    c.frameDelta = now - c.frameTime;
    c.frameTime = now;
    c.gameClock += c.frameDelta;
}

} // namespace velmora
