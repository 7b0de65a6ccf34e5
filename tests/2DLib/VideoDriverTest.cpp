// The two choices made from what SDL reports at start: whether it found a
// display at all, and which renderer presents the picture.
#include "2DLib/VideoDriver.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(VideoDriver, AnInvisibleDriverNobodyAskedForMeansNoDisplay) {
    struct Case {
        const char* current;
        const char* asked;
        bool noDisplay;
    };
    for (const Case& c : {
             Case{"offscreen", "", true},           // no X, no Wayland, no KMS: SDL's last resort
             Case{"dummy", "", true},
             Case{"evdev", "", true},
             Case{"offscreen", "x11,wayland", true},  // a list without it
             Case{"offscreen", "offscreen", false},   // asked for by name
             Case{"dummy", "DUMMY", false},           // SDL compares names in any case
             Case{"dummy", "x11,dummy", false},       // or anywhere in a list
             Case{"dummy", "dummy2", true},           // a name counts only whole
             Case{"dummy", "dumm", true},
             Case{"x11", "", false},
             Case{"wayland", "", false},
             Case{"KMSDRM", "", false},
         })
        EXPECT_EQ(IsUnaskedInvisibleDriver(c.current, c.asked), c.noDisplay) << c.current << " / " << c.asked;
}

TEST(VideoDriver, TheWindowIsMadeForGlOnlyWhereGlIsOnTheGraphicsCard) {
    struct Case {
        const char* video;
        const char* renderer;
        bool directRendering;
        bool gl;
    };
    for (const Case& c : {
             Case{"x11", "", true, true},               // a desktop's X server
             Case{"x11", "", false, false},             // Xvfb, VNC: GL would be software
             Case{"wayland", "", false, true},
             Case{"KMSDRM", "", false, true},
             Case{"offscreen", "", true, false},
             Case{"dummy", "", true, false},
             Case{"x11", "opengl", false, true},        // the player's choice decides
             Case{"x11", "OpenGLES2", false, true},
             Case{"x11", "software", true, false},
             Case{"wayland", "software", true, false},
         })
        EXPECT_EQ(WantsGlWindow(c.video, c.renderer, c.directRendering), c.gl)
            << c.video << " / " << c.renderer << " / " << c.directRendering;
}

} // namespace
} // namespace velmora
