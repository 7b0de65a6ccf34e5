#pragma once
// The data archives of the running game: "vqarch0_spa.cpr", "vqarch1_spa.cpr",
// ... opened into one container at start-up. While it is open every reader of
// data files (ReadDataFile, archive streams, file searches, the graphics
// library's texture loads) looks into the archives first and then into the
// working folder; without archives the game runs from loose files.

#include <cstdint>
#include <string>

namespace velmora {

struct ArcContainer;

// The current container, or none.
ArcContainer* GetDataArchive();

// Appends the numbered archives of `pattern` (one integer placeholder) until
// the first that is missing or refused; keeps the container when archive 0
// was appended, else releases it. Returns the number of archives appended.
int OpenDataArchiveContainer(const char* pattern);
// Releases the current container.
void CloseDataArchiveContainer();

// The file name of archive n of a pattern ("vqarch%d_spa.cpr"); only one
// integer placeholder is honoured, anything else is taken literally.
std::string FormatArchiveName(const char* pattern, int n);

} // namespace velmora
