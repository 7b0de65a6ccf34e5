// What the simulation puts on the town view's map and takes off it, the
// lookups those share (an object of a type by its key, the owners of a
// footprint, passability for walkers) and figures made at a point.
#include "townview/LightningView.h"

#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectFactory.h"
#include "townview/StdObj.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Random.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int32_t kTypeWater = 14;
constexpr int32_t kTypePlaza = 16;
constexpr int32_t kTypeReef = 18;
constexpr int32_t kTypeRock = 19;
constexpr int32_t kTypeStreet = 23;
constexpr int32_t kTypeBridge = 24;
// Ground a street joins besides streets, plazas and bridges.
constexpr int32_t kTypeQuayWay = 28;
constexpr int32_t kTypeGround = 40;
constexpr int32_t kTypeHarbourDefence = 41;
constexpr int32_t kTypeOwnOffice = 44, kTypeRivalOffice = 45;
constexpr int32_t kTypeWallSegment = 47;
// Layer-1 objects figures walk through (gateways and arches).
constexpr int32_t kWalkThroughA = 48, kWalkThroughB = 49;
// A wall segment's key with this low byte names a piece of the wall builder.
constexpr uint32_t kWallBuilderKey = 255;
// A segment is three pieces; the town owns its walls.
constexpr uint32_t kWallSegmentPieces = 3;
constexpr uint8_t kWallSegmentOwner = 255;
// Walkers of mode 255 keep off the grass.
constexpr uint8_t kModeNoGrass = 255;
// The key of a one-tile reef or rock: footprint 1 x 1.
constexpr uint32_t kOneTileKey = 0x10001;
// The dust of a collapse: one-shot figures facing 32, animation 36.
constexpr int kDustFigure = 18;
constexpr uint32_t kDustFacing = 32, kDustAnimation = 36;
// These are tries per tile: a draw that misses the tile's diamond raises no puff, so a tile can
// show fewer.
constexpr int kDustPerTile = 3;
constexpr int32_t kFallbackRegion = 2;

int DecorationDraw() { return InterfaceRand().Next(); }

// The region whose looks a family shows: its own, or region 2's when the
// family has no set of its own for it.
int32_t RegionOr2(bool present) { return present ? int32_t(g_ObjectView.regionStyle) : kFallbackRegion; }

// A style owns 18 looks in a row, starting at 18 times its number, so style 2 covers looks 36 to
// 53. One look with strips is enough to count the set as present. The bound comes first because a
// style past the last one has no looks to ask for.
bool HouseSetPresent(uint32_t style) {
    if (style >= uint32_t(CWohnhaus::kStyles)) return false;
    for (int look = 0; look < 18; ++look)
        if (!CWohnhaus::Look(int(18 * style) + look).strips.empty()) return true;
    return false;
}

// Whether a loaded object of `type` is the variant `key` names.
bool VariantMatches(int32_t type, CStdObj& obj, uint32_t key) {
    // Most families pack region and variant into one look number, so the cases below take the look
    // apart again and compare each half. The key a caller passes never carries the region.
    const uint32_t region = g_ObjectView.regionStyle;
    switch (type) {
    case 4:
        // The look is 4 times the region plus the key: look 9 is variant 1 of region 2. Unlike the
        // houses and towers, this family has no fallback to region 2.
        if (auto* o = dynamic_cast<CStadtKirche*>(&obj)) return uint32_t(o->GetLook()) / 4 == region && uint32_t(o->GetLook()) % 4 == key;
        return false;
    case 6:
    case 10:
    case 55:
        if (auto* o = dynamic_cast<CDenkmal*>(&obj)) return uint32_t(o->GetKey()) == key;
        return false;
    case kTypeReef:
    // The key is the footprint itself, right side in the high half and left side in the low half,
    // which is why kOneTileKey finds the 1 x 1 pieces.
    case kTypeRock: return ((uint32_t(obj.GetFootprintRight()) << 16) | obj.GetFootprintLeft()) == key;
    case kTypeHarbourDefence:
        // Here the region is the low part: look 7 is variant 1 (7 / 5) of region 2 (7 % 5).
        if (auto* o = dynamic_cast<CTowerObject*>(&obj))
            return int32_t(o->GetLook() % 5) == RegionOr2(CTowerObject::IsPresent(int(region))) &&
                   uint32_t(o->GetLook() / 5) == key;
        return false;
    case 42:
    case 80:
    case 81:
        // The key holds the facing in the high half and the house's own key in the low half. The
        // set number (look / 18) must also be the current region's, or region 2's when the region
        // has no house set.
        if (auto* o = dynamic_cast<CWohnhaus*>(&obj))
            return ((uint32_t(o->GetFacing()) << 16) | o->GetKey()) == key &&
                   int32_t(o->GetLook() / 18) == RegionOr2(HouseSetPresent(region));
        return false;
    case 44:
        if (auto* o = dynamic_cast<CSpielerKontor*>(&obj)) return uint32_t(o->GetLook()) == key;
        return false;
    case 46:
        if (auto* o = dynamic_cast<CMauerturm*>(&obj)) {
            // Ten directions per region: look 23 is region 2 with the fourth entry of kDirections,
            // and the key is compared with that entry's value, not with its position.
            const int v = o->GetLook();
            return uint32_t(CMauerturm::kDirections[size_t(v % 10)]) == key &&
                   v / 10 == RegionOr2(CMauerturm::IsPresent(int(10 * region)));
        }
        return false;
    case kTypeWallSegment:
        if (auto* o = dynamic_cast<CWallObject*>(&obj)) {
            // The look packs four things: piece (v % 3), facing (32 for the first three of each
            // six, else 224), region (v % 30 / 6) and variant (v / 30). Look 47 is piece 2, facing
            // 224, region 2, variant 1, so it answers to the key 0xE00102.
            const uint32_t v = o->GetLook(), facing = v % 6 < 3 ? 32 : 224;
            return ((v % 3) | (facing << 16) | ((v / 30) << 8)) == key &&
                   int32_t(v % 30 / 6) == RegionOr2(CWallObject::IsPresent(int(6 * region)));
        }
        return false;
    case 95:
        // Only the low byte of the key counts; higher bits are ignored.
        if (auto* o = dynamic_cast<CMine*>(&obj)) return uint32_t(o->GetFacing()) == (key & 0xFF);
        return false;
    case 102:
        // There are two facings only: look 0 answers to key 32, every other look to key 224.
        if (auto* o = dynamic_cast<CLagerhaus*>(&obj)) return (o->GetLook() == 0 ? 32u : 224u) == key;
        return false;
    case 105:
        // The key plays no part here; the region alone decides.
        if (auto* o = dynamic_cast<CKapelle*>(&obj)) return uint32_t(o->GetLook()) == region;
        return false;
    // Families without variants take any key, so the first loaded object of the type is found.
    default: return true;
    }
}

// Groups of street pieces are the join masks 0 to 15 built in UpdateStreetJoins. Anything that is
// no street, a null object included, gets 16 and so sorts behind all of them.
uint8_t StreetGroup(CStdObj* obj) {
    auto* street = dynamic_cast<CStrasse*>(obj);
    return street ? street->GetGroup() : 16;
}

} // namespace

// --- Looking objects up ---------------------------------------------------------------

uint16_t CLightningView::FindObjectOfType(int32_t type, uint32_t key, uint16_t lowest) {
    // Returns an object index, or 0 when there is nothing to show, so callers test for 0. The
    // limit `lowest` is applied in the general search at the end only; water and streets ignore
    // it.
    if (type < 0 || type >= kObjectTypeCount) return 0;
    const std::vector<uint16_t>& list = m_Objects.TypeList(type);
    if (list.empty()) return 0;
    // Any water tile will do, so one is drawn at random and the key is ignored. Two calls can give
    // different tiles.
    if (type == kTypeWater) return list[size_t(DecorRand()) % list.size()];
    if (type == kTypeStreet) {
        // The streets in the order of their groups (an exchange sort, as the
        // street joining expects); a key picks among those of group 0.
        std::vector<uint16_t> sorted = list;
        for (size_t i = 0; i < sorted.size(); ++i)
            for (size_t j = i + 1; j < sorted.size(); ++j)
                if (StreetGroup(m_Objects.Get(sorted[i])) > StreetGroup(m_Objects.Get(sorted[j])))
                    std::swap(sorted[i], sorted[j]);
        // Entry g ends up as the number of streets whose group is below g, which is where group g
        // starts in the sorted list. With groups 0, 0 and 3, entry 0 is 0, entries 1 to 3 are 2
        // and entries 4 to 16 are 3.
        std::fill(std::begin(m_StreetGroupStart), std::end(m_StreetGroupStart), uint8_t{0});
        for (uint16_t index : sorted) {
            const uint8_t group = StreetGroup(m_Objects.Get(index));
            for (int g = group + 1; g <= 16; ++g) ++m_StreetGroupStart[g];
        }
        // With those numbers group 0 has 2 - 0 = 2 pieces, and key 5 takes the second of them (5 %
        // 2 = 1). The early return below also keeps the modulo from dividing by zero.
        const size_t groupZero = size_t(m_StreetGroupStart[1]) - m_StreetGroupStart[0];
        // A place without a street of group 0 has no plain street to lay.
        if (groupZero == 0) return 0;
        return sorted[m_StreetGroupStart[0] + key % groupZero];
    }
    // Callers pass 1 as `lowest`, which keeps index 0, the mark for no object, out of the results.
    for (uint16_t index : list) {
        if (index < lowest) continue;
        CStdObj* obj = m_Objects.Get(index);
        if (obj && VariantMatches(type, *obj, key)) return index;
    }
    return 0;
}

// --- Street joining ------------------------------------------------------------------

void CLightningView::UpdateStreetJoins(uint32_t firstCol, uint32_t firstRow, uint32_t lastCol, uint32_t lastRow) {
    // Refits the streets and plazas in a rectangle of map tiles, both corners included. Only the
    // far corner is cut to the map; a near corner beyond it simply leaves the loops empty.
    if (!HasMap()) return;
    lastCol = std::min(lastCol, uint32_t(m_MapWidth - 1));
    lastRow = std::min(lastRow, uint32_t(m_MapHeight - 1));
    const std::vector<uint16_t>& streets = m_Objects.TypeList(kTypeStreet);
    auto lyingAt = [this](uint32_t col, uint32_t row) -> CStdObj* {
        const uint32_t* cell = CellAt(kLayerGround, int32_t(col), int32_t(row));
        return cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
    };
    // Plazas, bridges and quay ways count as neighbours to join, but the loop below changes only
    // cells that hold a street or a plaza.
    auto joins = [](CStdObj* o) {
        if (!o) return false;
        const int32_t t = o->GetType();
        return t == kTypePlaza || t == kTypeStreet || t == kTypeBridge || t == kTypeQuayWay;
    };
    // The order fixes the mask's bits: bit 0 is up-right, bit 1 down-right, bit 2 down-left, bit 3
    // up-left. It has to agree with the group numbers of the street pieces.
    static constexpr uint8_t kJoinDirs[4] = {kDirUpRight, kDirDownRight, kDirDownLeft, kDirUpLeft};
    for (uint32_t row = firstRow; row <= lastRow; ++row)
        for (uint32_t col = firstCol; col <= lastCol; ++col) {
            CStdObj* lying = lyingAt(col, row);
            if (!lying || (lying->GetType() != kTypeStreet && lying->GetType() != kTypePlaza)) continue;
            // A set bit means a closed side, so 0 joins on all four sides and 15 stands alone. A
            // street running from up-right to down-left is closed on bits 1 and 3, which gives 2 +
            // 8 = 10. A step off the map counts as closed too.
            uint8_t mask = 0;
            for (int k = 0; k < 4; ++k) {
                uint32_t c = col, r = row;
                if (!StepTile(&c, &r, kJoinDirs[k]) || !joins(lyingAt(c, r))) mask |= uint8_t(1 << k);
            }
            const auto* street = dynamic_cast<const CStrasse*>(lying);
            // A street that already has the right shape stays, and so does a plaza joined on all
            // sides. A plaza with a closed side goes on and becomes a street piece. Since streets
            // and plazas both join, a cell changed here does not alter the masks of cells visited
            // later.
            if (street ? street->GetGroup() == mask : mask == 0) continue;
            // The pieces of the mask's group, in the order of the street list.
            std::vector<const CStrasse*> group;
            std::vector<uint16_t> indices;
            for (uint16_t index : streets)
                if (const auto* s = dynamic_cast<const CStrasse*>(m_Objects.Get(index)); s && s->GetGroup() == mask) {
                    group.push_back(s);
                    indices.push_back(index);
                }
            // Without a piece for this mask the cell keeps what it shows.
            if (group.empty()) continue;
            // The choice depends on the position, not on a random draw, so running the join again
            // picks the same piece. On a map 63 wide, column 5 of row 2 gives 131, and with three
            // pieces 131 % 3 takes the last.
            size_t pick = (col + row * uint32_t(m_MapWidth)) % group.size();
            // A street keeps its paving (the key above the mask) where the
            // group has a piece of it.
            for (size_t i = 0; street && i < group.size(); ++i)
                if (group[i]->GetKey() >> 4 == street->GetKey() >> 4) {
                    pick = i;
                    break;
                }
            PutObject(col, row, indices[pick]);
        }
}

// --- Placing and removing --------------------------------------------------------------

bool CLightningView::PlaceWallSegment(int32_t gridCol, int32_t gridRow, uint32_t direction, uint32_t linked) {
    // The building to link is state shared by all wall objects, so it is cleared first; otherwise
    // a segment without a link would take over whatever was set before.
    CWallObject::SetPendingBuilding(CWallObject::kNoBuilding);
    if (linked != 0) LinkWallSegmentToBuilding(gridCol, gridRow);
    // Pieces made after this segment belong to no building unless told.
    struct Unlink {
        // A destructor does this because the walk below can also leave early, when a step runs off
        // the map.
        ~Unlink() { CWallObject::SetPendingBuilding(CWallObject::kNoBuilding); }
    } unlink;
    // The pieces step over the map's staggered rows, so the walk is made in
    // map tiles and each piece goes back to the town grid to be placed.
    uint32_t col = uint32_t(gridCol + m_GridOriginX), row = uint32_t(gridRow + m_GridOriginY);
    const uint8_t dir = uint8_t(direction & 0xFF);
    bool all = true;
    for (uint32_t piece = 0; piece < kWallSegmentPieces; ++piece) {
        // The low byte is the piece, 0 to 2, and never kWallBuilderKey, so PlaceObject places a
        // single piece here instead of calling back into this method. The variant byte stays 0.
        const uint32_t pieceKey = (uint32_t(dir) << 16) | piece;
        // The call stands before the && so that later pieces are still tried after one has failed;
        // the result only remembers that one did.
        all = PlaceObject(int32_t(col) - m_GridOriginX, int32_t(row) - m_GridOriginY, kTypeWallSegment, pieceKey,
                          kWallSegmentOwner) && all;
        // Pieces lie two steps apart. No step follows the last piece, so a segment that ends right
        // at the map's edge still counts as complete.
        if (piece + 1 < kWallSegmentPieces) {
            // A step off the map leaves the rest of the segment unplaced.
            if (!StepTile(&col, &row, dir) || !StepTile(&col, &row, dir)) return false;
        }
    }
    return all;
}

// Leaves the index of the building on this cell pending for the wall pieces made next, or
// kNoBuilding when the cell has none. PlaceWallSegment clears it again when it is done.
void CLightningView::LinkWallSegmentToBuilding(int32_t gridCol, int32_t gridRow) {
    const CWorld* world = World();
    // Pirate nests and places below 0 have no town to search, so the loop is skipped and no
    // building is linked.
    const CTown* town = world && m_Town >= 0 && m_Town < kFirstPirateNestPlace ? world->GetTown(uint32_t(m_Town & 0x7F)) : nullptr;
    int32_t found = CWallObject::kNoBuilding;
    // The building list names its cells by the grid's (row, column).
    for (size_t i = 0; town && i < town->buildings.size(); ++i) {
        const CTownBuilding& b = town->buildings[i];
        // Free entries of the list are passed over even if their cell matches, and the first
        // building in use on the cell wins.
        if (b.kind != kKindFree && b.row == gridCol && b.col == gridRow) {
            found = int32_t(i);
            break;
        }
    }
    CWallObject::SetPendingBuilding(found);
}

// Walks the same three pieces, two steps apart, as PlaceWallSegment, but starts from a map tile
// rather than a grid cell and only lists what would be shown. Nothing is put on the map.
void CLightningView::FillWallSegmentPreview(int32_t col, int32_t row, uint8_t variant, uint8_t direction,
                                            std::vector<PreviewObject>& out) {
    uint32_t c = uint32_t(col), r = uint32_t(row);
    for (uint32_t piece = 0; piece < kWallSegmentPieces; ++piece) {
        // This is the key layout VariantMatches rebuilds from a look: variant 1, direction 32 and
        // piece 2 make 0x200102. A piece without a loaded look is left out and the walk goes on.
        const uint32_t key = uint32_t(variant) << 8 | uint32_t(direction) << 16 | piece;
        if (const uint16_t object = FindObjectOfType(kTypeWallSegment, key, 1))
            out.push_back({int32_t(c), int32_t(r), object});
        if (piece + 1 < kWallSegmentPieces && (!StepTile(&c, &r, direction) || !StepTile(&c, &r, direction))) return;
    }
}

void CLightningView::RegisterHarbourDefence(CStdObj* obj, int32_t x, int32_t y) {
    if (auto* tower = dynamic_cast<CTowerObject*>(obj)) tower->Register(x, y);
}

// Takes town grid coordinates and returns false when nothing was placed. An object made for this
// spot gets a slot of its own in m_Objects; otherwise the cell refers to a loaded object that
// other cells may share.
bool CLightningView::PlaceObject(int32_t gridCol, int32_t gridRow, int32_t type, uint32_t key, uint8_t owner) {
    const int32_t col = gridCol + m_GridOriginX, row = gridRow + m_GridOriginY;
    // The casts turn a negative column or row into a huge number, so one comparison per axis
    // covers both edges.
    if (!HasMap() || uint32_t(col) >= uint32_t(m_MapWidth) || uint32_t(row) >= uint32_t(m_MapHeight)) return false;
    if (type < 0 || type >= kObjectTypeCount) return false;
    if (type == kTypeWallSegment && (key & 0xFF) == kWallBuilderKey) {
        // The builder key carries the direction in its high half and the link flag in its second
        // byte: 0x2001FF is a segment in direction 32, linked to its building.
        return PlaceWallSegment(gridCol, gridRow, key >> 16, (key >> 8) & 0xFF);
    }
    CStdObj* obj = CreateIsoObject(uint32_t(type), key, false);
    // A look the data never loaded has nothing to show.
    if (obj && (!obj->GetData() || obj->GetData()->strips.empty())) DestroyIsoObject(obj);
    if (type == kTypeHarbourDefence) {
        const IsoTile tile{col, row};
        int32_t point[2] = {};
        TileToScreen(&tile, point);
        RegisterHarbourDefence(obj, point[0] - GetX(), point[1] - GetY());
    }
    if (type == kTypeStreet) {
        // The pending rectangle grows to take in each street laid, A holding the lowest and B the
        // highest corner. It is kept in town grid coordinates, not in map tiles.
        m_PendingTileA[0] = std::min(m_PendingTileA[0], uint32_t(gridCol));
        m_PendingTileA[1] = std::min(m_PendingTileA[1], uint32_t(gridRow));
        m_PendingTileB[0] = std::max(m_PendingTileB[0], gridCol);
        m_PendingTileB[1] = std::max(m_PendingTileB[1], gridRow);
    }
    if (type == kTypeStreet) {
        // A street laid where a street lies keeps that piece and its paving;
        // the joining then fits it to its neighbours.
        const uint32_t* ground = CellAt(kLayerGround, col, row);
        CStdObj* lying = ground ? m_Objects.Get(CellIndex(*ground)) : nullptr;
        if (lying && lying->GetType() == kTypeStreet) {
            SetTileOwner(uint32_t(col), uint32_t(row), CellIndex(*ground), owner);
            return true;
        }
    }
    uint16_t index = 0;
    if (!obj) {
        // No object of its own was made, so a loaded one of the type and key stands in. Index 0
        // means there is none, and the cell stays as it was.
        index = FindObjectOfType(type, key, 1);
        if (!index) return false;
    } else {
        const uint32_t free = m_Objects.FindFreeIndex();
        // A map cell stores the index in 16 bits, so a slot beyond 0xFFFF could not be named by
        // it.
        if (free > 0xFFFF) {
            DestroyIsoObject(obj);
            return false;
        }
        index = uint16_t(free);
        if (!m_Objects.Put(obj, index)) return false;
    }
    PutObject(uint32_t(col), uint32_t(row), index);
    SetTileOwner(uint32_t(col), uint32_t(row), index, owner);
    return true;
}

// Writes the owner into the third field of the creature layer's cells, over the whole footprint:
// up-right for its right side, up-left for its left. A 2 by 3 footprint touches six cells. The
// figure index and part in each cell are kept, so figures standing there stay linked.
bool CLightningView::SetTileOwner(uint32_t col, uint32_t row, uint16_t index, uint8_t owner) {
    CStdObj* obj = m_Objects.Get(index);
    const CStdObjData* data = obj ? obj->GetData() : nullptr;
    if (!data || !HasMap()) return false;
    uint32_t startCol = col, startRow = row;
    bool inside = IsOnMap(int32_t(col), int32_t(row));
    for (uint32_t r = 0; r < data->footprintRight; ++r) {
        if (r > 0) inside = StepTile(&startCol, &startRow, kDirUpRight);
        uint32_t c = startCol, w = startRow;
        for (uint32_t k = 0; k < data->footprintLeft; ++k) {
            if (k > 0) inside = StepTile(&c, &w, kDirUpLeft);
            if (!inside) continue;
            uint32_t* cell = CellAt(kLayerCreatures, int32_t(c), int32_t(w));
            *cell = MakeCell(CellIndex(*cell), CellPart(*cell), owner);
        }
    }
    return inside;
}

// Expects the object's anchor cell in town grid coordinates. The noise slots are searched before
// the object is taken off, because the search finds the building through the objects layer.
void CLightningView::RemoveObjectAt(int32_t gridCol, int32_t gridRow) {
    const int32_t col = gridCol + m_GridOriginX, row = gridRow + m_GridOriginY;
    if (!HasMap() || uint32_t(col) >= uint32_t(m_MapWidth) || uint32_t(row) >= uint32_t(m_MapHeight)) return;
    const IsoTile tile{col, row};
    int32_t point[2] = {};
    TileToScreen(&tile, point);

    // The building's construction or fire noise ends with it.
    for (int i = 0; i < kBuildingSoundSlots; ++i) {
        ViewSoundSlot& s = m_SoundSlots[i];
        // Only slots in use with sound 0 belong to buildings here; all others are left playing.
        if (!s.inUse || s.sound != 0) continue;
        IsoTile under, anchor;
        // The slot's point is moved by half a tile each way before the tile under it is looked up.
        // That tile may be any part of the building, so it is traced back to the anchor and
        // compared with the one being removed.
        PixelToTile(s.x + m_Shape.tileW / 2, s.y - m_Shape.tileH / 2, &under);
        if (!GetAnchorTile(uint32_t(under.col), uint32_t(under.row), kLayerObjects, anchor) || !(anchor == tile))
            continue;
        if (s.sample && g_SoundManager) {
            AIL_end_sample(s.sample);
            g_SoundManager->ForgetSample(s.sample);
        }
        s = {};
    }

    m_TownMapDirty = 1;
    // The bounds were checked above, so the cell exists. An empty cell ends the work here, without
    // dust or noise.
    const uint16_t index = CellIndex(*CellAt(kLayerObjects, col, row));
    CStdObj* obj = m_Objects.Get(index);
    if (!index || !obj || !obj->GetData()) return;
    // The footprint is read now because the object may no longer exist after its removal, and the
    // dust needs it.
    const uint8_t left = obj->GetFootprintLeft(), right = obj->GetFootprintRight();
    // Going up and burning at once, it stays until the fire is out.
    if (obj->GetBuildStatus() <= 1) RemoveObject(uint32_t(col), uint32_t(row), index, kLayerObjects, 0);
    // Dust and noise come in either case, also when the burning site itself stays on the map.
    RaiseDust(uint32_t(col), uint32_t(row), left, right);
    PlayCollapseSound(point[0], point[1]);
}

// Covers the same footprint walk as SetTileOwner. Without a tile size there is nothing to draw
// within, and the modulo below would divide by zero.
void CLightningView::RaiseDust(uint32_t col, uint32_t row, uint8_t left, uint8_t right) {
    if (m_Shape.tileW <= 0 || m_Shape.tileH <= 0) return;
    uint32_t startCol = col, startRow = row;
    bool rowInside = IsOnMap(int32_t(col), int32_t(row));
    for (uint32_t r = 0; r < right; ++r) {
        if (r > 0) rowInside = StepTile(&startCol, &startRow, kDirUpRight);
        uint32_t c = startCol, w = startRow;
        // Each row starts from its own flag, so a tile off the map at the end of one row does not
        // silence the next.
        bool inside = rowInside;
        for (uint32_t k = 0; k < left; ++k) {
            if (k > 0) inside = StepTile(&c, &w, kDirUpLeft);
            if (!inside) continue;
            const IsoTile at{int32_t(c), int32_t(w)};
            int32_t x = 0, y = 0;
            TileToPixel(&at, &x, &y);
            for (int n = 0; n < kDustPerTile; ++n) {
                const int draw = DecorationDraw();
                // One draw gives both offsets: for a tile of 64 x 32, a draw of 1000 lands at 40
                // across and 8 down.
                const int32_t u = draw % m_Shape.tileW, v = draw % m_Shape.tileH;
                // Only where the tile's own diamond shows.
                if (IsOpaquePixel(m_DetectBitmap, uint32_t(u + 1), uint32_t(v + 1))) continue;
                // Positions go in as 16.16 fixed point, so pixel 10 becomes 655360. Slot 0 asks
                // for a free one; when none is left the puff is dropped without notice.
                AddCreature((x + u - m_Shape.downX) * 65536, (y + v - m_Shape.downY) * 65536, kDustFigure,
                            kDustAnimation, kDustFacing, 0, nullptr);
            }
        }
    }
}

// Stays silent while the view is hidden, without a sound list, or when the game screen is not on
// top.
void CLightningView::PlayCollapseSound(int32_t x, int32_t y) {
    if (!IsVisible() || !g_SoundManager || !m_BuildingCollapseList) return;
    if (!m_Listener || !m_Listener->IsGameScreenOnTop()) return;
    const int count = g_SoundManager->FindListSample(m_BuildingCollapseList);
    if (count <= 0) return;
    // The volume starts at 0, so the sound is skipped unless GetPanVolume raises it.
    int32_t pan = 64, volume = 0;
    GetPanVolume(x, y, &pan, &volume);
    if (volume == 0) return;
    // The samples of the list are numbered in a row from its first: with a first of 500 and a
    // count of 3, one of 500 to 502 is played.
    g_SoundManager->PlaySample(m_BuildingCollapseList + DecorationDraw() % count, false, false, volume, pan, false,
                               false);
}

// Does nothing unless the office's town is the one on show.
void CLightningView::ShowFoundedKontor(const CGameState& state, const CKontor& kontor) {
    if (!ShowsTown(kontor.town)) return;
    const CTown* town = state.world.GetTown(kontor.town);
    if (!town) return;
    const CTownGrid& g = town->grid;
    // As with the building list, the grid's row goes in as PlaceObject's column and the other way
    // round. The local player's office stands at the view point, any other merchant's at the
    // second spare spot.
    if (kontor.owner == state.seat.localMerchant) {
        PlaceObject(g.viewPoint.row, g.viewPoint.col, kTypeOwnOffice, 0, uint8_t(kontor.owner));
        // Progress 0 raises the office's flag.
        SendToObjectAt(g.viewPoint.row, g.viewPoint.col, 0, CKontor::kBuildDays, 0);
    } else {
        PlaceObject(g.spare2[0], g.spare2[1], kTypeRivalOffice, 0, uint8_t(kontor.owner));
    }
}

// --- Sea-battle maps ----------------------------------------------------------------------

void CLightningView::AddReefAt(uint32_t col, uint32_t row, uint16_t left, uint16_t right) {
    // Gathers the reefs that have exactly the wanted footprint; a larger or turned one does not
    // count.
    std::vector<uint16_t> found;
    for (uint16_t index : m_Objects.TypeList(kTypeReef)) {
        CStdObj* obj = m_Objects.Get(index);
        if (obj && obj->GetFootprintLeft() == left && obj->GetFootprintRight() == right) found.push_back(index);
    }
    if (!found.empty()) {
        // The position picks the reef, so the same cell gets the same one each time: column 6, row
        // 5 and four reefs give 30 % 4 = 2, the third.
        const uint16_t reef = found[size_t(col * row) % found.size()];
        // The reef goes into the objects layer and its companion, if it has one, under it into the
        // ground layer.
        SetObjectAt(col, row, reef, kLayerObjects, true);
        if (auto* r = dynamic_cast<CRiff*>(m_Objects.Get(reef)); r && r->GetCompanion())
            SetObjectAt(col, row, r->GetCompanion(), kLayerGround, true);
    } else {
        // Without a reef of that size the area is made up from one-tile reefs and water, which
        // needs both to be loaded; if either is missing the map stays as it is.
        const uint16_t water = FindObjectOfType(kTypeWater, 0, 1), reef = FindObjectOfType(kTypeReef, kOneTileKey, 1);
        if (water && reef) ClearFootprintArea(col, row, left, right, kLayerGround, reef, water);
    }
    m_TownMapDirty = 1;
}

// Works like AddReefAt, but rocks lie in the ground layer and have no companion. They still stop
// walkers, since IsTilePassable lets only listed kinds of ground through.
void CLightningView::AddRockAt(uint32_t col, uint32_t row, uint16_t left, uint16_t right) {
    std::vector<uint16_t> found;
    for (uint16_t index : m_Objects.TypeList(kTypeRock)) {
        CStdObj* obj = m_Objects.Get(index);
        if (obj && obj->GetFootprintLeft() == left && obj->GetFootprintRight() == right) found.push_back(index);
    }
    if (!found.empty()) {
        SetObjectAt(col, row, found[size_t(col * row) % found.size()], kLayerGround, true);
    } else {
        const uint16_t water = FindObjectOfType(kTypeWater, 0, 1), rock = FindObjectOfType(kTypeRock, kOneTileKey, 1);
        if (water && rock) ClearFootprintArea(col, row, left, right, kLayerGround, rock, water);
    }
    m_TownMapDirty = 1;
}

// --- Figures -------------------------------------------------------------------------------

bool CLightningView::IsTilePassable(const IsoTile& tile, uint8_t mode, uint16_t figureId) {
    // A null cell means the tile is off the map. Past this check the other layers can be read at
    // the same tile without asking again.
    const uint32_t* object = CellAt(kLayerObjects, tile.col, tile.row);
    if (!object) return false;
    if (CStdObj* o = m_Objects.Get(CellIndex(*object))) {
        const int32_t type = o->GetType();
        if (type != kWalkThroughA && type != kWalkThroughB) return false;
    }
    const uint32_t figures = *CellAt(kLayerCreatures, tile.col, tile.row);
    // The part goes along with the chain: NextInTileChain uses and updates it to find the next
    // figure on this tile. The figure asking does not block itself, and the step limit ends the
    // walk even if the chain is very long.
    uint8_t cursor = CellPart(figures);
    const CCreature* c = m_Creatures.GetAt(CellIndex(figures));
    for (int n = 0; c && n < kMaxChainWalk; ++n, c = c->NextInTileChain(cursor))
        if (c->GetId() != figureId) return false;
    // Whatever kind of ground is not named below blocks, water and bare cells included, so a new
    // walkable ground has to be added here.
    CStdObj* ground = m_Objects.Get(CellIndex(*CellAt(kLayerGround, tile.col, tile.row)));
    if (!ground) return false;
    switch (ground->GetType()) {
    case kTypePlaza:
    case kTypeStreet:
    case kTypeBridge: return true;
    case kTypeGround: return mode != kModeNoGrass;
    default: return false;
    }
}

// A known figure is added to the tile's chain. A slot without a figure is only noted in a cell
// that is still empty, and the cell keeps its third field, where SetTileOwner puts the owner.
void CLightningView::LinkCreatureToTile(uint32_t col, uint32_t row, uint16_t creature, uint8_t part) {
    uint32_t* cell = CellAt(kLayerCreatures, int32_t(col), int32_t(row));
    if (!cell) return;
    if (CCreature* c = m_Creatures.GetAt(creature))
        LinkIntoTileChain(*cell, c, part);
    else if (CellIndex(*cell) == 0)
        *cell = MakeCell(creature, part, CellCover(*cell));
}

void CLightningView::UnlinkCreatureFromTile(uint32_t col, uint32_t row, uint16_t creature, uint8_t part) {
    uint32_t* cell = CellAt(kLayerCreatures, int32_t(col), int32_t(row));
    CCreature* c = m_Creatures.GetAt(creature);
    if (cell && c) UnlinkFromTileChain(*cell, c, part);
}

// Takes over a creature passed in and deletes it when no slot is free, so the caller must not use
// it after a null result. Without one, a figure of `type` is made. A slot other than 0 is used as
// given.
CCreature* CLightningView::AddCreature(int32_t x, int32_t y, int type, uint32_t second, uint32_t first,
                                       uint16_t slot, CCreature* creature) {
    if (!creature) creature = CreateCreature(type);
    if (!creature) return nullptr;
    if (slot == 0) slot = m_Creatures.FindFreeSlot();
    if (slot == 0) {
        delete creature;
        return nullptr;
    }
    // Entered before Spawn, so anything Spawn calls can already find the figure by its slot.
    m_Creatures.SetAt(creature, slot);
    creature->Spawn(x, y, first, slot, second);
    return creature;
}

// Makes a boat only if some free fisher route starts near enough to the point; otherwise it
// returns null. The route is not marked as taken here.
CCreature* CLightningView::SpawnFisherBoat(int32_t x, int32_t y) {
    const auto& routes = m_Paths[kPathFisherRoutes];
    for (size_t i = 0; i < routes.size() && i < m_PathFree.size(); ++i) {
        if (!m_PathFree[i] || routes[i].empty()) continue;
        // Distances are compared squared, in 64 bits so that large differences do not overflow. A
        // route starting exactly at the reach is already too far.
        const int64_t dx = int64_t(routes[i][0].col) - x, dy = int64_t(routes[i][0].row) - y;
        if (dx * dx + dy * dy >= kFisherRouteReach2) continue;
        // The boat picks its route and its look itself.
        return AddCreature(x * 65536, y * 65536, kFisherBoatFigure, 0, kDirUpRight, 0, nullptr);
    }
    return nullptr;
}

// --- Picking -----------------------------------------------------------------------------

bool CLightningView::PickInfo(const IsoTile& tile, MapObjectPick& out) const {
    // Only needed to call lookups that are not const; the view is not changed.
    auto* self = const_cast<CLightningView*>(this);
    const uint32_t* cell = self->CellAt(kLayerObjects, tile.col, tile.row);
    // Off the map, on an empty cell or on a tile merely covered by an object there is nothing to
    // pick.
    if (!cell || !CellIndex(*cell) || CellPart(*cell) == kPartCovered) return false;
    const uint16_t index = CellIndex(*cell);
    const uint8_t part = CellPart(*cell);
    // When m_MapObjects is set it answers alone, and the view's own objects are not asked.
    if (m_MapObjects) return m_MapObjects->GetPickInfo(index, part, out);
    CStdObj* obj = m_Objects.Get(index);
    const CStdObjData* data = obj ? obj->GetData() : nullptr;
    // The part is the number of the strip to show, so it must lie within the object's strips.
    if (!data || part >= data->strips.size()) return false;
    const SpriteFrame& strip = data->strips[part];
    out = MapObjectPick{};
    out.type = obj->GetType();
    out.texture = obj->GetTexture();
    out.strip = FrameRect{strip.x, strip.y, strip.width, strip.height};
    out.footprintLeft = obj->GetFootprintLeft();
    out.buildStatus = obj->GetBuildStatus();
    // Only an object with a build status gets an anchor, a visible height and a site picture; for
    // a finished one these fields keep their defaults.
    if (out.buildStatus) {
        IsoTile anchor{};
        // If no anchor is found, the picked tile itself stands in for it.
        out.anchor = self->GetAnchorTile(uint32_t(tile.col), uint32_t(tile.row), kLayerObjects, anchor) ? anchor : tile;
        out.visibleHeight = obj->GetVisibleHeight();
        SiteFrameInfo site{};
        out.siteTexture = obj->GetSiteFrame(&site);
        out.siteFrame = FrameRect{site.x, site.y, site.width, site.height};
        out.siteOffsetX = site.offsetX;
        out.siteOffsetY = site.offsetY;
    }
    return true;
}

} // namespace velmora
