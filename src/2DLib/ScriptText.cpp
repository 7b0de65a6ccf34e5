/*
 * Cuts script values down by position: both functions look for blanks and tabs only, and a value
 * holding nothing else gives an empty string.
 */
#include "2DLib/ScriptText.h"

#include "common/Cp1252.h"

namespace velmora {

std::string FirstWord(const std::string& value) {
    size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    if (value[begin] == '"') {
        size_t end = value.find('"', begin + 1);
        // An unclosed quote takes the rest of the value. For "a b" c, begin is 0 and end is 4,
        // which leaves the three characters between the quotes.
        return value.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
    }
    size_t end = value.find_first_of(" \t", begin);
    return value.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string LowerTrimmed(std::string value) {
    size_t b = value.find_first_not_of(" \t");
    size_t e = value.find_last_not_of(" \t");
    value = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
    for (char& c : value) c = Cp1252ToLower(c);
    return value;
}

} // namespace velmora
