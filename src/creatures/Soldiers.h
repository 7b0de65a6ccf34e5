#pragma once
// The foot soldiers of a siege and the prince with his squire: swordsmen,
// archers, crossbowmen and musketeers of the army and of the town, each
// wearing a variant of its side's look. Every frame a soldier works out,
// from the army's march and storm, how far toward the army's field target
// it goes and whether it may fight, and hands that to the path creature's
// behaviour. The shooters let fly on their firing frames once their reload
// has run down; the swordsmen seek an enemy, strike and count their hits
// within what the army's reckoning allows.

#include "creatures/PathCreature.h"
#include "townview/CreatureVarsList.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

class CSiegeView;

// The army as a soldier's parameters read it (tiles as map tiles, x = -1
// none).
struct SoldierArmy {
    struct Tile {
        int32_t x = -1, y = -1;
        bool operator==(const Tile&) const = default;
    };
    // `exit` is where the army leaves a taken town: the view's gathering tile.
    Tile target, camp, entry, exit, attack;
    // Distances on the army's field from the entry tile and the attack tile
    // (the entry tile when the army has none).
    uint32_t distEntry = 0, distAttack = 0;
    uint32_t march = 0, marchEnd = 0, marchLength = 0;
    uint32_t storm = 0, stormLength = 0;
    uint32_t withdrawal = 0;
    // The current objective (kNoObjective none) and its start value.
    uint32_t objective = kNoObjective, objectiveStart = 0;
    bool staying = false, fighting = false, active = false;
    static constexpr uint32_t kNoObjective = 255;

    // What the view's siege picture and the game say of the army of the
    // siege's town.
    static SoldierArmy Read(CSiegeView& siege);
};

// The hold value toward an objective over distance g: the march's share
// since the objective began, 0 once it is past.
uint32_t ObjectiveHold(const SoldierArmy& a, uint32_t g);
// The values each kind hands to the behaviour (hold, minimum, armed, free
// mask; the mark mask is the class's). Divisions by 0 give 0.
CPathCreature::FrameParams RangedParams(const SoldierArmy& a);
CPathCreature::FrameParams PrinceParams(const SoldierArmy& a, bool squire);
CPathCreature::FrameParams SwordsmanParams(const SoldierArmy& a, bool defender, bool escorting);
CPathCreature::FrameParams LadderParams(const SoldierArmy& a);

// The direction toward an offset, eight ways: along an axis when the other
// delta is below its share (per thousand) of this one.
uint8_t DirectionToward(int64_t dx, int64_t dy, int64_t across, int64_t along);

// A class's variants and, per variant, what its class chunk says.
struct SoldierClassData {
    struct Record {
        uint8_t group = 0, firingA = 0, firingB = 0, reload = 0;
    };
    CCreatureVarsList variants;
    std::vector<Record> records;
};

class CSoldier : public CPathCreature {
public:
    CCreatureVarsList* GetVariantList() override { return &Data().variants; }
    const CCreatureVars* GetClassData() const override;
    void ReleaseClassData() override;
    // A file whose class chunk lacks the words the class reads is refused
    // with a message naming it.
    bool Load(const std::string& path) override;
    bool Spawn(int32_t x, int32_t y, uint32_t dir, uint16_t slot, uint32_t packed) override;
    bool Update() override;
    void Reposition(int32_t, int32_t, uint8_t) override {}
    bool IsPickable() const override { return true; }
    bool DeleteOnRemove() const override { return true; }

    uint8_t GetVariant() const { return m_variant; }
    static constexpr uint8_t kNoVariant = 255;
    // The spawn value: town, on-wall bit, the group wanted.
    static constexpr uint32_t Packed(uint8_t town, bool onWall, uint8_t group) {
        return uint32_t(town & 0x7F) | (onWall ? 0x80u : 0u) | uint32_t(group) << 16;
    }

protected:
    virtual SoldierClassData& Data() const = 0;
    // Class chunk words the class reads (0: the chunk is skipped).
    virtual size_t ClassWords() const = 0;
    virtual uint8_t MarkMask() const { return 1; }
    // The frame's parameters for Behave.
    virtual FrameParams Params(CSiegeView* siege) = 0;
    // The variant for a wanted group: every match equally likely; 255 none.
    uint8_t ChooseByGroup(uint8_t group) const;
    uint8_t ChooseAny() const;
    const SoldierClassData::Record* Record() const;

    uint8_t m_variant = kNoVariant;
};

// Archers, crossbowmen and musketeers: they fire on their firing frames.
class CRangedSoldier : public CSoldier {
public:
    // The frame to show instead of a new one: held before a firing frame
    // while the reload runs, the shot on its last tick.
    uint8_t Fire(uint8_t frame);
    uint8_t GetReload() const { return m_reload; }
    bool Update() override;

protected:
    size_t ClassWords() const override { return 4; }
    FrameParams Params(CSiegeView* siege) override;
    // The projectile key by side and the army's reckoning.
    virtual uint8_t ProjectileKey(CSiegeView& siege) const = 0;
    virtual uint16_t FireSounds() const = 0;
    virtual bool MuzzleCloud() const { return false; }
    // The heights the shot flies from and to, by side and target.
    uint16_t HeightPair(CSiegeView& siege) const;

    uint8_t m_reload = 0;
};

class CBogenschuetze final : public CRangedSoldier {
public:
    static constexpr int kTypeCode = 9;
    static constexpr uint16_t kSounds = 61040;
    static SoldierClassData& ClassData();
    uint8_t GetUnitKind() const override { return kArcher; }

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    uint8_t ProjectileKey(CSiegeView& siege) const override;
    uint16_t FireSounds() const override { return kSounds; }
};

class CArmbrustschuetze final : public CRangedSoldier {
public:
    static constexpr int kTypeCode = 10;
    static constexpr uint16_t kSounds = 61010;
    static SoldierClassData& ClassData();
    uint8_t GetUnitKind() const override { return kCrossbowman; }

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    uint8_t ProjectileKey(CSiegeView& siege) const override;
    uint16_t FireSounds() const override { return kSounds; }
};

class CMusketier final : public CRangedSoldier {
public:
    static constexpr int kTypeCode = 11;
    static constexpr uint16_t kSounds = 61060;
    // The muzzle cloud's one-shot parameter under its start height.
    static constexpr uint32_t kCloudParam = 0x80022;
    static SoldierClassData& ClassData();
    uint8_t GetUnitKind() const override { return kMusketeer; }

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    uint8_t ProjectileKey(CSiegeView&) const override { return 2; }
    uint16_t FireSounds() const override { return kSounds; }
    bool MuzzleCloud() const override { return true; }
};

class CSchwertkaempfer final : public CSoldier {
public:
    static constexpr int kTypeCode = 8;
    static constexpr uint16_t kSounds = 61070;
    // The struck point's flash when the army fights for an objective.
    static constexpr uint32_t kStrikeFlash = 0x80020;
    // Squared stretched distances: a strike within 34 pixels; no target
    // beyond 680, or beyond 68 while an objective is fought for.
    static constexpr int64_t kStrikeReach = 1156, kFarReach = 462400, kObjectiveReach = 4624;
    // A defender's target kind for the army's ram.
    static constexpr uint8_t kRamTarget = 5;
    static SoldierClassData& ClassData();
    uint8_t GetUnitKind() const override { return kSwordsman; }
    int FindTarget(bool force) override;
    bool Spawn(int32_t x, int32_t y, uint32_t dir, uint16_t slot, uint32_t packed) override;
    bool IsLaneWalker() const { return m_laneMode != 0; }
    uint8_t GetLane() const { return m_lane; }

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    size_t ClassWords() const override { return 1; }
    uint8_t MarkMask() const override { return 2; }
    FrameParams Params(CSiegeView* siege) override;
    // The end of the strike registers its hit before the common choice.
    void ChooseNext(const CCreatureVars& vars) override;

public:
    // The ladder soldier this swordsman escorts (slot; 0 none).
    uint16_t GetEscorted() const { return m_escorted; }
    void SetEscorted(uint16_t slot) { m_escorted = slot; }
    // The escort's walk beside its ladder soldier in place of the search.
    int EscortStep(const CCreatureVars& vars, const FrameParams& params) override;
    // No footing while it climbs the ladder it escorted.
    bool HasFooting(bool onScreen) const override;
    bool Update() override;
    // Up the ladder: counted as gone (hit), shown once more climbing.
    void GoUpLadder();
    // Off the ladder it was to climb: it walks on facing `dir`.
    void LeaveLadder(uint8_t dir);

private:
    // The first tile one step toward `dir` turned by each of `turns` that is
    // free of `freeMask`, ground it may step on, reachable on the army's
    // field and (with `insideOnly`) inside the walls takes the swordsman's
    // mark and a leg to it: true when it stepped.
    bool StepMarked(CSiegeView& siege, uint8_t dir, std::initializer_list<int> turns, uint8_t freeMask,
                    bool insideOnly);
    // The road guard's walk along its lane: in to the inner post and back
    // out while the army withdraws; false when it is finished.
    bool LaneWalk(const CCreatureVars& vars);
    // One step toward `dir` (then ±32) on tiles free of mask 2 and reachable
    // on the field: kEscortMoves, or kNoTarget when none qualifies.
    int WalkToward(CSiegeView& siege, uint8_t dir);
    // The ladder soldier it escorts, when that one still stands.
    class CLeiterSoldat* Escorted() const;
    // Whether that ladder soldier has taken it up its ladder.
    bool Climbing() const;

    uint8_t m_laneMode = 0;
    uint8_t m_lane = 0;
    uint16_t m_escorted = 0;
};

// The prince on horseback and his squire, who follows him.
class CFuerstCreature final : public CSoldier {
public:
    static constexpr int kTypeCode = 35;
    static SoldierClassData& ClassData();
    uint8_t GetUnitKind() const override { return kPrinceFigure; }
    int FindTarget(bool) override { return kNoTarget; }

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    size_t ClassWords() const override { return 0; }
    FrameParams Params(CSiegeView* siege) override;
};

class CKnappe final : public CSoldier {
public:
    static constexpr int kTypeCode = 36;
    // The dust he leaves by the entry while the army marches off.
    static constexpr uint32_t kDustParam = 8;
    static SoldierClassData& ClassData();
    uint8_t GetUnitKind() const override { return kPrinceFigure; }
    int FindTarget(bool force) override;

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    size_t ClassWords() const override { return 0; }
    FrameParams Params(CSiegeView* siege) override;
};

// Enters the soldier classes in the view's maker table.
void RegisterSoldierClasses();

} // namespace velmora
