#pragma once
// The front end's script values that hold several numbers or words in one
// text, separated by "|" ("0|1000|1000|1000"), and the colours written as
// hexadecimal digits inside a text.

#include <cstdint>
#include <string_view>

namespace velmora {

// Field n, counted from 1, of a "|"-separated text; n below 2 gives the
// first, a field past the last gives an empty text. The last field runs to
// the end of the text.
std::string_view GetListField(std::string_view text, int n);

// The leading decimal number of field n (blanks and a sign allowed), 0 for
// an empty or non-numeric field; a number too large for an int stops at
// the int's limit rather than wrapping.
int GetListFieldInt(std::string_view text, int n);

// The text read as hexadecimal, one character at a time: every character
// shifts the value by one digit and adds its own value, or 0 when it is no
// hexadecimal digit. Wraps at 32 bits like the game's colour values do.
uint32_t ParseHex(std::string_view text);

} // namespace velmora
