#pragma once
// The words the building windows put into their texts: dates with the short
// or the full month name, ship classes with and without their article, the
// standing words by which a text addresses a merchant, and the titles of
// the town ranks. All CP1252.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The month names by the month 1..12 of TicksToDate; out of range: empty.
std::string_view ShortMonthName(int month);
std::string_view FullMonthName(int month);

// "7. feb. 1301": the day of a tick, the month's short name and the year.
std::string ShortDateText(uint32_t tick);
// "7 de febrero de 1301".
std::string FullDateText(uint32_t tick);

// "goleta", "carabela", "nao", "galeón" by class 0..3; out of range: empty.
std::string_view ShipClassName(int shipClass);
// With the definite ("la goleta", "el galeón") or the indefinite article
// ("una goleta", "un galeón").
std::string_view ShipClassWithArticle(int shipClass, bool definite);

// The standing words 0..11 ("inexperto" ... "codicioso"), masculine or
// feminine; a value out of range takes the nearest.
std::string_view StandingWord(int standing, bool male);

// The titles of the town ranks 0..7 ("mercader" ... "gobernador"), the
// same for both sexes.
std::string_view RankTitle(int rank, bool male);

// The ship before or after `current` in a window's ship list, wrapping at
// both ends; the first entry when `current` is not in it, none (0xFFFF) for
// an empty list.
uint16_t CycleShip(const std::vector<uint16_t>& list, uint16_t current, bool forward);
// `current` when it is still in the list, else the first entry or none.
uint16_t KeepShipInList(const std::vector<uint16_t>& list, uint16_t current);

inline constexpr uint16_t kNoShip = 0xFFFF;

} // namespace velmora
