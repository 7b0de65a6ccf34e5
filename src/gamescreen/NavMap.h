#pragma once
// The sea chart: the scrollable map of the whole sea on which the player sees
// towns, ships, routes and weather, selects ships and sends them off. One
// drawable child of the game screen, made when a game starts and deleted
// when it ends. One chart pixel is one world unit (x 0..2399, y 0..1799);
// there is no zoom. The chart only reads the game; what the player orders
// leaves as commands through the session.

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "platform/audio/Ail.h"
#include "gamescreen/SailOrders.h"
#include "ships/SeaRoute.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CGameState;
class CShip;

// A route as the chart draws it: chart points in order.
using CRoutePolyline = SeaRoute;

class CNavMap : public CDrawable {
public:
    static constexpr const char* kScript = "./scripts/scrollmaps.ini";
    // The chart's pictures (shared with the fast-forward screen).
    static constexpr int kTexList = 30000;
    // Pictures named by number rather than by the chart's keys.
    static constexpr int kHarbourShipTex = 30010; // one frame per ship class
    static constexpr int kWaypointTex = 30033;    // frame 7 marks a waypoint
    static constexpr int kBattleTex = 30034;
    static constexpr int kSelectionTex = 30039;   // the marker above a selected ship
    // Ship icons: 52 x 56 frames, four to a row of a 256-pixel texture.
    static constexpr int kIconWidth = 52;
    static constexpr int kIconHeight = 56;
    static constexpr int kIconsPerRow = 4;
    static constexpr int kChartWidth = 2400;
    static constexpr int kChartHeight = 1800;
    static constexpr int kWeatherSlots = 16;
    static constexpr uint8_t kNoWeather = 0xFF;
    static constexpr uint16_t kNoTown = 255;
    // The known pirate settlement stands as this town number.
    static constexpr uint16_t kSettlementTown = 39;
    static constexpr int kStartScrollX = 810;
    static constexpr int kStartScrollY = 950;
    static constexpr int kRestingBob = 10;
    // A flashing ship's marker steps by 30 at most every 35 ms of game clock.
    static constexpr uint32_t kFlashStepMs = 35;
    static constexpr uint32_t kScrollTimeMs = 1500;
    static constexpr int kMaxScrollStep = 128;
    // A left drag shorter than this (squared: 400) still ends as a click.
    static constexpr int kClickSlop = 20;
    static constexpr uint32_t kRouteDragMs = 100;
    static constexpr uint32_t kRouteColour = 0xFF687888;
    static constexpr uint32_t kRouteHighlight = 0xFFA6B9C7;
    static constexpr int kPolylineRoom = 1000;
    // After a long route is drawn, the next new route is copied plainly
    // rather than rounded (the counter grows by 3 a segment).
    static constexpr int kRoundingBudget = 200;
    // Harbour labels: 55 x 25 at the town's harbour-ship position; counts
    // above 9 show as 9.
    static constexpr int kLabelWidth = 55;
    static constexpr int kLabelHeight = 25;
    static constexpr int kMaxShownCount = 9;
    // The trade window's partner kind for an own office.
    static constexpr int kTradeWithOffice = 2;

    // What the selection record handed to the ship menu holds.
    static constexpr uint8_t kSelectList = 1;
    static constexpr uint8_t kSelectOne = 4;
    static constexpr uint8_t kSelectConvoy = 8;

    CNavMap();
    ~CNavMap() override;
    CNavMap(const CNavMap&) = delete;
    CNavMap& operator=(const CNavMap&) = delete;

    std::string GetClassName() const override { return "CNavMap"; }

    // --- The object ---
    // Reads section "Navmap<section>" and the chart's other sections of the
    // chart script; false only for a file name shorter than 5 characters.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    int OnKeyDown(int, int, int) override { return 0; }
    void AddClipRect(Point3 origin) override;
    bool ClearKeyFocus() override { return EndDrag(); }
    void InvalidateRect(const Rect&) override {}
    std::string GetToolTipText() override { return m_ToolTipText; }
    using CDrawable::GetToolTipText;
    // The full reset at the end of a game: every cache and array freed.
    void Clear();
    // The light reset after a game was loaded: input and drag states only.
    void Reset();
    void ReleaseTextures();

    // The whole chart is drawn again on the next frame: a sea hazard came,
    // went or passed out of sight.
    void RedrawWhole() { m_FullRedraw = 1; }

    // Route cache, one slot per ship.
    void FreeShipRoute(uint16_t ship);
    void ResizeShipRoutes(uint32_t ships);
    uint32_t GetShipRouteSlots() const { return static_cast<uint32_t>(m_ShipRoutes.size()); }
    const CRoutePolyline* GetCachedRoute(uint16_t ship) const;
    // The ship's drawn route, made from its path on first use: rounded, or
    // copied plainly after a long route was drawn.
    const CRoutePolyline* CachedRoute(uint16_t ship, const SeaRoute& path);
    // A ship path with rounded corners: the first point, the points that
    // round every interior corner, the last point.
    static void BuildRoutePolyline(const SeaRoute& path, CRoutePolyline& out);

    // The per-town marks: harbour counts and the local player's offices.
    void InitTownArrays();
    void OnTownAdded();
    // Marks exactly these towns as holding an office of the local player.
    void MarkOfficeTowns(std::span<const uint8_t> towns);
    // Marks every town where the local merchant has an office; the update
    // does it again whenever the local merchant is another (a turn passed,
    // a loaded game was taken up).
    void MarkLocalOffices(const CGameState& state);
    void MarkOfficeTown(uint32_t town);
    bool IsOfficeTown(uint32_t town) const { return town < m_OfficeTowns.size() && m_OfficeTowns[town] != 0; }
    size_t GetTownArraySize() const { return m_OfficeTowns.size(); }
    void ClearDragFlag() { m_ScreenValid = 0; }
    // A ship dropped out of sight of the local player's ships: where other
    // players sail apart, the chart keeps drawing it where it is, fading,
    // until it arrives. Not while players take turns or time runs fast.
    void AddSeenShip(uint16_t ship);
    const std::vector<uint16_t>& GetSeenShips() const { return m_SeenShips; }
    int GetSeenShipFade(size_t i) const { return i < m_SeenShipFade.size() ? m_SeenShipFade[i] : -1; }
    // Fades the seen ships by the days gone by and drops the faded and the
    // arrived.
    void FadeSeenShips();
    // A ship came into sight: one sound of the sighting list, centred; no
    // second one while it plays.
    void PlaySightingSound(int x, int y);

    // --- Ambience, weather and sounds (NavMapAmbience.cpp) ---
    // Places and starts the ambient figures: the spouting whales, the gulls,
    // the sea monster, the wandering ship, the two fixed loops and the
    // destination marker.
    void UpdateAmbience();
    // The ship manager's weather records become the drawn weather slots.
    void UpdateWeatherSlots();
    // The chart's sounds: 1 a ship selected, 2 a sighting, 3 a weather slot,
    // 4 a ship drawn at sea, 5 an ambient call; `x`, `y` a chart point.
    enum SoundKind : int { kSelectSound = 1, kSightSound = 2, kWeatherSound = 3, kShipSound = 4, kCallSound = 5 };
    void UpdateSounds(int kind, int id, int x, int y, int weatherKind);
    // Volume 0..127 and pan 0..127 of a chart point by its distance from
    // the middle of the visible chart.
    struct VolumePan {
        int volume;
        int pan;
    };
    VolumePan GetSoundVolumePan(int x, int y) const;
    // Ends the sighting's hold once its sound is over; a horizontal scroll
    // re-pans the positioned sounds.
    void AdjustSoundLevels();
    // The sound lists of the kinds (weather: + 100 per weather kind).
    static constexpr int kSoundListStep = 1000;
    static constexpr int kWeatherListStep = 100;
    static constexpr int kMaxSoundEntries = 4;
    struct ChartSound {
        HSAMPLE sample = nullptr;
        int x = 0, y = 0;
        int id = 0;
        uint32_t end = 0;  // game clock
    };
    const std::vector<ChartSound>& GetSoundEntries(int kind) const { return m_Sounds[static_cast<size_t>(kind)]; }
    bool IsSightingSoundOn() const { return m_SoundFlag != 0; }
    // The ambient figures by group, for the tests and the drawing.
    const std::array<C2DAnimation, 2>& GetAnim0() const { return m_Anim0; }
    const std::array<C2DAnimation, 4>& GetAnim3to6() const { return m_Anim3to6; }
    const std::array<C2DAnimation, 3>& GetAnim7() const { return m_Anim7; }
    const std::array<C2DAnimation, 8>& GetMoverAnims() const { return m_MoverAnims; }
    float GetMoverX() const { return m_MoverX; }
    float GetMoverY() const { return m_MoverY; }
    uint32_t GetMoverTurnTime() const { return m_MoverTurnTime; }
    // The chart point an ambient figure of a group stands at.
    ChartPoint GetAmbientSpot(int group, int i) const;
    // The area tables the figures appear in: {x0, y0, x1, y1, weight}.
    struct AmbientArea {
        int x0, y0, x1, y1;
        float weight;
    };
    static std::span<const AmbientArea> WhaleAreas();
    static std::span<const AmbientArea> GullAreas();
    static std::span<const AmbientArea> MonsterAreas();
    Rect GetWeatherBox(int slot) const { return m_WeatherBox[static_cast<size_t>(slot)]; }
    ChartPoint GetWeatherPos(int slot) const { return m_WeatherPos[static_cast<size_t>(slot)]; }
    // Loses the key focus; a route point being dragged is let go of and its
    // preview worked out again.
    bool EndDrag();

    // A ship's icon frame (by class and heading) and the pixel test on it;
    // false for a missing list or frame: nothing is drawn or hit then.
    bool ShipIcon(const CShip& ship, int* texture, FrameRect& rect) const;
    // The icon picture of a ship class (null for a class without one).
    CPackedTexture* GetShipIcons(int shipClass) const;
    bool IconPixelHit(const CShip& ship, int dx, int dy) const;
    // Whether a chart point lies on a drawn pixel of the ship's icon,
    // centred on the ship.
    bool HitsShip(const CShip& ship, int x, int y) const;

    // --- View and input ---
    void CenterOn(int x, int y);
    void CenterOnCurrent();
    bool SetVisible(bool show) override;
    void HandleMouseEvent(Point3 point, int type) override;
    void Update() override;
    // Scrolling by the arrow keys and the screen edges, `now` in frame time.
    void ScrollByInput(uint32_t now);
    // The travel time of the one selected own ship to the town under a
    // point local to the chart, as the chart's tooltip.
    void UpdateTravelTime(Point3 local);
    // After a scroll by (dx, dy): moves the drawn chart inside the back
    // buffer so that only the strips coming into view are drawn anew.
    void ScrollImage(int dx, int dy);
    int GetTravelDays() const { return m_TravelDays; }
    bool IsTravelTipShown() const { return m_TravelTipShown != 0; }
    // A ship flashes (the target of an attack): its marker fades in and out.
    uint8_t GetFlashLevel() const { return m_FlashLevel; }
    // What a left click on a town does: shows it in the town view when the
    // local player has a ship lying there or an office, else opens its
    // information window.
    enum class TownClick { ShowTown, TownInfo };
    static TownClick TownClickAction(const CGameState& state, uint32_t town, bool settlement);
    // Whether a right click on the town, with nothing selected, opens the
    // trading window of the local player's office there.
    static bool RightClickOpensTrade(const CGameState& state, uint32_t town, bool settlement);
    // The local player's ships lying in the town whose harbour label holds
    // the chart point; false when no label does.
    static bool ShipsAtHarbourLabel(const CGameState& state, int x, int y, std::vector<uint16_t>& ships,
                                    uint32_t* town = nullptr);
    // The town at a chart point, 39 for the known pirate settlement, else
    // 255; `approach` receives its approach point (or the point itself).
    uint16_t TownAt(const CGameState& state, int x, int y, bool* settlement = nullptr);
    bool ClickShips(Point3 chart, int type, bool townFound);
    bool ClickHarbourLabel(Point3 chart);
    bool ClickBattleMarker(Point3 chart);
    // A battle's marker at a chart point, the chart centred on it; and the
    // marker taken away.
    void AddBattleMarker(uint16_t battle, int32_t x, int32_t y);
    void RemoveBattleMarker(uint16_t battle);
    // Stretches the rubber band to the mouse (a point local to the chart).
    void UpdateRubberBand(Point3 mouse);
    void FinishRubberBand();
    void UpdateRouteDrag();

    // --- Sail orders (SailOrders.cpp) ---
    // The order of a click at a chart point (also from the overview map and
    // the town view's harbour): false when nothing is selected and when a
    // click in the expedition corner opens no expedition.
    bool OrderSelectedShips(Point3 chart);
    // The same order for a point of the screen the chart lies on: the town
    // view's harbour hands the screen point of its town's approach point.
    bool OrderAtScreenPoint(int x, int y);
    // Every frame: the way-points become orders when Control is let go.
    void CommitWaypoints();
    CSailOrders& GetSailOrders() { return m_SailOrders; }
    int GetWaypointCount() const { return m_WaypointCount; }
    const std::string& GetWaypointLabel(int i) const { return m_WaypointLabels[static_cast<size_t>(i)]; }
    bool IsWaypointMode() const { return m_WaypointMode != 0; }

    // --- Drawing ---
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void BuildVisibleShips();
    // The owner tint of a ship's badge and selection marker, and the colour
    // of its convoy number.
    struct Tint {
        uint32_t colour;
        uint32_t label;
    };
    static Tint OwnerTint(const CGameState& state, const CShip& ship);
    // The status icons of a town's known flags: the first is an event icon
    // frame, or a missing-good frame when `goodIcon`; -1 for none.
    struct StatusIcons {
        int first = -1;
        bool goodIcon = false;
        int second = -1;
    };
    static StatusIcons TownStatusIcons(uint32_t flags);
    // The kinds of the town icons' tooltips: a town flag of the situation
    // row, or one of these.
    static constexpr uint32_t kShortageTip = 0x20000;
    static constexpr uint32_t kHumanShipTip = 0x40000;
    static constexpr uint32_t kRivalShipTip = 0x80000;
    static constexpr uint32_t kHumanConvoyTip = 0x200000;
    static constexpr uint32_t kRivalConvoyTip = 0x400000;
    // Who else lies in a town, one mark per presence row: 0 nobody, 1 the
    // local player (no icon), 2 another human player, 3 a computer merchant.
    struct TownPresence {
        uint8_t ship = 0, convoy = 0;
    };
    static std::vector<TownPresence> WorkOutPresence(const CGameState& state);
    // The tooltip of an icon kind at a town.
    static std::string TownIconText(const CGameState& state, uint32_t kind, uint32_t town);
    // Sets the tooltip when the mouse lies on the icon's 20 x 20 box at a
    // chart position; never with tooltips off or under a parchment.
    bool GetTownSituationText(Point3 icon, uint32_t kind, uint32_t town);
    void UpdateSituationIcons();
    void UpdatePresenceIcons();
    // A harbour label's ship count as shown.
    static int ShownCount(int ships) { return ships > kMaxShownCount ? kMaxShownCount : ships; }

    // --- Read by tests and the other windows ---
    int GetScrollX() const { return m_ScrollX; }
    int GetScrollY() const { return m_ScrollY; }
    void SetScroll(int x, int y) {
        m_ScrollX = static_cast<int16_t>(x);
        m_ScrollY = static_cast<int16_t>(y);
    }
    int GetBobOffset() const { return m_BobOffset; }
    bool IsBobbingDown() const { return m_BobDown != 0; }
    uint8_t GetWeatherKind(int slot) const { return m_WeatherKind[static_cast<size_t>(slot)]; }
    Rect GetRubberBand() const { return {m_SelRectLeft, m_SelRectTop, m_SelRectRight, m_SelRectBottom}; }
    bool IsDragMoved() const { return m_DragMoved != 0; }
    bool IsRouteDragging() const { return m_RouteDragging != 0; }
    bool IsInputEnabled() const { return m_InputEnabled != 0; }
    uint16_t GetHoverTown() const { return m_HoverTown; }
    // The overview map's right click on a town orders as a click on it here.
    void SetHoverTown(uint16_t town) { m_HoverTown = town; }
    uint16_t GetFlashShip() const { return m_FlashShip; }
    const SeaRoutePtr& GetPreviewRoute() const { return m_PreviewRoute; }
    const std::vector<uint32_t>& GetVisibleShips() const { return m_VisibleShips; }
    CPackedTexture* GetBackground() const { return m_Background; }
    uint32_t GetLastUpdateTime() const { return m_LastUpdateTime; }
    void SetLastUpdateTime(uint32_t t) { m_LastUpdateTime = t; }
    void SetInputEnabled(bool on) { m_InputEnabled = on ? 1 : 0; }

private:
    // Chart point of a point local to the chart.
    Point3 ToChart(Point3 local) const { return {local.x + m_ScrollX, local.y + m_ScrollY, 0}; }
    // Screen rectangle of a chart rectangle.
    Rect ToScreen(int left, int top, int right, int bottom) const;
    bool ChartRectVisible(const Rect& screen) const;
    // Invalidates a screen rectangle now and once more in the next frame.
    void InvalidateTwice(const Rect& screen);
    void InvalidateChart();
    void InvalidateTownBox(uint16_t town);
    // Clamps the scroll to the background; the steps that survived.
    void ClampScroll();
    // Whether the ship (with the largest class of its convoy) may go to a
    // chart point.
    bool CanClassReach(const CShip& ship, int x, int y) const;
    // Starts the destination marker at a chart point when the chart shows.
    void MarkDestination(ChartPoint at);
    // Where an ambient figure at a chart point stands on the screen, and
    // places it there.
    Point3 AmbientScreenPos(int x, int y) const;
    void PlaceAmbient(C2DAnimation& a, int x, int y);
    Rect AnimationBox(const C2DAnimation& a) const;
    bool InsideChart(const Rect& r) const;
    // A running figure's box within the chart is drawn again.
    void InvalidateAmbient(const C2DAnimation& a);
    void StartOnce(C2DAnimation& a);
    // A point of an area table; false when the draw chose none.
    static bool AreaPoint(std::span<const AmbientArea> areas, ChartPoint& at);
    void MoveWanderer(uint32_t now);
    void ReleaseRightButton(Point3 chart);
    void ReleaseLeftButton(Point3 chart);
    void HoverTown(uint32_t now);
    void UpdateBobbing(uint32_t now);
    void UpdateFlash();
    // Invalidates the seen ships' boxes, wide enough for their badges.
    void InvalidateSeenShips();
    // The travel tip goes off when the mouse leaves a town or the chart.
    void ResetTravelTip();
    // The single selected ship, or null (a convoy stands as its lead).
    const CShip* SingleSelectedShip(uint16_t* index) const;
    // The ship that a ship in sight or a convoy member stands as.
    static uint16_t StandIn(const CGameState& state, uint16_t ship);

    // Layers of Draw.
    void DrawShipRoutes(Point3 o);
    void DrawTownButtons(Point3 o);
    void DrawBattleMarkers(Point3 o);
    void DrawTownNames(Point3 o);
    void DrawTownStatusIcons(Point3 o);
    void DrawHarbourShips(Point3 o);
    void DrawRubberBand(Point3 o);
    void DrawWaypoints(Point3 o);
    void StepWeather(uint32_t now);
    void DrawWeather(Point3 o, bool storms);
    void DrawSeenShips(Point3 o);
    void DrawShipsAtSea(Point3 o);
    void DrawAnimations(RenderTarget frame, Point3 o, bool late);
    void DrawFrame(CPackedTexture* list, int frame, int x, int y, uint32_t colour) const;

    // Rubber band in chart coordinates (-1: none).
    int32_t m_SelRectLeft = -1, m_SelRectTop = -1, m_SelRectRight = -1, m_SelRectBottom = -1;
    std::vector<std::unique_ptr<CRoutePolyline>> m_ShipRoutes;
    // The route worked out while a route point is dragged; the search may
    // hand back a shared town route, so it is held, never freed here.
    SeaRoutePtr m_PreviewRoute;
    CPackedTexture* m_IconsKogge = nullptr;
    CPackedTexture* m_IconsKraier = nullptr;
    CPackedTexture* m_IconsSchnigge = nullptr;
    CPackedTexture* m_IconsHolk = nullptr;
    CPackedTexture* m_Background = nullptr;
    CPackedTexture* m_DragPoint = nullptr;
    CPackedTexture* m_EventIcons = nullptr;
    CPackedTexture* m_MissingGoodsIcons = nullptr;
    CPackedTexture* m_ShipMarker = nullptr;
    CPackedTexture* m_TownButtons = nullptr;
    CPackedTexture* m_StormShadow = nullptr;
    std::array<C2DAnimation, 2> m_Anim0;
    std::array<C2DAnimation, 10> m_Anim2;
    std::array<C2DAnimation, 4> m_Anim3to6;
    std::array<C2DAnimation, 3> m_Anim7;
    std::array<C2DAnimation, 8> m_MoverAnims;
    C2DAnimation m_Anim16, m_Anim17, m_DestinationAnim;
    std::array<C2DAnimation, 3> m_Anim19;
    std::array<std::string, 8> m_WaypointLabels;
    std::array<ChartPoint, 8> m_WaypointPos{};
    std::vector<uint32_t> m_VisibleShips;
    std::vector<uint16_t> m_SeenShips;
    // Per seen ship: its fade (255 new, gone below 0) and the tick it was
    // last faded at.
    std::vector<int16_t> m_SeenShipFade;
    std::vector<uint32_t> m_SeenShipTicks;
    // The chart's sound entries by kind (index 0 unused).
    std::array<std::vector<ChartSound>, 6> m_Sounds;
    uint8_t m_SoundFlag = 0;
    // Where the ambient figures stand (chart points): whales, gulls, the
    // sea monsters, the spouts.
    std::array<ChartPoint, 2> m_Anim0Pos{};
    std::array<ChartPoint, 10> m_Anim2Pos{};
    std::array<ChartPoint, 3> m_Anim7Pos{};
    std::array<ChartPoint, 4> m_Anim3to6Pos{};
    uint32_t m_MoverTurnTime = 0;
    int32_t m_MoverTargetX = 0, m_MoverTargetY = 0;
    std::array<Rect, kWeatherSlots> m_WeatherBox{};
    std::vector<int32_t> m_BattleMarkerX, m_BattleMarkerY, m_BattleMarkerIds;
    std::vector<uint16_t> m_LastSelection;
    std::vector<uint8_t> m_HarbourShips, m_HarbourConvoyShips, m_OfficeTowns;
    std::vector<Rect> m_PendingDirty;
    int16_t m_SelAnchorX = -1, m_SelAnchorY = -1;
    int16_t m_ViaX = -1, m_ViaY = -1;
    int16_t m_HoverApproachX = 0, m_HoverApproachY = 0;
    int16_t m_PressX = 0, m_PressY = 0;
    std::string m_ToolTipText;
    uint32_t m_LastUpdateTime = 0, m_ShownTime = 0, m_LastRouteDragTime = 0;
    uint32_t m_ScrollTime = kScrollTimeMs;
    int32_t m_WaypointCount = 0;
    uint32_t m_RouteColour = kRouteColour;
    int32_t m_TravelDays = -1;
    // Where the ship stood when its travel time was last searched: the
    // search runs again only once it has sailed 50 pixels on.
    int32_t m_TravelFromX = 0, m_TravelFromY = 0;
    uint8_t m_TravelTipShown = 0;
    uint8_t m_RouteColourChanged = 0;
    // The good of the last shortage tip: another good refreshes the tip.
    int32_t m_ShortGood = -1;
    float m_MoverX = 0.0f, m_MoverY = 0.0f;
    int16_t m_ScrollX = kStartScrollX, m_ScrollY = kStartScrollY;
    std::array<uint32_t, kWeatherSlots> m_WeatherTurnTime{}, m_WeatherFrameTime{};
    std::array<uint8_t, kWeatherSlots> m_WeatherFrames{}, m_WeatherFrame{}, m_WeatherKind{}, m_WeatherStep{},
        m_WeatherForward{};
    std::array<ChartPoint, kWeatherSlots> m_WeatherPos{};
    int32_t m_StormListId = 0, m_IcebergListId = 0, m_CalmListId = 0;
    uint16_t m_HoverTown = kNoTown, m_PressedTown = kNoTown;
    int16_t m_BobHeight = 0, m_BobStepTime = 0, m_BobOffset = kRestingBob;
    uint32_t m_NextBobTime = 0;
    uint16_t m_FlashShip = 0xFFFF;
    uint32_t m_NextFlashTime = 0;
    uint8_t m_FlashLevel = 0;
    int8_t m_FlashStep = 30;
    uint8_t m_WaypointMode = 0, m_LeftHeld = 0, m_InputEnabled = 0, m_FullRedraw = 0, m_RouteDragging = 0,
            m_DragMoved = 0, m_UserScrolled = 1, m_RoutesShown = 0, m_ScrolledX = 0, m_Bobbing = 0,
            m_ScreenValid = 1;
    // The marker first rises from its resting lift.
    uint8_t m_BobDown = 0;
    int32_t m_PanDist = 0, m_VolDist = 0;
    // The route counter: a long route drawn lets the next new one go
    // unrounded.
    int m_RouteBudget = 0;
    // The merchant whose offices the marks show (0xFFFFFFFF: nobody's).
    uint32_t m_MarkedFor = 0xFFFFFFFF;
    // A via point that the search found passable last time.
    bool m_ViaPassable = false;
    CSailOrders m_SailOrders;
};

} // namespace velmora
