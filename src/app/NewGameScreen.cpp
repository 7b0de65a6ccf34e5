/*
 * Runs the screen on which a new game is set up and, for one player, starts that game. Choices
 * come from the options file in Load, are changed by arrows, name boxes and the screens run in
 * place from Step, and go back to the file through SaveSettings. Prepare has to come after Load
 * and before each run, because it resets the frame result and loads the standard map. The
 * session's map setup is shared state: it supplies the town names, limits the home town and must
 * exist before OK can be pressed. OnOk copies the choices into the session's settings, and in
 * one-player mode also hosts the game and queues the commands that create and name the merchant.
 */
#include "app/NewGameScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/GameDetailsScreen.h"
#include "app/GameWnd.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/OptionsScreen.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/ListField.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/GoalTexts.h"
#include "platform/base/ProfileIni.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/NameLists.h"
#include "rules/PlayerCommands.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace velmora {

using namespace frontend;

namespace {

constexpr int kOffScreen = 1024;
// The speeds run 5, 0, 1, 2, 3, 4 from slowest to fastest, so an index cannot be compared by size
// to tell which speed is slower. The arrows test for the two end values and step across the join
// between 5 and 0 by hand.
constexpr int kSpeeds = 6;
constexpr int kSlowestSpeed = 5;  // "Muy lenta", left of "Lenta" on the screen
constexpr int kFastestSpeed = 4;
constexpr int kWealthGoal = 5;
constexpr int kHighestScoreGoal = 4;
constexpr size_t kNamePiece = 12;
// A mark rather than a file name: Windows allows no question mark in file names, so it cannot
// clash with a map on disk. MapCaption compares the chosen name with it.
constexpr const char* kRandomMap = "?Random?";
constexpr const char* kGameName = "VELMOR";

constexpr std::string_view kDifficulties[5] = {"Mercader", "Maestro mercader", "Patrono", "Consejero", "Prohombre"};
constexpr std::string_view kSpeedNames[kSpeeds] = {"Lenta", "Moderada", "Normal", "Rápida"_cp, "Muy rápida"_cp,
                                                   "Muy lenta"};
constexpr std::string_view kGenders[2] = {"Masculino", "Femenino"};

// An index outside the table gives an empty string instead of reading past the end. DrawRowTexts
// skips empty values, so such a row just shows no text.
template <size_t N>
std::string Pick(const std::string_view (&texts)[N], int i) {
    return i >= 0 && static_cast<size_t>(i) < N ? std::string(texts[i]) : std::string();
}

CGameSettings& Settings() { return TheSession().EditSettings(); }
// A borrowed pointer, null while no setup is loaded. LoadPlayableMap can drop the setup, so fetch
// the pointer anew after each map load rather than keeping it.
const CMapSetup* MapSetup() { return TheSession().mapSetup.get(); }
const CNameLists* TownNames() { return &TheSession().State().names; }

bool HasHomeTown(const CMapSetup& setup) { return setup.NextHomeTown(0) >= 0; }

// Loads a map setup as the session's current one. A setup where no
// merchant may live is refused and dropped: no game can be set up on it.
bool LoadPlayableMap(std::string_view name) {
    CGameSession& session = TheSession();
    std::string why;
    if (!session.LoadMapSetup(name, &why)) {
        ShowMessageBox("Velmora", "No se puede usar el mapa " + CMapSetup::FilePath(name) + ": " +
                                      std::string("el fichero falta o está dañado"_cp) + " (" + why + ")");
        return false;
    }
    // The towns the setup leaves unnamed are called by the town table's
    // names, read once for the whole run.
    session.LoadNameLists();
    // After a refusal the session has no setup at all. MapSetup() then gives null, the home town
    // caption turns empty and Update keeps OK disabled until a playable map is loaded.
    if (HasHomeTown(*session.mapSetup)) return true;
    session.mapSetup.reset();
    return false;
}

// The load and save screen's notice that a game is being started.
void ShowStartingNotice() {
    if (CLoadSaveScreen* notice = GetLoadSaveScreen()) notice->ShowStartingNotice();
}

// Set by the constructor to the newest screen and handed out by GetNewGameScreen. The destructor
// clears it only if it still points to the dying object, so destroying an older screen does not
// lose a newer one.
CNewGameScreen* s_newGame = nullptr;

// The program's own: the one session and the one game screen.
class CProgramHost final : public INewGameHost {
public:
    void LoadChart() override {
        TheSession().LoadChartTables();
    }
    int HostGame(int players, bool network, std::string_view name, bool severalPlayers) override {
        return TheSession().HostGame(players, network, name, severalPlayers);
    }
    void StartNewGame(uint32_t seed) override { TheSession().StartNewGame(seed); }
    void QueueCommand(const CGameCommand& cmd) override { TheSession().QueueCommand(cmd); }
    // Added with an OR, so the other mode flags of the session stay as they are.
    void SetRunning() override { TheSession().modeFlags |= kSessionRunning; }
    void ProcessCommands() override { TheSession().ProcessCommands(GetGameClock()); }
    uint32_t LocalMerchant() override { return TheSession().localMerchant; }
    void InitGameScreen() override {
        if (g_GameScreen) g_GameScreen->Init(CNewGameScreen::kGameScreenScript, 0);
    }
    void ShowHomeTown(int town) override {
        if (g_GameScreen) g_GameScreen->ShowTown(static_cast<uint8_t>(town), false, false, true, true);
    }
};

} // namespace

// The year index put aside while the population goal is chosen, since that goal uses goalTarget
// for another table. Being static, it outlives a single screen object; Step fills it once from the
// choices that were read, and the goal arrows use it afterwards.
int CNewGameScreen::s_savedGoalTarget = 0;
bool CNewGameScreen::s_goalTargetSaved = false;

INewGameHost& ProgramNewGameHost() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held.
    static CProgramHost host;
    return host;
}

// --- Texts ------------------------------------------------------------------

std::string CNewGameScreen::DifficultyText(int difficulty) { return Pick(kDifficulties, difficulty); }
std::string CNewGameScreen::GoalText(int goal) { return Pick(kGoalNames, goal); }
std::string CNewGameScreen::SpeedText(int speed) { return Pick(kSpeedNames, speed); }
std::string CNewGameScreen::GenderText(int gender) { return Pick(kGenders, gender); }

// The same number means different things for different goals: an entry of the population table, of
// the tonnage table or of the year table. Goal 0 and goals outside the range have no target and
// give an empty text.
std::string CNewGameScreen::TargetText(int goal, int target) {
    if (goal <= 0 || goal >= kGoals) return {};
    if (goal == CGameSettings::kPopulationGoal) return Pick(kPopulations, target);
    if (goal == kCapacityGoal) return Pick(kTonnages, target);
    return Pick(kYears, target);
}

// The highest index goalTarget may take, not an amount. Goals 1 to 3 reach 14, one entry further
// than the highest score and wealth. Whoever changes the goal must trim the target to this limit,
// as ReadSettings and UpdateGoalTargetArrows do.
int CNewGameScreen::LargestTarget(int goal) {
    switch (goal) {
    case 0: return 0;
    case 1:
    case 2:
    case 3: return 14;
    case CGameSettings::kPopulationGoal: return 2;
    case kCapacityGoal: return 4;
    default: return 13;  // the highest score and wealth always have a time limit
    }
}

// Finds the preset whose levels add up closest to the sum of the given ones; which level is high
// or low does not matter. Eight levels of 2 make 16: a preset totalling 14 and one totalling 18
// are both 2 away, and because only a smaller distance replaces the best, the earlier preset
// stays.
int CNewGameScreen::DifficultyOf(const std::array<int, NewGameChoices::kDetails>& details) {
    int sum = 0;
    for (int level : details) sum += level;
    int best = 0, bestDistance = 36;
    for (int d = 0; d < static_cast<int>(kPresets.size()); ++d) {
        int presetSum = 0;
        for (int level : kPresets[static_cast<size_t>(d)]) presetSum += level;
        const int distance = std::abs(presetSum - sum);
        if (distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

std::string CNewGameScreen::DetailsCaption(int difficulty, const std::array<int, NewGameChoices::kDetails>& details) {
    // The range test comes first and guards the table access. One differing level out of the eight
    // is enough for the star.
    const bool preset = difficulty >= 0 && difficulty < static_cast<int>(kPresets.size()) &&
                        kPresets[static_cast<size_t>(difficulty)] == details;
    return preset ? "Detalles" : "Detalles (*)";
}

// --- The options file ---------------------------------------------------------

void CNewGameScreen::ParseDetails(std::string_view text, std::array<int, NewGameChoices::kDetails>& details) {
    // Without stored text the levels already in the array stay in force.
    if (text.empty()) return;
    for (int i = 0; i < NewGameChoices::kDetails; ++i) {
        const int value = GetListFieldInt(text, i + 1);
        // The last level has two steps, the others three. Stored values are pulled into range, so
        // a 5 in the first field becomes 3 and a 0 becomes 1, while a 3 in the last field becomes
        // 2. FillSettings and the merchant command subtract from these levels and rely on the
        // lower bound of 1.
        const int highest = i == NewGameChoices::kDetails - 1 ? 2 : 3;
        details[static_cast<size_t>(i)] = std::clamp(value, 1, highest);
    }
}

void CNewGameScreen::ReadSettings(NewGameChoices& c, std::string& firstName, std::string& familyName,
                                  int settingsSpeed, std::string_view file) {
    familyName = GetPrivateProfileString(kSection, "NAME", "Holmvik", file);
    firstName = GetPrivateProfileString(kSection, "VORNAME", "Anselm", file);
    // Not checked here, since the towns depend on the map. SettleHomeTown fits it to the setup
    // once one is loaded.
    c.homeTown = GetPrivateProfileInt(kSection, "STADT", 9, file);
    c.startYear = GetPrivateProfileInt(kSection, "STARTJAHR", 1345, file);
    if (c.startYear < kFirstYear || c.startYear > kLastYear) c.startYear = 1350;
    // Rounds down to a multiple of five, the step of the year arrows: 1347 becomes 1345.
    c.startYear -= c.startYear % 5;
    c.difficulty = GetPrivateProfileInt(kSection, "SCHWIERIGKEIT", 0, file);
    if (c.difficulty < 0 || c.difficulty > 4) c.difficulty = 2;
    c.goal = GetPrivateProfileInt(kSection, "ZIEL", 0, file);
    // The goals the screen cannot choose read as none.
    if (c.goal < 0 || c.goal >= kGoals || c.goal == 1 || c.goal == kCapacityGoal) c.goal = 0;
    // The limit depends on the goal, so the goal has to be read and corrected first. With goal 0
    // the limit is 0 and a stored target is dropped.
    c.goalTarget = std::clamp(GetPrivateProfileInt(kSection, "LAUFZEIT", 0, file), 0, LargestTarget(c.goal));
    // The speed is stored in the options screen's section, not in this screen's own. SaveSettings
    // makes the same distinction, and both must change together.
    c.gameSpeed = GetPrivateProfileInt(COptionsScreen::kSection, "ZEIT", settingsSpeed, file);
    if (c.gameSpeed < 0 || c.gameSpeed >= kSpeeds) c.gameSpeed = settingsSpeed;
    c.production = static_cast<uint8_t>(GetPrivateProfileInt(kSection, "PRODUKTION", 1, file));
    c.gender = GetPrivateProfileInt(kSection, "GESCHLECHT", 0, file);
    ParseDetails(GetPrivateProfileString(kSection, "DETAILS", "", file), c.details);
}

bool CNewGameScreen::SaveSettings() {
    const NewGameChoices& c = m_choices;
    auto number = [](int v) { return std::to_string(v); };
    const auto& d = c.details;
    char details[64];
    // The order here is the order ParseDetails reads: eight one-digit levels and seven bars, 15
    // characters in all.
    std::snprintf(details, sizeof details, "%i|%i|%i|%i|%i|%i|%i|%i", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    const std::pair<const char*, std::string> keys[] = {
        {"VORNAME", GetFirstName()},       {"NAME", GetFamilyName()},
        {"STARTJAHR", number(c.startYear)}, {"GESCHLECHT", number(c.gender)},
        {"SCHWIERIGKEIT", number(c.difficulty)}, {"ZIEL", number(c.goal)},
        {"ZEIT", number(c.gameSpeed)},      {"LAUFZEIT", number(c.goalTarget)},
        {"STADT", number(c.homeTown)},      {"PRODUKTION", number(c.production)},
        {"DETAILS", details}};
    // The first failed write ends the loop and leaves the later keys unwritten. The chosen speed
    // still reaches the settings and the options below, so the running program follows the choice
    // even when the file does not.
    bool all = true;
    for (const auto& [key, value] : keys) {
        // An emptied name box keeps the name last written: the next game
        // would otherwise open with nothing to start.
        if (value.empty()) continue;
        const char* section = std::string_view(key) == "ZEIT" ? COptionsScreen::kSection : kSection;
        if (!WritePrivateProfileString(section, key, value, kConfigFile)) {
            all = false;
            break;
        }
    }
    WritePrivateProfileString("", "", "", kConfigFile);
    Settings().gameSpeed = c.gameSpeed;
    g_GameOptions.gameSpeed = c.gameSpeed;
    return all;
}

// --- Loading ----------------------------------------------------------------

CNewGameScreen::CNewGameScreen() : CScreen("CNewGameScreen") { s_newGame = this; }

CNewGameScreen::~CNewGameScreen() {
    if (s_newGame == this) s_newGame = nullptr;
    // Gives back the list taken in Load, under the same file name. The flag keeps a screen that
    // never got its textures from releasing them.
    if (m_texturesLoaded) g_ResourceTable.ReleaseTexList(m_file, kTextureList);
}

bool CNewGameScreen::Load(std::string file, int section) {
    CScreen::Load(file, section);
    SetTag(kTag);
    m_file = file;
    // The flag makes a repeated Load take the texture list only once, which matches the single
    // release in the destructor.
    if (!m_texturesLoaded) m_texturesLoaded = g_ResourceTable.LoadTexList(file, kTextureList);
    m_mapSelect.Load(file, section);
    m_board.Load(file, kBoardAnim);
    m_nameCursor.Load(file, kCursorAnim);
    const bool namesLoaded = m_familyNameBox.Load(file, kNameBox);
    m_firstNameBox.Load(file, kNameBox);
    // Must come before PlaceControls, which computes the layout from the sizes of the loaded
    // controls.
    BuildControls(file);
    PlaceControls();

    std::string first, family;
    // The session's present speed serves as the default when the file holds none or an invalid
    // one; the result is then written back to the session, so both agree from here on.
    ReadSettings(m_choices, first, family, Settings().gameSpeed);
    m_firstName.SetText(first);
    m_familyName.SetText(family);
    m_firstNameBox.SetText(first);
    m_familyNameBox.SetText(family);
    Settings().gameSpeed = m_choices.gameSpeed;
    return namesLoaded;
}

void CNewGameScreen::BuildControls(const std::string& file) {
    Point3 cursor;
    m_nameCursor.GetSize3(cursor);
    // Each box is tied to the text object that holds its name. The same limits on characters,
    // length and width apply to both boxes.
    for (auto [box, value] : {std::pair{&m_firstNameBox, &m_firstName}, std::pair{&m_familyNameBox, &m_familyName}}) {
        box->SetValue(value);
        box->SetFont(kValueFont);
        box->SetValidChars(kNameCharacters);
        box->m_maxLength = kNameLength;
        box->m_maxWidth = kNameWidth;
        box->m_widthLimit = true;
        box->SetCursorColor(kInk);
        // The cursor picture sets the size only if both its measures are positive; otherwise the
        // box keeps its own cursor size.
        if (cursor.x > 0 && cursor.y > 0) box->SetCursorSize3(cursor);
    }

    auto arrow = [&file](CKestrelButton& b, int section) {
        b.Load(file, section);
        b.SetColor(1, kWhite);
        b.SetColor(2, kArrowLit);
        b.SetStateSound(kStatePressed, kClickSound);
    };
    // Only these four arrows are loaded from the file. The rest are copies, so colours and click
    // sound must be set before the copying below.
    arrow(GetArrow(kMale), 9);
    arrow(GetArrow(kFemale), 10);
    arrow(GetArrow(kYearBack), 7);
    arrow(GetArrow(kYearOn), 8);
    for (int a : {kPrevTown, kSpareLeft, kPrevGoal, kLessProduction}) GetArrow(kMale).CopyTo(GetArrow(a));
    for (int a : {kNextTown, kSpareRight, kNextGoal, kMoreProduction}) GetArrow(kFemale).CopyTo(GetArrow(a));
    for (int a : {kEasier, kLessTarget, kSlower}) GetArrow(kYearBack).CopyTo(GetArrow(a));
    for (int a : {kHarder, kMoreTarget, kFaster}) GetArrow(kYearOn).CopyTo(GetArrow(a));
    // Set after the copying, so that the difficulty and speed arrows, which are copies of the year
    // arrows, do not take this type along. The target arrows need it set on their own.
    for (int a : {kYearBack, kYearOn, kLessTarget, kMoreTarget}) GetArrow(a).SetType(CKestrelButton::kPermanent);

    const auto caption = CaptionButton;
    m_map.Load(file, kTextButton);
    caption(m_map, "Standard");
    m_homeTown.Load(file, kTextButton);
    caption(m_homeTown, "Standard");
    m_details.Load(file, kTextButton);
    caption(m_details, "Detalles");
    m_details.SetFontIndex(1);
    m_details.SetAlignment(1);
    m_back.Load(file, kOkButton);
    caption(m_back, "Atrás"_cp);
    m_back.SetFontIndex(1);
    m_back.SetAlignment(1);
    // The copy is taken once font and alignment are set, so OK shares them with the back button.
    // Only its text and its pressed sound are replaced afterwards.
    m_back.CopyTo(m_ok);
    m_ok.SetText(std::string("OK"));
    m_ok.SetStateSound(kStatePressed, kOkSound);
}

void CNewGameScreen::PlaceControls() {
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    auto place = [this](CDrawable& d, int x, int y) {
        d.SetOffset3({x, y, 0});
        AddChildAt(&d, {x, y, 0});
    };
    const int arrowHeight = GetArrow(kYearBack).GetHeight();
    // Makes the right arrow end where the name box ends. With a box 200 wide and an arrow 20 wide
    // it starts at kNameX + 180 and ends at kNameX + 200.
    const int rightX = kNameX - GetArrow(kYearOn).GetWidth() + m_firstNameBox.GetWidth();
    // Places an arrow pair and returns the height just below it. The right arrow must have the
    // number after the left one. A shift moves the pair sideways only; its height stays valid, and
    // DrawRowTexts uses that for the gender text although the gender arrows are out of sight.
    auto row = [&](int left, int y, int shift = 0) {
        place(GetArrow(left), kNameX - shift, y);
        place(GetArrow(left + 1), rightX - shift, y);
        return y + arrowHeight;
    };
    place(m_firstNameBox, kNameX, kNameY);
    int y = kNameY + m_firstNameBox.GetHeight() + 2;
    place(m_familyNameBox, kNameX, y);
    y += m_familyNameBox.GetHeight() + 8;
    // The gender is shown, not changed here: its arrows stand off the screen.
    y = row(kMale, y, kOffScreen) + 16;
    place(m_map, kNameX, y);
    y += m_map.GetHeight() + 2;
    place(m_homeTown, kNameX, y);
    y += m_homeTown.GetHeight() + 2;
    const int yearY = y;
    // The returned height is not used: the difficulty row stands a fixed 66 below the top of the
    // year row.
    row(kYearBack, yearY);
    y = row(kEasier, yearY + 66);
    place(m_details, kNameX, y);
    y += m_details.GetHeight() + 8;
    y = row(kPrevGoal, y) + 2;
    y = row(kLessTarget, y) + 8;
    row(kSlower, y);
    // The home town and the production come from their own screens.
    for (int a : {kPrevTown, kNextTown, kSpareLeft, kSpareRight, kLessProduction, kMoreProduction})
        RemoveChild(&GetArrow(a));
    place(m_back, kBackPos.x, kBackPos.y);
    place(m_ok, kOkPos.x, kOkPos.y);
}

// The name is kept twice, in the text object and in the edit box showing it, so both are set
// together.
void CNewGameScreen::SetFirstName(const std::string& name) {
    m_firstName.SetText(name);
    m_firstNameBox.SetText(name);
}

// --- Before a run -------------------------------------------------------------

void CNewGameScreen::Prepare(int mode) {
    m_mode = mode;
    // Without this reset the result of the last run, such as Escape or a started game, would end
    // the new run on its first frame.
    m_frameResult = kScreenContinue;
    m_choices.gameSpeed = std::clamp(Settings().gameSpeed, 0, kSpeeds - 1);
    UpdateArrows();
    m_ok.SetText(std::string(mode == kSinglePlayerMode ? "Jugar" : "OK"));
    m_details.SetText(DetailsCaption(m_choices.difficulty, m_choices.details));
    // Each run starts on the standard map again, and the name cleared below makes the caption say
    // so. The setup has to be loaded before SettleHomeTown, which asks it for its towns.
    LoadPlayableMap(kStandardMap);
    SettleHomeTown();
    m_mapName.clear();
}

void CNewGameScreen::SettleHomeTown() {
    const CMapSetup* setup = MapSetup();
    if (!setup) return;
    // Goes one home town forward and one back, so the choice ends on a town that the setup itself
    // names as a home. A negative answer from either step leaves the choice as it was.
    const int next = setup->NextHomeTown(static_cast<uint8_t>(m_choices.homeTown));
    if (next < 0) return;
    const int previous = setup->PrevHomeTown(static_cast<uint8_t>(next));
    if (previous >= 0) m_choices.homeTown = static_cast<uint8_t>(previous);
}

void CNewGameScreen::UpdateArrows() {
    const NewGameChoices& c = m_choices;
    GetArrow(kMale).Enable(c.gender > 0);
    GetArrow(kFemale).Enable(c.gender < 1);
    GetArrow(kPrevGoal).Enable(c.goal > 0);
    GetArrow(kNextGoal).Enable(c.goal < CGameSettings::kPopulationGoal);
    GetArrow(kLessProduction).Enable(c.production > 0);
    GetArrow(kMoreProduction).Enable(c.production < 2);
    GetArrow(kYearBack).Enable(c.startYear > kFirstYear);
    GetArrow(kYearOn).Enable(c.startYear < kLastYear);
    GetArrow(kEasier).Enable(c.difficulty > 0);
    GetArrow(kHarder).Enable(c.difficulty < 4);
    GetArrow(kSlower).Enable(c.gameSpeed != kSlowestSpeed);
    GetArrow(kFaster).Enable(c.gameSpeed != kFastestSpeed);
    UpdateGoalTargetArrows();
}

// Call this after each change of goal: it trims the target as well as setting the arrows. A target
// of 14 under goal 3 becomes 13 under goal 4. Goal 0 has no target, so the target becomes 0 and
// both arrows are disabled and hidden.
void CNewGameScreen::UpdateGoalTargetArrows() {
    NewGameChoices& c = m_choices;
    if (c.goal == 0) {
        GetArrow(kMoreTarget).Enable(false);
        c.goalTarget = 0;
    } else {
        c.goalTarget = std::min(c.goalTarget, LargestTarget(c.goal));
        GetArrow(kMoreTarget).Enable(c.goalTarget < LargestTarget(c.goal));
    }
    GetArrow(kLessTarget).Enable(c.goalTarget != 0);
    GetArrow(kLessTarget).SetVisible(c.goal != 0);
    GetArrow(kMoreTarget).SetVisible(c.goal != 0);
}

// --- Every frame ---------------------------------------------------------------

std::string CNewGameScreen::MapCaption() const {
    std::string text;
    if (m_mapName.empty()) text = "Mapa original";
    else if (m_mapName == kRandomMap) text = "Mapa aleatorio";
    else {
        text = m_mapName;
        CRDXFont& font = GetFont(kValueFont);
        while (!text.empty() && font.GetTextWidth(text) > m_map.GetWidth()) text.pop_back();
    }
    // A star marks production 0, the one value FillSettings passes on as non-standard. It is added
    // after the name was shortened, so the shortening does not count its width.
    if (m_choices.production == 0) text += " (*)";
    return text;
}

void CNewGameScreen::Update() {
    CScreen::Update();
    const CMapSetup* setup = MapSetup();
    const std::string town = setup ? std::string(setup->GetTownName(m_choices.homeTown, TownNames())) : std::string();
    // The captions are worked out each frame but set only when they differ, so an unchanged button
    // is left alone.
    if (m_homeTown.GetText() != town) m_homeTown.SetText(town);
    const std::string map = MapCaption();
    if (m_map.GetText() != map) m_map.SetText(map);
    // Without a map where a merchant may live there is nothing to start.
    m_ok.Enable(!GetFirstName().empty() && !GetFamilyName().empty() && setup != nullptr);
}

void CNewGameScreen::InvalidateArrowRow(int left) { InvalidateRowBetween(GetArrow(left), GetArrow(left + 1)); }

// Applies one click to the choices and keeps the pair's arrows in step: reaching an end disables
// the clicked arrow, and a move away from the other end enables its partner. The choices are also
// clamped, so a click on an arrow already at its end does no harm.
void CNewGameScreen::OnArrow(int arrow) {
    NewGameChoices& c = m_choices;
    auto enable = [this](int a, bool on) { GetArrow(a).Enable(on); };
    switch (arrow) {
    case kYearBack:
        c.startYear -= 5;
        if (c.startYear <= kFirstYear) {
            c.startYear = kFirstYear;
            enable(kYearBack, false);
        }
        enable(kYearOn, true);
        break;
    case kYearOn:
        c.startYear += 5;
        if (c.startYear >= kLastYear) {
            c.startYear = kLastYear;
            enable(kYearOn, false);
        }
        enable(kYearBack, true);
        break;
    case kEasier:
    case kHarder: {
        const bool harder = arrow == kHarder;
        c.difficulty = std::clamp(c.difficulty + (harder ? 1 : -1), 0, 4);
        if (c.difficulty == (harder ? 4 : 0)) enable(arrow, false);
        // Choosing a difficulty replaces all eight levels by its preset, including ones set by
        // hand. That is why the caption can lose its star without a comparison.
        c.details = kPresets[static_cast<size_t>(c.difficulty)];
        enable(harder ? kEasier : kHarder, true);
        m_details.SetText(std::string("Detalles"));
        break;
    }
    case kPrevGoal:
        --c.goal;
        if (c.goal == 1) c.goal = 0;  // the council seat is no goal of its own
        if (c.goal <= 0 || c.goal == CGameSettings::kPopulationGoal) c.goalTarget = 0;
        // Stepping down to wealth brings back the year index that kNextGoal put aside on entering
        // the population goal.
        if (c.goal == kWealthGoal) c.goalTarget = s_savedGoalTarget;
        if (c.goal <= 0) {
            c.goal = 0;
            enable(kPrevGoal, false);
        }
        enable(kNextGoal, true);
        InvalidateArrowRow(kLessTarget);
        UpdateGoalTargetArrows();
        break;
    case kNextGoal:
        ++c.goal;
        if (c.goal == 1) c.goal = 2;
        // Index 14 is allowed for goals 1 to 3 but not for the highest score, whose limit is 13.
        if (c.goal == kHighestScoreGoal && c.goalTarget > 13) c.goalTarget = 13;
        if (c.goal == CGameSettings::kPopulationGoal || c.goal == kCapacityGoal) {
            // The target now changes its meaning from years to population. With wealth at index 9,
            // the step forward saves 9 and starts at 0; the step back to wealth shows 9 again.
            s_savedGoalTarget = c.goalTarget;
            c.goalTarget = 0;
        }
        if (c.goal >= CGameSettings::kPopulationGoal) {
            c.goal = CGameSettings::kPopulationGoal;
            enable(kNextGoal, false);
        }
        enable(kPrevGoal, true);
        InvalidateArrowRow(kLessTarget);
        UpdateGoalTargetArrows();
        break;
    case kLessTarget:
        if (--c.goalTarget <= 0) {
            c.goalTarget = 0;
            enable(kLessTarget, false);
        }
        enable(kMoreTarget, true);
        break;
    case kMoreTarget:
        if (++c.goalTarget >= LargestTarget(c.goal)) {
            c.goalTarget = LargestTarget(c.goal);
            enable(kMoreTarget, false);
        }
        if (c.goal != 0) enable(kLessTarget, true);
        break;
    case kSlower:
        // Index 0 is the second slowest speed, so the step down from it goes to 5, not to -1. The
        // kFaster case makes the same jump back from 5 to 0.
        if (c.gameSpeed == 0) {
            c.gameSpeed = kSlowestSpeed;
            enable(kSlower, false);
        } else {
            --c.gameSpeed;
        }
        enable(kFaster, true);
        break;
    case kFaster:
        if (c.gameSpeed == kSlowestSpeed) {
            c.gameSpeed = 0;
        } else if (++c.gameSpeed >= kFastestSpeed) {
            c.gameSpeed = kFastestSpeed;
            enable(kFaster, false);
        }
        enable(kSlower, true);
        break;
    default: return;  // gender, home town and production change elsewhere
    }
    // Clearing the lowest bit gives the left arrow of the pair: 6 and 7 both give 6. This holds
    // only while each left arrow has an even number and its partner the next one.
    InvalidateArrowRow(arrow & ~1);
}

// Runs another screen in this one's place and returns its result. Loop returns only when that
// screen is done, and in the meantime this screen is off the list. In both exchanges the new
// screen is added before the old one is removed, so one of the two is on the list throughout.
int CNewGameScreen::RunInPlace(CScreen& screen, const std::function<void()>& prepare) {
    g_ScreenList.AddScreen(&screen);
    g_ScreenList.RemoveScreen(this);
    prepare();
    const int result = screen.Loop();
    g_ScreenList.AddScreen(this);
    g_ScreenList.RemoveScreen(&screen);
    return result;
}

void CNewGameScreen::AfterDetails(int result) {
    (result == kScreenBack ? m_back : m_ok).SetState(kStateHover);
    m_details.SetState(kStateNeutral);
    NewGameChoices& c = m_choices;
    // The levels may no longer match a preset, so the difficulty becomes the one nearest by sum.
    // Arrows and caption follow from it, and the star shows that the levels differ from that
    // preset.
    c.difficulty = DifficultyOf(c.details);
    GetArrow(kHarder).Enable(c.difficulty != 4);
    GetArrow(kEasier).Enable(c.difficulty != 0);
    m_details.SetText(DetailsCaption(c.difficulty, c.details));
}

void CNewGameScreen::AfterHomeTown() {
    for (CTextButton* b : {&m_homeTown, &m_back, &m_ok}) b->SetState(kStateNeutral);
}

void CNewGameScreen::AfterMap() {
    if (m_mapName.empty() || !LoadPlayableMap(m_mapName)) LoadPlayableMap(kStandardMap);
    // The new map may have fewer towns than the last. Town 30 on a map of 24 becomes 0, and only
    // then may SettleHomeTown ask the setup about it.
    if (const CMapSetup* setup = MapSetup(); setup && m_choices.homeTown >= setup->count) m_choices.homeTown = 0;
    SettleHomeTown();
    for (CTextButton* b : {&m_back, &m_ok}) b->SetState(kStateNeutral);
}

int CNewGameScreen::OnFrame() {
    const int result = Step();
    // The edit boxes share one mark that a box has the keys, and the game's
    // views take no keys and no clicks while it stands: a name box left
    // focused when the settings go would leave the next game deaf.
    if (result != kScreenContinue)
        for (CKestrelEditBox* box : {&m_firstNameBox, &m_familyNameBox})
            if (box->HasKeyFocus()) box->ClearKeyFocus();
    return result;
}

// Handles one frame's clicks and returns kScreenContinue while the screen stays. OnFrame wraps it
// so that each way out, by button or by key, releases the name boxes' focus.
int CNewGameScreen::Step() {
    // Happens once in the program's run, before an arrow can be handled, so that stepping down to
    // wealth finds the target read from the file even if kNextGoal has saved none.
    if (!s_goalTargetSaved) {
        s_savedGoalTarget = m_choices.goalTarget;
        s_goalTargetSaved = true;
    }
    for (int a = 0; a < kArrowCount; ++a) {
        if (!GetArrow(a).WasClicked()) continue;
        OnArrow(a);
        // One arrow per frame: if several were clicked, the one with the lowest number counts.
        break;
    }
    if (m_details.WasClicked()) {
        int result = kScreenBack;
        if (CGameDetailsScreen* details = GetGameDetailsScreen())
            result = RunInPlace(*details, [details] { details->Prepare(false); });
        AfterDetails(result);
    }
    if (m_homeTown.WasClicked()) {
        if (CHomeTownScreen* homeTown = GetHomeTownScreen())
            RunInPlace(*homeTown, [homeTown] { homeTown->Prepare(false); });
        AfterHomeTown();
    }
    if (m_map.WasClicked()) {
        // Only a result of kScreenLeave takes over the chosen map and production. Otherwise the
        // earlier choice stays and AfterMap loads its setup again.
        if (RunInPlace(m_mapSelect, [this] { m_mapSelect.Prepare(); }) == kScreenLeave) {
            m_mapName = m_mapSelect.GetChosenMap();
            m_choices.production = static_cast<uint8_t>(m_mapSelect.GetChosenProduction());
        }
        AfterMap();
    }
    if (m_back.WasClicked()) {
        m_back.SetState(kStateNeutral);
        SaveSettings();
        return kScreenBack;
    }
    if (m_ok.WasClicked()) return OnOk();
    // Normally kScreenContinue. OnKeyDown stores kScreenBack here on Escape, which ends the screen
    // at the next frame.
    return m_frameResult;
}

int CNewGameScreen::OnKeyDown(int key, int repeat, int flags) {
    // Read before the key is passed on, because the box may react to the same key and change its
    // focus.
    const bool editing = m_firstNameBox.HasKeyFocus() || m_familyNameBox.HasKeyFocus();
    if (key == kVkEscape) {
        // In a name box Escape only undoes the edit (the box does that); the
        // screen stays.
        if (!editing) m_frameResult = kScreenBack;
        // Clears the shared key state too, so code that looks there does not find this Escape
        // still pressed.
        g_KeyState[kVkEscape] = 0;
    } else if (key == kVkTab) {
        // Moves from the first name to the family name, and from anywhere else to the first name,
        // also when neither box has the focus.
        SetFocusChild(m_firstNameBox.HasKeyFocus() ? &m_familyNameBox : &m_firstNameBox);
    }
    return CScreen::OnKeyDown(key, repeat, flags);
}

// --- Starting ---------------------------------------------------------------------

void CNewGameScreen::FillSettings(CGameSettings& s) const {
    const NewGameChoices& c = m_choices;
    // The screen counts its levels from 1 and the settings record from 0, so 1 to 3 become 0 to 2.
    // The ship level, details[7], is stored unshifted.
    auto level = [&c](int i) { return static_cast<uint8_t>(c.details[static_cast<size_t>(i)] - 1); };
    s.startYear = c.startYear;
    s.goal = static_cast<uint8_t>(c.goal);
    s.computerMerchants = 12;
    s.shipLevel = static_cast<uint8_t>(c.details[7]);
    s.standardProduction = c.production != 0 ? 1 : 0;
    s.difficulty = static_cast<uint8_t>(c.difficulty);
    s.humanPlayers = 1;
    s.gameSpeed = c.gameSpeed;
    s.startWealth = level(6);
    s.gameType = static_cast<uint8_t>(m_mode);
    s.reputationDifficulty = level(1);
    s.princeActivity = level(5);
    s.pirateActivity = level(4);
    s.tradeDifficulty = level(0);
    s.battleDifficulty = level(3);
    s.populationDemand = level(2);
    s.tooltips = static_cast<uint8_t>(g_GameOptions.tooltips);
    s.debugGame = ProgramCommandLine().debugWindow ? 1 : 0;
    s.homeTown = static_cast<uint8_t>(c.homeTown);
    // The record holds 19 characters and the zero.
    s.homeTownName.fill(0);
    if (const CMapSetup* setup = MapSetup()) {
        const std::string_view name = setup->GetTownName(c.homeTown, TownNames());
        // At most one character less than the field is copied, and the zeros filled in before end
        // the text. Of a name of 25 characters, the first 19 are kept.
        std::copy_n(name.begin(), std::min(name.size(), s.homeTownName.size() - 1), s.homeTownName.begin());
    }
    // One byte holds three kinds of target: the mark for no time limit, a year index, or
    // kPopulationTargets plus a population index from 0 to 2.
    if (c.goal == 0) s.goalTarget = CGameSettings::kNoTimeLimit;
    else if (c.goal < CGameSettings::kPopulationGoal) s.goalTarget = static_cast<uint8_t>(c.goalTarget);
    else if (c.goal == CGameSettings::kPopulationGoal) s.goalTarget = static_cast<uint8_t>(kPopulationTargets + c.goalTarget);
}

// Cuts a name into commands that each carry their own offset. A name of 15 characters gives
// characters 0 to 11 at offset 0 and 12 to 14 at offset 12. One of 12 fills the first piece
// exactly, so an empty piece at offset 12 follows for the closing zero. An empty name gives a
// single empty piece at offset 0.
std::vector<CGameCommand> CNewGameScreen::NamePieces(int32_t id, uint32_t merchant, std::string_view name) {
    std::vector<CGameCommand> pieces;
    cmd::NamePiece piece{static_cast<uint16_t>(merchant), 0, {}};
    auto send = [&] {
        pieces.push_back(id == kAppendFirstName ? ToCommand(cmd::AppendFirstName{piece})
                                                : ToCommand(cmd::AppendFamilyName{piece}));
        piece.piece.clear();
    };
    // The first piece holds characters 0..11, each further one the next 11;
    // the zero after the last character travels too, alone if need be.
    for (size_t i = 0; i < name.size(); ++i) {
        if (piece.piece.empty()) piece.offset = static_cast<uint16_t>(i);
        piece.piece.push_back(name[i]);
        // Sends after characters 11, 22, 33 and so on. The test for i > 0 is needed because 0 is a
        // multiple of 11 as well and would send the first character alone.
        if (i > 0 && i % (kNamePiece - 1) == 0) send();
    }
    if (piece.piece.empty()) piece.offset = static_cast<uint16_t>(name.size());
    send();
    return pieces;
}

int CNewGameScreen::OnOk() {
    SaveSettings();
    if (m_mode >= kSinglePlayerMode && g_SoundManager) g_SoundManager->FadeOutMusic();
    m_ok.SetState(kStateNeutral);
    FillSettings(Settings());
    // Modes below one-player mode stop here: the settings are filled, and the caller that ran the
    // screen carries on with kScreenLeave.
    if (m_mode < kSinglePlayerMode) return kScreenLeave;
    return StartOnePlayerGame();
}

// Expects the session's settings to be filled already, as OnOk does. The order matters: the game
// is hosted and started before commands are queued, and the merchant's command is processed before
// his number is asked for, since the name commands carry that number.
int CNewGameScreen::StartOnePlayerGame() {
    // A host set on the screen takes precedence; without one the calls go to the program's own
    // session and game screen.
    INewGameHost& host = m_host ? *m_host : ProgramNewGameHost();
    // The merchant command counts differently from the screen. Levels 1 to 3 travel as 0 to 2,
    // details[7] is turned round so that 1 becomes 2 and 2 becomes 1, and gender 0 travels as 1,
    // gender 1 as 0.
    const NewGameChoices& c = m_choices;
    ShowStartingNotice();
    host.LoadChart();
    char name[20] = {};
    std::snprintf(name, sizeof name, "%s", kGameName);
    host.HostGame(1, false, name, false);
    const uint32_t seed = timeGetTime();
    host.StartNewGame(seed);
    // The merchant's birthday and person draw travel inside his command, so
    // any generator of this machine serves; the game's own is not touched.
    std::minstd_rand draw(seed);
    // A day from 0 to 364, counted from zero. The draw after it keeps only the low 16 bits;
    // swapping the two draws would change both values for a given seed.
    const auto birthDay = static_cast<uint8_t>(draw() % 365);
    const auto value = static_cast<uint16_t>(draw());
    // Slot 0: the machine of a game of one player.
    host.QueueCommand(ToCommand(cmd::CreatePlayerMerchant{
        0, static_cast<uint8_t>(c.difficulty), static_cast<uint8_t>(c.homeTown), static_cast<uint8_t>(c.details[6] - 1),
        static_cast<uint8_t>(3 - c.details[7]), static_cast<int8_t>(c.gender == 0 ? 1 : 0), birthDay, value,
        static_cast<uint8_t>(c.details[1] - 1)}));
    host.SetRunning();
    const int speed = std::clamp(c.gameSpeed, 0, kSpeeds - 1);
    // Turns the seconds of a game day into the milliseconds of one 256th of it: 64 seconds a day
    // would give 64 * 1000 / 256 = 250. The clamp above keeps the table index in range.
    host.QueueCommand(CGameCommand(kSetTimeParams, static_cast<int32_t>(kSpeedSecondsPerDay[speed] * 1000 / 256), 2, 0, -1));
    host.ProcessCommands();
    const uint32_t merchant = host.LocalMerchant();
    // These pieces are only queued here; this method does not process commands a second time.
    for (const CGameCommand& piece : NamePieces(kAppendFirstName, merchant, GetFirstName())) host.QueueCommand(piece);
    for (const CGameCommand& piece : NamePieces(kAppendFamilyName, merchant, GetFamilyName())) host.QueueCommand(piece);
    // The game screen takes this screen's place on the screen list.
    g_ScreenList.RemoveScreen(this);
    host.InitGameScreen();
    host.ShowHomeTown(c.homeTown);
    m_frameResult = kScreenLeave;
    return kScreenLeave;
}

// --- Drawing --------------------------------------------------------------------

void DrawScreenTitle(RenderTarget frame, Point3 at, std::string_view text) {
    DrawShadowedText(frame, at.x, at.y, text, 2);
}

void CNewGameScreen::DrawRowTexts(RenderTarget frame, Point3 at) {
    const NewGameChoices& c = m_choices;
    CRDXFont& labelFont = GetFont(kLabelFont);
    CRDXFont& valueFont = GetFont(kValueFont);
    // The middle between the left edge of the left arrows and the right edge of the right ones.
    // With kNameX at 300 and a right arrow 20 wide at 480 it is 400. The year arrow is measured
    // because the gender arrows stand off the screen.
    const int valueX = at.x + (kNameX + GetArrow(kYearOn).GetOffsetX() + GetArrow(kYearOn).GetWidth()) / 2;
    auto middle = [](const CDrawable& d, CRDXFont& font) { return d.GetOffsetY() + std::abs(d.GetHeight() - font.GetHeight()) / 2; };
    // One line of the form; the control only supplies the height to centre on. An empty value
    // means the control shows its own text, and an empty label, as in the target row, continues
    // the row above.
    struct Row {
        std::string_view label;
        const CDrawable* control;
        std::string value;
    };
    char year[16];
    std::snprintf(year, sizeof year, "%u", static_cast<unsigned>(c.startYear));
    const Row rows[] = {
        {"Nombre del mercader", &m_firstNameBox, {}},
        {"Apellido", &m_familyNameBox, {}},
        {"Género"_cp, &m_arrows[kMale], GenderText(c.gender)},
        {"Mapa", &m_map, {}},
        {"Ciudad", &m_homeTown, {}},
        {"Año de inicio"_cp, &m_arrows[kYearBack], year},
        {"Nivel de dificultad", &m_arrows[kEasier], DifficultyText(c.difficulty)},
        {"Condiciones del objetivo", &m_arrows[kPrevGoal], GoalText(c.goal)},
        {{}, &m_arrows[kLessTarget], TargetText(c.goal, c.goalTarget)},
        {"Velocidad del juego", &m_arrows[kSlower], SpeedText(c.gameSpeed)},
    };
    for (const Row& row : rows) {
        if (!row.label.empty())
            labelFont.DrawText(frame, at.x + kNameX - kLabelGap, at.y + middle(*row.control, labelFont), row.label, 2);
        if (!row.value.empty())
            valueFont.DrawText(frame, valueX, at.y + middle(*row.control, valueFont), row.value, 3);
    }
}

void CNewGameScreen::Draw(RenderTarget frame, Point3 origin) {
    // No position means nothing is to be drawn, and the method leaves before touching the render
    // state.
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    const Point3 at = *drawnAt;

    const int previousDest = rdx_SetRenderDest(frame);
    m_board.Draw(frame, at);
    // Saved before the title is drawn and put back before the children are, so neither the title's
    // colour nor the ink of the rows reaches the buttons.
    const uint32_t previousColor = rdx_GetConstantColor();
    DrawScreenTitle(frame, at + kTitlePos, "Configuración del juego"_cp);
    rdx_SetConstantColor(kInk);
    DrawRowTexts(frame, at);
    rdx_SetConstantColor(previousColor);
    rdx_SetRenderDest(previousDest);
    // The buttons and boxes come last, on top of the board, and get the origin as it was passed in
    // rather than the position worked out above.
    CScreen::Draw(frame, origin);
}

// --- Registration -------------------------------------------------------------

CNewGameScreen* GetNewGameScreen() { return s_newGame; }

// Hands the front end the functions to create, prepare and name this screen. The casts rely on
// create making a CNewGameScreen and nothing else. A screen prepared this way runs in one-player
// mode, so its OK starts the game directly.
void RegisterNewGameScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CNewGameScreen>()); };
    kind.prepare = [](CScreen& screen) {
        static_cast<CNewGameScreen&>(screen).Prepare(CNewGameScreen::kSinglePlayerMode);
    };
    kind.setFirstName = [](CScreen& screen, const std::string& name) {
        static_cast<CNewGameScreen&>(screen).SetFirstName(name);
    };
    RegisterFrontEndScreen(FrontEndScreen::NewGame, std::move(kind));
}

} // namespace velmora
