// The chronicle and what shown letters do beside their text. The chronicle's
// text in a small game: entries grouped under their dates, the heading with
// today's date, an empty list, a merchant beyond the count. Then, in a
// running game on the generated data set: the chronicle opened from the
// game screen, a broker's letter with its portrait, a settled loan's answer
// sent at once, a sunken ship's position shown on the sea chart and a map
// letter's picture kept only while it is shown.
#include "sidemenus/ChronicleText.h"

#include "2DLib/AnimButton.h"
#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "kit/DrawnTexts.h"
#include "kit/SmallGame.h"
#include "sidemenus/LetterJoin.h"
#include "sidemenus/LetterText.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuInfos.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using lettertest::operator+;

// A letter of the global list, dated day.month.year (month from 1).
uint16_t PostNews(CGameState& state, const CLetter& letter, uint8_t day, uint8_t month, uint16_t year) {
    // The letter goes into the pool first and is dated afterwards, since the dating needs the
    // posted copy and not the caller's letter.
    state.letters.PostLetter(kToGlobalList, letter);
    // This relies on a freshly posted letter standing at the front of its list. If posting
    // appended instead, the date below would land on an older entry.
    const uint16_t index = state.letters.ListOf(kToGlobalList).front();
    CLetter& posted = *state.letters.GetLetter(index);
    posted.day = day;
    // The stored month counts from 0, as world.month does: a caller's 3 for March is kept as 2.
    posted.month = static_cast<uint8_t>(month - 1);
    posted.year = year;
    return index;
}

// Checks the chronicle's text without windows. Each test gets a small game in the shared session
// with an empty letter pool and a fixed day, so the expected strings can be written out in full.
class ChronicleTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeSmallGame(TheSession());
        // Letters the small game might bring along would show up as extra entries in the exact
        // comparisons.
        State().letters.Clear();
        State().world.day = 5;
        // Months count from 0, so 2 is March, and the heading must read "5 de mar. de 1302".
        State().world.month = 2;
        State().world.year = 1302;
    }
    // The session outlives the fixture, so the game is ended here before another test sets up its
    // own.
    void TearDown() override { test::EndSmallGame(TheSession()); }
    static CGameState& State() { return TheSession().MutableState(); }
    // Expected texts take town names from the game's own name lists, so they follow the game's
    // data instead of fixed spellings.
    static std::string Town(int t) { return std::string(State().names.GetTownName(static_cast<uint32_t>(t))); }
};

// Posts four entries in the order of their dates and expects them reversed, with one date line
// over the three entries of 3 March.
TEST_F(ChronicleTextTest, EntriesStandUnderTheirDatesNewestFirst) {
    const std::string heading(
        "\\c\\f2_Crónica de 5 de mar. de 1302\n\\l"_cp);
    // The trailing space ends the chronicle whether or not it has entries; the full text below
    // ends with it too.
    EXPECT_EQ(ComposeChronicle(State()), heading + " ") << "an empty list: the heading alone";

    const CMerchant& merchant = *State().world.GetMerchant(1);
    const std::string name = std::string(merchant.GetFirstName(State().names)) + " " +
                             std::string(merchant.GetFamilyName(State().names));
    PostNews(State(), CLetter::OfWords(88, 2, 0, 0), 1, 2, 1302);                 // plague
    PostNews(State(), CLetter::OfWords(54, 1, 0, 0), 3, 3, 1302);                 // a wall
    PostNews(State(), CLetter::OfWords(12, 3, 1, 2, 3, 0), 3, 3, 1302);           // merchant 1 joins the guild
    PostNews(State(), CLetter::OfWords(12, 3, 99, 2, 3, 0), 3, 3, 1302);          // a merchant beyond the count
    // This picture mark follows every entry, including one whose own text is empty.
    const std::string separator = "\n\n\\c\\t16063_";
    // Only the lowest bit of isMale chooses the article, so the test masks it in the same way.
    const std::string article = (merchant.isMale & 1) ? "El" : "La";
    // Read from the top: the entry for merchant 99 was posted last and so comes first, but it has
    // no text, leaving just its paragraph marks and a separator. The guild entry and the wall
    // follow under the same date line, then the date line of 1 February with the plague. Dropping
    // the empty entry altogether would break this comparison.
    EXPECT_EQ(ComposeChronicle(State()),
              heading + "\\c\\f3_3. 3. 1302" + "\n\n\\l\\f0_" + separator + "\n\n\\l\\f0_" + article +
                  " competente notable " + name + " se ha inscrito hoy en el gremio de la ciudad de " + Town(3) + "." +
                  separator + "\n\n\\l\\f0_La ampliación de la muralla de la ciudad de "_cp + Town(1) +
                  " ha concluido." + separator + "\n\n" + "\\c\\f3_1. 2. 1302" +
                  "\n\n\\l\\f0_La peste se extiende por las estrechas callejuelas de "_cp + Town(2) +
                  ". Los habitantes intentan salvarse de la fría mano de la muerte."_cp + separator + " ");
}

// Calls the entry composer directly, without dates or separators, so a failure points to the
// wording of a single letter type.
TEST_F(ChronicleTextTest, EntriesTellTheirNewsAndTypesWithoutNewsAreEmpty) {
    struct Case {
        const char* what;
        CLetter letter;
        std::string entry;
    };
    // The second argument of OfWords names the town, and the words after it carry the figures. In
    // the siege letters the first word is the number of days and the next two form the plunder,
    // low word first: 0x86A0 and 1 give 34464 + 65536 = 100000. Both at 0xFFFF select the text of
    // a repelled siege. The last word counts burnt buildings, and 7 instead of 0 selects the
    // longer text. For the mayor, the words are first name 1, family name 2, 5 votes and 9
    // possible. The last two cases must yield an empty string.
    const Case cases[] = {
        {"a siege repelled", CLetter::OfWords(56, 1, 40, 0xFFFF, 0xFFFF, 0),
         "Las huestes enemigas han sido derrotadas después de 40 días de asedio sobre la ciudad de "_cp + Town(1) +
             ". Debemos agradecer la victoria a nuestras valientes tropas."},
        {"a town taken and plundered", CLetter::OfWords(56, 1, 12, 0x86A0, 1, 0),
         "Las huestes enemigas han atravesado las defensas de "_cp + Town(1) +
             " tras 12 días de asedio y han saqueado las arcas de la ciudad. Se han apoderado de 100000\\C."_cp},
        {"a town taken and burnt", CLetter::OfWords(56, 1, 12, 500, 0, 7),
         "Las huestes enemigas han atravesado las defensas tras 12 días de asedio en "_cp + Town(1) +
             ". Han saqueado las arcas de la ciudad apoderándose de 500\\C y han destruido 7 edificios."_cp},
        {"a mayor elected", CLetter::OfWords(85, 2, 1, 2, 5, 9),
         "Se ha celebrado hoy la elección del alcalde de "_cp + Town(2) + ". " +
             std::string(State().names.GetFirstName(1)) + " " + std::string(State().names.GetFamilyName(2)) +
             " ha sido elegido por 5 votos de 9 posibles."},
        {"a land route opened", CLetter::OfWords(111, 1, 0x0901, 0x0302, 0, 0x0201),
         "El eminente mercader " + std::string(State().names.GetFirstName(2)) + " " +
             std::string(State().names.GetFamilyName(3)) + " ha completado la ruta comercial terrestre entre " +
             Town(1) + " y " + Town(2) + "."},
        {"a career step of a merchant beyond the count", CLetter::OfWords(6, 1, 0, 2, 99, 3), ""},
        {"a type without news", CLetter::OfWords(7, 1, 0, 0), ""},
    };
    for (const Case& c : cases) {
        // Adds the case's label to a failure message, as the loop would otherwise not tell which
        // letter failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChronicleEntryText(State(), c.letter), c.entry);
    }
}

// Opens letters in the real windows of a running game. A test posts a letter to the local
// merchant, has the game view show it, and then looks at the parchment's layout, the commands
// waiting to be sent, or the drawn pixels.
class LetterShownTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        // Init has to come before the window lookups: the tests reach the menu and the parchment
        // through FindWindow, and a missing one stops the test here instead of failing on a null
        // pointer later.
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSideMenu_Infos>(), nullptr);
        ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
        State().letters.Clear();
        local = static_cast<int32_t>(State().seat.localMerchant);
        g_FrameClock.gameClock = 100000;
        // Throws away commands queued during the setup, so the next call returns only what the
        // test itself caused.
        Sent();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    // Copies the waiting commands and then empties the queue, so a second call returns only newer
    // ones. Called for its effect alone, it marks the start of what a test wants to observe.
    static std::vector<CGameCommand> Sent() {
        CGameSession& session = TheSession();
        std::vector<CGameCommand> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
        session.outgoing.Reset();
        return out;
    }
    // A letter for the local merchant, opened as the messages button opens
    // the newest unread one.
    uint16_t Show(const CLetter& letter) {
        State().letters.PostLetter(local, letter);
        // The index is taken before the letter is shown and handed back, because a command that
        // answers a letter refers to it by this number.
        const uint16_t index = State().letters.ListOf(local).front();
        GameView().ShowFirstUnread();
        return index;
    }
    // The textures of the pictures the shown text lays out.
    static std::vector<int> LaidOutPictures() {
        std::vector<int> out;
        // Reads the finished layout and not the text's marks, so a picture counts only once the
        // layout has placed it on a line.
        for (const TextLine& line : FindWindow<CDialogParchment>()->GetLayout().GetLines())
            for (const TextPicture& p : line.pictures) out.push_back(p.texture);
        return out;
    }
    // Gives -1 for an id that is not in the resource table. Tests therefore check for a value
    // above 0 before they search the layout for it.
    static int TextureOf(int id) {
        const CPackedTexture* t = g_ResourceTable.FindByID(id);
        return t ? t->GetTexture() : -1;
    }
    // A frame drawn, the text parchment's pixels read, and the screen kept
    // as a picture for a person to look at.
    std::vector<uint32_t> ShownPixels(const char* name) {
        const CDialogParchment& text = *FindWindow<CDialogParchment>();
        // The pixels come row by row in the parchment's width, so pixel (x, y) of the window
        // stands at y * width + x.
        std::vector<uint32_t> pixels = FramePixels(text.GetX(), text.GetY(), text.GetWidth(), text.GetHeight());
        Grab(name);
        return pixels;
    }
    static void Grab(const char* name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "sheets";
        std::filesystem::create_directories(folder);
        // A failed grab marks the test as failed but lets it run on, since the picture is not part
        // of what the test compares.
        EXPECT_NE(rdx_GrabScreen(0, (folder / name).c_str()), 0);
    }

    int32_t local = 0;
};

TEST_F(LetterShownTest, TheChronicleOpensFromTheGameScreenOnTheScroll) {
    // Two entries are posted, hence the two separator pictures counted further down.
    PostNews(State(), CLetter::OfWords(88, 2, 0, 0), 1, 2, 1302);
    PostNews(State(), CLetter::OfWords(89, 1, 0, 0), 3, 3, 1302);
    // The messages menu lies open when the chronicle is asked for.
    CMenuBase::Toggle(FindWindow<CSideMenu_Infos>(), nullptr);
    // The menu slides with the game clock, so the clock is pushed on by 20 before each update. The
    // limit of 200 steps, 4000 clock units in total, turns a menu that never opens into a failed
    // check instead of an endless loop.
    for (int i = 0; i < 200 && FindWindow<CSideMenu_Infos>()->GetSlideState() != CMenuBase::kOpen; ++i) {
        g_FrameClock.gameClock += 20;
        FindWindow<CSideMenu_Ship>()->Update();
        FindWindow<CSideMenu_Infos>()->Update();
    }
    ASSERT_EQ(CMenuBase::GetCurrent(), FindWindow<CSideMenu_Infos>());
    ASSERT_EQ(FindWindow<CSideMenu_Infos>()->GetSlideState(), CMenuBase::kOpen);
    ASSERT_NE(screen.GetDateAnim(), nullptr);
    g_ScreenList.SetGameScreen(&screen);
    // Drops whatever opening the menu queued, so the later check for an empty queue covers the
    // chronicle alone.
    Sent();
    // The date on the top bar opens the chronicle.
    CAnimButton& date = *screen.GetDateAnim();
    // A full click needs the pointer over the button, then press and release. OnFrame runs
    // afterwards and before the parchment is looked for, giving the screen a frame to act on the
    // click.
    date.OnMouseEnter(0);
    date.HandleMouseEvent({}, kMouseLeftDown);
    date.HandleMouseEvent({}, kMouseLeftUp);
    date.OnMouseLeave(false);
    screen.OnFrame();
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_EQ(FindWindow<CDialogParchment>()->GetStyle(), CDialogBG::kScroll);
    // Either sign is enough: another menu has become current, or this one has left the open state,
    // for instance because it is still sliding shut.
    EXPECT_TRUE(CMenuBase::GetCurrent() != FindWindow<CSideMenu_Infos>() || FindWindow<CSideMenu_Infos>()->GetSlideState() != CMenuBase::kOpen)
        << "the side menu closes";
    const std::vector<int> pictures = LaidOutPictures();
    ASSERT_GT(TextureOf(kChronicleSeparator), 0);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), TextureOf(kChronicleSeparator)), 2);
    EXPECT_TRUE(Sent().empty()) << "the chronicle changes nothing";
    const std::vector<uint32_t> pixels = ShownPixels("chronicle.png");
    // A pixel counts as paper when its three channels add up to more than 450 of 765. A light
    // brown of 200, 180, 140 gives 520 and counts; dark ink does not.
    const auto paper = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
        return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) > 450;
    });
    EXPECT_GT(paper, static_cast<long>(pixels.size() / 2)) << "the scroll lies open";
    // The screen belongs to the fixture, while the list is global and would otherwise keep a
    // pointer to it after the test.
    g_ScreenList.SetGameScreen(nullptr);
}

TEST_F(LetterShownTest, TheBrokersCandidateIsShownWithHerPortrait) {
    CLetter letter;
    letter.type = BRIEFSINN_WERBER_2NDBRIEF;
    letter.key = 1;
    // Fills the letter's bytes 8 to 15 in order: 1 goes to byte 8, 0x83 to byte 12 and 9 to byte
    // 15.
    for (size_t i = 0; i < 8; ++i) letter.SetU8At(8 + i, std::array<uint8_t, 8>{1, 2, 0, 1, 0x83, 4, 6, 9}[i]);
    g_ScreenList.SetGameScreen(&screen);
    Show(letter);
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    ASSERT_GT(TextureOf(35006), 0) << "the portraits are loaded with the menu";
    const std::vector<int> pictures = LaidOutPictures();
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), TextureOf(35006)), pictures.end());
    EXPECT_EQ(FindWindow<CDialogParchment>()->GetButtonCount(), 1) << "the answer, in time";
    // The portrait's gilt frame among the paper and the ink.
    const std::vector<uint32_t> pixels = ShownPixels("broker-letter.png");
    // Gilt is strong in red, middling in green and weak in blue. A pixel of 200, 150, 60 passes,
    // with red 140 above blue; pale paper of 230, 220, 200 fails on blue, and black ink fails on
    // red.
    const auto gilt = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r > 140 && g > 90 && g < 190 && b < 100 && r - b > 90;
    });
    EXPECT_GT(gilt, 100);
    g_ScreenList.SetGameScreen(nullptr);
}

TEST_F(LetterShownTest, ASettledLoansLetterSendsItsAnswerAtOnce) {
    const uint16_t index = Show(CLetter::OfWords(BRIEFSINN_KREDIT_PFAENDEN, 1, 1000, 0xFFFE, 0x0305, 0x0504));
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_EQ(FindWindow<CDialogParchment>()->GetButtonCount(), 0);
    const std::vector<CGameCommand> sent = Sent();
    // The command is searched for among those sent, so others caused by showing the letter do not
    // disturb the test. It must match in full, including the index of the letter it answers.
    EXPECT_NE(std::find(sent.begin(), sent.end(), CGameCommand(kSettleTownsmanLoan, 0xFFFF, index, 1)), sent.end());
}

TEST_F(LetterShownTest, ASunkenShipIsShownOnTheChartOnlyWhenTheChartIsShown) {
    ASSERT_NE(FindWindow<CNavMap>(), nullptr);
    // Position (100, 600): W0 is four times the column, W2 holds the row.
    const CLetter sunk = CLetter::OfWords(27, 1, 400, 600, 3, 0x03FF);
    FindWindow<CNavMap>()->SetVisible(false);
    // Centres far from the wreck, so that a wrongly moved chart would show a changed scroll
    // position.
    FindWindow<CNavMap>()->CenterOn(900, 900);
    const int hiddenX = FindWindow<CNavMap>()->GetScrollX(), hiddenY = FindWindow<CNavMap>()->GetScrollY();
    Show(sunk);
    EXPECT_EQ(FindWindow<CNavMap>()->GetScrollX(), hiddenX);
    EXPECT_EQ(FindWindow<CNavMap>()->GetScrollY(), hiddenY);
    FindWindow<CNavMap>()->SetVisible(true);
    // The chart itself supplies the expected scroll for (100, 600), so the test needs no knowledge
    // of window size or limits at the chart's edge. It is then moved away again, otherwise the
    // second letter would pass without moving anything.
    FindWindow<CNavMap>()->CenterOn(100, 600);
    const int wantX = FindWindow<CNavMap>()->GetScrollX(), wantY = FindWindow<CNavMap>()->GetScrollY();
    FindWindow<CNavMap>()->CenterOn(900, 900);
    Show(sunk);
    EXPECT_EQ(FindWindow<CNavMap>()->GetScrollX(), wantX);
    EXPECT_EQ(FindWindow<CNavMap>()->GetScrollY(), wantY);
}

TEST_F(LetterShownTest, AMapLettersPictureLivesWhileItIsShown) {
    // The pieces held are bits, and 0x1FF has all nine set, so this is a complete map.
    CLetter map = CLetter::OfWords(BRIEFSINN_MISSIONSKARTE, 1, 0, 0x1FF, 600, 500);
    Show(map);
    const int first = FindWindow<CSideMenu_Infos>()->GetPictureTexture();
    ASSERT_NE(first, 0);
    const std::vector<int> shown = LaidOutPictures();
    EXPECT_NE(std::find(shown.begin(), shown.end(), first), shown.end())
        << "the text names the picture and the layout draws it";
    // Another map letter: the old picture is let go, the new one drawn.
    Show(map);
    const int second = FindWindow<CSideMenu_Infos>()->GetPictureTexture();
    ASSERT_NE(second, 0);
    // The letter's contents are the same both times, so a different texture shows that the picture
    // was made anew and not kept from the first showing.
    EXPECT_NE(second, first);
    const std::vector<int> pictures = LaidOutPictures();
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), second), pictures.end());
    FindWindow<CSideMenu_Infos>()->Reset();
    EXPECT_EQ(FindWindow<CSideMenu_Infos>()->GetPictureTexture(), 0);
}

// A torn map with its top row of pieces: the pieces held show on the
// letter's paper, the missing ones leave the paper bare instead of a black
// block, and the text under it says what the map leads to.
TEST_F(LetterShownTest, AMapLetterShowsThePiecesHeldAndSaysWhatTheMapIsFor) {
    g_ScreenList.SetGameScreen(&screen);
    // 0x007 sets the three lowest of nine bits, the top row of pieces, which is why the text must
    // say "Tienes 3 de sus nueve".
    Show(CLetter::OfWords(BRIEFSINN_MISSIONSKARTE, 1, 0, 0x007, 600, 500));
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    const int picture = FindWindow<CSideMenu_Infos>()->GetPictureTexture();
    ASSERT_NE(picture, 0);
    const std::vector<int> pictures = LaidOutPictures();
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), picture), pictures.end());
    std::string text;
    // Line breaks and changes of style split the text into runs. Joining them with spaces lets a
    // phrase be found even where it wraps onto the next line.
    for (const TextLine& line : FindWindow<CDialogParchment>()->GetLayout().GetLines())
        for (const TextRun& run : line.runs) text += run.text + " ";
    EXPECT_NE(text.find("tesoro"), std::string::npos) << text;
    EXPECT_NE(text.find("Tienes 3 de sus nueve"), std::string::npos) << text;

    const CDialogParchment& window = *FindWindow<CDialogParchment>();
    const int w = window.GetWidth();
    const std::vector<uint32_t> pixels = ShownPixels("map-letter.png");
    // A row of the window with a long run of black: the cut-away pieces.
    int blackRows = 0;
    for (size_t row = 0; row + 1 < pixels.size() / static_cast<size_t>(w); ++row) {
        int run = 0, longest = 0;
        for (int x = 0; x < w; ++x) {
            // The mask drops the top byte, so 0xFF000000 counts as black too. Any other colour
            // sets the run back to 0.
            run = (pixels[row * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFF) == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // Strokes of black ink make short runs, well below 60 pixels; a missing piece painted
        // black would span far more in one row.
        if (longest >= 60) ++blackRows;
    }
    EXPECT_EQ(blackRows, 0) << "the pieces not held leave the paper bare";
    g_ScreenList.SetGameScreen(nullptr);
}

// An official question on the scroll at each screen size the game offers:
// the close button stands on the paper clear of both answers (the rollers
// left of the paper push the answers right, and the close button with them).
class LetterShownSizes : public LetterShownTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The size is set in the constructor because googletest calls SetUp after it, and SetUp is
    // where the screen is initialised. Setting it in the test body would come too late.
    LetterShownSizes() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
};

TEST_P(LetterShownSizes, TheCloseButtonOfAScrollKeepsClearOfItsAnswers) {
    CDialogParchment& text = *FindWindow<CDialogParchment>();
    // The question is given straight to the parchment without a letter, as only the placing of the
    // buttons matters here.
    CParchmentDesc question;
    question.Init();
    question.aspect = kLetterAspect;
    question.text = std::string("En Boston falta carne. Los ciudadanos pasan hambre. ¿Nos ayudaréis?"_cp);
    question.style = CDialogBG::kScroll;
    question.captions = {std::string("Lo llevaré"_cp), "No puedo ayudaros"};
    text.Show(std::move(question));
    ASSERT_EQ(text.GetStyle(), CDialogBG::kScroll);
    ASSERT_EQ(text.GetButtonCount(), 2);
    const RdxRect close = test::AreaOf(text.GetCloseButton());
    EXPECT_TRUE(test::Inside(close, test::AreaOf(text))) << test::Describe(close);
    for (int i = 0; i < text.GetButtonCount(); ++i) {
        const RdxRect answer = test::AreaOf(text.GetButton(i));
        // Two rectangles are clear of each other when one lies wholly to the left, right, above or
        // below the other. Touching edges pass: a close button starting at 300 is clear of an
        // answer ending at 300.
        EXPECT_TRUE(close.left >= answer.right || close.right <= answer.left || close.top >= answer.bottom ||
                    close.bottom <= answer.top)
            << text.GetButton(i).GetText() << " " << test::Describe(answer) << " under the close button "
            << test::Describe(close);
    }
    // The width in the file name keeps the pictures of the three sizes from overwriting one
    // another.
    Grab(("scroll_question_" + std::to_string(screenWidth) + ".png").c_str());
    text.Close();
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, LetterShownSizes,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             // Names each run by its size, such as 800x600, instead of a bare
                             // number. Googletest allows only letters, digits and underscores
                             // here, so the sizes are joined with an x.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
