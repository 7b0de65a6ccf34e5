#pragma once
// Where the engine's readers look for a file that is not on disk. The game
// reads loose files from the working folder first and then from the packed
// data archives; the archive layer installs its reader here once it has
// opened the archives. Until then (and in tests) only the disk is searched.

#include <string>
#include <string_view>

namespace velmora {

class IArchiveReader {
public:
    virtual ~IArchiveReader() = default;
    // Reads the whole file `name` ("\\" or "/" separated, any case) from the
    // archives; false when no archive holds it.
    virtual bool ReadFile(std::string_view name, std::string& out) = 0;
};

// The reader in use; never null (a reader that finds nothing by default).
IArchiveReader& GetArchiveReader();
// Installs a reader (not owned); null restores the default.
void SetArchiveReader(IArchiveReader* reader);

// Reads a data file the way every engine reader does: from disk through the
// file-name resolver, else from the archives with the "./" and ".\\"
// prefixes removed.
bool ReadDataFile(std::string_view name, std::string& out);

} // namespace velmora
