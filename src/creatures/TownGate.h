#pragma once
// The animated gate leaf in a gateway of the town wall. It closes behind
// passing citizens, stays closed under siege, shows the damage of the gate
// the army attacks and breaks when the army's reckoning brings the gate
// down, and opens again when the siege is over. Once fully open or broken
// the figure goes and the gateway's standing picture remains.

#include "creatures/CreatureAnim.h"
#include "townview/Creature.h"

#include <cstdint>
#include <string>

namespace velmora {

class CFuerst;

class CStadttorCr final : public CCreature {
public:
    static constexpr int kTypeCode = 25;
    // Sequence ids of the class: the leaf swinging (closing backward,
    // opening forward) and breaking.
    static constexpr uint8_t kSwingId = 14, kBreakId = 17;
    static constexpr uint8_t kClosing = 238, kClosed = 206, kOpening = 142, kOpen = 174, kBreaking = 145, kBroken = 177;
    // The leaf sorts this far off its point, behind or before the wall.
    static constexpr int32_t kDepthShift = 11;
    static constexpr uint16_t kBreakSounds = 60030;
    // While the army is this far from its march's end, citizens still pass.
    static constexpr uint16_t kLateMarch = 511;
    static constexpr int32_t kGroupReach = 26;

    static CCreatureVarsList& Variants();
    // Gate figures standing, and whether their class plays four times as
    // fast since a gate broke (restored once the last figure went).
    static int LiveCount();
    static bool IsQuick();

    CStadttorCr();
    ~CStadttorCr() override;

    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override;
    // A file without the swinging or the breaking sequence is refused by name.
    bool Load(const std::string& path) override;
    // `direction` one of 32, 96, 160, 224; `param`: town (bits 0..7), the
    // attacked gate (bits 8..15 not 0), starting closed (16..23 not 0).
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;
    // True once the gate stands fully open or broken.
    bool Update() override;
    void OnRemove() override;
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;
    bool IsPickable() const override { return true; }

    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    uint8_t GetGroup() const { return m_group; }
    bool IsAttacked() const { return m_attacked != 0; }
    bool IsBroken() const { return m_broken != 0; }

private:
    class Player : public CCreatureAnim {
    public:
        void ChooseNext(const CCreatureVars&) override {}
    };
    const CFuerst* Army() const;
    bool UnderSiege() const;
    // Whether a citizen passing this gateway waits in the view's queues.
    bool CitizenPassing() const;
    void Start(uint8_t sequence);
    // The picture leaves and enters its tiles with the depth adjustment.
    void Leave(Rect* merged);
    void Enter(const Rect* merged);

    Player m_anim;
    uint8_t m_variant = 0;
    uint8_t m_town = 0;
    uint8_t m_attacked = 0;
    uint8_t m_group = 0;
    uint8_t m_broken = 0;
    uint32_t m_nextStep = 0;
    bool m_anchored = false;
};

} // namespace velmora
