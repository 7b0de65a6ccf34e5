#pragma once
// What the guild's auction pages say about the articles: the sentence that
// announces an auction's ships or buildings, the words for a building type
// (its plural and article belong to the guild alone), and the word for a
// ship's condition. All CP1252, with the text markup of the parchments.

#include "world/BuildingKinds.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

class CShip;
class CTown;
struct AuctionListing;

struct GuildBuildingWords {
    std::string_view singular;
    std::string_view plural;
    std::string_view article;
};
// The words of building type 0..56; empty words out of range.
GuildBuildingWords BuildingTypeWords(int type);

// "goletas" ... "galeones" by class 0..3, and the article the announcement
// gives one ship of the class; empty out of range.
std::string_view ShipClassPlural(int shipClass);
std::string_view ShipClassArticle(int shipClass);

// "\f1_Se subastarán una galeón y 2 naos.": the ships by their counts per
// class 0..3, the largest class first. Empty when the auction holds none.
std::string ShipAuctionSentence(const std::array<uint8_t, 4>& classCounts);
// The same for buildings counted per building type, in ascending type.
using BuildingTypeCounts = std::array<uint16_t, kBuildingKindCount>;
std::string HouseAuctionSentence(const BuildingTypeCounts& counts);
// The types of the articles that are buildings of the town (the top-cell
// mark taken off); an article past the town's buildings counts nowhere.
BuildingTypeCounts CountBuildingTypes(const CTown& town, std::span<const uint16_t> articles);
// The sentence of one line of the schedule page (town null: no buildings).
std::string AuctionItemSentence(const AuctionListing& listing, const CTown* town);

// A ship's name as its record holds it (at most 31 characters).
std::string GuildShipName(const CShip& ship);

// "catastrófico" below 40 percent of the hull, then "lamentable",
// "aceptable", "óptimo" below 60, 80 and 90, else "perfecto".
std::string_view ShipConditionWord(int percent);

} // namespace velmora
