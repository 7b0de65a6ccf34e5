#pragma once
// The harbour ships' figure files and the pennant on their masts, written
// into the town view's creature folder with the other figures.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the files and appends their names, each ending with a zero byte,
// to the creature folder's list.
bool WriteShipFigures(DataGenContext& ctx, std::string& list);

} // namespace datagen
