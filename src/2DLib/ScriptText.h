#pragma once
// Reading the values of the screens' INI scripts: a file-name value is its
// first word, and a keyword value is matched trimmed and in lower case.

#include <string>

namespace velmora {

// The first word of a value; double quotes may hold blanks.
std::string FirstWord(const std::string& value);
// The value without surrounding blanks and tabs, CP1252 letters lowered.
std::string LowerTrimmed(std::string value);

} // namespace velmora
