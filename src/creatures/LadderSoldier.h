#pragma once
// The army's ladder carriers: one to each side of the breach. A carrier
// walks its ladder to its side's ladder tile with a swordsman to escort
// it, raises the ladder, pushes the first defender of the wall off it and
// holds it while the swordsman climbs; when the army withdraws it takes the
// ladder down and leaves it behind.

#include "creatures/Soldiers.h"

namespace velmora {

class CSchwertkaempfer;

class CLeiterSoldat final : public CSoldier {
public:
    static constexpr int kTypeCode = 32;
    // Sequences of the ladder's cycle.
    static constexpr uint8_t kSeqArrive = 5, kSeqPush = 15, kSeqRaised = 24, kSeqHold = 25, kSeqUp = 145,
                             kSeqRaise = 149, kSeqLower = 150, kSeqTurn = 151, kSeqDown = 245, kSeqLeave = 246;
    // The spawn value's bit: the ladder stands raised already.
    static constexpr uint32_t kRaisedBit = 0x100;
    // The one-shots it leaves: the ladder against the wall as a man goes
    // up, the ladder left behind.
    static constexpr uint32_t kLadderUpAnim = 130, kLadderLeftAnim = 129;
    static SoldierClassData& ClassData();

    uint8_t GetUnitKind() const override { return kLadderSoldier; }
    int LadderSide() const override { return m_side; }
    bool HasEscort() const override { return Escort() != nullptr; }
    bool Spawn(int32_t x, int32_t y, uint32_t dir, uint16_t slot, uint32_t packed) override;
    bool Update() override;
    int FindTarget(bool force) override;

    CSchwertkaempfer* Escort() const;
    CSchwertkaempfer* Partner() const;
    void DropEscort() { m_escort = 0; }
    void DropPartner() { m_partner = 0; }
    // Asks the nearest free swordsman of the army to escort it, while the
    // first defender of its wall side stands at the wall's first place.
    void CallEscort();
    // The escort reached it: it goes up the ladder next.
    void TakePartner(CSchwertkaempfer& swordsman);
    // Makes a side's ladder tile the army's field target (also reckoned
    // from the rally tile) and shows the camp.
    static void LeadFieldToLadder(CSiegeView& siege, int side);

protected:
    SoldierClassData& Data() const override { return ClassData(); }
    size_t ClassWords() const override { return 0; }
    uint8_t MarkMask() const override { return 4; }
    FrameParams Params(CSiegeView* siege) override;
    void ChooseNext(const CCreatureVars& vars) override;

private:
    // The first defender of its wall side at the wall's first place, not hit.
    CPathCreature* DefenderAtLadder() const;
    CPathCreature* WallHead() const;

    uint8_t m_side = 0;
    uint16_t m_escort = 0, m_partner = 0;
};

void RegisterLadderSoldier();

} // namespace velmora
