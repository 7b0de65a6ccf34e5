#pragma once
// The figure files of a siege's soldiers (swordsmen, archers, crossbowmen,
// musketeers of both sides, the ladder carriers, the prince on horseback
// and his squire), written into the town view's creature folder with the
// other figures.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the files and appends their names, each ending with a zero byte,
// to the creature folder's list.
bool WriteSoldierFigures(DataGenContext& ctx, std::string& list);

} // namespace datagen
