/*
 * Draws the town scenery that changes by itself, in two independent ways. The first steps an
 * object through frames in its own texture: one call moves the phase on when its time has come,
 * another invalidates the strips that show it, and drawing adds the frame's offset to the strip's
 * source. The second blends a shared alternate texture over each piece, with one static state for
 * the whole class. There, pieces list their strips, a per-frame update moves the phase and
 * invalidates a few listed strips at a time, and rendering reads a strip's place in the list to
 * choose between the old and the new phase.
 */
#include "townview/SceneryObjects.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/LightningView.h"
#include "townview/RenderBuffer.h"
#include "townview/TextureCache.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

CLightningView* View() { return FindWindow<CLightningView>(); }

// A chunk's type, the cursor behind it.
int32_t ChunkType(ByteReader& cursor, size_t& start) {
    // Kept so that a reader that doesn't handle the type can seek back and hand the chunk on with
    // its type still unread.
    start = cursor.Pos();
    return cursor.I32();
}

// The month (0..11) of the shown game's date; 0 without a game.
int WorldMonth() {
    const CLightningView* view = View();
    const CWorld* world = view ? view->GetWorld() : nullptr;
    // Month 0 counts as January, so winter level 2 then takes its first-half-year branch.
    if (!world) return 0;
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(world->tick, &day, &month, &year);
    return month - 1;
}

// Gives 0 for a missing list, a slot out of range or an empty slot, so callers test a single value
// before falling back.
int WinterSlot(const CStdObjData& d, int v) {
    return d.winter && v >= 0 && v < int(d.winter->size()) ? (*d.winter)[size_t(v)] : 0;
}

} // namespace

// --- Moving scenery -----------------------------------------------------------------------

bool CAnimatedScenery::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    size_t start = 0;
    switch (ChunkType(cursor, start)) {
    case 3: return m_Frames.Load(cursor, data.mainTexture, -1);
    case 4: {
        CSpritePartTable winter;
        if (!winter.Load(cursor, data.mainTexture, -1)) return false;
        // Only the texture is taken from this table; its frames are dropped with the local.
        m_WinterOverlay = winter.Texture();
        return true;
    }
    default: cursor.Seek(start); return CStdObjGeneric::ReadChunk(cursor, data);
    }
}

bool CAnimatedScenery::Load(const char* fileName) {
    if (!CStdObjGeneric::Load(fileName)) return false;
    m_Overlay = m_Data.shadow ? m_Data.shadow->Texture() : 0;
    // Without a winter look both overlays are the same texture, and switching between them changes
    // nothing.
    if (!m_WinterOverlay) m_WinterOverlay = m_Overlay;
    UpdateAnimated();
    return true;
}

// A texture no larger than its first frame has no room for further copies, so the object stands
// still: a 64x64 frame moves in a 256x64 texture but not in a 64x64 one. The answer depends on the
// main texture and must be worked out again whenever that changes.
void CAnimatedScenery::UpdateAnimated() {
    const SpriteFrame* first = m_Frames.Frame(0);
    RdxTextureInfo info{};
    const bool roomy = first && m_Data.mainTexture && rdx_GetTextureInfo(m_Data.mainTexture, &info) &&
                       (info.width > first->width || info.height > first->height);
    m_Animated = s_DetailOn && roomy ? 1 : 0;
}

// Level 2 depends on the date: with variant 1 present, March (month 2) gives 3 and October (month
// 9) gives 1. Levels 0 and 1 stand for themselves.
int CAnimatedScenery::TextureVariant(int level, bool hasFirst, int month) {
    switch (level) {
    case 6: return hasFirst ? 2 : 1;
    case 2: return hasFirst ? (month < 6 ? 3 : 1) : 0;
    case 3: return hasFirst ? 3 : 2;
    case 4:
    case 5: return 3;
    default: return level;
    }
}

int CAnimatedScenery::SelectWinterTexture(int level) {
    if (!m_Data.winter) return 0;
    const int v = TextureVariant(level, WinterSlot(m_Data, 1) != 0, WorldMonth());
    // An empty slot falls back to variant 0; if that is empty too, the current texture stays.
    const int texture = WinterSlot(m_Data, v) ? WinterSlot(m_Data, v) : WinterSlot(m_Data, 0);
    if (texture) m_Data.mainTexture = texture;
    if (m_Data.shadow) m_Data.shadow->SetTexture(v == 3 ? m_WinterOverlay : m_Overlay);
    // The fog mask of the look shown lies beside it in "fogmaps/".
    if (const char* name = CTextureCache::GetName(m_Data.mainTexture)) {
        // For example "trees/oak" becomes "trees/fogmaps/oak". This must follow the texture change
        // above, since the name comes from the new main texture. If no mask loads, the earlier one
        // stays.
        std::string fog = name;
        const size_t slash = fog.find_last_of('/');
        fog.insert(slash == std::string::npos ? 0 : slash + 1, "fogmaps/");
        int mask = 0;
        if (CTextureCache::GetTexture(fog, mask, rdx_GetColorKey(m_Data.mainTexture), 0, -1) && mask)
            m_Data.fogTexture = mask;
    }
    UpdateAnimated();
    return m_Data.mainTexture;
}

void CAnimatedScenery::AdvanceFrame() {
    const uint32_t now = GetGameClock();
    if (!m_Animated || m_Frames.FrameCount() == 0 || now < m_NextFrameTime) return;
    m_Phase = uint8_t((m_Phase + 1) % m_Frames.FrameCount());
    m_Changed = 1;
    // Counted from now, not from the time it was due, so a long pause advances one frame instead
    // of racing through those missed.
    m_NextFrameTime = now + m_Frames.Parameter(0);
}

void CAnimatedScenery::Animate(int x, int y, int s) {
    if (!m_Animated) return;
    // Stops at the top, because wrapping to 0 would look like no calls at all.
    if (m_Calls < 0xFFFF) ++m_Calls;
    if (m_Changed && s >= 0 && s < int(m_Data.strips.size())) {
        const RdxRect r = m_Data.GetImageRect(s, x, y);
        if (CLightningView* view = View()) view->InvalidateRect(Rect{r.left, r.top, r.right, r.bottom});
    }
}

void CAnimatedScenery::DrawFrameStrip(int x, int y, int s, bool fog) {
    if (s < 0 || s >= int(m_Data.strips.size())) return;
    if (fog && !m_Data.fogTexture) return;
    const SpriteFrame& r = m_Data.strips[size_t(s)];
    int sx = r.x, sy = r.y;
    CLightningView* view = View();
    if (m_Animated && m_Frames.FrameCount() > 0) {
        // Neighbours sway out of step: the frame is shifted by the object's
        // anchor cell.
        uint32_t shift = 0;
        IsoTile anchor{};
        if (view && g_ObjectView.drawCellCol >= 0 &&
            view->GetAnchorTile(uint32_t(g_ObjectView.drawCellCol), uint32_t(g_ObjectView.drawCellRow), kLayerObjects,
                                anchor))
            shift = uint32_t(anchor.row) * uint32_t(std::max(view->GetMapWidth(), 1)) + uint32_t(anchor.col);
        // With a map 100 tiles wide, anchor row 2, column 5 gives shift 205; at phase 3 of 8
        // frames that is frame 208 % 8 = 0, and the next column shows frame 1. Using the anchor,
        // not the cell being drawn, keeps all strips of one object on the same frame.
        const SpriteFrame* f = m_Frames.Frame(int((m_Phase + shift) % uint32_t(m_Frames.FrameCount())));
        sx += f->x;
        sy += f->y;
    }
    rdx_SetRenderSource(m_Data.mainTexture);
    if (fog)
        rdx_DrawBitmapRectWithAlphaMask(m_Data.fogTexture, sx, sy, m_Data.StripLeft(s, x), y - r.height, r.width,
                                        r.height);
    else
        rdx_DrawBitmapRect(sx, sy, m_Data.StripLeft(s, x), y - r.height, r.width, r.height);
}

void CAnimatedScenery::DrawStrip(int x, int y, int s) { DrawFrameStrip(x, y, s, false); }

void CAnimatedScenery::DrawFogStrip(int x, int y, int s) { DrawFrameStrip(x, y, s, true); }

// --- Cross-fading pieces ------------------------------------------------------------------

CMauer::Fade CMauer::s_Fade;

bool CMauer::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    size_t start = 0;
    if (ChunkType(cursor, start) != 3) {
        cursor.Seek(start);
        return CStdObjGeneric::ReadChunk(cursor, data);
    }
    CSpritePartTable table;
    if (!table.Load(cursor, data.mainTexture, -1)) return false;
    const uint32_t slot = table.Parameters().empty() ? 0 : table.Parameter(0);
    // A slot past the five winter levels names no look of the town.
    if (slot >= s_Fade.alternates.size()) return true;
    s_Fade.alternates[slot] = table.Texture();
    // Only fills an empty choice, so a piece loaded later doesn't undo the look a winter level has
    // selected.
    if (slot == 0 && !s_Fade.current) s_Fade.current = table.Texture();
    return true;
}

int CMauer::SelectWinterTexture(int level) {
    const int texture = CStdObjGeneric::SelectWinterTexture(level);
    // A level without an alternate sets 0, which stops the fade: strips are no longer listed and
    // are drawn plain.
    if (level >= 0 && level < int(s_Fade.alternates.size())) s_Fade.current = s_Fade.alternates[size_t(level)];
    return texture;
}

void CMauer::Animate(int x, int y, int s) {
    if (!s_Fade.current) return;
    s_Fade.list.push_back({x, y, uint8_t(s), &m_Data});
}

void CMauer::RenderStrip(CRenderBuffer& target, int x, int y, int s) {
    Fade& f = s_Fade;
    uint8_t value = kFade[f.phase % kPhases];
    if (f.enabled) {
        // A strip not refreshed yet in this phase still shows the last one.
        for (size_t i = f.refreshed; i < f.list.size(); ++i) {
            const ListedStrip& e = f.list[i];
            // Relies on the strips being listed in ascending y; in any other order a waiting strip
            // could be missed and drawn in the new phase too early.
            if (e.y > y) break;
            if (e.x == x && e.y == y) {
                value = kFade[f.previousPhase % kPhases];
                break;
            }
        }
    }
    if (value == 255 || !f.current || s < 0 || s >= int(m_Data.strips.size())) {
        CStdObjGeneric::RenderStrip(target, x, y, s);
        return;
    }
    const SpriteFrame& r = m_Data.strips[size_t(s)];
    const int left = m_Data.StripLeft(s, x);
    // At 0 the alternate is fully opaque and would cover the piece's own picture, so that is not
    // drawn.
    if (value != 0) target.Draw(m_Data.mainTexture, left, y - r.height, r.x, r.y, r.width, r.height);
    // The alternate's alpha is the rest to 255: a fade value of 70 draws it at 185. The old colour
    // is put back because the setting outlives this call.
    const uint32_t old = rdx_SetConstantColor(uint32_t(255 - value) << 24 | 0xFFFFFF);
    target.Draw(f.current, left, y - r.height, r.x, r.y, r.width, r.height);
    rdx_SetConstantColor(old);
}

// The list holds pointers to the pieces' data, so it must not outlive any of them. The reset is
// for the whole class and also switches the effect off.
void CMauer::ReleaseData() {
    CStdObjGeneric::ReleaseData();
    ResetEffect();
}

void CMauer::ResetEffect() { s_Fade = Fade{}; }

void CMauer::SetEffectEnabled(bool on) {
    Fade& f = s_Fade;
    if (f.enabled == uint8_t(on)) return;
    f.enabled = uint8_t(on);
    // The first phase has fade value 255, the plain look, so the cycle starts from, and switching
    // off returns to, the piece's own picture.
    f.phase = f.previousPhase = kFirstPhase;
    f.list.clear();
    f.list.shrink_to_fit();
    f.refreshed = 0;
    f.rebuilt = 0;
    f.stale = 1;
}

void CMauer::UpdateEffect(int dx, int dy) {
    Fade& f = s_Fade;
    if (!f.enabled) return;
    f.rebuilt = 0;
    if (dx || dy) {
        for (ListedStrip& e : f.list) {
            e.x -= dx;
            e.y -= dy;
        }
        // The shifted entries still serve the running phase, but pieces the scroll brought into
        // view are not among them, so the list is collected anew at the next phase.
        f.stale = 1;
    }
    const uint32_t now = GetGameClock();
    if (f.refreshed < f.list.size()) {
        // The phase's strips are spread over its time; with more strips than
        // milliseconds one goes every millisecond.
        const uint32_t interval = std::max<uint32_t>(kPhaseMs / uint32_t(f.list.size()), 1);
        // With 40 strips the interval is 142 / 40 = 3 ms; 16 ms after the last refresh 5 are due,
        // of which the cap lets 3 through.
        const uint32_t due = (now - f.lastRefresh) / interval;
        if (due == 0) return;
        CLightningView* view = View();
        for (size_t n = std::min<size_t>(due, kRefreshPerFrame); n > 0 && f.refreshed < f.list.size(); --n) {
            const ListedStrip& e = f.list[f.refreshed++];
            if (!view || !e.data) continue;
            const int strips = std::min<int>(e.data->footprintLeft + e.data->footprintRight - 1, int(e.data->strips.size()));
            for (int s = 0; s < strips; ++s) {
                const SpriteFrame& r = e.data->strips[size_t(s)];
                const int left = e.data->StripLeft(s, e.x);
                view->InvalidateRenderRect(Rect{left, e.y - r.height, left + r.width, e.y});
            }
        }
        f.lastRefresh = now;
        return;
    }
    // Reached only when every listed strip has been refreshed, so a long list stretches a phase
    // beyond its nominal time.
    if (now < f.nextPhase) return;
    // All strips wait again and keep showing the previous phase until their turn comes.
    f.refreshed = 0;
    if (f.stale) {
        f.list.clear();
        f.stale = 0;
        f.rebuilt = 1;
    }
    f.previousPhase = f.phase;
    f.phase = uint8_t((f.phase + 1) % kPhases);
    f.nextPhase = now + kPhaseMs;
}

} // namespace velmora
