#pragma once
// The siege's machines and the town gate's leaves: the trebuchet (rolling,
// throwing, collapsing), the battering ram (rolling, striking) and a gate
// leaf for the four gateway directions (swinging shut and open, breaking),
// written into the town view's creature folder.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the files and appends their names, each ending with a zero byte,
// to the creature folder's list.
bool WriteSiegeFigures(DataGenContext& ctx, std::string& list);

} // namespace datagen
