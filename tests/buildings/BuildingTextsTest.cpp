// The building windows' words: dates in both forms, ship classes with their
// articles, the standing words and rank titles, and the ship cycle.
#include "buildings/BuildingTexts.h"

#include "common/Cp1252.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(BuildingTextsTest, DatesTakeTheMonthsNamesFromOneToTwelve) {
    struct Case {
        uint8_t day, month; // month 0-based, as DateToTicks takes it
        uint16_t year;
        const char* shortText;
        std::string_view fullText;
    };
    const Case cases[] = {
        {1, 0, 1300, "1. ene. 1300", "1 de enero de 1300"},
        {7, 1, 1301, "7. feb. 1301", "7 de febrero de 1301"},
        {31, 11, 1305, "31. dic. 1305", "31 de diciembre de 1305"},
    };
    for (const Case& c : cases) {
        // The 200 ticks must not carry the date into the next day. Month 0 goes in and "ene."
        // comes out, so the name lookup has to add one.
        const uint32_t tick = DateToTicks(c.day, c.month, c.year) + 200; // late in the day
        EXPECT_EQ(ShortDateText(tick), c.shortText);
        EXPECT_EQ(FullDateText(tick), c.fullText);
    }
    // 0 and 13 lie just outside the months 1 to 12 and give an empty text.
    EXPECT_EQ(ShortMonthName(0), "");
    EXPECT_EQ(FullMonthName(13), "");
}

TEST(BuildingTextsTest, ClassesStandingsAndTitlesComeFromOneTableEach) {
    EXPECT_EQ(ShipClassName(3), "galeón"_cp);
    // The classes run from 0 to 3, so 4 is the first without a name.
    EXPECT_EQ(ShipClassName(4), "");
    // True asks for the definite article, false for the indefinite; its gender follows the class.
    EXPECT_EQ(ShipClassWithArticle(0, true), "la goleta");
    EXPECT_EQ(ShipClassWithArticle(3, true), "el galeón"_cp);
    EXPECT_EQ(ShipClassWithArticle(2, false), "una nao");
    EXPECT_EQ(ShipClassWithArticle(3, false), "un galeón"_cp);
    EXPECT_EQ(StandingWord(0, true), "inexperto");
    EXPECT_EQ(StandingWord(11, false), "codiciosa");
    // 40 gives the same word as 11, here in the masculine form that true selects.
    EXPECT_EQ(StandingWord(40, true), "codicioso");
    EXPECT_EQ(RankTitle(7, false), "gobernador");
    EXPECT_EQ(RankTitle(1, true), "maestro mercader");
    EXPECT_EQ(RankTitle(5, true), "prohombre");
}

TEST(BuildingTextsTest, TheShipCycleWrapsAndAShipThatLeftGivesWayToTheFirst) {
    const std::vector<uint16_t> ships = {4, 9, 2};
    // The order is that of the list, not of the numbers: 9 follows 4, and after 2, the last, comes
    // 4 again.
    EXPECT_EQ(CycleShip(ships, 4, true), 9);
    EXPECT_EQ(CycleShip(ships, 2, true), 4);
    EXPECT_EQ(CycleShip(ships, 4, false), 2);
    // 7 is not in the list, so there is no neighbour to step to and the first ship is taken.
    EXPECT_EQ(CycleShip(ships, 7, true), 4);
    EXPECT_EQ(CycleShip({}, 4, true), kNoShip);
    // A single ship is its own neighbour.
    EXPECT_EQ(CycleShip({5}, 5, false), 5);
    EXPECT_EQ(KeepShipInList(ships, 9), 9);
    EXPECT_EQ(KeepShipInList(ships, 7), 4);
    EXPECT_EQ(KeepShipInList({}, 7), kNoShip);
}

} // namespace
} // namespace velmora
