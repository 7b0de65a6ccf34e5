// Feeds arbitrary bytes to the creature-file reader, the format of every
// figure class ("iso/creatures/*.lcr"). Textures come from a table, so no
// graphics are needed. A file that loads must keep its promises: a power of
// two of directions, every frame list within 256 frames, every foot part
// inside its frame's part list and the largest part count the real largest.
#include "townview/CreatureVars.h"
#include "platform/base/System.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    // Refusals are expected by the million: keep them off the terminal.
    static const bool quiet = [] {
        SetMessageBoxHandler([](std::string_view, std::string_view, MessageBoxKind) { return 1; });
        return true;
    }();
    (void)quiet;
    static const CreatureTextureSource textures{[](const std::string&, uint32_t, uint32_t) { return 1; },
                                                [](int) {}};
    CCreatureVars vars;
    ICreatureFileReader reader;
    vars.Load({data, size}, "fuzz.lcr", 0, reader, textures);
    const uint32_t n = vars.directionCount;
    if (n && ((n & (n - 1)) != 0 || n > CCreatureVars::kMaxDirections || vars.frames.size() != n)) std::abort();
    uint32_t largest = 0;
    for (size_t d = 0; d < vars.frames.size(); ++d) {
        if (vars.frames[d].size() > CCreatureVars::kMaxFrames) std::abort();
        if (!vars.parts.empty())
            for (const CreaturePartList& list : vars.parts[d]) {
                if (!list.parts.empty() && list.foot >= list.parts.size()) std::abort();
                if (list.parts.size() > largest) largest = uint32_t(list.parts.size());
            }
    }
    if (largest != vars.largestPartCount) std::abort();
    if (vars.frameDuration == 0) std::abort();
    std::vector<uint32_t> words;
    ReadLcrClassChunk(std::span<const uint8_t>(data, size), words);
    ReleaseTextureCache();
    return 0;
}
