#pragma once
// Writing a town figure's file: its sheets keyed as the town view draws
// them, the file itself, and its name added to the figures' list.

#include "DataGen.h"
#include "Image.h"
#include "LcrWriter.h"

#include <string>

namespace datagen {

// Keys `sheet` and, when given, `shadows` into the file's texture names,
// writes the file as `folder` + `name` and appends `name` to the
// null-separated `list`. False when a file could not be written.
bool WriteKeyedFigure(DataGenContext& ctx, const std::string& folder, const std::string& name, LcrFile& file,
                      const Image& sheet, const Image* shadows, std::string& list);

} // namespace datagen
