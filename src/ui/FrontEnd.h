#pragma once
// The front end's shared state: the screens the main menu makes and owns,
// each reached through one global pointer, the way each of them is made and
// prepared, and the program's current options.
//
// A front-end screen's own source registers its kind (how it is made, which
// script section it loads, how the menu prepares it); the program registers
// its screens before anything runs (app/FrontEndScreens.cpp). A screen whose
// kind is not registered is not made: its pointer stays null, and the menu
// entry that would open it leads straight back to the menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class CScreen;

// In the order in which the main menu makes and loads them.
enum class FrontEndScreen : int {
    NewGame,
    GameDetails,
    HomeTown,
    Lobby,
    Options,
    LoadSave,
    Credits,
    Tutorial,
    Campaign,
    GameOver,
    MessageBox,
};
inline constexpr int kFrontEndScreenCount = 11;
// Whether a value names one of the screens (a stored or cast value may not).
inline constexpr bool IsFrontEndScreen(FrontEndScreen which) {
    return static_cast<int>(which) >= 0 && static_cast<int>(which) < kFrontEndScreenCount;
}

struct FrontEndScreenKind {
    std::function<std::unique_ptr<CScreen>()> create;
    // The script it loads its section 0 from; empty: the menu's own
    // ("./scripts/Stadtauswahl.ini" for the home-town screen).
    std::string scriptFile;
    // Run by the main menu before the screen runs from its menu entry.
    std::function<void(CScreen&)> prepare;
    // The lobby only: prepared by the outer loop for a network start from
    // the command line (network start mode, most players, server address).
    std::function<void(CScreen&, int mode, int maxPlayers, uint32_t address)> prepareNetwork;
    // The new-game screen only: puts the command line's player name into
    // its first-name field before a hosted network start.
    std::function<void(CScreen&, const std::string& name)> setFirstName;
    // The options screen only: a speed the player chose in the game
    // (queued as his wish), and one the game took (shown).
    std::function<void(CScreen&, int speed)> setGameSpeed;
    std::function<void(CScreen&, int speed)> syncGameSpeed;
    // The game-over screen only: started by the game screen when a game
    // ends, with whether its goal was reached and by which merchant.
    std::function<void(CScreen&, bool goalReached, uint16_t winner)> startGameOver;
    // The load screen only: turns a save of a kind into the running game
    // (the tutorial's next step); false, the game as it was, when it fails.
    std::function<bool(CScreen&, std::string_view name, uint8_t kind)> startLoadedGame;
};

void RegisterFrontEndScreen(FrontEndScreen which, FrontEndScreenKind kind);
// Forgets every registered kind (tests).
void ClearFrontEndScreenKinds();
const FrontEndScreenKind* GetFrontEndScreenKind(FrontEndScreen which);
// The options screen's game speed set or shown, when the options screen is
// made.
void SetOptionsGameSpeed(int speed);
void SyncOptionsGameSpeed(int speed);

// The screen's global pointer: null while the main menu has not made it.
CScreen* GetFrontEndScreen(FrontEndScreen which);
void SetFrontEndScreen(FrontEndScreen which, CScreen* screen);

// The front end's titles: a text drawn with its shadow two pixels down and
// right, in the screens' title font unless told.
inline constexpr int kFrontEndTitleFont = 5;
void DrawShadowedText(int32_t frame, int x, int y, std::string_view text, int mode, int font = kFrontEndTitleFont,
                      uint32_t colour = 0xFFFFFFFF);

// A film or its player in the working folder: a plain file name, found
// whatever its case; false (and `path` untouched) when there is none.
bool FindMediaFile(std::string_view name, std::string& path);

// The program's current options, the public values of the options screen,
// which the outer loop puts in force before every game. The options screen
// reads them from the options file when it loads; until then they keep these
// start values.
struct CGameOptions {
    int colourDepth = 0;   // 0 16 bits, 1 32 bits
    int resolution = 0;    // index of the screen-size table (ui/ScreenSizes.h)
    int details = 3;       // town view detail 0..3
    int musicVolume = 80;  // 0..255 each
    int soundVolume = 80;
    int videoVolume = 80;
    int gameSpeed = 0;     // 0..5 (5 the slowest)
    int videos = 1;
    int tooltips = 1;
    int swapSpeaker = 0;
    int convoyDisplay = 0;
    int weather = 1;
    int autosave = 3;
};
extern CGameOptions g_GameOptions;

} // namespace velmora
