#pragma once
// The screen of program options: display mode, detail level, three volumes,
// game speed, event videos, help texts, speaker swap, how convoys are shown,
// weather effects and the autosave interval. The one options screen lives
// from start-up to shutdown; its values are the program's current options
// (g_GameOptions), kept in section OPTIONS of ".\VQ.CFG". Volumes, speaker
// swap, videos, help texts and autosave take effect at once, the rest when
// the player confirms; "Cancelar" and Escape undo what changed since the
// screen opened (except the autosave interval).

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelSlider.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"
#include "ui/FrontEnd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class CDisplayModeList;

class COptionsScreen : public CScreen {
public:
    static constexpr int kTag = 2;
    static constexpr const char* kConfigFile = ".\\VQ.CFG";
    static constexpr const char* kSection = "OPTIONS";

    // The rows with a pair of arrows, in member order of the arrows (the
    // left arrow of row r is arrow 2r, the right one 2r + 1).
    enum ArrowRow : int {
        kResolutionRow,
        kDepthRow,
        kDetailsRow,
        kSpeedRow,
        kVideosRow,
        kToolTipsRow,
        kSwapRow,
        kConvoyRow,
        kWeatherRow,
        kAutosaveRow,
        kArrowRows
    };
    enum Volume : int { kMusic, kSound, kVideo, kVolumes };
    // The rows on the screen from the top.
    enum ScreenRow : int {
        kRowResolution,
        kRowDepth,
        kRowDetails,
        kRowWeather,
        kRowMusic,
        kRowSound,
        kRowVideo,
        kRowSwap,
        kRowSpeed,
        kRowVideos,
        kRowToolTips,
        kRowConvoy,
        kRowAutosave,
        kScreenRows
    };

    // Layout: the arrows' x, the first row's y, each row's gap above it.
    static constexpr int kLeftArrowX = 510;
    static constexpr int kRightArrowX = 718;
    static constexpr int kFirstRowY = 110;
    static constexpr std::array<int, kScreenRows> kRowGap = {0, 4, 4, 4, 8, 7, 7, 4, 8, 4, 4, 4, 4};
    static constexpr int kSliderX = 526;
    static constexpr int kSliderBackX = 530;
    static constexpr Point3 kOkPos{614, 544, 0};
    static constexpr Point3 kCancelPos{453, 544, 0};
    static constexpr Point3 kTitlePos{757, 11, 0};

    // Script sections of "./scripts/options.ini".
    static constexpr int kBackgroundAnim = 4;
    static constexpr int kSliderBackAnim = 36;
    static constexpr int kLeftArrowButton = 7;
    static constexpr int kRightArrowButton = 8;
    static constexpr int kOffButton = 9;
    static constexpr int kOnButton = 10;
    static constexpr int kMinusButton = 12;
    static constexpr int kPlusButton = 13;
    static constexpr int kTextButtonSection = 4;
    static constexpr int kSliderSection = 1;
    // The screen's own texture list, numbered like its pictures.
    static constexpr int kTextureList = 3600;

    // Each detail level's seven switches of the town view.
    static constexpr uint8_t kDetailTable[4][7] = {
        {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 1, 0}, {1, 1, 1, 0, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1}};

    // Writes one key of the options file (WritePrivateProfileString; an empty
    // section only flushes). True when written.
    using ProfileWriter =
        std::function<bool(std::string_view section, std::string_view key, std::string_view value, std::string_view file)>;

    COptionsScreen();
    ~COptionsScreen() override;

    std::string GetClassName() const override { return "COptionsScreen"; }
    // Reads the options file and builds the controls from the script.
    bool Load(std::string file, int section) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 stay, -3 leave the screen (confirmed, cancelled), -5 abandon the game.
    int OnFrame() override;

    // Before the screen runs: the display mode of a running game, the buttons
    // of a running game, the speed, the snapshot to go back to, the arrows.
    void Prepare();
    // The game screen's name for the same, over a running game.
    void Apply() { Prepare(); }
    // Puts the options into the game and writes the file; true when every key
    // was written.
    bool SaveConfig();
    void Cancel();
    // The game's speed controls and the game screen, when the speed changed
    // elsewhere (speed 0 to 5).
    void SetGameSpeed(int speed);
    void SyncGameSpeed(int speed);

    // The section OPTIONS of the options file into `options`: `musicCap` is
    // the music slider's cap in percent, `settingsSpeed` the settings
    // record's speed. A missing file or key gives the defaults.
    static void ReadConfig(CGameOptions& options, int musicCap, bool noResCheck, int settingsSpeed,
                           std::string_view file = kConfigFile);
    // The thirteen keys in their order, stopping at the first that cannot be
    // written; the file is flushed whatever happened.
    static bool WriteConfig(const CGameOptions& options, const ProfileWriter& write,
                            std::string_view file = kConfigFile);

    // The text shown for a row's value (CP1252).
    static std::string ValueText(int arrowRow, const CGameOptions& options);
    static std::string ResolutionLabel(int resolution);

    CKestrelButton& GetArrow(int row, bool right) { return m_arrows[static_cast<size_t>(2 * row + (right ? 1 : 0))]; }
    CKestrelSlider& GetSlider(int volume) { return m_sliders[static_cast<size_t>(volume)]; }
    CKestrelButton& GetMinus(int volume) { return m_minus[static_cast<size_t>(volume)]; }
    CKestrelButton& GetPlus(int volume) { return m_plus[static_cast<size_t>(volume)]; }
    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetCancelButton() { return m_cancel; }
    CTextButton& GetLoadButton() { return m_load; }
    CTextButton& GetSaveButton() { return m_save; }
    CTextButton& GetAbandonButton() { return m_abandon; }
    int GetMusicCap() const { return m_musicCap; }
    // The y of a screen row.
    int RowY(int row) const { return m_rowY[static_cast<size_t>(row)]; }

private:
    struct Snapshot {
        int details = 0, musicVolume = 0, soundVolume = 0, videoVolume = 0, gameSpeed = 0, videos = 0, tooltips = 0,
            colourDepth = 0, resolution = 0, swapSpeaker = 0, convoyDisplay = 0, weather = 0;
    };

    void BuildControls(const std::string& file);
    void PlaceControls();
    // Enables each arrow of the rows this screen keeps within their range.
    void RefreshArrows();
    void RefreshArrow(int row);
    void SetSliders();
    // The value the row's arrows change, and its lowest and highest.
    int* RowValue(int row);
    void RowRange(int row, int& low, int& high) const;
    void OnArrow(int row, bool right);
    void InvalidateRow(int row);
    // The sound manager takes the three volumes, and the speaker swap.
    void VolumesToSound();
    bool CanSetSpeed() const;
    // Message 200 with the tick length of a speed level.
    void QueueSpeed(int speed);

    int m_musicCap = 0;
    // Taken by Prepare, used up by Cancel or OK: a screen run without one
    // keeps its values on Cancel (there is nothing to go back to).
    std::optional<Snapshot> m_snapshot;
    CDisplayModeList* m_modeList = nullptr;
    C2DAnimation m_background;
    std::array<CKestrelButton, 2 * kArrowRows> m_arrows;
    CTextButton m_load, m_save, m_abandon, m_ok, m_cancel;
    std::array<CKestrelSlider, kVolumes> m_sliders;
    std::array<C2DAnimation, kVolumes> m_sliderBacks;
    std::array<CKestrelButton, kVolumes> m_minus;
    std::array<CKestrelButton, kVolumes> m_plus;
    std::array<int, kScreenRows> m_rowY{};
    bool m_texturesLoaded = false;
    std::string m_file;
};

// Invalidates on the screen list the rectangle from the left drawable's
// offset to the right drawable's offset x, as high as the left drawable.
void InvalidateRowBetween(const CDrawable& left, const CDrawable& right);

// The options screen's kind for the main menu (made, loaded from its
// script, prepared before it runs).
void RegisterOptionsScreen();
// The one options screen, null while the main menu has not made it.
COptionsScreen* GetOptionsScreen();

} // namespace velmora
