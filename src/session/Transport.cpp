/*
 * Holds the one current transport behind a pointer that is never null, because installing null
 * brings back the do-nothing default.
 */
#include "session/Transport.h"

namespace velmora {

namespace {
ITransport g_noTransport;
ITransport* g_transport = &g_noTransport;
} // namespace

ITransport& Transport() { return *g_transport; }

ITransport* SetTransport(ITransport* transport) {
    ITransport* old = g_transport == &g_noTransport ? nullptr : g_transport;
    g_transport = transport ? transport : &g_noTransport;
    return old;
}

} // namespace velmora
