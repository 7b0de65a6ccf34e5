#pragma once
// SDL's video for the whole run: started once, before the graphics library
// and the window (both use it as they find it), and stopped after the window
// has gone. Also the two choices made from what SDL and the window system
// report: whether a display was found at all, and whether the window is made
// for the accelerated renderer or presented by SDL's software renderer.

#include <string>
#include <string_view>

namespace velmora {

// Starts SDL's video unless the null video (RDX_VIDEO=null) was asked for or
// it is already running. False when no display can be opened, with `why`
// saying so in one line and naming the ways out.
bool StartVideoDriver(std::string& why);
// Stops SDL's video if StartVideoDriver started it.
void StopVideoDriver();

// Whether SDL settled on a driver that shows nothing ("offscreen", "dummy")
// although `asked` (SDL_VIDEODRIVER: empty, a name or a comma list) did not
// name it: SDL falls back to those when it finds no display.
bool IsUnaskedInvisibleDriver(std::string_view current, std::string_view asked);

// Whether the window is made for the accelerated (GL) renderer. `renderer`
// is SDL_RENDER_DRIVER as the player set it (it decides when set);
// `directRendering` says whether an X server renders GL on a graphics card
// of its own. Without one (a virtual X server), GL would be a software GL
// stack: slow to load and heavy, where SDL's own software renderer is not.
bool WantsGlWindow(std::string_view videoDriver, std::string_view renderer, bool directRendering);

// The choice above for the running SDL video.
bool WantsGlWindow();

} // namespace velmora
