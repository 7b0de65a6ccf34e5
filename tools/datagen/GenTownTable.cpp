// "scripts/StadtDaten.ini": the chart positions, approach points, rivers,
// regions, sea sides and music of the forty town sites (TownSites.h).
#include "DataGen.h"
#include "TownSites.h"

#include "world/TownTable.h"

#include <cstdio>
#include <string>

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

bool GenerateTownTable(datagen::DataGenContext& ctx) {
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
        // Ships lying in the harbour are drawn half way out to the approach.
        Key(ini, "SchiffAufLandXPos", (x + ax) / 2);
        Key(ini, "SchiffAufLandYPos", (y + ay) / 2);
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
