#include "world/HarbourCut.h"

namespace velmora {

// TODO: read the offsets from the header of the town's battle-harbour cut (its map number | 0x80).
void HarbourCutOffsets(const CWorld&, uint8_t, int32_t&, int32_t&) {}

} // namespace velmora
