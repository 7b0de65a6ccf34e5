/*
 * Walks a figure through the town in legs from tile to tile. FreeWalk is the driver: it advances
 * the animation, turns the figure one step of 32 per frame change until it faces its target
 * direction, then walks out the leg, and after that picks the next direction from the home point.
 * That choice runs through HomeDirections and the move checker, and SetupLeg turns the
 * neighbouring tile into a velocity, a duration and an exact end point. Positions are 16.16 fixed
 * point; directions are byte angles (0 up, 64 right, 128 down, 192 left) whose sums wrap. Home,
 * leg and target direction must be set up before the first FreeWalk.
 */
#include "creatures/MultiCreature.h"

#include "2DLib/FrameClock.h"
#include "battles/TownGuard.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

// Ticks a festival draws people before and after it; a beggar seeks alms
// as long after the town's gift.
constexpr uint32_t kFestivalReach = 768;
constexpr uint8_t kChurchKind = 31;
// Buildings from this kind on (walls, guns, gates) are nobody's goal.
constexpr uint8_t kFirstUnvisitedKind = 47;
// A goal this far off (x or y) is taken before any nearer one.
constexpr int32_t kFarX = 850, kFarY = 550;

// A tile without a cell, a cell with index 0 and an index without an object all give -1. The
// optional flag tells a caller whether an object is there without relying on its type.
int32_t ObjectTypeAt(CLightningView& view, int layer, const IsoTile& tile, bool* present = nullptr) {
    const uint32_t* cell = view.CellAt(layer, tile.col, tile.row);
    CStdObj* obj = cell && CellIndex(*cell) ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
    if (present) *present = obj != nullptr;
    return obj ? obj->GetType() : -1;
}

bool IsWalkerType(uint8_t type) { return type <= 4 || type == 7; }

} // namespace

void CMultiCreature::VelocityFor(uint8_t dir, uint32_t speed, int32_t& vx, int32_t& vy) {
    // Horizontal parts are unsigned divisions of the positive product,
    // vertical ones signed.
    const uint32_t s = speed;
    const auto across = int32_t(s * 4096u / 625u), diagX = int32_t(s * 2896u / 625u);
    // These products are signed 32-bit values, so the speed must not exceed 47662 or the
    // multiplication by 45056 overflows.
    const int32_t up = int32_t(s) * 45056 / 10625, diagY = int32_t(s) * 31859 / 10625;
    switch (dir) {
    case 0: vx = 0, vy = -up; break;
    case 32: vx = diagX, vy = -diagY; break;
    case 64: vx = across, vy = 0; break;
    case 96: vx = diagX, vy = diagY; break;
    case 128: vx = 0, vy = up; break;
    case 160: vx = -diagX, vy = diagY; break;
    case 192: vx = -across, vy = 0; break;
    case 224: vx = -diagX, vy = -diagY; break;
    default: vx = vy = 0; break;
    }
}

// Null stands for no view, no game state, a negative town number or a town the view does not show.
// Callers must expect it: PickHome then keeps the old home, and FreeWalk skips its street test.
const CTown* CMultiCreature::ShownTown() const {
    const CLightningView* view = GetView();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    if (!state || view->GetTown() < 0 || !view->ShowsTown(view->GetTown() & 0x7F)) return nullptr;
    return state->world.GetTown(uint32_t(view->GetTown() & 0x7F));
}

const CTownGuard* CMultiCreature::ShownGuard() const {
    const CLightningView* view = GetView();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    if (!state || view->GetTown() < 0 || !view->ShowsTown(view->GetTown() & 0x7F)) return nullptr;
    return state->world.GetTownGuard(uint32_t(view->GetTown() & 0x7F));
}

bool CMultiCreature::ArmyStorms() const {
    const CTownGuard* guard = ShownGuard();
    return guard && guard->GetArmyLeaveCounter(1) != 0;
}

bool CMultiCreature::SiegeActive() const {
    const CTownGuard* guard = ShownGuard();
    return guard && guard->IsSiegeActive();
}

IsoTile CMultiCreature::CurrentTile() const {
    IsoTile tile;
    if (const CLightningView* view = GetView()) view->PixelToTile(WholeX(), WholeY(), &tile);
    return tile;
}

bool CMultiCreature::GridStreet(const IsoTile& tile) const {
    const CLightningView* view = GetView();
    return view && view->IsStreetTile(tile);
}

// Home and aim both start at the figure's own pixel and the leg is empty, so FreeWalk goes
// straight to choosing a direction instead of walking.
void CMultiCreature::Place(int32_t px, int32_t py, uint8_t dir, const CCreatureVars& vars, uint16_t slot) {
    x = px;
    y = py;
    direction = dir;
    m_target = m_preferred = dir;
    index = slot;
    m_homeX = WholeX();
    m_homeY = WholeY();
    m_aimX = m_homeX;
    m_aimY = m_homeY;
    m_walked = m_leg = 0;
    m_restless = m_turnsLeft = m_turnsRight = m_passing = 0;
    m_vx = m_vy = 0;
    AllocateLinks(vars.largestPartCount);
    AnchorAndInvalidate(&vars, nullptr);
}

void CMultiCreature::PlaySequence(const CCreatureVars& vars, uint8_t sequence) {
    const uint8_t start = m_anim.SetSequence(vars, sequence);
    if (start != CCreatureAnim::kNoSequence && start < vars.FrameCount(direction)) frame = start;
}

bool CMultiCreature::Animate(const CCreatureVars& vars, uint32_t hasten) {
    const uint32_t before = m_anim.GetNextFrameTime();
    const uint8_t old = frame;
    const uint8_t next = m_anim.Update(vars, *this, nullptr);
    // The frame time differs only when Update has just scheduled a frame, so each wait is
    // shortened once. Without this test the remaining time would shrink again on every update. A
    // wait of 100 ms becomes 50 at factor 2.
    if (m_anim.GetNextFrameTime() != before) m_anim.Hasten(GetGameClock(), hasten);
    if (next == old) return false;
    Rect merged;
    UnanchorAndInvalidate(&vars, &merged);
    frame = next;
    AnchorAndInvalidate(&vars, &merged);
    return true;
}

void CMultiCreature::Redraw(const CCreatureVars& vars, int32_t nx, int32_t ny, uint8_t nframe, uint8_t ndir) {
    if (nx == x && ny == y && nframe == frame && ndir == direction) return;
    Rect merged;
    // The figure leaves its tiles while the old position, frame and direction are still set, and
    // the merged rectangle carries the old area over to the new anchoring.
    UnanchorAndInvalidate(&vars, &merged);
    x = nx;
    y = ny;
    frame = nframe;
    direction = ndir;
    AnchorAndInvalidate(&vars, &merged);
}

// Yields a figure that can be passed. Null covers closed ground, a blocking object, an empty tile,
// two or more others on it, and a figure that is no walker; a swordsman counts as a walker while
// no siege is active.
CCreature* CMultiCreature::WalkerOnTile(const IsoTile& tile) const {
    CLightningView* view = GetView();
    if (!view || !view->CellAt(kLayerGround, tile.col, tile.row)) return nullptr;
    const int32_t ground = ObjectTypeAt(*view, kLayerGround, tile);
    const bool street = ground == CMoveChecker::kSquare || ground == CMoveChecker::kStreet ||
                        ground == CMoveChecker::kBridge;
    if (street) {
        if (!m_checker.GetPathMode() && !GridStreet(tile)) return nullptr;
    } else if (ground == CMoveChecker::kOpenLand) {
        if (m_checker.CurrentTilePasses()) return nullptr;
    } else {
        return nullptr;
    }
    bool blocked = false;
    const int32_t blocker = ObjectTypeAt(*view, kLayerObjects, tile, &blocked);
    if (blocked && blocker != CMoveChecker::kWalkThroughA && blocker != CMoveChecker::kWalkThroughB &&
        !(blocker == CMoveChecker::kWall && m_checker.GetPathMode() && m_checker.GetTrackCurrent() &&
          ground == CMoveChecker::kBridge))
        return nullptr;
    const uint32_t cell = *view->CellAt(kLayerCreatures, tile.col, tile.row);
    uint8_t cursor = CellPart(cell);
    CCreature* found = nullptr;
    int others = 0;
    for (CCreature* c = view->GetCreatures().GetAt(CellIndex(cell)); c && others < CLightningView::kMaxChainWalk;
         c = c->NextInTileChain(cursor)) {
        if (c == this || c == found) continue;
        found = c;
        if (++others > 1) return nullptr;
    }
    if (!found) return nullptr;
    const uint8_t type = found->GetClassFlags();
    constexpr uint8_t kSwordsman = 8;
    if (IsWalkerType(type) || (type == kSwordsman && !SiegeActive())) return found;
    return nullptr;
}

void CMultiCreature::SetupLeg(const CCreatureVars& vars, const IsoTile& tile) {
    CLightningView* view = GetView();
    if (!view) return;
    int32_t tx = 0, ty = 0;
    view->TileToPixel(&tile, &tx, &ty);
    m_passing = 0;
    if (WalkerOnTile(tile)) {
        // Beside the one standing there: a little above or below it, and
        // to the side.
        ty += tx < WholeX() ? -3 : 3;
        // The sideways shift compares the height already shifted above, which sends two walkers to
        // opposite sides. Going from (80,50) to (100,50) the aim becomes (96,53); going the other
        // way it becomes (84,47).
        tx += ty < WholeY() ? 4 : -4;
        m_passing = 1;
    }
    const int32_t dx = tx - WholeX(), dy = ty - WholeY();
    const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
    // A class of speed 0 stands: its legs take no time and go nowhere.
    m_leg = vars.speed ? uint32_t(distance * 10000.0 / vars.speed + 0.5) : 0;
    m_walked = 0;
    m_aimX = tx;
    m_aimY = ty;
    if (m_leg) {
        // The leg length is in milliseconds: 30 pixels at speed 300 take 1000. The velocity is
        // then 1966, cut down from 1966.08, so the steps add up slightly short and FreeWalk sets
        // the aim itself on the last one.
        m_vx = int32_t(int64_t(dx) * 65536 / m_leg);
        m_vy = int32_t(int64_t(dy) * 65536 / m_leg);
    } else {
        m_vx = dx;
        m_vy = dy;
    }
}

// The factors 11 and 17 undo the foreshortening before the two distances are compared. With the
// home 40 right and 20 below, 440 beats 340, so the preferred direction is 96 and the candidate
// 32, which keeps the rightward part. Equal coordinates count as left and up.
void CMultiCreature::HomeDirections(uint8_t& preferred, uint8_t& candidate) const {
    const int32_t px = WholeX(), py = WholeY();
    if (m_homeX > px)
        preferred = m_homeY > py ? 96 : 32;
    else
        preferred = m_homeY > py ? 160 : 224;
    const int64_t ax = 11 * std::llabs(int64_t(m_homeX) - px), ay = 17 * std::llabs(int64_t(m_homeY) - py);
    const bool wide = ay < ax;
    switch (preferred) {
    case 96: candidate = wide ? 32 : 160; break;
    case 32: candidate = wide ? 96 : 224; break;
    case 160: candidate = wide ? 224 : 96; break;
    default: candidate = wide ? 160 : 32; break;
    }
}

void CMultiCreature::PickHome() {
    CLightningView* view = GetView();
    const CTown* town = ShownTown();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    // Keeps the present home and clears the turn counters, so that FreeWalk does not ask for a new
    // home again at the very next leg.
    auto calm = [this] {
        m_restless = 3;
        m_turnsLeft = m_turnsRight = 0;
    };
    if (!view || !town || !state) return calm();
    const uint32_t tick = state->world.tick;
    const uint8_t townIndex = uint8_t(view->GetTown() & 0x7F);
    uint8_t merchant = 0;
    uint32_t festivalTick = 0;
    // Both comparisons come before their subtraction because the ticks are unsigned: a festival on
    // the wrong side of now would otherwise wrap to a huge distance.
    const bool festival =
        (town->lastFestivalTick <= tick && tick - town->lastFestivalTick < kFestivalReach) ||
        (state->events.FindFestival(townIndex, merchant, festivalTick) && festivalTick >= tick &&
         festivalTick - tick < kFestivalReach);
    const int32_t ox = view->GetGridOriginX(), oy = view->GetGridOriginY();
    constexpr uint8_t kBeggar = 4;
    if (GetClassFlags() == kBeggar) {
        if (town->situation & TownSituation::kImmigrationWave) {
            m_almsTime = tick;
            m_almsSeen = 1;
        }
        // The flag is needed because the alms time starts at 0, which would look like a recent
        // gift during the first 768 ticks. Without a church the beggar falls through to the
        // ordinary choice.
        if (m_almsSeen && tick - m_almsTime < kFestivalReach) {
            const uint16_t church = town->FindInList(
                town->publicHead, [](uint16_t, const CTownBuilding& b) { return b.kind == kChurchKind; });
            if (const CTownBuilding* b = town->GetBuilding(church)) {
                const IsoTile door{int32_t(b->row) + ox, int32_t(b->col) + oy - 4};
                view->TileToPixel(&door, &m_homeX, &m_homeY);
                return calm();
            }
        }
    }
    const int32_t px = WholeX(), py = WholeY();
    const bool atHome = px == m_homeX && py == m_homeY;
    bool taken = false, far = false;
    uint32_t farCount = 0;
    int64_t nearBest = -1;
    int32_t bestX = 0, bestY = 0;
    // Away from home and without a festival, a goal counts only if it leads further from the old
    // home on both axes. With home at x 100 and the figure at 150, x 200 qualifies and x 120 does
    // not.
    auto consider = [&](int32_t cx, int32_t cy) {
        const bool beyond =
            int64_t(cx - px) * (px - m_homeX) > 0 && int64_t(cy - py) * (py - m_homeY) > 0;
        if (!festival && !atHome && !beyond) return;
        const int32_t dx = cx - px, dy = cy - py;
        // The nth far goal replaces the earlier pick with chance 1/n, which leaves them all
        // equally likely: of three, the last wins in a third of cases. A far goal also displaces a
        // near one taken before it.
        if (std::abs(dx) > kFarX || std::abs(dy) > kFarY) {
            // Each far goal has the same chance.
            if (CreatureRandBelow(++farCount) == 0) bestX = cx, bestY = cy;
            far = taken = true;
            return;
        }
        if (far) return;
        // Among near goals the most distant wins, with height stretched by 17/11 so that 22 pixels
        // down count as 34.
        const int64_t value = std::max<int64_t>(std::abs(dx), 17 * int64_t(std::abs(dy)) / 11);
        if (value > nearBest) {
            nearBest = value;
            bestX = cx, bestY = cy;
            taken = true;
        }
    };
    for (const CTown::GatheringPoint& g : town->gatheringPoints) {
        if (g.row == 255 || g.col == 255) continue;
        const IsoTile tile{int32_t(g.row) + ox, int32_t(g.col) + oy};
        int32_t cx = 0, cy = 0;
        view->TileToPixel(&tile, &cx, &cy);
        consider(cx, cy);
    }
    if (!festival) {
        auto building = [&](uint16_t, const CTownBuilding& b) {
            if (b.kind >= kFirstUnvisitedKind) return false;
            const IsoTile front{int32_t(b.row) + ox, int32_t(b.col) + oy - 2};
            if (!GridStreet(front)) return false;
            int32_t cx = 0, cy = 0;
            view->TileToPixel(&front, &cx, &cy);
            consider(cx, cy);
            return false;
        };
        town->FindInList(town->publicHead, building);
        uint16_t office = town->firstKontor;
        // The chain normally ends at an index without an office; the bound stops a chain that runs
        // in a circle.
        for (int n = 0; n < 1024; ++n) {
            const CKontor* k = state->world.GetKontor(office);
            if (!k) break;
            town->FindInList(k->firstBuilding, building);
            office = k->nextInTown;
        }
    }
    if (!taken) return calm();
    m_homeX = bestX;
    m_homeY = bestY;
}

bool CMultiCreature::TryDirection(uint8_t dir) {
    // Never straight back.
    if (dir == uint8_t(direction + 128)) return false;
    if (!m_checker.CanMove(*this, dir, true, true)) return false;
    m_preferred = direction;
    m_target = dir;
    return true;
}

// Tries the preferred diagonal, then its two neighbours. For 96 with candidate 32 the last try is
// 32 + 128 = 160, the diagonal on the other side. A failed try leaves both stored directions
// unchanged.
bool CMultiCreature::ChooseDirection(uint8_t candidate) {
    return TryDirection(m_preferred) || TryDirection(candidate) || TryDirection(uint8_t(candidate + 128));
}

bool CMultiCreature::FreeWalk(const CCreatureVars& vars) {
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!table || !view) return true;
    const bool storm = ArmyStorms();
    uint32_t t = table->GetElapsed();
    if (storm) t *= 2;
    const bool frameChanged = Animate(vars, storm ? 2 : 1);
    if (frameChanged) FootprintsOnFrame(*this, GetSequence(), vars, false, 0, 0);

    if (direction != m_target) {
        if (frameChanged) {
            // The byte difference picks the shorter way round: from 224 to 32 it is 64, so the
            // figure turns clockwise by way of 0. A half turn goes anticlockwise.
            const bool clockwise = uint8_t(m_target - direction) < 128;
            const auto ndir = uint8_t(direction + (clockwise ? 32 : -32));
            if (clockwise) {
                ++m_turnsRight;
                m_turnsLeft = 0;
            } else {
                ++m_turnsLeft;
                m_turnsRight = 0;
            }
            const uint8_t sequence = GetSequence();
            if (sequence != kWalk && sequence != kRun) m_anim.SetNext(kWalk);
            uint8_t nframe = frame;
            const uint8_t entry = CCreatureAnim::FindSequence(vars, kWalk);
            const bool inWalk = entry != CCreatureAnim::kNoSequence && (sequence == kWalk || sequence == kRun) &&
                                frame >= vars.sequences[entry].first && frame <= vars.sequences[entry].last;
            if (!inWalk) {
                const uint8_t start = m_anim.SetSequence(vars, kWalk);
                if (start != CCreatureAnim::kNoSequence) nframe = start;
            }
            Redraw(vars, x, y, nframe, ndir);
        }
        m_restless = 3;
        if (m_turnsLeft > 3 || m_turnsRight > 3) return IsVisible();
        return true;
    }

    // Off the town's streets a walker has no business.
    if (ShownTown() && !GridStreet(CurrentTile())) return false;
    if (vars.speed == 0) return true;

    if (m_walked < m_leg) {
        const uint8_t sequence = GetSequence();
        // Running doubles the time already doubled by a storm, so a runner then covers four times
        // the normal distance.
        uint32_t step = sequence == kRun ? 2 * t : t;
        if (sequence != kWalk && sequence != kRun) return true;
        step = std::min(step, m_leg - m_walked);
        m_walked += step;
        int32_t nx = x + int32_t(step) * m_vx, ny = y + int32_t(step) * m_vy;
        if (m_walked >= m_leg) {
            nx = m_aimX << 16;
            ny = m_aimY << 16;
        }
        const bool newPixel = (nx >> 16) != (x >> 16) || (ny >> 16) != (y >> 16);
        Redraw(vars, nx, ny, frame, direction);
        // In the last third of a leg, each new pixel asks whether the tile is taken. An occupied
        // tile starts the leg afresh from here, and a set passing flag keeps this from repeating.
        if (newPixel && uint64_t(m_walked) * 3 > uint64_t(m_leg) * 2 && !m_passing) {
            const IsoTile entered = CurrentTile();
            if (!view->IsTilePassable(entered, GetClassFlags(), GetSlot())) {
                // Someone stands there: pass beside him.
                SetupLeg(vars, entered);
                if (m_passing) return true;
            }
        }
        return true;
    }

    // The leg is done: where next?
    if (m_turnsLeft > 2 || m_turnsRight > 2) PickHome();
    uint8_t preferred = 0, candidate = 0;
    HomeDirections(preferred, candidate);
    m_preferred = preferred;
    IsoTile ahead = CurrentTile();
    view->StepTile(ahead, direction);
    CCreature* other = WalkerOnTile(ahead);
    if (m_restless) --m_restless;
    bool decided = false;
    if (m_preferred == direction) {
        // A walker coming head-on does not block the way, because SetupLeg aims beside it.
        if ((other && other->direction == uint8_t(direction + 128)) || m_checker.CanMove(*this, direction, true, true)) {
            decided = true;
        } else if (auto* walker = dynamic_cast<CMultiCreature*>(other);
                   walker && (walker->GetSequence() == kWalk || walker->GetSequence() == kRun)) {
            // Someone else walks ahead: the figure gestures and keeps its direction. The leg set
            // up below then waits, since steps are made in the walk and run sequences alone.
            decided = true;
            if (GetSequence() != kGesture) PlaySequence(vars, kGesture);
        }
    }
    if (!decided) decided = ChooseDirection(candidate);
    if (!decided) {
        // Once more without minding the ground underfoot.
        const bool track = m_checker.GetTrackCurrent();
        m_checker.SetTrackCurrent(false);
        decided = ChooseDirection(candidate);
        if (!decided) {
            PickHome();
            HomeDirections(preferred, candidate);
            m_preferred = preferred;
            const auto side = uint8_t(CreatureRandBelow(2) ? 64 : 192);
            decided = TryDirection(preferred) || TryDirection(uint8_t(preferred + side)) ||
                      TryDirection(uint8_t(preferred - side));
            if (!decided) {
                if (m_wait != kDeadEnd) m_wait = int32_t(GetGameClock());
                decided = TryDirection(uint8_t(preferred + 128));
            }
        }
        m_checker.SetTrackCurrent(track);
        if (!decided) {
            // With no way out the figure keeps its direction and an empty leg, so the whole choice
            // is tried again on the next update.
            m_target = direction;
            m_wait = kDeadEnd;
            m_walked = m_leg = 0;
            return IsVisible();
        }
    }
    // The leg is laid toward the target direction, though the figure may still face another way;
    // it is walked once the turn is complete.
    m_walked = m_leg = 0;
    IsoTile next = CurrentTile();
    view->StepTile(next, m_target);
    SetupLeg(vars, next);
    m_anim.SetNext(kWalk);
    return true;
}

} // namespace velmora
