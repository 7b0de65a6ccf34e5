#pragma once
// The world of a new game, built by commands: the host turns the map setup
// into a fixed series of them, and every machine builds the same world from
// the same numbers. The handlers draw no random numbers of their own.

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CGameState;

// The four random words of a merchant-making command: r0 = a3.lo,
// r1 = a3.hi, r2 = a4.lo, r3 = a4.hi.
using MerchantDraws = std::array<uint32_t, 4>;
MerchantDraws DrawsOf(int32_t a3, int32_t a4);

// The running values from which the town merchants take their traits and
// their ships' towns; each merchant moves them on for the next.
struct MerchantSeeds {
    uint32_t p = 0;
    uint32_t q = 0;
};

// A town's own computer merchant: his person and names (a family name not
// marked in `familyUsed`, which he then marks), his home office with
// `cash`, four ships of which the first `largeShips` are large where the
// harbour takes them, his event and his first day. Gives his index, or
// 0xFFFF when the world can hold no more merchants.
uint16_t CreateTownMerchant(CGameState& state, uint8_t town, MerchantSeeds& seeds, const MerchantDraws& r,
                            uint16_t largeShips, int32_t cash, std::vector<uint8_t>& familyUsed);

// The length byte of the sea route between the approach points of two
// town-table entries.
uint8_t SeaDistanceBetweenEntries(const CGameState& state, uint8_t entryA, uint8_t entryB);
// Loads the sea chart when it is not loaded, lays the routes between the
// towns in play (always with `relay`, else only when towns came into play)
// and fills the world's distance matrix from them.
void RebuildSeaDistances(CGameState& state, bool relay);

// The land route open from the start: the towns of table entries 12 and 14
// each get a barn and their land route.
void OpenInitialLandRoute(CGameState& state);

} // namespace velmora
