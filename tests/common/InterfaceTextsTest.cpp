/*
 * Guards the interface text tables against lost entries, wrong encoding and shifted positions.
 * Tables() gathers them as lists of views with their expected lengths, and one test walks them all
 * through IsCp1252Text. The others pin single entries by index, so inserting or moving a text
 * makes them fail, and check that words used by several tables share one storage.
 */
#include "common/InterfaceTexts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

// A table entry is sound CP1252 when every byte stands for a character and
// no UTF-8 sequence slipped through a literal that missed its conversion.
bool IsCp1252Text(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b == 0) return false;
        if (Cp1252ToUnicode(b) == 0xFFFD) return false;
        // Characters from U+0080 to U+00FF take two bytes in UTF-8, a lead of C2 or C3 and then 80
        // to BF. An unconverted ñ is C3 B1 and is refused here, while a converted one is the
        // single byte F1. A lead byte at the very end of the text has no follower and passes.
        if (b == 0xC2 || b == 0xC3) {
            const auto next = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
            if (next >= 0x80 && next <= 0xBF) return false;
        }
    }
    return true;
}

struct TableCase {
    const char* name;
    std::vector<std::string_view> texts;
    size_t length;
};

std::vector<TableCase> Tables() {
    std::vector<std::string_view> titles;
    // Each title adds two texts, so the 56 expected below stand for 28 titles.
    for (const StatisticsTitle& t : kStatisticsTitles) {
        titles.push_back(t.shortTitle);
        titles.push_back(t.caption);
    }
    // The tavern list starts at entry 1, so its length of 9 leaves entry 0 out and a failure's
    // index is one below the table's own.
    return {
        {"lobby", {kLobbyTexts.begin(), kLobbyTexts.end()}, 39},
        {"tavern", {kTavernPersonTexts.begin() + 1, kTavernPersonTexts.end()}, 9},
        {"offer", {kOfferTexts.begin(), kOfferTexts.end()}, 11},
        {"person", {kPersonTexts.begin(), kPersonTexts.end()}, 63},
        {"shipyard", {kShipyardColumnTexts.begin(), kShipyardColumnTexts.end()}, 3},
        {"statistics", titles, 56},
        {"convoy", {kConvoyColumnTexts.begin(), kConvoyColumnTexts.end()}, 5},
    };
}

} // namespace

TEST(InterfaceTexts, EachTableHasItsLengthAndIsCp1252) {
    for (const TableCase& table : Tables()) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.texts.size(), table.length);
        for (size_t i = 0; i < table.texts.size(); ++i) {
            // The memory fault's second line is the one text left empty.
            if (std::string_view(table.name) == "lobby" && i == 36) continue;
            EXPECT_FALSE(table.texts[i].empty()) << i;
            EXPECT_TRUE(IsCp1252Text(table.texts[i])) << i << ": " << Cp1252ToUtf8(table.texts[i]);
        }
    }
    EXPECT_EQ(Cp1252ToUtf8(kLobbyTexts[9]), "Dirección IP");
    EXPECT_EQ(Cp1252ToUtf8(kLobbyTexts[35]), "¡Error de asignación de memoria!");
    EXPECT_EQ(Cp1252ToUtf8(kPersonTexts[57]), "años de edad");
    EXPECT_EQ(Cp1252ToUtf8(kStatisticsTitles[25].caption), "Número de fábricas en funcionamiento");
}

TEST(InterfaceTexts, MemoryFaultHasAnEmptySecondLine) {
    EXPECT_TRUE(kLobbyTexts[36].empty());
    // The cast keeps both sides of type char; where char is signed, the byte would compare as -95
    // against 161.
    EXPECT_EQ(kLobbyTexts[35].front(), static_cast<char>(0xA1));  // the opening exclamation mark
    EXPECT_EQ(kLobbyTexts[37], "¿Seguro que quieres eliminar"_cp);
}

TEST(InterfaceTexts, NameIsOneSharedText) {
    for (std::string_view name : {kLobbyTexts[14], kOfferTexts[2], kPersonTexts[kPersonNameText], kConvoyColumnTexts[1]}) {
        EXPECT_EQ(name, "Nombre");
        // Equal addresses prove that the tables share one text, which equal contents alone would
        // not.
        EXPECT_EQ(name.data(), kNameWord.data());
    }
    EXPECT_EQ(kTavernPersonTexts[8].data(), kPirateWord.data());
    EXPECT_EQ(kShipyardColumnTexts[1].data(), kConvoyColumnTexts[2].data());
}

TEST(InterfaceTexts, PersonTextsHoldTheStandingAdjectivesTwice) {
    // Both runs must keep the order of kStandingAdjectives, since they are checked entry by entry
    // from their own starting index.
    for (size_t i = 0; i < kStandingAdjectives.size(); ++i) {
        EXPECT_EQ(kPersonTexts[kPersonAdjectiveTexts + i], kStandingAdjectives[i]);
        EXPECT_EQ(kPersonTexts[kPersonLetterAdjectiveTexts + i], kStandingAdjectives[i]);
    }
    EXPECT_EQ(kPersonTexts[kPersonPopularityTexts], "es extremadamente popular");
    EXPECT_EQ(kPersonTexts[kPersonCouncilTexts + 3], "no se relaciona socialmente con los consejeros.");
    EXPECT_EQ(kPersonTexts.back(), "Suma");
    // A standing past either end of the scale reads as that end.
    EXPECT_EQ(StandingAdjective(-1), "inexperto");
    EXPECT_EQ(StandingAdjective(14), "despiadado");
    EXPECT_EQ(StandingAdjective(255), "despiadado");
}
