// The town view's static objects: one object file per ground piece in
// "iso/objects/" (listed in "files.lst"), their textures on the town palette
// in "iso/objects/tex/", the alpha masks beside them in "fogmaps/", and the
// snowed looks of the ground for the four winter levels.
#include "DataGen.h"
#include "IsoArt.h"
#include "IsoBuildings.h"

#include "townview/ObjectFile.h"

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
};

// A set of pieces sharing one texture (and, with winter, four snowed copies).
struct Atlas {
    std::string name;
    bool winter;
    std::vector<Piece> pieces;
};

SpriteFrame Cell(size_t i) {
    return {uint16_t(i % kAtlasColumns * kIsoTileW), uint16_t(i / kAtlasColumns * kIsoRowPair), kIsoTileW,
            kIsoRowPair};
}

std::vector<Atlas> Atlases() {
    const char* sides[4] = {"ul", "ur", "dr", "dl"};
    Atlas ground{"ground", true, {}};
    const std::pair<const char*, Ground> grounds[] = {
        {"grass", Ground::Grass}, {"earth", Ground::Earth}, {"sand", Ground::Sand}, {"mud", Ground::Mud}};
    for (auto [name, g] : grounds) {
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

bool GenerateIsoObjects(DataGenContext& ctx) {
    std::string list;
    uint16_t index = 1;
    for (const Atlas& atlas : Atlases()) {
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
            spec.strips = {Cell(i)};
            spec.texture = texture;
            spec.chunks = winter;
            const std::string file = piece.file + "." + kObjectFormat;
            if (!ctx.WriteBinary(kObjectFolder + file, velmora::WriteObjectFile(spec))) return false;
            list += file;
            list.push_back('\0');
        }
    }
    if (!GenerateIsoBuildings(ctx, list, index)) return false;
    return ctx.WriteText(std::string(kObjectFolder) + "files.lst", list) && GenerateTownMaps(ctx, list);
}

} // namespace

VELMORA_DATAGEN("iso objects", 50, GenerateIsoObjects);
