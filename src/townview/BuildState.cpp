/*
 * Draws a building that is going up or burning: its site picture first, over it as much of the
 * building as stands, and flames and smoke on top. Apply takes in the progress and decides whether
 * flames burn, have burnt down or are off; DrawStrip, DrawFogStrip and Animate read that state for
 * one strip at a time and answer false when Status() is 0. The buildings share one fire and one
 * smoke table, which LoadFlameTable must fill before flames can show.
 */
#include "townview/BuildState.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"

#include <memory>

namespace velmora {

namespace {
std::unique_ptr<CSpritePartTable> s_Fire, s_Smoke;
// Flames and smoke take the palette's light rows as they are in every season.
constexpr int kFlameLoadFlags = 0x3000000;
constexpr int kFlames = 4;
constexpr int kSparkFigure = 18;
constexpr uint32_t kSparkDirection = 32;
constexpr int kSparkDetail = 2;
constexpr uint16_t kFireSound = 0;

uint32_t Draw() { return uint32_t(InterfaceRand().Next()); }

// Flames 0 and 1 burn, 2 and 3 smoke.
CSpritePartTable* FlameTable(int i) { return i < 2 ? s_Fire.get() : s_Smoke.get(); }

// Where flame i stands over the site: the anchor's high half is
// horizontal, its low half vertical; (0, 0) leaves the flame out.
bool Anchor(const CStdObjData& d, int i, int& ax, int& ay) {
    if (!d.site) return false;
    const uint32_t a = d.site->Parameter(i);
    ax = int(a >> 16);
    ay = int(a & 0xFFFF);
    return a != 0;
}

// Puts the flame's table over its anchor: centred, standing on it.
CSpritePartTable* PlaceFlame(const CStdObjData& d, int i) {
    int ax = 0, ay = 0;
    CSpritePartTable* t = FlameTable(i);
    const SpriteFrame* f0 = t ? t->Frame(0) : nullptr;
    if (!f0 || !Anchor(d, i, ax, ay)) return nullptr;
    // Flames 0 and 1 share a table, as do 2 and 3, and the offset is stored in it, so each flame
    // must be drawn or invalidated right after its own PlaceFlame and before the next.
    t->SetOffset(int16_t(d.site->OffsetX() + ax - f0->width / 2), int16_t(d.site->OffsetY() + ay - f0->height));
    return t;
}

// The first frame of a table's flame loop and a random frame of it.
int LoopStart(const CSpritePartTable& t) { return int(std::min<uint32_t>(t.Parameter(1), uint32_t(t.FrameCount()))); }
// With 20 frames and a loop from 5 this gives 5 to 19. A loop start equal to the frame count
// leaves nothing to choose from, and the test on span then keeps % from dividing by 0.
int8_t RandomLoopFrame(const CSpritePartTable& t) {
    const int first = LoopStart(t), span = t.FrameCount() - first;
    return int8_t(span > 0 ? first + int(Draw() % uint32_t(span)) : first);
}

const SpriteFrame* StripOf(const CStdObjData* d, int s) {
    return d && s >= 0 && s < int(d->strips.size()) ? &d->strips[size_t(s)] : nullptr;
}
} // namespace

void CBuildState::InvalidateFlames(int x, int y, int strip, const CStdObjData& data) {
    const SpriteFrame* r = StripOf(&data, strip);
    if (!r) return;
    for (int i = 0; i < kFlames; ++i)
        if (const CSpritePartTable* t = PlaceFlame(data, i)) t->InvalidateFrame(x, y, *r, 0);
}

void CBuildState::Apply(CStdObj& obj, int value, int total, int x, int y, int fireFlag) {
    if (uint16_t(value) == m_Progress && uint16_t(total) == m_Total) return;
    m_Total = uint16_t(total);
    m_Progress = uint16_t(value);
    const CStdObjData* d = obj.GetData();
    const int anchor = d ? d->footprintLeft - 1 : 0;
    if (fireFlag) {
        if (FlamesOff()) {
            if (d) InvalidateFlames(x, y, anchor, *d);
            // A value of kFireTotal or more lights no flames; only the part above it is kept as
            // progress, while kFireTotal itself stays as it is.
            if (m_Progress >= kFireTotal) {
                m_Flame.fill(0);
                if (m_Progress > kFireTotal) m_Progress = uint16_t(m_Progress - kFireTotal);
            } else {
                for (int i = 0; i < kFlames; ++i) {
                    const CSpritePartTable* t = FlameTable(i);
                    m_Flame[size_t(i)] = t ? RandomLoopFrame(*t) : 0;
                }
            }
        } else if (value == 0) {
            if (d) InvalidateFlames(x, y, anchor, *d);
            m_Flame.fill(kBurntDown);
        }
    } else if (m_Progress != m_Total || !FlamesOff()) {
        // A building going up shows a tenth of its work behind.
        const int shown = int(m_Progress) - int(m_Total) / 10;
        // At 50 of 100 it shows 50 - 10 = 40. At 5 the result would be -5, which must become 0
        // before it goes into 16 unsigned bits. Finished work without flames skips this and keeps
        // its full value.
        m_Progress = uint16_t(shown > 0 ? shown : 0);
    }
    obj.Invalidate(x, y);
}

bool CBuildState::DrawStrip(CStdObj& obj, int x, int y, int s) {
    const CStdObjData* d = obj.GetData();
    const SpriteFrame* strip = StripOf(d, s);
    if (Status() == 0 || !strip || !d->site) return false;
    const SpriteFrame& r = *strip;
    const int left = d->StripLeft(s, x);
    const int height = d->height;
    // How many rows of this strip, counted from its bottom, still stand; y is the strip's bottom
    // on screen. With height 200, 80 rows visible and a strip 60 high from row 100 of the picture,
    // it is 80 + 60 - 200 + 100 = 40. More than the strip's height is clamped below; a negative
    // cut means the strip ends above the standing part.
    int cut = VisibleHeight(d->height) - d->sourceY + r.height - height + r.y;

    const uint32_t colour = rdx_GetConstantColor();
    if (!FlamesOff()) rdx_SetConstantColor((colour & 0xFF000000) | kCharred);
    d->site->DrawFrame(left, y, r, 0);
    rdx_SetConstantColor(colour);

    if (!BurntDown() && cut + kFadeRows > 0) {
        cut = std::min<int>(cut, r.height);
        int source = r.y + r.height - cut, target = y - cut;
        rdx_SetRenderSource(d->mainTexture);
        if (cut > 0) rdx_DrawBitmapRect(r.x, source, left, target, r.width, cut);
        // The top of the standing part fades out over a few rows.
        const double full = double(colour >> 24), step = full / kFadeRows;
        for (double a = full - step; a >= 1; a -= step) {
            --source;
            --target;
            if (source < r.y) break;
            // While cut is negative, source starts under the strip; these rows are passed over but
            // still use up their share of the fade.
            if (source >= r.y + r.height) continue;
            rdx_SetConstantColor(uint32_t(a) << 24 | (colour & 0xFFFFFF));
            rdx_DrawBitmapRect(r.x, source, left, target, r.width, 1);
        }
        rdx_SetConstantColor(colour);
    }
    if (Burning())
        for (int i = 0; i < kFlames; ++i)
            if (const CSpritePartTable* t = PlaceFlame(*d, i)) t->DrawFrame(left, y, r, m_Flame[size_t(i)]);
    return true;
}

bool CBuildState::DrawFogStrip(CStdObj& obj, int x, int y, int s) {
    const CStdObjData* d = obj.GetData();
    const SpriteFrame* strip = StripOf(d, s);
    if (Status() == 0 || !strip || !d->site) return false;
    const SpriteFrame& r = *strip;
    const int left = d->StripLeft(s, x);
    int cut = VisibleHeight(d->height) - d->sourceY + r.height - d->height + r.y;

    const uint32_t colour = rdx_GetConstantColor();
    if (!FlamesOff()) rdx_SetConstantColor((colour & 0xFF000000) | kCharred);
    d->site->DrawFrameMasked(left, y, r, 0, d->siteFogTexture);
    rdx_SetConstantColor(colour);

    if (!BurntDown() && cut + kFadeRows > 0) {
        cut = std::min<int>(cut, r.height);
        int source = r.y + r.height - cut, target = y - cut;
        rdx_SetRenderSource(d->mainTexture);
        if (cut > 0) rdx_DrawBitmapRectWithAlphaMask(d->fogTexture, r.x, source, left, target, r.width, cut);
        // The fade starts lower than in DrawStrip: alpha 255 gives 255 / 5 * 4 = 204 as its full
        // value.
        const double full = double((colour >> 24) / 5 * 4), step = full / kFadeRows;
        for (double a = full - step; a >= 1; a -= step) {
            --source;
            --target;
            if (source < r.y) break;
            if (source >= r.y + r.height) continue;
            rdx_SetConstantColor(uint32_t(a) << 24 | (colour & 0xFFFFFF));
            rdx_DrawBitmapRectWithAlphaMask(d->fogTexture, r.x, source, left, target, r.width, 1);
        }
        rdx_SetConstantColor(colour);
    }
    return true;
}

bool CBuildState::Animate(CStdObj& obj, int x, int y, int s) {
    if (Status() == 0) return false;
    if (!Burning()) return true;
    const CStdObjData* d = obj.GetData();
    const SpriteFrame* strip = StripOf(d, s);
    CLightningView* view = FindWindow<CLightningView>();
    const uint32_t now = GetGameClock();
    // strip is set only when d is, so d needs no test of its own. s_Fire sets the pace for the
    // smoke as well.
    if (strip && s_Fire && now >= m_FlameTime) {
        const SpriteFrame& r = *strip;
        for (int i = 0; i < kFlames; ++i) {
            int ax = 0, ay = 0;
            const CSpritePartTable* t = FlameTable(i);
            if (!t || !Anchor(*d, i, ax, ay)) continue;
            const int first = LoopStart(*t);
            int8_t& f = m_Flame[size_t(i)];
            f = int8_t(f + 1);
            // A flame that started at frame 0 runs up to the loop, then enters it at a random
            // frame. With the loop from 5, reaching 4 jumps to 5 or later; past the last frame it
            // goes back to 5.
            if (f == first - 1)
                f = RandomLoopFrame(*t);
            else if (f >= t->FrameCount())
                f = int8_t(first);
            // The draw picks a divisor from 10 to 13, and a spark flies only when the frame is a
            // multiple of it; the same number then places the spark.
            const uint32_t n = Draw();
            const SpriteFrame* loop = t->Frame(first);
            // Flames too small to throw sparks from throw none.
            if (!loop || loop->width < 4 || loop->height < 10 || f % int(13 - n % 4) != 0) continue;
            // The size test above keeps w / 4 and h / 10 at 1 or more, so the % below never
            // divides by 0.
            const int w = loop->width, h = loop->height;
            if (!view || g_GameOptions.details < kSparkDetail) continue;
            const int sx = x + ax + int(n % uint32_t(w / 4)) - w / 8 + d->site->OffsetX() + view->GetScrollX() - r.x;
            const int sy = y + ay + d->site->OffsetY() - int(n % uint32_t(h / 10)) - r.height - r.y +
                           view->GetScrollY() - view->GetY();
            view->AddCreature(sx * 65536, sy * 65536, kSparkFigure, uint32_t(h / 4) << 16 | 36, kSparkDirection, 0,
                              nullptr);
        }
        m_FlameTime = now + s_Fire->Parameter(0);
        InvalidateFlames(x, y, s, *d);
    }
    if (view) view->RequestBuildingSound(x, y, kFireSound);
    return true;
}

// The tables stay owned here: the pointer is null before loading and dangles after a new load or
// ClearFlameTables.
CSpritePartTable* FireTable() { return s_Fire.get(); }
CSpritePartTable* SmokeTable() { return s_Smoke.get(); }

bool LoadFlameTable(bool smoke, ByteReader& cursor, int defaultTexture) {
    auto table = std::make_unique<CSpritePartTable>();
    // Loaded into a new table first, so a failure leaves the one in use as it was.
    if (!table->Load(cursor, defaultTexture, kFlameLoadFlags)) return false;
    (smoke ? s_Smoke : s_Fire) = std::move(table);
    return true;
}

void ClearFlameTables() {
    s_Fire.reset();
    s_Smoke.reset();
}

} // namespace velmora
