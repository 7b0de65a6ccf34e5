#pragma once
// The building windows' kept pictures, in tests/fixtures/buildings.
#include "kit/GoldenGrab.h"

namespace velmora::test {

inline void ExpectLikeGolden(const GoldenPicture& grab, const std::string& name, int shade = 24, int allowed = 200) {
    ExpectLikeGoldenIn("buildings", grab, name, shade, allowed);
}

} // namespace velmora::test
