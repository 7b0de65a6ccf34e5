#pragma once
// The moving parts of the town's buildings: the tracks the standard
// controllers play (smoke, steam, a loom, a pitch cauldron, the wall's
// defenders) and the tables of the buildings that animate by hand (the
// farms' growth stages and workers, the ironworks' furnace, the fishermen's
// nets, the sawmill's workers). A building's tracks are written in order as
// chunks of type 3, 4, ...: track t is the chunks of type t + 3, one chunk
// per sequence.

#include "DataGen.h"
#include "Image.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct GenSequence {
    std::vector<uint32_t> params;
    int frames;
};

// A track: its sequences, and a painter for each frame on its own w x h
// picture whose bottom centre stands on ground point (a, b, z) of the
// building. A `whole` track paints each frame over the building's whole
// picture as painted before mirroring (w, h and the point unused); the
// writer cuts each sequence to what its frames cover.
struct GenTrack {
    float a, b, z;
    int w, h;
    std::vector<GenSequence> sequences;
    std::function<void(IndexedImage&, int sequence, int frame)> paint;
    bool whole = false;
};

// The tracks of the workshops, farms, the ironworks, the fishermen's house,
// the sawmill and the wall pieces, by object file name without extension;
// none for other files.
std::vector<GenTrack> WorksTracksOf(const std::string& file);

// The copies of a swaying picture: copy k (1 .. kSwayFrames - 1) leans its
// upper rows by a pixel or two; copy 0 is the picture itself.
inline constexpr int kSwayFrames = 6;
IndexedImage SwayCopy(const IndexedImage& picture, int copy, int key);
// Snow on the upper edges of a picture's opaque pixels, more with `level`
// 1..4.
void PaintSnowOnEdges(IndexedImage& img, int level, int key, uint32_t seed);

// Writes the cross-fading flagstones: one ground piece whose wet sheen fades
// in and out, with a look of its own for every winter level.
bool GenerateFlagstones(DataGenContext& ctx, std::string& list, uint16_t& index);

} // namespace datagen
