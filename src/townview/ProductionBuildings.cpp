/*
 * Animates and draws the production buildings: two field farms, the ironworks, the fishermen's
 * house and the sawmill. ReadChunk fills part tables that a class's buildings share, and
 * ReleaseData drops them. For each strip, Animate advances the building's own state and
 * invalidates the frames that changed, and DrawStrip paints that state without advancing it. Field
 * workers and ironworkers run on a track controller; the other loops use CHandStep. Animate first
 * leaves the work to the building site while that is active, then asks whether the workshop runs.
 */
#include "townview/ProductionBuildings.h"

#include "2DLib/FrameClock.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

CLightningView* View() { return FindWindow<CLightningView>(); }

uint32_t Draw() { return uint32_t(InterfaceRand().Next()); }

// At least 1, because CHandStep::Step divides by it.
uint32_t FrameTime(const CSpritePartTable& t) { return std::max<uint32_t>(t.Parameter(kAnimFrameTime), 1); }

// A table of the file into `into`; the reader failed when it does not fit.
bool LoadTable(ByteReader& cursor, std::unique_ptr<CSpritePartTable>& into, int texture) {
    // The table is loaded aside and moved in only on success, so a failed load leaves the old
    // table in place.
    auto table = std::make_unique<CSpritePartTable>();
    if (!table->Load(cursor, texture, -1)) return false;
    into = std::move(table);
    return true;
}

// The chunk's type, the cursor behind it; `start` to put it back.
int32_t ChunkType(ByteReader& cursor, size_t& start) {
    start = cursor.Pos();
    return cursor.I32();
}

// Puts the cursor back before the chunk's type, so that another reader can start on the same
// chunk.
bool NotMine(ByteReader& cursor, size_t start) {
    cursor.Seek(start);
    return false;
}

// The pointer leads into the object's own data and is not owned by the caller; it is null without
// data or for a strip out of range.
const SpriteFrame* StripOf(CStdObj& obj, int s) {
    const CStdObjData* d = obj.GetData();
    return d && s >= 0 && s < int(d->strips.size()) ? &d->strips[size_t(s)] : nullptr;
}

// Steps a hand-animated table and redraws the frame it left and the one it
// shows.
void StepAt(CHandStep& step, const CSpritePartTable& table, bool loop, int x, int y, const SpriteFrame& strip) {
    // The old frame is noted before stepping, because frames may differ in place and size and both
    // areas need redrawing.
    const uint8_t before = step.Frame();
    if (!step.Step(table, GetGameClock(), loop)) return;
    table.InvalidateFrame(x, y, strip, before);
    table.InvalidateFrame(x, y, strip, step.Frame());
}

// `left` is the strip's own left edge, as the strip itself is drawn.
void DrawStep(const CHandStep& step, const CSpritePartTable* table, int left, int y, const SpriteFrame& strip) {
    if (table && table->FrameCount() > 0) table->DrawFrame(left, y, strip, step.Frame());
}

bool HasFrames(const CSpritePartTable* t) { return t && t->FrameCount() > 0; }

bool HasFrames(const PartTableList& set) {
    // all_of is true for an empty list, so emptiness is tested separately.
    return !set.empty() && std::all_of(set.begin(), set.end(), [](const auto& t) { return t->FrameCount() > 0; });
}

} // namespace

// Tells whether the owner of the cell being drawn produces goods of `kind` in the shown town. It
// reads the owner and cell from g_ObjectView, so the answer holds only for the building these were
// set for. Without a view, a world or a valid owner the answer is false.
bool IsWorkshopRunning(uint8_t kind) {
    const CLightningView* view = View();
    const CWorld* world = view ? view->GetWorld() : nullptr;
    const uint8_t owner = g_ObjectView.drawCellOwner;
    if (!world || owner >= world->GetMerchantCount() || kind >= 32) return false;
    const int32_t place = view->GetTown();
    if (place < 0 || place >= kFirstPirateNestPlace) return false;
    const uint32_t town = uint32_t(place & 0x7F);
    const CMerchant* merchant = world->GetMerchant(owner);
    const CTown* t = world->GetTown(town);
    if (!merchant || !t || town >= merchant->producingTypes.size()) return false;
    // Bit `kind` of the town's entry stands for one kind of goods: kind 9 tests mask 0x200. The
    // limit of 32 above bounds the shift.
    if (!((merchant->producingTypes[town] >> kind) & 1)) return false;
    // Outside a siege the bit alone decides. Under siege the building's grid cell must be occupied
    // as well.
    if (!(t->situation & TownSituation::kSiege)) return true;
    // The grid's rows run along the map's columns, from the grid's origin.
    const int32_t row = g_ObjectView.drawCellCol - view->GetGridOriginX();
    // With the grid origin at (10, 20), map column 15 and row 28 become grid row 5 and column 8.
    const int32_t col = g_ObjectView.drawCellRow - view->GetGridOriginY();
    return g_ObjectView.drawCellCol >= 0 && t->grid.InGrid(row, col) && (t->grid.Cell(row, col) & grid::kOccupied);
}

// --- Frame steps by hand ------------------------------------------------------------------

void CHandStep::Start(const CSpritePartTable& table, uint32_t now) {
    // The mode set here makes the next Step report a change at once, so that frame 0 gets drawn
    // before any time has passed.
    m_Frame = 0;
    m_NextTime = now + FrameTime(table);
    m_Mode = kModeStarted;
}

// Puts the step at rest on the last frame. An empty table gives frame 0 instead of -1.
void CHandStep::End(const CSpritePartTable& table) {
    m_Frame = uint8_t(std::max(table.FrameCount() - 1, 0));
    m_Mode = kModeEnded;
}

// Moves the frame on to the time `now` and returns true when the picture has to be redrawn. A step
// that has ended stays put unless `loop` is set.
bool CHandStep::Step(const CSpritePartTable& table, uint32_t now, bool loop) {
    if (m_Mode == kModeStarted) {
        m_Mode = kModeChanged;
        return true;
    }
    if (Ended() && !loop) return false;
    if (now < m_NextTime) {
        // Nothing moved, so the changed mark goes and only the direction is kept.
        m_Mode &= kModeBackwards;
        return false;
    }
    const uint32_t ft = FrameTime(table);
    // Counts the frames that are due, so a slow caller skips frames instead of lagging. With a
    // frame time of 100, a next time of 1000 and `now` at 1250, n is 250 / 100 + 1 = 3.
    const uint32_t n = (now - m_NextTime) / ft + 1;
    const int count = table.FrameCount();
    // The next frame is timed from `now`, so the unused 50 of that example is dropped.
    m_NextTime = now + ft;
    if (m_Mode & kModeBackwards) {
        // Running backwards from frame 5, n = 3 leads to frame 2. With n = 6 the run is over and
        // falls through to the end below, at frame 0.
        if (n <= m_Frame) {
            m_Frame = uint8_t(m_Frame - n);
            m_Mode = kModeBackwards | kModeChanged;
            return true;
        }
        m_Frame = 0;
    } else if (uint64_t(m_Frame) + n < uint64_t(count)) {
        m_Frame = uint8_t(m_Frame + n);
        m_Mode = kModeChanged;
        return true;
    } else if (table.Parameter(kAnimPingPong) && !Ended()) {
        // A ping-pong table turns round on its last frame, whatever the overshoot.
        m_Frame = uint8_t(std::max(count - 1, 0));
        m_Mode = kModeBackwards | kModeChanged;
        return true;
    } else {
        m_Frame = uint8_t(std::max(count - 1, 0));
    }
    m_Mode = kModeEnded;
    // A loop restarts in the same call, so a caller that passes `loop` does not see the ended
    // state after a pass.
    if (loop) Start(table, now);
    return true;
}

// --- Farms --------------------------------------------------------------------------------

template <class Self, uint8_t Kind>
uint32_t CFarm<Self, Kind>::Tick() {
    const CLightningView* view = View();
    const CWorld* world = view ? view->GetWorld() : nullptr;
    // Without a world the tick is 0, so farms can also be constructed before a game runs.
    return world ? world->tick : 0;
}

// Header value 1 is the number of days per growth stage, kept once for the whole class, so the
// file read last decides. Values below 1 are refused, which also keeps the modulo in the
// constructor of CBauernhofGetreide from dividing by zero.
template <class Self, uint8_t Kind>
bool CFarm<Self, Kind>::ReadHeaderExtra(ByteReader& cursor, CStdObjData& data) {
    std::vector<int32_t> v;
    if (!ReadHeaderValues(cursor, v)) return false;
    // A field that never grows (or grows backwards) has no period.
    if (v.size() > 1 && v[1] < 1) return false;
    data.snow = !v.empty() && v[0] != 0 ? 1 : 0;
    if (v.size() > 1) s_Class.period = uint32_t(v[1]);
    return true;
}

// Each look has its own stage table at the index of its variant. If look 2 arrives while one entry
// exists, the list grows to three and entry 1 stays null until its file is read.
template <class Self, uint8_t Kind>
bool CFarm<Self, Kind>::ReadStages(ByteReader& cursor, CStdObjData& data) {
    const uint8_t look = this->m_Variant;
    if (look == CStdObjVariant::kNoVariant) return false;
    if (s_Class.stages.size() <= look) s_Class.stages.resize(size_t(look) + 1);
    return LoadTable(cursor, s_Class.stages[look], data.mainTexture);
}

template <class Self, uint8_t Kind>
void CFarm<Self, Kind>::ReleaseData() {
    for (auto& look : this->GetVariantList())
        if (look) look->Clear();
    this->GetVariantList().clear();
    s_Class.Clear();
}

// A stage of -1, a bare field, is invalidated with the area of frame 0.
template <class Self, uint8_t Kind>
void CFarm<Self, Kind>::InvalidateStage(int x, int y, int s, int frame) {
    const CSpritePartTable* stages = s_Class.Stages(this->m_Variant);
    const SpriteFrame* strip = StripOf(*this, s);
    if (stages && strip) stages->InvalidateFrame(x, y, *strip, std::max(frame, 0));
}

// Draws the growth stage first and the workers over it. A stage of -1 leaves the field bare, and a
// stopped track leaves the workers out.
template <class Self, uint8_t Kind>
void CFarm<Self, Kind>::DrawField(int x, int y, int s, const PartTableList& set) {
    const CSpritePartTable* stages = s_Class.Stages(this->m_Variant);
    const SpriteFrame* strip = StripOf(*this, s);
    if (!stages || !strip || !HasFrames(set) || !Works()) return;
    const int left = this->GetData()->StripLeft(s, x);
    if (m_Stage >= 0) stages->DrawFrame(left, y, *strip, m_Stage);
    if (m_Workers.TrackState() & kTrackStopped) return;
    const size_t seq = m_Workers.TrackState() & kTrackSequenceMask;
    if (seq < set.size()) set[seq]->DrawFrame(left, y, *strip, m_Workers.CurrentFrame());
}

// The member templates are defined in this file, so they must be instantiated here for other files
// to link against them. A further farm of this kind needs its own line.
template class CFarm<CBauernhofGetreide, 9>;
template class CFarm<CBauernhofHanf, 20>;

CBauernhofGetreide::CBauernhofGetreide() {
    // The fields of a town do not all ripen on the same day.
    m_NextStageTick = Tick() + Draw() % s_Class.period * kTicksPerDay;
}

bool CBauernhofGetreide::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    size_t start = 0;
    switch (ChunkType(cursor, start)) {
    case 3: return ReadStages(cursor, data);
    case 4: return AppendPartTable(s_Class.sowing, cursor, data.mainTexture) != nullptr;
    case 5: return AppendPartTable(s_Class.harvest, cursor, data.mainTexture) != nullptr;
    default: return NotMine(cursor, start);
    }
}

// `stages` is used unchecked, so callers test it first. Past the last stage, variant 0 returns to
// -1 to be sown again, while the other variants go straight back to stage 0.
void CBauernhofGetreide::NextStage(int x, int y, int s, uint32_t tick) {
    const CSpritePartTable* stages = s_Class.Stages(m_Variant);
    if (++m_Stage >= stages->FrameCount()) m_Stage = m_Variant == 0 ? -1 : 0;
    InvalidateStage(x, y, s, 0);
    m_NextStageTick = tick + s_Class.period * kTicksPerDay;
}

// For variant 0 the stage number drives a cycle. With 5 stages: -1 is sown by the workers, 0 to 2
// grow by time, 3 waits until it is due and is then harvested, 4 lies cut until the next due tick,
// and then -1 follows.
void CBauernhofGetreide::Animate(int x, int y, int s) {
    if (m_Build.Animate(*this, x, y, s)) return;
    const CSpritePartTable* stages = s_Class.Stages(m_Variant);
    const SpriteFrame* strip = StripOf(*this, s);
    const CStdObjData* data = GetData();
    if (!HasFrames(s_Class.sowing) || !HasFrames(s_Class.harvest) || !stages || !strip) return;
    const bool hidden = (m_Workers.TrackState() & kTrackStopped) != 0;
    if (!Works()) {
        // Already hidden and bare, so there is nothing left to stop or redraw.
        if (hidden && m_Stage == -1) return;
        // The list passed must match the one the workers were playing, which depends on the stage;
        // so m_Stage is reset only afterwards.
        m_Workers.Stop(m_Stage == -1 ? s_Class.sowing : s_Class.harvest, x, y, *strip, *data);
        InvalidateStage(x, y, s, 0);
        m_Stage = -1;
        return;
    }
    const uint32_t tick = Tick();
    const bool due = tick >= m_NextStageTick;
    const int stageCount = stages->FrameCount();
    if (m_Variant != 0) {
        // The farms without workers only grow.
        if (m_Stage == -1 || due) NextStage(x, y, s, tick);
        return;
    }
    if (m_Stage == -1) {
        m_Workers.Update(s_Class.sowing, x, y, *strip, *data, true);
        const size_t seq = m_Workers.TrackState() & kTrackSequenceMask;
        const uint8_t state = m_Workers.TrackState();
        // Idle after it played (a reset controller is hidden as well).
        if ((state & kTrackIdle) && !(state & kTrackStopped) && seq + 2 == s_Class.sowing.size()) {
            // Sowing is done when the last sequence but one has gone idle: with 4 sequences that
            // is number 2. The field then starts to grow and the controller is reset for the
            // harvest.
            m_Stage = 0;
            InvalidateStage(x, y, s, 0);
            m_NextStageTick = tick + s_Class.period * kTicksPerDay;
            m_Workers.Reset();
        }
    } else if (m_Stage == stageCount - 2) {
        // The ripe field stands without moving workers until its time has come.
        if (!due) return;
        m_Workers.Update(s_Class.harvest, x, y, *strip, *data, true);
        const size_t seq = m_Workers.TrackState() & kTrackSequenceMask;
        if (!(m_Workers.TrackState() & kTrackStopped) && seq + 1 == s_Class.harvest.size()) {
            // The field changes to its cut stage as soon as the last harvest sequence begins,
            // while the workers are still playing it.
            m_Stage = int8_t(stageCount - 1);
            InvalidateStage(x, y, s, m_Stage);
            m_NextStageTick = tick + s_Class.period * kTicksPerDay;
        }
    } else {
        if (!hidden) {
            // After the cut the workers play their last sequence to its end, and then the reset
            // hides them.
            m_Workers.Update(s_Class.harvest, x, y, *strip, *data, true);
            if (m_Workers.TrackState() & kTrackIdle) m_Workers.Reset();
        }
        if (due) NextStage(x, y, s, tick);
    }
}

void CBauernhofGetreide::DrawStrip(int x, int y, int s) {
    CStdObjAnim::DrawStrip(x, y, s);
    if (GetBuildStatus() != 0 || !HasFrames(s_Class.sowing) || !HasFrames(s_Class.harvest)) return;
    DrawField(x, y, s, m_Stage == -1 ? s_Class.sowing : s_Class.harvest);
}

CBauernhofHanf::CBauernhofHanf() {
    // Stage -1 makes the first working Animate move to stage 0 at once, without waiting a period.
    m_Stage = -1;
    m_NextStageTick = Tick();
}

bool CBauernhofHanf::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    size_t start = 0;
    switch (ChunkType(cursor, start)) {
    case 3: return ReadStages(cursor, data);
    case 4: return AppendPartTable(s_Class.sowing, cursor, data.mainTexture) != nullptr;
    default: return NotMine(cursor, start);
    }
}

void CBauernhofHanf::Animate(int x, int y, int s) {
    if (m_Build.Animate(*this, x, y, s)) return;
    const CSpritePartTable* stages = s_Class.Stages(m_Variant);
    const SpriteFrame* strip = StripOf(*this, s);
    const CStdObjData* data = GetData();
    if (!HasFrames(s_Class.sowing) || !stages || !strip) return;
    if (!Works()) {
        if (m_Workers.TrackState() & kTrackStopped) return;
        m_Workers.Stop(s_Class.sowing, x, y, *strip, *data);
        // The current stage's area is needed here, so this comes before the reset to -1.
        InvalidateStage(x, y, s, m_Stage);
        m_Stage = -1;
        return;
    }
    // In this farm only variant 0 has workers, and their loop runs independently of the growth.
    if (m_Variant == 0) m_Workers.Update(s_Class.sowing, x, y, *strip, *data, true);
    const uint32_t tick = Tick();
    if (tick >= m_NextStageTick || m_Stage == -1) {
        // The stages wrap from the last one to 0, so growth never returns the field to -1; only a
        // stop does.
        if (++m_Stage >= stages->FrameCount()) m_Stage = 0;
        InvalidateStage(x, y, s, m_Stage);
        m_NextStageTick = tick + s_Class.period * kTicksPerDay;
    }
}

void CBauernhofHanf::DrawStrip(int x, int y, int s) {
    CStdObjAnim::DrawStrip(x, y, s);
    if (GetBuildStatus() == 0) DrawField(x, y, s, s_Class.sowing);
}

// --- Ironworks ----------------------------------------------------------------------------

bool CEisenhuette::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    size_t start = 0;
    switch (ChunkType(cursor, start)) {
    case 3: return AppendPartTable(s_Class.furnace, cursor, data.mainTexture) != nullptr;
    case 4: return AppendPartTable(s_Class.workers, cursor, data.mainTexture) != nullptr;
    case 5: return LoadTable(cursor, s_Class.smoke, data.mainTexture);
    default: return NotMine(cursor, start);
    }
}

// The tables are static and shared, so no ironworks may animate or draw from them after this.
void CEisenhuette::ReleaseData() {
    CStdObj::ReleaseData();
    FreePartTables(s_Class.furnace);
    FreePartTables(s_Class.workers);
    s_Class.smoke.reset();
}

void CEisenhuette::Animate(int x, int y, int s) {
    if (m_Build.Animate(*this, x, y, s)) return;
    const SpriteFrame* strip = StripOf(*this, s);
    if (!strip || !HasFrames(s_Class.furnace) || !HasFrames(s_Class.workers) ||
        !HasFrames(s_Class.smoke.get()))
        return;
    const bool works = IsWorkshopRunning(kKind);
    if (works)
        if (auto* view = View()) view->RequestBuildingSound(x, y, GetType());
    const uint32_t now = GetGameClock();
    // With object animation switched off the building takes the same path as an idle one, though
    // its sound is still requested.
    if (works && g_ObjectView.animateObjects) {
        m_Workers.Update(s_Class.workers, x, y, *strip, *GetData(), true);
        // Frame 0 of worker sequence 5 is the cue for the furnace, so the controller must be
        // updated before this test.
        const bool pour = (m_Workers.TrackState() & kTrackSequenceMask) == 5 && m_Workers.CurrentFrame() == 0 &&
                          !(m_Workers.TrackState() & kTrackStopped);
        if (pour && s_Class.furnace.size() > 1) {
            // The workers tap the furnace: its second loop from the start.
            m_FurnaceSequence = 1;
            m_Furnace.Start(*s_Class.furnace[1], now);
        } else {
            const CSpritePartTable& t = *s_Class.furnace[m_FurnaceSequence];
            // Stepped without looping, so that the end becomes visible and the furnace can go back
            // to its first sequence.
            StepAt(m_Furnace, t, false, x, y, *strip);
            if (m_Furnace.Ended()) {
                m_FurnaceSequence = 0;
                m_Furnace.Start(*s_Class.furnace[0], now);
            }
        }
        StepAt(m_Smoke, *s_Class.smoke, true, x, y, *strip);
    } else if (!(m_Workers.TrackState() & kTrackStopped)) {
        m_Workers.Stop(s_Class.workers, x, y, *strip, *GetData());
        // This branch runs once per stop, as the workers are stopped from then on. The furnace
        // frame needs one more redraw to disappear.
        s_Class.furnace[m_FurnaceSequence]->InvalidateFrame(x, y, *strip, m_Furnace.Frame());
    }
    s_Class.smoke->InvalidateFrame(x, y, *strip, m_Smoke.Frame());
}

void CEisenhuette::DrawStrip(int x, int y, int s) {
    CStdObjAnim::DrawStrip(x, y, s);
    const SpriteFrame* strip = StripOf(*this, s);
    // The workers' stopped mark also hides the furnace and the smoke, so the three appear and
    // vanish together.
    if (!strip || GetBuildStatus() != 0 || (m_Workers.TrackState() & kTrackStopped)) return;
    const int left = GetData()->StripLeft(s, x);
    if (m_FurnaceSequence < s_Class.furnace.size())
        DrawStep(m_Furnace, s_Class.furnace[m_FurnaceSequence].get(), left, y, *strip);
    const size_t seq = m_Workers.TrackState() & kTrackSequenceMask;
    if (seq < s_Class.workers.size()) s_Class.workers[seq]->DrawFrame(left, y, *strip, m_Workers.CurrentFrame());
    DrawStep(m_Smoke, s_Class.smoke.get(), left, y, *strip);
}

// --- Fishermen's house --------------------------------------------------------------------

CFischerhaus::CFischerhaus() {
    // At rest: no loop plays until the house works.
    if (s_Tables[0]) m_A.End(*s_Tables[0]);
    else m_A.End(CSpritePartTable{});
}

// The boat lives in the view's creature array, so it must be taken out there when the house goes.
CFischerhaus::~CFischerhaus() { RemoveBoat(); }

bool CFischerhaus::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    size_t start = 0;
    const int32_t type = ChunkType(cursor, start);
    if (type != 3 && type != 4) return NotMine(cursor, start);
    // Chunk 3 fills table 0 and chunk 4 fills table 1.
    return LoadTable(cursor, s_Tables[size_t(type - 3)], data.mainTexture);
}

void CFischerhaus::ReleaseData() {
    CStdObj::ReleaseData();
    for (auto& t : s_Tables) t.reset();
}

// The slot is emptied only if it still holds this boat, since another creature may have taken it
// over. Without a view the house just forgets the pointer.
void CFischerhaus::RemoveBoat() {
    if (!m_Boat) return;
    if (CLightningView* view = View(); view && view->GetCreatures().GetAt(m_BoatSlot) == m_Boat)
        view->GetCreatures().RemoveAt(m_BoatSlot);
    m_Boat = nullptr;
    m_BoatSlot = 0;
}

void CFischerhaus::Animate(int x, int y, int s) {
    if (m_Build.Animate(*this, x, y, s)) return;
    const SpriteFrame* strip = StripOf(*this, s);
    CLightningView* view = View();
    if (!strip || !HasFrames(s_Tables[0].get()) || !HasFrames(s_Tables[1].get())) return;
    const bool works = IsWorkshopRunning(kKind);
    if (works && view) view->RequestBuildingSound(x, y, GetType());
    if (works && g_ObjectView.animateObjects) {
        // This test has to come before m_A is stepped, because stepping with a loop ends the
        // resting state. The house therefore tries for a boat when work begins, not on each pass.
        if (!m_Boat && m_A.Ended() && view) {
            // The house's screen position plus the scroll, less the view's own y, gives the boat's
            // starting point.
            m_Boat = view->SpawnFisherBoat(x + view->GetScrollX(), y + view->GetScrollY() - view->GetY());
            m_BoatSlot = m_Boat ? m_Boat->GetSlot() : 0;
        }
        StepAt(m_A, *s_Tables[0], true, x, y, *strip);
        StepAt(m_B, *s_Tables[1], true, x, y, *strip);
    } else if (!m_A.Ended()) {
        // The frame is invalidated before End moves it to the last one. Ending m_A also keeps this
        // branch from running again until the house works.
        s_Tables[0]->InvalidateFrame(x, y, *strip, m_A.Frame());
        m_A.End(*s_Tables[0]);
        s_Tables[1]->InvalidateFrame(x, y, *strip, m_B.Frame());
        RemoveBoat();
    }
}

void CFischerhaus::DrawStrip(int x, int y, int s) {
    CStdObjAnim::DrawStrip(x, y, s);
    const SpriteFrame* strip = StripOf(*this, s);
    // m_A at rest stands for the whole house, so the second loop is hidden with it.
    if (!strip || GetBuildStatus() != 0 || m_A.Ended()) return;
    const int left = GetData()->StripLeft(s, x);
    DrawStep(m_A, s_Tables[0].get(), left, y, *strip);
    DrawStep(m_B, s_Tables[1].get(), left, y, *strip);
}

void CFischerhaus::Invalidate(int x, int y) {
    CStdObjAnim::Invalidate(x, y);
    const CStdObjData* d = GetData();
    if (d && HasFrames(s_Tables[1].get()) && d->footprintLeft > 0)
        CSpritePartTable::InvalidateSequenceFrame(x, y, d->footprintLeft - 1, *d, *s_Tables[1], m_B.Frame());
}

// --- Sawmill ------------------------------------------------------------------------------

bool CSaegewerk::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    // Chunks 3, 4, 5, 8, 6 and 7 hold the tables 0 to 5.
    static constexpr std::array<int, 6> kTableOfChunk = {0, 1, 2, 4, 5, 3};
    size_t start = 0;
    const int32_t type = ChunkType(cursor, start);
    if (type < 3 || type > 8) return NotMine(cursor, start);
    // Chunk 6, for example, looks up entry 3 and fills table 4.
    return LoadTable(cursor, s_Tables[size_t(kTableOfChunk[size_t(type - 3)])], data.mainTexture);
}

void CSaegewerk::ReleaseData() {
    CStdObj::ReleaseData();
    for (auto& t : s_Tables) t.reset();
}

// Null for a number out of range, a table not loaded or one without frames, so callers can test
// the result alone.
const CSpritePartTable* CSaegewerk::Table(uint8_t t) const {
    return t < kTables && HasFrames(s_Tables[t].get()) ? s_Tables[t].get() : nullptr;
}

// Two slots play side by side: m_TableA shows table 0 or 1 now and then, while m_TableB runs
// through tables 2 to 5. Each holds kIdle between its runs, and its step keeps the time of the
// next try.
void CSaegewerk::Animate(int x, int y, int s) {
    if (m_Build.Animate(*this, x, y, s)) return;
    const SpriteFrame* strip = StripOf(*this, s);
    if (!strip || !Table(0)) return;
    const bool works = IsWorkshopRunning(kKind);
    if (works)
        if (auto* view = View()) view->RequestBuildingSound(x, y, GetType());
    const uint32_t now = GetGameClock();
    if (works && g_ObjectView.animateObjects) {
        if (m_TableA == kIdle && now >= m_A.NextTime()) {
            // One draw in 20 starts table 0, and another starts table 1 if m_TableB is on table 5.
            // Otherwise the slot waits 20 frame times: 2000 ticks of the clock at a frame time of
            // 100.
            const uint32_t r = Draw() % 20;
            if (r == 0) {
                m_TableA = 0;
            } else if (r == 1 && m_TableB == 5 && Table(1)) {
                // Fresh logs only while the other one rests.
                m_TableA = 1;
            } else {
                m_A.WaitUntil(now + 20 * FrameTime(*Table(0)));
            }
            if (m_TableA != kIdle) m_A.Start(*Table(m_TableA), now);
        }
        if (m_TableB == kIdle && now >= m_B.NextTime() && Table(2)) {
            // Draws 8 and 9 postpone the start, so table 2 begins in 8 of 10 tries.
            if (Draw() % 10 > 7) {
                m_B.WaitUntil(now + 20 * FrameTime(*Table(2)));
            } else {
                m_TableB = 2;
                m_B.Start(*Table(2), now);
            }
        }
    } else {
        // Both frames are invalidated before the slots go idle, as their tables could not be found
        // afterwards.
        if (const CSpritePartTable* t = Table(m_TableA)) t->InvalidateFrame(x, y, *strip, m_A.Frame());
        if (const CSpritePartTable* t = Table(m_TableB)) t->InvalidateFrame(x, y, *strip, m_B.Frame());
        m_TableA = m_TableB = kIdle;
        return;
    }
    if (const CSpritePartTable* t = Table(m_TableA)) {
        StepAt(m_A, *t, false, x, y, *strip);
        if (m_A.Ended()) m_TableA = kIdle;
    }
    if (const CSpritePartTable* t = Table(m_TableB)) {
        StepAt(m_B, *t, false, x, y, *strip);
        if (!m_B.Ended()) return;
        // A run opens with table 2, goes on with 4 and closes with 3. Table 5 is an interlude that
        // leads back to 4.
        switch (m_TableB) {
        case 2:
        case 5: m_TableB = 4; break;
        case 3: m_TableB = kIdle; break;
        case 4: {
            const uint32_t r = Draw() % 12;
            // Table 4 repeats for draws 1 to 10, gives way to 5 at 11, and to 3 at 0. Table 1 in
            // the other slot forces 3 whatever was drawn.
            m_TableB = m_TableA == 1 || r == 0 ? 3 : r == 11 ? 5 : 4;
            break;
        }
        default: m_TableB = kIdle; break;
        }
        // If the next table is missing the slot goes idle, so m_TableB never stays on a number
        // without frames here.
        if (const CSpritePartTable* next = Table(m_TableB)) m_B.Start(*next, now);
        else m_TableB = kIdle;
    }
}

void CSaegewerk::DrawStrip(int x, int y, int s) {
    CStdObjAnim::DrawStrip(x, y, s);
    const SpriteFrame* strip = StripOf(*this, s);
    const CSpritePartTable* resting = Table(3);
    if (!strip || GetBuildStatus() != 0 || !resting) return;
    const int left = GetData()->StripLeft(s, x);
    if (m_TableA != kIdle) DrawStep(m_A, Table(m_TableA), left, y, *strip);
    if (m_TableB != kIdle)
        DrawStep(m_B, Table(m_TableB), left, y, *strip);
    else
        resting->DrawFrame(left, y, *strip, resting->FrameCount() - 1);
}

} // namespace velmora
