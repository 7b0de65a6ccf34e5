#pragma once
// Two small tools the letter bodies and the chronicle are written with: a
// piece formatted from a letter format, and pieces joined in order.

#include "sidemenus/LetterText.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora::letterlines {

inline std::string F(std::string_view format, std::initializer_list<LetterArg> args) {
    return FormatLetterText(format, args);
}

template <class... Parts> std::string Cat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

} // namespace velmora::letterlines
