/*
 * Reads data files through a replaceable reader, falling back to the disk when none is installed.
 */
#include "platform/base/DataFiles.h"

#include "platform/base/FilePath.h"

#include <mutex>

namespace velmora {

namespace {
std::mutex g_mutex;
DataFileReader g_reader;
} // namespace

bool ReadDataFile(std::string_view path, std::vector<uint8_t>& out) {
    // The reader is copied under the lock and called outside it, so a slow read holds up nobody
    // and a reader may itself call these functions without deadlock.
    DataFileReader reader;
    {
        std::lock_guard lock(g_mutex);
        reader = g_reader;
    }
    out.clear();
    bool ok = reader ? reader(path, out) : ReadWholeFile(path, out);
    // Removes whatever a failed read left behind.
    if (!ok) out.clear();
    return ok;
}

DataFileReader SetDataFileReader(DataFileReader reader) {
    std::lock_guard lock(g_mutex);
    std::swap(g_reader, reader);
    return reader;
}

} // namespace velmora
