/*
 * Fills the view's maker table, from type code to allocating function, and holds the frame check
 * that class loaders share. RegisterCreatureClasses enters the makers listed here and leaves the
 * town's people and the soldiers to their own registration functions. KeepVariantWithFrames does
 * its work after a load, comparing the list with the count taken before it.
 */
#include "creatures/CreatureClasses.h"

#include "creatures/Animals.h"
#include "creatures/Citizens.h"
#include "creatures/FischerCr.h"
#include "creatures/HarbourShip.h"
#include "creatures/Kutsche.h"
#include "creatures/ShipFlag.h"
#include "creatures/Shots.h"
#include "creatures/SiegeEngines.h"
#include "creatures/SingleAnim.h"
#include "creatures/Soldiers.h"
#include "creatures/TownGate.h"
#include "creatures/WarnZeichen.h"
#include "creatures/Weather.h"
#include "platform/base/System.h"
#include "townview/Creature.h"
#include "townview/CreatureVarsList.h"

namespace velmora {

namespace {

// Gives each class a plain function whose address can stand in the table. The new figure is handed
// over as a bare pointer and not kept here.
template <class T>
CCreature* Make() {
    return new T;
}

} // namespace

void RegisterCreatureClasses() {
    SetCreatureMaker(CIsoShip::kTypeCode, &Make<CIsoShip>);
    SetCreatureMaker(CFahne::kTypeCode, &Make<CFahne>);
    SetCreatureMaker(CSingleAnim::kTypeCode, &Make<CSingleAnim>);
    SetCreatureMaker(CKutsche::kTypeCode, &Make<CKutsche>);
    SetCreatureMaker(CFischerCr::kTypeCode, &Make<CFischerCr>);
    SetCreatureMaker(CWolke::kTypeCode, &Make<CWolke>);
    SetCreatureMaker(CNebelWolke::kTypeCode, &Make<CNebelWolke>);
    SetCreatureMaker(CSchneeFlocke::kTypeCode, &Make<CSchneeFlocke>);
    SetCreatureMaker(CWeatherParticle::kTypeCode, &Make<CWeatherParticle>);
    SetCreatureMaker(CBird::kTypeCode, &Make<CBird>);
    SetCreatureMaker(CWaldtier::kTypeCode, &Make<CWaldtier>);
    SetCreatureMaker(CStadttier::kTypeCode, &Make<CStadttier>);
    SetCreatureMaker(CPestratte::kTypeCode, &Make<CPestratte>);
    SetCreatureMaker(CFisch::kTypeCode, &Make<CFisch>);
    SetCreatureMaker(CSchuss::kTypeCode, &Make<CSchuss>);
    SetCreatureMaker(CSplinter::kTypeCode, &Make<CSplinter>);
    SetCreatureMaker(CCannonBall::kTypeCode, &Make<CCannonBall>);
    SetCreatureMaker(CWarnZeichen::kTypeCode, &Make<CWarnZeichen>);
    SetCreatureMaker(CBlide::kTypeCode, &Make<CBlide>);
    SetCreatureMaker(CRammbock::kTypeCode, &Make<CRammbock>);
    SetCreatureMaker(CStadttorCr::kTypeCode, &Make<CStadttorCr>);
    CIsoShip::EnterClassSteps();
    CSingleAnim::EnterViewCalls();
    CSiegeEngine::EnterViewCalls();
    CPathCreature::EnterViewCalls();
    CWarnZeichen::EnterViewSteps();
    RegisterWalkingFigures();
    RegisterSoldierClasses();
}

bool KeepVariantWithFrames(CCreatureVarsList& list, size_t before, const std::string& path) {
    // Nothing was added, so there is nothing to refuse. This true does not mean that the load
    // worked; callers combine it with the load's own result.
    if (list.Count() <= before) return true;
    // The new variant sits at index `before`: a list that held 3 has it at 3. DropLast below
    // removes that same entry as long as one load adds one variant.
    if (list.At(before)->FrameCount(0) != 0) return true;
    ShowMessageBox("Velmora", "Creature file " + path + " refused: it has no frames in direction 0.",
                   MessageBoxKind::Warning);
    list.DropLast();
    return false;
}

} // namespace velmora
