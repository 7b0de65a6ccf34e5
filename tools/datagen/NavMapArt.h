#pragma once
// The sea chart's own keys of section "Navmap0" of "scripts/scrollmaps.ini"
// (its pictures, sound distances and the selection marker's bobbing), which
// the navigation data's generator writes into its section.

#include <string>

namespace datagen {

std::string NavMapSectionKeys();

} // namespace datagen
