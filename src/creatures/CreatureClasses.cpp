#include "creatures/CreatureClasses.h"

#include "creatures/FischerCr.h"
#include "creatures/HarbourShip.h"
#include "creatures/Kutsche.h"
#include "creatures/ShipFlag.h"
#include "creatures/SingleAnim.h"
#include "creatures/WarnZeichen.h"
#include "platform/base/System.h"
#include "townview/Creature.h"
#include "townview/CreatureVarsList.h"

namespace velmora {

namespace {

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
    SetCreatureMaker(CWarnZeichen::kTypeCode, &Make<CWarnZeichen>);
    CIsoShip::EnterClassSteps();
    CWarnZeichen::EnterViewSteps();
}

bool KeepVariantWithFrames(CCreatureVarsList& list, size_t before, const std::string& path) {
    if (list.Count() <= before) return true;
    if (list.At(before)->FrameCount(0) != 0) return true;
    ShowMessageBox("Velmora", "Creature file " + path + " refused: it has no frames in direction 0.",
                   MessageBoxKind::Warning);
    list.DropLast();
    return false;
}

} // namespace velmora
