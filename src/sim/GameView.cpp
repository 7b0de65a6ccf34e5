/*
 * Holds the current view; the built-in one is reported as null, which reinstalls it when passed
 * back.
 */
#include "sim/GameView.h"

namespace velmora {

namespace {
IGameView g_nullView;
IGameView* g_view = &g_nullView;
} // namespace

IGameView& GameView() { return *g_view; }

IGameView* SetGameView(IGameView* view) {
    IGameView* old = g_view == &g_nullView ? nullptr : g_view;
    g_view = view ? view : &g_nullView;
    return old;
}

} // namespace velmora
