#pragma once
// The people of the town's streets: the poor, well-off and rich citizens,
// the child and the beggar, who walk (CBuerger), and the market crier, the
// juggler and the town official (StreetFigures.h). Each class keeps its own
// variants, one per creature file, and every figure its variant's index.

#include "creatures/Buerger.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace velmora {

// What every walking class of the town's people has: its variant list, the
// figure's variant and a file that must show a frame.
template <int Type>
class CCitizenClass : public CBuerger {
public:
    static constexpr int kTypeCode = Type;
    static CCreatureVarsList& Variants() {
        static CCreatureVarsList list;
        return list;
    }
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(m_variant); }
    bool Load(const std::string& path) override;
    uint8_t GetVariant() const { return m_variant; }

protected:
    // The figure wears variant `v` (kept when the class has no such one).
    void Wear(size_t v) {
        if (v < Variants().Count()) m_variant = uint8_t(v);
    }
    void WearRandom() {
        const size_t n = std::min<size_t>(Variants().Count(), 255);
        if (n) m_variant = uint8_t(CreatureRandBelow(uint32_t(n)));
    }
    uint8_t m_variant = 0;
};

// The citizens of the three estates: their winter clothes (variants 1 and
// up) only in winter.
template <int Type>
class CEstateCitizen : public CCitizenClass<Type> {
public:
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override;
    // A figure in winter clothes leaves the town once the winter is over.
    bool CanWalk() const override;
};

class CBuergerArm : public CEstateCitizen<0> {};
class CBuergerWohlhabend : public CEstateCitizen<1> {};
class CBuergerReich : public CEstateCitizen<2> {};

// A child never walks the paths: it always stands where it is put, and
// runs now and then.
class CKind : public CEstateCitizen<3> {
public:
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override;

protected:
    void ChooseNext(const CCreatureVars& vars) override;
};

// The beggar sits down in the street now and then, and makes for the
// church when the town has given alms.
class CBettler : public CCitizenClass<4> {
public:
    // Sequences: sitting down (and, backwards, standing up), seated, a gesture while seated.
    static constexpr uint8_t kSitDown = 0x8E, kStandUp = 0xEE, kSeated = 7, kSeatedGesture = 0x88;
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override;

protected:
    void ChooseNext(const CCreatureVars& vars) override;
};

// Whether the view shows the town in winter.
bool WinterShown(const CLightningView* view);

// Enters the makers of the town's people (codes 0 to 7) and the view's
// calls into the citizens.
void RegisterWalkingFigures();

} // namespace velmora
