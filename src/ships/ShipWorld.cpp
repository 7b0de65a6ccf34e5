/*
 * Keeps the one installed world link and hands out the default world whenever none is installed.
 */
#include "ships/ShipWorld.h"

#include "ships/WorldShipLink.h"

namespace velmora {

namespace {
IShipWorld* g_link = nullptr;
} // namespace

IShipWorld& ShipWorld() { return g_link ? *g_link : DefaultShipWorld(); }

IShipWorld* SetShipWorld(IShipWorld* link) {
    IShipWorld* old = g_link;
    g_link = link;
    return old;
}

} // namespace velmora
