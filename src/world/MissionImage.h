#pragma once
// A mission script's image as the library keeps it: two bytes the game does
// not read, the number of variables, a table of statement offsets, then the
// statements (an opcode byte and its operands) and the texts they name.
//
// The image comes from a data file, so it is checked whole before any
// mission runs it: every statement of the table lies inside the image with
// all its operands, names only declared variables, jumps only to statements
// of the table and refers only to texts that end inside the image. The
// interpreter checks what a statement computes at run time (indirect
// variables, a jump's target, a count of variables) once more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace mission {

// Fields of a mission event's parameters, by record offset.
inline constexpr size_t kEventScript = 8;     // u32 script handle
inline constexpr size_t kEventVariables = 12; // u32 token: non-zero while variables exist
inline constexpr size_t kEventNumber = 16;    // u16 mission number
inline constexpr size_t kEventVarCount = 18;  // u16 variable count
inline constexpr size_t kEventStatement = 20; // u16 next statement

// Image layout.
inline constexpr size_t kImageVarCount = 2;
inline constexpr size_t kImageTable = 4;

// Operand kinds of a statement's layout string, one character each:
//   'v' a variable byte, 'l' a literal byte, 'i' a signed 32-bit immediate,
//   's' a 16-bit statement number, 't' a 32-bit text reference,
//   'n' a literal count of the variable bytes that end the statement,
//   'x' a 32-bit reference to the first of several texts laid end to end.
struct OpcodeInfo {
    std::string_view name; // empty for an opcode without meaning
    std::string_view layout;
};

// Opcodes with a role of their own in the interpreter.
inline constexpr uint8_t kOpWaitUntil = 0;
inline constexpr uint8_t kOpSet = 10;
inline constexpr uint8_t kOpWaitTicks = 253;
inline constexpr uint8_t kOpRestartAfterDays = 254;
inline constexpr uint8_t kOpEnd = 255;

const OpcodeInfo& Opcode(uint8_t op);
// The opcode of a name; -1 for none. "opNNN" names any opcode by number.
int FindOpcode(std::string_view name);
// Whether an opcode has a meaning (the others end a mission).
bool IsMeaningful(uint8_t op);

// Reads of the image; the caller checks the bounds.
inline uint16_t ImageU16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline uint32_t ImageU32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The number of statements: the entries of the table before the first
// statement begins (the table ends where the lowest offset it holds
// points). 0 for an image too short for one entry.
uint32_t StatementCount(const std::vector<uint8_t>& image);
// The number of operand bytes of the statement at `at` (opcode excluded);
// -1 when the statement does not fit in the image.
int OperandBytes(const std::vector<uint8_t>& image, size_t at);
// Whether a text reference names a NUL-terminated text inside the image.
bool IsTextInside(const std::vector<uint8_t>& image, uint32_t ref);

// Checks a whole image; false with the reason in `why` for a damaged one.
bool ValidateImage(const std::vector<uint8_t>& image, std::string* why);

} // namespace mission

} // namespace velmora
