// Feeds arbitrary text to the network runner's script reader. A script it
// takes holds only days up to the last, slots a machine plays and ids of
// commands or session messages, no more lines than the text has, and reads
// back the same from the lines written out again; one it refuses names a
// line of the text and leaves the lines it was given alone.
#include "rules/CrewCommands.h"
#include "session/RunnerScript.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace velmora;

constexpr uint32_t kLastDay = 1000;

std::string Written(const RunnerScriptLine& l) {
    std::string text;
    for (int64_t v : {int64_t{l.day}, int64_t{l.slot}, int64_t{l.cmd.id}, int64_t{l.cmd.a1}, int64_t{l.cmd.a2},
                      int64_t{l.cmd.a3}, int64_t{l.cmd.a4}})
        text += std::to_string(v) + ' ';
    return text;
}

bool Same(const RunnerScriptLine& a, const RunnerScriptLine& b) {
    return a.day == b.day && a.slot == b.slot && a.cmd.id == b.cmd.id && a.cmd.a1 == b.cmd.a1 && a.cmd.a2 == b.cmd.a2 &&
           a.cmd.a3 == b.cmd.a3 && a.cmd.a4 == b.cmd.a4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RunnerScriptLine kept{7, 3, ToCommand(cmd::HireSailors{1, 2})};
    std::vector<RunnerScriptLine> lines{kept};
    std::string why;
    const size_t textLines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!ParseRunnerScript(text, kLastDay, lines, why)) {
        if (lines.size() != 1 || !Same(lines[0], kept)) std::abort();
        if (why.rfind("Line ", 0) != 0) std::abort();
        const size_t number = std::strtoul(why.c_str() + 5, nullptr, 10);
        if (number < 1 || number > textLines) std::abort();
        return 0;
    }
    if (!why.empty() || lines.size() - 1 > textLines || !Same(lines[0], kept)) std::abort();
    lines.erase(lines.begin());
    for (const RunnerScriptLine& l : lines)
        if (l.day > kLastDay || l.slot < 0 || l.slot >= kSlotCount || l.cmd.id < 0 || l.cmd.id > kLastSessionMessage)
            std::abort();
    // Written out one line after another, the lines read back the same.
    std::string again;
    for (const RunnerScriptLine& l : lines) again += Written(l) + "\n";
    std::vector<RunnerScriptLine> reread;
    if (!ParseRunnerScript(again, kLastDay, reread, why) || reread.size() != lines.size()) std::abort();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!Same(lines[i], reread[i])) std::abort();
    return 0;
}
