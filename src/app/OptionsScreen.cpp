/*
 * Shows the options screen, applies what the player changes and keeps it in the options file. Load
 * reads the file into g_GameOptions, builds the controls and lays them out; Prepare then has to
 * run before each showing, because it refreshes the speed and takes the snapshot that Cancel goes
 * back to. While the screen runs, OnFrame turns clicks into changes: arrows write straight into
 * g_GameOptions, while volumes live in the sliders until SaveConfig collects them. SaveConfig
 * passes the options on to the session's settings record, the town view and the file. The speed of
 * a running game is the exception: it travels as a queued command and comes back through
 * SyncGameSpeed.
 */
#include "app/OptionsScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/GameWnd.h"
#include "app/LoadSaveScreen.h"
#include "app/MainMenuScreen.h"
#include "ui/Matcher.h"
#include "ui/ScreenSizes.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameTutorial.h"
#include "gamescreen/NavMap.h"
#include "parchments/MessageParchment.h"
#include "platform/base/ProfileIni.h"
#include "session/GameSession.h"
#include "townview/LightningView.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/GameSettings.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

using namespace frontend;

namespace {

constexpr int kSpeedLevels = 6;
// The stored numbers do not follow the order of speed, so the ends of the range have names;
// comparing two stored speeds with < would put the slowest above the fastest.
constexpr int kSlowestSpeed = 5;   // "Muy lenta", left of "Lenta" on the screen
constexpr int kFastestSpeed = 4;
constexpr int kVolumeTop = 127;
constexpr int kDefaultVolume = 80;

// The rows of the arrows, from the top of the screen.
constexpr int kArrowScreenRow[COptionsScreen::kArrowRows] = {
    COptionsScreen::kRowResolution, COptionsScreen::kRowDepth,   COptionsScreen::kRowDetails,
    COptionsScreen::kRowSpeed,      COptionsScreen::kRowVideos,  COptionsScreen::kRowToolTips,
    COptionsScreen::kRowSwap,       COptionsScreen::kRowConvoy,  COptionsScreen::kRowWeather,
    COptionsScreen::kRowAutosave};
// Arrow rows and volume rows are each counted from 0, while both share one sequence of rows on the
// screen. This table and the one above translate into that sequence, and a new row needs its entry
// here as well as its label below.
constexpr int kVolumeScreenRow[COptionsScreen::kVolumes] = {COptionsScreen::kRowMusic, COptionsScreen::kRowSound,
                                                            COptionsScreen::kRowVideo};

// Rows whose arrows set a value off or on (their own arrow pictures).
bool IsOnOffRow(int row) {
    // Weather and autosave are left out because they have more than two values; they take the
    // plain arrow pictures of the resolution row.
    return row == COptionsScreen::kVideosRow || row == COptionsScreen::kToolTipsRow ||
           row == COptionsScreen::kSwapRow || row == COptionsScreen::kConvoyRow;
}

// The label of each arrow row, and of each volume row after "Volumen ".
constexpr std::string_view kArrowLabels[COptionsScreen::kArrowRows] = {
    "Resolución de pantalla"_cp, "Profundidad de color"_cp, "Detalles"_cp,         "Velocidad del juego"_cp,
    "Vídeos"_cp,                 "Mensajes de ayuda"_cp,    "Invertir estéreo"_cp, "Barcos en convoy"_cp,
    "Efectos del clima"_cp,      "Guardar cada"_cp};
constexpr std::string_view kVolumeLabels[COptionsScreen::kVolumes] = {"Volumen Música"_cp, "Volumen Sonido"_cp,
                                                                      "Volumen Vídeos"_cp};

constexpr std::string_view kDepthLabels[2] = {"16 bits", "32 bits"};
constexpr std::string_view kLevelLabels[4] = {"No", "Bajo", "Normal", "Alto"};
// Indexed by the stored value, not by the place on the screen, which is why the slowest speed
// stands last.
constexpr std::string_view kSpeedLabels[kSpeedLevels] = {"Lenta", "Moderada", "Normal", "Rápida"_cp, "Muy rápida"_cp,
                                                         "Muy lenta"};
constexpr std::string_view kSwitchLabels[2] = {"No", "Sí"_cp};
// The value 0 shows all ships and 1 shows one, so the "on" value is the narrower display.
constexpr std::string_view kConvoyLabels[2] = {"Mostrar todos", "Mostrar sólo 1"_cp};
constexpr std::string_view kAutosaveLabels[6] = {"no", "3 minutos", "5 minutos", "10 minutos", "15 minutos",
                                                 "30 minutos"};

template <size_t N>
std::string_view Label(const std::string_view (&labels)[N], int index) {
    // An index outside the table gives an empty text instead of reading past its end; a colour
    // depth of 2, for example, is drawn as nothing.
    return index >= 0 && static_cast<size_t>(index) < N ? labels[index] : std::string_view();
}

// Hands out a reference, so whatever is written through it changes the session's record at once.
CGameSettings& Settings() { return TheSession().EditSettings(); }

// A game runs while the session does.
bool GameRuns() { return TheSession().IsRunning(); }

// The game screen picks its next music and ambience while the options are in
// front of a game's chart.
void UpdateGameMusic() {
    if (CGameScreen* screen = GetGameScreen(); screen && FindWindow<CNavMap>()) screen->UpdateMusic();
}

// The game screen starts its music again at once (and its ambience a second
// earlier when `silenced`).
void RestartGameMusic(bool silenced) {
    if (CGameScreen* screen = GetGameScreen(); screen && FindWindow<CNavMap>()) screen->RestartMusic(silenced);
}

// The town view takes the seven detail switches of a detail level's row,
// and with them the weather option that decides its tint, fog and clouds.
void PassDetailRow(const uint8_t (&row)[7]) {
    if (auto* lightningView = FindWindow<CLightningView>()) {
        // The clamp comes before the narrowing: without it a weather of -1 would arrive as 255.
        lightningView->SetWeatherOption(uint8_t(std::clamp(g_GameOptions.weather, 0, 3)));
        lightningView->SetViewParams(row);
    }
}

// The options the game's settings record carries too.
void OptionsToSettings(const CGameOptions& o, CGameSettings& s) {
    // The game speed is missing from this list on purpose of order: SaveConfig decides separately
    // whether it goes into the record or out as a command. Speakers, convoy display, weather and
    // autosave are not copied here either.
    s.graphicDetail = static_cast<uint8_t>(o.details);
    s.videos = static_cast<uint8_t>(o.videos);
    s.musicVolume = static_cast<uint8_t>(o.musicVolume);
    s.soundVolume = static_cast<uint8_t>(o.soundVolume);
    s.videoVolume = static_cast<uint8_t>(o.videoVolume);
    s.tooltips = static_cast<uint8_t>(o.tooltips);
    s.resolution = static_cast<uint8_t>(o.resolution);
    s.colourDepth = static_cast<uint8_t>(o.colourDepth);
}

// Asks "¿Seguro que deseas" / "abandonar la partida?" in the front-end
// message box with two buttons; its result, -3 for the first. Without the
// box (a front end that never made it) the player's click stands.
int AskAbandon() {
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    if (box == nullptr) return kScreenLeave;
    // The texts and the number of buttons have to be set before RunModal, which holds this
    // screen's frame until the player has answered.
    box->Setup(std::string("¿Seguro que deseas"_cp), std::string("abandonar la partida?"_cp),
               CMessageParchment::kTwoButtons);
    return box->RunModal();
}

// The other machines of a network game hear that this player leaves.
void AnnounceLeave() { TheSession().AnnounceLeave(); }

// A matchmaking program that started the game hears "EXIT" 1 and, from the
// host, "QUIT" 1.
void TellMatcherOfLeave() {
    SendToMatcher("EXIT", 1);
    if (TheSession().IsHost()) SendToMatcher("QUIT", 1);
}

// The load and save screen runs in this screen's place, for loading or for
// saving the running game; its result (-3 when a game was loaded or a save
// queued). A game of several players saves into their own list only.
int RunLoadSaveScreen(COptionsScreen& options, bool save) {
    CLoadSaveScreen* screen = GetLoadSaveScreen();
    if (screen == nullptr) return kScreenContinue;
    // The type decides only where a save goes. Types numbered up to kInternetGame count as games
    // of several players, so the comparison depends on the order of those constants; loading from
    // here passes no type.
    const uint8_t type = Settings().gameType;
    if (save && type <= CGameSettings::kInternetGame) screen->Prepare(CLoadSaveScreen::kSaveMode, true, type);
    else screen->Prepare(save ? CLoadSaveScreen::kSaveMode : CLoadSaveScreen::kLoadMode, false, 0);
    // At both swaps the incoming screen is added before the outgoing one is removed, so the list
    // holds at least one of the two throughout. Loop runs nested inside the options' own OnFrame,
    // which goes on only after this screen is back in the list.
    g_ScreenList.AddScreen(screen);
    g_ScreenList.RemoveScreen(&options);
    const int result = screen->Loop();
    g_ScreenList.AddScreen(&options);
    g_ScreenList.RemoveScreen(screen);
    return result;
}

// Set by the constructor and cleared by the destructor; it does not own the screen.
COptionsScreen* s_options = nullptr;

} // namespace

COptionsScreen::COptionsScreen() : CScreen("COptionsScreen") { s_options = this; }

COptionsScreen::~COptionsScreen() {
    // If a second screen was built before this one is destroyed, the pointer already names the
    // newer one and has to stay.
    if (s_options == this) s_options = nullptr;
    // Released under the same file and list number that Load used, and only if that load
    // succeeded.
    if (m_texturesLoaded) g_ResourceTable.ReleaseTexList(m_file, kTextureList);
}

std::string COptionsScreen::ResolutionLabel(int resolution) {
    // Each index is labelled with the size it switches to in this build.
    ScreenSize size;
    // An index without a size of its own is labelled with the size of index 0.
    if (!ScreenSizeOfResolution(resolution, size)) ScreenSizeOfResolution(0, size);
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Works only from the options passed in, not from g_GameOptions. An unknown row gives an empty
// text.
std::string COptionsScreen::ValueText(int row, const CGameOptions& o) {
    switch (row) {
    case kResolutionRow: return ResolutionLabel(o.resolution);
    case kDepthRow: return std::string(Label(kDepthLabels, o.colourDepth));
    case kDetailsRow: return std::string(Label(kLevelLabels, o.details));
    case kWeatherRow: return std::string(Label(kLevelLabels, o.weather));
    case kSpeedRow: return std::string(Label(kSpeedLabels, o.gameSpeed));
    case kVideosRow: return std::string(Label(kSwitchLabels, o.videos));
    case kToolTipsRow: return std::string(Label(kSwitchLabels, o.tooltips));
    case kSwapRow: return std::string(Label(kSwitchLabels, o.swapSpeaker));
    case kConvoyRow: return std::string(Label(kConvoyLabels, o.convoyDisplay));
    case kAutosaveRow: return std::string(Label(kAutosaveLabels, o.autosave));
    default: return {};
    }
}

// --- The options file -------------------------------------------------------

void COptionsScreen::ReadConfig(CGameOptions& o, int musicCap, bool noResCheck, int settingsSpeed,
                                std::string_view file) {
    auto read = [file](const char* key, int def) { return GetPrivateProfileInt(kSection, key, def, file); };
    // A value outside its range becomes the given one.
    auto ranged = [&read](const char* key, int def, int low, int high, int outside) {
        // A missing key and a value out of range are separate cases and may end differently:
        // without WEATHER the result is 1, while WEATHER=9 gives 3.
        const int v = read(key, def);
        return v < low || v > high ? outside : v;
    };
    // Resolution and depth are taken unchecked here; Load runs both through the display-mode list
    // when there is one and keeps what the list answers.
    o.resolution = read("AUFLOESUNG", noResCheck ? 0 : 1);
    o.colourDepth = read("FARBTIEFE", 0);
    o.details = ranged("DETAILS", 3, 0, 3, 3);
    // Only the default for a missing key is scaled by the cap: a cap of 50 gives 50 * 80 / 100 =
    // 40, but a value out of range becomes 80.
    o.musicVolume = ranged("LSMUSIK", musicCap * kDefaultVolume / 100, 0, 255, kDefaultVolume);
    o.soundVolume = ranged("LSSOUND", kDefaultVolume, 0, 255, kDefaultVolume);
    o.videoVolume = ranged("LSVIDEO", kDefaultVolume, 0, 255, kDefaultVolume);
    o.videos = ranged("VIDEOS", 1, 0, 1, 1);
    o.tooltips = ranged("TOOLTIPS", 1, 0, 1, 1);
    // The speed falls back on the one in the settings record, both when the key is missing and
    // when it lies outside 0..5.
    o.gameSpeed = ranged("ZEIT", settingsSpeed, 0, kSpeedLevels - 1, settingsSpeed);
    o.swapSpeaker = ranged("SWAPSPEAKER", 0, 0, 1, 1);
    o.convoyDisplay = ranged("ORLOGONLY", 0, 0, 1, 1);
    o.weather = ranged("WEATHER", 1, 0, 3, 3);
    o.autosave = ranged("AUTOSAVE", 3, 0, 5, 3);
}

// The writing itself is a parameter, so the keys and their order can be used with another writer
// than the profile function SaveConfig passes.
bool COptionsScreen::WriteConfig(const CGameOptions& o, const ProfileWriter& write, std::string_view file) {
    const std::pair<const char*, int> keys[] = {
        {"DETAILS", o.details},         {"LSMUSIK", o.musicVolume},       {"LSSOUND", o.soundVolume},
        {"LSVIDEO", o.videoVolume},     {"ZEIT", o.gameSpeed},            {"VIDEOS", o.videos},
        {"TOOLTIPS", o.tooltips},       {"FARBTIEFE", o.colourDepth},     {"AUFLOESUNG", o.resolution},
        {"SWAPSPEAKER", o.swapSpeaker}, {"ORLOGONLY", o.convoyDisplay},   {"WEATHER", o.weather},
        {"AUTOSAVE", o.autosave}};
    bool all = true;
    for (const auto& [key, value] : keys) {
        // Large enough for any 32-bit int: the longest, -2147483648, takes 11 characters and the
        // closing zero.
        char text[16];
        std::snprintf(text, sizeof text, "%i", value);
        // The first failure ends the loop, so the keys after it keep their old values in the file
        // while those before it are already new.
        if (!write(kSection, key, text, file)) {
            all = false;
            break;
        }
    }
    // Made after a failed key too; its own result does not count towards the returned value.
    write("", "", "", file);
    return all;
}

// --- Loading ----------------------------------------------------------------

bool COptionsScreen::Load(std::string file, int section) {
    // A failure of the base class does not stop the rest: controls, options and sound are still
    // set up, and the caller learns of it from the result at the end.
    const bool loaded = CScreen::Load(file, section);
    SetTag(kTag);
    m_file = file;
    char screen[32];
    // Section 5, for example, reads its cap from "Screen5".
    std::snprintf(screen, sizeof screen, "Screen%d", section);
    // The highest music volume in percent of the full slider. A script without the key gives 0,
    // which leaves the music slider no room to move.
    m_musicCap = g_ScriptCache.GetInt(screen, "Musik", 0, file);

    CGameOptions& o = g_GameOptions;
    // Has to come before BuildControls, whose sliders take their values from the options read
    // here.
    ReadConfig(o, m_musicCap, theMainWindow.GetCommandLine().noResCheck, Settings().gameSpeed);
    // The session is given the index 0..5 of the autosave row, not a number of minutes.
    TheSession().SetAutosaveInterval(static_cast<uint32_t>(o.autosave));
    if (g_SoundManager) g_SoundManager->m_swapSpeakers = o.swapSpeaker == 1;

    // The flag keeps a second Load from taking the list again, as the destructor releases it just
    // once.
    if (!m_texturesLoaded) m_texturesLoaded = g_ResourceTable.LoadTexList(file, kTextureList);
    BuildControls(file);
    PlaceControls();

    if (g_MainMenu) {
        m_modeList = &g_MainMenu->GetDisplayModeList();
        // The list takes over the four arrows of the first two rows, which is why RefreshArrow
        // leaves those rows alone. Without a main menu m_modeList is not set here, and a click on
        // these arrows then has no effect unless it was set before.
        m_modeList->Init(&GetArrow(kResolutionRow, false), &GetArrow(kResolutionRow, true), &GetArrow(kDepthRow, false),
                         &GetArrow(kDepthRow, true), o.resolution, o.colourDepth);
        // The list may settle on other values than those asked for, so its answers replace the
        // ones from the file.
        o.colourDepth = m_modeList->SelectDepth(o.colourDepth);
        o.resolution = m_modeList->SelectResolution(o.resolution);
    }
    VolumesToSound();
    return loaded;
}

void COptionsScreen::BuildControls(const std::string& file) {
    m_background.Load(file, kBackgroundAnim);
    auto arrowTemplate = [&file](CKestrelButton& b, int section) {
        b.Load(file, section);
        b.SetStateSound(kStatePressed, kClickSound);
        b.SetColor(1, kWhite);
        b.SetColor(2, kArrowLit);
    };
    // Just two pairs are loaded from the script, the plain arrows and the off/on arrows; the loop
    // below copies one of them to each remaining row.
    arrowTemplate(GetArrow(kResolutionRow, false), kLeftArrowButton);
    arrowTemplate(GetArrow(kResolutionRow, true), kRightArrowButton);
    arrowTemplate(GetArrow(kVideosRow, false), kOffButton);
    arrowTemplate(GetArrow(kVideosRow, true), kOnButton);
    for (int row = 0; row < kArrowRows; ++row) {
        // The two source rows are skipped, since they would only be copied onto themselves.
        if (row == kResolutionRow || row == kVideosRow) continue;
        const int from = IsOnOffRow(row) ? kVideosRow : kResolutionRow;
        GetArrow(from, false).CopyTo(GetArrow(row, false));
        GetArrow(from, true).CopyTo(GetArrow(row, true));
    }

    // Only the music is capped: with a cap of 50 its slider ends at 50 * 127 / 100 = 63, while the
    // other two go up to 127.
    const int tops[kVolumes] = {m_musicCap * kVolumeTop / 100, kVolumeTop, kVolumeTop};
    for (int v = 0; v < kVolumes; ++v) {
        CKestrelSlider& slider = GetSlider(v);
        slider.Load(file, kSliderSection);
        slider.SetRange(0, tops[v]);
        m_sliderBacks[static_cast<size_t>(v)].Load(file, kSliderBackAnim);
        GetMinus(v).Load(file, kMinusButton);
        GetPlus(v).Load(file, kPlusButton);
        for (CKestrelButton* b : {&GetMinus(v), &GetPlus(v)}) b->SetStateSound(kStatePressed, kClickSound);
    }
    // The values are set after the ranges, so each slider already has its final scale.
    SetSliders();

    auto caption = [](CTextButton& b, std::string_view text) {
        b.SetText(std::string(text));
        b.SetColor(0, kDisabled);
        b.SetColor(1, kWhite);
        b.SetColor(2, kLit);
        b.SetFontIndex(1);
        b.SetAlignment(1);
    };
    m_save.Load(file, kTextButtonSection);
    caption(m_save, "Guardar partida");
    // The copies are made once the caption's font, colours and alignment are set, so each one
    // needs only a new text.
    m_save.CopyTo(m_load);
    m_load.SetText(std::string("Cargar partida"));
    m_save.CopyTo(m_abandon);
    m_abandon.SetText(std::string("Abandonar"));
    m_cancel.Load(file, kTextButtonSection);
    m_cancel.SetStateSound(kStatePressed, kClickSound);
    caption(m_cancel, "Cancelar");
    m_cancel.CopyTo(m_ok);
    m_ok.SetText(std::string("OK"));
    // The copy brought the click sound of "Cancelar" along, so the OK sound has to be set after
    // CopyTo.
    m_ok.SetStateSound(kStatePressed, kOkSound);
}

void COptionsScreen::PlaceControls() {
    // Every row stands below the one above it by that row's height and its gap.
    auto rowHeight = [this](int row) {
        // For an arrow row the left arrow's height counts. A row not found in the table is a
        // volume row and is as high as the tallest of its parts; the music row is measured for all
        // three, as they load the same sections.
        for (int r = 0; r < kArrowRows; ++r)
            if (kArrowScreenRow[r] == row) return GetArrow(r, false).GetHeight();
        Point3 size;
        m_sliderBacks[0].GetSize3(size);
        return std::max({size.y, GetSlider(kMusic).GetHeight(), GetMinus(kMusic).GetHeight()});
    };
    int y = kFirstRowY;
    for (int row = 0; row < kScreenRows; ++row) {
        // Each gap belongs to the row below it: row 2 stands at kFirstRowY + height 0 + gap 1 +
        // height 1 + gap 2. The gap of row 0 is not used.
        if (row > 0) y += rowHeight(row - 1) + kRowGap[static_cast<size_t>(row)];
        m_rowY[static_cast<size_t>(row)] = y;
    }

    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    // The children were all taken off just before, so placing the controls again after another
    // Load does not add them twice.
    auto place = [this](CDrawable& d, int x, int y) {
        d.SetOffset3({x, y, 0});
        AddChildAt(&d, {x, y, 0});
    };
    // The background gets a position but does not become a child; Draw paints it itself, under the
    // texts.
    m_background.SetOffset3({0, 0, 0});
    for (int r = 0; r < kArrowRows; ++r) {
        const int rowY = RowY(kArrowScreenRow[r]);
        place(GetArrow(r, false), kLeftArrowX, rowY);
        place(GetArrow(r, true), kRightArrowX, rowY);
    }
    for (int v = 0; v < kVolumes; ++v) {
        const int rowY = RowY(kVolumeScreenRow[v]);
        const int height = rowHeight(kVolumeScreenRow[v]);
        C2DAnimation& back = m_sliderBacks[static_cast<size_t>(v)];
        Point3 backSize;
        back.GetSize3(backSize);
        // Centres a part in its row: in a row 30 high, a part 20 high starts 5 below the top.
        auto middle = [&](int h) { return rowY + (height - h) / 2; };
        place(back, kSliderBackX, middle(backSize.y));
        // The minus button ends where the slider's back begins, and the plus button starts where
        // the back ends.
        place(GetMinus(v), kSliderBackX - GetMinus(v).GetWidth(), middle(GetMinus(v).GetHeight()));
        place(GetPlus(v), kSliderBackX + backSize.x, middle(GetPlus(v).GetHeight()));
        place(GetSlider(v), kSliderX, middle(GetSlider(v).GetHeight()));
    }
    place(m_ok, kOkPos.x, kOkPos.y);
    place(m_cancel, kCancelPos.x, kCancelPos.y);
    // The lower buttons are laid out from right to left, starting at "Cancelar", with 10 pixels
    // between them; "Abandonar" stands 20 pixels above "Cargar partida".
    const int saveX = kCancelPos.x - m_cancel.GetWidth() - 10;
    place(m_save, saveX, kCancelPos.y);
    // The width of m_save serves for m_load as well, since m_load is a copy of it.
    const int loadX = saveX - m_save.GetWidth() - 10;
    place(m_load, loadX, kCancelPos.y);
    place(m_abandon, loadX, kCancelPos.y - m_load.GetHeight() - 20);
}

// --- Before the screen runs -------------------------------------------------

void COptionsScreen::Prepare() {
    if (GameRuns()) {
        // The new size and the redraw are needed only when the call reports true; otherwise the
        // screen stays as it is.
        if (SwitchToDisplayMode(0, 0)) {
            SetSize(800, 600, 0);
            Invalidate();
        }
        for (CTextButton* b : {&m_load, &m_save, &m_abandon}) b->SetVisible(true);
        // Loading and saving open the load and save screen; a tutorial
        // game keeps to the chapter's own saves.
        const bool saves = GetLoadSaveScreen() != nullptr && !FindWindow<CGameTutorial>();
        m_save.Enable(saves);
        m_load.Enable(saves);
        m_abandon.Enable(true);
    } else {
        for (CTextButton* b : {&m_load, &m_save, &m_abandon}) b->SetVisible(false);
    }
    CGameOptions& o = g_GameOptions;
    // The record holds the speed actually in force, which may have changed since the last showing.
    // The clamp keeps it a valid index for the labels and the speed table.
    o.gameSpeed = std::clamp(Settings().gameSpeed, 0, kSpeedLevels - 1);
    // Filled by position: the order here must match the members of Snapshot, and as they are plain
    // numbers, two swapped entries could go unnoticed by the compiler. It is taken after the speed
    // was refreshed, so Cancel returns to the speed of this showing.
    m_snapshot = Snapshot{o.details,     o.musicVolume, o.soundVolume, o.videoVolume,   o.gameSpeed, o.videos,
                          o.tooltips,    o.colourDepth, o.resolution,  o.swapSpeaker, o.convoyDisplay, o.weather};
    SetSliders();
    RefreshArrows();
}

void COptionsScreen::SetSliders() {
    const CGameOptions& o = g_GameOptions;
    GetSlider(kMusic).SetValue(o.musicVolume);
    GetSlider(kSound).SetValue(o.soundVolume);
    GetSlider(kVideo).SetValue(o.videoVolume);
}

// The pointer leads into g_GameOptions, so writing through it changes the option at once.
// RefreshArrow and OnArrow use it without a null check and therefore need a row from 0 to
// kArrowRows - 1.
int* COptionsScreen::RowValue(int row) {
    CGameOptions& o = g_GameOptions;
    switch (row) {
    case kResolutionRow: return &o.resolution;
    case kDepthRow: return &o.colourDepth;
    case kDetailsRow: return &o.details;
    case kSpeedRow: return &o.gameSpeed;
    case kVideosRow: return &o.videos;
    case kToolTipsRow: return &o.tooltips;
    case kSwapRow: return &o.swapSpeaker;
    case kConvoyRow: return &o.convoyDisplay;
    case kWeatherRow: return &o.weather;
    case kAutosaveRow: return &o.autosave;
    default: return nullptr;
    }
}

void COptionsScreen::RowRange(int row, int& low, int& high) const {
    low = 0;
    // Everything not named here gets 0..1, which is right for the switches only. Resolution, depth
    // and speed must be dealt with before this is asked, as both callers do.
    high = row == kDetailsRow || row == kWeatherRow ? 3 : row == kAutosaveRow ? 5 : 1;
}

bool COptionsScreen::CanSetSpeed() const {
    const int32_t slot = TheSession().ownSlot;
    // Slot -1 means no game is running and slot 0 is the machine that decides the speed in one; a
    // client, with any other slot, may only follow.
    return slot == 0 || slot == -1;
}

void COptionsScreen::RefreshArrow(int row) {
    if (row == kResolutionRow || row == kDepthRow) return;  // the display-mode list keeps those
    CKestrelButton& left = GetArrow(row, false);
    CKestrelButton& right = GetArrow(row, true);
    const int value = *RowValue(row);
    if (row == kSpeedRow) {
        // On screen the speeds run 5, 0, 1, 2, 3, 4; only where the speed is
        // decided may it change.
        const bool may = CanSetSpeed();
        // At speed 0 both arrows stay on, because 5 still lies to its left. A machine that may not
        // set the speed has both switched off.
        left.Enable(may && value != kSlowestSpeed);
        right.Enable(may && value != kFastestSpeed);
        return;
    }
    if (row == kConvoyRow) {
        // Its left arrow shows one ship, its right one all.
        left.Enable(value != 1);
        right.Enable(value != 0);
        return;
    }
    int low = 0, high = 0;
    RowRange(row, low, high);
    // With details at 0 only the right arrow works, at 3 only the left one, and in between both
    // do.
    left.Enable(value > low);
    right.Enable(value < high);
}

void COptionsScreen::RefreshArrows() {
    for (int row = 0; row < kArrowRows; ++row) RefreshArrow(row);
}

void COptionsScreen::VolumesToSound() {
    if (!g_SoundManager) return;
    // The levels come from the sliders, not from g_GameOptions, so the player hears a change
    // before it is confirmed. Callers that restore the options must therefore run SetSliders
    // first.
    g_SoundManager->SetMusicVolume(GetSlider(kMusic).GetValue());
    g_SoundManager->SetSoundVolume(GetSlider(kSound).GetValue());
    g_SoundManager->SetVideoVolume(GetSlider(kVideo).GetValue());
}

void COptionsScreen::InvalidateRow(int row) { InvalidateRowBetween(GetArrow(row, false), GetArrow(row, true)); }

void InvalidateRowBetween(const CDrawable& left, const CDrawable& right) {
    Point3 from, to;
    left.GetOffset3(from);
    right.GetOffset3(to);
    // The strip reaches from the left arrow to the left edge of the right one and so covers the
    // value text between them, which is what changes.
    g_ScreenList.InvalidateRect({from.x, from.y, to.x, from.y + left.GetHeight()});
}

// --- The frame --------------------------------------------------------------

void COptionsScreen::OnArrow(int row, bool right) {
    CGameOptions& o = g_GameOptions;
    int* value = RowValue(row);
    switch (row) {
    case kResolutionRow:
        if (!m_modeList) return;
        o.resolution = right ? m_modeList->NextResolution() : m_modeList->PrevResolution();
        // A new resolution may bring another depth with it, so the depth is read back and its row
        // redrawn; the depth row does the same the other way round.
        o.colourDepth = m_modeList->GetDepth();
        InvalidateRow(kDepthRow);
        break;
    case kDepthRow:
        if (!m_modeList) return;
        o.colourDepth = right ? m_modeList->NextDepth() : m_modeList->PrevDepth();
        o.resolution = m_modeList->GetResolution();
        InvalidateRow(kResolutionRow);
        break;
    case kSpeedRow:
        // To the right the speed goes 5, 0, 1 and so on, stopping at 4; to the left it goes from 0
        // to 5. A step to the left from 5 would land on 4, so this relies on RefreshArrow having
        // switched the left arrow off there.
        if (right) o.gameSpeed = o.gameSpeed == kSlowestSpeed ? 0 : std::min(o.gameSpeed + 1, kFastestSpeed);
        else o.gameSpeed = o.gameSpeed == 0 ? kSlowestSpeed : std::max(o.gameSpeed - 1, 0);
        break;
    // The direction is the reverse of the other two-valued rows: right stores 0 and left stores 1,
    // matching the arrows in RefreshArrow.
    case kConvoyRow: o.convoyDisplay = right ? 0 : 1; break;
    default: {
        int low = 0, high = 0;
        RowRange(row, low, high);
        *value = std::clamp(*value + (right ? 1 : -1), low, high);
        break;
    }
    }
    // Speakers and autosave take effect with the click. A new speed or detail level reaches the
    // session and the town view only through SaveConfig.
    if (row == kSwapRow && g_SoundManager) g_SoundManager->m_swapSpeakers = o.swapSpeaker == 1;
    if (row == kAutosaveRow) TheSession().SetAutosaveInterval(static_cast<uint32_t>(o.autosave));
    RefreshArrow(row);
    InvalidateRow(row);
}

int COptionsScreen::OnFrame() {
    const CGameSettings& s = Settings();
    CGameSession& session = TheSession();
    // A network client keeps executing what the others send while its
    // options are open; elsewhere the game stands still meanwhile.
    if ((s.gameType == CGameSettings::kLanGame || s.gameType == CGameSettings::kInternetGame) && session.ownSlot != 0)
        session.ProcessCommands(GetGameClock());

    if (g_KeyState[kVkEscape] & (kKeyPressed | kKeyHeld)) {
        // Cleared so that the same key press is not read once more after this screen has closed.
        g_KeyState[kVkEscape] = 0;
        Cancel();
        return kScreenLeave;
    }
    if (GameRuns()) UpdateGameMusic();

    for (int i = 0; i < 2 * kArrowRows; ++i) {
        if (!m_arrows[static_cast<size_t>(i)].WasClicked()) continue;
        // Left and right arrows alternate in the array: index 7 is row 7 / 2 = 3, and being odd it
        // is the right arrow. At most one arrow is handled per frame.
        OnArrow(i / 2, (i % 2) != 0);
        break;
    }
    for (int v = 0; v < kVolumes; ++v) {
        // One click moves the slider by one step; should both buttons report a click, minus wins.
        const int step = GetMinus(v).WasClicked() ? -1 : GetPlus(v).WasClicked() ? 1 : 0;
        if (step == 0) continue;
        GetSlider(v).SetValue(GetSlider(v).GetValue() + step);
        VolumesToSound();
    }
    if (m_load.WasClicked()) {
        m_load.SetState(kStateNeutral);
        // The choices made so far are stored before the other screen takes over. If the player
        // comes back without loading, the options go on and the snapshot still stands, so
        // "Cancelar" can return to the values of Prepare.
        SaveConfig();
        if (RunLoadSaveScreen(*this, false) == kScreenLeave) return kScreenLeave;
    }
    if (m_save.WasClicked()) {
        m_save.SetState(kStateNeutral);
        SaveConfig();
        if (RunLoadSaveScreen(*this, true) == kScreenLeave) return kScreenLeave;
    }
    // The question is asked only after a click, and any answer but kScreenLeave lets the options
    // carry on.
    if (m_abandon.WasClicked() && AskAbandon() == kScreenLeave) {
        m_abandon.SetState(kStateNeutral);
        AnnounceLeave();
        SaveConfig();
        if (g_SoundManager) g_SoundManager->StopAllStreams();
        TellMatcherOfLeave();
        // A result of its own tells the caller that the game was given up, as opposed to
        // kScreenLeave, which merely closes the options.
        return kScreenQuit;
    }
    // A slider being dragged reports no click here, so as long as one has the focus its volume is
    // passed on every frame.
    for (int v = 0; v < kVolumes; ++v)
        if (GetFocusChild() == &GetSlider(v)) VolumesToSound();
    if (m_cancel.WasClicked()) {
        m_cancel.SetState(kStateNeutral);
        Cancel();
        return kScreenLeave;
    }
    if (m_ok.WasClicked()) {
        m_ok.SetState(kStateNeutral);
        // The local merchant is a valid index only once the world has that many merchants;
        // otherwise there is no game music to silence.
        const bool playing = session.localMerchant < session.State().world.GetMerchantCount();
        // Both tests must stand before SaveConfig, because s refers to the live record and still
        // holds the old music volume. From 0 to 40 the music starts again; from 60 to 40 it simply
        // plays on at the new volume.
        if (GetSlider(kMusic).GetValue() == 0 && playing) {
            if (g_SoundManager) g_SoundManager->StopAllStreams();
            RestartGameMusic(true);
        } else if (GetSlider(kMusic).GetValue() != 0 && s.musicVolume == 0) {
            RestartGameMusic(false);
        }
        SaveConfig();
        // The choices are confirmed, so a later Cancel must find nothing to go back to.
        m_snapshot.reset();
        return kScreenLeave;
    }
    return kScreenContinue;
}

// --- Confirming and going back ----------------------------------------------

void COptionsScreen::QueueSpeed(int speed) {
    // Turns the table's seconds per day into milliseconds for one of 256 ticks: an entry of 64
    // would give 64 * 1000 / 256 = 250. The speed is used as an index unchecked, so callers must
    // keep it within 0..5.
    const int32_t msPerTick = static_cast<int32_t>(kSpeedSecondsPerDay[speed] * 1000 / 256);
    TheSession().QueueCommand(CGameCommand(kSetTimeParams, msPerTick, -1, -1, -1));
}

bool COptionsScreen::SaveConfig() {
    CGameOptions& o = g_GameOptions;
    CGameSettings& s = Settings();
    CGameSession& session = TheSession();
    o.gameSpeed = std::clamp(o.gameSpeed, 0, kSpeedLevels - 1);
    // While time runs fast the new speed is neither stored in the record nor sent, though it still
    // goes into the options file.
    if (CanSetSpeed() && session.timeMode != kTimeFast) {
        // The speed of a running game changes only through message 200, on
        // every machine alike; without a game the record simply keeps it
        // for the next one.
        if (session.ownSlot == -1) s.gameSpeed = o.gameSpeed;
        else QueueSpeed(o.gameSpeed);
    }
    // Until now only the sliders knew the new volumes; they must be collected before
    // OptionsToSettings copies them into the record.
    o.musicVolume = static_cast<uint8_t>(GetSlider(kMusic).GetValue());
    o.soundVolume = static_cast<uint8_t>(GetSlider(kSound).GetValue());
    o.videoVolume = static_cast<uint8_t>(GetSlider(kVideo).GetValue());
    OptionsToSettings(o, s);
    if (g_SoundManager) g_SoundManager->m_swapSpeakers = o.swapSpeaker == 1;
    // The clamp guards the table index, and without a running game there is no town view to tell.
    if (GameRuns()) PassDetailRow(kDetailTable[std::clamp(o.details, 0, 3)]);
    return WriteConfig(o, [](std::string_view section, std::string_view key, std::string_view value,
                             std::string_view file) { return WritePrivateProfileString(section, key, value, file); });
}

void COptionsScreen::Cancel() {
    // Without a snapshot, before the first Prepare or after the options were confirmed, there is
    // nothing to undo.
    if (!m_snapshot) return;
    CGameOptions& o = g_GameOptions;
    // Copied out because the reset on the next line destroys the stored one; a second Cancel then
    // does nothing.
    const Snapshot n = *m_snapshot;
    m_snapshot.reset();
    o.details = n.details;
    o.musicVolume = n.musicVolume;
    o.soundVolume = n.soundVolume;
    o.videoVolume = n.videoVolume;
    o.gameSpeed = n.gameSpeed;
    o.videos = n.videos;
    o.tooltips = n.tooltips;
    o.swapSpeaker = n.swapSpeaker;
    o.convoyDisplay = n.convoyDisplay;
    o.weather = n.weather;
    // The mode list keeps its own choice and arrows, so going back has to pass through it, and its
    // answer counts even if it differs from the value asked for.
    o.colourDepth = m_modeList ? m_modeList->SelectDepth(n.colourDepth) : n.colourDepth;
    o.resolution = m_modeList ? m_modeList->SelectResolution(n.resolution) : n.resolution;
    RefreshArrows();
    // The sliders have to be back first, since VolumesToSound reads them.
    SetSliders();
    VolumesToSound();
    if (g_SoundManager) g_SoundManager->m_swapSpeakers = o.swapSpeaker == 1;
    CGameSettings& s = Settings();
    // Loading or saving may already have put the rejected values into the record through
    // SaveConfig, so the old ones are written over them.
    OptionsToSettings(o, s);
}

void COptionsScreen::SetGameSpeed(int speed) {
    // A request is dropped without a message when this machine does not decide the speed, when
    // time runs fast or when the number lies outside 0..5.
    if (!CanSetSpeed() || TheSession().timeMode == kTimeFast || speed < 0 || speed >= kSpeedLevels) return;
    g_GameOptions.gameSpeed = speed;
    // Without a game the record can be changed directly; in a running one the command has to go
    // round so that each machine changes alike.
    if (TheSession().ownSlot == -1) Settings().gameSpeed = speed;
    else QueueSpeed(speed);
}

void COptionsScreen::SyncGameSpeed(int speed) {
    if (speed < 0 || speed >= kSpeedLevels) return;
    // The settings record already took it from message 200.
    g_GameOptions.gameSpeed = speed;
    // The snapshot follows too, or Cancel would bring back an outdated speed: opened at 2 and
    // changed to 4 by the message, it now returns to 4.
    if (m_snapshot) m_snapshot->gameSpeed = speed;
    // Only a screen in front needs redrawing; otherwise the next Prepare refreshes the arrows.
    if (g_ScreenList.GetTopScreen() == this) {
        RefreshArrow(kSpeedRow);
        InvalidateRow(kSpeedRow);
    }
}

// --- Drawing ----------------------------------------------------------------

void COptionsScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    // Without a position to draw at, nothing is touched, neither the target nor the colour.
    if (!drawnAt) return;
    const Point3 at = *drawnAt;

    // The background first, then the texts over it, then the controls.
    const int previousDest = rdx_SetRenderDest(frame);
    m_background.Draw(frame, at);
    // Target and colour belong to the drawing library and outlast this call, so both are
    // remembered and put back before the children are drawn.
    const uint32_t previousColor = rdx_GetConstantColor();
    DrawShadowedText(frame, at.x + kTitlePos.x, at.y + kTitlePos.y, "Opciones", 2);

    rdx_SetConstantColor(kInk);
    CRDXFont& labelFont = GetFont(kLabelFont);
    CRDXFont& valueFont = GetFont(kValueFont);
    for (int r = 0; r < kArrowRows; ++r) {
        const CKestrelButton& left = GetArrow(r, false);
        const CKestrelButton& right = GetArrow(r, true);
        const int y = at.y + left.GetOffsetY();
        const int h = left.GetHeight();
        // Centres the text on the arrow's height: with an arrow 30 high and a font 16 high it
        // starts 15 - 8 = 7 below the arrow's top.
        labelFont.DrawText(frame, at.x + left.GetOffsetX() - kLabelGap, y + h / 2 - labelFont.GetHeight() / 2,
                           kArrowLabels[r], 2);
        // The middle of the whole pair, outer edge to outer edge: arrows at 400 and 600, the right
        // one 20 wide, give (400 + 600 + 20) / 2 = 510.
        const int middle = (left.GetOffsetX() + right.GetOffsetX() + right.GetWidth()) / 2;
        valueFont.DrawText(frame, at.x + middle, y + h / 2 - valueFont.GetHeight() / 2, ValueText(r, g_GameOptions),
                           3);
    }
    for (int v = 0; v < kVolumes; ++v) {
        const CKestrelButton& minus = GetMinus(v);
        // Volume rows have no arrows, so the label goes by the minus button, which PlaceControls
        // has centred in the row.
        const int y = at.y + minus.GetOffsetY() + minus.GetHeight() / 2 - labelFont.GetHeight() / 2;
        labelFont.DrawText(frame, at.x + minus.GetOffsetX() - kLabelGap, y, kVolumeLabels[v], 2);
    }
    rdx_SetConstantColor(previousColor);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

// --- Registration -------------------------------------------------------------

COptionsScreen* GetOptionsScreen() { return s_options; }

void RegisterOptionsScreen() {
    FrontEndScreenKind kind;
    // Only builds the screen, whose constructor makes it the one GetOptionsScreen returns; until
    // then that is null.
    kind.create = [] {
        auto screen = std::make_unique<COptionsScreen>();
        return std::unique_ptr<CScreen>(std::move(screen));
    };
    // The game screen hands over whatever stands in the options' place.
    kind.prepare = [](CScreen& screen) {
        if (auto* options = dynamic_cast<COptionsScreen*>(&screen)) options->Prepare();
    };
    // This hook asks for a speed and may be refused, while the next one reports a speed already in
    // force and is taken whenever it is in range.
    kind.setGameSpeed = [](CScreen& screen, int speed) {
        if (auto* options = dynamic_cast<COptionsScreen*>(&screen)) options->SetGameSpeed(speed);
    };
    kind.syncGameSpeed = [](CScreen& screen, int speed) {
        if (auto* options = dynamic_cast<COptionsScreen*>(&screen)) options->SyncGameSpeed(speed);
    };
    // The record is moved away here, so every hook has to be filled in before this call.
    RegisterFrontEndScreen(FrontEndScreen::Options, std::move(kind));
}

} // namespace velmora
