#pragma once
// The town view's warning sign over a workshop that lacks raw materials,
// written into the creature folder with the other figures.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the sign's file and picture and appends its name, ending with a
// zero byte, to the creature folder's list.
bool WriteWarningSign(DataGenContext& ctx, std::string& list);

} // namespace datagen
