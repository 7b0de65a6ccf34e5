// "scripts/StadtDaten.ini": the chart positions, approach points, rivers,
// regions, sea sides and music of the forty town sites (TownSites.h).
#include "DataGen.h"
#include "SeaCoasts.h"
#include "TownSites.h"

#include "ships/SeaNavigator.h"
#include "world/TownTable.h"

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
    for (size_t n = 0; n < datagen::kTownSites.size(); ++n) {
        const datagen::TownSite& s = datagen::kTownSites[n];
        const int x = datagen::ChartX(s.lon), y = datagen::ChartY(s.lat);
        const int ax = datagen::ChartX(s.seaLon), ay = datagen::ChartY(s.seaLat);
        const int symX = x - kSymbolHalf, symY = y - kSymbolHalf;
        // The name stands beside the symbol on the side its alignment names.
        const int nameX = s.align == 'r' ? symX - 4 : symX + 2 * kSymbolHalf + 4;
        const uint8_t partner = velmora::LandRoutePartner(static_cast<uint8_t>(n));

        ini += "\r\n[Stadt" + std::to_string(n) + "]\r\n";
        Key(ini, "AnfahrtXPos", ax);
        Key(ini, "AnfahrtYPos", ay);
        Key(ini, "NamenXPos", nameX);
        Key(ini, "NamenYPos", symY + 4);
        Key(ini, "StadtSymbolXPos", symX);
        Key(ini, "StadtSymbolYPos", symY);
        Key(ini, "EreignisSymbolXPos", symX + 2);
        Key(ini, "EreignisSymbolYPos", symY - 20);
        const velmora::ChartPoint harbour = HarbourPoint(seaWater, x, y, ax, ay);
        Key(ini, "SchiffAufLandXPos", harbour.x);
        Key(ini, "SchiffAufLandYPos", harbour.y);
        Key(ini, "SituationDerStadtAmFluss", s.river ? static_cast<long>(s.sea) + 1 : 0L);
        Key(ini, "LandwegNach", partner);
        Key(ini, "AmFluss", s.river ? 1L : 0L);
        Key(ini, "Region", s.region);
        Key(ini, "AusrichtungDesMeeres", static_cast<long>(s.sea));
        Key(ini, "NameLinksOderRechtsBuendig", std::string(1, s.align));
        Key(ini, "NameDerStadtMusik", "music\\stadt" + std::to_string(s.region) + ".ogg");
        Key(ini, "LautstaerkeDerMusik", 45L + 5L * (s.region % 3));
    }
    return ctx.WriteText("scripts/StadtDaten.ini", ini);
}

} // namespace

VELMORA_DATAGEN("town table", 20, GenerateTownTable);
