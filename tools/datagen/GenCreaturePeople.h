#pragma once
// The figure files of the town's people (citizens, children, beggars, the
// official, the crier and the juggler), written into the town view's
// creature folder with the other figures.

#include <string>

namespace datagen {

class DataGenContext;

// Writes the files and appends their names, each ending with a zero byte,
// to the creature folder's list.
bool WritePeopleFigures(DataGenContext& ctx, std::string& list);

} // namespace datagen
