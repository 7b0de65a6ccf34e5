#pragma once
// The one isometric view of a running game: a town with its harbour, the
// harbour of a town under attack, or an open-sea battle area, on a staggered
// diamond grid (see TileGeometry.h). It owns what lives only while a place is
// shown: the map cell layers, the figures, the render buffer and the scroll
// state. It is a drawable child of the game screen, made when a game is
// built and deleted when it ends; every other part of the program reaches it
// through FindWindow<CLightningView>().

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/TextLayout.h"
#include "platform/audio/Ail.h"
#include "parchments/TownStatusIcon.h"
#include "platform/rdxcore/RdxApi.h"
#include "townview/SiegeView.h"
#include "townview/BattleControl.h"
#include "townview/BattleSpriteSet.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObjectTable.h"
#include "townview/ObjectFile.h"
#include "townview/RenderBuffer.h"
#include "world/TileGeometry.h"
#include "world/TownMapFile.h"
#include "townview/TownViewListener.h"
#include "townview/WaterRipple.h"
#include "ui/WindowRegistry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CLightningView;
class CGameState;
class CStdObj;
class CWorld;
class CKontor;
class CScreen;
class CTown;

// A tile of the map (or, where said, relative to the view's top-left tile).
struct IsoTile {
    int32_t col = 0, row = 0;
    friend bool operator==(const IsoTile&, const IsoTile&) = default;
};

// A map cell: u16 object or figure index (0 = none), u8 strip part (255 =
// covered by an object without a strip of its own), u8 cover or owner byte.
inline constexpr uint16_t CellIndex(uint32_t cell) { return uint16_t(cell & 0xFFFF); }
inline constexpr uint8_t CellPart(uint32_t cell) { return uint8_t(cell >> 16); }
inline constexpr uint8_t CellCover(uint32_t cell) { return uint8_t(cell >> 24); }
inline constexpr uint32_t MakeCell(uint16_t index, uint8_t part, uint8_t cover) {
    return uint32_t(index) | uint32_t(part) << 16 | uint32_t(cover) << 24;
}
inline constexpr uint8_t kPartCovered = 255;

// The map layers: ground tiles, objects, figure chains and owners.
inline constexpr int kLayerGround = 0;
inline constexpr int kLayerObjects = 1;
inline constexpr int kLayerCreatures = 2;
inline constexpr int kLayerCount = 3;

// Objects of this type (the animated scenery) are never picked.
inline constexpr int32_t kUnpickableObjectType = 20;

// What picking reads of a static object on the map, for the strip that
// stands on one tile. The object table answers it for an object index.
struct MapObjectPick {
    int32_t type = 0;
    int32_t texture = 0;
    FrameRect strip{};
    int32_t footprintLeft = 0;
    // 0 standing; otherwise being built or burning.
    int32_t buildStatus = 0;
    // Read only with a build status: the object's anchor tile (map), the
    // height of what stands of it, and the building-site frame over it
    // (siteTexture 0 = none).
    IsoTile anchor{};
    int32_t visibleHeight = 0;
    int32_t siteTexture = 0;
    FrameRect siteFrame{};
    int32_t siteOffsetX = 0, siteOffsetY = 0;
};

class IMapObjects {
public:
    virtual ~IMapObjects() = default;
    // The pick data of object `index` for its strip `part`; false when the
    // table holds no such object.
    virtual bool GetPickInfo(uint16_t index, uint8_t part, MapObjectPick& out) const = 0;
};

// The view's creature table: a figure that reports it is finished is handed
// to the view, which decides what follows.
class CViewCreatureArray : public CCreatureArray {
public:
    explicit CViewCreatureArray(CLightningView& view) : m_view(view) {}
    void RemoveFinished(uint16_t index) override;
    CLightningView* GetView() const override { return &m_view; }

private:
    CLightningView& m_view;
};

// One channel of the view's noises: a source point in world pixels, the
// squared distance it was reserved at, its voice (none while only reserved),
// when it may end, and the building type or sample group it plays.
struct ViewSoundSlot {
    int32_t x = 0, y = 0;
    uint32_t distance = 0;
    HSAMPLE sample = nullptr;
    uint32_t endTime = 0;
    uint16_t sound = 0;
    uint8_t inUse = 0;
};

// Slots 0-3 sound buildings, 4-13 one-shot noises at a point, 14-16 the
// harbour's ships.
inline constexpr int kBuildingSoundSlots = 4;
inline constexpr int kFirstPointSoundSlot = 4;
inline constexpr int kFirstShipSoundSlot = 14;
inline constexpr int kSoundSlotCount = 17;
inline constexpr int kUniqueSoundSlots = 4;
// Groups that may sound only once at a time.
inline constexpr int kFirstUniqueSoundGroup = 60060;
inline constexpr int kLastUniqueSoundGroup = 60999;

// The hour and minute of the computer's local time.
struct LocalClockTime {
    int hour = 0, minute = 0;
};
using LocalClock = std::function<LocalClockTime()>;

// The script the view reads its settings and its detect bitmap's picture from.
inline constexpr const char* kIsoScriptFile = "./scripts/iso.ini";

// A strip or a figure chain reaching up into the view from below it, drawn
// after the rows of the view in the order of its screen y.
struct DeferredDraw {
    int32_t x = 0, y = 0;
    // The layer cell (row * map width + column); -1 for none.
    int32_t cell = -1;
    uint16_t object = 0, creature = 0;
    uint8_t part = kPartCovered, creaturePart = 0;
};

// A glint on the water: where it is in world pixels, when it next changes,
// and its frame (kSparkleFree while it waits for a place on the water).
struct WaterSparkle {
    int32_t x = 0, y = 0;
    uint32_t nextTime = 0;
    uint8_t frame = 0;
};
inline constexpr int kSparkleCount = 20;
inline constexpr uint8_t kSparkleFree = 255;
// Milliseconds between two frames of a glint, and between two tries of a
// waiting one.
inline constexpr uint32_t kSparkleStep = 100;

// The place codes of the view beyond the towns.
inline constexpr int32_t kBattleHarbourFlag = 0x80;
inline constexpr int32_t kOpenSeaPlace = 255;
inline constexpr int32_t kFirstPirateNestPlace = 250;

class CLightningView : public CDrawable {
public:
    CLightningView();
    explicit CLightningView(const char* className);
    ~CLightningView() override;
    CLightningView(const CLightningView&) = delete;
    CLightningView& operator=(const CLightningView&) = delete;

    // --- The drawable's operations ------------------------------------------
    std::string GetClassName() const override { return "CLightningView"; }
    bool Load(std::string file, int section) override { return LoadSettings(file, uint32_t(section)); }
    void HandleMouseEvent(Point3 point, int event) override { OnMouse(point, event); }
    int OnKeyDown(int key, int repeat, int flags) override;
    bool SetSize(int width, int height, int depth) override;
    using CDrawable::SetSize;
    void Draw(RenderTarget frame) override { Draw(frame, Point3{}); }
    void Draw(RenderTarget frame, Point3 origin) override;
    // The whole view once a frame; never a partial update rectangle, since
    // the view keeps its own dirty rectangles.
    void AddClipRect(Point3 origin) override { AddWholeAreaClipRect(origin); }
    void Update() override;

    // --- Life cycle -----------------------------------------------------------
    // Returns every member to its initial state; may run any number of times.
    void Reset();
    // Marks the view's screen rectangle for redraw.
    void InvalidateView();
    // Reads the settings section; true when every text key gave a non-empty
    // text and every number the grid, sounds and weather divide by is usable.
    bool LoadSettings(const std::string& file, uint32_t section);
    // The game's one set-up of the view: settings, detect bitmap, clipper,
    // render buffer.
    bool LoadIsoData();
    // Locks an 8-bit detect bitmap for the grid; refused (with a message)
    // when it is smaller than the tile shape needs.
    bool SetDetectBitmap(int texture);

    // --- Showing a place ----------------------------------------------------------
    // A town and its harbour. The first call for a local player unloads what
    // another player saw; the town already shown is only recentred unless
    // `force` reloads it; `townMode` false prepares the town behind the chart.
    void ShowTown(uint16_t town, bool force, bool startMusic, bool townMode, bool centre);
    // The harbour of a town (or a pirate nest, place >= town count) under attack.
    void ShowBattleHarbour(uint16_t place);
    // The open sea of a battle at least *width x *height world pixels and at
    // least the view; the size made comes back, whole tiles and row pairs.
    void ShowSeaArea(uint32_t* width, uint32_t* height);
    // The ship menu lists the local player's ships of the shown battle.
    void ShowBattleShipsInMenu();
    // The shown battle's ships, balls, effects and waves, as the battle
    // places them; drawn over the battle's sea, emptied when the view
    // leaves it. Smoke rises only while the view draws its details.
    CBattleSpriteSet& BattleSprites() { return m_BattleSprites; }
    // The local person's steering of the shown battle: its selection,
    // course arrows, keys and waves, his orders sent as commands.
    CBattleControl& BattleControl() { return m_BattleControl; }
    bool BattleSmokeShown() const { return m_DrawDetails != 0; }
    // One wave of the shown battle in a drawing pass, where the view shows it.
    void DrawBattleWave(uint32_t wave, int pass) const {
        m_BattleSprites.DrawWave(wave, pass, m_ScrollX, m_ScrollY, GetX(), GetY());
    }
    bool SetVisible(bool show) override;
    // Sounds, icons and menus of the shown place are shut.
    void LeavePlace();
    // The local player the view was last set up for (0xFF before any).
    uint32_t GetPlayer() const { return m_Player; }
    // The tile a town's view is centred on: its map file's start tile.
    IsoTile GetCentreTile() const { return m_CentreTile; }

    // --- Drawing passes -------------------------------------------------------------
    // Layer 0 into the render buffer where it is dirty, then the ground shading.
    void DrawGround();
    // Layer 1 with the figures standing on it, then what reaches up from below.
    void DrawObjects();
    void DrawDeferred();
    void DrawSiteOverlay();
    void DrawShadows();
    // Every object visible or reaching into the view takes its animation step.
    void AnimateVisibleObjects();
    void UpdateSparkles();
    void DrawSparkles();
    void ClearSparkles();
    const WaterSparkle& GetSparkle(int i) const { return m_Sparkles[i]; }
    // The free-building-site overlay, one byte per map cell (empty = off).
    void SetSiteOverlay(std::vector<uint8_t> sites) { m_SiteOverlay = std::move(sites); }

    // --- Map ------------------------------------------------------------------
    // Makes three empty layers of width x height cells.
    bool AllocateLayers(uint32_t width, uint32_t height);
    // Leaves the shown place: frees the layers, figures, run-time objects,
    // spawn points and paths; returns the place code it showed.
    int32_t UnloadTown();
    // An open sea of random water tiles (place 255).
    void CreateSeaMap(uint32_t width, uint32_t height);
    // A map of one ground tile; the place code stays.
    void CreateEmptyMap(uint32_t width, uint32_t height);
    void FreePaths();
    // Puts an object of the table on the grid with its anchor (front tile)
    // at (col, row), first clearing what its footprint covers.
    void PutObject(uint32_t col, uint32_t row, uint16_t index);
    // Writes an object's footprint into a layer: the strips along its two
    // front edges, part 255 inside, and the covers above tall strips.
    void SetObjectAt(uint32_t col, uint32_t row, uint16_t index, uint32_t layer, bool keepBuffer);
    // Overwrites an object's footprint with `fill`, lowers the covers its
    // strips raised, and removes the object from the table (a template stays).
    void RemoveObject(uint32_t col, uint32_t row, uint16_t index, uint32_t layer, uint16_t fill);
    // Empties a footprint-shaped area; objects larger than a tile that reach
    // into it go completely, their cells taking `fillOthers`.
    void ClearFootprintArea(uint32_t col, uint32_t row, uint16_t left, uint16_t right, uint32_t layer, uint16_t fill,
                            uint16_t fillOthers);
    // Forwards a building's progress or fire to the object on a town-grid cell.
    void SendToObjectAt(int32_t gridCol, int32_t gridRow, int32_t value, int32_t total, int32_t flag);
    // The loaded object of a type whose variant matches `key`, at or above
    // index `lowest`; 0 when none (water: a random one).
    uint16_t FindObjectOfType(int32_t type, uint32_t key, uint16_t lowest);
    // Gives every street piece (and plaza cell) of the box the piece of its
    // neighbour mask: bit 1, 2, 4, 8 set where the neighbour up-right,
    // down-right, down-left, up-left is no street, plaza, bridge or quay way.
    void UpdateStreetJoins(uint32_t firstCol, uint32_t firstRow, uint32_t lastCol, uint32_t lastRow);
    // The anchor tile of the object whose footprint covers a cell.
    bool GetAnchorTile(uint32_t col, uint32_t row, uint32_t layer, IsoTile& anchor);

    // --- Place files -----------------------------------------------------------
    // The place code the next LoadTown loads; showing a place sets it first.
    void SetPlace(int32_t place) { m_Town = place; }
    // Loads the map, spawn points and paths of the place in m_Town; a place
    // without a readable town file shows an empty map. Always true.
    bool LoadTown();
    // Reads town file `number`; false when it is missing or refused (a
    // refused file says why). Maps numbered above 192 get no grid offset.
    bool ReadTownFile(uint32_t number, TownMapData& out);
    // The grid offset of a town's battle-harbour cut (number | 0x80), for the
    // battles; (0, 0) when the file is missing, refused or stores none.
    void ReadTownFileHeader(uint32_t number, int32_t& gridCol, int32_t& gridRow);
    // Releases the ground texture and loads the one of the place and winter level.
    void LoadGroundTexture();
    // Winter levels 0..6 (2..5 show snow); 0 while the weather option is off.
    void SetWinterLevel(int32_t level);
    // The options' weather setting as the view follows it.
    void SetWeatherEnabled(bool on) { m_WeatherEnabled = on ? 1 : 0; }
    // The file number of a place: 255 the sea; a town's map number, with the
    // battle-harbour bit kept; otherwise the pirate nest's map.
    uint32_t GetTownMapNumber(int32_t place) const;
    static uint32_t TownMapNumber(const CWorld* world, int32_t place);
    // The world the view reads town map numbers and the tick from.
    void SetWorld(const CWorld* world) { m_World = world; }
    // The world of the game shown, or none.
    const CWorld* GetWorld() const { return World(); }
    uint32_t* CellAt(int layer, int32_t col, int32_t row);
    bool HasMap() const { return !m_Layers[0].empty(); }

    // --- Grid -------------------------------------------------------------------
    // One step towards a neighbour; true when the new tile is on the map.
    bool StepTile(uint32_t* col, uint32_t* row, uint8_t dir) const;
    bool StepTile(IsoTile& tile, uint8_t dir) const;
    void TileToPixel(const IsoTile* tile, int32_t* x, int32_t* y) const;
    // The tile under a world pixel, clamped to the map; true when the pixel
    // and the tile lie on it.
    bool PixelToTile(int32_t x, int32_t y, IsoTile* out) const;
    // The screen place of the anchor of a tile relative to the view's top-left tile.
    void TileToScreen(const IsoTile* rel, int32_t out[2]) const;
    // The tile under a screen point, relative to the view's top-left tile.
    bool ScreenToRelTile(int32_t x, int32_t y, IsoTile* rel) const;

    // --- Picking and the mouse ---------------------------------------------------
    static bool IsOpaquePixel(int texture, uint32_t u, uint32_t v);
    bool PickCreature(int32_t x, int32_t y, IsoTile* outTile, uint16_t* outIndex) const;
    bool PickObject(int32_t x, int32_t y, IsoTile* outTile) const;
    void ClickAt(Point3 point, int type);
    void OnMouse(Point3 point, int type);
    void SetMapObjects(const IMapObjects* objects) { m_MapObjects = objects; }

    // --- Position and redraw -------------------------------------------------------
    bool ScrollTo(int32_t col, int32_t row);
    void CenterOnTile(int32_t col, int32_t row);
    int32_t GetVisibleRows() const;
    int32_t GetVisibleColumns() const;
    void RedrawAll(bool rebuild);
    // Marks the part of a screen rectangle inside the view for redraw (the
    // view keeps no update rectangle of its own).
    void InvalidateRect(const Rect& rect) override { InvalidateScreenRect(rect); }
    // The same; false when no part of the rectangle lies inside the view.
    bool InvalidateScreenRect(const Rect& rect);
    // The same, and the render buffer renders that part again.
    bool InvalidateRenderRect(const Rect& rect);

    // What a finished figure's removal means for the view.
    void OnCreatureRemoved(uint16_t index);
    // The besieging army of the shown town as the view shows it; null while
    // the town has none.
    CSiegeView* GetSiegeView() const { return m_SiegeView.get(); }

    // --- The town's people and the ambient life (LightningViewUpdate.cpp) ----------
    // Citizen class slots: 0 beggars, 1 poor, 2 well-off, 3 rich.
    static constexpr int kCitizenClasses = 4;
    // The three runs of a class's figures, one after the other.
    enum class CitizenRun : uint8_t { Walking, Arriving, Leaving };
    static constexpr int kBirdCount = 20, kForestAnimalCount = 20, kTownAnimalCount = 10, kWeatherSlots = 50;
    // What only the citizen figures know, reached through their class's
    // entries (none set: nobody replans, enters a road or grows old).
    struct CitizenCalls {
        // Puts a walker on entry road `road` from where it stands.
        bool (*enterPath)(CCreature& citizen, uint32_t road) = nullptr;
        // The walker picks its next path point anew.
        void (*replan)(CCreature& citizen) = nullptr;
        // The figure's age counter; the oldest walker out of sight leaves.
        uint32_t (*age)(const CCreature& citizen) = nullptr;
        // A citizen put on a road by the pre-fill: its point (whole world
        // pixels), facing, speed split into x and y, road and points done.
        struct RoadStart {
            int32_t x = 0, y = 0;
            uint8_t direction = 0;
            int32_t speedX = 0, speedY = 0;
            uint32_t road = 0, pointsDone = 0, pointsLeft = 0;
        };
        void (*placeOnRoad)(CCreature& citizen, const RoadStart& start) = nullptr;
        // The values a bird or forest animal hands to the one that
        // replaces it: the bird's two 16-bit values packed (second << 16 |
        // first), the animal's kind.
        uint32_t (*returnValue)(const CCreature& figure) = nullptr;
        // The road (0..2) a citizen walks in or out by, and so the gateway
        // he passes; -1 while he walks the streets.
        int (*gatewayOf)(const CCreature& citizen) = nullptr;
    };
    static void SetCitizenCalls(const CitizenCalls& calls);
    // A one-shot animation fades in or out (rate in alpha per second) after
    // a delay; reached through its class's entry (none set: it shows at once).
    using FadeCall = void (*)(CCreature& oneShot, uint32_t delayMs, int32_t rate);
    static void SetOneShotFade(FadeCall call);
    // Whether a citizen of the four kinds' lists is on his way through
    // gateway `group` (0..2): walking the road of that number in or out.
    bool IsGatewayQueued(uint8_t group) const;
    static CitizenCalls GetCitizenCalls();
    // An arriving citizen has reached the streets: he joins the walkers.
    void CitizenArrived(CCreature& citizen);
    // Removes the entry at a position of a class's runs, keeping the three
    // runs one after the other.
    void RemoveCitizen(int slot, uint32_t position);
    // The siege begins: arriving citizens walk from now on, and every
    // walker picks its next point anew.
    void ReplanCitizens();
    // The children the town wants now.
    uint32_t GetChildCount() const;
    // A random map point out of sight, else the centre of the map quarter
    // opposite the view; (0, 0) while no map is shown.
    void RandomPointOutsideView(int32_t marginX, int32_t marginY, int32_t* x, int32_t* y);
    // When a town is shown: its citizens, children, soldiers and rats; its
    // juggler, criers and the official's first walk.
    void PopulateTown();
    void SpawnEntertainers();
    // Birds over the map, animals in and round the town; all of them gone.
    void SpawnBirds();
    void SpawnAnimals();
    void RemoveAmbientCreatures();
    // Starts up to n weather particles in a world rectangle; gives how many fall.
    int32_t SpawnWeatherParticles(const Rect* worldRect, int32_t n);
    // A particle started in a strip along the top or a side of the visible
    // area is moved so that its picture lies inside along that edge.
    void KeepInsideEdge(CCreature& particle, const Rect& worldRect);
    uint32_t GetRunLength(int slot, CitizenRun run) const;
    CCreature* GetCitizen(int slot, uint32_t position) const;
    const std::vector<CCreature*>& GetChildren() const { return m_Children; }
    uint32_t GetRatCount() const { return m_RatCount; }
    uint32_t GetFishCount() const { return m_FishCount; }
    uint32_t GetWeatherActive() const { return m_WeatherActive; }
    uint32_t GetNextOfficialTime() const { return m_NextOfficialTime; }
    // The official's walk ended: the next one is due a minute later.
    void SetNextOfficialTime(uint32_t time) { m_NextOfficialTime = time; }
    CCreature* GetBird(int i) const { return m_Birds[size_t(i)]; }
    CCreature* GetForestAnimal(int i) const { return m_ForestAnimals[size_t(i)]; }
    CCreature* GetTownAnimal(int i) const { return m_TownAnimals[size_t(i)]; }
    CCreature* GetWeatherParticle(int i) const { return m_Weather[size_t(i)]; }
    uint32_t GetNextWaveTime() const { return m_NextWaveTime; }
    // The shown place's spawn points and paths, as its files gave them.
    void SetPlaceLists(SpawnLists spawns, PathLists paths);

    // --- Frame, scrolling and detail -------------------------------------------------
    // One step of the view (0 up, 64 right, 128 down, 192 left).
    void ScrollStep(uint8_t dir);
    // Enters (index not 0) or leaves the building placement preview.
    void SetHighlightObject(uint16_t index);
    // Moves the picture on the screen with the scroll instead of redrawing it.
    void ApplyScroll();
    using CDrawable::GetToolTipID;
    using CDrawable::GetToolTipText;
    int GetToolTipID() const override;
    std::string GetToolTipText() override;
    // Ships, cannon balls and splashes stir the water at a world point.
    void DisturbWaterAt(uint16_t x, uint16_t y);
    // A row of seven detail bytes of the options' detail level.
    void SetViewParams(const uint8_t params[7]);
    // The rows of detail bytes by detail level 0..3.
    static const uint8_t kDetailRows[4][7];
    void ToggleFogMode();
    void ResetWeatherTint();
    // The options' weather setting (0..3) and the game's milliseconds per tick.
    void SetWeatherOption(uint8_t weather) { m_WeatherOption = weather; }
    uint8_t GetWeatherOption() const { return m_WeatherOption; }
    void SetMillisecondsPerTick(uint32_t ms) { m_MsPerTick = ms; }
    uint32_t GetMillisecondsPerTick() const { return m_MsPerTick; }
    void UpdateFlagColour();
    // The fog strip's alpha as the town's lights read it: 0 while the
    // weather leaves the town bright.
    uint8_t GetLightsFogAlpha() const;
    // The weather's colour steps, per channel (index 0 blue … 3 alpha): +size
    // or -size towards the target, 0 where it is reached; gives how many
    // steps the farthest channel needs.
    static uint32_t ColourStepCount(uint32_t current, uint32_t target, uint8_t size, int8_t steps[4]);
    // The steps that bring every channel to its target in `count` steps
    // (none for 0 steps).
    static void ColourStepVector(uint32_t current, uint32_t target, uint32_t count, int8_t steps[4]);
    // The weather as the view shows it: 0 clear, 1 plague, 2 rain or snow, 3 fog.
    uint8_t GetWeatherState() const { return m_WeatherState; }
    uint32_t GetTint() const { return m_Tint; }
    uint32_t GetTintTarget() const { return m_TintTarget; }
    uint32_t GetTintDrawn() const { return m_TintDrawn; }
    uint32_t GetFogStripColour() const { return m_FogStripColour; }
    uint32_t GetCloudColour() const { return m_CloudColour; }
    // The part of the view still to be drawn again in the tint of this step.
    const Rect& GetTintRect() const { return m_TintRect; }
    size_t GetFogCloudCount() const;
    // The resource number of the fog picture in use (0: none).
    int32_t GetFogTexture() const { return m_FogTexID; }
    // The shown town asks for its special music: its view byte and the
    // view's weather both carry the option bit.
    bool HasTownFlagAndOption() const;
    // How many weather particles fall, at most 50 (the weather sets it when
    // it changes); `now` also takes the ones beyond the count out at once.
    void SetWeatherCount(uint32_t count, bool now);
    uint32_t GetWeatherCount() const { return m_WeatherCount; }
    // The running game the view reads its towns and merchants from.
    void SetGameState(const CGameState* state) { m_State = state; }
    const CGameState* GetGameState() const { return m_State; }
    // The merchant who plays at this screen.
    uint32_t GetLocalPlayer() const { return LocalPlayer(); }
    // Figures painted over the whole scene.
    void AddLateDrawCreature(CCreature* creature);
    // The position it had; the count when it was not listed.
    size_t RemoveLateDrawCreature(CCreature* creature);
    void DrawLateCreatures();
    const std::vector<CCreature*>& GetLateCreatures() const { return m_LateCreatures; }
    // The picture of the building standing at the cell of the shown town,
    // as the view draws it, centred on x with its top at y (the guild's
    // auction room shows the house on offer).
    void DrawBuildingPicture(uint8_t row, uint8_t col, int x, int y);

    // --- Guard lists -----------------------------------------------------------------
    // The shown town's soldier figures by kind: 0 swordsmen, 1 archers,
    // 2 crossbowmen, 3 musketeers (figure types 8 to 11). The view only lists
    // them; the creature table owns them.
    static constexpr int kGuardKinds = 4;
    static constexpr int kGuardListSize = 255;
    static constexpr int kFirstGuardType = 8;
    // Lists a figure under its kind; false for an unknown kind or a full list.
    bool AddGuardFigure(CCreature* figure, int kind);
    // A soldier leaves: the last figure of its kind takes its place.
    void OnSiegeCreatureRemoved(CCreature* figure, int kind);
    // Every list empty, the figures untouched.
    void ForgetViewCreatures();
    uint16_t GetGuardCount(int kind) const;
    uint16_t GetGuardTotal() const { return m_GuardTotal; }
    CCreature* GetGuardFigure(int kind, int i) const;
    // A free tile for a new figure: on the streets or off them, only out of
    // the player's sight (hidden), and not on grass (strict). Random tiles
    // first, then the spawn points of the kind.
    bool FindRandomPosition(IsoTile* out, bool street, bool hidden, bool strict);
    // The archers, crossbowmen and musketeers on the current wall ring
    // follow the town's numbers; hidden: only out of the player's sight.
    void BalanceGuards(bool hidden);
    // More than 50 pixels outside the view, where figures come and go unseen.
    bool IsOutOfSight(int32_t x, int32_t y) const;
    // The town's grid marks the tile as street (false outside the grid).
    bool IsStreetTile(const IsoTile& tile) const;

    // --- Shortcuts -------------------------------------------------------------------
    // Tab in a harbour: the player's next (or previous) ship lying there is
    // selected and the view turns to it. Nothing while a parchment is open.
    void SelectNextShip(bool backwards);
    // Tab over the office menu: the view shows the town of the player's
    // next (or previous) office, its menu kept open.
    void GotoNextOffice(bool backwards);

    // --- Warning signs over short workshops -------------------------------------------
    // What the sign class does for the view: a sign takes a new level,
    // every sign steps, those that have ended leaving the table, and every
    // sign draws itself. Unset, no sign is touched or drawn.
    struct WarningSignSteps {
        void (*touch)(CCreature& sign, uint8_t level) = nullptr;
        void (*updateAll)(CLightningView& view) = nullptr;
        void (*drawAll)(const CLightningView& view) = nullptr;
    };
    static void SetWarningSignSteps(const WarningSignSteps& steps);
    static const WarningSignSteps& GetWarningSignSteps();
    // Signs over the player's buildings whose businesses lack raw materials.
    void UpdateWorkshopWarnings();
    // A sign over the building at a map tile with a level 0..255; a sign
    // standing there already only takes the level.
    void AddWorkshopWarning(int32_t col, int32_t row, uint8_t level);

    // --- Sounds ----------------------------------------------------------------------
    void GetPanVolume(int32_t x, int32_t y, int32_t* pan, int32_t* volume) const;
    void RequestBuildingSound(int32_t x, int32_t y, uint16_t type);
    void StartBuildingSounds();
    void UpdateSounds();
    bool PlaySoundAt(int32_t x, int32_t y, uint16_t group);
    bool PlayUniqueSound(uint16_t group);
    void PlayShipSound(int32_t x, int32_t y, uint16_t sound);
    void ClearSoundSlots();
    // Where the church bells read the hour (the computer's local time unless
    // a test puts its own clock here).
    void SetLocalClock(LocalClock clock) { m_LocalClock = std::move(clock); }
    const ViewSoundSlot& GetSoundSlot(int i) const { return m_SoundSlots[i]; }
    const ViewSoundSlot& GetUniqueSound(int i) const { return m_UniqueSounds[i]; }
    int8_t GetChurchStrokes() const { return m_ChurchStrokes; }
    HSAMPLE GetChurchSample() const { return m_ChurchSample; }

    // --- Read access -------------------------------------------------------------
    int32_t GetTown() const { return m_Town; }
    // The place shown (a town, a town's harbour under attack + 128, a pirate
    // nest 250..254, the open sea 255, -1 none); showing a place sets it.
    void SetTown(int32_t place) { m_Town = place; }
    int32_t GetMapWidth() const { return m_MapWidth; }
    int32_t GetMapHeight() const { return m_MapHeight; }
    int32_t GetMapPixelWidth() const { return m_MapPixelWidth; }
    int32_t GetMapPixelHeight() const { return m_MapPixelHeight; }
    int32_t GetTopRow() const { return m_TopRow; }
    int32_t GetLeftCol() const { return m_LeftCol; }
    int32_t GetScrollX() const { return m_ScrollX; }
    int32_t GetScrollY() const { return m_ScrollY; }
    int32_t GetDrawnTopRow() const { return m_DrawnTopRow; }
    int32_t GetDrawnLeftCol() const { return m_DrawnLeftCol; }
    bool GetKeepScrollBuffer() const { return m_KeepScrollBuffer != 0; }
    uint8_t GetDragState() const { return m_DragState; }
    const Rect& GetDragRect() const { return m_DragRect; }
    const TileShape& GetTileShape() const { return m_Shape; }
    bool IsGridUsable() const { return m_GridUsable; }
    CRenderBuffer* GetRenderBuffer() const { return m_RenderBuffer.get(); }
    CCreatureArray& GetCreatures() { return m_Creatures; }
    CIsoObjectTable& GetObjects() { return m_Objects; }
    const SpawnLists& GetSpawnPoints() const { return m_SpawnPoints; }
    // The spawn points and grid origin as a town's files give them (tests
    // that build a town without its files set them).
    void SetSpawnPoints(SpawnLists points) { m_SpawnPoints = std::move(points); }
    void SetGridOrigin(int32_t col, int32_t row) {
        m_GridOriginX = col;
        m_GridOriginY = row;
    }
    const PathLists& GetPaths() const { return m_Paths; }
    // The place's paths as a path file gives them, every fisher route free.
    void SetPaths(PathLists paths) {
        m_Paths = std::move(paths);
        m_PathFree.assign(m_Paths[kPathFisherRoutes].size(), 1);
    }
    const std::vector<uint8_t>& GetPathFree() const { return m_PathFree; }
    // A fisher route taken by a boat (or given up); a route the place lacks is ignored.
    void SetPathFree(size_t path, bool free) {
        if (path < m_PathFree.size()) m_PathFree[path] = free ? 1 : 0;
    }
    int32_t GetGridOriginX() const { return m_GridOriginX; }
    int32_t GetGridOriginY() const { return m_GridOriginY; }
    int32_t GetWinterLevel() const { return m_WinterLevel; }
    // The weather state GetWeatherState gives when the town is clear.
    static constexpr uint8_t kClearWeather = 0;
    // The kinds of the game screen's music the view starts.
    static constexpr uint8_t kTownMusicGroup = 0;
    static constexpr uint8_t kOtherPlaceMusic = 2;
    int32_t GetGroundTexture() const { return m_GroundTex; }
    const std::string& GetTownPath() const { return m_TownPath; }
    const std::string& GetTilePath() const { return m_TilePath; }
    int32_t GetScrollDelay() const { return m_ScrollDelay; }
    int32_t GetMaxCreatureStripHeight() const { return m_MaxCreatureStripHeight; }
    int32_t GetScrollDeltaX() const { return m_ScrollDeltaX; }
    int32_t GetScrollDeltaY() const { return m_ScrollDeltaY; }
    uint32_t GetFlagColour() const { return m_FlagColour; }
    // The wind the flags wave in: a direction byte and a strength 0..20.
    // A shown battle sets it every frame; the harbour keeps the last one.
    uint8_t GetWindDir() const { return m_WindDir; }
    uint8_t GetWindStrength() const { return m_WindStrength; }
    void SetWind(uint8_t direction, uint8_t strength) {
        m_WindDir = direction;
        m_WindStrength = strength;
    }
    uint8_t GetTownFlag() const { return m_TownFlag; }
    bool GetFogMode() const { return m_FogMode != 0; }
    bool GetWaterEnabled() const { return m_WaterEnabled != 0; }
    bool GetAmbientEnabled() const { return m_AmbientEnabled != 0; }
    // Whether debris picks among all its looks (off: every splinter the first).
    bool GetSplinterVariety() const { return m_SplinterVariety != 0; }
    void SetSplinterVariety(bool on) { m_SplinterVariety = on ? 1 : 0; }
    bool GetUseScrollBuffer() const { return m_UseScrollBuffer != 0; }
    bool GetAnimateObjects() const { return m_AnimateObjects != 0; }
    bool GetDrawDetails() const { return m_DrawDetails != 0; }
    bool GetWallCrossFade() const { return m_WallCrossFade != 0; }
    bool GetSitesMode() const { return m_SitesMode != 0; }
    bool GetTownMapDirty() const { return m_TownMapDirty != 0; }
    bool HasGroundTexture() const { return m_GroundTex != 0; }
    uint32_t GetSiteColour() const { return m_SiteColor; }
    uint16_t GetPlacementObject() const { return m_PlacementObject; }
    // Whether the building waiting to be placed, standing on the grid cell,
    // covers nothing the view shows but open ground and scenery: placing
    // it wipes whatever stands in its footprint off the view.
    bool FootprintOnOpenGround(int32_t gridRow, int32_t gridCol);
    uint32_t GetWaterTime() const { return m_WaterTime; }
    uint32_t GetWaterStep() const { return m_WaterStep; }
    uint32_t GetWaterStepsTaken() const { return m_WaterStepsTaken; }
    const CWaterRipple& GetWater() const { return m_Water; }

    // --- The shown town's trouble icons (LightningViewStatusIcons.cpp) ---------------
    // Icon k shows while bit kStatusIconBits[k] of the shown town's
    // situation word is set.
    static constexpr int kStatusIconCount = 8;
    static constexpr std::array<int32_t, kStatusIconCount> kStatusIconBits = {0x800,  0x8000,    0x8,   0x10,
                                                                              0x1000, 0x4000000, 0x400, 0x200};
    // Icon k, or null before the view made its icons.
    const CTownStatusIcon* GetStatusIcon(int k) const;

    // --- Templates and the data path (LightningView.cpp, LightningViewLoad.cpp) ---
    // Where the streets of a neighbour group start in the street type's
    // list (group 16: the number of streets).
    uint8_t GetStreetGroupStart(int group) const { return group >= 0 && group <= 16 ? m_StreetGroupStart[group] : 0; }

    // The most figures one tile's chain is followed through.
    static constexpr int kMaxChainWalk = 4096;

    // --- Objects of the simulation, clicks and building placement -------------------
    // The town grid's (row, column) of a cell are (gridCol, gridRow) here:
    // map column = gridCol + grid origin x, map row = gridRow + grid origin
    // y, since the grid's columns stagger as the view's rows do.
    // An object of `type` chosen by `key` on a grid cell, the cells of its
    // footprint owned by `owner`; false off the map or when the data has none.
    bool PlaceObject(int32_t gridCol, int32_t gridRow, int32_t type, uint32_t key, uint8_t owner);
    // Whether the view shows town `town` or its harbour under attack (the
    // place's low seven bits; pirate nests and the sea are no town).
    bool ShowsTown(int32_t town) const {
        return HasMap() && m_Town >= 0 && m_Town < kFirstPirateNestPlace && (m_Town & 0x7F) == town;
    }
    // A founded office while its town is shown: the player's own with its
    // flag raised, a rival's at the rivals' place.
    void ShowFoundedKontor(const CGameState& state, const CKontor& kontor);
    // A land wagon's carriage for wagon event `event` on the town's roads.
    void AddWagonCarriage(uint16_t event);
    // Takes a building off a grid cell with dust and the collapse noise; one
    // both going up and burning stays standing.
    void RemoveObjectAt(int32_t gridCol, int32_t gridRow);
    // The sea-battle maps' reefs and rocks of a footprint size.
    void AddReefAt(uint32_t col, uint32_t row, uint16_t left, uint16_t right);
    void AddRockAt(uint32_t col, uint32_t row, uint16_t left, uint16_t right);
    // Whether a walking figure may step on a tile (mode 255: not on grass);
    // figures with the walker's own id do not block.
    bool IsTilePassable(const IsoTile& tile, uint8_t mode, uint16_t figureId);
    void LinkCreatureToTile(uint32_t col, uint32_t row, uint16_t creature, uint8_t part);
    void UnlinkCreatureFromTile(uint32_t col, uint32_t row, uint16_t creature, uint8_t part);
    // Makes (unless given) and starts a figure at 16.16 world pixels, in
    // `slot` or the first free one; null when none could be made.
    CCreature* AddCreature(int32_t x, int32_t y, int type, uint32_t second, uint32_t first, uint16_t slot,
                           CCreature* creature);
    // A fisher boat (figure type 24) at the world point (x, y), heading up
    // and right, when a free fisher route starts near it; none otherwise.
    CCreature* SpawnFisherBoat(int32_t x, int32_t y);
    static constexpr int kFisherBoatFigure = 24;
    static constexpr int64_t kFisherRouteReach2 = 92251;
    // Writes the owner into layer 2 over the footprint of an object placed
    // at (col, row); false when the walk left the map.
    bool SetTileOwner(uint32_t col, uint32_t row, uint16_t index, uint8_t owner);
    // The street pieces placed since the streets were last joined (grid).
    const uint32_t* GetPendingStreetMin() const { return m_PendingTileA; }
    const int32_t* GetPendingStreetMax() const { return m_PendingTileB; }

    // A figure's words in a bubble over it for a few seconds.
    struct SpeechBubble {
        CTextLayout layout;
        int32_t x = 0, y = 0, width = 0, height = 0;
        int32_t figureX = 0, figureY = 0;
        uint32_t start = 0;
        uint16_t creature = 0;
    };
    static constexpr int kSpeechBubbles = 4;
    static constexpr uint32_t kSpeechMs = 3500;
    static constexpr int kSpeechWidth = 160;
    // The tail's length below the box, and the box's paper and ink.
    static constexpr int kSpeechTail = 6;
    static constexpr uint32_t kSpeechPaper = 0xF0EAD9B0;
    static constexpr uint32_t kSpeechInk = 0xFF4A3220;
    void ShowSpeech(std::string_view text, uint16_t creature);
    // What a clicked citizen of class 0 poor, 1 well-off or 2 rich says:
    // the town's troubles or his class's opinion of the player; empty where
    // the town is not talking. Draws from the screens' generator.
    std::string CitizenText(uint8_t citizenClass) const;
    std::string CitizenOpinion(uint8_t citizenClass) const;
    // What a clicked guard reports on the town's defences.
    std::string GuardReport() const;
    void SayCitizenText(uint8_t citizenClass, uint16_t figure);
    void SayGuardReport(uint16_t figure);
    // Every frame: old bubbles end, the others follow their figures.
    void UpdateSpeech();
    const SpeechBubble& GetSpeechBubble(int i) const { return m_SpeechBubbles[i]; }
    // What a left click on a town's object of a type opens.
    enum class ClickWindow : uint8_t {
        None, CloseSelection, MarketHall, Shipyard, Tavern, TownHall, Church, Bank, Guild, Smithy, Bath, Office,
        CityGate, Barn, Festival, TownInfo, Arsenal, RivalOffice, HarbourMaster, HarbourTrade, House, Well,
        Workshop, Hospital, Warehouse, Mint, University, ChurchInfo
    };
    static ClickWindow ObjectClickWindow(int32_t type, int buildStatus);
    static constexpr int kClickWindowCount = int(ClickWindow::ChurchInfo) + 1;
    // The game screen's openers of the building windows it has made: a click
    // that opens such a window calls its opener with the building's cell on
    // the town's grid (in the building records' row and col) and the donor
    // byte of the clicked tile. A window without an opener falls back to
    // the view's own handling.
    struct BuildingClick {
        int32_t row = 0, col = 0;
        uint8_t donor = 0;
    };
    using WindowOpener = std::function<void(const BuildingClick&)>;
    void SetWindowOpener(ClickWindow window, WindowOpener open);
    // The crier's call about the good a town lacks most (31: none), its
    // form drawn by `pick`; the juggler's word on the poor's mood.
    static std::string CrierText(uint32_t good, int pick);
    static std::string JugglerText(int16_t poorSatisfaction);
    // The selection after a left click on a ship: Control (read once, then
    // again for "still down") takes a selected ship out or adds an own one;
    // otherwise the ship alone, flagged kOneShip.
    static ShipSelection ShipClickSelection(std::span<const uint16_t> current, uint16_t ship, bool control,
                                            bool controlStillDown, bool shipIsLocal, bool singleIsLocal);
    // Whether a sail order to the town would move any of the ships.
    static bool SelectedShipsNeedOrder(const CGameState& state, std::span<const uint16_t> ships, int32_t town);

    // A tile of a preview list (map coordinates) and the object drawn there.
    struct PreviewObject {
        int32_t col = 0, row = 0;
        uint16_t object = 0;
    };
    // Replaces the preview list; an empty one clears it.
    void SetPreviewObjects(std::vector<PreviewObject> objects);
    // The three pieces of a planned wall segment whose piece 0 stands on
    // the map tile (col, row), laid two tiles apart in `direction`; a piece
    // whose look was never loaded, or that falls off the map, is left out.
    void FillWallSegmentPreview(int32_t col, int32_t row, uint8_t variant, uint8_t direction,
                                std::vector<PreviewObject>& out);
    const std::vector<PreviewObject>& GetPreviewObjects() const { return m_PreviewObjects; }
    // Placement mode as the build menu sets it: the object, the tile
    // relative to the view, and whether the tile is allowed.
    void SetPlacement(uint16_t object, const IsoTile& rel, bool allowed);
    // A left release in placement mode orders the building at the tile.
    void ConfirmPlacement();
    // The build menu's answers while a building is placed: whether it may
    // stand on a cell of a town's grid (row and col as the grid names
    // them), and the grid's map of its sites (rows x cols, column-major).
    using PlacementTest = std::function<bool(int32_t town, int32_t row, int32_t col)>;
    using SiteMapSource = std::function<std::vector<uint8_t>(int32_t town)>;
    void SetPlacementTest(PlacementTest test, SiteMapSource sites);
    // Leaving a place rolls up the side menu shown, unless it is one that
    // belongs to no place; the game screen says how.
    void SetPlaceMenuCloser(std::function<void()> close) { m_PlaceMenuCloser = std::move(close); }
    // The screens above the view (the game screen, the ship menu, the
    // chart) as the game screen answers for them; none leaves undone what
    // the view would tell or ask them. The listener outlives the view.
    void SetListener(ITownViewListener* listener) { m_Listener = listener; }
    // The ground changed: the sites are read again at the next frame.
    void InvalidateSiteOverlay() { m_SiteOverlayStale = true; }

private:
    // A gate's wall segment: three pieces two tiles apart in `direction`.
    bool PlaceWallSegment(int32_t gridCol, int32_t gridRow, uint32_t direction, uint32_t linked);
    void LinkWallSegmentToBuilding(int32_t gridCol, int32_t gridRow);
    void RegisterHarbourDefence(CStdObj* tower, int32_t x, int32_t y);
    void RaiseDust(uint32_t col, uint32_t row, uint8_t left, uint8_t right);
    void PlayCollapseSound(int32_t x, int32_t y);
    void PlaceSpeech(SpeechBubble& b, const CCreature& figure);
    void InvalidateSpeech(const SpeechBubble& b);
    bool ControlKey();
    void ClickShipFigure(uint16_t ship, int type);
    void OpenClickWindow(ClickWindow window, const IsoTile& tile);
    std::array<WindowOpener, kClickWindowCount> m_WindowOpeners;
    void OrderSelectedShipsHere();
    void TradeAtHarbour();
    void PlaySelectSound();
    // The listener while the ship menu is made, else none.
    ITownViewListener* ShipMenu() const { return m_Listener && m_Listener->HasShipMenu() ? m_Listener : nullptr; }

    SpeechBubble m_SpeechBubbles[kSpeechBubbles];
    std::vector<PreviewObject> m_PreviewObjects;
    PlacementTest m_PlacementTest;
    std::function<void()> m_PlaceMenuCloser;
    ITownViewListener* m_Listener = nullptr;
    SiteMapSource m_SiteMapSource;
    bool m_SiteOverlayStale = true;
    // --- end of the objects, clicks and placement block ---------------------------------

protected:
    // Where clicks go (the building windows, the figures' own click).
    virtual void OnClickCreature(uint16_t index, int how, int type);
    virtual void OnClickObject(Point3 world, const IsoTile& tile, bool found, int type);

private:
    void Construct();
    Rect ViewRect() const;
    // The detect value of a cell pixel; the cell's own tile when the pixel
    // is not covered by the locked bitmap.
    uint8_t DetectAt(int32_t x, int32_t y) const;
    void UpdateScrollPixels();
    bool IsOnMap(int32_t col, int32_t row) const;
    bool ObjectHit(const IsoTile& rel, const IsoTile& tile, int32_t x, int32_t y) const;
    // What picking reads of the object standing on a map tile: from the
    // objects set for picking, else from the view's own object table.
    bool PickInfo(const IsoTile& tile, MapObjectPick& out) const;
    void UpdateDragRect(Point3 point);
    void InvalidateDragRect(const Rect& rect);
    void SelectShipsInDragRect();
    // Whether the building waiting to be placed may stand on the map tile.
    bool PlacementAllowed(int32_t col, int32_t row) const;
    void InvalidatePlacementPreview(int32_t x, int32_t y);
    bool IsBattleShown() const;
    void OrderBattleMove(int32_t x, int32_t y, int flag);
    // Steps of the frame.
    void UpdateTownState();
    void UpdateWinterLevel();
    void UpdateWindFromBattle();
    void JoinPendingStreets();
    void RingChurchBells();
    void RefreshSiteOverlay();
    void RebuildTownMap();
    void UpdateScrolling(uint32_t now);
    void UpdateStatusIcons();
    void UpdateWeatherTint(bool weatherBelow3);
    void SetWeatherTargets(uint8_t state, uint8_t weather, bool immediate);
    void StepWeatherTint(uint32_t now);
    void ChooseFogTexture();
    void MakeFogClouds();
    void RemoveFogClouds();
    // The fog strip colour as drawn: its alpha three sevenths while the
    // building sites show.
    uint32_t FogStripColourShown() const;
    void UpdateWater(uint32_t now);
    // One step of the ripples; `remaining` is the steps still due this frame
    // in 16.16, by which the ships' wakes are shared out.
    void StepWater(uint32_t remaining);
    void ScrollWater(int dx, int dy);
    void PokeWater(int32_t x, int32_t y);
    bool IsTownMapDragged() const;
    void SetTowerFlagColours(uint32_t colour);
    void StepTowerTargetMarkers();
    void InvalidateScreenControlsAfterScroll(int dx, int dy);
    void SpawnOfficial();
    void UpdatePopulation();
    void UpdateWaterAnimations();
    void UpdateWeather();
    void UpdateProductionMarkers();
    void UpdateHarbourTraffic();
    void UpdateShownBattle();
    void SyncHarbourShips();
    void OpenHarbourTrade();
    void UpdateBesiegingArmy();
    bool IsTownShown() const;
    void ResizeWater(int width, int height);
    void PlaceStatusIcons(int screenWidth);
    void SetScenerySwitches(bool animated, bool wallFade);
    void SetShipDetail(bool on);
    void InvalidateOverlaysAfterScroll();
    // The length left of a voice in milliseconds.
    static uint32_t RemainingMs(HSAMPLE sample);
    void EndFinished(ViewSoundSlot* slots, int count, uint32_t now);
    void LoadSoundLists();
    void ClearPopulation();
    void CreateStatusIcons();
    void LoadObjectTemplates();
    void SortStreetGroups();
    void LoadCreatureClasses();
    bool LoadDetectBitmapResource();
    void PublishIsoSlope();
    void RaiseCoverAbove(int32_t col, int32_t row, uint32_t layer, uint16_t index, uint8_t part);
    void LowerCoverAbove(int32_t col, int32_t row, uint32_t layer, uint16_t index, uint8_t part);
    int32_t StripHeight(uint16_t index, uint8_t part);
    void InvalidateObjectPicture(CStdObj* obj, uint32_t col, uint32_t row);
    void ForwardObjectCommand(CStdObj* obj, int32_t value, int32_t total, int32_t x, int32_t y, int32_t flag);
    void ReleaseSiegeFigures();
    void ReadSpawnAndPathFiles(uint32_t number);
    std::string PlaceFileName(uint32_t number, const std::string& extension) const;
    void SelectObjectWinterTextures(int32_t winterIndex);
    // Decoration draws 0..32767 (tile variants); never the game's generator.
    int32_t DecorRand();
    // Drawing (LightningViewDraw.cpp).
    void DrawRows(int layer, bool render);
    int32_t RowsBelowView() const;
    void DrawCellFigures(uint32_t creatureCell);
    void DrawCellStrip(int layer, bool render, size_t index, int32_t x, int32_t y);
    // The objects' view of the cell at `index` of a layer they are drawn from.
    void SetDrawCell(size_t index);
    void SetDrawCell(const DeferredDraw& d);
    void DrawObjectStrip(CStdObj& obj, int32_t x, int32_t y, uint8_t part);
    bool WeatherOverlayShown() const;
    bool FogLaysStripsWhole() const;
    void LookDown(int layer, int32_t col, int32_t row, int32_t x, int32_t y, bool withCell);
    void InsertDeferred(const DeferredDraw& record);
    void AddDeferredFigures();
    void DrawPreviewObjects();
    void AnimateAnchor(const IsoTile& anchor);
    void AnimateVisibleCells(const std::vector<uint32_t>& cells, int32_t columns, int32_t rows);
    void AdvanceAnimatedScenery();
    static constexpr int kAnimatedSceneryType = 20;
    // The strips the moving scenery may redraw in one frame.
    static constexpr uint32_t kSceneryCallsPerFrame = 16;
    void InvalidateSparkle(const WaterSparkle& s, const CPackedTexture* texture);
    const CPackedTexture* SparkleTexture() const;
    bool IsWaterAt(int32_t x, int32_t y);
    void LoadSparkleTexture();
    void DrawShipHulls();
    void RenderWaterRipples(const RdxLockInfo& backBuffer);
    void DrawShipTargetArrows();
    void DrawShipFlags();
    void DrawTowerFlags(uint32_t colour);
    void DrawBirdShadows();
    void DrawWeatherOverlay();
    // The fog picture tiled over the part of the view inside `clip`, in the
    // constant colour; a plain fill without a picture.
    void DrawFogTexture(const Rect& clip);
    void DrawFogStrips(uint32_t colour);
    // The fog pass notes where each house strip came over the fog; a chain of
    // figures standing in front of one (drawn after it) is drawn again there,
    // in the strips' colour, so that the house does not cover it.
    void NoteFogStrip(CStdObj& obj, int32_t x, int32_t y, uint8_t part);
    void DrawFiguresOverFogStrips(uint16_t index, uint8_t part);
    void DrawFogClouds();
    void DrawFlagsUnderFog();
    void DrawBirds();
    void DrawWeatherParticles();
    void DrawShipStateOverlays();
    void DrawTowerTargetMarkers();
    void DrawBattleOverlays();
    // The shown battle's waves, ships, balls and effects.
    void DrawShownBattle();
    void DrawSpeechBoxes();
    void DrawShipNameLabels();
    void DrawWarningSigns();
    void DrawDragRect();
    void EndCreatureShadowPass();
    // Showing a place (LightningViewShow.cpp).
    // The world of the game shown: the one set, else the game state's.
    const CWorld* World() const;
    uint32_t TownCount() const;
    // A pirate settlement's place takes the look of its site's region and
    // shows its buildings.
    void ApplyPirateNestRegionStyle();
    uint32_t LocalPlayer() const;
    bool IsPlainTown(int32_t place) const;
    void RecentreOnTown();
    void SetRegionStyle(uint32_t style);
    void ClearWater();
    void SetHarbourTrafficTown(int32_t place);
    void PlayTownMusic(uint16_t town);
    void StartTownMusicGroup();
    void StartWeatherTint();
    void ClearWeatherTint();
    void RestartWeatherMusic();
    // Rain or snow fills the visible part of the map.
    void SpawnWeatherParticles();
    void RefreshTownObjects();
    void ShowTownMap(bool show);
    void ShowWagonsOfTown();
    void PrefetchCreatureTextures();
    void ForgetChurchBell();
    void HideStatusIcons();
    void CloseSideMenuOfPlace();
    void RefreshShownBattle();
    void FreeSpeechRecords();

    CViewCreatureArray m_Creatures{*this};
    const IMapObjects* m_MapObjects = nullptr;

    // Settings of the iso script.
    std::string m_ShaderFormat, m_SpawnFormat, m_NodesFormat;
    int32_t m_SampleTileTex = 0;
    std::string m_TilePath, m_CreaturePath, m_CreatureFormat, m_TownPath, m_TownFormat, m_TileFormat;
    int32_t m_DownVector[3] = {};
    int32_t m_TileSize[3] = {};
    // The grid's shape, taken from TileSize and DownVector when both are usable.
    TileShape m_Shape{};
    bool m_GridUsable = false;
    int32_t m_ShadowClipCorrect = 0;
    int32_t m_MaxCreatureStripHeight = 0;
    uint32_t m_SiteColor = 0;
    int32_t m_SeaBattleShaderCnt = 0;
    int32_t m_FogTexBase = 0, m_FogTexCnt = 0;
    int32_t m_WaterSparkleTexID = 0;
    // The detect bitmap's resource id as read, and as loaded (0 = none).
    int32_t m_DetectBitmapKey = 0;
    int32_t m_DetectBitmapID = 0;

    // Drawing.
    uint32_t m_NextScrollTime = 0;
    int32_t m_ScrollDelay = 0;
    uint32_t m_DrawDetails = 1, m_AnimateObjects = 1;
    uint32_t m_SitesMode = 0;
    int32_t m_Clipper = 0;
    int32_t m_WinterLevel = 0;
    uint32_t m_TownMapDirty = 0;
    uint32_t m_RedrawPending = 0;
    std::vector<uint8_t> m_SiteOverlay;
    uint8_t m_WaterEnabled = 1;
    uint8_t m_BattleOrderDrag = 0;
    CBattleSpriteSet m_BattleSprites;
    CBattleControl m_BattleControl;
    int32_t m_GridOriginX = 0, m_GridOriginY = 0;
    std::unique_ptr<CRenderBuffer> m_RenderBuffer;
    Rect m_PrevDragRect{}, m_DragRect{};
    uint8_t m_DragState = 0;
    uint8_t m_FogMode = 0;
    uint8_t m_TownFlag = 0;
    uint32_t m_RegionStyle = 0;
    uint8_t m_StreetGroupStart[17] = {};
    uint32_t m_PendingTileA[2] = {0xFFFF, 0xFFFF};
    int32_t m_PendingTileB[2] = {-1, -1};
    uint8_t m_WindDir = 0, m_WindStrength = 0;
    uint32_t m_FlagColour = 0xFFFFFFFF;
    uint32_t m_WaterStep = 40, m_WaterTime = 0;
    uint8_t m_SparklesOn = 1;
    uint8_t m_UseScrollBuffer = 1;
    uint8_t m_WeatherEffects = 1;
    uint8_t m_WeatherEnabled = 1;
    uint8_t m_AmbientEnabled = 1;
    uint8_t m_SplinterVariety = 0;
    uint8_t m_KeepScrollBuffer = 1;
    uint32_t m_Player = 0xFF;
    std::vector<DeferredDraw> m_Deferred;
    uint32_t m_DeferredCount = 0;
    WaterSparkle m_Sparkles[kSparkleCount] = {};
    bool m_SparkleTextureLoaded = false;
    // The anchors already animated this frame.
    std::vector<uint32_t> m_AnimatedAnchors;
    uint32_t m_SceneryTurn = 0;
    IsoTile m_CentreTile{};

    // The shown place.
    CIsoObjectTable m_Objects;
    const CWorld* m_World = nullptr;
    SpawnLists m_SpawnPoints;
    PathLists m_Paths;
    std::vector<uint8_t> m_PathFree;
    int32_t m_GroundTex = 0;
    uint32_t m_DecorSeed = 1;
    std::vector<uint32_t> m_Layers[kLayerCount];
    int32_t m_MapWidth = -1, m_MapHeight = -1;
    int32_t m_MapPixelWidth = 0, m_MapPixelHeight = 0;
    int32_t m_Town = -1;

    // Position.
    int32_t m_TopRow = 0, m_LeftCol = 0;
    int32_t m_DrawnTopRow = 0, m_DrawnLeftCol = 0;
    int32_t m_ScrollX = 0, m_ScrollY = 0;
    int32_t m_ScrollDeltaX = 0, m_ScrollDeltaY = 0;

    // Building placement preview.
    uint8_t m_PlacementMode = 0;
    uint16_t m_PlacementObject = 0;
    IsoTile m_PlacementTile{};
    int32_t m_PlacementPos[2] = {};
    int32_t m_PlacementPosDrawn[2] = {};
    uint32_t m_PlacementColour = 0xB4FFFFFF;

    // The detect bitmap, locked while a game runs.
    int32_t m_DetectBitmap = 0;
    RdxLockInfo m_DetectLock{};

    // Sounds of the view.
    int32_t m_BuildingMinDist = 0, m_PanDist = 0, m_VolDist = 0;
    int32_t m_BuildingSoundListBase = 0, m_SoundsPerBuilding = 0;
    int32_t m_BuildingTypeLockTime = 0, m_BuildingChannelLockTime = 0;
    int32_t m_BuildingCollapseList = 0;
    int32_t m_ShipSelSoundID = 0, m_ShipInOutSoundList = 0, m_ChurchSoundList = 0;
    uint32_t m_TypeLockUntil[kObjectTypeCount] = {};
    // Strokes still to ring; negative (as after a reset) rings nothing.
    int8_t m_ChurchStrokes = -1;
    uint8_t m_LastFullHour = 0xFF, m_LastHalfHour = 0xFF;
    HSAMPLE m_ChurchSample = nullptr;
    LocalClock m_LocalClock;
    ViewSoundSlot m_SoundSlots[kSoundSlotCount] = {};
    ViewSoundSlot m_UniqueSounds[kUniqueSoundSlots] = {};

    // The weather's tint and fog.
    static constexpr int kFogBands = 20, kCloudsPerBand = 5, kFogCloudCount = kFogBands * kCloudsPerBand;
    uint32_t m_TintTarget = 0x00FFFFFF, m_Tint = 0x00FFFFFF, m_TintDrawn = 0x00FFFFFF;
    uint32_t m_FogStripTarget = 0xFFFFFFFF, m_FogStripColour = 0xFFFFFFFF;
    uint32_t m_CloudColourTarget = 0, m_CloudColour = 0;
    int8_t m_TintStep[4] = {}, m_FogStripStep[4] = {}, m_CloudStep[4] = {};
    uint32_t m_TintNextTime = 0, m_TintStripTime = 0;
    Rect m_TintRect{};
    uint8_t m_WeatherState = kClearWeather;
    int32_t m_FogTexID = 0;
    // The clouds live in the creature table; the slot tells whether one is
    // still there.
    std::array<CCreature*, kFogCloudCount> m_FogClouds{};
    std::array<uint16_t, kFogCloudCount> m_FogCloudSlots{};
    std::vector<Rect> m_FogStripRects;
    // The objects' pass notes its houses and figures, in order, for the fog
    // strips to lay again.
    std::vector<DeferredDraw> m_FogStripDraws;
    // This frame's fog strips lay the houses again in plain white: a house
    // they cover whole need not be drawn under them.
    bool m_FogLaysStripsWhole = false;

    // Detail and late drawing.
    uint8_t m_WallCrossFade = 0;
    uint32_t m_WeatherCount = 0;
    uint8_t m_WeatherOption = 1;
    uint32_t m_MsPerTick = 100;
    const CGameState* m_State = nullptr;
    uint32_t m_WaterStepsTaken = 0;
    CWaterRipple m_Water;
    std::vector<CCreature*> m_LateCreatures;

    // The town's people (LightningViewShow.cpp, LightningViewUpdate.cpp).
    std::array<std::vector<CCreature*>, kCitizenClasses> m_Citizens;
    std::array<uint32_t, kCitizenClasses> m_Walking{}, m_Arriving{}, m_Leaving{};
    std::array<uint32_t, kCitizenClasses> m_NextArrival{}, m_NextDeparture{};
    uint32_t m_NextPopulationTick = 0;
    std::vector<CCreature*> m_Children;
    uint32_t m_RatCount = 0;
    uint32_t m_NextOfficialTime = 0;
    // The ambient life.
    std::array<CCreature*, kBirdCount> m_Birds{};
    std::array<CCreature*, kForestAnimalCount> m_ForestAnimals{};
    std::array<CCreature*, kTownAnimalCount> m_TownAnimals{};
    // The first m_WeatherActive particles fall in the creature table; the
    // others wait here, owned by the view.
    std::array<CCreature*, kWeatherSlots> m_Weather{};
    uint32_t m_WeatherActive = 0, m_WeatherTarget = 0, m_WeatherInterval = 0, m_WeatherNextTime = 0;
    uint32_t m_NextWaveTime = 0, m_WavePhase = 0, m_WaveRow = 0;
    uint32_t m_FishCount = 0;
    uint8_t m_IceSpawned = 0;
    bool RemoveFromPopulation(CCreature* figure);
    bool ReplaceAmbientFigure(CCreature* figure, uint16_t slot);
    void ReleaseWeatherParticle(uint32_t position);
    uint8_t WeatherKind() const;
    const CTown* ShownTown() const;
    bool IsShownTownBesieged() const;
    void TilePoint(const IsoTile& tile, int32_t* x, int32_t* y) const;
    CCreature* MakeCitizen(int slot, CitizenRun run, int32_t x, int32_t y, uint8_t direction, uint32_t second);
    bool IsOutOfSight(const CCreature& figure) const;
    void PrefillRoads();
    // The milliseconds between two arrivals (departures) of a class: the
    // scale over the weight of its growth (shrinking), at least 10.
    uint32_t ArrivalStep(int slot, uint32_t scale) const;
    uint32_t DepartureStep(int slot, uint32_t scale) const;
    void PlaceOnRoad(CCreature& citizen, const CitizenCalls::RoadStart& start);
    // Puts a walker on the first entry road he can head for.
    bool EnterRoad(CCreature& citizen);
    // The besieging army flies its flag: fewer people show in the streets.
    bool ShownArmyFlag() const;
    // The oldest walker of a class standing out of sight, ties at random.
    CCreature* OldestWalkerOutOfSight(int slot);
    CCreature* FirstGuardOutOfSight() const;
    void SpawnIceAnimations(uint32_t now);
    void SpawnFish();
    bool IsWaterArea(int32_t col, int32_t row, int32_t s, bool emptyAbove);
    std::unique_ptr<CSiegeView> m_SiegeView;
    // The trouble icons, children of the game screen while they exist.
    std::array<std::unique_ptr<CTownStatusIcon>, kStatusIconCount> m_StatusIcons;
    CScreen* m_StatusIconScreen = nullptr;
    void ReleaseStatusIcons();

    // The warning signs standing, by the tile they were put over.
    struct WarningSign {
        CCreature* figure = nullptr;
        uint16_t slot = 0;
        int32_t col = 0, row = 0;
    };
    std::vector<WarningSign> m_WarningSigns;
    // The guard lists.
    std::array<std::array<CCreature*, kGuardListSize>, kGuardKinds> m_Guards{};
    std::array<uint16_t, kGuardKinds> m_GuardCounts{};
    uint16_t m_GuardTotal = 0;
};

// The running game's view, or null.

// (TileH + 1) / TileW of the loaded view: the figures convert between square
// and flattened coordinates with it.
extern float g_IsoSlope;

} // namespace velmora
