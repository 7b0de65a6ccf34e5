#pragma once
// printf-style formatting into a std::string, for the windows' sentences
// whose formats carry the game's own text (CP1252 bytes pass untouched).

#include <string>

namespace velmora {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace velmora
