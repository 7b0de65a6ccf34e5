#pragma once
// A reader that refuses its input tells a caller who asked why, and answers
// false so that it can return the refusal in one statement.

#include <string>
#include <utility>

namespace velmora {

inline bool Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

} // namespace velmora
