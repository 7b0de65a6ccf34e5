#pragma once
// The base of the soldiers that fight a siege in the town view, the town's
// defenders and the besieging army's men: a side, a target, a march over
// the army's distance field, patrols along the town wall, the start of an
// attack with its shot effect, falling and fading out when hit, a pace of
// its own and a small random offset so that a crowd does not stand in
// lines. Each soldier class supplies its update, placement and attack
// details and calls these operations.
//
// What a soldier writes goes to the view's siege picture (CSiegeView): tile
// marks, hit flags, the field target. It reads the game only through const
// and draws only from the figures' generator.

#include "creatures/MultiCreature.h"

#include <cstdint>

namespace velmora {

class CSiegeView;
class CSingleAnim;
struct Rect;

class CPathCreature : public CMultiCreature {
public:
    // Unit kinds a class answers in GetUnitKind.
    static constexpr uint8_t kSwordsman = 0, kArcher = 1, kCrossbowman = 2, kMusketeer = 3, kLadderSoldier = 4,
                             kPrinceFigure = 7;
    // Target kinds: the unit kinds 0..3, 4 an engine, building or point;
    // +128 when an attacker aims.
    static constexpr uint8_t kTargetPoint = 4, kAttackerBit = 0x80;
    // FindTarget's answers: nothing, approach, (the escort step's) moving,
    // too far while the army still marches, close enough to strike.
    static constexpr int kNoTarget = 0, kApproach = 1, kEscortMoves = 2, kTooFar = 3, kClose = 4;
    // Sequences the soldiers share.
    static constexpr uint8_t kSeqWalk = 2, kSeqStand = 5, kSeqFire = 11, kSeqReload = 13, kSeqAim = 15, kSeqLoad = 16,
                             kSeqLower = 19, kSeqAimAgain = 20, kSeqAimStart = 140, kSeqStrike = 142,
                             kSeqFall = 145, kSeqAimOnce = 146, kSeqStandAlt = 164, kSeqFireAlt = 172,
                             kSeqLoadAlt = 174, kSeqLie = 177, kSeqStandWall = 178, kSeqStandAim = 204,
                             kSeqFireWall = 206, kSeqLadderAim = 236, kSeqLadderLoad = 238;
    // Group bit of a defender of the town.
    static constexpr uint8_t kDefenderGroup = 1;
    // The nominal pace and the range of the random one.
    static constexpr uint8_t kNominalPace = 128, kSlowestPace = 116, kPaceRange = 25;
    // Squared distances (flattened pixels) of the target search.
    static constexpr int64_t kSearchReach = 77214, kStrikeReach = 91154, kMarchReach = 122500;
    // Leg lengths over the class speed: to a neighbour tile, and to a point
    // within 3 pixels.
    static constexpr uint32_t kLegTime = 240416, kShortLegTime = 340000;
    // A lying soldier's time at the start of its fade.
    static constexpr uint16_t kLyingStart = 0xFFFF;
    // How far a wall soldier's picture stands above its tile.
    static constexpr int32_t kWallRaise = 57, kWallFrameRaise = 70, kWallFootDrop = 13, kLadderRaise = 11;
    // The shot effect's animation parameter above its number.
    static constexpr uint32_t kShotEffectParam = 70u << 16;
    // A wall soldier on the wall this far out leaves when it has no footing.
    static constexpr uint8_t kFarOnWall = 40;
    static constexpr uint16_t kFallSounds = 61000;

    // What the class's update hands to Behave each frame.
    struct FrameParams {
        uint8_t markMask = 1;  // the army's mark the soldier sets on the tiles it walks to
        uint16_t hold = 0;     // distance-field value at which it stops advancing
        uint16_t minimum = 0;  // the least value it walks to
        bool armed = false;    // it may aim and fire
        uint8_t freeMask = 0;  // the mask of TileFree; 0 takes the mark mask when armed, else 1
    };

    ~CPathCreature() override;

    // Placement from the class's Spawn: position (16.16), direction, own
    // slot, the town whose siege it serves, its mark mask, whether it
    // stands on the wall, its group (bit 0 a defender) and the zero-range
    // flag.
    void Init(int32_t px, int32_t py, uint8_t dir, const CCreatureVars& vars, uint16_t slot, uint8_t town,
              uint8_t markMask, bool onWall, uint8_t group, int32_t zeroRange);
    // The per-frame behaviour; false when the soldier must be removed.
    bool Behave(const CCreatureVars& vars, const FrameParams& params);

    // ---- Steps the behaviour and the classes use ----
    // One step toward the army's field target; false when it stays.
    bool MarchStep(const CCreatureVars& vars, int32_t col, int32_t row, uint16_t minimum, uint8_t mask,
                   uint16_t hold);
    // The wall soldier's next move along its chain; false when it stays.
    bool WallPatrol(const CCreatureVars& vars, int32_t col, int32_t row, uint8_t mask);
    // Starts the attack sequence; `close` for a target within striking reach.
    void StartAttack(const CCreatureVars& vars, bool close);
    // The nearest enemy and the direction toward it: kNoTarget, kApproach,
    // kTooFar or kClose.
    virtual int FindTarget(bool force);
    // Whether the soldier may step on a tile.
    virtual bool TileFree(int32_t col, int32_t row, uint8_t mask) const;
    // Whether the tile one step away in a direction is ground the soldier
    // may fight from.
    bool TileKindAhead(int32_t col, int32_t row, uint8_t dir) const;
    // Whether the wall goes on in a direction (two steps for 32 and 224).
    bool IsWallAhead(int32_t col, int32_t row, uint8_t dir) const;
    // Ranks `rank`, `rank` + 1, ... along the wall chain from `first`, until
    // a soldier already has its rank or the next one stands further out.
    // `bound` soldiers at most (the view's wall-queue count).
    static void NumberChain(CPathCreature* first, uint8_t rank, uint32_t bound);
    // With `onScreen`: false far outside the visible area. A soldier not on
    // the wall stands; one on the wall needs free wall under it.
    virtual bool HasFooting(bool onScreen) const;
    // A leg toward a tile's point.
    void MoveToTile(int32_t col, int32_t row, const CCreatureVars& vars);
    // The unanchor and anchor of the figure as drawn: raised on the wall or
    // ladder, moved by the draw offset elsewhere.
    void UnanchorOffset(const CCreatureVars& vars, Rect* merged);
    void AnchorOffset(const CCreatureVars& vars, const Rect* merged);
    // The shot effect ended and lets go of the soldier.
    void DetachShotEffect();
    // The shot effect landed: the target is hit when the army's quota allows.
    void HitTarget();
    // Marks the soldier as hit: it falls at its next update.
    void SetHit() { m_hit = 1; }

    // ---- What the classes replace ----
    // The frame as drawn; ranged classes turn it while firing.
    virtual uint8_t AdjustFrame(uint8_t frame) const { return frame; }
    // 0 swordsman, 1 archer, 2 crossbowman, 3 musketeer, 4 ladder soldier,
    // 7 the prince's figure and the squire.
    virtual uint8_t GetUnitKind() const = 0;
    // A ladder soldier with a swordsman to escort it.
    virtual bool HasEscort() const { return false; }
    // The swordsman's step beside the ladder soldier it escorts: -1 when it
    // escorts none, else a FindTarget answer or kEscortMoves.
    virtual int EscortStep(const CCreatureVars&, const FrameParams&) { return -1; }
    // The ladder soldier's side (0 or 1) and whether it is one.
    virtual int LadderSide() const { return -1; }

    // Draws the part of the given slot as placed (raised, offset, faded).
    void Draw(int slot) override;
    void DrawShadow(int slot) override;
    void DrawPart(int slot);
    void DrawShadowOffset(int slot);
    void OnRemove() override;
    // Puts the soldier at a whole-pixel point and direction, standing: its
    // leg ends there.
    void Reposition(int32_t px, int32_t py, uint8_t dir) override;

    // ---- The soldier's state ----
    bool IsHit() const { return m_hit != 0; }
    bool IsOnWall() const { return m_onWall != 0; }
    bool IsDefender() const { return (m_group & kDefenderGroup) != 0; }
    uint8_t GetGroup() const { return m_group; }
    uint8_t GetTown() const { return m_town; }
    uint8_t GetPlaceNumber() const { return m_placeNumber; }
    uint8_t GetWallSide() const { return m_wallSide; }
    uint8_t GetWallRank() const { return m_wallRank; }
    uint8_t GetWallDirection() const { return m_wallDirection; }
    void SetWallRank(uint8_t rank) { m_wallRank = rank; }
    void SetPlaceNumber(uint8_t n) { m_placeNumber = n; }
    void SetWallDirection(uint8_t dir) { m_wallDirection = dir; }
    // The next soldier of the wall chain (none at its end).
    CPathCreature* NextOnWall() const;
    void SetNextOnWall(CPathCreature* next);
    uint16_t GetLyingTime() const { return m_lyingTime; }
    uint16_t GetTargetCol() const { return m_targetCol; }
    uint16_t GetTargetRow() const { return m_targetRow; }
    bool HoldsMark() const { return m_marked != 0; }
    CCreature* GetTarget() const;
    void SetTarget(CCreature* target, uint8_t kind);
    uint8_t GetTargetKind() const { return m_targetKind; }
    int16_t GetAimX() const { return m_aimPointX; }
    int16_t GetAimY() const { return m_aimPointY; }
    uint16_t GetAttackRange() const { return m_attackRange; }
    void SetAttackRange(uint16_t r) { m_attackRange = r; }
    int32_t GetZeroRange() const { return m_zeroRange; }
    int16_t GetDrawOffsetX() const { return m_drawOffsetX; }
    int16_t GetDrawOffsetY() const { return m_drawOffsetY; }
    uint8_t GetPace() const { return m_pace; }
    void SetPace(uint8_t pace) { m_pace = pace; }
    uint8_t GetMarkMask() const { return m_markMask; }
    uint16_t GetFieldValue() const { return m_fieldValue; }
    // When the sequence player shows its next frame (game clock ms).
    uint32_t GetNextFrameTime() const { return m_anim.GetNextFrameTime(); }
    CSingleAnim* GetShotEffect() const;
    uint16_t GetShotEffectSlot() const { return m_shotEffect; }
    // Time scaled by the pace: what a soldier of pace 128 does in `ms`.
    static uint32_t PacedStep(uint32_t ms, uint8_t pace);
    static uint32_t PacedFrameTime(uint32_t ms, uint8_t pace);
    // The direction toward an offset (dx, 34·dy/22), eight ways.
    static uint8_t AimDirection(int32_t dx, int32_t dy);
    // The leg length of a class speed (0 for a speed of 0: it stands).
    static uint32_t LegLength(uint32_t speed, bool shortLeg);
    // The siege view's questions about shooters on the wall, entered with
    // the figure classes.
    static void EnterViewCalls();

protected:
    // The view's siege picture of the soldier's town, or none.
    CSiegeView* Siege() const;
    // The common part of the classes' choice when a sequence ends.
    void ChooseNext(const CCreatureVars& vars) override;
    // The tile the soldier stands on (map tiles).
    IsoTile Tile() const;
    // Starts a sequence, setting leg 1 and walked 0 where the choice says so.
    void Play(const CCreatureVars& vars, uint8_t sequence);
    bool ClassHas(const CCreatureVars& vars, uint8_t sequence) const;
    // Drops the marks he set on the current tile (when held) and the
    // target tile, once: a second call drops nothing.
    void DropMarks();
    // He marked his next tile and sets off: the tile he stands on stays
    // his (m_marked) until he walks.
    void HoldMarkWhileSettingOff();
    // The figure's part of the wall chain: head of its side, renumbered.
    void JoinWallChain();
    void LeaveWallChain();
    // The free walk of a group-1 defender on the streets outside a siege.
    bool WanderFree(const CCreatureVars& vars);
    // The sequences after the choice of a finished leg (armed or not).
    void SettleSequence(const CCreatureVars& vars, bool armed);
    // The soldier stands: sequences change to their standing kind.
    void Stand(const CCreatureVars& vars);
    // The ladder tile of a side becomes the army's field target (the
    // ladder soldier without a target near the walls, and its escort).
    void MakeLadderTileTarget(int side);
    // Whether a wall of the town's current ring stands within two tiles.
    bool WallStands() const;
    // One step down the army's field toward `dir`, straight or (when
    // `mayTurn`) a quarter to either side: the first free tile of ground
    // that is no farther from the target takes the soldier's mark. True
    // when it stepped.
    bool StepDownField(CSiegeView& siege, CLightningView& view, uint8_t dir, bool mayTurn,
                       const CCreatureVars& vars);

    uint8_t m_hit = 0;
    uint8_t m_onWall = 0;
    uint8_t m_placeNumber = 0;
    uint8_t m_wallSide = 0;
    uint16_t m_nextOnWall = 0; // slot in the creature table
    int32_t m_zeroRange = 0;
    uint16_t m_shotEffect = 0; // slot of the one-shot figure
    uint16_t m_lyingTime = 0;
    uint8_t m_town = 0;
    uint16_t m_targetCol = 0, m_targetRow = 0;
    uint8_t m_marked = 0;
    // The mark bits he set on his target tile, and those he holds on the
    // tile he sets off from (while m_marked): a walk's free-tile mask may
    // differ from the mark he stands with, and he takes off what he set.
    uint8_t m_targetBits = 0;
    uint8_t m_heldBits = 0;
    uint16_t m_targetSlot = 0; // the unit fought, by slot
    uint8_t m_targetKind = 0;
    uint8_t m_wallDirection = 0;
    uint8_t m_wallRank = 0;
    uint8_t m_group = 0;
    int16_t m_aimPointX = 0, m_aimPointY = 0;
    uint16_t m_attackRange = 0;
    int16_t m_drawOffsetX = 0, m_drawOffsetY = 0;
    uint8_t m_pace = kNominalPace;
    // Kept from placement and the last frame.
    uint8_t m_markMask = 1;
    uint16_t m_fieldValue = 0xFFFF;
    // Whether the soldier is counted in its side's wall chain.
    uint8_t m_inWallChain = 0;
};

} // namespace velmora
