#pragma once
// Reading a file of the data set. The game's data may lie loose in the
// working folder or packed in archives; the simulation and the loaders read
// through this one call and do not care which. The default reads from disk
// through the file-name resolver; the archive layer installs a reader that
// also looks into the packs.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace velmora {

using DataFileReader = std::function<bool(std::string_view path, std::vector<uint8_t>& out)>;

// Reads a whole data file; false (and `out` empty) when it cannot be read.
bool ReadDataFile(std::string_view path, std::vector<uint8_t>& out);
// Installs a reader (empty restores the disk-only one); returns the previous.
DataFileReader SetDataFileReader(DataFileReader reader);

} // namespace velmora
