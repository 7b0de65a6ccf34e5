#pragma once
// The figures that belong to places rather than to the population: the
// market crier beside his market, the juggler on his spot, and the town
// official who walks out along his route, makes an announcement and walks
// back.

#include "creatures/CreatureAnim.h"
#include "townview/Creature.h"

#include <cstdint>
#include <string>

namespace velmora {

// A figure that stands on one point and plays: the crier and the juggler.
// Their class chunk holds two words per variant: the base and the spread of
// the juggler's turning period (the crier keeps them too).
class CStandingFigure : public CCreature {
public:
    // Spawn: variant `second` when not 0 (else one at random), facing
    // `first`, sequence 5.
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override;
    void Reposition(int32_t px, int32_t py, uint8_t dir) override;
    // A chunk shorter than the two words refuses the file.
    bool ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) override;
    bool Load(const std::string& path) override;
    const CCreatureVars* GetClassData() const override;

    uint8_t GetVariant() const { return m_variant; }
    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    uint8_t GetTicks() const { return m_ticks; }
    static constexpr uint8_t kPlay = 5;

protected:
    class Player : public CCreatureAnim {
    public:
        explicit Player(CStandingFigure& owner) : m_owner(owner) {}
        void ChooseNext(const CCreatureVars& vars) override { m_owner.ChooseNext(vars); }

    private:
        CStandingFigure& m_owner;
    };
    virtual void ChooseNext(const CCreatureVars&) {}
    Player m_anim{*this};
    uint8_t m_ticks = 0;
    uint8_t m_variant = 0;
};

class CMarktschreier : public CStandingFigure {
public:
    static constexpr int kTypeCode = 5;
    static CCreatureVarsList& Variants();
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    bool Update() override;

protected:
    void ChooseNext(const CCreatureVars& vars) override;
};

class CJongleur : public CStandingFigure {
public:
    static constexpr int kTypeCode = 6;
    static CCreatureVarsList& Variants();
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    bool Update() override;
};

class CBeamter : public CCreature {
public:
    static constexpr int kTypeCode = 7;
    static constexpr uint8_t kWalk = 2, kAnnounce = 4, kGesture = 0x83, kGestureBack = 0xE3;
    // The next official walks this long after one is back.
    static constexpr uint32_t kNextOfficialMs = 60000;
    static CCreatureVarsList& Variants();
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(m_variant); }
    bool Load(const std::string& path) override;

    // The point given is not used: he starts on his route's first point.
    // `second` is the direction he announces in (0: the way he came).
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override;
    bool Update() override;

    bool IsReturning() const { return m_returning != 0; }
    uint8_t GetNextPoint() const { return m_next; }
    uint8_t GetLegDirection() const { return m_legDir; }
    uint8_t GetCycles() const { return m_cycles; }
    uint8_t GetAnnounceDirection() const { return m_announce; }
    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    int32_t GetVelocityX() const { return m_vx; }
    int32_t GetVelocityY() const { return m_vy; }

private:
    class Player : public CCreatureAnim {
    public:
        explicit Player(CBeamter& owner) : m_owner(owner) {}
        void ChooseNext(const CCreatureVars& vars) override;

    private:
        CBeamter& m_owner;
    };
    size_t RoutePoints() const;
    void SetLeg(const CCreatureVars& vars);

    Player m_anim{*this};
    uint8_t m_ticks = 0;
    uint8_t m_variant = 0;
    int32_t m_vx = 0, m_vy = 0;
    uint8_t m_returning = 0;
    uint8_t m_next = 0;
    uint8_t m_legDir = 0;
    uint16_t m_targetX = 0, m_targetY = 0;
    uint8_t m_cycles = 0;
    uint8_t m_announce = 0;
};

} // namespace velmora
