#pragma once
// The sea chart's own keys of section "Navmap0" of "scripts/scrollmaps.ini"
// (its pictures, sound distances and the selection marker's bobbing), which
// the navigation data's generator writes into its section.

#include <string>
#include <vector>

namespace datagen {

std::string NavMapSectionKeys();

// The fast-forward screen's pictures in the chart's texture list (its town
// markers and date box), which the chart's list names with its own.
std::vector<int> FastForwardChartTextureIds();
std::string FastForwardChartTextureSections();

// The mission map's piece, which letters cut from the chart, in the chart's
// texture list.
std::vector<int> MapPieceTextureIds();
std::string MapPieceTextureSections();

} // namespace datagen
