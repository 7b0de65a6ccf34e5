/*
 * Keeps one shared decoration generator, built on the first call.
 */
#include "world/Random.h"

namespace velmora {


CRand& InterfaceRand() {
    static CRand generator;
    return generator;
}

} // namespace velmora
