// Feeds arbitrary bytes to the data-archive index check. Archives come from
// the player's disk; a damaged one must be refused, never read out of bounds.
// An image that passes must open as a file and every entry must read back.
#include "platform/archive/Archive.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!velmora::ValidatePackImage(data, size)) return 0;
    static const std::string path = "/tmp/velmora_archive_fuzz_" + std::to_string(getpid()) + ".cpr";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    velmora::ArcContainer* c = velmora::arc_CreateContainerEx("fuzz", 1);
    if (!velmora::arc_AppendArchive(c, path.c_str())) std::abort();
    velmora::ArcEnum* e = velmora::arc_GetFirstFileStart(c);
    for (const char* name = velmora::arc_GetNextFileName(e); *name; name = velmora::arc_GetNextFileName(e)) {
        std::vector<uint8_t> bytes;
        if (!velmora::arc_ReadEntry(c, name, bytes)) std::abort();
    }
    velmora::arc_GetFileNameEnd(e);
    velmora::arc_ReleaseContainer(c);
    return 0;
}
