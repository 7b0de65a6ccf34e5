// How a letter's text is put together: the formatter of the letter bodies
// (arguments by position or by number, mixed as some bodies mix them, and
// formats asking for more than they get), the date of a list row, and the
// frame of a shown letter: the header with its town and date in the font of
// the letter's kind, the scroll for official notices, the texts letters
// carry, and the types that show nothing.
#include "sidemenus/LetterText.h"

#include "ui/Session.h"
#include "common/Cp1252.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Each case formats once and compares the whole text. An unnumbered conversion takes the argument
// at its own place in the format, and the numbered ones before it count too: in the guild's sale
// two numbered fields come first, so the first %d is the third conversion and prints the third
// argument, 12.
TEST(LetterFormat, FillsEachConversionByItsPositionOrItsNumber) {
    // The zeros after %d are plain text that scales the amount: 12 prints as 1200 with %d00 and as
    // 120 with %d0. Format and expected text both pass through _cp because of the ñ, so that their
    // bytes can match; texts in plain ASCII compare equal without it.
    const std::string sold = std::string(
        "Hemos conseguido vender su edificio (%$2$s) en la subasta del Gremio de %$1$s. Ha sido adquirido por "
        "%d00\\C por %s %s. Ya se ha transferido el dinero a sus arcas. Esperamos que no tenga nada que objetar "
        "por la pequeña suma de %d0\\C que hemos retirado como pago por los servicios prestados."_cp);
    const std::string boughtAway = std::string(
        "Durante la subasta, hemos adquirido para usted un edificio (%$2$s) en la ciudad de %$1$s al precio de "
        "%d00\\C. Como sabe, nuestros honorarios ascienden a %d0\\C."_cp);
    const std::string bought = std::string(
        "Hemos adquirido para usted un edificio (%$2$s) en la subasta del gremio de %$1$s por la cantidad de "
        "%$3$d00\\C, comprado a %$4$s %$5$s."_cp);
    struct Case {
        const char* what;
        std::string format;
        std::vector<LetterArg> args;
        std::string expected;
    };
    // The later rows fix the edge cases. A conversion without an argument leaves nothing, not a
    // zero, so one argument gives "uno y  y ." with both gaps kept. Sequences that are no valid
    // conversion, a lone % at the end included, are copied as they stand. An argument prints by
    // what it holds when its type and the conversion disagree: "txt" survives %d, and -2 survives
    // %s. Under %u, -1 wraps to 4294967295, which is 2^32 - 1.
    const Case cases[] = {
        {"numbered", "%$2$s %$1$u", {7, "Visby"}, "Visby 7"},
        {"percent", "100%% %s", {"seguro"}, "100% seguro"},
        {"a guild's sale mixes both forms", sold, {"Riga", "Taller", 12, "Ana", "Berg", 12},
         std::string("Hemos conseguido vender su edificio (Taller) en la subasta del Gremio de Riga. Ha sido "
                     "adquirido por 1200\\C por Ana Berg. Ya se ha transferido el dinero a sus arcas. Esperamos que "
                     "no tenga nada que objetar por la pequeña suma de 120\\C que hemos retirado como pago por los "
                     "servicios prestados."_cp)},
        {"a purchase elsewhere", boughtAway, {"Riga", "Taller", 12, 12},
         std::string("Durante la subasta, hemos adquirido para usted un edificio (Taller) en la ciudad de Riga al "
                     "precio de 1200\\C. Como sabe, nuestros honorarios ascienden a 120\\C.")},
        {"a purchase, all numbered", bought, {"Riga", "Taller", 12, "Ana", "Berg"},
         std::string("Hemos adquirido para usted un edificio (Taller) en la subasta del gremio de Riga por la "
                     "cantidad de 1200\\C, comprado a Ana Berg.")},
        {"too few arguments", "%s y %u y %$5$s.", {"uno"}, "uno y  y ."},
        {"widths and flags", "%02u.%4d|%-4s|%.2s", {5, -3, "ab", "xyz"}, "05.  -3|ab  |xy"},
        {"no conversion", "50% %q %$x %", {}, "50% %q %$x %"},
        {"texts and numbers swapped", "%s|%d|%u", {-2, "txt", -1}, "-2|txt|4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatLetterText(c.format, c.args), c.expected);
    }
}

// Runs on a small game in the shared session, whose letter pool is emptied first so that a test
// meets just the letters it posts. The tests post through Post and hand the returned index, or the
// record behind it, to the function under test.
class LetterTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeSmallGame(TheSession());
        State().letters.Clear();
        local = State().seat.localMerchant;
    }
    void TearDown() override { test::EndSmallGame(TheSession()); }
    static CGameState& State() { return TheSession().MutableState(); }

    // A letter of the type for the local merchant, of the 5th of April 1402.
    uint16_t Post(uint8_t type, uint8_t key, std::string_view text = {}) {
        // Without a text no text block is set, which is how a test gets a letter that carries
        // nothing.
        CLetter letter = CLetter::OfWords(type, key, 0, 0);
        if (!text.empty()) letter.SetTextBlock(text);
        State().letters.PostLetter(static_cast<int>(local), letter);
        // The index is read from the front of the merchant's list, so this relies on the newest
        // letter standing first. Tests that post several letters in a row would otherwise get an
        // older one back.
        const uint16_t index = State().letters.ListOf(static_cast<int>(local)).front();
        CLetter& posted = *State().letters.GetLetter(index);
        // The date is written into the stored record after posting, so the expected texts do not
        // hang on the date of the small game.
        posted.day = 5;
        // The month counts from zero, so 3 is April, and it shares its byte with the unread flag.
        // Code that reads the month has to mask the flag off first.
        posted.month = static_cast<uint8_t>(3 | CLetter::kUnread);
        posted.year = 1402;
        return index;
    }

    // Filled in by SetUp from the seat; Post uses it as the receiver.
    uint32_t local = 0;
};

// The first date comes from an unread letter, so a flag left in the month would spoil the "04".
// Writing a plain 11 then clears the flag as well and checks the last month, which must print as
// 12.
TEST_F(LetterTextTest, ARowShowsItsDateWithTheMonthCountedFromOne) {
    const uint16_t i = Post(BRIEFSINN_SEESCHLACHTTEXT, 0, "x");
    EXPECT_EQ(LetterDateText(*State().letters.GetLetter(i)), "05.04.1402");
    State().letters.GetLetter(i)->month = 11;
    EXPECT_EQ(LetterDateText(*State().letters.GetLetter(i)), "05.12.1402");
}

// The key is an index into the towns, valid below GetTownCount(). The cases take the first and
// last town, the first key past the end and the largest byte; for the last two the town and its
// comma drop out and the date stands alone.
TEST_F(LetterTextTest, TheHeaderNamesTheTownOfAKeyBelowTheTownCountOnly) {
    const std::string first(State().names.GetTownName(0));
    const std::string last(State().names.GetTownName(State().world.GetTownCount() - 1));
    struct Case {
        uint8_t key;
        std::string expected;
    };
    const uint8_t lastKey = static_cast<uint8_t>(State().world.GetTownCount() - 1);
    // Unlike the list row, the header prints day and month without leading zeros: "5. 4. 1402".
    // The 3 passed to LetterHeader comes back as the digit in "\\f3_".
    const Case cases[] = {
        {0, "\n\\r\\f3_" + first + ",  5. 4. 1402\n\n\\l"},
        {lastKey, "\n\\r\\f3_" + last + ",  5. 4. 1402\n\n\\l"},
        {static_cast<uint8_t>(lastKey + 1), "\n\\r\\f3_5. 4. 1402\n\n\\l"},
        {255, "\n\\r\\f3_5. 4. 1402\n\n\\l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.key});
        const uint16_t i = Post(BRIEFSINN_SEESCHLACHTTEXT, c.key, "x");
        EXPECT_EQ(LetterHeader(State(), *State().letters.GetLetter(i), 3), c.expected);
    }
}

// Four types stand for the combinations of header font, background and width. The composed text
// must be the header followed directly by the carried text, with town 1 named because the letters
// are posted with key 1.
TEST_F(LetterTextTest, ALetterIsComposedInTheLookOfItsKind) {
    const std::string town(State().names.GetTownName(1));
    struct Case {
        const char* what;
        uint8_t type;
        std::string text;
        std::string header;
        CDialogBG::Style style;
        float aspect;
    };
    const Case cases[] = {
        {"a battle report: personal, its header small", BRIEFSINN_SEESCHLACHTTEXT, "Victoria.", "\\f1_",
         CDialogBG::kPlain, kLetterAspect},
        {"an election: official, on the scroll", BRIEFSINN_MEISTERWAHL, "Elegido.", "\\f3_", CDialogBG::kScroll,
         kLetterAspect},
        {"an expedition's trade: commercial, narrower", BRIEFSINN_EXPEDITIONSHANDEL, "Oro.", "\\f1_",
         CDialogBG::kPlain, kExpeditionLetterAspect},
        {"a seizure: personal", BRIEFSINN_KIPFAENDUNG, "Embargo.", "\\f3_", CDialogBG::kPlain, kLetterAspect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t i = Post(c.type, 1, c.text);
        // A fresh composition for each case, so no value left by the case before can satisfy a
        // check.
        LetterComposition composed;
        ASSERT_TRUE(ComposeLetter(State(), i, composed));
        EXPECT_EQ(composed.request.text, "\n\\r" + c.header + town + ",  5. 4. 1402\n\n\\l" + c.text);
        EXPECT_EQ(composed.request.style, c.style);
        EXPECT_FLOAT_EQ(composed.request.aspect, c.aspect);
        // These fields come out the same for the four types: no captions, no seal, closable by the
        // player and no tick at which the text would have to be built again.
        EXPECT_TRUE(composed.request.captions.empty());
        EXPECT_EQ(composed.request.sealTown, CParchmentDesc::kNoTown);
        EXPECT_TRUE(composed.request.canClose);
        EXPECT_EQ(composed.refreshTick, kNoLetterRefresh);
    }
}

// The font is looked up by type alone, without a game or a letter. Type 200 has no entry and must
// fall back to font 1 rather than index past the table.
TEST(LetterHeaderFont, CommercialNewsTakesTheSmallFontTheOtherKindsTheLarge) {
    struct Case {
        uint8_t type;
        int font;
    };
    // A shipyard's bill, an accusation, a launch, a promotion, and a type
    // beyond the table.
    for (const Case c : {Case{1, 1}, Case{10, 3}, Case{0, 3}, Case{6, 3}, Case{200, 1}}) {
        SCOPED_TRACE(int{c.type});
        EXPECT_EQ(LetterHeaderFont(c.type), c.font);
    }
}

// ComposeLetter reports by its result whether there is anything to show, so callers must test it
// before they use the composition. The refusals here have four causes: no text, a type that shows
// nothing, an index outside the pool and a record already deleted.
TEST_F(LetterTextTest, AnEmptyCarriedTextAHarvestNoticeAndAFreedRecordShowNothing) {
    const uint16_t empty = Post(BRIEFSINN_SEESCHLACHTTEXT, 1);
    const uint16_t harvest = Post(8, 1);
    // The length is given because the string constructor would otherwise stop at the zero: 5
    // letters, the zero and 4 letters make 10.
    const uint16_t stopped = Post(BRIEFSINN_SEESCHLACHTTEXT, 1, std::string("Hasta\0aqui", 10));
    LetterComposition composed;
    EXPECT_FALSE(ComposeLetter(State(), empty, composed));
    EXPECT_FALSE(ComposeLetter(State(), harvest, composed));
    // Valid indices end at Capacity() - 1, so this is the first one outside the pool.
    EXPECT_FALSE(ComposeLetter(State(), State().letters.Capacity(), composed));
    // A carried text ends at its first zero byte.
    ASSERT_TRUE(ComposeLetter(State(), stopped, composed));
    EXPECT_TRUE(composed.request.text.ends_with("\\lHasta"));
    // The same index composed a letter a moment ago. After the deletion it must be refused, so an
    // index kept by a caller can go stale.
    State().letters.DeleteLetter(static_cast<int>(local), stopped);
    EXPECT_FALSE(ComposeLetter(State(), stopped, composed));
}

// The title needs just the record, so neither letter is posted. A mission brings its own title as
// the first of its zero-separated strings, while the other type gets a fixed title.
TEST_F(LetterTextTest, AMissionLetterIsListedUnderItsOwnTitle) {
    CLetter mission;
    mission.type = BRIEFSINN_MISSION_PERSOENLICH;
    // The three strings have 10, 8 and 7 characters; with two zeros between them and the literal's
    // closing zero that makes 28, so the last string is terminated too.
    mission.SetMission({}, std::string("Un encargo\0El texto\0Aceptar", 28));
    EXPECT_EQ(LetterListTitle(mission), "Un encargo");
    EXPECT_EQ(LetterListTitle(CLetter::OfWords(BRIEFSINN_MEISTERWAHL, 0, 0, 0)), "Elecciones");
}

} // namespace
} // namespace velmora
