#pragma once
// "Configuración del juego": the merchant's names, the map, the home town,
// the start year, the difficulty with its eight detail levels, the victory
// goal with its target and the game speed of a new game. The choices stay in
// the screen between runs and in section SPIELEINST of ".\VQ.CFG" between
// runs of the program (the speed in OPTIONS). For a game of one player the
// screen starts the game itself; for the lobby's kinds of game it only fills
// the settings record.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"
#include "ui/FrontEnd.h"
#include "app/MapSelectScreen.h"
#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CGameSettings;


// The white title of the new-game screens with its shadow, right-aligned
// at `at`, in font 5.
void DrawScreenTitle(RenderTarget frame, Point3 at, std::string_view text);

// What the player chooses on the screen besides the names.
struct NewGameChoices {
    static constexpr int kDetails = 8;
    int homeTown = 9;  // an entry of the session's map setup
    int gender = 0;    // 0 male, 1 female
    int production = 1;  // 1 standard, 0 random
    std::array<int, kDetails> details = {1, 1, 1, 1, 1, 1, 1, 2};
    int startYear = 1345;
    int difficulty = 0;  // 0..4
    int goal = 0;        // 0..7
    int gameSpeed = 0;   // 0..5
    int goalTarget = 0;  // 0..14
};

// What the start of a game of one player asks of the session and the game
// screen, in this order. The program's own goes to the one session and the
// one game screen; tests record the calls.
class INewGameHost {
public:
    virtual ~INewGameHost() = default;
    // The sea chart's navigation data and the town table, read once.
    virtual void LoadChart() = 0;
    virtual int HostGame(int players, bool network, std::string_view name, bool severalPlayers) = 0;
    virtual void StartNewGame(uint32_t seed) = 0;
    virtual void QueueCommand(const CGameCommand& cmd) = 0;
    virtual void SetRunning() = 0;
    virtual void ProcessCommands() = 0;
    virtual uint32_t LocalMerchant() = 0;
    virtual void InitGameScreen() = 0;
    virtual void ShowHomeTown(int town) = 0;
};
INewGameHost& ProgramNewGameHost();

class CNewGameScreen : public CScreen {
public:
    static constexpr int kTag = 3;
    static constexpr const char* kConfigFile = ".\\VQ.CFG";
    static constexpr const char* kSection = "SPIELEINST";
    static constexpr const char* kStandardMap = "Standard24";
    static constexpr const char* kGameScreenScript = "./scripts/screengame.ini";
    // The game type of a game of one player; the lobby's kinds are below.
    static constexpr int kSinglePlayerMode = 3;
    static constexpr int kTextureList = 3700;
    static constexpr int kFirstYear = 1300, kLastYear = 1400;
    // Script sections of "./scripts/options.ini".
    static constexpr int kBoardAnim = 39;
    static constexpr int kCursorAnim = 33;
    static constexpr int kNameBox = 0;
    static constexpr int kTextButton = 3;
    static constexpr int kOkButton = 4;
    static constexpr int kNameX = 509, kNameY = 115;
    static constexpr Point3 kOkPos{614, 544, 0};
    static constexpr Point3 kBackPos{453, 544, 0};
    static constexpr Point3 kTitlePos{757, 11, 0};
    // Name boxes: characters, length and width in font 1.
    static constexpr int kNameLength = 16;
    static constexpr int kNameWidth = 100;

    // The arrows, the left one of each pair first.
    enum Arrow : int {
        kMale, kFemale,           // placed off the screen: the gender is only shown
        kPrevTown, kNextTown,     // not shown
        kYearBack, kYearOn,
        kSpareLeft, kSpareRight,  // not shown, no effect
        kEasier, kHarder,
        kPrevGoal, kNextGoal,
        kLessTarget, kMoreTarget,
        kSlower, kFaster,
        kLessProduction, kMoreProduction,  // not shown
        kArrowCount
    };
    // The difficulties' detail rows.
    static constexpr std::array<std::array<int, NewGameChoices::kDetails>, 5> kPresets = {{
        {1, 1, 1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
        {2, 2, 2, 2, 3, 3, 3, 2}, {3, 3, 3, 3, 3, 3, 3, 2}}};

    CNewGameScreen();
    ~CNewGameScreen() override;

    std::string GetClassName() const override { return "CNewGameScreen"; }
    // Builds the controls and reads the options file; true when the name
    // boxes loaded.
    bool Load(std::string file, int section) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // -1 stay, -2 back, -3 the game is set up.
    int OnFrame() override;

    // Before every run: `mode` is the game type the game will have.
    void Prepare(int mode);
    void UpdateArrows();
    void UpdateGoalTargetArrows();
    // Writes the choices to the options file; true when every key was written.
    bool SaveSettings();
    // The choices into the settings record.
    void FillSettings(CGameSettings& settings) const;

    NewGameChoices& Choices() { return m_choices; }
    const NewGameChoices& Choices() const { return m_choices; }
    const std::string& GetFirstName() const { return m_firstName.GetText(); }
    const std::string& GetFamilyName() const { return m_familyName.GetText(); }
    // The first name, as a hosted network start gives it.
    void SetFirstName(const std::string& name);
    // The map's title; empty for the built-in map.
    void SetMapName(const std::string& name) { m_mapName = name; }
    const std::string& GetMapName() const { return m_mapName; }
    int GetMode() const { return m_mode; }
    void SetHost(INewGameHost* host) { m_host = host; }

    CKestrelButton& GetArrow(int arrow) { return m_arrows[static_cast<size_t>(arrow)]; }
    CTextButton& GetDetailsButton() { return m_details; }
    CTextButton& GetMapButton() { return m_map; }
    CMapSelectScreen& GetMapSelect() { return m_mapSelect; }
    CTextButton& GetHomeTownButton() { return m_homeTown; }
    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetBackButton() { return m_back; }
    CKestrelEditBox& GetFirstNameBox() { return m_firstNameBox; }
    CKestrelEditBox& GetFamilyNameBox() { return m_familyNameBox; }

    // The section SPIELEINST (and the speed of OPTIONS) into `choices` and
    // the names; values out of range are brought back, missing keys take
    // their defaults (the details keep theirs).
    static void ReadSettings(NewGameChoices& choices, std::string& firstName, std::string& familyName,
                             int settingsSpeed, std::string_view file = kConfigFile);
    // "1|3|2|...": the eight levels; an empty text keeps them.
    static void ParseDetails(std::string_view text, std::array<int, NewGameChoices::kDetails>& details);
    // The difficulty whose preset sum lies nearest to the levels' sum (a tie
    // goes to the lower one).
    static int DifficultyOf(const std::array<int, NewGameChoices::kDetails>& details);
    // The largest goal target a goal takes.
    static int LargestTarget(int goal);
    // The texts of the values (CP1252).
    static std::string DifficultyText(int difficulty);
    static std::string GoalText(int goal);
    static std::string TargetText(int goal, int target);
    static std::string SpeedText(int speed);
    static std::string GenderText(int gender);
    // "Detalles", with " (*)" when the levels are not the difficulty's preset.
    static std::string DetailsCaption(int difficulty, const std::array<int, NewGameChoices::kDetails>& details);
    // A name as commands 170 or 171 for the merchant: 12 characters, then
    // 11 a piece, the last piece ending with the zero.
    static std::vector<CGameCommand> NamePieces(int32_t id, uint32_t merchant, std::string_view name);
    // Starts the game of one player from the choices.
    int StartOnePlayerGame();

private:
    // One frame of the screen; OnFrame lets go of the name boxes' key focus
    // whenever the screen ends.
    int Step();
    void BuildControls(const std::string& file);
    void PlaceControls();
    void OnArrow(int arrow);
    void InvalidateArrowRow(int left);
    // Runs a sub-screen in this screen's place; its result.
    int RunInPlace(CScreen& screen, const std::function<void()>& prepare);
    void AfterDetails(int result);
    void AfterHomeTown();
    void AfterMap();
    // The home town moved onto a town where merchants may live.
    void SettleHomeTown();
    int OnOk();
    std::string MapCaption() const;
    void DrawRowTexts(RenderTarget frame, Point3 at);

    CKestrelEditBox m_familyNameBox, m_firstNameBox;
    NewGameChoices m_choices;
    std::string m_mapName;
    C2DAnimation m_board, m_nameCursor;
    CTextButton m_details, m_map, m_homeTown, m_ok, m_back;
    // Runs in this screen's place from the map button.
    CMapSelectScreen m_mapSelect;
    std::array<CKestrelButton, kArrowCount> m_arrows;
    CListValue m_firstName, m_familyName;
    int m_mode = kSinglePlayerMode;
    int m_frameResult = kScreenContinue;
    INewGameHost* m_host = nullptr;
    bool m_texturesLoaded = false;
    std::string m_file;
    // The target of "Riqueza", kept while the goal passes through the goals
    // whose targets mean something else.
    static int s_savedGoalTarget;
    static bool s_goalTargetSaved;
};

// The one new-game screen, null while the main menu has not made it.
CNewGameScreen* GetNewGameScreen();
void RegisterNewGameScreen();

} // namespace velmora
