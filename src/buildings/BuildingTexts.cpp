/*
 * Turns ticks, ship classes and standings into the Spanish words of the building windows, and
 * picks a ship from a window's list. Month and class lookups go through PickWord, which answers a
 * bad index with an empty view, while StandingWord clamps instead. The date texts split their tick
 * with TicksToDate and format the parts into a local buffer. Nothing here keeps state, and the
 * ship functions only read the list they are given.
 */
#include "buildings/BuildingTexts.h"
#include "common/InterfaceTexts.h"

#include "common/Cp1252.h"
#include "common/RankTitles.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmora {

namespace {

constexpr std::array<std::string_view, 12> kTextsShortMonths = {"ene."_cp, "feb."_cp, "mar."_cp, "abr."_cp,
                                                           "may."_cp, "jun."_cp, "jul."_cp, "ago."_cp,
                                                           "sep."_cp, "oct."_cp, "nov."_cp, "dic."_cp};
constexpr std::array<std::string_view, 12> kTextsFullMonths = {"enero"_cp,      "febrero"_cp, "marzo"_cp,
                                                          "abril"_cp,      "mayo"_cp,    "junio"_cp,
                                                          "julio"_cp,      "agosto"_cp,  "septiembre"_cp,
                                                          "octubre"_cp,    "noviembre"_cp, "diciembre"_cp};
constexpr std::array<std::string_view, 4> kTextsClassNames = {"goleta"_cp, "carabela"_cp, "nao"_cp, "galeón"_cp};
// The article is stored with each noun because the gender differs: class 3 takes el or un, the
// others la or una.
constexpr std::array<std::string_view, 4> kTextsClassDefinite = {"la goleta"_cp, "la carabela"_cp, "la nao"_cp,
                                                            "el galeón"_cp};
constexpr std::array<std::string_view, 4> kTextsClassIndefinite = {"una goleta"_cp, "una carabela"_cp, "una nao"_cp,
                                                              "un galeón"_cp};
constexpr std::array<std::string_view, 12> kTextsStandingFemale = {
    "inexperta"_cp, "emprendedora"_cp, "competente"_cp,    "experimentada"_cp, "distinguida"_cp, "eminente"_cp,
    "ilustre"_cp,   "extraordinaria"_cp, "osada"_cp,       "astuta"_cp,        "ambiciosa"_cp,   "codiciosa"_cp};

// The sign is tested before the cast, so month 0, which arrives as -1, gives an empty view and
// never becomes a huge index.
template <size_t N> std::string_view PickWord(const std::array<std::string_view, N>& table, int i) {
    return i >= 0 && i < static_cast<int>(N) ? table[static_cast<size_t>(i)] : std::string_view{};
}

} // namespace

std::string_view ShortMonthName(int month) { return PickWord(kTextsShortMonths, month - 1); }
std::string_view FullMonthName(int month) { return PickWord(kTextsFullMonths, month - 1); }

std::string ShortDateText(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    char text[48];
    // A view need not end in a zero byte, so the name is copied into a string for %s; the
    // temporary lives until snprintf has returned.
    std::snprintf(text, sizeof text, "%i. %s %i", int(day), std::string(ShortMonthName(month)).c_str(), int(year));
    return text;
}

std::string FullDateText(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    char text[64];
    std::snprintf(text, sizeof text, "%d de %s de %d", int(day), std::string(FullMonthName(month)).c_str(), int(year));
    return text;
}

std::string_view ShipClassName(int shipClass) { return PickWord(kTextsClassNames, shipClass); }

std::string_view ShipClassWithArticle(int shipClass, bool definite) {
    return PickWord(definite ? kTextsClassDefinite : kTextsClassIndefinite, shipClass);
}

std::string_view StandingWord(int standing, bool male) {
    // Standing -3 reads entry 0 and 40 reads entry 11, so the index always fits the twelve words.
    const size_t i = static_cast<size_t>(std::clamp(standing, 0, 11));
    return male ? kStandingAdjectives[i] : kTextsStandingFemale[i];
}

// Men and women share the titles.
std::string_view RankTitle(int rank, bool) { return RankTitle(rank); }

uint16_t CycleShip(const std::vector<uint16_t>& list, uint16_t current, bool forward) {
    if (list.empty()) return kNoShip;
    const auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) return list.front();
    const size_t n = list.size();
    const size_t at = static_cast<size_t>(it - list.begin());
    // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping below zero:
    // with three ships, back from 0 gives (0 + 2) % 3 = 2.
    return list[forward ? (at + 1) % n : (at + n - 1) % n];
}

uint16_t KeepShipInList(const std::vector<uint16_t>& list, uint16_t current) {
    if (std::find(list.begin(), list.end(), current) != list.end()) return current;
    return list.empty() ? kNoShip : list.front();
}

} // namespace velmora
