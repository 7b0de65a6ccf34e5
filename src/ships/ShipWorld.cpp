#include "ships/ShipWorld.h"

namespace velmora {

namespace {
IShipWorld g_emptyWorld;
IShipWorld* g_link = &g_emptyWorld;
} // namespace

IShipWorld& ShipWorld() { return *g_link; }

IShipWorld* SetShipWorld(IShipWorld* link) {
    IShipWorld* old = g_link == &g_emptyWorld ? nullptr : g_link;
    g_link = link ? link : &g_emptyWorld;
    return old;
}

} // namespace velmora
