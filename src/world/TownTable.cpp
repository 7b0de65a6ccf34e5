#include "world/TownTable.h"

#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "platform/base/ProfileIni.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {


namespace {
// Text keys are read into a buffer of this size, as the chart's code expects.
constexpr size_t kTextBufferSize = 8192;

// One section of the table file, read with the private-profile rules
// (names match case-insensitively, the first of two duplicate keys wins,
// values are trimmed and lose one pair of quotes, ';' starts a comment).
// The file is parsed once for all forty entries instead of once per key.
class IniSection {
public:
    IniSection(const std::string& content, std::string_view section) {
        bool inside = false;
        size_t pos = 0;
        while (pos < content.size()) {
            size_t nl = content.find('\n', pos);
            if (nl == std::string::npos) nl = content.size();
            std::string_view line = TrimIni(std::string_view(content).substr(pos, nl - pos));
            pos = nl + 1;
            if (!line.empty() && line.front() == '[') {
                std::string_view name;
                if (!IniSectionName(line, name)) continue;
                if (inside) break; // the section ended
                inside = EqualsNoCase(name, section);
                continue;
            }
            std::string_view key, value;
            if (!inside || !IniKeyValue(line, key, value)) continue;
            if (!Find(key)) m_keys.emplace_back(std::string(key), std::string(IniUnquote(value)));
        }
    }

    const std::string* Find(std::string_view key) const {
        for (const auto& [k, v] : m_keys)
            if (EqualsNoCase(k, key)) return &v;
        return nullptr;
    }

    // The leading decimal number of the value (sign allowed, 0 without
    // digits, wrapped to 32 bits), or `def` when the key is missing.
    int Int(std::string_view key, int def) const {
        const std::string* value = Find(key);
        return value ? IniLeadingInt(*value) : def;
    }

    // The text cut to the buffer size the game gives it.
    std::string Text(std::string_view key) const {
        const std::string* value = Find(key);
        if (!value) return {};
        return value->substr(0, kTextBufferSize - 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_keys;
};

std::string ReadTable(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(file, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

uint8_t LandRoutePartner(uint8_t entry) {
    for (const LandRoute& r : kLandRoutes) {
        if (r.townA == entry) return r.townB;
        if (r.townB == entry) return r.townA;
    }
    return 255;
}

bool CTownTable::Load(uint8_t n, const std::string& file) { return LoadFrom(n, ReadTable(file)); }

bool CTownTable::LoadFrom(uint8_t n, const std::string& content) {
    if (n >= kTownTableSize) return false;
    const IniSection ini(content, "Stadt" + std::to_string(n));

    TownTableEntry e;
    e.approachX = ini.Int("AnfahrtXPos", 0);
    e.approachY = ini.Int("AnfahrtYPos", 0);
    e.nameX = ini.Int("NamenXPos", 0);
    e.nameY = ini.Int("NamenYPos", 0);
    e.symbolX = ini.Int("StadtSymbolXPos", 0);
    e.symbolY = ini.Int("StadtSymbolYPos", 0);
    e.eventX = ini.Int("EreignisSymbolXPos", 0);
    e.eventY = ini.Int("EreignisSymbolYPos", 0);
    e.landShipX = ini.Int("SchiffAufLandXPos", 0);
    e.landShipY = ini.Int("SchiffAufLandYPos", 0);
    e.riverPosition = static_cast<uint16_t>(ini.Int("SituationDerStadtAmFluss", 0));
    e.landRoute = static_cast<uint8_t>(ini.Int("LandwegNach", 255));
    e.onRiver = ini.Int("AmFluss", 0) == 1 ? 1 : 0;
    e.region = static_cast<uint8_t>(ini.Int("Region", 0));
    e.seaSide = static_cast<uint8_t>(ini.Int("AusrichtungDesMeeres", 0));
    const std::string align = ini.Text("NameLinksOderRechtsBuendig");
    e.nameAlign = align.empty() ? 0 : align[0];
    e.music = ini.Text("NameDerStadtMusik");
    e.musicVolume = static_cast<uint8_t>(ini.Int("LautstaerkeDerMusik", 45));
    m_entries[n] = std::move(e);
    return ini.Find("NameLinksOderRechtsBuendig") && ini.Find("NameDerStadtMusik");
}

bool CTownTable::LoadAll(const std::string& file) {
    const std::string content = ReadTable(file);
    bool all = true;
    for (int n = 0; n < kTownTableSize; ++n)
        if (!LoadFrom(static_cast<uint8_t>(n), content)) all = false;
    // A table whose file was not there holds only defaults: it is not
    // taken as read, so the next call, from the data folder, reads it.
    m_loaded = !content.empty();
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
