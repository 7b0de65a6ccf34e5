#pragma once
// The sheet of picture 16001 of the parchments' list: the right shadow of
// the dialogs as frame 0, and in frames 1..38 the tiles of the town hall's
// notice board that the list takes from it.
#include "Image.h"

#include <string>
#include <vector>

namespace datagen {

// The sheet with `shadow` at its top-left; `frames` receives its frames.
Image NoticeBoardSheet(const Image& shadow, std::vector<std::string>& frames);

} // namespace datagen
