#pragma once
// The one in-game screen. Made at start-up and kept until shutdown, it is
// filled for each game by Init (its own controls from the screen script,
// every view and window of the game, the tickers), drives the game every
// frame (Update runs the session loop, OnFrame hands over to the
// fast-forward, options and game-over screens and keeps the tickers
// current) and is emptied again by EndGame. From Init to EndGame it is the
// simulation's view of the screens: news lines, notices, the news icon and
// the letter bell reach it through the installed IGameView.

#include "2DLib/2DAnimation.h"
#include "2DLib/AnimButton.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "ui/GameScreenBase.h"
#include "parchments/ChatInputLine.h"
#include "parchments/DynGfxTextBox.h"
#include "sim/GameView.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameSession;
class ITextMetrics;

class CGameScreen : public CGameScreenBase {
public:
    // The buttons, by index; each names its "Button%d" section by a key of
    // the screen's section.
    enum Button : int {
        kShipsInPortBtn = 0,
        kShipsAtSeaBtn = 1,
        kConvoysInPortBtn = 2,
        kConvoysAtSeaBtn = 3,
        kFastForwardBtn = 4,
        kOptionsBtn = 5,
        kNextPlayerBtn = 6,
        kMessagesBtn = 7,
        kBuildBtn = 8,
        kLeaveTownBtn = 9,
        kSeaTownBtn = 10,
        kShipListBtn = 11,
        kCitizensBtn = 12,
        kHousesBtn = 13,
        kSelectAllBtn = 14,
        kCaptureBtn = 15,
        kPlunderBtn = 16,
        kFleeBtn = 17,
        kSurrenderBtn = 18,
        kEndBattleBtn = 19,
        kButtonCount = 20,
    };
    static constexpr std::array<const char*, kButtonCount> kButtonKeys = {
        "SchiffeAnkerBtn", "SchiffeSeeBtn",  "KonvoiAnkerBtn", "KonvoiSeeBtn",   "VorlaufBtn",
        "OptionenBtn",     "NSpielerBtn",    "NachrichtenBtn", "BauBtn",         "TownQuitBtn",
        "SeeTownBtn",      "ShipListBtn",    "EinwohnerAnimID", "HausAnimID",    "SelectAllBtnID",
        "KapernBtnID",     "PluendernBtnID", "FliehenBtnID",   "AufgebenBtnID",  "BeendenBtnID"};
    static constexpr int kFirstBattleOrderBtn = kCaptureBtn;
    static constexpr int kBattleOrderCount = 5;

    // The frame pieces of the upper edge and the right bars.
    enum FramePiece : int {
        kTopLeft800 = 0,
        kTopLeft1024,
        kTopLeft1280,
        kTopRight,
        kVerticalBar,
        kHorizontalBar,
        kBottomRight1024,
        kBottomRight1280,
        kFramePieceCount,
    };
    static constexpr std::array<const char*, kFramePieceCount> kFramePieceKeys = {
        "ObenLinks800Anim",         "ObenLinks1024Anim",          "ObenLinks1280Anim",   "ObenRechtsAnim",
        "VertikalRechtsBalkenAnim", "HorizontalRechtsBalkenAnim", "RechtsUnten1024Anim", "RechtsUnten1280Anim"};
    // The frame round the map panel: left, right, top, bottom.
    static constexpr int kMapFrameCount = 4;
    static constexpr std::array<const char*, kMapFrameCount> kMapFrameKeys = {
        "LinkerRandKarte", "RechterRandKarte", "ObererRandKarte", "UntererRandKarte"};
    // The ship icons of the fleet list, in the order of their globals.
    static constexpr std::array<const char*, 8> kFleetIconKeys = {
        "OrlogTexID", "KonvoiTexID", "PirateTexID", "AngebotenTexID",
        "GildeTexID", "AusbauTexID", "HealthTexID", "Auslieg_BlockTexID"};

    static constexpr const char* kScript = "./scripts/screengame.ini";
    static constexpr const char* kSectionFormat = "Gamescreen%u";

    // Each ticker holds five lines; a line stays 12 seconds and is as wide as
    // its text and this margin.
    static constexpr int kTickerLines = 5;
    static constexpr uint32_t kTickerLineMs = 12000;
    static constexpr int kTickerMargin = 16;

    // The letter bell.
    static constexpr int kLetterBellSample = 6000;
    // Game types of the settings: 0 several players at one machine, 1 and 2
    // network games, 3 and up one player (the fast-forward button works).
    static constexpr uint8_t kFirstOnePlayerGameType = 3;
    // The fast-forward command: keep the tick length and speed, fast time,
    // keep the flag.
    static constexpr int32_t kKeep = -1;

    CGameScreen();
    ~CGameScreen() override;

    std::string GetClassName() const override { return "CGameScreen"; }

    // Builds a game's screen: always true.
    bool Init(const std::string& script = kScript, unsigned section = 0) override;
    bool IsBuilt() const override { return m_Running; }
    // Clears the top bar's state (a saved game starts).
    void ResetState() override;
    // Shows a town in the town view (the new-game starter's home town).
    void ShowTown(uint8_t town, bool force, bool startMusic, bool townMode, bool centre) override;
    // Tears the game down (safe when no game was built).
    void EndGame() override;
    // Closes the side menu at once and every parchment, forced.
    void CloseAllPopups();

    void Update() override;
    int OnFrame() override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void ShowGameOver();

    // --- Tickers ---
    void AddNews(std::string_view text);
    void AddNewsLine(std::string_view line);
    void AddTickerLine(std::string_view line);
    void ExpireNewsLine();
    void ExpireTickerLine();
    void DelayNewsTimers(uint32_t ms);
    void ClearNews();
    void ClearTicker();
    void RemoveLastTickerLine();
    void ShowNewsIcon();

    // --- Frame, view modes, keys and selections ---
    // The frame of one screen size: the width it is made for, its
    // upper-left and lower-right pieces (-1: none), the fast-forward
    // screen's section and the x of the citizens button.
    struct FrameLayout {
        int width;
        int topLeft;
        int bottomRight;
        int fastForwardSection;
        int citizensX;
    };
    static const FrameLayout& LayoutForWidth(int width);
    static constexpr int kChatLineHeight = 18;
    void LayoutFrame();
    void LayoutButtons();
    // The outer loop lays the frame out for the mode put in force before a
    // game.
    void LoadAccelerators() override { LayoutFrame(); }
    int GetFastForwardSection() const { return m_FastForwardSection; }
    C2DAnimation& GetFramePiece(int i) { return m_FramePieces[static_cast<size_t>(i)]; }
    C2DAnimation& GetMapFrame(int i) { return m_MapFrame[static_cast<size_t>(i)]; }
    void SetTownView(uint16_t town);
    void SetSeaChartView();
    void SetNonTownView(uint16_t place);
    void ShowModePanel(bool show);
    void RefreshTownNumbers();
    void InvalidateTownLine();
    void InvalidateShipCounts();
    void InvalidateConvoyCounts();
    void InvalidatePopulationText();
    void InvalidateOfficeText();
    // The view modes of m_ViewMode.
    static constexpr uint8_t kTownMode = 0;
    static constexpr uint8_t kSeaChartMode = 1;
    static constexpr uint8_t kBattleMode = 2;
    // The centred line over the town view: in a game of several players at
    // one machine the merchant's names, "en" and the town, else the town.
    std::string TownLine() const;
    // Where the top bar's texts of the present mode stand on the screen:
    // they are drawn over the windows, so whatever moves the picture under
    // them draws them again there.
    std::vector<Rect> TopBarTextRects() const;
    uint16_t GetShownTown() const { return m_Town; }
    // The statistics' map button: a town in view gives way to its place on
    // the sea chart; a chart in view gives way to the town.
    void SwapTownAndChart(uint8_t town);
    const std::string& GetPopulationText() const { return m_PopulationText; }
    const std::string& GetOfficeCountText() const { return m_OfficeCountText; }
    const std::string& GetShipsInPortText() const { return m_ShipsInPortText; }
    void AnnounceGameSpeed();
    // The cash as the top bar shows it: a point before every group of
    // three digits (-1234 reads "-1.234").
    static std::string FormatMoney(int32_t value);
    // "%u.%s %u": day, the month's short name (month 0 is January), year.
    static std::string FormatDate(uint8_t day, uint8_t month, uint16_t year);
    // How long the counter takes to roll from one value to another.
    static uint32_t MoneyRollMs(int32_t from, int32_t to, uint32_t stepMs);
    int32_t GetMoneyShown() const { return m_MoneyShown; }
    const std::string& GetMoneyText() const { return m_MoneyText; }
    const std::string& GetDateText() const { return m_DateText; }
    // --- Background music and atmospheres ---
    // Every frame (also from the fast-forward and options screens): the next
    // track when its time has come, and the atmosphere loop that fills the
    // pause between two tracks.
    void UpdateMusic();
    // The player changed place: kind 0 a town, 1 the open sea of the chart,
    // 2 a place that is not a town.
    static constexpr uint8_t kTownMusic = 0;
    static constexpr uint8_t kSeaMusic = 1;
    static constexpr uint8_t kPlaceMusic = 2;
    void StartMusic(uint8_t kind, bool stopEffects, bool force);
    // The town's own track from the town table.
    void PlayTownMusic(uint8_t town);
    // The options switched the music off (`silenced`) or on again: the
    // next track falls due at once, the atmosphere a second earlier when
    // silenced.
    void RestartMusic(bool silenced);
    void ReadMusicTables();
    void FreeMusicTables();
    // The music groups: five of towns by their region kind, one of the
    // places that are not towns, one spare.
    static constexpr int kRegionGroups = 7;
    static constexpr int kOtherPlaceGroup = 5;
    static constexpr const char* kMusicScript = "./scripts/sound.ini";
    uint32_t GetNextMusicTime() const { return m_NextMusicTime; }
    uint32_t GetNextAtmoTime() const { return m_NextAtmoTime; }
    uint8_t GetLastTrack() const { return m_LastTrack; }
    uint32_t GetAtmoStart() const { return m_AtmoStart; }
    uint32_t GetAtmoDuration() const { return m_AtmoDuration; }
    const std::vector<std::string>& GetRegionTitles() const { return m_RegionTitles; }
    const std::vector<std::string>& GetSeaTitles() const { return m_SeaTitles; }
    // Keys, mouse releases and the cycling through ships and convoys; every
    // selection ends in the ship side menu. Town 255: any town.
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    void HandleKeys(int key, int repeat, int flags);
    void OnLeftButtonUp(int flags, int x, int y);
    int OnRightButtonUp(int flags, int x, int y);
    static constexpr uint8_t kAnyTown = 255;
    void SelectNextShipInPort(bool backwards, uint8_t town = kAnyTown);
    void SelectNextSailingShip(bool backwards, bool includeLeaders = true);
    void SelectNextConvoyInPort(bool backwards);
    void SelectNextSailingConvoy(bool backwards);
    // The local merchant's ship groups: store the menu's selection, or
    // select a group (the same group again centres on its middle ship).
    void StoreShipGroup(int group);
    void SelectShipGroup(int group);
    void OpenShipList();

    // The width the tickers run along: the town view's. The frame layout
    // sets it; Init starts it at the screen's width.
    int GetViewWidth() const { return m_ViewWidth; }
    void SetViewWidth(int width) { m_ViewWidth = width; }
    // Measures the ticker texts through another table (not owned); null
    // restores the global fonts.
    void SetTextMetrics(ITextMetrics* metrics);

    // --- The chat line ---
    // Enter opens the chat line when nothing else is open or typed into, and
    // Enter again sends what it holds as chat pieces ("#Players" first asks
    // every machine for its player).
    static constexpr const char* kPlayersRequest = "#Players";
    CChatInputLine& GetChatLine() { return m_ChatLine; }
    // The town view's area on the screen (the whole screen without a view).
    static Rect TownViewArea();

    // --- Read by the other windows and by tests ---
    bool IsRunning() const { return m_Running; }
    CKestrelButton& GetButton(int index) { return m_Buttons[static_cast<size_t>(index)]; }
    const CDynGfxTextBox& GetNewsLine(int i) const { return m_NewsLines[static_cast<size_t>(i)]; }
    const CDynGfxTextBox& GetTickerLine(int i) const { return m_TickerLines[static_cast<size_t>(i)]; }
    int GetNewsCount() const { return m_NewsCount; }
    int GetTickerCount() const { return m_TickerCount; }
    uint32_t GetNewsExpiry(int i) const { return m_NewsExpiry[static_cast<size_t>(i)]; }
    uint32_t GetTickerExpiry(int i) const { return m_TickerExpiry[static_cast<size_t>(i)]; }
    C2DAnimation& GetNewsIcon() { return m_NewsIcon; }
    uint32_t GetNewsIconUntil() const { return m_NewsIconUntil; }
    int GetShownSpeed() const { return m_ShownSpeed; }
    uint8_t GetViewMode() const { return m_ViewMode; }
    CAnimButton* GetMoneyAnim() const { return m_MoneyAnim.get(); }
    CAnimButton* GetDateAnim() const { return m_DateAnim.get(); }
    // The sea chart takes the town view's place, or the other way round.
    static void ShowSeaChartInsteadOfTown();
    static void ShowTownInsteadOfSeaChart();

    // Written by the event window when an end-of-game event closes, and by
    // Escape.
    uint8_t m_OptionsRequested = 0;
    uint8_t m_EndGameRequested = 0;
    uint8_t m_GameOverMerchant = 0;
    uint8_t m_GameOverContinue = 0;
    uint8_t m_GameOverReason = 0;

private:
    class View;

    // An atmosphere loop and its volume; an empty title is none.
    struct Atmosphere {
        std::string title;
        uint8_t loudness = 100;
    };
    Atmosphere ChooseAtmosphere(bool withBattle) const;
    Atmosphere SeaAtmosphere() const;
    // The track of the region list for a place (a town by its region kind,
    // else the other places' group), or of the sea list; false when the
    // list has nothing to play.
    bool RegionTrack(int32_t place, float r, uint8_t& index) const;
    bool OtherPlaceTrack(float r, uint8_t& index) const;
    // Where in an atmosphere of length `length` to start so that at least
    // `wanted` ms are left of it.
    uint32_t AtmosphereStart(uint32_t length, uint32_t wanted) const;
    uint8_t MusicVolume() const;

    // The parts of Init and OnFrame that stand on their own.
    void LoadTickers();
    void HandOverToFastForward();
    void RedrawAfterFastForward();
    void CloseEventWindow();
    void HandleBattleOrderButtons();
    void ShowNextQueuedEvent();
    void OpenCitizensParchment();
    void ToggleFogMode();
    void UpdateTopBar();
    bool MayBuildIn(uint16_t town) const;
    void SetButtons(std::initializer_list<int> buttons, bool enable, bool show);
    int32_t TownBuildingNumber() const;
    // A top-bar text's rectangle at its anchor: style 1 starts there, 2
    // ends there, 3 is centred on it.
    Rect TextRect(int x, int y, std::string_view text, int style) const;
    // The box of a top-bar text with room for the glyphs' overhang: a glyph
    // may reach past its advance on either side, and what a redraw leaves
    // out stays on the bar.
    Rect TopTextBox(int left, int right, int y) const;
    // The top bar's texts of the present mode at their anchors, with the
    // styles of `TextRect`: one list for drawing them and for their places.
    struct TopBarText {
        int x, y;
        std::string text;
        int style;
    };
    std::vector<TopBarText> TopBarTexts() const;
    Point3 CountAnchor(int button) const;
    Point3 TownTextAnchor(int button) const;
    void InvalidateMoneyText();
    void InvalidateDateText();
    int TopTextWidth(std::string_view text) const;
    int TopFontHeight() const;
    void RefreshModeNumbers();
    void UpdateBattleButtons();
    void OpenFleetList();
    void ShowFirstUnreadLetter();
    void OpenStatistics();
    void ShowChronicle();
    void OpenBuildMenu();
    void SelectBattleShips();
    void CloseSideMenuAtOnce();
    int HandOverToOptions();
    void UpdateCommandButtons();
    bool KeyOrButton(int button, int key);
    void HideNewsIcon();
    // One ticker's line n takes a text, fitted and, on the right ticker,
    // right-aligned to the view.
    void SetLine(CDynGfxTextBox& line, std::string_view text, bool right);
    void AddLine(std::array<CDynGfxTextBox, kTickerLines>& lines, uint8_t& count,
                 std::array<uint32_t, kTickerLines>& expiry, int& extentLeft, int& extentRight, std::string_view text,
                 bool right);
    void ExpireLine(std::array<CDynGfxTextBox, kTickerLines>& lines, uint8_t& count,
                    std::array<uint32_t, kTickerLines>& expiry, int& extentLeft, int& extentRight, bool right);
    void ClearLines(std::array<CDynGfxTextBox, kTickerLines>& lines, uint8_t& count,
                    std::array<uint32_t, kTickerLines>& expiry, int& extentLeft, int& extentRight);
    int TextWidth(const CDynGfxTextBox& line, std::string_view text) const;
    // The dark oak under the panels right of the view.
    static constexpr uint32_t kPanelGround = 0xFF2B1D12;
    // Every visible line of both tickers over the view.
    void DrawTickers(RenderTarget frame);
    // The cash, the date and the view mode's numbers in the top font.
    void DrawTopBar(RenderTarget frame);

    int32_t m_MoneyTarget = 0;
    std::array<CDynGfxTextBox, kTickerLines> m_NewsLines;
    uint8_t m_NewsCount = 0;
    int32_t m_NewsExtentLeft = 0, m_NewsExtentRight = 0;
    std::array<CDynGfxTextBox, kTickerLines> m_TickerLines;
    uint8_t m_TickerCount = 0;
    int32_t m_TickerExtentLeft = 0, m_TickerExtentRight = 0;
    int32_t m_MoneyShown = 0;
    int32_t m_PopulationShown = 0;
    int32_t m_OfficeCountShown = 0;
    std::array<uint32_t, kTickerLines> m_NewsExpiry{};
    std::array<uint32_t, kTickerLines> m_TickerExpiry{};
    int32_t m_ShownSpeed = -1;
    uint16_t m_Town = 0xFFFF;
    uint16_t m_Merchant = 0xFFFF;
    std::array<C2DAnimation, kFramePieceCount> m_FramePieces;
    std::array<C2DAnimation, kMapFrameCount> m_MapFrame;
    std::unique_ptr<CAnimButton> m_MoneyAnim;
    std::unique_ptr<CAnimButton> m_DateAnim;
    std::string m_MoneyText;
    uint32_t m_NextMoneyStep = 0;
    uint32_t m_MoneyStepMs = 0;
    uint32_t m_TicksPerDateFrame = 0;
    uint32_t m_LastTick = 0;
    uint8_t m_DayTurnPlaying = 0;
    std::string m_DateText;
    int32_t m_TopBarYSpacing = 0;
    std::array<CKestrelButton, kButtonCount> m_Buttons;
    std::array<CListValue, kBattleOrderCount> m_BattleOrderValues;
    C2DAnimation m_NewsIcon;
    uint32_t m_NewsDurationMs = 0;
    uint32_t m_NewsIconUntil = 0;
    int32_t m_TopFont = 0;
    int32_t m_ShipsAtSeaShown = -1, m_ShipsInPortShown = -1, m_ConvoysAtSeaShown = -1, m_ConvoysInPortShown = -1;
    std::string m_ShipsAtSeaText, m_ShipsInPortText, m_ConvoysAtSeaText, m_ConvoysInPortText;
    std::string m_OfficeCountText, m_PopulationText;
    uint8_t m_ViewMode = 0xFF;
    uint8_t m_ClientGame = 0;

    int m_ViewWidth = 0;
    int m_FastForwardSection = 0;
    bool m_Running = false;
    ITextMetrics* m_Metrics = nullptr;
    std::unique_ptr<View> m_View;
    CChatInputLine m_ChatLine;
    IGameView* m_PreviousView = nullptr;

    // The music tables of the sound script and the scheduler's two times
    // (frame time).
    std::vector<std::string> m_RegionTitles;
    std::vector<uint8_t> m_RegionLoudness;
    uint32_t m_NextMusicTime = 0;
    // No track yet: any first pick plays.
    uint8_t m_LastTrack = 0xFF;
    std::array<uint8_t, kRegionGroups> m_RegionGroupSizes{};
    std::array<std::string, 3> m_TownAtmoTitles;
    std::array<uint8_t, 3> m_TownAtmoLoudness{};
    std::vector<std::string> m_SeaTitles;
    std::vector<uint8_t> m_SeaLoudness;
    std::array<std::string, 2> m_SeaAtmoTitles;
    std::array<uint8_t, 2> m_SeaAtmoLoudness{};
    uint32_t m_AtmoDuration = 0;
    uint32_t m_AtmoStart = 0;
    std::string m_BattleAtmoTitle;
    uint8_t m_BattleAtmoLoudness = 100;
    uint32_t m_NextAtmoTime = 0;
    uint8_t m_SeaTrackCount = 0;
};

// The game screen while one exists (start-up to shutdown), else null.
CGameScreen* GetGameScreen();

// Brings the view that shows the ship to the front, centred on it (`show`
// shows its town with the town view's switches on).
void GotoShip(uint16_t ship, bool show);
// Selects the local merchant's ship group `group`, as the digit keys do.
void SelectShipGroup(int group);

} // namespace velmora
