// The generated town table must describe forty usable sites.
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace velmora;

namespace {
constexpr int kSymbolSize = 22;

bool Inside(int x, int y, const TownTableEntry& e) {
    return x > e.symbolX && x < e.symbolX + kSymbolSize && y > e.symbolY && y < e.symbolY + kSymbolSize;
}
struct Box {
    int left, top, right, bottom;
    bool Meets(const Box& o) const {
        return std::min(right, o.right) > std::max(left, o.left) && std::min(bottom, o.bottom) > std::max(top, o.top);
    }
};

// The town names as the chart shows them, in the table's order.
std::vector<std::string> TownNames() {
    std::ifstream in(std::string(VELMORA_DATA_DIR) + "/scripts/NamenStaedte_spa.txt", std::ios::binary);
    std::vector<std::string> names;
    for (std::string line; names.size() < size_t(kTownTableSize) && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        names.push_back(line);
    }
    return names;
}

} // namespace

// A town's name stays readable: it lies over no other town's symbol, event
// icons or name and under no harbour label with its ships (the name's glyphs
// are taken at nine pixels, as wide as the chart's widest average).
TEST(TownTableData, NamesLieClearOfSymbolsIconsAndHarbourLabels) {
    CTownTable table;
    ASSERT_TRUE(table.LoadAll(std::string(VELMORA_DATA_DIR) + "/scripts/StadtDaten.ini"));
    const std::vector<std::string> names = TownNames();
    ASSERT_EQ(names.size(), size_t(kTownTableSize));
    auto nameBox = [&](int i) {
        const TownTableEntry& e = table.Get(i);
        const int width = 9 * int(names[size_t(i)].size());
        const int left = e.nameAlign == 'r' ? e.nameX - width : e.nameAlign == 'c' ? e.nameX - width / 2 : e.nameX;
        return Box{left, e.nameY, left + width, e.nameY + 16};
    };
    for (int i = 0; i < kTownTableSize; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        const Box name = nameBox(i);
        for (int j = 0; j < kTownTableSize; ++j) {
            const TownTableEntry& o = table.Get(j);
            const Box label{o.landShipX, o.landShipY, o.landShipX + 55, o.landShipY + 25};
            EXPECT_FALSE(name.Meets(label)) << "under the harbour label of " << names[size_t(j)];
            if (j == i) continue;
            const Box symbol{o.symbolX, o.symbolY, o.symbolX + kSymbolSize, o.symbolY + kSymbolSize};
            const Box icons{o.eventX, o.eventY, o.eventX + 38, o.eventY + 18};
            EXPECT_FALSE(name.Meets(symbol)) << "over the symbol of " << names[size_t(j)];
            EXPECT_FALSE(name.Meets(icons)) << "over the event icons of " << names[size_t(j)];
            EXPECT_FALSE(name.Meets(nameBox(j))) << "over the name of " << names[size_t(j)];
        }
    }
}

TEST(TownTableData, FortySitesOnTheChart) {
    CTownTable table;
    ASSERT_TRUE(table.LoadAll(std::string(VELMORA_DATA_DIR) + "/scripts/StadtDaten.ini"));
    int perRegion[5] = {};
    for (int i = 0; i < kTownTableSize; ++i) {
        SCOPED_TRACE(i);
        const TownTableEntry& e = table.Get(i);
        // The navigation grid covers the chart from (68, 68); the approach
        // point must lie on it.
        EXPECT_GE(e.approachX, 68);
        EXPECT_LE(e.approachX, 2332);
        EXPECT_GE(e.approachY, 66);
        EXPECT_LE(e.approachY, 1735);
        ASSERT_LT(e.region, 5); // the informant table knows regions 0..4
        ++perRegion[e.region];
        EXPECT_TRUE(e.nameAlign == 'l' || e.nameAlign == 'r' || e.nameAlign == 'c');
        EXPECT_FALSE(e.music.empty());
        EXPECT_EQ(e.landRoute, LandRoutePartner(static_cast<uint8_t>(i)));
        for (int j = 0; j < kTownTableSize; ++j) {
            if (j == i) continue;
            const TownTableEntry& o = table.Get(j);
            // Symbol boxes never overlap, and no approach point lies inside
            // another town's box (sea spots and chart clicks rely on both).
            const bool apart = std::abs(e.symbolX - o.symbolX) >= kSymbolSize ||
                               std::abs(e.symbolY - o.symbolY) >= kSymbolSize;
            EXPECT_TRUE(apart) << "overlaps " << j;
            EXPECT_FALSE(Inside(e.approachX, e.approachY, o)) << "approach inside " << j;
            EXPECT_FALSE(e.approachX == o.approachX && e.approachY == o.approachY) << j;
        }
    }
    for (int r = 0; r < 5; ++r) EXPECT_GE(perRegion[r], 4) << "region " << r;
}
