#include "creatures/CreatureClasses.h"

#include "creatures/HarbourShip.h"
#include "creatures/ShipFlag.h"
#include "creatures/SingleAnim.h"
#include "townview/Creature.h"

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
    CIsoShip::EnterClassSteps();
}

} // namespace velmora
