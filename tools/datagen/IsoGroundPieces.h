#pragma once
// The ground pieces that fit themselves to their neighbours: the street
// pieces (one for each set of joined neighbours, in cobbles and in packed
// earth), the edges of the land against the beach and of the beach against
// the sea, and the jetties. The object generator paints them; the town maps
// pick them by the same names and masks.
//
// A tile's four edges face its diagonal neighbours; its four corners touch
// the tiles straight above, right, below and left of it:
//   edge 0 up-right, 1 down-right, 2 down-left, 3 up-left (directions 32,
//   96, 160, 224); corner k lies between edge k and edge k + 1: 0 right,
//   1 down, 2 left, 3 up.

#include <cstdint>
#include <string>

namespace datagen {

// The object types of these pieces (the view's ground types).
inline constexpr uint8_t kTypeStreetPiece = 23;
inline constexpr uint8_t kTypeJetty = 24;
// The road before a town's walls, which the town view's walkers take for
// a street and a besieging army for its engines' lane.
inline constexpr uint8_t kTypeApproach = 24;
inline constexpr uint8_t kTypeEdgePiece = 40;

// A street piece's neighbour mask: bit k set when the neighbour across edge
// k is no street (the piece ends there). Its key is the mask with the
// material above it.
enum class Paving : uint8_t { Cobbles = 0, Earth = 1 };
inline uint8_t StreetKey(Paving paving, uint8_t mask) { return uint8_t(mask & 0x0F) | uint8_t(uint8_t(paving) << 4); }
inline std::string StreetPieceName(Paving paving, uint8_t mask) {
    return std::string(paving == Paving::Cobbles ? "street_cobbles_" : "street_earth_") + std::to_string(mask & 0x0F);
}

// The road before the walls, in packed earth, joined as a street is.
inline std::string ApproachPieceName(uint8_t mask) { return "approach_earth_" + std::to_string(mask & 0x0F); }

// An edge piece's mask: bit k (0..3) the far ground lies across edge k, bit
// 4 + k it lies at corner k. A corner counts only where neither edge beside
// it is far (the edges' strips already reach into it).
inline uint8_t ReduceEdgeMask(uint8_t mask) {
    uint8_t out = mask & 0x0F;
    for (int k = 0; k < 4; ++k)
        if ((mask >> (4 + k) & 1) && !(mask >> k & 1) && !(mask >> ((k + 1) % 4) & 1)) out |= uint8_t(1 << (4 + k));
    return out;
}
// Land running into sand ("shore") and sand running into the sea ("surf").
enum class Edge : uint8_t { Shore, Surf };
inline std::string EdgePieceName(Edge edge, uint8_t mask) {
    static const char* const kHex = "0123456789abcdef";
    return std::string(edge == Edge::Shore ? "shore_" : "surf_") + kHex[mask >> 4] + kHex[mask & 0x0F];
}

// A jetty runs from the shore out to the up-right or the down-right, two
// planked tiles and a head.
enum class JettyRun : uint8_t { UpRight, DownRight };
inline std::string JettyPieceName(JettyRun run, bool head) {
    return std::string(run == JettyRun::UpRight ? "jetty_ur" : "jetty_dr") + (head ? "_head" : "");
}
inline constexpr int kJettyLength = 3;

} // namespace datagen
