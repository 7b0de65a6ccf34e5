#pragma once
// The animals of the town view: dogs, pigs and hens in the streets, deer and
// boar outside the walls, the plague rat, gulls over the town and fish in the
// harbour, written into the creature folder with the other figures.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the files and appends their names, each ending with a zero byte,
// to the creature folder's list.
bool WriteAnimalFigures(DataGenContext& ctx, std::string& list);

} // namespace datagen
