#pragma once
// The small wooden plaques of the side menus' button rows: a sheet with one
// column per mark and four looks a column (neutral, hover, pressed a pixel
// lower, disabled in grey), and the script sections that make buttons of
// them.

#include "Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

using PlaqueMark = void (*)(Image& img, float cx, float cy);
inline constexpr int kPlaqueLooks = 4;

// `seed` + the mark's number grains each column's wood.
Image PlaqueSheet(int width, int height, const std::vector<PlaqueMark>& marks, uint32_t seed);
// The sheet's frames, mark by mark and look by look, for its texture section.
std::vector<std::string> PlaqueFrames(int width, int height, int marks);
// The four looks of plaque `mark` of the sheet `texture` as picture sections
// anim .. anim + 3, and a button section showing them.
std::string PlaqueLooks(int anim, int texture, int mark, int width, int height, const std::string& script, int timer);
std::string PlaqueButtonSection(int section, int anim, int width, int height, const std::string& script);

} // namespace datagen
