#pragma once
// The flying things of sieges and harbour battles: arrows, bolts, musket
// balls and stones, the splinters of broken engines and ships, and the
// cannon ball, written into the town view's creature folder.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the files and appends their names, each ending with a zero byte,
// to the creature folder's list.
bool WriteShotFigures(DataGenContext& ctx, std::string& list);

} // namespace datagen
