// Mission letters as the players receive them: the composed text with its
// placeholders written out, questions and where their answers go, map and
// suitor letters, and the pictures and parchment the screens are asked for.

#include "common/Cp1252.h"
#include "kit/Reload.h"
#include "rules/MissionKit.h"
#include "rules/MissionLetters.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/LetterPool.h"
#include "world/TownDayKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace velmora;
using namespace std::string_literals;

namespace {

// Stands in for the screens while a test runs: it registers itself as the game view and keeps what
// the rules report, so a test can compare the calls afterwards. Declare it after the state and
// before running the script; calls made earlier go to the view that was set before.
class ScreenRecorder : public IGameView {
public:
    // SetGameView hands back the view it replaces. Recorders that overlap must end in reverse
    // order, or a later destructor puts back a view that is already gone.
    ScreenRecorder() : m_previous(SetGameView(this)) {}
    ~ScreenRecorder() override { SetGameView(m_previous); }

    using IGameView::InterruptForEvent;
    // Keeps merchant, town and kind and drops the two integers before the town and the last
    // argument, so no expectation here covers those.
    void InterruptForEvent(uint16_t merchant, int, int, int town, int kind, uint16_t) override {
        notices.emplace_back(merchant, town, kind);
    }
    void ShowFirstUnread() override { ++firstUnread; }
    void ShowEventPicture(int kind, int a, int b, std::string_view title, std::string_view text) override {
        // Stored for every kind, in the order of the calls, while words are kept only for kind 22;
        // an index in texts therefore need not match the same index in events.
        events.emplace_back(kind, a, b);
        // Only a script's own picture brings words.
        if (kind == 22) texts.push_back(std::string(title) + "|" + std::string(text));
    }
    void ShowTextParchment(std::string_view text) override { parchments.emplace_back(text); }

    std::vector<std::tuple<uint16_t, int, int>> notices;
    std::vector<std::tuple<int, int, int>> events;
    std::vector<std::string> texts;
    std::vector<std::string> parchments;
    int firstUnread = 0;

private:
    // Declared after the record vectors, so it is initialised after them: by the time
    // SetGameView(this) runs, the containers the overrides write to exist. The pointer is borrowed
    // and only put back.
    IGameView* m_previous;
};

// Merchants 0 to humans - 1 get computerFlags 0 and the rest of the four get 1, so
// MakeLetterWorld(3) leaves merchant 3 to the computer. The player at this machine is always
// merchant 0, which decides whose letters and parchments reach the screen.
std::unique_ptr<CGameState> MakeLetterWorld(int humans = 1) {
    auto state = std::make_unique<CGameState>();
    test::MakeTownWorld(*state, 8, 4);
    for (uint16_t m = 0; m < 4; ++m) state->world.GetMerchant(m)->computerFlags = m < humans ? 0 : 1;
    state->seat.ownSlot = 0;
    state->seat.localMerchant = 0;
    return state;
}

// Relies on ListOf giving the latest letter first; the tests send many letters to one merchant and
// read each back through here. The pointer belongs to the state's letter pool, and an empty list
// gives null.
const CLetter* Newest(const CGameState& state, int merchant) {
    const std::vector<uint16_t> list = state.letters.ListOf(merchant);
    return list.empty() ? nullptr : state.letters.GetLetter(list.front());
}

std::string TextOf(const CLetter& l) {
    const auto t = l.MissionText();
    // Built from the range and not from a C string, because the text holds zeros between title,
    // body and answers and would otherwise stop after the title.
    return std::string(t.begin(), t.end());
}

// The body of a letter text: what lies between the title's zero and its own.
std::string BodyOf(const std::string& text) {
    // For "Título" in Cp1252 the zero sits at 6, so the body starts at 7. With no zero at all,
    // npos + 1 wraps to 0 and the whole text counts as the body.
    const size_t from = text.find('\0') + 1;
    return text.substr(from, text.find('\0', from) - from);
}

// Spells out a text with zeros inside: a plain literal turned into a std::string would end at its
// first zero.
std::string LetterBytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(MissionLetters, EveryPlaceholderInOneTable) {
    auto state = MakeLetterWorld();
    CWorld& world = state->world;
    const CNameLists& names = state->names;
    CMerchant& man = *world.GetMerchant(0);
    man.isMale = 1;
    world.GetMerchant(1)->isMale = 0;
    const uint32_t tick = world.tick;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    // Indexed from 0, while TicksToDate counts months from 1, hence the month - 1 in the %D row.
    // %M itself counts from 0 and wraps: 13 becomes 1, "febrero".
    constexpr const char* kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio",
                                       "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    // Read once before the table is built, so the %F row holds only as long as running the other
    // rows' scripts does not change this person's names.
    uint8_t first = 0, family = 0;
    world.GetPersonNames(&first, &family);
    constexpr std::string_view kRanks[] = {"mercader", "maestro mercader", "patrono", "notable",
                                           "consejero", "prohombre", "alcalde", "gobernador"};

    // Variables: a the man (0), b the woman (1), c a value.
    const struct {
        std::string body;
        // Goes into script variable c; a, b and d stay 0, 1 and 2 for every row.
        int32_t c;
        std::string expected;
    } rows[] = {
        {"%%{c}", 0, "%"},
        {"50%%{0} más", 0, std::string("50% más"_cp)},
        {"%0{a}", 0, "Querido "},
        {"%4{a}%4{b}", 0, "Ilustre Sr. Ilustre Sra. "},
        {"%6{b}|%7{a}", 0, "la mujer adecuada |"s + std::string("Estimado señor "_cp)},
        {"%8{a}%9{a}", 0, ""},
        {"%A{a} %a{b} %z{a} %G{b} %g{a}", 0, "El la el Ella "s + std::string("él"_cp)},
        {"%R{a}", 0, std::string(kRanks[man.GetHomeTownLevel()])},
        {"%n{a}/%v{a}", 0, std::string(man.GetFamilyName(names)) + "/" + std::string(man.GetFirstName(names))},
        {"%n{c}%v{c}%R{c}%A{c}%0{c}", 999, ""},
        {"%N{c}", 3, std::string(names.GetFamilyName(3))},
        {"%V{c}", 5, std::string(names.GetFirstName(5))},
        {"%F{c}", 0, std::string(names.GetFirstName(first)) + " " + std::string(names.GetFamilyName(family))},
        {"%Q{c}", 7, std::string(names.GetShipName(7))},
        {"%s{c}", 999, ""},
        {"%t{c}", 10, std::string(names.GetTownName(2))},
        {"%K{c}", 3, std::string(names.GetTavernName(3))},
        {"%S{c}", 7, std::string("galeón"_cp)},
        {"%W{c}", 25, "carne"},
        {"%W{c}", -1, ""},
        {"%w{c}", 0, "\\L grano"},
        {"%w{c}", 3, "\\B cerveza"},
        {"%e{c}%e{c}", 11, "\\L\\L"},
        {"%E{0}%E{1}", 0, "\\B\\L"},
        {"%B{c}", -42, "-42"},
        {"%c{c}", 1500, "1500\\C"},
        {"%D{c}", static_cast<int32_t>(tick),
         std::to_string(day) + ". " + kMonths[month - 1] + " " + std::to_string(year)},
        {"%M{c}", 13, "febrero"},
        {"%M{c}", -1, ""},
        {"%k{c}", 12, "\\t20014_\\t20014_\\t20015_\\t20015_"},
        {"%k{c}", -3, ""},
        {"%Z{c}x", 1, "x"},
        {"a%+{c}b", 3, "ab"},
        {"a%-{0}{7}{9}b", 0, "ab"},
    };
    // All rows share one world, so their letters pile up with merchant 0 and each row must read
    // the newest one before the next is sent.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        // The operands are letter type 0, then d, the answer variable c, the offer d, the
        // recipient a (merchant 0), no answers and no notice. The body is pasted between quotes,
        // so a row must not contain a quote itself.
        const std::string statement = "mission_letter 0 d c d a 0 0 \"Título\" \"" + row.body + "\"";
        const test::MissionOutcome o = test::RunMissionStatements(*state, statement, {0, 1, row.c, 2});
        ASSERT_TRUE(o.kept);
        const CLetter* l = Newest(*state, 0);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->type, BRIEFSINN_MISSION_OEFFENTLICH);
        EXPECT_EQ(BodyOf(TextOf(*l)), row.expected);
        // Seven bytes: six for the title, since í is a single byte in Cp1252, and one for its
        // zero.
        EXPECT_EQ(TextOf(*l).substr(0, 7), std::string("Título"_cp) + '\0');
    }
    // The header bytes the two silent codes set.
    test::RunMissionStatements(*state, "mission_letter 0 d c d a 0 0 \"T\" \"%+{c}%-{0}{7}{9}\"", {0, 1, 0x103, 2});
    const CLetter& l = *Newest(*state, 0);
    // The header field is one byte wide, so 0x103 keeps only its low byte, 3.
    EXPECT_EQ(l.HeaderU8(mission::kHeadMerchant), 3);
    EXPECT_EQ(l.HeaderU8(mission::kHeadByteA), 7);
    EXPECT_EQ(l.HeaderU8(mission::kHeadByteB), 9);
}

// Title, body and answers share one buffer; what does not fit is cut and
// the text still ends with its zero.
TEST(MissionLetters, TextIsCutAtTheBuffer) {
    auto state = MakeLetterWorld();
    // A million makes %k write far more than the buffer takes. Variable c is also the answer
    // variable, which a question sets to 2, so the text has to be composed from the old value
    // before that overwrite.
    const test::MissionOutcome o =
        test::RunMissionStatements(*state, "mission_letter 0 d c d a 2 0 \"T\" \"%k{c}\" \"Sí\" \"No\"", {0, 0, 1000000, 2});
    ASSERT_TRUE(o.kept);
    const CLetter& l = *Newest(*state, 0);
    EXPECT_EQ(TextOf(l).size(), mission::kLetterTextSize);
    EXPECT_EQ(TextOf(l).back(), '\0');
    // The first header word is the text's length in bytes, its closing zero included.
    EXPECT_EQ(l.HeaderU32(0), mission::kLetterTextSize);

    // A short letter: title, body, two answers.
    test::RunMissionStatements(*state, "mission_letter 0 d c d a 2 0 \"T\" \"B\" \"Sí\" \"No\"", {0, 0, 0, 2});
    // Ten bytes in all: each of the four parts ends with its own zero, the last answer too.
    EXPECT_EQ(TextOf(*Newest(*state, 0)), LetterBytes({'T', 0, 'B', 0}) + std::string("Sí"_cp) + LetterBytes({0, 'N', 'o', 0}));
}

TEST(MissionLetters, QuestionsAndTheirAnswerVariables) {
    // The order fixes the indices used below: k is 0, c0 to c7 are 1 to 8, r0 to r7 are 9 to 16
    // and offer is 17. Moving a name shifts every vars and header number in this test.
    const std::string names = "k c0 c1 c2 c3 c4 c5 c6 c7 r0 r1 r2 r3 r4 r5 r6 r7 offer";
    {
        SCOPED_TRACE("one merchant asked");
        auto state = MakeLetterWorld(4);
        std::vector<int32_t> vars(18, 0);
        vars[9] = 3;
        vars[17] = 5000;
        const test::MissionOutcome o =
            test::RunMissionStatements(*state, "mission_letter 1 k c0 offer r0 2 0 \"T\" \"B\" \"Sí\" \"No\"", vars, 1, names);
        ASSERT_TRUE(o.kept);
        // c0 started at 0, so the 2 was written by sending the question.
        EXPECT_EQ(o.variables[1], 2) << "no answer yet";
        ASSERT_EQ(state->letters.ListOf(3).size(), 1u);
        const CLetter& l = *Newest(*state, 3);
        EXPECT_EQ(l.type, BRIEFSINN_MISSION_AMTLICH);
        EXPECT_EQ(l.HeaderU32(mission::kHeadOffer), 5000u);
        EXPECT_EQ(l.HeaderU16(mission::kHeadEvent), o.event);
        // The header holds variable indices, not values: 1 is c0 and, further down, 9 is r0,
        // although r0 contains merchant 3. Together with the event they tell which mission
        // variable an answer belongs to.
        EXPECT_EQ(l.HeaderU8(mission::kHeadAnswerVar), 1);
        EXPECT_EQ(l.HeaderU8(mission::kHeadAnswers), 2);
        EXPECT_EQ(l.HeaderU8(mission::kHeadRecipient), 9);
        // 0xFF marks the field as unset, since this body has no %+ code to fill it.
        EXPECT_EQ(l.HeaderU8(mission::kHeadMerchant), 0xFF);
        EXPECT_TRUE(state->letters.ListOf(0).empty());
    }
    {
        SCOPED_TRACE("every human of three");
        auto state = MakeLetterWorld(3);
        std::vector<int32_t> vars(18, 0);
        // -1 in r0 selects every human merchant instead of naming one.
        vars[9] = -1;
        const test::MissionOutcome o =
            test::RunMissionStatements(*state, "mission_letter 2 k c0 offer r0 2 0 \"T\" \"B\" \"Sí\" \"No\"", vars, 1, names);
        ASSERT_TRUE(o.kept);
        const std::vector<int32_t> recipients(o.variables.begin() + 9, o.variables.begin() + 17);
        // The selector is replaced by the list of those asked, and the unused places are filled
        // with -1. That overwrites r0 to r7, so eight variables must follow one another from the
        // recipient operand on.
        EXPECT_EQ(recipients, (std::vector<int32_t>{0, 1, 2, -1, -1, -1, -1, -1}));
        const std::vector<int32_t> answers(o.variables.begin() + 1, o.variables.begin() + 9);
        // All eight answer variables are set to 2, though only three merchants were asked.
        EXPECT_EQ(answers, std::vector<int32_t>(8, 2));
        for (int m = 0; m < 3; ++m) {
            ASSERT_EQ(state->letters.ListOf(m).size(), 1u) << m;
            // Each recipient answers into a variable of their own: merchant 0 into c0 at index 1,
            // merchant 2 into c2 at index 3.
            EXPECT_EQ(Newest(*state, m)->HeaderU8(mission::kHeadAnswerVar), 1 + m);
        }
        EXPECT_TRUE(state->letters.ListOf(3).empty()) << "computer merchants are not asked";
    }
    {
        SCOPED_TRACE("a tavern letter goes to whom the variable names, answers or not");
        auto state = MakeLetterWorld(2);
        std::vector<int32_t> vars(18, 0);
        vars[9] = -1;
        // Type 7 with -1 still reaches both humans, but unlike type 2 above it does not expand the
        // selector into a recipient list.
        const test::MissionOutcome o =
            test::RunMissionStatements(*state, "mission_letter 7 k c0 offer r0 2 0 \"T\" \"B\" \"Sí\" \"No\"", vars, 1, names);
        ASSERT_TRUE(o.kept);
        EXPECT_EQ(o.variables[1], 2);
        EXPECT_EQ(o.variables[9], -1) << "the selector stays";
        for (int m = 0; m < 2; ++m) {
            ASSERT_NE(Newest(*state, m), nullptr);
            EXPECT_EQ(Newest(*state, m)->type, BRIEFSINN_MISSION_KNEIPENTYP);
        }
    }
}

// A letter that asks to be noticed stops time for its recipient and opens
// the messages menu when the player here is among them.
TEST(MissionLetters, NotifiedLettersReachTheScreens) {
    auto state = MakeLetterWorld(2);
    ScreenRecorder screen;
    // The first operand, a = 4, comes back as the notice's town, d = 1 is the recipient, and the
    // last literal is the flag that asks for the notice.
    test::RunMissionStatements(*state, "mission_letter 0 a b c d 0 1 \"T\" \"B\"", {4, 0, 0, 1});
    ASSERT_EQ(screen.notices.size(), 1u);
    EXPECT_EQ(screen.notices[0], std::make_tuple(uint16_t{1}, 4, 18));
    EXPECT_EQ(screen.firstUnread, 0) << "another player's letter";
    test::RunMissionStatements(*state, "mission_letter 0 a b c d 0 1 \"T\" \"B\"", {4, 0, 0, 0});
    EXPECT_EQ(screen.firstUnread, 1);
    test::RunMissionStatements(*state, "mission_letter 0 a b c d 0 0 \"T\" \"B\"", {4, 0, 0, 0});
    EXPECT_EQ(screen.firstUnread, 1) << "without the flag";
    // One notice for each of the two flagged letters; the third, sent without the flag, added
    // none.
    EXPECT_EQ(screen.notices.size(), 2u);
}

TEST(MissionLetters, MapAndSuitorLetters) {
    auto state = MakeLetterWorld();
    // The last operand picks the letter type: 0 gives the new map's letter, 1 the other one, with
    // the same payload in both.
    for (int32_t held : {0, 1}) {
        test::RunMissionStatements(*state, "map_letter a b c d e", {17, 0, 0x1FF, 3, held});
        const CLetter& l = *Newest(*state, 0);
        EXPECT_EQ(l.type, held ? BRIEFSINN_MISSIONSKARTE : BRIEFSINN_MISSIONSKARTENEU);
        EXPECT_EQ(l.key, 3);
        EXPECT_EQ(l.U16At(8), 0);
        // 0x1FF does not fit in a byte, so this also checks that the field keeps all 16 bits.
        EXPECT_EQ(l.U16At(10), 0x1FF);
        // The script passes a map position, but the letter stores the coordinates that MapTarget
        // derives from it.
        const auto [x, y] = CLetterPool::MapTarget(17);
        EXPECT_EQ(l.U16At(12), static_cast<uint16_t>(x));
        EXPECT_EQ(l.U16At(14), static_cast<uint16_t>(y));
    }
    EXPECT_FALSE(test::RunMissionStatements(*state, "map_letter a b c d e", {100, 0, 0, 3, 0}).kept)
        << "a map position beyond the hundred is a script fault";

    // The suitor: a = 2, c = 1 gives 10 for a man's letter, plus the tick's
    // remainder.
    CMerchant& m = *state->world.GetMerchant(0);
    // Set explicitly because the seventh parameter starts from 10 only for a man's letter.
    m.isMale = 1;
    test::RunMissionStatements(*state, "candidate_letter a b c d e f g h", {11, 22, 0, 5, 0x21, 66, 5, 4});
    const CLetter& l = *Newest(*state, 0);
    EXPECT_EQ(l.type, BRIEFSINN_WERBER_2NDBRIEF);
    EXPECT_EQ(l.key, 5);
    // The third byte works out as (2 + 1) >> 1 = 1, the fifth as 0x21 with its top bit set, 0xA1,
    // and the seventh lies between 10 and 14. The tick is read after the run, so this expects the
    // run to leave the clock alone.
    const std::array<uint8_t, 8> expected = {11, 22, ((2 + 1) >> 1) & 3, 5, 0x21 | 0x80, 66,
                                             static_cast<uint8_t>(10 + state->world.tick % 5), 14};
    EXPECT_EQ(l.params, expected);
}

TEST(MissionLetters, PicturesAndTheTextParchment) {
    auto state = MakeLetterWorld();
    ScreenRecorder screen;
    // Variable a is 0, the local merchant, and b is 1, who is not, so "Adiós" must leave no
    // parchment.
    test::RunMissionStatements(*state, "show_text a \"Hola\"\nshow_text b \"Adiós\"", {0, 1});
    EXPECT_EQ(screen.parchments, std::vector<std::string>{"Hola"}) << "only the player here sees it";

    test::RunMissionStatements(*state, "event_picture \"Título\" \"Texto\"", {});
    ASSERT_EQ(screen.events.size(), 1u);
    EXPECT_EQ(screen.events[0], std::make_tuple(22, 0, 0));
    EXPECT_EQ(screen.texts[0], std::string("Título|Texto"_cp));

    // Only events is emptied. The notice count below still covers the whole test, so it also shows
    // that the texts and the script's picture raised none.
    screen.events.clear();
    // Merchant 2 is run by the computer in this world, yet both the picture and the notice are
    // reported for it; 999 names nobody and yields neither.
    test::RunMissionStatements(*state, "treasure_found a\ntreasure_found b", {2, 999});
    ASSERT_EQ(screen.events.size(), 1u) << "no merchant 999";
    EXPECT_EQ(screen.events[0], std::make_tuple(29, 2, 0));
    ASSERT_EQ(screen.notices.size(), 1u);
    EXPECT_EQ(screen.notices[0], std::make_tuple(uint16_t{2}, int{state->world.GetMerchant(2)->homeTown}, 38));

    screen.events.clear();
    test::RunMissionStatements(*state, "game_end_picture a\ngame_end_picture b", {1, 0});
    // A value of 1 gives picture 25 and 0 gives picture 26 with 4 as its first argument, recorded
    // in script order.
    EXPECT_EQ(screen.events, (std::vector<std::tuple<int, int, int>>{{25, 0, 0}, {26, 4, 0}}));
}

// A mission letter with its header and text survives a save and a load.
TEST(MissionLetters, LettersKeepTheirPayloadAcrossALoad) {
    auto state = MakeLetterWorld();
    test::RunMissionStatements(*state, "mission_letter 3 d c d a 2 0 \"Título\" \"%n{a}\" \"Sí\" \"No\"", {0, 0, 0, 6});
    // Refers to the letter inside the original state, which stays alive next to the loaded one so
    // that the two can be compared directly.
    const CLetter& sent = *Newest(*state, 0);
    // The letter outlives its mission, whose script only the data set has.
    state->events.RemoveAllOfType(EREIGNIS_MISSION);
    const std::unique_ptr<CGameState> loaded = test::ReloadedGame(*state);
    ASSERT_NE(loaded, nullptr);
    const CLetter* back = Newest(*loaded, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, BRIEFSINN_MISSION_AUTOMATISCH);
    // The whole header is compared, including the event index of the mission removed above, so
    // loading must keep it even though that event is gone.
    EXPECT_EQ(back->MissionHeader(), sent.MissionHeader());
    EXPECT_EQ(TextOf(*back), TextOf(sent));
}

} // namespace
