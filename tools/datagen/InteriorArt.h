#pragma once
// The insides of the buildings that hang over the town view (425 x 510
// pictures, one set per building) with their small looping scenes, the
// panel's oak frame, its chains and the paper of its cover, and the bars
// round the tavern's and church's scenes.

#include "Image.h"

#include <vector>

namespace datagen {

constexpr int kInteriorW = 425;
constexpr int kInteriorH = 510;

// One looping scene of a set: where it sits in the picture, its frames
// (side by side in its texture) and its cycle.
struct InteriorLoop {
    int x, y, w, h, frames, ms;
};

// The picture of set 0, 2-4 or 6-11 (the office and the market hall have
// their own).
Image InteriorRoom(int set);
std::vector<InteriorLoop> InteriorLoops(int set);
// The frames of loop `loop` of `set`, side by side.
Image InteriorLoopStrip(int set, int loop);

// The frame's eight pieces side by side: corners (top-left, top-right,
// bottom-right, bottom-left), top and bottom edges, right and left edges.
Image InteriorFramePieces(std::vector<std::string>& frames);
Image InteriorChain();
Image InteriorPaper();
// The bars round a tavern or church scene: two level bars (frames of one
// texture) and two side bars.
Image SceneLevelBars(std::vector<std::string>& frames);
Image SceneSideBars(std::vector<std::string>& frames);
// A beam balance on its post standing at (x, y); `tilt` leans the beam
// (pixels at its ends). The market hall weighs on it, the lender on his
// desk.
void BeamScales(Image& img, float x, float y, float tilt);

} // namespace datagen
