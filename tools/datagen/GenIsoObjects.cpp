// The town view's static objects: one object file per ground piece in
// "iso/objects/" (listed in "files.lst"), their textures on the town palette
// in "iso/objects/tex/", the alpha masks beside them in "fogmaps/", and the
// snowed looks of the ground for the four winter levels. The pieces that
// fit themselves to their neighbours (streets, shore edges, jetties) come
// last in the list, after the buildings, so that adding them moved no
// object's index.
#include "DataGen.h"
#include "IsoArt.h"
#include "IsoBuildings.h"
#include "IsoGroundPieces.h"

#include "townview/ObjectFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace datagen;
using velmora::ObjectChunkSpec;
using velmora::ObjectFileSpec;
using velmora::SpriteFrame;

constexpr uint8_t kTypeWater = 14;
constexpr uint8_t kTypeBeach = 17; // sand running into the sea
constexpr uint8_t kTypeGround = 40;
// Grass running into sand is ground: type 19 is the rocks', and the view
// takes the first 1 x 1 piece of that type when it needs a rock.
constexpr uint8_t kTypeShore = kTypeGround;

constexpr int kAtlasColumns = 8;
// The extension of the object files ("TileFormat" of the iso script), by
// which the view finds them when the list is missing.
constexpr const char* kObjectFormat = "obj";

struct Piece {
    std::string file;
    uint8_t type;
    std::function<void(IndexedImage&, int, int)> paint;
    // The header values after the snow flag (a street's key).
    std::vector<int32_t> extra = {};
};

// A set of pieces sharing one texture (and, with winter, four snowed copies).
struct Atlas {
    std::string name;
    bool winter;
    std::vector<Piece> pieces;
    // Snow lies on the land only, never on the sea or its foam.
    bool seaStaysOpen = false;
};

bool IsSeaColour(uint8_t index) {
    return (index >= kRampWater.first && index < kRampWater.first + kRampWater.count) ||
           (index >= kRampFoam.first && index < kRampFoam.first + kRampFoam.count);
}

SpriteFrame Cell(size_t i) {
    return {uint16_t(i % kAtlasColumns * kIsoTileW), uint16_t(i / kAtlasColumns * kIsoRowPair), kIsoTileW,
            kIsoRowPair};
}

std::vector<Atlas> Atlases() {
    const char* sides[4] = {"ul", "ur", "dr", "dl"};
    Atlas ground{"ground", true, {}};
    const std::pair<const char*, Ground> grounds[] = {
        {"grass", Ground::Grass}, {"earth", Ground::Earth}, {"sand", Ground::Sand}, {"mud", Ground::Mud}};
    for (const auto& entry : grounds) {
        // Named apart, not bound: the painter below captures `g`.
        const char* name = entry.first;
        const Ground g = entry.second;
        const int variants = g == Ground::Grass ? 4 : 3;
        for (int v = 1; v <= variants; ++v) {
            const uint32_t seed = 100u * uint32_t(g) + uint32_t(v);
            ground.pieces.push_back({std::string(name) + "_" + std::to_string(v), kTypeGround,
                                     [g, seed](IndexedImage& img, int x, int y) { PaintGround(img, x, y, g, seed); }});
        }
    }
    for (int s = 0; s < 4; ++s)
        ground.pieces.push_back({std::string("shore_") + sides[s], kTypeShore, [s](IndexedImage& img, int x, int y) {
                                     PaintEdge(img, x, y, Ground::Grass, Far::Sand, s, 700u + uint32_t(s));
                                 }});
    Atlas water{"water", false, {}};
    for (int v = 1; v <= 4; ++v)
        water.pieces.push_back({"water_" + std::to_string(v), kTypeWater,
                                [v](IndexedImage& img, int x, int y) { PaintWater(img, x, y, 900u + uint32_t(v)); }});
    for (int s = 0; s < 4; ++s)
        water.pieces.push_back({std::string("beach_") + sides[s], kTypeBeach, [s](IndexedImage& img, int x, int y) {
                                    PaintEdge(img, x, y, Ground::Sand, Far::Sea, s, 800u + uint32_t(s));
                                }});
    return {ground, water};
}

// --- Pieces that fit their neighbours ---------------------------------------

constexpr float kTwoPi = 6.2831853f;

// Where a pixel of a tile picture lies on the tile's two axes: a from the
// down-left edge (-1) to the up-right edge (1), b from the up-left edge (-1)
// to the down-right edge (1).
struct TileAxes {
    float a, b;
};
TileAxes Axes(int x, int y) {
    const float p = (float(x) + 0.5f - kIsoTileW / 2.0f) / (kIsoTileW / 2.0f);
    const float q = (float(y) + 0.5f - kIsoRowPair / 2.0f) / (kIsoRowPair / 2.0f);
    return {p - q, p + q};
}
// How far towards edge k a pixel lies (1 on the edge), and where along it.
float Towards(TileAxes t, int k) {
    switch (k & 3) {
    case 0: return t.a;
    case 1: return t.b;
    case 2: return -t.a;
    default: return -t.b;
    }
}
float Along(TileAxes t, int k) { return k % 2 == 0 ? t.b : t.a; }
float Unit01(uint32_t h) { return float(h & 0xFFFF) / 65535.0f; }

IndexedImage TilePicture(const std::function<void(IndexedImage&)>& paint) {
    IndexedImage tile(kIsoTileW, kIsoRowPair, kTownKeyIndex);
    paint(tile);
    return tile;
}

// Land or beach with the far ground reaching in across the masked edges
// and corners. The line wavers along the edge with the same wave on both
// tiles that share it, so a coast runs on from tile to tile.
void PaintEdgePiece(IndexedImage& img, int ox, int oy, Edge edge, uint8_t mask, uint32_t seed) {
    const bool surf = edge == Edge::Surf;
    const IndexedImage nearTile = TilePicture([&](IndexedImage& t) {
        PaintGround(t, 0, 0, surf ? Ground::Sand : Ground::Grass, seed);
    });
    const IndexedImage farTile = TilePicture([&](IndexedImage& t) {
        // The seeds of the plain sand and water pieces, so the far side
        // matches the tile beyond.
        if (surf) PaintWater(t, 0, 0, 901u + seed % 4);
        else PaintGround(t, 0, 0, Ground::Sand, 201u + seed % 3);
    });
    const float line = surf ? 0.15f : 0.3f;
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            const TileAxes t = Axes(x, y);
            auto past = [&](int k) {
                return Towards(t, k) - line - 0.07f * std::sin(kTwoPi * Along(t, k) + float(k & 1));
            };
            // Two far edges meet in a corner that the coast cuts straight
            // through the middle of the tile, so that a coast running
            // straight down or across the screen stays straight: it passes
            // through the corners of the whole tiles beside it, which bear
            // only a nick at that corner.
            auto cut = [&](int k) {
                const float across = 0.5f * (Towards(t, k) - Towards(t, k + 1));
                return 0.5f * (Towards(t, k) + Towards(t, k + 1)) - 0.06f * std::sin(3.14159265f * across);
            };
            float depth = -2.0f;
            for (int k = 0; k < 4; ++k) {
                const bool here = mask >> k & 1, next = mask >> ((k + 1) % 4) & 1, prev = mask >> ((k + 3) % 4) & 1;
                if (here && next) depth = std::max(depth, cut(k));
                else if (here && !prev) depth = std::max(depth, past(k));
                if (mask >> (4 + k) & 1) depth = std::max(depth, std::min(Towards(t, k), Towards(t, k + 1)) - 0.75f);
            }
            const uint32_t h = Hash(x, y, seed + 7);
            uint8_t c = nearTile.Get(x, y);
            if (depth > 0) c = farTile.Get(x, y);
            else if (surf && depth > -0.08f) c = RampIndex(kRampFoam, 0.4f + 0.6f * Unit01(h));
            else if (surf && depth > -0.24f) c = RampIndex(kRampSand, 0.05f + 0.2f * Unit01(h)); // wet sand
            else if (!surf && depth > -0.1f && h % 3 == 0) c = farTile.Get(x, y); // sand among the last tufts
            img.Set(ox + x, oy + y, c);
        }
}

// A street piece: the road from the middle out across every joined edge,
// the corner between two joined edges paved too (so a square of streets is
// paved whole), grass where the street ends. Cobbles lie in staggered
// courses along the tile lattice, so they run on across tiles.
void PaintStreet(IndexedImage& img, int ox, int oy, Paving paving, uint8_t mask) {
    const IndexedImage verge = TilePicture([&](IndexedImage& t) { PaintGround(t, 0, 0, Ground::Grass, 1u + mask % 4); });
    const IndexedImage earth = TilePicture([&](IndexedImage& t) { PaintGround(t, 0, 0, Ground::Earth, 101u + mask % 3); });
    constexpr float kHalfWidth = 0.45f;
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            const TileAxes t = Axes(x, y);
            float inside = std::min(kHalfWidth - std::fabs(t.a), kHalfWidth - std::fabs(t.b));
            for (int k = 0; k < 4; ++k) {
                const bool joined = !(mask >> k & 1), nextJoined = !(mask >> ((k + 1) % 4) & 1);
                if (joined)
                    inside = std::max(inside, std::min(kHalfWidth - std::fabs(Along(t, k)), Towards(t, k) + kHalfWidth));
                if (joined && nextJoined)
                    inside = std::max(inside, std::min(Towards(t, k), Towards(t, k + 1)) + kHalfWidth);
            }
            const uint32_t h = Hash(x, y, 1300u + mask);
            uint8_t c = verge.Get(x, y);
            if (paving == Paving::Earth) {
                // Trodden earth, its edge frayed into the grass.
                if (inside + 0.08f * (Unit01(h) - 0.5f) > 0) c = earth.Get(x, y);
            } else if (inside > 0) {
                float u, v;
                TileLattice(float(x) + 0.5f, float(y) + 0.5f, u, v);
                const float su = u * 4.0f, sv = v * 4.0f;
                const int course = int(std::floor(sv));
                const float shifted = su + (course & 1 ? 0.5f : 0.0f);
                const float fu = shifted - std::floor(shifted), fv = sv - float(course);
                const uint32_t stone = Hash((int(std::floor(shifted)) % 4 + 4) % 4, (course % 4 + 4) % 4, 1400u);
                if (inside < 0.07f) c = RampIndex(kRampStone, 0.3f + 0.15f * Unit01(h)); // the kerb
                else if (fu < 0.14f || fv < 0.16f) c = RampIndex(kRampMud, 0.25f + 0.2f * Unit01(h)); // joints
                else c = RampIndex(kRampStone, 0.42f + 0.3f * Unit01(stone) + (fu < 0.4f && fv < 0.45f ? 0.12f : 0.0f));
            }
            img.Set(ox + x, oy + y, c);
        }
}

// A planked jetty over the water, running from its shore edge (down-left
// for one running up-right, up-left for one running down-right) to the
// far edge, or ending in a head on posts.
void PaintJetty(IndexedImage& img, int ox, int oy, JettyRun run, bool head) {
    PaintWater(img, ox, oy, 950u + uint32_t(run));
    const int k = run == JettyRun::UpRight ? 0 : 1;
    constexpr float kHalfWidth = 0.36f;
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            const TileAxes t = Axes(x, y);
            const float along = Towards(t, k), across = Along(t, k);
            // Which side of the deck lies lower on the screen.
            const float below = k == 0 ? across : -across;
            if (head && along > 0.45f) continue;
            if (std::fabs(across) <= kHalfWidth) {
                const float plank = std::fmod(along + 1.0f, 0.25f);
                const uint32_t n = Hash(int((along + 1.0f) / 0.25f), 0, 1500u);
                uint8_t c = Lit(kRampWood, 0.5f + 0.25f * Unit01(n), true);
                if (plank < 0.04f) c = RampIndex(kRampWood, 0.08f);
                if (kHalfWidth - std::fabs(across) < 0.07f) c = RampIndex(kRampWood, 0.22f); // the edge beams
                if (head && along > 0.28f && kHalfWidth - std::fabs(across) < 0.14f)
                    c = RampIndex(kRampWood, 0.12f); // the head's posts
                img.Set(ox + x, oy + y, c);
            } else if (below > kHalfWidth && below < kHalfWidth + 0.16f) {
                img.Set(ox + x, oy + y, RampIndex(kRampWater, 0.05f)); // the deck's shadow on the water
            }
        }
}

std::vector<Atlas> FittedAtlases() {
    Atlas streets{"streets", true, {}};
    for (const Paving paving : {Paving::Cobbles, Paving::Earth})
        for (uint8_t mask = 0; mask < 16; ++mask)
            streets.pieces.push_back({StreetPieceName(paving, mask), kTypeStreetPiece,
                                      [paving, mask](IndexedImage& img, int x, int y) { PaintStreet(img, x, y, paving, mask); },
                                      {StreetKey(paving, mask)}});
    Atlas shore{"shore_edges", true, {}}, surf{"surf_edges", true, {}, true};
    for (unsigned m = 1; m < 256; ++m) {
        const uint8_t mask = uint8_t(m);
        if (ReduceEdgeMask(mask) != mask) continue;
        shore.pieces.push_back({EdgePieceName(Edge::Shore, mask), kTypeEdgePiece, [mask](IndexedImage& img, int x, int y) {
                                    PaintEdgePiece(img, x, y, Edge::Shore, mask, 1u + mask % 4);
                                }});
        surf.pieces.push_back({EdgePieceName(Edge::Surf, mask), kTypeEdgePiece, [mask](IndexedImage& img, int x, int y) {
                                   PaintEdgePiece(img, x, y, Edge::Surf, mask, 201u + mask % 3);
                               }});
    }
    Atlas jetties{"jetties", false, {}};
    for (const JettyRun run : {JettyRun::UpRight, JettyRun::DownRight})
        for (const bool head : {false, true})
            jetties.pieces.push_back({JettyPieceName(run, head), kTypeJetty,
                                      [run, head](IndexedImage& img, int x, int y) { PaintJetty(img, x, y, run, head); }});
    // Last, so that the pieces before keep their numbers.
    Atlas approaches{"approaches", true, {}};
    for (uint8_t mask = 0; mask < 16; ++mask)
        approaches.pieces.push_back({ApproachPieceName(mask), kTypeApproach, [mask](IndexedImage& img, int x, int y) {
                                         PaintStreet(img, x, y, Paving::Earth, mask);
                                     }});
    return {streets, shore, surf, jetties, approaches};
}

// Writes an atlas's texture (and its snowed copies) and one object file per
// piece, appending the files to the list and numbering them from `index`.
bool WriteAtlas(DataGenContext& ctx, const Atlas& atlas, std::string& list, uint16_t& index) {
    const int rows = int((atlas.pieces.size() + kAtlasColumns - 1) / kAtlasColumns);
    IndexedImage art(kAtlasColumns * kIsoTileW, rows * kIsoRowPair, kTownKeyIndex);
    for (size_t i = 0; i < atlas.pieces.size(); ++i) atlas.pieces[i].paint(art, Cell(i).x, Cell(i).y);
    const std::string texture = kTextureFolder + atlas.name + ".png";
    if (!WriteIndexedPng(ctx, texture.c_str(), art, TownPalette())) return false;
    const std::string fog = velmora::FogTextureName(texture);
    if (!WriteIndexedPng(ctx, fog.c_str(), MaskOf(art), MaskPalette())) return false;

    std::vector<ObjectChunkSpec> winter;
    if (atlas.winter)
        for (int slot = 1; slot < velmora::kWinterSlots; ++slot) {
            IndexedImage snowed = art;
            for (size_t i = 0; i < atlas.pieces.size(); ++i)
                PaintSnowCover(snowed, Cell(i).x, Cell(i).y, 0.25f * float(slot), 40u + uint32_t(i));
            if (atlas.seaStaysOpen)
                for (int y = 0; y < art.Height(); ++y)
                    for (int x = 0; x < art.Width(); ++x)
                        if (IsSeaColour(art.Get(x, y))) snowed.Set(x, y, art.Get(x, y));
            const std::string name = kTextureFolder + atlas.name + "_w" + std::to_string(slot) + ".png";
            if (!WriteIndexedPng(ctx, name.c_str(), snowed, TownPalette())) return false;
            winter.push_back({velmora::kChunkWinter, {{uint32_t(slot)}, 0, 0, {}, name, kTownColourKey}});
        }

    for (size_t i = 0; i < atlas.pieces.size(); ++i) {
        const Piece& piece = atlas.pieces[i];
        ObjectFileSpec spec;
        spec.index = index++;
        spec.type = piece.type;
        spec.colourKey = kTownColourKey;
        spec.image = Cell(i);
        spec.footprintLeft = spec.footprintRight = 1;
        spec.headerValues = {atlas.winter ? 1 : 0};
        spec.headerValues.insert(spec.headerValues.end(), piece.extra.begin(), piece.extra.end());
        spec.strips = {Cell(i)};
        spec.texture = texture;
        spec.chunks = winter;
        const std::string file = piece.file + "." + kObjectFormat;
        if (!ctx.WriteBinary(kObjectFolder + file, velmora::WriteObjectFile(spec))) return false;
        list += file;
        list.push_back('\0');
    }
    return true;
}

bool GenerateIsoObjects(DataGenContext& ctx) {
    std::string list;
    uint16_t index = 1;
    for (const Atlas& atlas : Atlases())
        if (!WriteAtlas(ctx, atlas, list, index)) return false;
    if (!GenerateIsoBuildings(ctx, list, index)) return false;
    for (const Atlas& atlas : FittedAtlases())
        if (!WriteAtlas(ctx, atlas, list, index)) return false;
    return ctx.WriteText(std::string(kObjectFolder) + "files.lst", list) && GenerateTownMaps(ctx, list);
}

} // namespace

VELMORA_DATAGEN("iso objects", 50, GenerateIsoObjects);
