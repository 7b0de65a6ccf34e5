// Reading object files: the town view reads every template at the start of
// a game, and a busy building carries dozens of animation sequences. Without
// a graphics library bound the textures are not loaded, so this measures
// the reader alone.
#include "townview/ObjectFile.h"
#include "townview/StdObj.h"

#include <benchmark/benchmark.h>

namespace {

class BenchObject : public velmora::CStdObj {
public:
    velmora::CStdObjData* GetSpriteSet() override { return &data; }
    velmora::CStdObjData data;
};

// A 3 x 3 building with a shadow, a site and four tracks of ten sequences.
std::vector<uint8_t> Workshop() {
    using namespace velmora;
    ObjectFileSpec s;
    s.index = 1;
    s.type = 90;
    s.image = {0, 0, 102, 90};
    s.footprintLeft = s.footprintRight = 3;
    s.headerValues = {1, 0, 0};
    for (uint16_t i = 0; i < 5; ++i) s.strips.push_back({uint16_t(i * 17), 0, 17, 90});
    s.texture = "iso/objects/tex/workshop.png";
    s.chunks.push_back({kChunkShadow, {{}, -10, 4, {{0, 90, 80, 30}}, "", 0}});
    s.chunks.push_back({kChunkSite, {{10, 20, 30, 40}, 0, 0, {{0, 120, 102, 40}}, "", 0}});
    for (int track = 0; track < 4; ++track)
        for (int seq = 0; seq < 10; ++seq) {
            std::vector<SpriteFrame> frames;
            for (uint16_t f = 0; f < 8; ++f) frames.push_back({uint16_t(f * 12), uint16_t(160 + seq * 10), 12, 10});
            s.chunks.push_back({kChunkFirstTrack + track, {{100, 0, 0, 4, 500, 0, 0, 1, 0}, 20, -30, frames, "", 0}});
        }
    return WriteObjectFile(s);
}

void BM_ReadWorkshopFile(benchmark::State& state) {
    const auto image = Workshop();
    for (auto _ : state) {
        BenchObject obj;
        benchmark::DoNotOptimize(obj.LoadObjectImage(image, "workshop.obj", obj.data));
        benchmark::DoNotOptimize(obj.data.tracks.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(image.size()));
}
BENCHMARK(BM_ReadWorkshopFile);

} // namespace
