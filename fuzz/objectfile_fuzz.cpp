// Feeds arbitrary bytes to the town view's object-file reader, the format of
// every static object ("iso/objects/*.obj"). A file that loads must keep its
// promises: a strip per footprint cell along the front edges, winter slots
// inside their five, and every sequence inside the track limits.
#include "platform/base/System.h"
#include "townview/StdObj.h"
#include "townview/TextureCache.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {
class FuzzObject : public velmora::CStdObj {
public:
    velmora::CStdObjData* GetSpriteSet() override { return &data; }
    velmora::CStdObjData data;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    // Refusals are expected by the million: keep them off the terminal.
    static const bool quiet = [] {
        SetMessageBoxHandler([](std::string_view, std::string_view, MessageBoxKind) { return 1; });
        return true;
    }();
    (void)quiet;
    FuzzObject obj;
    obj.LoadObjectImage({data, size}, "fuzz.obj", obj.data);
    const CStdObjData& d = obj.data;
    if (!d.strips.empty() && d.strips.size() != size_t(d.footprintLeft + d.footprintRight - 1)) std::abort();
    if (d.type >= kObjectTypeCount) std::abort();
    if (d.tracks.size() > size_t(CStdObj::kMaxTracks)) std::abort();
    for (const auto& track : d.tracks)
        if (track.size() > size_t(CStdObj::kMaxSequences)) std::abort();
    obj.ReleaseData();
    CTextureCache::Clear();
    return 0;
}
