#include "creatures/CreatureClasses.h"

#include "creatures/ShipFlag.h"
#include "townview/Creature.h"

namespace velmora {

namespace {

template <class T>
CCreature* Make() {
    return new T;
}

} // namespace

void RegisterCreatureClasses() { SetCreatureMaker(CFahne::kTypeCode, &Make<CFahne>); }

} // namespace velmora
