// The display files of the working folder: "gl.cfg" names the graphics
// library, "game.ini" holds the window and sound settings, and the registry
// store carries the display test's results. Our renderer draws every one of
// the six modes in software, so the test passes them all.
#include "DataGen.h"

namespace {
bool GenerateDisplay(datagen::DataGenContext& ctx) {
    bool ok = ctx.WriteText("gl.cfg", "; graphics library of the game\r\nDLL = rdxcore.dll\r\n");
    ok &= ctx.WriteText("game.ini",
                        "FullScreen = no\r\nForceRedraw = no\r\nUseFlip = no\r\n"
                        "[RDX]\r\nSmpRate=44100\r\nSmpBits=16\r\nSmpChannels=2\r\nSize=800 600\r\nColDepth=32\r\n");
    ctx.AddToFile("registry.cfg",
                  "[SOFTWARE\\Dornwerk\\Velmora]\r\n"
                  "800x600x16=OK\r\n1024x768x16=OK\r\n1280x1024x16=OK\r\n"
                  "800x600x32=OK\r\n1024x768x32=OK\r\n1280x1024x32=OK\r\n"
                  "Adapter=rdxcore\r\n");
    return ok;
}
} // namespace

VELMORA_DATAGEN("display", 5, GenerateDisplay);
