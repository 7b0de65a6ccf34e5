/*
 * Draws, animates and invalidates the town's lit buildings, shipyard, defence towers and wall
 * segments for the town view. The view is looked up at each use and may be absent; work that needs
 * it is then left undone. In the quay, Animate works out the working flag and the hull stage that
 * DrawStrip and Invalidate read. Towers share one list and one table of flag anchors, and
 * ReadChunk must fill an anchor before Register or OnCommand hoists a flag by it. In a wall
 * segment, piece 0 passes build commands on and stands in for the whole when tinted or
 * invalidated.
 */
#include "townview/BuildingObjects.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/TownGuard.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/HarbourShipFigure.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

CLightningView* View() { return FindWindow<CLightningView>(); }

constexpr uint32_t kLit = 0xFFFFFFFF;
// The yard's capacity is the quay's workforce.
constexpr size_t kQuayUnit = 1;
// A fog strip this opaque hides the town's windows under the lights.
constexpr uint8_t kDarkAlpha = 128;

// With no view the alpha is 0, so the town counts as fully lit.
uint8_t LightsFogAlpha() {
    const CLightningView* view = View();
    return view ? view->GetLightsFogAlpha() : 0;
}

// Null for a track with no controller; a look may have more tracks than the object has
// controllers.
const IAnimController* TrackController(CStdObjAnim& obj, int t) {
    const auto controllers = obj.Controllers();
    return t >= 0 && t < int(controllers.size()) ? controllers[size_t(t)] : nullptr;
}

// Frame f of sequence `seq` of track t at strip s; nothing outside the data.
void DrawTrackFrame(CStdObjAnim& obj, int t, size_t seq, int f, int x, int y, int s) {
    const CStdObjData* d = obj.GetData();
    if (!d || t < 0 || t >= int(d->tracks.size()) || seq >= d->tracks[size_t(t)].size()) return;
    d->tracks[size_t(t)][seq]->DrawFrameOnStrip(x, y, s, *d, f);
}

// The current frame of track t, unless it has no controller or is hidden.
void DrawTrack(CStdObjAnim& obj, int t, int x, int y, int s) {
    // The track state packs two things: a stopped flag, and the running sequence's index under
    // kTrackSequenceMask.
    const IAnimController* c = TrackController(obj, t);
    if (!c || (c->TrackState() & kTrackStopped)) return;
    DrawTrackFrame(obj, t, c->TrackState() & kTrackSequenceMask, c->CurrentFrame(), x, y, s);
}

// A negative f means the controller's current frame. Unlike DrawTrack, this does not skip a
// stopped track, so a picture that has just been hidden can still be wiped from the screen.
void InvalidateTrack(CStdObjAnim& obj, int t, int f, int x, int y) {
    const CStdObjData* d = obj.GetData();
    const IAnimController* c = TrackController(obj, t);
    if (!d || !c || t >= int(d->tracks.size())) return;
    const size_t seq = c->TrackState() & kTrackSequenceMask;
    if (seq < d->tracks[size_t(t)].size())
        CSpritePartTable::InvalidateSequenceFrame(x, y, d->footprintLeft - 1, *d, *d->tracks[size_t(t)][seq],
                                                  f < 0 ? c->CurrentFrame() : f);
}

// The setter returns the colour it replaces, which is put back afterwards so that the strips drawn
// next keep their own tint.
void DrawTracksLit(CStdObjAnim& obj, int x, int y, int s) {
    const uint32_t old = rdx_SetConstantColor(kLit);
    if (const CStdObjData* d = obj.GetData()) DrawAnimationTracks(x, y, s, *d, obj.Controllers());
    rdx_SetConstantColor(old);
}

// The look's strip through its fog mask.
void DrawMasked(CStdObjAnim& obj, int x, int y, int s) { obj.CStdObj::DrawFogStrip(x, y, s); }

} // namespace

bool IsTownViewDark() { return LightsFogAlpha() >= kDarkAlpha; }

// By day the tracks are part of the normal strip. From alpha 128 on they are left out here, and
// DrawFogStrip alone shows them.
template <class Self, bool Fogs>
void CLitBuilding<Self, Fogs>::DrawStrip(int x, int y, int s) {
    CStdObj::DrawStrip(x, y, s);
    if (!IsTownViewDark())
        if (const CStdObjData* d = this->GetData()) DrawAnimationTracks(x, y, s, *d, this->Controllers());
}

template <class Self, bool Fogs>
void CLitBuilding<Self, Fogs>::DrawFogStrip(int x, int y, int s) {
    // DrawMasked names the CStdObj version explicitly; a virtual call would land in this override
    // again and never end.
    if (IsTownViewDark()) DrawMasked(*this, x, y, s);
    DrawTracksLit(*this, x, y, s);
}

// The template's bodies are in this source file, so each class built on it needs its instantiation
// here for other files to link.
template class CLitBuilding<CKneipe, false>;
template class CLitBuilding<CHafen, true>;

void CWerftGebaeude::DrawStrip(int x, int y, int s) {
    CStdObj::DrawStrip(x, y, s);
    const IAnimController* working = TrackController(*this, 0);
    // The working image governs the whole strip: while track 0 is stopped, the workers and windows
    // are not drawn either, whatever their own state.
    if (!working || (working->TrackState() & kTrackStopped)) return;
    DrawTrack(*this, 0, x, y, s);
    DrawTrack(*this, 1, x, y, s);
    // Any fog at all, even alpha 1, moves the windows to DrawFogStrip; the half-opaque limit of
    // IsTownViewDark plays no part here.
    if (LightsFogAlpha() == 0) DrawTrack(*this, 2, x, y, s);
}

void CWerftGebaeude::DrawFogStrip(int x, int y, int s) {
    DrawMasked(*this, x, y, s);
    const uint32_t old = rdx_SetConstantColor(kLit);
    DrawTrack(*this, 2, x, y, s);
    rdx_SetConstantColor(old);
}

// The first stage comes at 16 workers and another with every 6 more, up to the number of frames:
// 16 to 21 give 1, 22 gives 2, and 40 gives 5, or 4 if there are only 4 frames. The early return
// also keeps capacity - 10 from wrapping below zero.
uint8_t CWerft::StageFor(uint32_t capacity, int stages) {
    if (capacity < 16) return 0;
    return uint8_t(std::min<uint32_t>((capacity - 10) / 6, uint32_t(std::max(stages, 0))));
}

void CWerft::Animate(int x, int y, int s) {
    // A quay going up or burning skips the rest, so its working flag and hull stage keep their
    // last values until it stands whole again.
    if (m_Build.Animate(*this, x, y, s)) return;
    const CStdObjData* d = GetData();
    const CLightningView* view = View();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    const CTown* town = state && view->GetTown() >= 0 ? state->world.GetTown(uint32_t(view->GetTown() & 0x7F)) : nullptr;
    if (!d || !town || s < 0 || s >= int(d->strips.size())) return;
    const SpriteFrame& strip = d->strips[size_t(s)];

    const uint16_t ships = state->ships.ShipCount(), convoys = state->ships.ConvoyCount();
    // A queue has work while its head is a valid index; a head at or past the count means that it
    // is empty.
    const bool working = town->shipyardOrderHead < ships || town->shipyardRepairHead < ships ||
                         town->shipyardSlipHead < convoys;
    // The working image has no animation of its own to trigger a redraw, so its place is
    // invalidated when the flag flips, in either direction.
    if (working != (m_Working != 0)) {
        InvalidateTrack(*this, kWorkingTrack, 0, x, y);
        m_Working = working ? 1 : 0;
    }
    const auto controllers = Controllers();
    auto run = [&](int t, bool on) {
        if (t < int(controllers.size()) && t < int(d->tracks.size()) && controllers[size_t(t)])
            controllers[size_t(t)]->Update(d->tracks[size_t(t)], x, y, strip, *d, on);
    };
    // Update is called when the yard is idle too, with false, so that the controllers learn that
    // they are to stop.
    run(kCarpenterTrack, IsAnimationOn() && working);
    run(kCraneTrack, IsAnimationOn() && working);
    const IAnimController* loop = TrackController(*this, kLoopTrack);
    // The loop is still updated after work ends, until its controller reports itself stopped. It
    // does not depend on IsAnimationOn as the two tracks above do.
    if (working || (loop && !(loop->TrackState() & kTrackStopped))) run(kLoopTrack, working);

    // A look without a hull track has 0 stages, which holds the stage at 0 and so keeps the hull
    // from being drawn.
    const int stages = kHullTrack < int(d->tracks.size()) && !d->tracks[kHullTrack].empty()
                           ? d->tracks[kHullTrack][0]->FrameCount()
                           : 0;
    const uint32_t capacity = kQuayUnit < town->production.size() ? uint32_t(town->production[kQuayUnit].workers) : 0;
    const uint8_t stage = StageFor(capacity, stages);
    if (stage != m_Stage) {
        // Stage n shows frame n - 1. The larger of the old and new stages is invalidated, so going
        // from 2 to 3 and from 3 to 1 both redraw the place of frame 2. The two differ, so the
        // larger is at least 1 and the frame is never negative.
        if (kHullTrack < int(d->tracks.size()) && !d->tracks[kHullTrack].empty())
            d->tracks[kHullTrack][0]->InvalidateFrame(x, y, strip, std::max(int(m_Stage), int(stage)) - 1);
        m_Stage = stage;
    }
}

void CWerft::DrawStrip(int x, int y, int s) {
    // The colour is read first because it is replaced only under fog, while the restore at the end
    // runs in both cases.
    const uint32_t old = rdx_GetConstantColor();
    if (IsFogged()) rdx_SetConstantColor(kFogColour);
    if (!m_Build.DrawStrip(*this, x, y, s)) {
        CStdObj::DrawStrip(x, y, s);
        if (m_Working) {
            DrawTrackFrame(*this, kWorkingTrack, 0, 0, x, y, s);
            DrawTrack(*this, kCarpenterTrack, x, y, s);
            DrawTrack(*this, kCraneTrack, x, y, s);
        }
        if (m_Stage) DrawTrackFrame(*this, kHullTrack, 0, m_Stage - 1, x, y, s);
        // Drawn outside the working test because the loop may outlast the work; DrawTrack leaves
        // it out once it has stopped.
        DrawTrack(*this, kLoopTrack, x, y, s);
    }
    rdx_SetConstantColor(old);
}

void CWerft::Invalidate(int x, int y) {
    CStdObj::Invalidate(x, y);
    // The hull's frame follows m_Stage and not its controller, so it is passed explicitly; -1
    // makes the other tracks use their current frame.
    for (int t = 0; t <= kLoopTrack; ++t) InvalidateTrack(*this, t, t == kHullTrack && m_Stage ? m_Stage - 1 : -1, x, y);
}

// --- Defence towers ---------------------------------------------------------------------

namespace {
// Head of a chain through m_NextTower. It does not own the towers; each one unlinks itself when
// destroyed.
CTowerObject* s_FirstTower = nullptr;

// The picture comes through a hook that may be unset, so callers must expect null.
const CSpritePartTable* MarkerPicture() {
    const auto get = CHarbourShipFigure::Steps().markerPicture;
    return get ? get() : nullptr;
}
} // namespace

CTowerObject* CTowerObject::FirstTower() { return s_FirstTower; }

CTowerObject::~CTowerObject() {
    LowerFlag();
    // Walking the links rather than the towers lets the head and a later entry be unlinked in the
    // same way; a tower that never joined is simply not found.
    for (CTowerObject** link = &s_FirstTower; *link; link = &(*link)->m_NextTower)
        if (*link == this) {
            *link = m_NextTower;
            break;
        }
}

// A chunk of another type is handed back with the cursor where it was. The chunk's pictures are
// not kept: only the position of frame 0 matters, as the point where the flag flies.
bool CTowerObject::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    const size_t start = cursor.Pos();
    if (cursor.I32() != kChunkFirstTrack) {
        cursor.Seek(start);
        return false;
    }
    CSpritePartTable table;
    if (!table.Load(cursor, data.mainTexture, -1)) return false;
    // The anchor is relative to the building's picture, so a frame at x 130 with sourceX 100 gives
    // 30. Load sets m_Look before it reads the file's body, so the anchor belongs to the look
    // being filled and serves every tower that shows it.
    if (const SpriteFrame* f = table.Frame(0))
        s_Anchors[m_Look] = {int32_t(f->x) - data.sourceX, int32_t(f->y) - data.sourceY};
    return true;
}

void CTowerObject::ReleaseData() {
    CLookBuilding::ReleaseData();
    // The list and the anchors are static, so releasing through one tower clears them for all.
    s_FirstTower = nullptr;
    s_Anchors = {};
}

CCreature* CTowerObject::GetFlag() const {
    // The view's table may have emptied itself (a new place shown).
    const CLightningView* view = View();
    if (!m_Flag || !view) return nullptr;
    // The stored pointer may be stale, so it is only compared with what the slot holds now and not
    // followed until they match.
    return const_cast<CLightningView*>(view)->GetCreatures().GetAt(m_FlagSlot) == m_Flag ? m_Flag : nullptr;
}

void CTowerObject::HoistFlag(int32_t x, int32_t y) {
    CLightningView* view = View();
    if (!view) return;
    // Creature positions are fixed point with 16 fraction bits; DrawPoleTop shifts them back to
    // pixels.
    m_Flag = view->AddCreature(x * 65536, y * 65536, kFlagFigure, 0, kFlagParam, 0, nullptr);
    m_FlagSlot = m_Flag ? m_Flag->index : 0;
}

void CTowerObject::LowerFlag() {
    CLightningView* view = View();
    // GetFlag is asked first because the slot may by now hold some other creature, which must not
    // be removed.
    if (GetFlag() && view) view->GetCreatures().RemoveAt(m_FlagSlot);
    m_Flag = nullptr;
    m_FlagSlot = 0;
}

void CTowerObject::Register(int32_t x, int32_t y) {
    CTowerObject** link = &s_FirstTower;
    while (*link && *link != this) link = &(*link)->m_NextTower;
    // The tower joins at the tail, and a second call does not add it again. This comes before the
    // checks below, so a tower is listed even if its flag can't be hoisted.
    if (!*link) *link = this;
    const CStdObjData* d = GetData();
    const CLightningView* view = View();
    if (!d || d->strips.empty() || !view) return;
    const TileShape& shape = view->GetTileShape();
    const Anchor& a = s_Anchors[m_Look];
    const int steps = d->footprintLeft - 2;
    // Starts at the cell's point, goes back up the footprint and then up by the first strip's
    // height. With y 500, anchor 10, downY 16, footprintLeft 3 and a strip of height 120 at y 0,
    // the flag stands at 500 + 10 - 16 - 120 = 374.
    HoistFlag(x + a.x - shape.downX * steps, y + a.y - shape.downY * steps - d->strips[0].height - d->strips[0].y);
}

void CTowerObject::OnCommand(int value, int total, int x, int y, int flag) {
    CStdObjAnim::OnCommand(value, total, x, y, flag);
    const CStdObjData* d = GetData();
    const CLightningView* view = View();
    // A command short of its total takes the flag down; the next complete one hoists it again.
    if (value < total) {
        LowerFlag();
        return;
    }
    // Repeated complete commands must not add a second flag to the one already flying.
    if (GetFlag() || !d || d->strips.empty() || !view) return;
    const TileShape& shape = view->GetTileShape();
    const Anchor& a = s_Anchors[m_Look];
    const int steps = d->footprintLeft - 1;
    HoistFlag(view->GetScrollX() + x + a.x - shape.downX * steps,
              view->GetScrollY() + y + a.y - view->GetY() - shape.downY * steps - d->strips[0].height -
                  d->strips[0].y);
}

// The colour is kept even with no flag up, and holds for a flag hoisted later.
void CTowerObject::SetFlagColour(uint32_t colour) {
    m_FlagColour = colour;
    if (CCreature* f = GetFlag()) f->Invalidate();
}

void CTowerObject::DrawFlag() {
    CCreature* f = GetFlag();
    if (!f) return;
    f->Draw(0);
    // The flag figure knows nothing of its pole; the tower puts the top back.
    DrawPoleTop();
}

void CTowerObject::DrawPoleTop() {
    CCreature* f = GetFlag();
    const CStdObjData* d = GetData();
    const CLightningView* view = View();
    if (!f || !d || !view) return;
    const Anchor& a = s_Anchors[m_Look];
    int32_t fx = 0, fy = 0;
    f->GetPosition(fx, fy);
    // The pole's top is the picture's pixel at the anchor.
    const uint32_t old = rdx_SetConstantColor(kLit);
    rdx_SetRenderSource(d->mainTexture);
    // Copies a single pixel from the tower's own picture, adding back the source offset that
    // ReadChunk took off the anchor.
    rdx_DrawBitmapRect(d->sourceX + a.x, d->sourceY + a.y, view->GetX() + (fx >> 16) - view->GetScrollX(),
                       view->GetY() + (fy >> 16) - view->GetScrollY(), 1, 1);
    rdx_SetConstantColor(old);
}

// The marker is stored in world coordinates and turned into screen ones on each call, so it
// follows scrolling. Without a picture or a view the rectangle is empty.
RdxRect CTowerObject::MarkerRect() const {
    const CSpritePartTable* marker = MarkerPicture();
    const SpriteFrame* f = marker ? marker->Frame(0) : nullptr;
    const CLightningView* view = View();
    if (!f || !view) return {0, 0, 0, 0};
    const int left = view->GetX() + m_MarkerX - view->GetScrollX(), top = view->GetY() + m_MarkerY - view->GetScrollY();
    return {left, top, left + f->width, top + f->height};
}

void CTowerObject::ShowTargetMarker(int32_t x, int32_t y) {
    if (GetBuildStatus() != 0) return;
    m_MarkerDirection = kMarkerRising;
    // The marker shows at full strength until the first step, which wraps in 8 bits: 255 + 30
    // gives 29. It then climbs through 59, 89, 119 and 149 to 179, turns at kMarkerTop, and falls
    // back to 29, where it goes idle.
    m_MarkerLevel = 255;
    m_MarkerTime = GetGameClock() + kMarkerInterval;
    const CSpritePartTable* marker = MarkerPicture();
    const SpriteFrame* f = marker ? marker->Frame(0) : nullptr;
    const CStdObjData* d = GetData();
    const int w = f ? f->width : 0, h = f ? f->height : 0;
    const int top = d && !d->strips.empty() ? d->strips[0].height : 0;
    // Centred on x, with its lower edge the first strip's height above y: a 20 by 24 picture over
    // (300, 400) and a strip 100 high lands at (290, 276).
    m_MarkerX = x - w / 2;
    m_MarkerY = y - h - top;
    InvalidateTownViewRect(MarkerRect());
}

void CTowerObject::StepTargetMarker() {
    const uint32_t now = GetGameClock();
    if (m_MarkerDirection == kMarkerIdle || now < m_MarkerTime) return;
    if (m_MarkerDirection == kMarkerRising) {
        m_MarkerLevel = uint8_t(m_MarkerLevel + kMarkerStep);
        if (m_MarkerLevel >= kMarkerTop) m_MarkerDirection = kMarkerFalling;
    } else {
        m_MarkerLevel = uint8_t(m_MarkerLevel - kMarkerStep);
        // Falling starts at 160 or more and ends at 30 or less, so the subtraction can't wrap.
        if (m_MarkerLevel <= kMarkerStep) m_MarkerDirection = kMarkerIdle;
    }
    // Also done on the step that goes idle, since the last picture must still be wiped.
    InvalidateTownViewRect(MarkerRect());
    // Counted from now and not from the missed time, so a late call makes one step and does not
    // catch up.
    m_MarkerTime = now + kMarkerInterval;
}

void CTowerObject::DrawTargetMarker() {
    const CSpritePartTable* marker = MarkerPicture();
    const SpriteFrame* f = marker ? marker->Frame(0) : nullptr;
    if (m_MarkerDirection == kMarkerIdle || !f || !marker->Texture()) return;
    const RdxRect r = MarkerRect();
    // The level is the alpha byte over white: 89 gives 0x59FFFFFF.
    const uint32_t old = rdx_SetConstantColor(uint32_t(m_MarkerLevel) << 24 | 0xFFFFFF);
    rdx_SetRenderSource(marker->Texture());
    rdx_DrawBitmapRect(f->x, f->y, r.left, r.top, f->width, f->height);
    rdx_SetConstantColor(old);
}

} // namespace velmora

// --- Wall segments ------------------------------------------------------------------------

namespace velmora {

namespace {
// What the defenders pour on the besiegers.
constexpr size_t kPitchGood = 15;
} // namespace

void CWallObject::AllocTimer(CStdObjData* data) {
    // A piece belongs to the building it was made for, also when its
    // controllers are made again.
    if (!m_BuildingTaken) m_Building = s_PendingBuilding;
    m_BuildingTaken = true;
    // A piece without a building gets no controllers here, and Animate returns when it finds none.
    if (m_Building != kNoBuilding) CStdObjAnim::AllocTimer(data);
}

void CWallObject::OnCommand(int value, int total, int col, int row, int flag) {
    CLightningView* view = View();
    if (!view) return;
    if (GetPiece() == 0) {
        uint32_t c = uint32_t(col), r = uint32_t(row);
        for (int k = 0; k < 2; ++k) {
            // Pieces stand two tiles apart, hence two steps for each; running off the map ends the
            // search.
            if (!view->StepTile(&c, &r, GetDirection()) || !view->StepTile(&c, &r, GetDirection())) break;
            const uint32_t* cell = view->CellAt(kLayerObjects, int32_t(c), int32_t(r));
            auto* piece = cell ? dynamic_cast<CWallObject*>(view->GetObjects().Get(CellIndex(*cell))) : nullptr;
            // The cell may hold something else, or the start of another segment. Requiring a piece
            // other than 0 keeps the command from being passed on from there again.
            if (piece && piece != this && piece->GetPiece() != 0)
                piece->OnCommand(value, total, int32_t(c), int32_t(r), flag);
        }
    }
    const int half = total / 2;
    // A middle piece never shows more than its half, also for an odd total.
    const int share = GetPiece() == 1 ? std::clamp(value - half, 0, half) : std::min(value, half);
    IsoTile anchor{col, row};
    view->GetAnchorTile(uint32_t(col), uint32_t(row), kLayerObjects, anchor);
    // TileToScreen is given a tile counted from the view's top left one, not from the map's.
    const IsoTile rel{anchor.col - view->GetLeftCol(), anchor.row - view->GetTopRow()};
    int32_t at[2] = {};
    view->TileToScreen(&rel, at);
    m_Build.Apply(*this, share, half, at[0], at[1], flag);
}

// GetSpriteSet picks its data by m_Look, so swapping it for the call makes the base methods work
// on another piece's picture. GetPiece and GetDirection change with it inside fn, so callers work
// out what they need beforehand.
template <class Fn>
void CWallObject::WithLook(int look, Fn fn) {
    const uint8_t own = m_Look;
    m_Look = uint8_t(look);
    fn();
    m_Look = own;
}

void CWallObject::DrawTinted(int x, int y, uint32_t colour) {
    if (GetPiece() != 0) return;
    const TileShape* shape = View() ? &View()->GetTileShape() : nullptr;
    const int dx = shape ? shape->downX : g_ObjectView.downVectorX, dy = shape ? shape->downY : 0;
    const int side = GetDirection() == 32 ? 1 : -1;
    // The farthest piece comes first, so that nearer ones overlap it. With a down vector of (20,
    // 10) and direction 32, piece 2 goes to (x + 80, y - 40). The base method is named explicitly
    // because this override would return at once under a look that isn't piece 0.
    WithLook(m_Look + 2, [&] { CStdObj::DrawTinted(x + side * 4 * dx, y - 4 * dy, colour); });
    WithLook(m_Look + 1, [&] { CStdObj::DrawTinted(x + side * 2 * dx, y - 2 * dy, colour); });
    CStdObj::DrawTinted(x, y, colour);
}

void CWallObject::Invalidate(int x, int y) {
    if (GetPiece() != 0) return;
    const TileShape* shape = View() ? &View()->GetTileShape() : nullptr;
    const int dx = shape ? shape->downX : g_ObjectView.downVectorX, dy = shape ? shape->downY : 0;
    const int side = GetDirection() == 32 ? 1 : -1;
    // Same offsets as in DrawTinted; the two must agree, or parts of the segment would be left
    // undrawn.
    WithLook(m_Look + 2, [&] { CStdObj::Invalidate(x + side * 4 * dx, y - 4 * dy); });
    WithLook(m_Look + 1, [&] { CStdObj::Invalidate(x + side * 2 * dx, y - 2 * dy); });
    CStdObjAnim::Invalidate(x, y);
}

bool CWallObject::Defends() const {
    const CLightningView* view = View();
    const CWorld* world = view ? view->GetWorld() : nullptr;
    const int32_t place = view ? view->GetTown() : -1;
    if (!world || place < 0 || place >= kFirstPirateNestPlace || m_Building < 0) return false;
    const uint32_t index = uint32_t(place & 0x7F);
    const CTownGuard* guard = world->GetTownGuard(index);
    const CTown* town = world->GetTown(index);
    if (!guard || !town || !guard->IsSiegeActive() || guard->GetArmyStrength() == 0) return false;
    if (town->stock[kPitchGood] <= 0) return false;
    // The army's target is the wall candidate it breaches.
    const CFuerst& army = *guard->army;
    if (army.breachIndex >= army.wallCursors.size() || army.wallCursors[army.breachIndex] != uint32_t(m_Building))
        return false;
    if (size_t(m_Building) >= town->buildings.size()) return false;
    const CTownBuilding& b = town->buildings[size_t(m_Building)];
    // The defenders stand where the ground before the segment is open.
    const int32_t ox = view->GetGridOriginX(), oy = view->GetGridOriginY();
    // The town grid's rows run along the map's columns, so the row goes into c and the column into
    // r; the conversion after the step undoes this.
    uint32_t c = uint32_t(b.row + ox), r = uint32_t(b.col + oy);
    if (!view->StepTile(&c, &r, GetDirection() == 32 ? 96 : 160)) return false;
    const int32_t gridRow = int32_t(c) - ox, gridCol = int32_t(r) - oy;
    // Ground outside the town's grid counts as closed, just like an occupied cell.
    return town->grid.InGrid(gridRow, gridCol) && !(town->grid.Cell(gridRow, gridCol) & grid::kOccupied);
}

void CWallObject::Animate(int x, int y, int s) {
    const auto controllers = Controllers();
    const CStdObjData* d = GetData();
    if (controllers.empty() || !controllers[0] || GetBuildStatus() != 0 || !d || d->tracks.empty()) return;
    if (s < 0 || s >= int(d->strips.size())) return;
    IAnimController& c = *controllers[0];
    // Out of the fight the defenders finish what they are doing and rest
    // on their first frame (also a segment never seen at work stays still).
    if (!Defends() && ((c.TrackState() & kTrackStopped) || c.CurrentFrame() == 0)) return;
    // True is passed after the fight as well, so the sequence runs on until the test above finds
    // it at frame 0.
    c.Update(d->tracks[0], x, y, d->strips[size_t(s)], *d, true);
}

} // namespace velmora
