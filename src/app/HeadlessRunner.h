#pragma once
// The headless runner: `velmora --simulate SAVE DAYS` loads the saved game in
// the file SAVE (with the statistics beside it), runs DAYS game days and
// prints the state hash as 16 hex digits. Nothing graphical starts: no
// window, no sound, no graphics library. Two machines that print the same
// hash for the same save and days ran the same game. With "--host" or
// "--join" first it runs a network game instead (app/NetworkRunner.h).

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kSimulateSwitch = "--simulate";
// The most days one run takes (the world's tick stays far below its limit).
inline constexpr uint32_t kMaxSimulatedDays = 1000000;

// Runs the runner with the arguments after the switch. The hash goes to
// `out`; a bad argument or a save that cannot be loaded gives one line on
// `err`. Returns the exit code: 0, or 1 on any fault.
int RunSimulation(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

} // namespace velmora
