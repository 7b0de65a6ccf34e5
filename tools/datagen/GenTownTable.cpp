// "scripts/StadtDaten.ini": the chart positions, approach points, rivers,
// regions, sea sides and music of the forty town sites (TownSites.h).
#include "DataGen.h"
#include "SeaCoasts.h"
#include "TownSites.h"

#include "common/Cp1252.h"
#include "ships/SeaNavigator.h"
#include "world/TownTable.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The town symbol is a 22 x 22 box centred on the town.
constexpr int kSymbolHalf = 11;

void Key(std::string& out, const char* key, long value) {
    char line[96];
    std::snprintf(line, sizeof line, "%s=%ld\r\n", key, value);
    out += line;
}

void Key(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

// What the chart draws round a town, in chart pixels: the harbour label of
// the ships in port (55 x 25), the two event icons above the symbol and the
// town's name, whose glyphs average under nine pixels.
constexpr int kLabelWidth = 55, kLabelHeight = 25;
constexpr int kEventWidth = 38, kEventHeight = 18, kEventLift = 20;
constexpr int kNameGlyph = 9, kNameHeight = 16, kNameGap = 4;

struct Box {
    int left, top, right, bottom;
    int Overlap(const Box& o) const {
        const int w = std::min(right, o.right) - std::max(left, o.left);
        const int h = std::min(bottom, o.bottom) - std::max(top, o.top);
        return w > 0 && h > 0 ? w * h : 0;
    }
};

struct NamePlace {
    char align;
    int x, y;
};

Box NameBox(const NamePlace& p, int width) {
    const int left = p.align == 'r' ? p.x - width : p.align == 'c' ? p.x - width / 2 : p.x;
    return {left, p.y, left + width, p.y + kNameHeight};
}

// Where the ships lying in a town's harbour are drawn: half way out from the
// town to its approach point, or, where that is land (a town up a river, a
// coast the chart squeezes), the first point on the way out that lies on
// water joined to the sea. Ships in port must never stand on land, nor over
// a neighbour's name.
velmora::ChartPoint HarbourPoint(const std::vector<uint8_t>& seaWater, int x, int y, int ax, int ay) {
    auto onSea = [&](int px, int py) {
        const velmora::NavCell c =
            velmora::ChartToCell(velmora::ChartPoint{static_cast<int16_t>(px), static_cast<int16_t>(py)});
        return c.x >= 0 && c.y >= 0 && c.x < datagen::kNavGridW && c.y < datagen::kNavGridH &&
               seaWater[static_cast<size_t>(c.y) * datagen::kNavGridW + c.x] != 0;
    };
    const int hx = (x + ax) / 2, hy = (y + ay) / 2;
    if (onSea(hx, hy)) return {static_cast<int16_t>(hx), static_cast<int16_t>(hy)};
    constexpr int kSteps = 256;
    for (int i = kSteps / 2; i <= kSteps; ++i) {
        const int px = x + (ax - x) * i / kSteps, py = y + (ay - y) * i / kSteps;
        if (onSea(px, py)) return {static_cast<int16_t>(px), static_cast<int16_t>(py)};
    }
    return {static_cast<int16_t>(ax), static_cast<int16_t>(ay)};
}

bool GenerateTownTable(datagen::DataGenContext& ctx) {
    const std::vector<uint8_t> seaWater = datagen::SeaJoinedWater(datagen::NavLandGrid());
    std::string ini =
        "; The forty town sites of the sea chart. Positions are chart pixels.\r\n"
        "; Written by the data generator from tools/datagen/TownSites.h.\r\n";
    // A name stands beside its symbol on the side the site asks for, unless
    // something else the chart draws lies there: another town's symbol,
    // event icons or name, or a harbour label (its own too). Then the other side,
    // and further places round the symbol; where every place is taken, the
    // least covered one.
    const size_t count = datagen::kTownSites.size();
    std::vector<Box> obstacles;
    std::vector<size_t> owner;
    std::vector<velmora::ChartPoint> harbours(count);
    for (size_t n = 0; n < count; ++n) {
        const datagen::TownSite& s = datagen::kTownSites[n];
        const int x = datagen::ChartX(s.lon), y = datagen::ChartY(s.lat);
        const int symX = x - kSymbolHalf, symY = y - kSymbolHalf;
        harbours[n] = HarbourPoint(seaWater, x, y, datagen::ChartX(s.seaLon), datagen::ChartY(s.seaLat));
        obstacles.push_back({symX, symY, symX + 2 * kSymbolHalf, symY + 2 * kSymbolHalf});
        obstacles.push_back({symX + 2, symY - kEventLift, symX + 2 + kEventWidth, symY - kEventLift + kEventHeight});
        owner.insert(owner.end(), 2, n);
        obstacles.push_back({harbours[n].x, harbours[n].y, harbours[n].x + kLabelWidth, harbours[n].y + kLabelHeight});
        owner.push_back(count); // a harbour label is in the way of every name
    }
    auto placeName = [&](size_t n, int symX, int symY) {
        const datagen::TownSite& s = datagen::kTownSites[n];
        const int width = kNameGlyph * static_cast<int>(velmora::Utf8ToCp1252(s.name).size());
        const int rightX = symX + 2 * kSymbolHalf + kNameGap, leftX = symX - kNameGap;
        const int belowY = symY + 2 * kSymbolHalf + 2, aboveY = symY - kEventLift - kNameHeight - 2;
        const NamePlace right{'l', rightX, symY + 4};
        const NamePlace left{'r', leftX, symY + 4};
        const NamePlace first = s.align == 'r' ? left : right, second = s.align == 'r' ? right : left;
        // Beside the symbol, then half a line, a line and a line and a half
        // lower or higher; then below the symbol, centred or from one of its
        // sides; then above its icons.
        std::vector<NamePlace> tries;
        for (int dy : {0, 12, -12, 24, -24, 36, -36}) {
            tries.push_back({first.align, first.x, first.y + dy});
            tries.push_back({second.align, second.x, second.y + dy});
        }
        for (int dy : {0, 12}) {
            tries.push_back({'c', symX + kSymbolHalf, belowY + dy});
            tries.push_back({'l', symX, belowY + dy});
            tries.push_back({'r', symX + 2 * kSymbolHalf, belowY + dy});
        }
        tries.push_back({'c', symX + kSymbolHalf, aboveY});
        NamePlace best = tries[0];
        int bestCover = -1;
        for (const NamePlace& p : tries) {
            const Box box = NameBox(p, width);
            int cover = 0;
            for (size_t i = 0; i < obstacles.size(); ++i)
                if (owner[i] != n) cover += box.Overlap(obstacles[i]);
            if (bestCover < 0 || cover < bestCover) {
                best = p;
                bestCover = cover;
            }
            if (cover == 0) break;
        }
        // The names placed later keep clear of this one.
        obstacles.push_back(NameBox(best, width));
        owner.push_back(count);
        return best;
    };
    for (size_t n = 0; n < datagen::kTownSites.size(); ++n) {
        const datagen::TownSite& s = datagen::kTownSites[n];
        const int x = datagen::ChartX(s.lon), y = datagen::ChartY(s.lat);
        const int ax = datagen::ChartX(s.seaLon), ay = datagen::ChartY(s.seaLat);
        const int symX = x - kSymbolHalf, symY = y - kSymbolHalf;
        const NamePlace name = placeName(n, symX, symY);
        const uint8_t partner = velmora::LandRoutePartner(static_cast<uint8_t>(n));

        ini += "\r\n[Stadt" + std::to_string(n) + "]\r\n";
        Key(ini, "AnfahrtXPos", ax);
        Key(ini, "AnfahrtYPos", ay);
        Key(ini, "NamenXPos", name.x);
        Key(ini, "NamenYPos", name.y);
        Key(ini, "StadtSymbolXPos", symX);
        Key(ini, "StadtSymbolYPos", symY);
        Key(ini, "EreignisSymbolXPos", symX + 2);
        Key(ini, "EreignisSymbolYPos", symY - 20);
        const velmora::ChartPoint harbour = harbours[n];
        Key(ini, "SchiffAufLandXPos", harbour.x);
        Key(ini, "SchiffAufLandYPos", harbour.y);
        Key(ini, "SituationDerStadtAmFluss", s.river ? static_cast<long>(s.sea) + 1 : 0L);
        Key(ini, "LandwegNach", partner);
        Key(ini, "AmFluss", s.river ? 1L : 0L);
        Key(ini, "Region", s.region);
        Key(ini, "AusrichtungDesMeeres", static_cast<long>(s.sea));
        Key(ini, "NameLinksOderRechtsBuendig", std::string(1, name.align));
        Key(ini, "NameDerStadtMusik", "music\\stadt" + std::to_string(s.region) + ".ogg");
        Key(ini, "LautstaerkeDerMusik", 45L + 5L * (s.region % 3));
    }
    return ctx.WriteText("scripts/StadtDaten.ini", ini);
}

} // namespace

VELMORA_DATAGEN("town table", 20, GenerateTownTable);
