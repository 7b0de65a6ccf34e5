#pragma once
// The besieging army's two engines in the town view: the trebuchet and the
// battering ram. Each rolls along one of the view's engine roads toward the
// walls, the trebuchet to a working place beside the road from which it
// throws stones, the ram up to the gate it strikes; when the army withdraws
// or its soldiers fight at the breach they roll back off the map. Both
// smoke and burn as the army's reckoning wears them down and break apart
// when destroyed. They only read the army; nothing they do reaches the game.

#include "creatures/CreatureAnim.h"
#include "townview/Creature.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CFuerst;
class CSiegeView;
struct IsoTile;

class CSiegeEngine : public CCreature {
public:
    // Sequences: rolling, working (throwing or striking), the trebuchet's
    // collapse played once and then held.
    static constexpr uint8_t kRolling = 2, kWorking = 15, kCollapse = 145, kCollapsed = 177;
    // A step's length: this divided by the class's speed, in ms.
    static constexpr uint32_t kStepScale = 240416;
    // Tile marks: the army's soldiers, and the engines' own.
    static constexpr uint8_t kSoldierMark = 1, kTrebuchetMark = 8, kRamMark = 16;
    // Health and its effects.
    static constexpr uint16_t kFullHealth = 0xFFFF;
    static constexpr uint32_t kSmokeLimit = 0x20000, kFireLimit = 0x10000;
    static constexpr uint32_t kSmokeParam = 0x160024, kFireParam = 0x1600B0, kWreckSmoke = 0xB0023;
    static constexpr int32_t kFireRaise = 22;
    static constexpr uint16_t kBreakSounds = 60030;
    static constexpr int kSplinters = 5;
    static constexpr uint8_t kEffectFacing = 32;

    ~CSiegeEngine() override;
    // Gives the siege view the drift of its smoke puffs.
    static void EnterViewCalls();

    // Engine road r of a view: waypoint i is the middle of point i of the
    // road's first edge and point n - 1 - i of its second. Edges of
    // different lengths make no road (empty).
    struct Point {
        int32_t x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };
    static std::vector<Point> Waypoints(const class CLightningView& view, uint8_t road);
    // The direction of travel toward a point: engines move only diagonally.
    static uint8_t DiagonalToward(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    // The level of fire a health shows: 0 none, 1 to 3.
    static uint8_t FireLevel(uint16_t health);
    static bool Smokes(uint16_t health) { return uint32_t(health) * 3 < kSmokeLimit; }

    CCreatureVarsList* GetVariantList() override = 0;
    const CCreatureVars* GetClassData() const override;
    void Draw(int slot) override;
    void DrawShadow(int slot) override;
    // `road` holds the town (bits 0..7) and the engine road (8..15); the
    // point given is not used: the engine starts at the road's first point.
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t road) override;
    bool Update() override;
    void OnRemove() override;
    void Reposition(int32_t, int32_t, uint8_t) override {}
    bool IsPickable() const override { return true; }

    // The march that has already run: the engine rolls this far at once,
    // in several rounds of its next update.
    void SetCatchUp(uint32_t ms) { m_catchUp = m_stepDuration ? ms : 0; }
    uint32_t GetCatchUp() const { return m_catchUp; }
    void SetHealth(uint16_t health) { m_health = health; }
    uint16_t GetHealth() const { return m_health; }
    void SetDestroyed() { m_destroyed = 1; }
    bool IsDestroyed() const { return m_destroyed != 0; }
    uint8_t GetState() const { return m_state; }
    uint8_t GetWaypoint() const { return m_waypoint; }
    uint8_t GetTargetDirection() const { return m_targetDir; }
    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    uint32_t GetStepDuration() const { return m_stepDuration; }
    int32_t GetFootCol() const { return m_footCol; }
    int32_t GetFootRow() const { return m_footRow; }
    uint16_t GetFireSlot() const { return m_fire; }
    uint8_t GetFireLevel() const { return m_fire ? m_fireLevel : 0; }
    const std::vector<Point>& GetWaypoints() const { return m_waypoints; }

protected:
    explicit CSiegeEngine(bool trebuchet);

    class Player : public CCreatureAnim {
    public:
        explicit Player(CSiegeEngine& owner) : m_owner(owner) {}
        void ChooseNext(const CCreatureVars& vars) override { m_owner.ChooseNext(vars); }

    private:
        CSiegeEngine& m_owner;
    };

    virtual void ChooseNext(const CCreatureVars& vars) = 0;
    // A new frame of the player, as the engine shows it.
    virtual uint8_t FilterFrame(uint8_t previous, uint8_t next) = 0;
    // Rolling in is over: the state that rolls back out.
    virtual void TurnBack() = 0;
    virtual bool RollingIn() const = 0;
    // Whether the army bids this engine turn back.
    virtual bool Recalled(const CFuerst& a) const = 0;
    // The engine reached its target point.
    virtual bool OnTargetReached() = 0;
    // A step ended (the trebuchet looks for its working place).
    virtual void OnStepEnd() {}
    // The engine entered a new tile: true when it may.
    virtual bool MayEnter(const IsoTile& tile) const;
    virtual void OnNewTile() {}
    // A blocked trebuchet may start to work where it stands.
    virtual void OnBlocked() {}
    // Destroyed: true while the engine stays (its collapse plays).
    virtual bool Break() = 0;

    CLightningView* View() const { return GetView(); }
    CSiegeView* Siege() const;
    const CFuerst* Army() const;
    void AimAt(int32_t px, int32_t py);
    void AimAtWaypoint();
    void StartSequence(uint8_t sequence);
    void Mark(bool on);
    bool TileMarked(const IsoTile& t, uint8_t bits) const;
    int32_t ObjectTypeAt(const IsoTile& t) const;
    void AddEffect(int32_t x, int32_t y, uint32_t param, uint8_t dir, uint32_t fadeDelay = 0);
    void RemoveFire();
    void Splinters();
    // Leaves the map; always true (the engine is finished).
    bool Leave();
    void MoveRound(uint32_t elapsed);
    void DamageEffects();
    void Unanchor(Rect* merged);
    void Anchor(const Rect* merged);
    uint8_t Mark() const { return m_trebuchet ? kTrebuchetMark : kRamMark; }

    Player m_anim{*this};
    bool m_trebuchet;
    uint8_t m_town = 0, m_road = 0, m_variant = 255, m_destroyed = 0;
    uint16_t m_health = kFullHealth;
    uint8_t m_state = 0, m_waypoint = 0, m_targetDir = 32;
    int32_t m_targetX = 0, m_targetY = 0;
    int32_t m_vx = 0, m_vy = 0;
    uint32_t m_stepTime = 0, m_stepDuration = 0;
    uint32_t m_catchUp = 0;
    uint8_t m_catchingUp = 0;
    int32_t m_footCol = 0, m_footRow = 0;
    bool m_marked = false;
    uint32_t m_smokeTimer = 0xFFFFFFFF;
    uint16_t m_fire = 0;
    uint8_t m_fireLevel = 0;
    bool m_anchored = false;
    // The frame changed in this update (the engine turns with its frames).
    bool m_frameChanged = false;
    std::vector<Point> m_waypoints;
};

class CBlide final : public CSiegeEngine {
public:
    static constexpr int kTypeCode = 21;
    enum State : uint8_t { kRollingIn, kToWork, kWorkingState, kRollingOut, kFromWork };
    static constexpr int32_t kNearestToAttack = 15, kWorkReach = 19;
    static constexpr uint32_t kWorkDistance = 420, kAimDistance = 841;
    static constexpr uint8_t kStoneFrame = 17;
    static constexpr uint16_t kThrowSounds = 61030;
    // Height pairs of the stone: low, and up to the wall.
    static constexpr uint16_t kLowArc = 0x6004, kWallArc = 0x603E;

    // What each variant's class chunk adds: its firing frame and reload ticks.
    struct Record {
        uint8_t firingFrame = 0, reloadTicks = 0;
    };
    static CCreatureVarsList& Variants();
    static std::vector<Record>& Records();

    CBlide() : CSiegeEngine(true) {}
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    void ReleaseClassData() override;
    bool Load(const std::string& path) override;
    bool ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) override;

    // How far the trebuchet's target lies from a tile (0xFFFFFFFF: none).
    uint32_t TargetDistance(const IsoTile& tile) const;
    // Chooses what to throw at and starts throwing; false when there is
    // nothing (it rolls again).
    bool ChooseAim();
    uint8_t GetReloadCounter() const { return m_reload; }
    uint8_t GetTargetKind() const { return m_targetKind; }
    int32_t GetAimX() const { return m_aimX; }
    int32_t GetAimY() const { return m_aimY; }
    bool HasWorkPlace() const { return m_hasWork; }
    // Whether a working place beyond tile `at` fits (nothing marked by
    // soldiers, open engine ground).
    bool WorkPlaceFits(const IsoTile& at, uint8_t dir) const;

protected:
    void ChooseNext(const CCreatureVars& vars) override;
    uint8_t FilterFrame(uint8_t previous, uint8_t next) override;
    void TurnBack() override;
    bool RollingIn() const override { return m_state <= kWorkingState; }
    bool Recalled(const CFuerst& a) const override;
    bool OnTargetReached() override;
    void OnStepEnd() override;
    bool MayEnter(const IsoTile& tile) const override;
    void OnBlocked() override;
    bool Break() override;

private:
    const Record* Rec() const;
    void Throw();
    bool m_hasWork = false;
    bool m_broken = false;
    uint8_t m_reload = 0;
    int32_t m_workX = 0, m_workY = 0, m_roadX = 0, m_roadY = 0;
    int32_t m_aimX = 0, m_aimY = 0;
    uint16_t m_target = 0;
    uint8_t m_targetKind = 0;
};

class CRammbock final : public CSiegeEngine {
public:
    static constexpr int kTypeCode = 22;
    enum State : uint8_t { kRollingIn, kRollingOut };
    static constexpr uint8_t kBlowFrame = 6;
    static constexpr uint16_t kBlowSounds = 61050;
    static constexpr uint32_t kBlowParam = 0x80020;
    static constexpr int32_t kGateReach = 10;
    static constexpr int32_t kWallObject = 47;

    static CCreatureVarsList& Variants();

    CRammbock() : CSiegeEngine(false) {}
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    bool Load(const std::string& path) override;

protected:
    void ChooseNext(const CCreatureVars& vars) override;
    uint8_t FilterFrame(uint8_t previous, uint8_t next) override;
    void TurnBack() override;
    bool RollingIn() const override { return m_state == kRollingIn; }
    bool Recalled(const CFuerst& a) const override;
    bool OnTargetReached() override;
    void OnNewTile() override;
    bool Break() override;
};

} // namespace velmora
