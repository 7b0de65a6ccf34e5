#pragma once
// The expedition window ("Iniciar expedición"): a small chart of the far
// coasts with the trading places the player has found, on which he picks up
// to four stops (a place, or any point of a coast), two trade switches per
// port, the expedition's order (explore, trade, contracts) and the gold the
// convoy takes along. "Iniciar" sends the start and then one order per set
// stop, in stop order; the window never changes the game itself.
//
// The chart is 400 x 150 points. While the player has seen nothing of the
// New World's coasts it shows only the southern seas, enlarged (the world
// view): a chart point (cx, cy) lies at ((cx - 186) x 100 / 53,
// (cy - 16) x 100 / 53) of the picture.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentBase.h"
#include "sim/GameCommand.h"
#include "world/ExpeditionTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CDiscoveryRecord;
class CGameState;

class CExpeditionParchment : public CParchmentBase {
public:
    // Section "Parchment4" of the parchments' script.
    static constexpr int kSection = 4;
    static constexpr int kTextureList = 21000;
    static constexpr int kChartWidth = CExpeditionTable::kMapWidth;
    static constexpr int kChartHeight = CExpeditionTable::kMapHeight;
    // The rows of words and buttons below the chart.
    static constexpr int kControlsHeight = 300;
    static constexpr int kDestinations = 15;
    static constexpr int kStops = 4;
    static constexpr uint8_t kNoDestination = 255;
    // A release this close to a marker (each axis) takes its place.
    static constexpr int kSnapReach = 4;
    static constexpr int kGoldStep = 500;
    // Places 0..29 are ports; from 30 on native villages.
    static constexpr uint8_t kFirstVillage = 30;
    // A stop picked this close to the world view's left edge is sent far
    // west, to x 10.
    static constexpr int kWestEdge = 16;
    static constexpr int kFarWestX = 10;
    // The marker pictures: a destination, the chosen point, a stop.
    enum Marker : int { kDestinationMarker = 0, kChosenMarker = 1, kStopMarker = 2 };
    enum Mode : int { kExplore = 0, kTrade = 1, kContracts = 2 };
    // The title band over the chart, in the window's own texture list.
    static constexpr int kTitleBandId = 21003;

    struct Stop {
        int16_t x = -1, y = -1; // on the picture, from the chart's corner; x -1 unset
        uint8_t destination = kNoDestination;
        uint8_t flags = 0;      // bit 0 and bit 1: the two trade switches
        bool operator==(const Stop&) const = default;
    };

    CExpeditionParchment();
    ~CExpeditionParchment() override;

    std::string GetClassName() const override { return "CExpeditionParchment"; }
    // Section "Parchment<section>": margins, title height and picture ids;
    // the window's texture list, the buttons, check marks and gold field.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    // Opens for the convoy the chart set; nothing while it shows or without
    // a local player.
    void Open() override;
    void ExcludeFromClip() override;
    // Closes, and resets the buttons, the check marks and the gold field.
    void ReleaseControls();
    void SetConvoy(uint16_t convoy) { m_convoy = convoy; }

    // A chart point on the picture, and a picture point on the chart.
    static ExpeditionPoint ChartToView(ExpeditionPoint chart, bool worldView);
    static ExpeditionPoint ViewToChart(ExpeditionPoint view, bool worldView);
    // Whether a picture point lies on the chart.
    static bool OnChart(ExpeditionPoint view);
    // The chart's picture of what a discovery record knows: a 400 x 150
    // texture of fog over the unknown (0 when none could be made); gives
    // whether it is the enlarged view and the found places' bits.
    static int CreateDiscoveryTexture(const CDiscoveryRecord& view, const CExpeditionTable& map, bool* worldView,
                                      uint32_t* found);
    // The commands "Iniciar" sends: the start, then one order per set stop.
    std::vector<CGameCommand> StartCommands(const CGameState& state) const;
    // The word for a destination of the table (its port's name, or the
    // native village), or for a free point of a coast.
    std::string PlaceText(const CGameState& state, uint8_t destination) const;

    // --- read by tests ---
    bool IsShown() const { return m_shown; }
    uint16_t GetConvoy() const { return m_convoy; }
    bool IsWorldView() const { return m_worldView; }
    bool IsMarked(int destination) const { return m_marked[static_cast<size_t>(destination)] != 0; }
    ExpeditionPoint MarkerAt(int destination) const { return m_markers[static_cast<size_t>(destination)]; }
    uint8_t GetChosenDestination() const { return m_chosen; }
    ExpeditionPoint GetChosenPoint() const { return m_point; }
    const Stop& GetStop(int k) const { return m_stops[static_cast<size_t>(k)]; }
    int GetMode() const { return m_mode; }
    int GetGold() const;
    int GetBadShips() const { return m_badShips; }
    bool TogglesShown() const { return m_togglesShown; }
    int GetToggle(int k) const { return m_toggle[static_cast<size_t>(k)]; }
    int GetSelectedStop() const { return m_selectedStop; }
    Point3 ChartOrigin() const;
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetStartButton() { return m_start; }
    CKestrelButton& GetStopButton(int k) { return m_stopButtons[static_cast<size_t>(k)]; }
    CKestrelButton& GetCargoButton(int k) { return m_cargoButtons[static_cast<size_t>(k)]; }
    CKestrelButton& GetPlusButton() { return m_plus; }
    CKestrelButton& GetMinusButton() { return m_minus; }
    CKestrelButton& GetModeButton() { return m_modeButton; }
    CKestrelButton& GetToggleButton(int k) { return m_toggles[static_cast<size_t>(k)]; }
    CKestrelButton& GetClearButton() { return m_clear; }
    CNumericEditBox& GetGoldField() { return m_gold; }
    // The sentence about the convoy's worn ships; empty when none is worn.
    std::string WornShipsSentence() const;

private:
    const CGameState& State() const;
    int GoldMaximum(const CGameState& state) const;
    void RenderOverlay(const CDiscoveryRecord& view, const CExpeditionTable& map);
    void FreeOverlay();
    void PlaceControls();
    void ShowToggles(bool shown);
    void ClearPick();
    void SetModeCaption();
    void InvalidateWindow();
    template <class F> void ForEachControl(F&& f);
    void DrawFrame(Point3 p) const;
    void DrawChart(Point3 chart) const;
    void DrawTexts(const CGameState& state, Point3 p) const;

    uint16_t m_convoy = 0xFFFF;
    int m_left = 12, m_right = 14, m_bottom = 15, m_titleHeight = 400;
    int m_backId = 21000, m_frameId = 31002;
    bool m_loaded = false;
    bool m_shown = false;
    // The script whose texture list the window loaded.
    std::string m_listFile;
    int m_overlay = 0;
    bool m_worldView = false;
    uint32_t m_regions = 0;
    uint8_t m_chosen = kNoDestination;
    ExpeditionPoint m_point{-1, -1};
    int m_badShips = 0;
    std::array<ExpeditionPoint, kDestinations> m_markers{};
    std::array<uint8_t, kDestinations> m_marked{};
    // The place of each destination, read at opening.
    std::array<uint8_t, kDestinations> m_places{};
    std::array<Stop, kStops> m_stops{};
    CNumericEditBox m_gold;
    CListValue m_goldValue;
    CKestrelButton m_close, m_start, m_plus, m_minus, m_modeButton, m_clear;
    std::array<CKestrelButton, kStops> m_stopButtons, m_cargoButtons;
    std::array<CKestrelButton, 2> m_toggles;
    std::array<C2DAnimation, 2> m_marks;
    int m_mode = kTrade;
    std::array<int, 2> m_toggle{1, 1};
    bool m_togglesShown = false;
    int m_selectedStop = -1;
    // Nothing picked on the chart (nor cleared) since the window opened.
    bool m_noPointYet = true;
    // The map of the points a record can hold, when the game has not read it.
    CExpeditionTable m_ownMap;
    mutable CFormattedText m_text;
};

} // namespace velmora
