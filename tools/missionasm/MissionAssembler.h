#pragma once
// The mission assembler: a readable mission source into the image the
// mission library loads.
//
// One statement a line: an opcode's name (world/MissionImage.cpp names them;
// "opNNN" names any opcode by number) and its operands, separated by blanks.
// `var a b c` declares variables in order; `name:` on a line of its own
// labels the next statement; `;` starts a comment. Operands: a variable's
// name, a whole number (a literal or an immediate), a label (a jump
// target), or a text in double quotes (UTF-8 in the source, CP1252 in the
// image; \" \\ \{ and \n escape; "{name}" in a text is the byte of the
// variable `name` and "{n}" the byte n, for a letter's placeholders). A statement whose operands end in a list of
// variables (idle_ship_elsewhere) takes their count from the source, and
// one whose last operand is a group of texts takes every text given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::missionasm {

struct Assembled {
    bool ok = false;
    std::vector<uint8_t> image;
    // The first fault and its line (1-based).
    std::string error;
    int line = 0;
};

Assembled Assemble(std::string_view source);

} // namespace velmora::missionasm
