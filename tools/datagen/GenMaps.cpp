// "maps/Standard24.gmf": the standard map of a new game: the first 24 town
// sites with a distribution of trades drawn once, from a fixed seed, by the
// game's own random distribution (so the quotas of the town types hold).
// The draw reads each site's trade type, not the town table's region: the
// standard towns all lie in the three western regions, and drawn by region
// the world would have no full grain farm and only two reduced ones, far
// too little bread for its people.
#include "DataGen.h"
#include "TownSites.h"

#include "session/Compressor.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/Random.h"

namespace {

constexpr int kStandardTowns = 24;
constexpr uint32_t kStandardSeed = 1345;

bool GenerateMaps(datagen::DataGenContext& ctx) {
    velmora::CMapSetup map;
    velmora::CGameState state;
    state.rand.Seed(kStandardSeed);
    map.GenerateRandom(state, kStandardTowns, [](uint8_t entry) { return datagen::kTownSites[entry % 40].tradeType; });
    velmora::CCompressor compressor;
    return ctx.WriteBinary("maps/Standard24.gmf", compressor.Compress(map.SaveRaw()));
}

} // namespace

VELMORA_DATAGEN("map setups", 40, GenerateMaps);
