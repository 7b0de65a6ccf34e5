#pragma once
// The tutorial's chapters and the campaigns as the chapter and campaign
// screens list them: the sections of "scripts/missions_spa.ini" that describe
// them, with their pictures (texture list 41000) and the screens' board
// ("scripts/options.ini", picture 47).

#include <string>

namespace datagen {

class DataGenContext;

// Writes the pictures and adds the board to the options script; the text
// for the missions script, or empty when a picture could not be written.
std::string ChapterSections(DataGenContext& ctx);

} // namespace datagen
