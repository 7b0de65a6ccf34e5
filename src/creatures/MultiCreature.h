#pragma once
// The base of every figure that walks the town on foot, tile by tile in the
// eight directions: it wanders round a home point, turning one step a frame,
// steps past a walker coming toward it, makes for a gathering point or a
// building now and then, and hurries while the town's besieging army storms
// it. The citizens and the soldiers build on it.

#include "creatures/CreatureAnim.h"
#include "creatures/MoveChecker.h"
#include "townview/Creature.h"

#include <cstdint>

namespace velmora {

class CTown;
class CTownGuard;
struct IsoTile;

class CMultiCreature : public CCreature {
public:
    // Sequences every walker knows: walking, running, a gesture once.
    static constexpr uint8_t kWalk = 2, kRun = 6, kGesture = 0x83;
    // A wait ended by a dead end.
    static constexpr int32_t kDeadEnd = -1;

    // The velocity (16.16 pixels a millisecond) of a compass direction at a
    // class speed in pixels per 10 seconds.
    static void VelocityFor(uint8_t direction, uint32_t speed, int32_t& vx, int32_t& vy);

    // Position (16.16), direction, home point; leg and counters cleared;
    // the link table made and the figure anchored.
    void Place(int32_t px, int32_t py, uint8_t dir, const CCreatureVars& vars, uint16_t slot);
    // One update of free wandering; false when the figure must go.
    bool FreeWalk(const CCreatureVars& vars);
    // The one walker of the figures that stand on a tile, or none.
    CCreature* WalkerOnTile(const IsoTile& tile) const;

    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    uint8_t GetTargetDirection() const { return m_target; }
    uint8_t GetPreferredDirection() const { return m_preferred; }
    int32_t GetVelocityX() const { return m_vx; }
    int32_t GetVelocityY() const { return m_vy; }
    uint32_t GetWalked() const { return m_walked; }
    uint32_t GetLegLength() const { return m_leg; }
    int32_t GetHomeX() const { return m_homeX; }
    int32_t GetHomeY() const { return m_homeY; }
    bool IsPassing() const { return m_passing != 0; }
    uint8_t GetRestless() const { return m_restless; }
    int32_t GetWait() const { return m_wait; }
    uint32_t GetAlmsTime() const { return m_almsTime; }
    CMoveChecker& Checker() { return m_checker; }
    void SetHome(int32_t hx, int32_t hy) {
        m_homeX = hx;
        m_homeY = hy;
    }
    void SetTargetDirection(uint8_t dir) { m_target = dir; }
    // Starts a sequence; the frame follows.
    void PlaySequence(const CCreatureVars& vars, uint8_t sequence);
    // A new leg toward a tile's point (whole pixels), stepping beside a
    // walker that stands on it.
    void SetupLeg(const CCreatureVars& vars, const IsoTile& tile);
    // A new home point: a gathering point, a building, the church for a
    // beggar who seeks alms.
    void PickHome();

protected:
    class Player : public CCreatureAnim {
    public:
        explicit Player(CMultiCreature& owner) : m_owner(owner) {}
        void ChooseNext(const CCreatureVars& vars) override { m_owner.ChooseNext(vars); }
        // The frame after this one comes `factor` times sooner.
        void Hasten(uint32_t now, uint32_t factor) {
            if (factor > 1 && m_nextFrameTime > now) m_nextFrameTime = now + (m_nextFrameTime - now) / factor;
        }
        // The frame after this one lasts num / den as long (rounded).
        void Rescale(uint32_t now, uint64_t num, uint64_t den) {
            if (den && m_nextFrameTime > now)
                m_nextFrameTime = now + uint32_t(((m_nextFrameTime - now) * num + den / 2) / den);
        }

    private:
        CMultiCreature& m_owner;
    };
    // The family's choice when a sequence ends.
    virtual void ChooseNext(const CCreatureVars&) {}

    // The shown town, its guard record, and whether its army storms it.
    const CTown* ShownTown() const;
    const CTownGuard* ShownGuard() const;
    bool ArmyStorms() const;
    bool SiegeActive() const;
    // The figure's tile and whether the town's grid marks it as street.
    IsoTile CurrentTile() const;
    bool GridStreet(const IsoTile& tile) const;
    // Advances the player; true when the frame changed.
    bool Animate(const CCreatureVars& vars, uint32_t hasten);
    void Redraw(const CCreatureVars& vars, int32_t nx, int32_t ny, uint8_t nframe, uint8_t ndir);
    // Home direction: the diagonal toward the home point and the neighbour
    // diagonal that keeps the larger component.
    void HomeDirections(uint8_t& preferred, uint8_t& candidate) const;

    CMoveChecker m_checker;
    Player m_anim{*this};
    uint32_t m_walked = 0;
    uint32_t m_leg = 0;
    uint8_t m_target = 0;
    uint8_t m_preferred = 0;
    int32_t m_vx = 0, m_vy = 0;
    int32_t m_wait = 0;
    uint32_t m_almsTime = 0;
    uint8_t m_almsSeen = 0;
    int32_t m_homeX = 0, m_homeY = 0;
    uint8_t m_passing = 0;
    uint8_t m_restless = 0;
    uint8_t m_turnsLeft = 0, m_turnsRight = 0;
    // Where the leg ends (whole pixels): a leg ends there exactly.
    int32_t m_aimX = 0, m_aimY = 0;

private:
    // The tries of a finished leg for a new target direction.
    bool TryDirection(uint8_t dir);
    bool ChooseDirection(uint8_t candidate);
};

} // namespace velmora
