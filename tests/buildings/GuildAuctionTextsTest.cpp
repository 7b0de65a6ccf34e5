// The guild's words for its auctions: the announcement of the ships by
// class and of the buildings by type, the building types' plurals and
// articles, and the condition words of the auction room.
#include "buildings/GuildAuctionTexts.h"

#include "common/Cp1252.h"
#include "rules/Auctions.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(GuildAuctionTextsTest, ShipsAreAnnouncedLargestClassFirstWithTheGuildsArticles) {
    struct Case {
        std::array<uint8_t, 4> counts; // goletas, carabelas, naos, galeones
        std::string_view sentence;
    };
    const Case cases[] = {
        {{0, 0, 2, 1}, "\\f1_Se subastarán una galeón y 2 naos."_cp},
        {{1, 0, 0, 0}, "\\f1_Se subastará un goleta."_cp},
        {{0, 3, 0, 0}, "\\f1_Se subastarán 3 carabelas."_cp},
        {{1, 1, 0, 1}, "\\f1_Se subastarán una galeón, una carabela y un goleta."_cp},
        {{0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShipAuctionSentence(c.counts), c.sentence);
}

TEST(GuildAuctionTextsTest, BuildingsAreCountedPerTypeAndAnnouncedInTypeOrder) {
    CTown town;
    town.buildings.resize(5);
    const uint8_t kinds[5] = {30, 27, 24, 24, kKindFree};
    for (size_t i = 0; i < 5; ++i) town.buildings[i].kind = kinds[i];

    // The top-cell mark is taken off; an empty article and one past the
    // town's buildings count nowhere.
    const std::array<uint16_t, 3> three = {uint16_t(0x8000 | 2), 1, 0};
    EXPECT_EQ(HouseAuctionSentence(CountBuildingTypes(town, three)),
              "\\f1_Se subastarán una Casa de piedra, una Casa de madera y un Almacén."_cp);
    const std::array<uint16_t, 3> pair = {2, 3, AuctionField::kEmpty};
    EXPECT_EQ(HouseAuctionSentence(CountBuildingTypes(town, pair)), "\\f1_Se subastarán 2 Casas de piedra."_cp);
    const std::array<uint16_t, 3> strays = {1, 4, 700};
    EXPECT_EQ(HouseAuctionSentence(CountBuildingTypes(town, strays)), "\\f1_Se subastará una Casa de madera."_cp);

    // A line of the schedule page picks the sentence by its kind.
    AuctionListing houses;
    houses.articles = {0, 1, AuctionField::kEmpty};
    houses.classes = {AuctionField::kHouseListing, 0, 0, 0};
    EXPECT_EQ(AuctionItemSentence(houses, &town), "\\f1_Se subastarán una Casa de madera y un Almacén."_cp);
    EXPECT_EQ(AuctionItemSentence(houses, nullptr), "");
    AuctionListing ships;
    ships.classes = {0, 0, 0, 1};
    EXPECT_EQ(AuctionItemSentence(ships, &town), "\\f1_Se subastará una galeón."_cp);
}

TEST(GuildAuctionTextsTest, EveryBuildingTypeHasItsThreeWords) {
    for (int type = 0; type < kBuildingKindCount; ++type) {
        const GuildBuildingWords w = BuildingTypeWords(type);
        EXPECT_FALSE(w.singular.empty() || w.plural.empty() || w.article.empty()) << type;
    }
    EXPECT_EQ(BuildingTypeWords(19).plural, "Fabricas de brea");
    EXPECT_EQ(BuildingTypeWords(39).article, "unos");
    EXPECT_EQ(BuildingTypeWords(48).plural, "Torres del puerto");
    EXPECT_EQ(BuildingTypeWords(52).singular, "Tronera de brea");
    EXPECT_EQ(BuildingTypeWords(52).plural, "Puertas de la ciudad");
    EXPECT_EQ(BuildingTypeWords(kBuildingKindCount).singular, "");
    EXPECT_EQ(ShipClassPlural(3), "galeones");
    EXPECT_EQ(ShipClassArticle(2), "un");
    EXPECT_EQ(ShipClassArticle(4), "");
}

TEST(GuildAuctionTextsTest, ConditionWordsChangeAtTheirBounds) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "catastrófico"_cp}, {39, "catastrófico"_cp}, {40, "lamentable"}, {59, "lamentable"},
        {60, "aceptable"},      {79, "aceptable"},       {80, "óptimo"_cp},  {89, "óptimo"_cp},
        {90, "perfecto"},       {100, "perfecto"},
    };
    for (const auto& [percent, word] : cases) EXPECT_EQ(ShipConditionWord(percent), word) << percent;
}

} // namespace
} // namespace velmora
