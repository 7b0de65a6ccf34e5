// Every test program runs headless: the null video of our renderer and SDL's
// dummy video and audio drivers, unless the environment already names others
// (a developer may run a test against a real window or sound card).
#include <cstdlib>

namespace {
struct HeadlessDefaults {
    HeadlessDefaults() {
        setenv("RDX_VIDEO", "null", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} g_headlessDefaults;
} // namespace
