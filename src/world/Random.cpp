#include "world/Random.h"

namespace velmora {

CRand g_Rand;

CRand& InterfaceRand() {
    static CRand generator;
    return generator;
}

} // namespace velmora
