#pragma once
// The town view's buildings: a painter of half-timbered, stone and brick
// houses on the isometric grid, and the object files it feeds.

#include "DataGen.h"
#include "IsoArt.h"

#include "townview/ObjectFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

// The painter's materials, shared by the houses and the town's other
// buildings so that one town comes out of one set of walls and roofs.
enum class Wall { Timber, Stone, Brick, Plank };
enum class Roof { Thatch, Slate, Tile, Shingle };

struct IsoPt {
    float x, y;
};
inline IsoPt operator+(IsoPt a, IsoPt b) { return {a.x + b.x, a.y + b.y}; }
inline IsoPt operator-(IsoPt a, IsoPt b) { return {a.x - b.x, a.y - b.y}; }
inline IsoPt operator*(IsoPt a, float k) { return {a.x * k, a.y * k}; }

// The colour of a face pixel from its place on the face: u along the first
// edge, v along the last.
using FaceShade = std::function<uint8_t(float u, float v)>;
// Fills a convex polygon into the cell (ox, oy, w, h) of an atlas, clipped to
// the cell; `flip` mirrors it inside the cell.
void FillFace(IndexedImage& img, int ox, int oy, int w, int h, bool flip, const std::vector<IsoPt>& poly,
              const FaceShade& shade);
// A ramp's colour at t, darkened on the faces turned from the light.
uint8_t Lit(Ramp r, float t, bool lit);
uint32_t PaintHash(uint32_t a, uint32_t b);
// A wall face `len` long and `h` high; a roof plane `len` along its eave and
// `depth` up its slope.
uint8_t WallPixel(Wall wall, bool lit, float u, float v, float len, float h, uint32_t seed);
uint8_t RoofPixel(Roof roof, bool lit, float u, float v, float len, float depth, uint32_t seed);

// The strips of a picture of footprint left x right whose atlas cell starts
// at (ox, oy) and is h high: the anchor strip (left - 1) is a whole tile
// wide, the others half a tile; each ends on its cell's lowest point.
std::vector<velmora::SpriteFrame> FootprintStrips(int left, int right, int ox, int oy, int h);

// Where ground point (a, b) of a picture of footprint left x ..., h high,
// lies: a cells along the left edge and b along the right edge from the
// front corner, z pixels up.
IsoPt IsoGround(int left, int h, float a, float b, float z = 0);

// The shadow of boxes standing on a picture's footprint (a0..a1, b0..b1)
// z high: stretched down to the right along the ground, in the grey that
// the view multiplies the ground with. `dx`, `dy` place its corner in the
// picture; a mirrored picture casts the shadow of its mirrored boxes.
struct ShadowCaster {
    float a0, a1, b0, b1, z;
};
struct ShadowPicture {
    IndexedImage img{1, 1, kTownKeyIndex};
    int dx = 0, dy = 0;
    bool empty = true;
};
ShadowPicture PaintShadow(int left, int width, int h, bool flip, const std::vector<ShadowCaster>& casters);
// The shadow chunk of a picture at (x, 0) of its atlas whose shadow lies at
// (sx, sy).
velmora::ObjectChunkSpec ShadowChunk(const ShadowPicture& shadow, int x, int sx, int sy);

// Writes the town's other buildings, its monuments, reefs, rocks and
// scenery, as GenerateIsoBuildings does.
bool GenerateTownBuildings(DataGenContext& ctx, std::string& list, uint16_t& index);

// Writes the building objects and their textures, appending each file to
// the object list (NUL-ended names) and numbering them from `index`.
bool GenerateIsoBuildings(DataGenContext& ctx, std::string& list, uint16_t& index);

// Where the object files and their pictures go in the data set.
inline constexpr const char* kObjectFolder = "iso/objects/";
inline constexpr const char* kTextureFolder = "iso/objects/tex/";

// A house stands on kHouseFoot x kHouseFoot cells.
inline constexpr int kHouseFoot = 2;

// Writes the town maps, naming the objects of the list (NUL-ended names,
// numbered from 1 in their order) by file name without extension.
bool GenerateTownMaps(DataGenContext& ctx, const std::string& objectList);

} // namespace datagen
