// Setting up a new game: the options file's section read back and brought
// into range, the goal and speed arrows, the details' difficulty, Escape in
// a name box, and "Jugar": the order in which the start asks the session
// and the game screen, and a real game of one player that it leaves
// running with the player's merchant at home.
#include "app/GameDetailsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/NewGameScreen.h"
#include "app/RecordingHost.h"
#include "app/ScreenFixture.h"
#include "common/Cp1252.h"
#include "parchments/GoalTexts.h"
#include "platform/base/ProfileIni.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;

namespace {

using Details = std::array<int, NewGameChoices::kDetails>;
// The path is relative and serves twice: joined to the data directory it names the shipped map,
// and as it stands it names the link made in the test's own directory. Tests that damage or drop
// the map touch only the link.
constexpr const char* kStandardMapFile = "maps/Standard24.gmf";

TEST(NewGameFile, ReadsTheSectionAndBringsValuesIntoRange) {
    test::TempDir dir(true);
    // One row holds the text of the options file and the values expected after reading it. The
    // rows give no names, so the default names are checked once for all of them in the loop.
    struct Case {
        const char* file;
        Details details;
        int startYear, goal, goalTarget, gameSpeed;
    };
    // The details used when DETAILS is absent or empty. A list that is merely too short is filled
    // differently: "0|5|2" becomes 1, 3, 2 and then 1 to the end, so its last entry is 1 and not
    // the 2 standing here.
    const Details standard = {1, 1, 1, 1, 1, 1, 1, 2};
    // Levels are brought into 1 to 3, the last one into 1 to 2, and a piece that is no number
    // becomes 1. Start year 1399 ends at 1395, while 1250 and 1450 both end at 1350. Goals 1 and 7
    // turn into 0 and drop their target; with goal 5 a target of 14 is cut to 13, and with goal 6
    // a target of -4 is raised to 0.
    const Case cases[] = {
        {"", standard, 1345, 0, 0, 2},
        {"[SPIELEINST]\nDETAILS=\n", standard, 1345, 0, 0, 2},
        {"[SPIELEINST]\nDETAILS=3|3|3|3|3|3|3|3\nSTARTJAHR=1399\n", {3, 3, 3, 3, 3, 3, 3, 2}, 1395, 0, 0, 2},
        {"[SPIELEINST]\nDETAILS=0|5|2\nSTARTJAHR=1250\n", {1, 3, 2, 1, 1, 1, 1, 1}, 1350, 0, 0, 2},
        {"[SPIELEINST]\nSTARTJAHR=1450\nZIEL=1\nLAUFZEIT=7\n", standard, 1350, 0, 0, 2},
        {"[SPIELEINST]\nZIEL=7\nLAUFZEIT=3\n[OPTIONS]\nZEIT=9\n", standard, 1345, 0, 0, 2},
        {"[SPIELEINST]\nZIEL=5\nLAUFZEIT=14\n[OPTIONS]\nZEIT=5\n", standard, 1345, 5, 13, 5},
        {"[SPIELEINST]\nZIEL=6\nLAUFZEIT=-4\nDETAILS=2|x|2|2|2|2|2|2\n", {2, 1, 2, 2, 2, 2, 2, 2}, 1345, 6, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("VQ.CFG", c.file);
        NewGameChoices choices;
        std::string first, family;
        // The last argument is the speed to fall back on: 2 comes back both where ZEIT is missing
        // and where it is 9, whereas a ZEIT of 5 is kept.
        CNewGameScreen::ReadSettings(choices, first, family, 2);
        EXPECT_EQ(choices.details, c.details);
        EXPECT_EQ(choices.startYear, c.startYear);
        EXPECT_EQ(choices.goal, c.goal);
        EXPECT_EQ(choices.goalTarget, c.goalTarget);
        EXPECT_EQ(choices.gameSpeed, c.gameSpeed);
        EXPECT_EQ(first, "Anselm");
        EXPECT_EQ(family, "Holmvik");
    }
}

TEST(NewGameTexts, GoalsTargetsAndTheDifficultyOfEditedDetails) {
    // One numbering covers both kinds of target: 10 is a span of years, 14 is no time limit, 16
    // and 17 are populations, and 15 has no text. Expected texts with accents go through _cp
    // because the game's strings are Cp1252; plain ASCII has the same bytes in both encodings.
    EXPECT_EQ(GoalTargetText(10), "15 años"_cp);
    EXPECT_EQ(GoalTargetText(17), "100.000 habitantes");
    EXPECT_EQ(GoalTargetText(15), "");
    EXPECT_EQ(GoalDescription(5, 10), "Riqueza al cabo de 15 años"_cp);
    EXPECT_EQ(GoalDescription(2, 14), "Alcalde sin límite de tiempo"_cp);
    EXPECT_EQ(GoalDescription(6, 16), "Población total de 70.000 habitantes"_cp);
    // A target without a text empties the whole description, so no half sentence such as a goal
    // without its term is shown.
    EXPECT_EQ(GoalDescription(5, 15), "");
    // 14 lies as far from 12 as from 16: the lower difficulty, marked edited.
    const Details fourteen = {2, 2, 2, 2, 2, 2, 1, 1};
    EXPECT_EQ(CNewGameScreen::DifficultyOf(fourteen), 1);
    EXPECT_EQ(CNewGameScreen::DifficultyText(1), "Maestro mercader");
    // The star marks details that differ from the preset of the difficulty given. Preset 1 is
    // 1|1|1|1|2|2|2|2 with a sum of 12, so these details of sum 14 are marked, while a preset
    // compared with itself is not.
    EXPECT_EQ(CNewGameScreen::DetailsCaption(1, fourteen), "Detalles (*)");
    EXPECT_EQ(CNewGameScreen::DetailsCaption(3, CNewGameScreen::kPresets[3]), "Detalles");
    // The highest levels that reading allows, 23 in sum, must still land on a difficulty, here 4.
    EXPECT_EQ(CNewGameScreen::DifficultyOf({3, 3, 3, 3, 3, 3, 3, 2}), 4);
}

// A piece that is completely filled has no room for the closing zero, so another, empty piece must
// follow. That happens after 12 letters and again after 12 + 11 = 23; "Anselm" with its 6 letters
// closes itself in the first piece.
TEST(NewGameNames, TravelInPiecesOfTwelveThenElevenEndedByTheZero) {
    struct Case {
        std::string name;
        std::vector<std::pair<uint16_t, std::string>> pieces;  // first character's position, text
    };
    const Case cases[] = {
        {"Anselm", {{0, "Anselm"}}},
        {"Bartholomeus", {{0, "Bartholomeus"}, {12, ""}}},
        {"Bartholomeus van", {{0, "Bartholomeus"}, {12, " van"}}},
        {"ABCDEFGHIJKLMNOPQRSTUVW", {{0, "ABCDEFGHIJKL"}, {12, "MNOPQRSTUVW"}, {23, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CGameCommand> pieces = CNewGameScreen::NamePieces(kAppendFirstName, 27, c.name);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].id, kAppendFirstName);
            EXPECT_EQ(CGameCommand::Lo(pieces[i].a1), 27);
            // The number handed to NamePieces sits in the low half of a1 and the position of the
            // piece's first character in the high half, so a receiver can place the text without
            // counting earlier pieces.
            EXPECT_EQ(CGameCommand::Hi(pieces[i].a1), c.pieces[i].first);
            EXPECT_EQ(pieces[i].TextPiece(8, 12), c.pieces[i].second);
        }
    }
}

using test::RecordingHost;

// Holds a loaded new-game screen whose requests go to a recording host, so a test can check what
// the start asks for without a real game running. Setting host.forward makes the start act on the
// session as well.
class NewGameScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        // The base has to come first: the link below is made with a relative path and must land in
        // the test's directory, not in the one the program was started from.
        ScreenFixture::SetUp();
        // The standard map comes from the data set.
        std::filesystem::create_symlink(std::filesystem::path(VELMORA_DATA_DIR) / kStandardMapFile, kStandardMapFile);
        // A failed load ends SetUp and skips the test body, so no test goes on with a screen that
        // has no controls.
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
        g_ScreenList.AddScreen(&screen);
        screen.SetHost(&host);
    }
    void TearDown() override {
        // The global list holds the address of a member of this fixture, so the screen must leave
        // it before the fixture is destroyed.
        g_ScreenList.RemoveScreen(&screen);
        ScreenFixture::TearDown();
    }
    // This hides the base's two-argument Click. Tests that press a button on another screen
    // therefore have to name ScreenFixture::Click themselves.
    int Click(CKestrelButton& button) { return ScreenFixture::Click(button, screen); }
    std::string Goal() { return CNewGameScreen::GoalText(screen.Choices().goal); }
    // The goal is needed along with the target, since a goal of wealth shows years and a goal of
    // population shows inhabitants.
    std::string Target() { return CNewGameScreen::TargetText(screen.Choices().goal, screen.Choices().goalTarget); }
    std::string Speed() { return CNewGameScreen::SpeedText(screen.Choices().gameSpeed); }

    // Declared before the screen so that it is destroyed after it: the screen is given the host's
    // address.
    RecordingHost host;
    CNewGameScreen screen;
};

TEST_F(NewGameScreen, LoadsTheStoredNamesAndSettlesOnAHomeTown) {
    EXPECT_EQ(screen.GetTag(), CNewGameScreen::kTag);
    // No options file has been written at this point, so this is the default name, the same one
    // that ReadSettings gives for an empty file.
    EXPECT_EQ(screen.GetFirstName(), "Anselm");
    EXPECT_EQ(screen.GetFirstNameBox().GetText(), "Anselm");
    EXPECT_EQ(screen.GetFamilyNameBox().GetOffsetY(),
              CNewGameScreen::kNameY + screen.GetFirstNameBox().GetHeight() + 2);
    EXPECT_LT(screen.GetArrow(CNewGameScreen::kMale).GetOffsetX(), 0) << "the gender arrows stand off the screen";
    // A negative index means the arrow is not among the screen's children at all, unlike the
    // gender arrows, which are children placed off the left edge.
    EXPECT_LT(screen.IndexOfChild(&screen.GetArrow(CNewGameScreen::kNextTown)), 0);
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    EXPECT_EQ(screen.GetOkButton().GetText(), "Jugar");
    const CMapSetup* map = TheSession().mapSetup.get();
    ASSERT_NE(map, nullptr);
    // The home town is an index into the map's flags. Prepare must have settled on a town that
    // carries the home-town bit, whatever the choices held before.
    EXPECT_TRUE(map->flags[static_cast<size_t>(screen.Choices().homeTown)] & CMapSetup::kHomeTown);
    // Button texts and the enabled state of "Jugar" are looked at only after an Update, here and
    // again after the name is emptied.
    screen.Update();
    EXPECT_EQ(screen.GetHomeTownButton().GetText(),
              map->GetTownName(screen.Choices().homeTown, &TheSession().State().names));
    EXPECT_EQ(screen.GetMapButton().GetText(), "Mapa original");
    EXPECT_TRUE(screen.GetOkButton().IsEnabled());
    // Either name empty: nothing to start.
    screen.GetFamilyNameBox().GetValue()->SetText("");
    screen.Update();
    EXPECT_FALSE(screen.GetOkButton().IsEnabled());
    screen.Prepare(1);
    EXPECT_EQ(screen.GetOkButton().GetText(), "OK");
}

TEST_F(NewGameScreen, TheGoalKeepsItsYearsWhileItPassesThePopulation) {
    screen.Choices().goal = 5;
    screen.Choices().goalTarget = 10;
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    screen.OnFrame();  // the first frame keeps the target of the file
    EXPECT_EQ(Target(), "15 años"_cp);
    // Step from goal 5 to goal 6, the last one. The target changes its kind, but the 15 years must
    // be remembered for the way back.
    Click(screen.GetArrow(CNewGameScreen::kNextGoal));
    EXPECT_EQ(Goal(), "Población total"_cp);
    EXPECT_EQ(Target(), "70.000 habitantes");
    EXPECT_FALSE(screen.GetArrow(CNewGameScreen::kNextGoal).IsEnabled());
    Click(screen.GetArrow(CNewGameScreen::kPrevGoal));
    EXPECT_EQ(Goal(), "Riqueza");
    EXPECT_EQ(Target(), "15 años"_cp);
    // Down past the council seat to no goal: the target goes and its arrows hide.
    for (int i = 0; i < 4; ++i) Click(screen.GetArrow(CNewGameScreen::kPrevGoal));
    EXPECT_EQ(Goal(), "Ninguno");
    EXPECT_FALSE(screen.GetArrow(CNewGameScreen::kPrevGoal).IsEnabled());
    EXPECT_FALSE(screen.GetArrow(CNewGameScreen::kMoreTarget).IsVisible());
    Click(screen.GetArrow(CNewGameScreen::kNextGoal));
    EXPECT_EQ(Goal(), "Alcalde");
}

TEST_F(NewGameScreen, TheSpeedsRunFromMuyLentaToMuyRapida) {
    // The speed is set in the session's settings, after the screen was loaded, because Prepare
    // takes it from there. Speed 0 is "Lenta", the second slowest, so 0 is not the lower end of
    // the arrows.
    TheSession().MutableState().settings.gameSpeed = 0;
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    EXPECT_EQ(Speed(), "Lenta");
    Click(screen.GetArrow(CNewGameScreen::kSlower));
    EXPECT_EQ(Speed(), "Muy lenta");
    EXPECT_FALSE(screen.GetArrow(CNewGameScreen::kSlower).IsEnabled());
    for (const char* name : {"Lenta", "Moderada", "Normal", "Rápida", "Muy rápida"}) {
        Click(screen.GetArrow(CNewGameScreen::kFaster));
        // The names in this source are UTF-8; without the conversion "Rápida" would differ from
        // the game's text, where the accented letter is a single byte.
        EXPECT_EQ(Speed(), Utf8ToCp1252(name));
    }
    EXPECT_FALSE(screen.GetArrow(CNewGameScreen::kFaster).IsEnabled());
    EXPECT_TRUE(screen.GetArrow(CNewGameScreen::kSlower).IsEnabled());
}

TEST_F(NewGameScreen, EscapeInANameBoxOnlyUndoesTheEdit) {
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    CKestrelEditBox& box = screen.GetFirstNameBox();
    screen.SetFocusChild(&box);
    box.GetValue()->SetText("Otro");
    // The first Escape belongs to the box: it restores the old text and drops the focus, and
    // nothing is written. Only the second one, with no box focused, leaves the screen.
    screen.OnKeyDown(kVkEscape, 0, 0);
    EXPECT_EQ(screen.GetFirstName(), "Anselm");
    EXPECT_FALSE(box.HasKeyFocus());
    EXPECT_EQ(screen.OnFrame(), kScreenContinue) << "the screen stays";
    EXPECT_FALSE(std::filesystem::exists("VQ.CFG"));
    screen.OnKeyDown(kVkEscape, 0, 0);
    EXPECT_EQ(screen.OnFrame(), kScreenBack);
}

// A name box still typed in when the settings end would keep the edit
// boxes' shared mark that a box has the keys, and the game's chart and town
// view take no input while it stands: "Jugar" and the back button take the
// mark with them (Escape in a box lets go of the box first).
TEST_F(NewGameScreen, NoWayOfLeavingKeepsTheKeysInANameBox) {
    const struct {
        const char* way;
        int result;
        std::function<int()> leave;
    } ways[] = {
        {"Jugar", kScreenLeave, [&] { return Click(screen.GetOkButton()); }},
        {"back", kScreenBack, [&] { return Click(screen.GetBackButton()); }},
    };
    // The same screen is prepared again for the second way, so the first one must leave nothing
    // behind that stops the box from taking the keys again.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        screen.Prepare(CNewGameScreen::kSinglePlayerMode);
        screen.SetFocusChild(&screen.GetFamilyNameBox());
        // Without this check the one after leaving would also pass if the box had never taken the
        // keys.
        ASSERT_TRUE(CKestrelEditBox::s_hasFocus);
        EXPECT_EQ(w.leave(), w.result);
        EXPECT_FALSE(CKestrelEditBox::s_hasFocus);
    }
}

// Keys as the window hands them on: each key's message carries the
// character it types (a key the game has no code for comes as key 0).
void Type(const std::vector<std::pair<int, char>>& keys) {
    for (const auto& [key, ch] : keys) {
        WindowMessage m;
        m.message = WM_KEYDOWN;
        m.key = key;
        m.ch = ch;
        theMainWindow.PostMessage(m);
        m.message = WM_KEYUP;
        // The character belongs to the key going down only; left in the message for the key going
        // up, it could count as typed twice.
        m.ch = 0;
        theMainWindow.PostMessage(m);
    }
    // The messages are only queued until here, so the whole sequence is handled in order before
    // Type returns.
    theMainWindow.PumpMessages();
}

TEST_F(NewGameScreen, TypedLettersReachTheNameBoxesAndAnEmptiedNameIsNotWritten) {
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    CKestrelEditBox& first = screen.GetFirstNameBox();
    screen.SetFocusChild(&first);
    // One backspace for each letter of "Anselm", with the caret at the end of the text. The family
    // name further down needs seven for "Holmvik".
    std::vector<std::pair<int, char>> erase(6, {kVkBack, 0});
    Type(erase);
    EXPECT_EQ(screen.GetFirstName(), "");
    const std::string accented(Utf8ToCp1252("Íñigo"));
    Type({{'I', accented[0]}, {0, accented[1]}, {'G', 'g'}, {'O', 'o'}});
    // The box holds "Íñgo" now. Two steps left put the caret between ñ and g, so the i goes in
    // there and does not overwrite the g.
    Type({{kVkLeft, 0}, {kVkLeft, 0}, {'I', 'i'}});
    EXPECT_EQ(screen.GetFirstName(), "Íñigo"_cp);

    CKestrelEditBox& family = screen.GetFamilyNameBox();
    screen.SetFocusChild(&family);
    Type(std::vector<std::pair<int, char>>(7, {kVkBack, 0}));
    EXPECT_EQ(screen.GetFamilyName(), "");
    EXPECT_EQ(Click(screen.GetBackButton()), kScreenBack);
    EXPECT_EQ(GetPrivateProfileString("SPIELEINST", "VORNAME", "", CNewGameScreen::kConfigFile), "Íñigo"_cp);
    // The fallback "none" comes back only if the key is absent. A key written with an empty value
    // would give an empty string instead.
    EXPECT_EQ(GetPrivateProfileString("SPIELEINST", "NAME", "none", CNewGameScreen::kConfigFile), "none")
        << "an emptied name is not written";
}

TEST_F(NewGameScreen, BackWritesTheSectionInOrder) {
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    Click(screen.GetArrow(CNewGameScreen::kHarder));
    EXPECT_EQ(Click(screen.GetBackButton()), kScreenBack);
    EXPECT_EQ(GetPrivateProfileKeys("SPIELEINST", CNewGameScreen::kConfigFile),
              (std::vector<std::string>{"VORNAME", "NAME", "STARTJAHR", "GESCHLECHT", "SCHWIERIGKEIT", "ZIEL",
                                        "LAUFZEIT", "STADT", "PRODUKTION", "DETAILS"}));
    // A step of difficulty takes its preset details.
    EXPECT_EQ(GetPrivateProfileString("SPIELEINST", "DETAILS", "", CNewGameScreen::kConfigFile), "1|1|1|1|2|2|2|2");
    NewGameChoices again;
    std::string first, family;
    CNewGameScreen::ReadSettings(again, first, family, 0);
    EXPECT_EQ(again.difficulty, 1);
    EXPECT_EQ(again.homeTown, screen.Choices().homeTown);
}

TEST_F(NewGameScreen, TheDetailsScreenSetsTheDifficulty) {
    CGameDetailsScreen details;
    ASSERT_TRUE(details.Load("./scripts/options.ini", 0));
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    // Prepare comes after the choices are settled, since the details open with the levels the
    // new-game screen holds at that moment.
    details.Prepare(false);
    // Opened with 1, 1, 1, 1, 1, 1, 1, 2.
    for (int row = 0; row < 6; ++row) {
        EXPECT_FALSE(details.GetArrow(row, false).IsEnabled()) << row;
        EXPECT_TRUE(details.GetArrow(row, true).IsEnabled()) << row;
    }
    // Wealth and ships count the other way round from the rows above: level 1 is "Alta" and stands
    // at the right end, while ships at level 2 is "Baja" and stands at the left end. In row 0
    // "Alta" is level 3.
    EXPECT_TRUE(details.GetArrow(CGameDetailsScreen::kWealthRow, false).IsEnabled());
    EXPECT_FALSE(details.GetArrow(CGameDetailsScreen::kWealthRow, true).IsEnabled());
    EXPECT_FALSE(details.GetArrow(CGameDetailsScreen::kShipsRow, false).IsEnabled());
    EXPECT_EQ(CGameDetailsScreen::LevelText(CGameDetailsScreen::kWealthRow, 1, false), "Alta");
    EXPECT_EQ(CGameDetailsScreen::LevelText(CGameDetailsScreen::kShipsRow, 2, false), "Baja");
    // Two steps up the first row: "Alta", and its right arrow is done.
    ScreenFixture::Click(details.GetArrow(0, true), details);
    ScreenFixture::Click(details.GetArrow(0, true), details);
    EXPECT_EQ(CGameDetailsScreen::LevelText(0, details.GetLevels()[0], false), "Alta");
    EXPECT_FALSE(details.GetArrow(0, true).IsEnabled());
    EXPECT_EQ(ScreenFixture::Click(details.GetOkButton(), details), kScreenLeave);
    EXPECT_EQ(screen.Choices().details, (Details{3, 1, 1, 1, 1, 1, 1, 2}));

    // Locked: wealth and ships are the campaign's, and OK still writes all eight.
    details.Prepare(true);
    for (int row : {CGameDetailsScreen::kWealthRow, CGameDetailsScreen::kShipsRow}) {
        EXPECT_EQ(CGameDetailsScreen::LevelText(row, details.GetLevels()[static_cast<size_t>(row)], true),
                  "Campañas"_cp);
        EXPECT_FALSE(details.GetArrow(row, false).IsEnabled());
        EXPECT_FALSE(details.GetArrow(row, true).IsEnabled());
    }
    ScreenFixture::Click(details.GetArrow(1, true), details);
    // Cleared so that the eight values expected below can only have been written by OK, the two
    // locked ones included.
    screen.Choices().details = {};
    EXPECT_EQ(ScreenFixture::Click(details.GetOkButton(), details), kScreenLeave);
    EXPECT_EQ(screen.Choices().details, (Details{3, 2, 1, 1, 1, 1, 1, 2}));
}

TEST_F(NewGameScreen, JugarSetsTheGameUpInOrder) {
    screen.Choices().details = {1, 2, 1, 1, 1, 1, 2, 1};
    screen.Choices().difficulty = 3;
    screen.Choices().gender = 1;
    TheSession().MutableState().settings.gameSpeed = 0;
    // Twelve letters fill one name piece exactly, so this name needs a second, empty piece; the
    // calls below therefore show 170 twice.
    screen.SetFirstName("Bartholomeus");
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    const int home = screen.Choices().homeTown;
    // A map's town name may be longer than the record's nineteen characters.
    CMapSetup& map = *TheSession().mapSetup;
    // Changed after Prepare, which puts the map setup into the session. The home town is turned
    // into a name slot through townIndex first, as names is not ordered by town index.
    map.names[map.townIndex[static_cast<size_t>(home)]] = "Santa Maria de las Dunas del Norte";
    EXPECT_EQ(Click(screen.GetOkButton()), kScreenLeave);
    // The numbers are the ids of queued commands. The game is created with 167 and processed
    // before the name pieces, 170 and 171, are queued, and the town is opened last, once the game
    // screen is there.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"chart", "host 1 local VELMOR", "map", "167", "running", "200",
                                                    "process", "170", "170", "171", "game screen",
                                                    "town " + std::to_string(home)}));
    const CGameCommand& create = host.queued[0];
    EXPECT_EQ(create.a1, 0);
    EXPECT_EQ(create.a2, CGameCommand::Pack8(3, static_cast<uint8_t>(home), 1, 2));
    // The command holds the gender the other way round from the screen: gender 1 in the choices is
    // sent as 0.
    EXPECT_EQ(CGameCommand::Byte(create.a3, 0), 0) << "a woman";
    // Only the upper bound is checked, so the test does not depend on which value below 365 the
    // start picks.
    EXPECT_LT(CGameCommand::Byte(create.a3, 1), 365);
    EXPECT_EQ(create.a4, 1);
    EXPECT_EQ(host.queued[1], CGameCommand(kSetTimeParams, 468, 2, 0, -1));
    EXPECT_EQ(host.queued[2].a1, CGameCommand::Pack16(33, 0));
    EXPECT_EQ(host.queued[2].TextPiece(8, 12), "Bartholomeus");
    // Position 12 follows directly on the twelve letters of the first piece; the empty text there
    // ends the name.
    EXPECT_EQ(host.queued[3].a1, CGameCommand::Pack16(33, 12));
    EXPECT_EQ(host.queued[3].TextPiece(8, 12), "");
    // The record the game starts with.
    const CGameSettings& s = TheSession().State().settings;
    EXPECT_EQ(s.gameType, CGameSettings::kSinglePlayer);
    // The levels are not copied as they stand: the seventh detail, wealth 2, becomes a starting
    // wealth of 1, while the eighth, ships 1, gives ship level 1.
    EXPECT_EQ(s.startWealth, 1);
    EXPECT_EQ(s.shipLevel, 1);
    EXPECT_EQ(s.reputationDifficulty, 1);
    EXPECT_EQ(s.goalTarget, CGameSettings::kNoTimeLimit);
    EXPECT_EQ(s.homeTown, home);
    // The long name is cut to 19 characters, counting the blank after "las", and is still closed
    // by a zero; reading it as a C string relies on that.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.homeTownName.data())), "Santa Maria de las ");
    EXPECT_TRUE(std::filesystem::exists("VQ.CFG"));
}

TEST_F(NewGameScreen, JugarLeavesARunningGameWithThePlayerAtHome) {
    // With forwarding on, the requests reach the session as well, so the checks below look at a
    // real world and not at a list of calls.
    host.forward = true;
    screen.Choices().details = {1, 1, 1, 1, 1, 1, 2, 1};
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    const int home = screen.Choices().homeTown;
    EXPECT_EQ(Click(screen.GetOkButton()), kScreenLeave);
    CGameSession& session = TheSession();
    // The start queues the names after its own round of processing, so they need another round
    // here.
    session.ProcessCommands(GetGameClock());  // the names arrive
    EXPECT_TRUE(session.IsRunning());
    const CGameState& state = session.State();
    // Stops the test before GetMerchant's result is dereferenced with a number that has no
    // merchant.
    ASSERT_LT(session.localMerchant, state.world.GetMerchantCount());
    const uint16_t local = static_cast<uint16_t>(session.localMerchant);
    const CMerchant& player = *state.world.GetMerchant(local);
    EXPECT_TRUE(player.IsHuman());
    EXPECT_EQ(player.homeTown, home);
    EXPECT_GT(player.cash, 0);
    EXPECT_LE(player.cash, 10000) << "the middle starting wealth";
    EXPECT_NE(state.world.FindKontor(local, static_cast<uint8_t>(home)), nullptr);
    int ships = 0;
    // The ships of an owner form a chain that ends with 0xFFFF. The limit of 8 keeps a chain that
    // runs in a circle from hanging the test.
    for (uint16_t i = player.firstShip; i != 0xFFFF && ships < 8; i = state.ships.GetShip(i)->nextOfOwner) ++ships;
    EXPECT_EQ(ships, 2);
    EXPECT_EQ(session.msPerTick, 468u);
    EXPECT_EQ(session.mapSetup, nullptr) << "the map setup went into the game";
}

// A map where no merchant may live offers no home town: the screen stays
// usable and refuses to start.
TEST_F(NewGameScreen, AMapWithoutAHomeTownIsRefused) {
    // The link has to go before a map is saved under the same name; writing through it would
    // change the map in the data set.
    std::filesystem::remove(kStandardMapFile);
    CMapSetup map;
    map.count = 3;
    map.townIndex = {0, 1, 2};
    // None of the three values has the home-town bit, so there is no town to settle on and the
    // setup is not kept in the session.
    map.flags = {0x80, 0x00, 0x80};
    ASSERT_TRUE(map.Save(CNewGameScreen::kStandardMap));
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    EXPECT_EQ(TheSession().mapSetup, nullptr);
    screen.Update();
    EXPECT_FALSE(screen.GetOkButton().IsEnabled());
    EXPECT_EQ(Click(screen.GetOkButton()), kScreenContinue);
    // The refusal comes before the first request to the host, so not even the chart is asked for.
    EXPECT_TRUE(host.calls.empty());
}

// A map setup file replaced by text is refused with a message naming it:
// no game starts on a world without towns.
TEST_F(NewGameScreen, ADamagedMapFileIsRefusedWithAMessage) {
    // As above, the link is removed first so that the text replaces only the test's own file and
    // not the map in the data set.
    std::filesystem::remove(kStandardMapFile);
    m_dir.Write(kStandardMapFile, "Dies ist keine Karte, nur ein Text.\n");
    // Drops messages from the set-up, so that the single one counted below comes from Prepare.
    m_boxes.texts.clear();
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    EXPECT_EQ(TheSession().mapSetup, nullptr);
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_NE(m_boxes.texts[0].find(kStandardMapFile), std::string::npos) << m_boxes.texts[0];
    screen.Update();
    EXPECT_FALSE(screen.GetOkButton().IsEnabled());
    EXPECT_EQ(Click(screen.GetOkButton()), kScreenContinue);
    EXPECT_TRUE(host.calls.empty());
}

// The standard map names none of its towns: the home-town button and the
// home-town screen's panel show the town table's names.
TEST_F(NewGameScreen, UnnamedMapTownsShowTheTownTablesNames) {
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    screen.Update();
    ASSERT_NE(TheSession().mapSetup, nullptr);
    const CMapSetup& map = *TheSession().mapSetup;
    const int home = screen.Choices().homeTown;
    // The slot taken from townIndex selects both the map's own name and the entry of the town
    // table. Using the town index itself there could show another town's name.
    const uint8_t slot = map.townIndex[static_cast<size_t>(home)];
    // Secures the premise of the test: if the map named this town, the fallback to the table would
    // not be exercised.
    EXPECT_TRUE(map.names[slot].empty()) << "the standard map names no town";
    const std::string shown = screen.GetHomeTownButton().GetText();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, TheSession().State().names.GetEntryName(slot));

    CHomeTownScreen towns;
    ASSERT_TRUE(towns.Load("./scripts/Stadtauswahl.ini", 0));
    towns.Prepare(false);
    towns.ShowTownInfo(home);
    EXPECT_EQ(towns.GetTitle().GetText(), "Ciudad de " + shown);
}

// "Jugar" shows the load screen's "Iniciando partida..." notice at once,
// before the game is built.
TEST_F(NewGameScreen, JugarShowsTheStartingNotice) {
    CLoadSaveScreen notice;
    ASSERT_TRUE(notice.Load("./scripts/options.ini", 0));
    // Loading alone makes this the screen that GetLoadSaveScreen returns; the test hands it to the
    // new-game screen in no other way.
    ASSERT_EQ(GetLoadSaveScreen(), &notice);
    const int before = notice.GetChildCount();
    screen.Prepare(CNewGameScreen::kSinglePlayerMode);
    EXPECT_EQ(Click(screen.GetOkButton()), kScreenLeave);
    EXPECT_EQ(notice.GetChildCount(), before + 2) << "the notice picture and its text";
    // The notice must not replace the start: the host still has to receive its requests.
    ASSERT_FALSE(host.calls.empty());
}

} // namespace
