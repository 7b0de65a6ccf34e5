#pragma once
// Which points of the expedition map a merchant has seen or visited, and which
// far regions he has discovered. Every merchant carries one; a shared record
// holds the union for the guild's view.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <span>
#include <vector>

namespace velmora {

class CExpeditionTable;
class CForeignPlace;
class CWorld;

class CDiscoveryRecord {
public:
    static constexpr size_t kSaveSize = 100;
    static constexpr uint32_t kVersionVisited = 116;
    // The records have room for this many map points.
    static constexpr int kMaxPoints = 12 * 32;

    CDiscoveryRecord() { Clear(); }

    void Clear();
    // Saved as regions, seen, visited (100 bytes); saves up to version 115
    // hold no visited bits (52 bytes).
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U32(regions);
        for (uint32_t& v : seen) ar.U32(v);
        if (ar.version >= kVersionVisited)
            for (uint32_t& v : visited) ar.U32(v);
    }
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // On failure the record is left as it was.
    bool Load(ByteReader& r, uint32_t version);

    void Merge(const CDiscoveryRecord& other);
    void AddRegionBit(int n);
    // A far region discovered: the bit, and the guild window draws its
    // discovery chart again.
    void AddRegion(int n);

    bool IsSeen(int point) const { return TestBit(seen, point); }
    bool IsVisited(int point) const { return TestBit(visited, point); }
    void MarkSeen(int point, bool alsoVisited);
    // None of the near coasts' points 0..99 seen: the chart shows only the
    // southern seas, enlarged.
    bool ShowsZoomed() const { return seen[0] == 0 && seen[1] == 0 && seen[2] == 0 && (seen[3] & 0xF) == 0; }

    // ORs into this record the records of every merchant who belongs to at
    // least one guild.
    void MergeGuildMembers(const CWorld& world);
    // A destination for a computer merchant's expedition: with `toPlace` a
    // discovered foreign port (failing that the first port in use), searched
    // from place r % 15; else a point of the southern seas not seen yet,
    // searched from 100 + r % (count - 100). (-1, -1) when there is none.
    void PickTarget(const CExpeditionTable& map, std::span<const CForeignPlace> places, uint32_t now, int32_t* x,
                    int32_t* y, bool toPlace, uint8_t r) const;
    // The chart picture: 400 x 150 bytes, a soft disk for every seen point
    // on a fog of 200; gives whether the view is the enlarged one, and the
    // far regions discovered.
    static constexpr int kPictureWidth = 400;
    static constexpr int kPictureHeight = 150;
    static constexpr uint8_t kFog = 200;
    bool RenderMap(const CExpeditionTable& map, std::vector<uint8_t>& pixels, uint32_t* outRegions) const;

    bool operator==(const CDiscoveryRecord&) const = default;

    std::array<uint32_t, 12> seen{};
    std::array<uint32_t, 12> visited{};
    uint32_t regions = 0;

private:
    static bool TestBit(const std::array<uint32_t, 12>& a, int i) {
        return i >= 0 && i < kMaxPoints && ((a[i >> 5] >> (i & 31)) & 1u);
    }
};

// The expedition map's side of discovery. Marks the map point nearest to
// (x, y) as seen, and as visited when asked; gives whether that point belongs
// to the first group (the coasts of the New World). Nothing on an empty map.
bool MarkNearestPoint(CDiscoveryRecord& record, const CExpeditionTable& map, int x, int y, bool visited);

} // namespace velmora
