/*
 * Moves and draws four kinds of weather: clouds, fog banks, snow streaks and falling particles.
 * Spawn places a figure and, where its class has variants, picks one; Update then moves it by the
 * time the creature table reports as elapsed, in 16.16 pixels, and has the view repaint what
 * changed. Clouds and fog come back in at the other side of the map, so their Update returns
 * false, while flakes and particles return true once they are out of sight, melted or faded. A
 * flake needs no picture and is drawn as a line.
 */
#include "creatures/Weather.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/CreatureClasses.h"
#include "platform/base/System.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "ui/FrontEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace velmora {

namespace {

// Speeds are pixels per 10 seconds.
constexpr int64_t kSpeedUnitMs = 10000;
// A snowflake's speed for a streak reach of 64.
constexpr int64_t kFlakeSpeed = 12000;
// What a moved flake's 8.8 reach loses, in 256ths of its high byte.
constexpr int16_t kFlakeShrink = 6;
// A flake this short has melted away.
constexpr int8_t kShortestFlake = 3;
constexpr uint32_t kFlakeGrey = 0x969696, kWhite = 0xFFFFFFFF;

int Details() { return g_GameOptions.details; }

Rect Unite(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Meets(const Rect& a, const Rect& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Shifted(const Rect& r, int32_t dx, int32_t dy) {
    return r.IsEmpty() ? r : Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// How far a falling streak of reach d moves in t ms at a speed (for a reach
// of 64), in 16.16 pixels, with the sign of d.
int64_t FallStep(int8_t d, int64_t speed, uint32_t t) {
    // Worked out on the absolute reach, with the sign put back last, so both directions round
    // alike. Reach 64 at speed 12000 for 10 ms gives 12000 * 10 * 32 / 312 * 32 = 393824, about 6
    // pixels.
    const int64_t a = std::abs(int32_t(d));
    const int64_t step = ((a * speed) >> 6) * int64_t(t) * 32 / 312 * 32;
    return d < 0 ? -step : step;
}

// A step added to a 16.16 coordinate: a speed read from a file may be any
// size, and the sum wraps rather than overflows.
int32_t Moved(int32_t at, int64_t step) { return int32_t(uint32_t(at) + uint32_t(uint64_t(step))); }

// A variant among those of the list `pick` accepts, each equally likely:
// the k-th candidate replaces the choice with chance 1 in k.
template <class Accept>
uint8_t PickVariant(const CCreatureVarsList& list, Accept pick) {
    // 255 means no choice, returned when nothing matches, so the loop stops at index 254. With
    // three candidates the third wins 1 time in 3, and the first survives with 1/2 * 2/3, also 1
    // in 3.
    uint8_t chosen = 255;
    uint32_t candidates = 0;
    for (size_t i = 0; i < list.Count() && i < 255; ++i) {
        if (!pick(*list.At(i))) continue;
        ++candidates;
        if (CreatureRandBelow(candidates) == 0) chosen = uint8_t(i);
    }
    return chosen;
}

// Weather is soft at its edges: its pictures keep their alpha.
bool LoadWithFrames(CCreature& figure, CCreatureVarsList& list, const std::string& path) {
    const size_t before = list.Count();
    const bool ok = figure.LoadWithTextureFlags(path, kRdxFlagAlpha);
    return KeepVariantWithFrames(list, before, path) && ok;
}

void DrawRecordAt(int texture, const CreatureSpriteRecord& r, int32_t x, int32_t y) {
    const int previous = rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(r.left, r.top, x + r.dx, y + r.dy, r.width, r.height);
    rdx_SetRenderSource(previous);
}

} // namespace

// --- Clouds ---------------------------------------------------------------------------

CCreatureVarsList& CWolke::Variants() {
    static CCreatureVarsList list;
    return list;
}

bool CWolke::Load(const std::string& path) { return LoadWithFrames(*this, Variants(), path); }

void CWolke::NewVelocity() {
    // The random part runs from -32 to 31 in x and from -22 to 21 in y, so a wind of 100 in x
    // gives a speed of 68 to 131.
    m_vx = m_windX + int32_t(CreatureRandBelow(64)) - 32;
    m_vy = m_windY + int32_t(CreatureRandBelow(44)) - 22;
}

bool CWolke::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t wind) {
    // The detail level sets which of the cloud pictures are drawn: the
    // plain ones at the lowest, the finest from level 2 on.
    const int d = Details() + 1;
    // Level 0 accepts variant 1, level 1 accepts 2 and 3, and level 2 or higher accepts just 3.
    // Update does not choose again when the level changes.
    m_variant = PickVariant(Variants(), [d](const CCreatureVars& v) {
        return (v.variant == 1 && d == 1) || (v.variant == 2 && d == 2) || (v.variant == 3 && d >= 2);
    });
    // Both halves are signed: 0xFFF60014 is a wind of 20 in x and -10 in y.
    m_windX = int16_t(uint16_t(wind));
    m_windY = int16_t(uint16_t(wind >> 16));
    NewVelocity();
    index = slot;
    direction = uint8_t(dir);
    frame = 0;
    x = px & ~0xFFFF;
    y = py & ~0xFFFF;
    // The map's size is taken only while no area has been set; a size of 0 turns wrapping off on
    // that axis.
    if (const CLightningView* view = GetView(); view && !m_wrapW && !m_wrapH) {
        m_wrapW = uint16_t(std::clamp(view->GetMapPixelWidth(), 0, 0xFFFF));
        m_wrapH = uint16_t(std::clamp(view->GetMapPixelHeight(), 0, 0xFFFF));
    }
    Invalidate();
    return true;
}

// Needed before and after a move, for the place left and the place reached. The shadow's detail
// test must match the one in DrawShadow, or shadows would be drawn where nothing is repainted.
void CWolke::InvalidateWithShadow() const {
    CLightningView* view = GetView();
    if (!view) return;
    const Rect r = FrameRectOnScreen(GetClassData());
    if (!r.IsEmpty()) view->InvalidateRect(r);
    if (Details() >= kShadowDetail && !r.IsEmpty()) view->InvalidateRect(Shifted(r, kShadowDx, kShadowDy));
}

bool CWolke::Update() {
    const CCreatureArray* table = GetTable();
    const int64_t t = table ? table->GetElapsed() : 0;
    // Capped at 10 seconds so that the weight left for the old speed cannot go negative.
    const int64_t b = std::min<int64_t>(t, kSpeedUnitMs);
    // Near the wind the cloud wavers round it; blown far off, it starts anew.
    if (std::abs(m_vx - m_windX) <= 32 && std::abs(m_vy - m_windY) <= 22) {
        // A mean weighted by time, plus a random part that grows with it: wind 20, speed 40 and
        // 1000 ms give 20 * 0.1 + 40 * 0.9 = 38, strayed from by up to 3.2 either way. Dividing
        // once at the end keeps the small shares from being rounded away one by one.
        m_vx = int32_t((m_windX * b + m_vx * (kSpeedUnitMs - b) + int64_t(CreatureRandBelow(uint32_t(64 * b))) - 32 * b) /
                       kSpeedUnitMs);
        m_vy = int32_t((m_windY * b + m_vy * (kSpeedUnitMs - b) + int64_t(CreatureRandBelow(uint32_t(44 * b))) - 22 * b) /
                       kSpeedUnitMs);
    } else {
        NewVelocity();
    }
    // The share of 10 seconds that has passed, in 16.16: 100 ms gives 655, and a speed of 100 then
    // adds 65500, just under one pixel.
    const int32_t share = int32_t((t << 16) / kSpeedUnitMs);
    const int16_t oldX = WholeX(), oldY = WholeY();
    const int32_t nx = x + m_vx * share, ny = y + m_vy * share;
    if ((nx >> 16) == oldX && (ny >> 16) == oldY) {
        // The fraction is stored although no pixel was crossed; without it a slow cloud would
        // never move.
        x = nx;
        y = ny;
        return false;
    }
    InvalidateWithShadow();
    x = nx;
    y = ny;
    // Off one edge of its area, back in at the other.
    if (m_wrapW) {
        // At most one width is added or taken off per step and the fraction stays: on an area 2048
        // wide, -1 becomes 2047 and 2048 becomes 0.
        if ((x >> 16) < 0) x += int32_t(m_wrapW) << 16;
        else if ((x >> 16) >= m_wrapW) x -= int32_t(m_wrapW) << 16;
    }
    if (m_wrapH) {
        if ((y >> 16) < 0) y += int32_t(m_wrapH) << 16;
        else if ((y >> 16) >= m_wrapH) y -= int32_t(m_wrapH) << 16;
    }
    InvalidateWithShadow();
    return false;
}

void CWolke::DrawShadow(int) {
    if (Details() < kShadowDetail) return;
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (!r || !view || !vars->texture) return;
    DrawRecordAt(vars->texture, *r, view->GetX() + WholeX() - view->GetScrollX() + kShadowDx,
                 view->GetY() + WholeY() - view->GetScrollY() + kShadowDy);
}

// --- Fog banks ------------------------------------------------------------------------

CCreatureVarsList& CNebelWolke::Variants() {
    static CCreatureVarsList list;
    return list;
}

bool CNebelWolke::Load(const std::string& path) { return LoadWithFrames(*this, Variants(), path); }

bool CNebelWolke::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t) {
    m_variant = PickVariant(Variants(), [](const CCreatureVars&) { return true; });
    index = slot;
    direction = uint8_t(dir);
    frame = 0;
    // Banks started on one row do not march in step.
    x = (px & ~0xFFFF) | int32_t(CreatureRandBelow(0x10000));
    y = py;
    return true;
}

bool CNebelWolke::Update() {
    const CCreatureVars* vars = GetClassData();
    const CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!vars || !table) return false;
    const int16_t oldX = WholeX();
    const bool before = x < 0;
    // Multiplied in 64 bits before dividing, so the fraction survives: speed 500 over 100 ms gives
    // 327680, which is 5 pixels.
    x = Moved(x, int64_t(vars->speed) * 65536 * table->GetElapsed() / kSpeedUnitMs);
    if (WholeX() == oldX && !before) return false;
    const Rect old = FrameRectOnScreen(vars);
    if (view && !old.IsEmpty()) view->InvalidateRect(old);
    // Past the map's right edge it comes in again from the left, just out of sight.
    if (view && int32_t(x >> 16) > view->GetMapPixelWidth()) {
        // The width comes from the first part if the frame is made of parts, else from the frame
        // itself; a width of 300 puts x at -300, and with neither the bank starts at 0.
        const CreaturePartList* parts = vars->Parts(0, 0);
        const CreatureSpriteRecord* first = parts && !parts->parts.empty() ? &parts->parts[0] : vars->Frame(0, 0);
        x = -(int32_t(first ? first->width : 0) << 16);
    }
    Invalidate();
    return false;
}

// --- Snowflakes -----------------------------------------------------------------------

uint32_t CSchneeFlocke::ColourOf(int8_t dy) {
    // The cast to a byte is part of the sum: 6 * 40 + 156 = 396 leaves 140, a reach of 5 leaves
    // 100 and 4 leaves 60, so alpha falls evenly from 180 as the flake melts.
    const uint32_t alpha = dy >= 7 ? 180u : uint32_t(uint8_t(dy * 40 + 156));
    return alpha << 24 | kFlakeGrey;
}

bool CSchneeFlocke::GetCurrentFrame(CreatureFrame& out) const {
    const int8_t dx = GetDx(), dy = GetDy();
    out.texture = 0;
    out.source = FrameRect{0, 0, std::abs(int32_t(dx)), std::abs(int32_t(dy))};
    out.offsetX = std::min<int32_t>(dx, 0);
    out.offsetY = std::min<int32_t>(dy, 0);
    return true;
}

Rect CSchneeFlocke::StreakRect() const {
    const CLightningView* view = GetView();
    if (!view) return {};
    const int32_t sx = view->GetX() + WholeX() - view->GetScrollX(), sy = view->GetY() + WholeY() - view->GetScrollY();
    const int32_t ex = sx + GetDx(), ey = sy + GetDy();
    // One is added on the far sides to take in the line's end pixel, so even a streak without
    // reach covers a pixel.
    return {std::min(sx, ex), std::min(sy, ey), std::max(sx, ex) + 1, std::max(sy, ey) + 1};
}

bool CSchneeFlocke::IsVisible() const {
    const CLightningView* view = GetView();
    return view && Meets(StreakRect(), view->ScreenArea());
}

void CSchneeFlocke::Invalidate() const {
    if (CLightningView* view = GetView()) {
        const Rect r = StreakRect();
        if (!r.IsEmpty()) view->InvalidateRect(r);
    }
}

bool CSchneeFlocke::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t streak) {
    x = px & ~0xFFFF;
    y = py & ~0xFFFF;
    index = slot;
    direction = uint8_t(dir);
    // Each byte becomes the high half of a signed 8.8 value: a streak of 0x40F00000 reaches -16 in
    // x and 64 in y.
    m_dx = int16_t(uint16_t((streak >> 16) & 0xFF) << 8);
    m_dy = int16_t(uint16_t((streak >> 24) & 0xFF) << 8);
    return true;
}

void CSchneeFlocke::Reposition(int32_t px, int32_t py, uint8_t) {
    x = px << 16;
    y = py << 16;
}

bool CSchneeFlocke::Update() {
    const CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!table || !view) return true;
    const uint32_t t = table->GetElapsed();
    const int16_t oldX = WholeX(), oldY = WholeY();
    const Rect old = StreakRect();
    x = Moved(x, FallStep(GetDx(), kFlakeSpeed, t));
    y = Moved(y, FallStep(GetDy(), kFlakeSpeed, t));
    // Until a pixel is crossed the fraction builds up and the streak keeps its length, so melting
    // goes by visible moves and not by time.
    if (WholeX() == oldX && WholeY() == oldY) return false;
    // Falling, the streak shortens and slows.
    m_dx = int16_t(m_dx - GetDx() * kFlakeShrink);
    // A reach of 64 is stored as 16384 and loses 64 * 6 = 384, which leaves 62.5; a negative reach
    // moves towards 0 in the same way.
    m_dy = int16_t(m_dy - GetDy() * kFlakeShrink);
    const Rect both = Unite(old, StreakRect());
    view->InvalidateRect(both);
    // Old and new place are tested together, so a flake just leaving the screen lives until a move
    // that lies wholly outside.
    return !Meets(both, view->ScreenArea()) || GetDy() <= kShortestFlake;
}

void CSchneeFlocke::Draw(int) {
    const CLightningView* view = GetView();
    if (!view) return;
    const int32_t sx = view->GetX() + WholeX() - view->GetScrollX(), sy = view->GetY() + WholeY() - view->GetScrollY();
    const uint32_t previous = rdx_SetConstantColor(ColourOf(GetDy()));
    rdx_DrawLine(float(sx), float(sy), float(sx + GetDx()), float(sy + GetDy()));
    rdx_SetConstantColor(previous);
}

// --- Falling particles ------------------------------------------------------------------

CCreatureVarsList& CWeatherParticle::Variants() {
    static CCreatureVarsList list;
    return list;
}

bool CWeatherParticle::Load(const std::string& path) {
    const size_t before = Variants().Count();
    const bool ok = LoadWithFrames(*this, Variants(), path);
    // Update needs both words to let a particle land and fade, so a variant with a shorter record
    // must not stay in the list.
    if (Variants().Count() > before && Variants().At(before)->classWords.size() < kRecordWords) {
        ShowMessageBox("Velmora", "Creature file " + path + " refused: its class chunk lacks the landing divisor and fade step.",
                       MessageBoxKind::Warning);
        Variants().DropLast();
        return false;
    }
    return ok;
}

bool CWeatherParticle::Spawn(int32_t px, int32_t py, uint32_t, uint16_t slot, uint32_t drift) {
    m_variant = PickVariant(Variants(), [](const CCreatureVars&) { return true; });
    const CCreatureVars* vars = GetClassData();
    index = slot;
    direction = 0;
    frame = vars ? uint8_t(CreatureRandBelow(vars->FrameCount(0))) : 0;
    x = px & ~0xFFFF;
    y = py & ~0xFFFF;
    m_dx = int8_t(uint8_t(drift >> 16));
    m_dy = int8_t(uint8_t(drift >> 24));
    m_nextFrameTime = GetGameClock() + (vars ? vars->frameDuration : 0);
    return true;
}

void CWeatherParticle::Reposition(int32_t px, int32_t py, uint8_t) {
    x = px << 16;
    y = py << 16;
}

bool CWeatherParticle::Lands(const CCreatureVars& vars) const {
    const uint32_t divisor = LandingDivisor(vars);
    // A divisor of 0 marks a variant that never settles.
    if (!divisor) return false;
    const CLightningView* view = GetView();
    const int64_t height = view ? std::max(view->GetHeight(), 0) : 0;
    // A low view or a small divisor gives a quotient of 0: the particle
    // settles at once rather than taking a chance of one in nothing.
    const int64_t quotient = height * divisor / kLandingScale;
    // The chance of landing is 1 in the quotient at each frame step, so particles fall longer on
    // average in a taller view. The cap comes before the narrowing, which could otherwise cut a
    // huge quotient down to a small one.
    return quotient <= 1 || CreatureRandBelow(uint32_t(std::min<int64_t>(quotient, UINT32_MAX))) == 0;
}

bool CWeatherParticle::Update() {
    const CCreatureVars* vars = GetClassData();
    const CCreatureArray* table = GetTable();
    if (!vars || !table) return true;
    const uint32_t now = GetGameClock();
    // The signed difference stays right when the clock wraps: now 5 against a due time of
    // 0xFFFFFFFB gives 10, so the frame is due.
    const bool due = int32_t(now - m_nextFrameTime) >= 0;
    // A settled particle stands still and m_dy holds its alpha as an unsigned byte. With a fade
    // step of 100 it goes 255, 155, 55 and then ends, before the subtraction could wrap.
    if (IsSettled()) {
        if (!due) return false;
        Invalidate();
        const uint32_t fade = FadeStep(*vars);
        if (uint8_t(m_dy) <= fade) return true;
        m_dy = int8_t(uint8_t(uint8_t(m_dy) - fade));
        m_nextFrameTime = now + vars->frameDuration;
        return !IsVisible();
    }
    const uint32_t t = table->GetElapsed();
    const int16_t oldX = WholeX(), oldY = WholeY();
    const Rect old = PictureRectOnScreen(vars);
    x = Moved(x, FallStep(m_dx, vars->speed, t));
    y = Moved(y, FallStep(m_dy, vars->speed, t));
    bool changed = WholeX() != oldX || WholeY() != oldY;
    if (due) {
        const uint32_t count = vars->FrameCount(0);
        frame = count ? uint8_t((uint32_t(frame) + 1) % count) : 0;
        m_nextFrameTime = now + vars->frameDuration;
        if (Lands(*vars)) {
            // From here on m_dx is a mark and m_dy an alpha, so the change has to come after the
            // fall above has used them as reaches.
            m_dx = kSettled;
            m_dy = int8_t(0xFF);
        }
        changed = true;
    }
    if (changed) {
        if (CLightningView* view = GetView(); view && !old.IsEmpty()) view->InvalidateRect(old);
        Invalidate();
    }
    return !IsVisible();
}

void CWeatherParticle::Draw(int) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(0, frame) : nullptr;
    if (!r || !view || !vars->texture) return;
    // A particle that has just landed has alpha 255, the same white as a falling one, so its
    // brightness does not jump.
    const uint32_t previous = rdx_SetConstantColor(IsSettled() ? uint32_t(uint8_t(m_dy)) << 24 | 0xFFFFFF : kWhite);
    DrawRecordAt(vars->texture, *r, view->GetX() + WholeX() - view->GetScrollX(),
                 view->GetY() + WholeY() - view->GetScrollY());
    rdx_SetConstantColor(previous);
}

} // namespace velmora
