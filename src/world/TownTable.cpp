#include "world/TownTable.h"

#include "platform/base/ProfileIni.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {

CTownTable g_TownTable;

namespace {
// Text keys are read into a buffer of this size, as the chart's code expects.
constexpr size_t kTextBufferSize = 8192;

bool HasKey(const std::vector<std::string>& keys, std::string_view key) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return IniNameEquals(k, key); });
}
} // namespace

uint8_t LandRoutePartner(uint8_t entry) {
    for (const LandRoute& r : kLandRoutes) {
        if (r.townA == entry) return r.townB;
        if (r.townB == entry) return r.townA;
    }
    return 255;
}

bool CTownTable::Load(uint8_t n, const std::string& file) {
    if (n >= kTownTableSize) return false;
    const std::string section = "Stadt" + std::to_string(n);
    auto getInt = [&](const char* key, int def) { return GetPrivateProfileInt(section, key, def, file); };

    TownTableEntry e;
    e.approachX = getInt("AnfahrtXPos", 0);
    e.approachY = getInt("AnfahrtYPos", 0);
    e.nameX = getInt("NamenXPos", 0);
    e.nameY = getInt("NamenYPos", 0);
    e.symbolX = getInt("StadtSymbolXPos", 0);
    e.symbolY = getInt("StadtSymbolYPos", 0);
    e.eventX = getInt("EreignisSymbolXPos", 0);
    e.eventY = getInt("EreignisSymbolYPos", 0);
    e.landShipX = getInt("SchiffAufLandXPos", 0);
    e.landShipY = getInt("SchiffAufLandYPos", 0);
    e.riverPosition = static_cast<uint16_t>(getInt("SituationDerStadtAmFluss", 0));
    e.landRoute = static_cast<uint8_t>(getInt("LandwegNach", 255));
    e.onRiver = getInt("AmFluss", 0) == 1 ? 1 : 0;
    e.region = static_cast<uint8_t>(getInt("Region", 0));
    e.seaSide = static_cast<uint8_t>(getInt("AusrichtungDesMeeres", 0));

    char buffer[kTextBufferSize];
    GetPrivateProfileString(section, "NameLinksOderRechtsBuendig", "", buffer, sizeof buffer, file);
    e.nameAlign = buffer[0];
    GetPrivateProfileString(section, "NameDerStadtMusik", "", buffer, sizeof buffer, file);
    e.music = buffer;
    e.musicVolume = static_cast<uint8_t>(getInt("LautstaerkeDerMusik", 45));

    m_entries[n] = std::move(e);

    const std::vector<std::string> keys = GetPrivateProfileKeys(section, file);
    return HasKey(keys, "NameLinksOderRechtsBuendig") && HasKey(keys, "NameDerStadtMusik");
}

bool CTownTable::LoadAll(const std::string& file) {
    bool all = true;
    for (int n = 0; n < kTownTableSize; ++n)
        if (!Load(static_cast<uint8_t>(n), file)) all = false;
    m_loaded = true;
    return all;
}

void CTownTable::Clear() {
    m_entries.fill(TownTableEntry{});
    m_loaded = false;
}

const TownTableEntry& CTownTable::Get(uint32_t n) const {
    static const TownTableEntry kNone{};
    return n < kTownTableSize ? m_entries[n] : kNone;
}

} // namespace velmora
