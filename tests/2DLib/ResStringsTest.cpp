/*
 * Checks the numbered text table through lookups by number and through ResolveTextValue, which
 * replaces "#number" and returns other text unchanged.
 */
#include "2DLib/ResStrings.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ResStringsTest, ReadsNumberedLines) {
    test::TempDir dir(true);
    dir.Write("scripts/textos_spa.txt",
              "; interface texts\r\n"
              "100\tVender\r\n"
              "101   Comprar barato\r\n"
              "\r\n"
              "100\tSegunda\r\n"
              "x102\tbad\r\n"
              "103\r\n"
              "104\t\\c\\f1_Centrado\r\n"
              "105\tA\xF1o\n");
    // Nothing loads the table explicitly; the first lookup after Clear() reads the file just
    // written.
    g_ResStrings.Clear();
    // Number 100 occurs twice in the file, and the first line wins.
    EXPECT_EQ(LoadResString(100), "Vender");
    EXPECT_EQ(LoadResString(101), "Comprar barato");
    EXPECT_EQ(LoadResString(102), "");
    EXPECT_EQ(LoadResString(103), "");
    EXPECT_EQ(LoadResString(104), "\\c\\f1_Centrado");
    EXPECT_EQ(LoadResString(105), "A\xF1o");
    EXPECT_EQ(LoadResString(-1), "");
    EXPECT_EQ(ResolveTextValue("#101"), "Comprar barato");
    EXPECT_EQ(ResolveTextValue("#"), "#");
    // Digits are read up to the first other character, so this resolves as 101, while "#a1" has
    // none and stays as it is.
    EXPECT_EQ(ResolveTextValue("#101a"), "Comprar barato");
    EXPECT_EQ(ResolveTextValue("#a1"), "#a1");
    EXPECT_EQ(ResolveTextValue("Plain"), "Plain");
    g_ResStrings.Clear();
}

TEST(ResStringsTest, MissingTableGivesEmptyTexts) {
    test::TempDir dir(true);
    g_ResStrings.Clear();
    EXPECT_EQ(LoadResString(100), "");
    g_ResStrings.Clear();
}

} // namespace
} // namespace velmora
