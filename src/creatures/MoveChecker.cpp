/*
 * Decides whether a figure on the town map may take a step, and leaves its footprints in snow.
 * CanMove turns the direction into two edge points of the footprint, works out the tiles each
 * point would cross and passes them to TileOk, which tests ground, objects and figures. Before
 * that, with m_trackCurrent on, it stores in m_currentPasses whether the tile under the edge
 * passes, and TileOk reads this for open land. FootprintsOnFrame picks the prints that suit the
 * figure and its frame, and LeaveFootprint places each as a fading one-shot.
 */
#include "creatures/MoveChecker.h"

#include "battles/Direction.h"
#include "battles/TownGuard.h"
#include "creatures/CreatureAnim.h"
#include "creatures/SingleAnim.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "townview/StdObj.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// Gives -1 for a cell off the map, an empty cell or a missing object, which matches none of the
// checker's types. `present` tells a caller whether there was an object at all.
int32_t ObjectTypeAt(CLightningView& view, int layer, const IsoTile& tile, bool* present = nullptr) {
    const uint32_t* cell = view.CellAt(layer, tile.col, tile.row);
    CStdObj* obj = cell && CellIndex(*cell) ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
    if (present) *present = obj != nullptr;
    return obj ? obj->GetType() : -1;
}

// Bit 7 of the shown town's ground grid at a map tile: the town's own
// streets (and, inverted, the land outside them).
bool GridBit7(const CLightningView& view, const IsoTile& tile) {
    const CGameState* state = view.GetGameState();
    const int32_t place = view.GetTown();
    // Only the low seven bits of the place number name the town. A failed lookup reads as a clear
    // bit, which a checker with inverted ground takes as its own.
    if (!state || place < 0 || !view.ShowsTown(place & 0x7F)) return false;
    const CTown* town = state->world.GetTown(uint32_t(place & 0x7F));
    // The grid's rows run along the map's columns from its origin.
    return town && (town->grid.Cell(tile.col - view.GetGridOriginX(), tile.row - view.GetGridOriginY()) & 0x80) != 0;
}

bool IsStreetGround(int32_t type) {
    return type == CMoveChecker::kSquare || type == CMoveChecker::kStreet || type == CMoveChecker::kBridge;
}

// Whether a soldier at (dx, dy) from a figure lies in the cone ahead of a
// step in `direction` (m = |dx|, o = |dy|).
bool InStepCone(uint8_t direction, int32_t dx, int32_t dy) {
    // Screen y grows downwards, so direction 0 points to negative dy. A straight cone needs one
    // axis at least twice the other, a diagonal one needs neither to be more than twice the other.
    // For (30, -100) direction 0 matches; for (60, -100) it doesn't, but 32 does. At exactly 2 to
    // 1 both match.
    const int32_t m = dx < 0 ? -dx : dx, o = dy < 0 ? -dy : dy;
    const bool diagonal = o <= 2 * m && m <= 2 * o;
    switch (direction) {
    case 0: return dy < 0 && o >= 2 * m;
    case 32: return dy < 0 && dx > 0 && diagonal;
    case 64: return dx > 0 && m >= 2 * o;
    case 96: return dy > 0 && dx > 0 && diagonal;
    case 128: return dy > 0 && o >= 2 * m;
    case 160: return dy > 0 && dx < 0 && diagonal;
    case 192: return dx < 0 && m >= 2 * o;
    case 224: return dy < 0 && dx < 0 && diagonal;
    // A direction that is no multiple of 32 lies in no cone.
    default: return false;
    }
}

// While the town's besieging army storms, a soldier standing close ahead
// stops the step.
bool ArmyBlocksStep(const CCreature& figure, uint8_t direction) {
    const CLightningView* view = figure.GetView();
    const CSiegeView* siege = view ? view->GetSiegeView() : nullptr;
    const CGameState* state = view ? view->GetGameState() : nullptr;
    if (!siege || !state) return false;
    const CTownGuard* guard = state->world.GetTownGuard(siege->GetTown());
    if (!guard || guard->GetArmyLeaveCounter(1) == 0) return false;
    constexpr int32_t kNear = 500;
    for (int kind = 0; kind < 4; ++kind) {
        for (size_t i = 0; i < siege->ShownCount(kind); ++i) {
            const CCreature* soldier = siege->ArmyFigure(kind, i);
            if (!soldier || soldier == &figure) continue;
            // The positions' whole pixels as 16-bit values, as the figures keep them.
            const auto dx = int16_t(soldier->WholeX() - figure.WholeX());
            const auto dy = int16_t(soldier->WholeY() - figure.WholeY());
            // Nearness is the sum of both distances, not the straight line. A soldier at (300,
            // -150) is 450 away and stops a step in direction 32.
            if (std::abs(dx) + std::abs(dy) < kNear && InStepCone(direction, dx, dy)) return true;
        }
    }
    return false;
}

// Where the footprint's first edge lies from the figure's point, by the
// sector of its direction, and where the second lies from the first.
struct EdgeOffsets {
    int32_t dx = 0, dy = 0, backX = 0, backY = 0;
};

EdgeOffsets EdgesOf(uint8_t d, int32_t r) {
    // The edges lie on either side of the figure, across its heading, and the second offset spans
    // the whole footprint. With r = 20 and direction 32 the first edge is at (-17, -11), and the
    // way back of (34, 22) puts the second at (17, 11).
    const int32_t dx = 17 * r / 20, dy = 11 * r / 20, fx = 17 * r / 10, fy = 11 * r / 10;
    // Each sector is 32 wide and centred on a multiple of 32, so the one around 0 wraps from 240
    // to 15.
    if (d >= 240 || d < 16) return {-r, 0, 2 * r, 0};
    if (d < 48) return {-dx, -dy, fx, fy};
    if (d < 80) return {0, -11 * r / 17, 0, 22 * r / 17};
    if (d < 112) return {dx, -dy, -fx, fy};
    if (d < 144) return {r, 0, -2 * r, 0};
    if (d < 176) return {dx, dy, -fx, -fy};
    if (d < 208) return {0, 11 * r / 17, 0, -22 * r / 17};
    return {-dx, dy, fx, -fy};
}

bool SnowLies(const CLightningView& view) {
    const int32_t level = view.GetWinterLevel();
    return level >= 2 && level <= 5;
}

} // namespace

void CMoveChecker::Setup(uint32_t width, bool trackCurrent, bool invertedGround, bool pathMode) {
    // The cap keeps the radius within its byte. An odd width loses its half pixel, 41 giving 20,
    // and a width of 0 or 1 gives radius 0, for which CanMove tests a single point.
    m_radius = uint8_t(std::min<uint32_t>(width / 2, 127));
    m_trackCurrent = trackCurrent ? 1 : 0;
    m_invertedGround = invertedGround ? 1 : 0;
    m_pathMode = pathMode ? 1 : 0;
}

// The tests run from the map's edge through ground, objects and figures to the town grid, and the
// first that decides ends the check.
bool CMoveChecker::TileOk(CLightningView& view, const IsoTile& tile, uint16_t ownIndex, bool strict,
                          bool checkFigures) const {
    // Beyond the map's edge nothing stops a figure: it leaves the map.
    if (!view.CellAt(kLayerGround, tile.col, tile.row)) return true;
    const int32_t ground = ObjectTypeAt(view, kLayerGround, tile);
    // Without `strict` the ground alone counts; objects and figures on the water don't matter.
    if (!strict) return ground == kWater;
    bool blocked = false;
    const int32_t blocker = ObjectTypeAt(view, kLayerObjects, tile, &blocked);
    // The `blocked` flag decides, not the type, so an object of an unknown type stops the figure
    // too. A wall lets it through only over a bridge, and only with both path mode and
    // m_trackCurrent on.
    if (blocked && blocker != kWalkThroughA && blocker != kWalkThroughB &&
        !(blocker == kWall && m_pathMode && m_trackCurrent && ground == kBridge))
        return false;
    if (checkFigures) {
        const uint32_t cell = *view.CellAt(kLayerCreatures, tile.col, tile.row);
        uint8_t cursor = CellPart(cell);
        const CCreature* c = view.GetCreatures().GetAt(CellIndex(cell));
        // Several figures can share a tile, so the chain is followed, for at most kMaxChainWalk
        // links. The figure itself must be skipped or it would block its own step.
        for (int n = 0; c && n < CLightningView::kMaxChainWalk; ++n, c = c->NextInTileChain(cursor))
            if (c->GetSlot() != ownIndex && !(m_pathMode && c->GetClassFlags() == kCarriageType)) return false;
    }
    // True for a set bit with normal ground or a clear bit with inverted ground. Path mode
    // overrides it for streets, but not for open land.
    const bool own = GridBit7(view, tile) != (m_invertedGround != 0);
    if (IsStreetGround(ground)) return m_pathMode || own;
    // Open land may be left, not entered from good ground.
    if (ground == kOpenLand) return own && !m_currentPasses;
    return false;
}

bool CMoveChecker::CanMove(const CCreature& figure, uint8_t direction, bool strict, bool checkFigures) {
    CLightningView* view = figure.GetView();
    if (!view) return false;
    // Only strict checks look out for the besiegers, and they do so even when `checkFigures` is
    // off.
    if (strict && ArmyBlocksStep(figure, direction)) return false;
    const EdgeOffsets e = EdgesOf(direction, m_radius);
    int32_t px = figure.WholeX(), py = figure.WholeY();
    if (m_radius) {
        px += e.dx;
        py += e.dy;
    }
    // The sector's compass direction: multiples of 32 centred on it.
    const auto compass = uint8_t((direction + 16) & 0xE0);
    // Rounding to the compass takes direction 20 to 32, and 245 to 0 as the sum wraps. Each edge
    // point then gets its own line of tiles, and one bad tile on either refuses the step.
    for (int line = 0; line < (m_radius ? 2 : 1); ++line) {
        if (line == 1) {
            px += e.backX;
            py += e.backY;
        }
        IsoTile tile;
        view->PixelToTile(px, py, &tile);
        // A failing own tile doesn't refuse the step by itself; the result serves TileOk's rule
        // for open land and CurrentTilePasses. The second edge overwrites the first one's result.
        if (m_trackCurrent) m_currentPasses = TileOk(*view, tile, figure.GetSlot(), strict, false) ? 1 : 0;
        IsoTile crossed[2];
        int count = 0;
        // The odd multiples of 32 are the diagonals, which reach the next tile in one step. The
        // straight directions need two diagonal steps and so cross two tiles.
        if (compass & 32) {
            crossed[count] = tile;
            view->StepTile(crossed[count++], compass);
        } else {
            int32_t ax = 0, ay = 0;
            view->TileToPixel(&tile, &ax, &ay);
            // The side of the tile's reference point on which the edge lies decides which diagonal
            // comes first, and so which neighbour is crossed on the way. For compass 0 and a point
            // to the left, first is 224 and second is 0 - 224, which wraps to 32.
            uint8_t first = 0, second = 0;
            switch (compass) {
            case 0: first = px < ax ? 224 : 32; break;
            case 64: first = py < ay ? 32 : 96; break;
            case 128: first = px > ax ? 96 : 160; break;
            default: first = py > ay ? 160 : 224; break;
            }
            // The other diagonal of the pair around the compass direction.
            second = uint8_t(2 * compass - first);
            crossed[0] = tile;
            view->StepTile(crossed[0], first);
            // The second step starts from the first one's tile, so crossed[1] ends up straight
            // ahead whichever diagonal came first.
            crossed[1] = crossed[0];
            view->StepTile(crossed[1], second);
            count = 2;
        }
        for (int i = 0; i < count; ++i)
            if (!TileOk(*view, crossed[i], figure.GetSlot(), strict, checkFigures)) return false;
    }
    return true;
}

void LeaveFootprint(CLightningView& view, uint8_t number, int32_t x, int32_t y, uint8_t direction, bool offset) {
    if (!SnowLies(view)) return;
    uint32_t param = number;
    if (offset) {
        y += 13;
        // The print's number stays in the low 16 bits and the height goes above them: number 195
        // becomes 4587715.
        param += 70u << 16;
    } else {
        IsoTile tile;
        view.PixelToTile(x, y, &tile);
        // Trodden streets keep no prints.
        if (IsStreetGround(ObjectTypeAt(view, kLayerGround, tile))) return;
    }
    // Positions are held with 16 fraction bits, hence the shifts. The cast also gives null when no
    // figure was made, and then no print is left.
    auto* print = dynamic_cast<CSingleAnim*>(
        view.AddCreature(x << 16, y << 16, CSingleAnim::kTypeCode, param, direction, 0, nullptr));
    if (!print) return;
    print->SetFade(1000, -18);
    print->SetAlpha(180);
}

void FootprintsOnFrame(const CCreature& figure, uint8_t sequence, const CCreatureVars& vars, bool large, int32_t dx,
                       int32_t dy) {
    CLightningView* view = figure.GetView();
    // LeaveFootprint tests the snow again for its direct callers; testing here spares the work
    // below on each frame without snow.
    if (!view || !SnowLies(*view)) return;
    constexpr int32_t kMargin = 200;
    const int32_t fx = figure.WholeX(), fy = figure.WholeY();
    if (fx < view->GetScrollX() - kMargin || fx > view->GetScrollX() + view->GetWidth() + kMargin ||
        fy < view->GetScrollY() - kMargin || fy > view->GetScrollY() + view->GetHeight() + kMargin)
        return;
    const uint8_t type = figure.GetClassFlags();
    constexpr uint8_t kChildType = 3, kPrinceType = 35;
    if (type == kPrinceType) {
        // A horse's four hooves, by the frame of its walk.
        const int32_t s = SineOf(figure.direction), c = SineOf(uint8_t(figure.direction + 64));
        const int32_t sideX = (11 * s) >> 16, sideY = (-7 * c) >> 16;
        const int32_t lx = fx + sideX + dx, ly = fy + sideY + dy, rx = fx - sideX + dx, ry = fy - sideY + dy;
        const auto left = [&](uint8_t n) { LeaveFootprint(*view, n, lx, ly, figure.direction, false); };
        const auto right = [&](uint8_t n) { LeaveFootprint(*view, n, rx, ry, figure.direction, false); };
        // These frames are compared as they stand, not counted from the start of a sequence, and
        // `sequence` and `large` play no part for this type.
        switch (figure.frame) {
        case 0: left(195), right(196); break;
        case 10: left(196), right(195); break;
        case 22: right(195); break;
        case 26: left(195); break;
        case 27: right(196); break;
        case 33: left(196); break;
        case 53: left(195), left(196), right(195), right(196); break;
        default: break;
        }
        return;
    }
    // `large` takes precedence over the child's prints, and it also drops the caller's offset
    // below.
    const uint8_t leftPrint = large ? 160 : type == kChildType ? 197 : 195;
    const uint8_t rightPrint = large ? 161 : type == kChildType ? 198 : 196;
    if (large) dx = dy = 0;
    const uint8_t entry = CCreatureAnim::FindSequence(vars, sequence);
    // Without an entry for the sequence there is no first frame to count from, so no print is
    // left.
    if (entry == CCreatureAnim::kNoSequence) return;
    const uint32_t first = vars.sequences[entry].first;
    const int32_t px = fx + dx, py = fy + dy;
    switch (sequence) {
    case 2:
    case 6:
    case 11:
    case 19:
        // Frames are counted from the sequence's start: with first = 20 the left print falls on
        // frame 24 and the right one on 29. The test is for equality, so a second call on the same
        // frame would leave a second print.
        if (figure.frame == first + 4) LeaveFootprint(*view, leftPrint, px, py, figure.direction, false);
        if (figure.frame == first + 9) LeaveFootprint(*view, rightPrint, px, py, figure.direction, false);
        break;
    case 5: case 13: case 15: case 20: case 131: case 132: case 140: case 146: case 236: case 238:
        if (figure.frame == first) {
            LeaveFootprint(*view, leftPrint, px, py, figure.direction, false);
            LeaveFootprint(*view, rightPrint, px, py, figure.direction, false);
        }
        break;
    default: break;
    }
}

} // namespace velmora
