#pragma once
// Starting and stopping the graphics library, setting the screen mode, making
// the data archives the library's file source, and pacing the frames.

#include "2DLib/rdx2d/DisplayConfig.h"

#include <cstdint>
#include <functional>

namespace velmora {

// Fills the record from "gl.cfg" and "game.ini" under `prefix`, notes the
// screen-saver state, then starts the graphics library once on trial and
// stops it again. Returns whether the trial start succeeded.
bool ReadDisplayConfig(std::string_view prefix, CDisplayConfig& config);
// Loads the library named by the record and initialises it; sets `started`.
bool Init2DLayer(CDisplayConfig& config);
void Shutdown2DLayer(CDisplayConfig& config);
// Sets the record's mode (the first call creates the screen); after a switch
// the whole screen is in the redraw region. Non-zero on success; on failure
// the window, confinement and mouse stay as they were.
int SwitchScreenMode(void* window, const CDisplayConfig& config);

// The data archives of `pattern` ("vqarch%d_spa.cpr") become the library's
// file source; only while the library is started.
void OpenDataArchives(const char* pattern);
void CloseDataArchives();
// Loads a texture with the archives as the library's file source; the
// library's handle, or 0.
int LoadTextureFromArchive(const char* file, unsigned flags);

// The frame clock: FrameBegin resets it; FrameEnd ends a frame and paces it
// to at least 20 ms (at most 50 frames a second) by sleeping, never spinning.
void FrameBegin();
void FrameEnd();
// The millisecond timer and the sleep the pacing uses (tests install fakes;
// empty restores the system's).
void SetFrameTimer(std::function<uint32_t()> timer, std::function<void(uint32_t)> sleep);
// A reading of that timer (the screen list times its grabs with it).
uint32_t FrameTimerNow();

// The one clipper the start-up creates (index 0 of a table of one).
void SetScreenClipper(int clipper);
int GetScreenClipper();

} // namespace velmora
