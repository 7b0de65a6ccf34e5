/*
 * Dresses, spawns and animates the town's walking people and enters the makers of the street
 * figures. Load appends to a list the whole class shares; Spawn picks an index into that list
 * before it hands over to the base class, so the files must be loaded before figures are spawned.
 * While a figure wanders, ChooseNext queues the sequence that follows the one now ending.
 * WinterShown ties clothes and walking to the snow level the view reports.
 */
#include "creatures/Citizens.h"

#include "creatures/CreatureClasses.h"
#include "creatures/StreetFigures.h"
#include "townview/LightningView.h"

namespace velmora {

namespace {

template <class T>
CCreature* Make() {
    return new T;
}

} // namespace

bool WinterShown(const CLightningView* view) {
    // The levels that lay snow on the town.
    const int32_t level = view ? view->GetWinterLevel() : 0;
    // Both ends count as winter. Without a view the level is 0, which does not.
    return level >= 2 && level <= 5;
}

template <int Type>
bool CCitizenClass<Type>::Load(const std::string& path) {
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    // The frame check stands first in the && so that a frameless variant is dropped even when the
    // load itself reported failure.
    return KeepVariantWithFrames(Variants(), before, path) && ok;
}

// The variant is set before the base spawn, so GetClassData already answers with the right clothes
// there. Winter draws from the whole list, variant 0 included: with three variants the draw is 0,
// 1 or 2.
template <int Type>
bool CEstateCitizen<Type>::Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) {
    this->index = slot;
    if (WinterShown(this->GetView()))
        this->WearRandom();
    else
        this->Wear(0);
    return CBuerger::Spawn(px, py, first, slot, second);
}

template <int Type>
bool CEstateCitizen<Type>::CanWalk() const {
    return this->m_variant == 0 || WinterShown(this->GetView());
}

bool CKind::Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t) {
    // Children never come or go along the roads.
    return CEstateCitizen<3>::Spawn(px, py, first, slot, 0);
}

void CKind::ChooseNext(const CCreatureVars&) {
    if (m_pathState != kWandering) return;
    const uint8_t sequence = GetSequence();
    if (sequence == kWalk || sequence == kRun) {
        // Five draws in 32 set what follows; the other 27 leave the sequence that SetSequence
        // queued.
        switch (CreatureRandBelow(32)) {
        case 0: m_anim.SetNext(kGesture); break;
        case 1: m_anim.SetNext(0x84); break;
        case 2: m_anim.SetNext(kRun); break;
        case 3: m_anim.SetNext(kWalk); break;
        case 4: m_anim.SetNext(5); break;
        default: break;
        }
        return;
    }
    m_anim.SetNext(CreatureRandBelow(2) ? kWalk : kRun);
}

bool CBettler::Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) {
    index = slot;
    WearRandom();
    return CBuerger::Spawn(px, py, first, slot, second);
}

void CBettler::ChooseNext(const CCreatureVars& vars) {
    if (m_pathState != kWandering) return CBuerger::ChooseNext(vars);
    switch (GetSequence()) {
    case kWalk:
        switch (CreatureRandBelow(32)) {
        case 0: m_anim.SetNext(kGesture); break;
        case 1: m_anim.SetNext(kSitDown); break;
        default: break;
        }
        break;
    case kSeated:
        switch (CreatureRandBelow(16)) {
        case 0: m_anim.SetNext(kSeatedGesture); break;
        case 1: m_anim.SetNext(kStandUp); break;
        default: m_anim.SetNext(kSeated); break;
        }
        break;
    case kGesture: m_anim.SetNext(kWalk); break;
    case kSeatedGesture: m_anim.SetNext(kSeated); break;
    // Sitting down and standing up share sequence id 14, since 0x8E and 0xEE both give 0x0E under
    // kIdMask; the mode bits play it forward or backward.
    case kSitDown: m_anim.SetNext(CreatureRandBelow(2) ? kSeated : kSeatedGesture); break;
    case kStandUp: m_anim.SetNext(CreatureRandBelow(2) ? kWalk : kGesture); break;
    default: break;
    }
}

// The template bodies are in this file, so a class with another type code needs its own line here
// to link. The beggar's code 4 has no CEstateCitizen line because it derives from CCitizenClass
// directly.
template class CCitizenClass<0>;
template class CCitizenClass<1>;
template class CCitizenClass<2>;
template class CCitizenClass<3>;
template class CCitizenClass<4>;
template class CEstateCitizen<0>;
template class CEstateCitizen<1>;
template class CEstateCitizen<2>;
template class CEstateCitizen<3>;

void RegisterWalkingFigures() {
    SetCreatureMaker(CBuergerArm::kTypeCode, &Make<CBuergerArm>);
    SetCreatureMaker(CBuergerWohlhabend::kTypeCode, &Make<CBuergerWohlhabend>);
    SetCreatureMaker(CBuergerReich::kTypeCode, &Make<CBuergerReich>);
    SetCreatureMaker(CKind::kTypeCode, &Make<CKind>);
    SetCreatureMaker(CBettler::kTypeCode, &Make<CBettler>);
    SetCreatureMaker(CMarktschreier::kTypeCode, &Make<CMarktschreier>);
    SetCreatureMaker(CJongleur::kTypeCode, &Make<CJongleur>);
    SetCreatureMaker(CBeamter::kTypeCode, &Make<CBeamter>);
    InstallCitizenCalls();
}

} // namespace velmora
