#pragma once
// The network runner's script (`velmora --simulate --host ... SCRIPT`, see
// app/NetworkRunner.h): a line "DAY SLOT ID A1 A2 A3 A4" of whole numbers
// queues command ID with its four arguments from the machine of slot SLOT
// at the start of day DAY; '#' starts a comment, blank lines are skipped.
//
// The file comes from the command line. A line that is not seven whole
// numbers, names a day beyond the last one a run may reach, a slot no
// machine plays or an id that is neither a game command nor a session
// message is refused with its number, and the whole script with it. The
// arguments are not judged here: the game's command checks decide what a
// command may do when it runs.

#include "sim/GameCommand.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct RunnerScriptLine {
    uint32_t day = 0;
    int32_t slot = 0;
    CGameCommand cmd;
};

// Reads the lines of a script's text; days run to `lastDay`. False, with
// the reason in `why` and `lines` untouched, for a line refused.
bool ParseRunnerScript(std::string_view text, uint32_t lastDay, std::vector<RunnerScriptLine>& lines, std::string& why);
// The same for the script in the file `path`; also false when it cannot be
// read.
bool ReadRunnerScript(const std::string& path, uint32_t lastDay, std::vector<RunnerScriptLine>& lines, std::string& why);

} // namespace velmora
