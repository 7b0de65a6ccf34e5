/*
 * Turns script text into checked, typed command records. The file reader loads everything into one
 * string and hands it to the parser, which cuts it into lines, each line into fields, and
 * range-checks the seven numbers before narrowing them to 32 bits. Records gather in a local list
 * that reaches the caller only after the last line has passed.
 */
#include "session/RunnerScript.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velmora {

namespace {

// '\r' counts as a blank, so a script with CRLF line ends parses like one with LF.
constexpr std::string_view kBlanks = " \t\r";
// A field's value stops growing here: past 32 bits either way, and far
// from overflowing while digits follow.
constexpr int64_t kBeyondWide = int64_t{1} << 40;

// "-12", "+7", "0042": an optional sign and at least one digit.
bool ReadScriptNumber(std::string_view field, int64_t& out) {
    // front() needs a non-empty field; the parser's fields hold at least one character.
    const bool negative = field.front() == '-';
    if (field.front() == '-' || field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return false;
    int64_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        // Thirteen nines stop at 2^40, which the caller's 32-bit check then refuses.
        v = std::min(v * 10 + (c - '0'), kBeyondWide);
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

bool ParseRunnerScript(std::string_view text, uint32_t lastDay, std::vector<RunnerScriptLine>& lines, std::string& why) {
    std::vector<RunnerScriptLine> read;
    int number = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number matches a text
        // editor's.
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, line.find('#'));
        const std::string where = "Line " + std::to_string(number) + " of the script ";

        int64_t v[7];
        int n = 0;
        bool numbers = true;
        for (size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos && numbers;
             at = line.find_first_not_of(kBlanks, at)) {
            const size_t stop = std::min(line.find_first_of(kBlanks, at), line.size());
            // The n < 7 test comes first: an eighth field ends the loop with n at 8 and never
            // writes past v.
            numbers = n < 7 && ReadScriptNumber(line.substr(at, stop - at), v[n]);
            ++n;
            at = stop;
        }
        if (n == 0) continue;
        if (!numbers || n != 7) {
            why = where + "is not \"DAY SLOT ID A1 A2 A3 A4\".";
            return false;
        }
        // Must precede the casts below, which would silently wrap a larger value into another
        // number.
        for (int i = 0; i < 7; ++i)
            if (v[i] < INT32_MIN || v[i] > INT32_MAX) {
                why = where + "holds a number beyond 32 bits.";
                return false;
            }
        if (v[0] < 0 || v[0] > int64_t{lastDay}) {
            why = where + "names day " + std::to_string(v[0]) + "; days run from 0 to " + std::to_string(lastDay) + ".";
            return false;
        }
        if (v[1] < 0 || v[1] >= kSlotCount) {
            why = where + "names slot " + std::to_string(v[1]) + "; slots run from 0 to " + std::to_string(kSlotCount - 1) +
                  ".";
            return false;
        }
        if (v[2] < 0 || v[2] > kLastSessionMessage) {
            why = where + "names command " + std::to_string(v[2]) + ", which the game does not know.";
            return false;
        }
        read.push_back({static_cast<uint32_t>(v[0]), static_cast<int32_t>(v[1]),
                        CGameCommand(static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]),
                                     static_cast<int32_t>(v[5]), static_cast<int32_t>(v[6]))});
    }
    // Appends, so lines already in the caller's list stay ahead of these.
    lines.insert(lines.end(), read.begin(), read.end());
    return true;
}

bool ReadRunnerScript(const std::string& path, uint32_t lastDay, std::vector<RunnerScriptLine>& lines, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "The script " + path + " cannot be read.";
        return false;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return ParseRunnerScript(text, lastDay, lines, why);
}

} // namespace velmora
