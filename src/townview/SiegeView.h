#pragma once
// A besieging army as the town view shows it: its soldiers, engines and ram,
// the camp's tents, the gate figures on the wall and the gate guns' fire,
// walking by the army's distance field. One exists while the view shows a
// besieged town; it reads the army from the game and never writes it, so
// what it shows may differ between machines and the siege's outcome never
// depends on it. Its own draws and clock are the screens' (the library
// generator and the game clock), never the game's.

#include "sim/GameView.h"
#include "townview/SiegeField.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora {

class CCreature;
class CFuerst;
class CLightningView;
class CTown;
struct TownPoint;

// Figure types the siege makes through the view's constructor table.
namespace siegefig {
inline constexpr int kSwordsman = 8; // + 1, 2, 3: archer, crossbowman, musketeer
inline constexpr int kOneShot = 18;  // tents, muzzle flashes, smoke, flames
inline constexpr int kEngine = 21;
inline constexpr int kRam = 22;
inline constexpr int kShot = 23;
inline constexpr int kGate = 25;
inline constexpr int kLadder = 32;
inline constexpr int kPrince = 35;
} // namespace siegefig

class CSiegeView final : private ISiegeTiles {
public:
    // Unit kinds as the army counts them: 0..3 soldiers, 4 engines; 5 and 6
    // the ladder soldiers, 7 the prince's figure.
    static constexpr int kKinds = 5;
    static constexpr int kEngines = 4;
    static constexpr int kLadderA = 5, kLadderB = 6, kPrinceKind = 7;
    // A view that fell this many ticks behind the game builds its picture
    // anew instead of replaying the march.
    static constexpr uint32_t kLagTicks = 256;
    // Placement walks at most this many rings around its start.
    static constexpr int kMaxRings = 100;
    // The gate guns: reach (squared, in flattened pixels), reload and the
    // wait after finding no target.
    static constexpr int64_t kGunReach = 705600;
    static constexpr uint32_t kReloadMs = 5000, kNoTargetMs = 500;
    static constexpr uint16_t kGunSounds = 61020;
    // Tile marks of the army's figures; bit 0 marks a town shooter's post.
    static constexpr uint8_t kShooterMark = 1;

    CSiegeView(CLightningView& view, uint8_t town);
    ~CSiegeView();
    CSiegeView(const CSiegeView&) = delete;
    CSiegeView& operator=(const CSiegeView&) = delete;

    uint8_t GetTown() const { return m_Town; }
    // The army before the shown town, read from the game; null when none.
    const CFuerst* Army() const;
    CSiegeField& Field() { return m_Field; }
    const CSiegeField& Field() const { return m_Field; }

    // ---- Where the army may walk ----
    bool IsPassable(int32_t x, int32_t y, bool strict) const override;
    bool IsStrict() const override;
    int32_t Width() const override;
    int32_t Height() const override;
    // Reservations of the army's figures, one byte a tile: false, or
    // nothing, while the army is not active or off the map.
    bool IsTileMarked(int32_t x, int32_t y, uint8_t level) const;
    void MarkTile(int32_t x, int32_t y, uint8_t bits);
    void UnmarkTile(int32_t x, int32_t y, uint8_t bits);
    // Tile distances from the assembly tile (map tiles), truncated.
    int32_t DistanceTo(int32_t x, int32_t y) const;
    // The entry road (of the view's first street path set) that passes
    // within kBlockReach tiles of the army's attack tile, the first such;
    // kNoBlockedPath when none does or the army has no attack tile.
    static constexpr uint8_t kNoBlockedPath = 255;
    static constexpr int32_t kBlockReach = 4;
    uint8_t GetBlockedPath() const;
    // The assembly tile's distance to the tile under the ram (0xFFFF without
    // a ram).
    uint16_t GetRamDistance() const;
    // The same for any lead figure's tile; 0xFFFF without one.
    static uint16_t LeadDistance(int32_t assemblyX, int32_t assemblyY, const int32_t* leadX, const int32_t* leadY);

    // ---- The picture ----
    void SetupView();
    // Once a frame from the view's update.
    void UpdateView();
    // The picture gone: with `remove` its figures leave the view's table,
    // else they are only forgotten (the table is being emptied anyway).
    void TeardownView(bool remove);
    void SetCampVisible(bool show);
    bool IsBuilt() const { return m_Built; }
    uint32_t GetViewClock() const { return m_ViewClock; }

    // ---- The army's notices, from the game screen ----
    void OnTargetChanged(SiegeTarget target, uint32_t building, bool campShown);
    void OnGunLost();
    // The army's tick ran: the view's clock, the guns' fire.
    void OnArmyTicked();

    // ---- Gate guns ----
    void TowersFire();
    void FireTowerShot(size_t gun, int32_t targetX, int32_t targetY);
    // The shot's direction toward an offset from the raised gun: twelve
    // directions, never straight along an axis.
    static uint8_t ShotDirection(int32_t dx, int32_t dy);
    static bool InReach(int32_t dx, int32_t dy);

    // ---- Figures ----
    bool CanStandAt(int32_t x, int32_t y, bool guard, bool townSide);
    // A figure of the siege left the view's table.
    void OnUnitRemoved(uint16_t slot);
    // A shot struck near world pixel (x, y): a figure falls there only when
    // the game has already lost him.
    void MarkCasualtyNear(int32_t x, int32_t y);
    void ForgetGateSprite(uint16_t slot);
    // A loss the game has counted stands unshown this long (game clock ms)
    // for a blow or a shot to show it; then the man nearest the breach
    // falls all the same, so that the picture follows the game's count.
    static constexpr uint32_t kUnseenLossMs = 3000;
    void FollowLosses();

    // What the view shows, per kind (army side), and how many of them are
    // marked as fallen.
    uint16_t ShownCount(int kind) const { return uint16_t(m_Army[size_t(kind)].size()); }
    uint16_t FallenCount(int kind) const { return m_Fallen[size_t(kind)]; }
    uint16_t TownFallenCount(int kind) const { return uint16_t(m_TownFallen[size_t(kind)].size()); }
    size_t TentCount() const;
    size_t GateSpriteCount() const;
    bool HasRam() const { return m_Ram.slot != 0; }
    // Where the picture stands (map tiles).
    struct MapTile {
        int32_t x = -1, y = -1;
        bool operator==(const MapTile&) const = default;
    };
    MapTile EntryTile() const { return m_Entry; }
    MapTile GatheringTile() const { return m_Gathering; }
    const std::vector<MapTile>& CampSpots() const { return m_Camp; }
    uint32_t NextShotTime(size_t gun) const { return gun < m_NextShot.size() ? m_NextShot[gun] : 0; }

    // ---- What the soldiers read and write ----
    // The tile the army marches on, its field's target, the second source
    // of its field and the two tiles through the breach its ladders stand
    // at (none: x = -1). Where it leaves a taken town is the gathering tile
    // above: the soldiers' way out is where they gathered.
    MapTile AttackTile() const { return AssemblyTile(); }
    MapTile FieldTargetTile() const;
    MapTile RallyTile() const;
    MapTile LadderTile(int side) const;
    // The army's state as its soldiers see it.
    struct Orders {
        bool fighting = false;     // the breach is open: the fight is inside
        bool staying = false;      // the army holds the town
        uint16_t storm = 0;        // not 0 while it storms the taken town
        uint16_t withdrawal = 0;   // not 0 while it withdraws
        uint16_t march = 0;        // the approach still to go
        uint16_t marchEnd = 0;     // where the approach leaves the camp
        bool gateTurned = false;   // the attacked gate faces the other way
    };
    Orders ArmyOrders() const;
    // The distance of the army's lead figure (the ram) from the attack tile.
    uint16_t LeadDistance() const { return GetRamDistance(); }
    // The army's strength per kind as the view reckons it: the game's,
    // less the figures that left the picture (a copy the game never reads).
    uint32_t ReckonedStrength(int kind) const;
    void DropReckonedStrength(int kind);
    // A figure of the army's kind lists (none past the end).
    CCreature* ArmyFigure(int kind, size_t i) const;
    CCreature* LadderSoldier(int side) const { return side == 0 || side == 1 ? Live(m_Ladder[size_t(side)]) : nullptr; }
    // The engine the town aims at: the nearest, else the first that stands.
    CCreature* CurrentEngine() const;
    // Whether a figure of the siege is marked as fallen.
    bool IsFallen(uint16_t slot) const;
    // A soldier's blow or shot fells a figure of kind `kind` when the
    // game has already lost one more of that kind than the picture shows
    // fallen; true when it fell.
    bool StrikeFigure(uint16_t slot, int kind);
    // The same for a soldier of the town's guard lists: it falls only while
    // the town has lost one more of its kind than the picture shows fallen.
    bool StrikeTownFigure(uint16_t slot, int kind);
    // The middle of the camp and the prince's figure (none: x = -1, null).
    MapTile CampTile() const { return m_CampCentre; }
    CCreature* PrinceFigure() const { return Live(m_Prince); }
    // The road guards' lanes along the two other roads into the town: the
    // outer post by the map's edge, the inner one further along the road,
    // and the way into the town along each road (lanes 0 and 1 keep the
    // first road, 2 and 3 the second). Without posts x = -1.
    struct RoadLane {
        MapTile outer, inner;
        uint8_t direction = 0;
    };
    RoadLane Lane(int lane) const;
    void SetRoadPosts(const std::array<MapTile, 4>& outer, const std::array<MapTile, 4>& inner,
                      const std::array<uint8_t, 2>& directions) {
        m_RoadPosts = {outer, inner};
        m_RoadDirections = directions;
    }
    // The army's ram while it stands, and a blow on it: it breaks only once
    // the army's battle has worn its strength down to 1; true when it broke.
    CCreature* RamFigure() const { return m_Ram.fallen ? nullptr : Live(m_Ram); }
    bool StrikeRam(uint16_t slot);
    // The building the army burns next and the wall piece it attacks, as
    // world pixels of their tiles; false when there is none.
    bool ObjectivePoint(int32_t& px, int32_t& py) const;
    // The objective building's footprint size (rows, columns) by its kind;
    // 0 by 0 when there is none.
    std::pair<int, int> ObjectiveFootprint() const;
    bool WallTargetPoint(int32_t& px, int32_t& py) const;
    // The heads of the two wall chains of the town's soldiers (slots) and
    // how many soldiers joined them: a walk along a chain goes no further.
    uint16_t WallHead(int side) const { return side == 0 || side == 1 ? m_WallHeads[size_t(side)] : 0; }
    void SetWallHead(int side, uint16_t slot) {
        if (side == 0 || side == 1) m_WallHeads[size_t(side)] = slot;
    }
    uint32_t WallQueueCount() const { return m_WallQueue; }
    // The two wall posts beside the breach, where the town's shooters come
    // up (none: x = -1).
    MapTile WallPost(int side) const;
    // Whether the wall goes on from a tile in a direction: its top (41),
    // walk (46) or a piece (47) one step away, two for 32 and 224.
    static bool IsWallAhead(CLightningView& view, int32_t col, int32_t row, uint8_t dir);
    // What the view asks of a shooter on the wall, through calls its class
    // installs: whether the first of a post's queue has left the post, and
    // how many steps out from its post a shooter placed on the wall stands.
    struct WallCalls {
        bool (*movedOn)(const CCreature& shooter) = nullptr;
        void (*setPlace)(CCreature& shooter, uint8_t place) = nullptr;
    };
    static void SetWallCalls(const WallCalls& calls);
    // The town's shooters not yet shown stand along the wall from its posts.
    void PlaceWallDefenders();
    // ---- Road guards ----
    // Two posts on each of the two roads the army did not come by: at the
    // road's map end (set 0) and further in (set 1); guard k stands at post
    // k % 2 of the road (entry road + 1 + k / 2) mod 3.
    MapTile RoadPost(int set, int k) const;
    CCreature* RoadGuard(int k) const { return k >= 0 && k < kRoadGuards ? Live(m_RoadGuards[size_t(k)]) : nullptr; }
    static constexpr int kRoadGuards = 4;
    void JoinWallQueue() { ++m_WallQueue; }
    void LeaveWallQueue() {
        if (m_WallQueue) --m_WallQueue;
    }
    // The army's per-tile distance to its field target (0xFFFF none).
    uint16_t GetDistance(int32_t x, int32_t y) { return m_Field.IsValid() ? m_Field.GetDistance(x, y) : 0xFFFF; }
    // The kind of ground and of the blocking object on a map tile (object
    // -1 when none), and whether the town's grid puts it inside the walls.
    uint8_t GroundAt(int32_t x, int32_t y) const { return GroundKind(x, y); }
    int32_t ObjectAt(int32_t x, int32_t y) const { return ObjectType(x, y); }
    bool IsInsideWalls(int32_t x, int32_t y) const { return InsideWalls(x, y); }
    // ---- What the engines read ----
    // A tile's mark byte (0 off the map or without marks).
    uint8_t TileMarks(int32_t x, int32_t y) const;
    // The pixel of the wall target under fire (the gate gun the army
    // shoots at); false when the army has none left.
    bool WallTarget(int32_t& px, int32_t& py) const;
    // The strength the army reckons for an engine figure: the nearest
    // engine's is the engines' counter's hit half, the ram's the ram
    // strength; any other engine stands at full health (0xFFFF).
    uint16_t EngineStrength(uint16_t slot) const;
    uint16_t NearestEngine() const { return m_NearestEngine; }
    // The level of the flames on the gun under fire (0 none).
    uint32_t GunFlamesLevel() const { return Live(m_Flames) ? m_FlamesLevel : 0; }
    // A smoke puff's drift with the view's wind (16.16 pixels per ms).
    static void WindVelocity(const CLightningView& view, int32_t& vx, int32_t& vy);
    // Gives a one-shot its opacity and velocity; reached through its
    // class's entry (none set: the puff stands).
    using DriftCall = void (*)(CCreature& oneShot, uint8_t alpha, int32_t vx, int32_t vy);
    static void SetSmokeDrift(DriftCall call);
    // The march the engines have missed (ms): a new engine rolls this far
    // at once.
    uint32_t GetEngineClock() const { return m_EngineClock; }

private:
    // A figure in the view's table, known by its slot (the pointer checked
    // against the table before use).
    struct Figure {
        uint16_t slot = 0;
        bool fallen = false;
    };

    const CTown* Town() const;
    CCreature* Live(const Figure& f) const;
    MapTile ArmyTile(int32_t x, int32_t y) const;
    MapTile AssemblyTile() const;
    bool InsideWalls(int32_t x, int32_t y) const;
    uint8_t GroundKind(int32_t x, int32_t y) const;
    int32_t ObjectType(int32_t x, int32_t y) const;
    MapTile BuildingTile(uint32_t item) const;
    bool PixelOf(MapTile t, int32_t& px, int32_t& py) const;

    CCreature* Add(MapTile t, int type, uint32_t param, uint8_t dir);
    void RemoveFigure(Figure& f, bool remove);
    void FindEntryRoad();
    void ChooseCampSpots();
    void FindGatheringTile();
    void BuildTowardTarget(SiegeTarget target, uint32_t building);
    void PlaceAttackers(MapTile at, bool soldiers);
    void PlaceDefenders(MapTile at);
    // The town's swordsmen placed behind a breach that then opens (a loaded
    // game has it closed until its next tick) take their places at it.
    void TownOutToBreach();
    // Tiles around a start, ring after ring, until `take` has had enough.
    template <class Take> void WalkRings(MapTile at, Take take);
    // The town's soldiers: one more swordsman at the assembly tile while
    // the open breach shows fewer than the town has.
    void SpawnAtBreach();
    // A taken town: while the army holds it past the half, one of its
    // soldiers a second comes out at the gathering tile.
    void SpawnAtGathering();
    void FindRoadPosts();
    void PlaceRoadGuards();
    // New shooters come up at the wall posts as those before them move on.
    void UpdateWallPosts();
    // A point of the map's lists (world pixels) as a tile (none: x = -1).
    MapTile TileOfPoint(const TownPoint& p) const;
    void CreateGateSprites();
    void UpdateEngines();
    void ChooseNearestEngine();
    // The gun under fire smokes and burns as its strength falls.
    void UpdateGunEffects();

    CLightningView& m_View;
    uint8_t m_Town;
    CSiegeField m_Field{*this};
    std::vector<uint8_t> m_Marks;
    bool m_Built = false;
    // The town's swordsmen were placed behind the closed breach.
    bool m_TownBehindBreach = false;
    uint32_t m_ViewClock = 0;

    uint8_t m_EntryRoad = 0;
    MapTile m_Entry, m_Gathering, m_CampCentre;
    std::vector<MapTile> m_Camp;
    std::array<MapTile, 2> m_RoadCamp{};

    std::array<std::vector<Figure>, kKinds> m_Army;
    std::array<uint16_t, kKinds> m_Fallen{};
    // The town's soldiers marked as fallen, by kind (slots of the view's
    // guard lists).
    std::array<std::vector<uint16_t>, 4> m_TownFallen;
    std::array<Figure, 2> m_Ladder{};
    Figure m_Prince, m_Ram;
    std::array<Figure, 8> m_Tents{};
    std::array<Figure, 3> m_Gates{};
    Figure m_Flames;
    std::vector<uint32_t> m_NextShot; // per gate gun, game clock ms
    std::array<uint16_t, kKinds> m_Departed{};
    // Figures felled by a soldier outside the kind lists (ladder soldiers).
    std::vector<std::pair<uint16_t, int>> m_Struck;
    // Each of the two guarded roads' way in.
    std::array<uint8_t, 2> m_RoadDirections{};
    std::array<uint16_t, 2> m_WallHeads{};
    uint32_t m_WallQueue = 0;
    uint32_t m_EngineClock = 0;
    uint16_t m_NearestEngine = 0;
    uint32_t m_GunSmokeTimer = 0xFFFFFFFF;
    uint32_t m_FlamesLevel = 0;
    // Road posts by set (outer, inner), then k; road guards by k.
    std::array<std::array<MapTile, kRoadGuards>, 2> m_RoadPosts{};
    std::array<Figure, kRoadGuards> m_RoadGuards{};
    uint32_t m_SpawnTimer = 0;
    // When each kind's unshown loss is due to fall (army kinds, then the
    // town's; 0 none pending).
    std::array<uint32_t, 2 * 4> m_LossDue{};
};

} // namespace velmora
