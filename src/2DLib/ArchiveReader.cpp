/*
 * Reads a data file from disk first and turns to the installed archive reader only when that
 * fails. A reader that finds nothing stands in whenever none is installed, so callers need no null
 * test.
 */
#include "2DLib/ArchiveReader.h"

#include "platform/base/FilePath.h"

namespace velmora {

namespace {
class CNoArchive final : public IArchiveReader {
public:
    bool ReadFile(std::string_view, std::string&) override { return false; }
};

CNoArchive s_noArchive;
IArchiveReader* s_reader = &s_noArchive;

// Archive entry names carry no "./" or ".\\" anywhere in them.
std::string StripDotPrefixes(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        // A dot counts only at the start of a path part: "./maps/./a.txt" becomes "maps/a.txt",
        // while "../a.txt" keeps both dots.
        if (name[i] == '.' && i + 1 < name.size() && (name[i + 1] == '/' || name[i + 1] == '\\') &&
            (i == 0 || name[i - 1] == '/' || name[i - 1] == '\\')) {
            i += 2;
            continue;
        }
        out += name[i++];
    }
    return out;
}
} // namespace

IArchiveReader& GetArchiveReader() { return *s_reader; }

void SetArchiveReader(IArchiveReader* reader) { s_reader = reader ? reader : &s_noArchive; }

bool ReadDataFile(std::string_view name, std::string& out) {
    out.clear();
    if (name.empty()) return false;
    if (ReadWholeFile(name, out)) return true;
    out.clear();
    return s_reader->ReadFile(StripDotPrefixes(name), out);
}

} // namespace velmora
