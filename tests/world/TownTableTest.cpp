/*
 * Checks how town entries are read from an ini file and which entries a land route joins. Load
 * fills one numbered entry from the section with that number and reports whether it succeeded, and
 * Get then hands the entry back. The first test loads good, partial and absent sections into one
 * table, so each outcome is read through the same pair of calls. The route lookup is a free
 * function that needs no table.
 */
#include "world/TownTable.h"

#include "kit/TempDir.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TownTable, ReadsEveryKeyWithItsWidth) {
    test::TempDir dir(true);
    // The path is loaded in lower case below, and the second section header is in capitals, so
    // letter case must not matter in either.
    dir.Write("scripts/StadtDaten.ini",
              "[Stadt0]\r\n"
              "AnfahrtXPos=1200\r\nAnfahrtYPos=-40\r\n"
              "NamenXPos=1\r\nNamenYPos=2\r\nStadtSymbolXPos=3\r\nStadtSymbolYPos=4\r\n"
              "EreignisSymbolXPos=5\r\nEreignisSymbolYPos=6\r\n"
              "SchiffAufLandXPos=7\r\nSchiffAufLandYPos=8\r\n"
              "SituationDerStadtAmFluss=70000\r\n" // kept in 16 bits
              "LandwegNach=14\r\nAmFluss=1\r\nRegion=3\r\nAusrichtungDesMeeres=5\r\n"
              "NameLinksOderRechtsBuendig=rechts\r\n"
              "NameDerStadtMusik=music\\stadt3.ogg\r\nLautstaerkeDerMusik=60\r\n"
              "[STADT1]\r\n"
              "AmFluss=2\r\nNameLinksOderRechtsBuendig=l\r\n");
    CTownTable table;
    EXPECT_TRUE(table.Load(0, "scripts/stadtdaten.ini"));
    const TownTableEntry& e = table.Get(0);
    EXPECT_EQ(e.approachX, 1200);
    EXPECT_EQ(e.approachY, -40);
    EXPECT_EQ(e.nameX, 1);
    EXPECT_EQ(e.symbolY, 4);
    EXPECT_EQ(e.eventX, 5);
    EXPECT_EQ(e.landShipY, 8);
    // 70000 does not fit in 16 bits: 70000 - 65536 leaves 4464.
    EXPECT_EQ(e.riverPosition, static_cast<uint16_t>(70000));
    EXPECT_EQ(e.landRoute, 14);
    EXPECT_EQ(e.onRiver, 1);
    EXPECT_EQ(e.region, 3);
    EXPECT_EQ(e.seaSide, 5);
    EXPECT_EQ(e.nameAlign, 'r'); // only the first character is kept
    EXPECT_EQ(e.music, "music\\stadt3.ogg");
    EXPECT_EQ(e.musicVolume, 60);

    // A section without its music key still fills the entry but reports false;
    // "AmFluss" counts only when it is exactly 1.
    EXPECT_FALSE(table.Load(1, "scripts/stadtdaten.ini"));
    const TownTableEntry& f = table.Get(1);
    EXPECT_EQ(f.onRiver, 0);
    EXPECT_EQ(f.nameAlign, 'l');
    EXPECT_EQ(f.music, "");
    // 255 stands for no land route, the same value LandRoutePartner gives for an entry without a
    // partner.
    EXPECT_EQ(f.landRoute, 255);
    EXPECT_EQ(f.musicVolume, 45);

    // A missing section, and a missing file, give the defaults.
    EXPECT_FALSE(table.Load(2, "scripts/stadtdaten.ini"));
    EXPECT_EQ(table.Get(2).landRoute, 255);
    EXPECT_FALSE(table.Load(3, "scripts/nothere.ini"));
    EXPECT_FALSE(table.Load(40, "scripts/stadtdaten.ini"));
    EXPECT_EQ(table.Get(200).musicVolume, 45); // out of range: the default entry
}

TEST(TownTable, LandRoutesJoinBothWays) {
    struct Case {
        uint8_t entry, partner;
    };
    // Partners need not be neighbours: 12 goes with 14 and 11 with 13. Entries 0 and 40 have none
    // and give 255.
    for (Case c : {Case{3, 4}, Case{4, 3}, Case{12, 14}, Case{14, 12}, Case{13, 11}, Case{39, 38}, Case{0, 255},
                   Case{40, 255}})
        EXPECT_EQ(LandRoutePartner(c.entry), c.partner) << int(c.entry);
}
