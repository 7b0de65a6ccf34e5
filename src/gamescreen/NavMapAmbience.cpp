// Life on the sea chart: whales that spout, gulls, a sea monster now and
// then, a ship that wanders slowly over the middle of the sea, two fixed
// loops and the marker of the last order; the weather of the ship manager's
// hazard records; and the chart's sounds, whose volume and pan follow the
// distance from the middle of the visible chart. All of it is decoration:
// every draw comes from the screens' generator, never the game's.
#include "gamescreen/NavMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "session/GameSession.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "world/Random.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Each row is a box in chart pixels, left, top, right and bottom, followed by its weight.
// AreaPoint reads the weights as percentages, so every table here has to add up to 100; changing
// one weight means rebalancing the others.
constexpr CNavMap::AmbientArea kWhaleAreas[] = {
    {68, 68, 580, 189, 20.35f},     {311, 190, 579, 903, 62.45f},   {237, 375, 310, 439, 0.78f},
    {247, 591, 310, 705, 1.2f},     {216, 706, 310, 825, 1.85f},    {580, 540, 957, 636, 5.96f},
    {580, 637, 723, 700, 1.5f},     {1440, 68, 1507, 180, 2.5f},    {1560, 327, 1610, 474, 2.45f},
    {1611, 351, 1716, 378, 0.96f}};

// UpdateAmbience uses this table for m_Anim7. The m_Anim2 figures take their spots from the
// visible part of the chart instead.
constexpr CNavMap::AmbientArea kGullAreas[] = {
    {306, 68, 597, 543, 21.96f},    {277, 544, 789, 726, 14.83f},   {204, 727, 672, 903, 13.11f},
    {336, 904, 663, 1290, 20.05f},  {334, 1291, 420, 1449, 2.19f},  {792, 545, 978, 669, 3.69f},
    {930, 670, 1029, 828, 2.51f},   {972, 829, 1068, 906, 1.2f},    {1110, 1101, 1328, 1173, 2.53f},
    {1329, 1040, 1614, 1138, 4.47f}, {1299, 937, 1590, 1041, 4.84f}, {1440, 804, 1590, 936, 3.17f},
    {1560, 442, 1611, 798, 2.93f},  {1560, 351, 1734, 441, 2.52f}};

constexpr CNavMap::AmbientArea kMonsterAreas[] = {
    {306, 68, 597, 543, 22.51f},    {277, 544, 789, 726, 15.2f},    {204, 727, 672, 903, 13.44f},
    {336, 904, 663, 1279, 19.97f},  {334, 1280, 417, 1433, 2.09f},  {792, 545, 978, 669, 3.79f},
    {930, 670, 1029, 828, 2.58f},   {972, 829, 1068, 890, 0.97f},   {1110, 1101, 1328, 1173, 2.59f},
    {1329, 1040, 1535, 1148, 3.65f}, {1299, 937, 1590, 1041, 4.97f}, {1440, 804, 1590, 936, 3.25f},
    {1560, 418, 1609, 798, 3.09f},  {1560, 351, 1734, 417, 1.9f}};

// How often a resting figure shows itself in a frame.
constexpr float kRareChance = 0.01f;
// A draw has to exceed this value, so a resting figure has about one chance in ten per frame.
// kRareChance works the other way round: the draw must fall below it.
constexpr float kGullChance = 0.9f;
// A whale keeps clear of the ships drawn at sea (squared pixels).
constexpr int kShipClearance2 = 200 * 200;
// The gulls' spots keep this far from the chart's edges.
constexpr int kGullMargin = 68;
// The wanderer's step a frame and its longest straight run.
constexpr float kMoverStep = 0.2f;
constexpr float kMoverTurnMs = 10000.0f;
constexpr int kDirections = 8;
// The two fixed loops.
constexpr ChartPoint kLoopA{1644, 1633};
constexpr ChartPoint kLoopB{1988, 610};
constexpr int kDestinationMargin = 5;
// Weather slots: a 64-pixel box, a storm 30 pixels taller at either end;
// frames per kind and their length.
constexpr int kWeatherBox = 64;
constexpr int kStormExtra = 30;
constexpr uint8_t kStormKind = 0;
// The highest valid index into kWeatherFrameCounts. UpdateWeatherSlots rejects larger kinds before
// it indexes, so the two must change together.
constexpr uint8_t kLastWeatherKind = 2;
constexpr uint8_t kWeatherFrameCounts[] = {48, 30, 15};
constexpr uint8_t kWeatherFrameMs = 100;
// Sounds: centred pan, full level, the calls at four fifths.
constexpr int kCentre = 64;
constexpr int kFullLevel = 127;
// The hold times are in milliseconds and are added to a sample's own length. Until they run out,
// the same id cannot sound again within its kind.
constexpr uint32_t kSightingHoldMs = 10000;
constexpr uint32_t kWeatherHoldMs = 6000;
constexpr float kShipHoldMs = 4000.0f;
constexpr float kSpreadMs = 2000.0f;

// A draw from 0 to 32767 becomes a fraction from 0 up to, but not including, 1, so scaling it by a
// count never yields the count itself.
float AmbientDraw() { return static_cast<float>(InterfaceRand().Next()) / 32768.0f; }

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Boxes that do not meet give a result whose right or bottom is not beyond its left or top.
// Callers must test for that before using it.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The direction a wandering figure faces moves it by these signs.
constexpr int kStepX[kDirections] = {1, 1, 1, 0, -1, -1, -1, 0};
// With y growing downwards, index 0 faces up and right, and each higher index turns an eighth
// clockwise. The same index selects the figure in m_MoverAnims, so the order of all three must
// agree.
constexpr int kStepY[kDirections] = {-1, 0, 1, 1, 1, 0, -1, -1};

// A negative total is raised to 0 first; cast directly, it would become a huge unsigned length and
// hold the sound's id for far too long.
uint32_t SampleLength(HSAMPLE sample) {
    int total = 0, current = 0;
    AIL_sample_ms_position(sample, &total, &current);
    return static_cast<uint32_t>(std::max(total, 0));
}

} // namespace

std::span<const CNavMap::AmbientArea> CNavMap::WhaleAreas() { return kWhaleAreas; }
std::span<const CNavMap::AmbientArea> CNavMap::GullAreas() { return kGullAreas; }
std::span<const CNavMap::AmbientArea> CNavMap::MonsterAreas() { return kMonsterAreas; }

// A negative i turns into a very large size_t and fails the size test, so it gives a default point
// just like an index past the end or an unknown group.
ChartPoint CNavMap::GetAmbientSpot(int group, int i) const {
    const size_t n = static_cast<size_t>(i);
    switch (group) {
    case 0: return n < m_Anim0Pos.size() ? m_Anim0Pos[n] : ChartPoint{};
    case 2: return n < m_Anim2Pos.size() ? m_Anim2Pos[n] : ChartPoint{};
    case 3: return n < m_Anim3to6Pos.size() ? m_Anim3to6Pos[n] : ChartPoint{};
    case 7: return n < m_Anim7Pos.size() ? m_Anim7Pos[n] : ChartPoint{};
    default: return {};
    }
}

// Turns chart pixels into screen pixels. With the chart scrolled by 300 and the window at 10,
// chart x 500 lands at 210.
Point3 CNavMap::AmbientScreenPos(int x, int y) const { return {x - m_ScrollX + GetX(), y - m_ScrollY + GetY(), 100}; }

void CNavMap::PlaceAmbient(C2DAnimation& a, int x, int y) { a.SetPos3(AmbientScreenPos(x, y)); }

// The box follows the animation's current screen position, so PlaceAmbient has to run first
// whenever the spot or the scroll has changed.
Rect CNavMap::AnimationBox(const C2DAnimation& a) const {
    return {a.GetX(), a.GetY(), a.GetX() + a.GetWidth(), a.GetY() + a.GetHeight()};
}

// The whole box must lie within the visible chart; touching its border still counts as inside.
bool CNavMap::InsideChart(const Rect& r) const {
    const Rect chart = ScreenArea();
    return r.left >= chart.left && r.top >= chart.top && r.right <= chart.right && r.bottom <= chart.bottom;
}

void CNavMap::InvalidateAmbient(const C2DAnimation& a) {
    const Rect box = Intersect(AnimationBox(a), ScreenArea());
    if (box.left < box.right && box.top < box.bottom) g_ScreenList.InvalidateRect(box);
}

void CNavMap::StartOnce(C2DAnimation& a) {
    InvalidateTwice(AnimationBox(a));
    a.Start(true, false);
}

// Picks an area by running total, then a point within it. For whales a pick of 90 passes 86.63 and
// stops at 92.59, the sixth area; two further draws of 0.5 give x 580 + 188.5, cut to 768, and y
// 540 + 48 = 588.
bool CNavMap::AreaPoint(std::span<const AmbientArea> areas, ChartPoint& at) {
    const float pick = AmbientDraw() * 100.0f;
    float sum = 0.0f;
    for (const AmbientArea& a : areas) {
        sum += a.weight;
        if (sum <= pick) continue;
        at.x = static_cast<int16_t>(static_cast<float>(a.x0) + static_cast<float>(a.x1 - a.x0) * AmbientDraw());
        at.y = static_cast<int16_t>(static_cast<float>(a.y0) + static_cast<float>(a.y1 - a.y0) * AmbientDraw());
        return true;
    }
    // Adding the weights as floats can end a hair under 100, so a very high pick may match no
    // area. The point then keeps its old value, which is why callers can ignore the result.
    return false;
}

void CNavMap::UpdateAmbience() {
    const CGameState& state = TheSession().State();
    // The whales: rare, inside the chart, clear of the sea monsters and of
    // the ships drawn at sea.
    for (size_t i = 0; i < m_Anim0.size(); ++i) {
        C2DAnimation& a = m_Anim0[i];
        ChartPoint& at = m_Anim0Pos[i];
        // A running figure keeps its chart spot but is placed again on every call, since scrolling
        // changes where that spot falls on screen. A resting figure draws a new spot on each call
        // until it starts.
        if (a.IsRunning()) {
            PlaceAmbient(a, at.x, at.y);
            InvalidateAmbient(a);
            continue;
        }
        AreaPoint(kWhaleAreas, at);
        PlaceAmbient(a, at.x, at.y);
        if (AmbientDraw() >= kRareChance || !InsideChart(AnimationBox(a))) continue;
        const Rect box = AnimationBox(a);
        const bool monster = std::any_of(m_Anim3to6.begin(), m_Anim3to6.end(), [&](const C2DAnimation& m) {
            return m.IsRunning() && Overlap(AnimationBox(m), box);
        });
        // Distance is measured in chart pixels from the whale's spot. An offset of 120 by 160
        // gives 14400 + 25600 = 40000, which is not below the limit, so a ship exactly 200 pixels
        // away does not stop the whale.
        const bool ship = std::any_of(m_VisibleShips.begin(), m_VisibleShips.end(), [&](uint32_t index) {
            const CShip* s = state.ships.GetShip(static_cast<uint16_t>(index));
            if (!s) return false;
            const int dx = s->ChartX() - at.x, dy = s->ChartY() - at.y;
            return dx * dx + dy * dy < kShipClearance2;
        });
        if (!monster && !ship) StartOnce(a);
    }
    // The gulls: anywhere over open water in view.
    for (size_t i = 0; i < m_Anim2.size(); ++i) {
        C2DAnimation& a = m_Anim2[i];
        ChartPoint& at = m_Anim2Pos[i];
        if (a.IsRunning()) {
            PlaceAmbient(a, at.x, at.y);
            InvalidateAmbient(a);
            continue;
        }
        // The spot is stored in chart pixels, so the scroll is added to the draw across the view.
        // With a width of 800, a scroll of 300 and a draw of 0.5, x becomes 400 + 368 = 768.
        at.x = static_cast<int16_t>(static_cast<float>(GetWidth()) * AmbientDraw() + static_cast<float>(m_ScrollX + kGullMargin));
        at.y = static_cast<int16_t>(static_cast<float>(GetHeight()) * AmbientDraw() + static_cast<float>(m_ScrollY + kGullMargin));
        PlaceAmbient(a, at.x, at.y);
        // Over open water only (the navigator's grid starts at the chart's
        // 68-pixel margin).
        if (state.navigator.IsPassable(at.x - kNavOriginX, at.y - kNavOriginY) && AmbientDraw() > kGullChance)
            a.Start(true, false);
    }
    // The spouts.
    for (size_t i = 0; i < m_Anim7.size(); ++i) {
        C2DAnimation& a = m_Anim7[i];
        ChartPoint& at = m_Anim7Pos[i];
        if (a.IsRunning()) {
            PlaceAmbient(a, at.x, at.y);
            InvalidateAmbient(a);
            continue;
        }
        AreaPoint(kGullAreas, at);
        PlaceAmbient(a, at.x, at.y);
        if (AmbientDraw() > kGullChance && InsideChart(AnimationBox(a))) StartOnce(a);
    }
    // The sea monsters: rare, and never over a whale.
    for (size_t i = 0; i < m_Anim3to6.size(); ++i) {
        C2DAnimation& a = m_Anim3to6[i];
        ChartPoint& at = m_Anim3to6Pos[i];
        if (a.IsRunning()) {
            PlaceAmbient(a, at.x, at.y);
            InvalidateAmbient(a);
            continue;
        }
        AreaPoint(kMonsterAreas, at);
        PlaceAmbient(a, at.x, at.y);
        if (AmbientDraw() >= kRareChance || !InsideChart(AnimationBox(a))) continue;
        const Rect box = AnimationBox(a);
        // Whales at rest count here too; their boxes stand at the spots drawn for them earlier in
        // this call.
        if (std::none_of(m_Anim0.begin(), m_Anim0.end(), [&](const C2DAnimation& w) { return Overlap(AnimationBox(w), box); }))
            StartOnce(a);
    }
    MoveWanderer(GetGameClock());
    // The loops are placed on every call to follow the scroll but started only when found stopped,
    // so a running loop is not set back to its beginning.
    for (auto [loop, at] : {std::pair<C2DAnimation*, ChartPoint>{&m_Anim16, kLoopA}, {&m_Anim17, kLoopB}}) {
        PlaceAmbient(*loop, at.x, at.y);
        if (!loop->IsRunning()) loop->Start(true, true);
        InvalidateAmbient(*loop);
    }
    if (m_DestinationAnim.IsRunning()) {
        PlaceAmbient(m_DestinationAnim, m_MoverTargetX, m_MoverTargetY);
        Rect box = AnimationBox(m_DestinationAnim);
        box = {box.left - kDestinationMargin, box.top - kDestinationMargin, box.right + kDestinationMargin,
               box.bottom + kDestinationMargin};
        InvalidateTwice(box);
    }
}

// The one running figure in m_MoverAnims encodes the direction by its index. If none is running
// the method does nothing, so the first figure has to be started elsewhere.
void CNavMap::MoveWanderer(uint32_t now) {
    const auto running = std::find_if(m_MoverAnims.begin(), m_MoverAnims.end(),
                                      [](const C2DAnimation& a) { return a.IsRunning(); });
    if (running == m_MoverAnims.end()) return;
    const int dir = static_cast<int>(running - m_MoverAnims.begin());
    // The signed difference keeps the test right when the clock wraps: a turn time of 0xFFFFFFF0
    // and a now of 0x10 differ by 32, so the turn is due.
    if (static_cast<int32_t>(now - m_MoverTurnTime) > 0) {
        m_MoverTurnTime = now + static_cast<uint32_t>(kMoverTurnMs * AmbientDraw());
        // The old figure must stop before its neighbour starts; with two running, the search above
        // would always take the lower index.
        running->Start(false, false);
        InvalidateAmbient(*running);
        // Turns one step either way with equal odds. Adding kDirections - 1 instead of subtracting
        // 1 keeps the remainder from going negative: direction 0 turns back to 7.
        const int next = AmbientDraw() > 0.5f ? (dir + 1) % kDirections : (dir + kDirections - 1) % kDirections;
        C2DAnimation& turned = m_MoverAnims[static_cast<size_t>(next)];
        PlaceAmbient(turned, static_cast<int>(m_MoverX), static_cast<int>(m_MoverY));
        turned.Start(true, true);
        InvalidateAmbient(turned);
        return;
    }
    // The position stays fractional because a step is a fifth of a pixel; rounding it here would
    // freeze the figure. On screen it shifts about once in five frames.
    m_MoverX += kMoverStep * static_cast<float>(kStepX[dir]);
    m_MoverY += kMoverStep * static_cast<float>(kStepY[dir]);
    // Invalidated before and after the move, so that both the place it leaves and the place it
    // reaches are redrawn.
    InvalidateAmbient(*running);
    PlaceAmbient(*running, static_cast<int>(m_MoverX), static_cast<int>(m_MoverY));
    InvalidateAmbient(*running);
}

void CNavMap::UpdateWeatherSlots() {
    const CGameState& state = TheSession().State();
    const uint32_t now = g_FrameClock.frameTime;
    // Every slot starts out empty, so a hazard that has ended or is skipped below leaves no
    // weather behind from the previous call.
    m_WeatherKind.fill(kNoWeather);
    for (size_t s = 0; s < state.ships.hazards.size() && s < static_cast<size_t>(kWeatherSlots); ++s) {
        const SeaHazard& h = state.ships.hazards[s];
        if (h.ship >= state.ships.ShipCount() || h.redraw == 0 || h.kind > kLastWeatherKind) continue;
        const bool storm = h.kind == kStormKind;
        const int extra = storm ? kStormExtra : 0;
        // Hazard positions are chart pixels and mark the middle of the box. A storm's box is 64 by
        // 124, the other kinds' 64 by 64.
        const Point3 centre = AmbientScreenPos(h.x, h.y);
        const Rect box{centre.x - kWeatherBox / 2, centre.y - kWeatherBox / 2 - extra, centre.x + kWeatherBox / 2,
                       centre.y + kWeatherBox / 2 + extra};
        m_WeatherBox[s] = box;
        m_WeatherKind[s] = static_cast<uint8_t>(h.kind);
        m_WeatherFrames[s] = kWeatherFrameCounts[h.kind];
        m_WeatherStep[s] = kWeatherFrameMs;
        m_WeatherPos[s] = ChartPoint{static_cast<int16_t>(h.x), static_cast<int16_t>(h.y - extra)};
        // The slot's data is already filled in at this point; a box partly out of view, or one
        // whose next frame is not yet due, only misses the redraw and the sound.
        if (!InsideChart(box) || static_cast<int32_t>(now - m_WeatherFrameTime[s]) < 0) continue;
        InvalidateTwice(box);
        // The box corner is converted back to chart pixels, because UpdateSounds stores chart
        // positions that must stay valid while the chart scrolls.
        UpdateSounds(kWeatherSound, static_cast<int>(s), box.left - GetX() + m_ScrollX, box.top - GetY() + m_ScrollY,
                     h.kind);
    }
    for (C2DAnimation& a : m_Anim19) a.Start(false, false);
}

CNavMap::VolumePan CNavMap::GetSoundVolumePan(int x, int y) const {
    const int dx = x - m_ScrollX - GetWidth() / 2;
    const int dy = y - m_ScrollY - GetHeight() / 2;
    // Both distances are checked when the chart loads; a chart never loaded
    // hears nothing.
    if (m_PanDist <= 0 || m_VolDist <= 0) return {0, kCentre};
    // With m_PanDist 400, a source 100 pixels right of the middle gives 64 + 16 = 80; at 400 the
    // sum is 128 and is clamped to 127.
    const int pan = std::clamp(kCentre + dx * kCentre / m_PanDist, 0, kFullLevel);
    // Volume falls with the square of the distance and reaches 0 at m_VolDist. With m_VolDist 800,
    // a source 400 away loses 31 and plays at 96. The 64-bit arithmetic keeps the squares times
    // 127 from overflowing.
    const uint64_t v = (static_cast<uint64_t>(int64_t{dx} * dx) + static_cast<uint64_t>(int64_t{dy} * dy)) * kFullLevel /
                       (static_cast<uint64_t>(m_VolDist) * static_cast<uint64_t>(m_VolDist));
    return {v < static_cast<uint64_t>(kFullLevel) ? kFullLevel - static_cast<int>(v) : 0, pan};
}

void CNavMap::UpdateSounds(int kind, int id, int x, int y, int weatherKind) {
    CSoundManager* sound = g_SoundManager;
    if (!sound || kind < kSelectSound || kind > kCallSound) return;
    const float r = AmbientDraw();
    // While a sighting sound plays, no other chart sound starts. AdjustSoundLevels clears the
    // flag, so it has to keep being called or the chart stays silent.
    if (m_SoundFlag) return;
    const uint32_t clock = GetGameClock();
    const uint8_t soundVolume = TheSession().State().settings.soundVolume;
    const int list = kind == kWeatherSound ? kind * kSoundListStep + kWeatherListStep * weatherKind
                                           : kind * kSoundListStep;
    const int count = sound->FindListSample(list);
    // The samples of a list are numbered consecutively from its base. With 4 samples and a draw of
    // 0.6, the offset is 2. The same draw later varies the hold time.
    const int sampleId = list + static_cast<int>(static_cast<float>(std::max(count, 0)) * r);
    std::vector<ChartSound>& entries = m_Sounds[static_cast<size_t>(kind)];
    // A selection cuts off everything that is playing and replaces its own entry, and its end is
    // set to the current clock, so it never blocks the next selection.
    if (kind == kSelectSound) {
        sound->StopAllSamples();
        entries.assign(1, ChartSound{nullptr, x, y, id, 0});
        if (count <= 0) return;
        if (HSAMPLE* s = sound->PlaySample(sampleId, false, false, soundVolume, kCentre, false, false)) {
            entries[0].sample = *s;
            entries[0].end = clock;
        }
        return;
    }
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const ChartSound& e) { return e.id == id && static_cast<int32_t>(clock - e.end) < 0; }))
        return;
    // Expired entries are dropped before the size check below, so they free room for the new
    // sound; with all entries still held, the new sound is skipped.
    std::erase_if(entries, [&](const ChartSound& e) {
        if (static_cast<int32_t>(clock - e.end) < 0) return false;
        if (e.sample) sound->ForgetSample(e.sample);
        return true;
    });
    if (entries.size() >= static_cast<size_t>(kMaxSoundEntries)) return;
    VolumePan vp{kFullLevel, kCentre};
    if (kind == kWeatherSound || kind == kShipSound) {
        vp = GetSoundVolumePan(x, y);
        // An inaudible source leaves no entry, so it can be tried again as soon as the view comes
        // closer.
        if (vp.volume == 0) return;
    } else if (kind == kCallSound) {
        vp.volume = static_cast<int>(std::lround(0.8 * soundVolume));
    }
    // The entry is added before playback. If nothing plays, its end of 0 holds nothing back while
    // the clock is below 2^31, and a later call removes it.
    entries.push_back(ChartSound{nullptr, x, y, id, 0});
    if (count <= 0) return;
    HSAMPLE* s = sound->PlaySample(sampleId, false, kind == kWeatherSound, vp.volume, vp.pan, false, false);
    if (!s) return;
    ChartSound& e = entries.back();
    e.sample = *s;
    const uint32_t length = SampleLength(*s);
    switch (kind) {
    case kSightSound:
        e.end = clock + length + kSightingHoldMs;
        m_SoundFlag = 1;
        break;
    case kWeatherSound: e.end = clock + length + kWeatherHoldMs; break;
    case kShipSound:
        // A draw of 0.5 and a sample of 2500 ms give 1000 + 2500 + 4000 = 7500 ms. The mask keeps
        // the hold below 65536 ms.
        e.end = clock + (static_cast<uint32_t>(r * kSpreadMs + static_cast<float>(length) + kShipHoldMs) & 0xFFFF);
        break;
    // Calls land here: the sample's length plus 2 to 4 seconds, so a draw of 0.5 and 1500 ms give
    // 4500 ms.
    default: e.end = clock + (static_cast<uint32_t>((r + 1.0f) * kSpreadMs + static_cast<float>(length)) & 0xFFFF); break;
    }
}

void CNavMap::AdjustSoundLevels() {
    CSoundManager* sound = g_SoundManager;
    // The flag is released once no sighting sample is still playing, which comes well before the
    // entry's own hold ends. This runs even without a sound manager.
    if (m_SoundFlag &&
        std::none_of(m_Sounds[kSightSound].begin(), m_Sounds[kSightSound].end(), [](const ChartSound& e) {
            return e.sample && AIL_sample_status(e.sample) == SMP_PLAYING;
        }))
        m_SoundFlag = 0;
    if (!m_ScrolledX || !sound) return;
    // Only these two kinds depend on distance; the others play centred at a fixed level. The
    // position used is the one stored when the sound began.
    for (int kind : {int(kWeatherSound), int(kShipSound)})
        for (const ChartSound& e : m_Sounds[static_cast<size_t>(kind)]) {
            if (!e.sample) continue;
            const VolumePan vp = GetSoundVolumePan(e.x, e.y);
            sound->SetSampleVolume(e.sample, vp.volume);
            sound->SetSamplePan(e.sample, vp.pan);
        }
}

} // namespace velmora
