/*
 * Plays small looping or back-and-forth picture scenes on a dialog, one scene at a time, with
 * frame counts and times read from a script. Play picks the scene, loads its first frame and fixes
 * its place; each later LoadNextFrame call adds one more frame, while Update moves the current
 * frame by the game clock and marks the screen area for redrawing. Drawing goes through
 * GetShownFrame, which holds the newest loaded frame when the animation has run ahead of loading.
 * FreeFrames releases the pictures and forgets the scene, so Play must come before further loading
 * or updating.
 */
#include "townview/InteriorAnimation.h"

#include "2DLib/Drawable.h"
#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "townview/InteriorSceneKinds.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr uint32_t kSceneWhite = 0xFFFFFFFF;

// The clock has passed `deadline` (the clock may wrap).
bool SceneDeadlinePassed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// One bar: a frame of `id`; a frame the texture does not have is left out.
void DrawSceneBar(int id, int frame, int x, int y) {
    const CPackedTexture* t = g_ResourceTable.FindByID(id);
    int handle = 0;
    FrameRect r;
    if (!t || frame >= t->GetFrameCount() || !t->GetFrame(frame, &handle, r) || handle == 0) return;
    rdx_SetRenderSource(handle);
    rdx_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
}

} // namespace

CInteriorAnimation::CInteriorAnimation() {
    CScriptCache& ini = g_ScriptCache;
    // The clamp keeps later kind checks against m_kinds within the per-kind tables; a missing
    // entry gives 0 kinds, and Play then refuses every kind.
    m_kinds = static_cast<uint8_t>(std::clamp(ini.GetInt(kSection, "Anims", 0, kScript), 0, kMaxKinds));
    char key[32];
    for (int i = 0; i < m_kinds; ++i) {
        std::snprintf(key, sizeof key, "FramesAni%i", i);
        // Counts and times are held in one byte, so a script value of 300 becomes 255 instead of
        // wrapping to 44.
        m_framesPerKind[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(ini.GetInt(kSection, key, 0, kScript), 0, 255));
        std::snprintf(key, sizeof key, "FrameTime%i", i);
        m_frameTime[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(ini.GetInt(kSection, key, 0, kScript), 0, 255));
    }
}

CInteriorAnimation::~CInteriorAnimation() = default;

std::string CInteriorAnimation::FramePath(int kind, int frame) { return InteriorSceneFramePath(kind, frame); }

int CInteriorAnimation::GetFrameCount(int kind) const {
    return kind >= 0 && kind < m_kinds ? m_framesPerKind[static_cast<size_t>(kind)] : 0;
}

int CInteriorAnimation::GetFrameTime(int kind) const {
    return kind >= 0 && kind < m_kinds ? m_frameTime[static_cast<size_t>(kind)] : 0;
}

int CInteriorAnimation::Details() const {
    // A negative m_details means no setting of its own, so the game option decides; 0 or more
    // overrides it.
    return m_details >= 0 ? m_details : g_GameOptions.details;
}

int CInteriorAnimation::GetShownFrame() const {
    if (m_loaded == 0) return -1;
    // With 3 frames loaded and m_current at 5, frame 2 is shown until more arrive.
    return std::min<int>(m_current, m_loaded - 1);
}

int CInteriorAnimation::GetShownBitmap() const {
    const int f = GetShownFrame();
    return f >= 0 && f < static_cast<int>(m_bitmaps.size()) ? m_bitmaps[static_cast<size_t>(f)] : 0;
}

Rect CInteriorAnimation::ShownRect() const {
    RdxTextureInfo info{};
    const int bitmap = GetShownBitmap();
    if (bitmap == 0 || !rdx_GetTextureInfo(bitmap, &info)) return Rect{};
    return Rect{m_x, m_y, m_x + info.width, m_y + info.height};
}

void CInteriorAnimation::InvalidateShown() const {
    const Rect r = ShownRect();
    if (!r.IsEmpty()) g_ScreenList.InvalidateRect(r);
}

void CInteriorAnimation::Play(int kind, const CDrawable& dialog) {
    if (kind < 0 || kind >= m_kinds) return;
    // Playing the same scene again keeps its frames and current position, and only renews the
    // deadline and the place.
    if (kind != m_kind) {
        // Must come before m_kind is set, because FreeFrames resets it to kNoKind and
        // LoadNextFrame would then refuse the new kind.
        FreeFrames();
        m_kind = static_cast<uint8_t>(kind);
        m_bitmaps.assign(m_framesPerKind[static_cast<size_t>(kind)], 0);
        LoadNextFrame(kind);
        m_forward = true;
    }
    m_deadline = GetGameClock() + m_frameTime[static_cast<size_t>(kind)];
    const InteriorSceneKind& k = kInteriorSceneKinds[kind];
    m_x = static_cast<int16_t>(dialog.GetX() + dialog.GetWidth() / 2 + k.dx);
    m_y = static_cast<int16_t>(dialog.GetY() + kSceneTop + k.dy);
    InvalidateShown();
}

void CInteriorAnimation::LoadNextFrame(int kind) {
    // Only the scene playing loads: its table has room for its own frames.
    if (kind < 0 || kind >= m_kinds || kind != m_kind || m_loaded >= m_bitmaps.size()) return;
    const std::string path = FramePath(kind, m_loaded);
    // From the data archive when the game runs from one, as every picture.
    const int bitmap = LoadTextureFromArchive(path.c_str(), 0);
    // A failed load leaves m_loaded alone, so the next call tries the same frame again and the
    // table fills without gaps.
    if (bitmap == 0) return;
    m_bitmaps[m_loaded] = bitmap;
    ++m_loaded;
}

void CInteriorAnimation::Update(int kind, bool loop, bool pingPong) {
    if (kind < 0 || kind >= m_kinds || kind != m_kind) return;
    const uint32_t now = GetGameClock();
    const uint32_t t = m_frameTime[static_cast<size_t>(kind)];
    const int frames = m_framesPerKind[static_cast<size_t>(kind)];
    const int shownBefore = GetShownFrame();
    bool changed = false;
    // At most one forward or backward step is made here per call, and the next deadline counts
    // from now, so a late call does not skip frames to catch up.
    if (SceneDeadlinePassed(now, m_deadline) && m_current < frames - 1) {
        // A scene running back never steps below its first frame.
        if (!m_forward && m_current == 0) m_forward = true;
        m_current = static_cast<uint8_t>(m_forward ? m_current + 1 : m_current - 1);
        m_deadline = now + t;
        changed = true;
    }
    // The last frame stays for its own frame time, since the step onto it has just renewed the
    // deadline. With both flags set, the wrap to 0 comes first and the scene does not turn back.
    if (m_current + 1 == frames && SceneDeadlinePassed(now, m_deadline) && loop) {
        m_current = 0;
        m_deadline = now + t;
        changed = true;
    }
    if (pingPong) {
        // Four frames run 0 1 2 3 2 1 0 1. The test for m_current above 0 keeps a one-frame scene
        // from stepping below zero.
        if (m_current + 1 == frames && m_current > 0 && SceneDeadlinePassed(now, m_deadline)) {
            --m_current;
            m_forward = false;
            m_deadline = now + t;
            changed = true;
        }
        if (m_current == 0) m_forward = true;
    }
    if (changed || shownBefore != GetShownFrame()) InvalidateShown();
}

void CInteriorAnimation::Draw() const {
    if (Details() == 0) return;
    const Rect r = ShownRect();
    if (r.IsEmpty()) return;
    const uint32_t colour = rdx_SetConstantColor(kSceneWhite);
    rdx_SetRenderSource(GetShownBitmap());
    rdx_DrawBitmapRect(0, 0, r.left, r.top, r.Width(), r.Height());
    rdx_SetConstantColor(colour);
}

// Unlike the scene, the bars follow the dialog's present position and are drawn whatever the
// detail level or loading state.
void CInteriorAnimation::DrawDecorations(const CDrawable& dialog) const {
    const int cx = dialog.GetX() + dialog.GetWidth() / 2;
    const int t = dialog.GetY() + kSceneTop;
    const uint32_t colour = rdx_SetConstantColor(kSceneWhite);
    DrawSceneBar(kLevelBars, 0, cx - kBarsHalfWidth, t);
    DrawSceneBar(kLevelBars, 1, cx - kBarsHalfWidth, t + kLowerBarDrop);
    DrawSceneBar(kSideBars, 0, cx - kBarsHalfWidth, t + kSideBarDrop);
    DrawSceneBar(kSideBars, 1, cx + kRightBarOffset, t + kSideBarDrop);
    rdx_SetConstantColor(colour);
}

void CInteriorAnimation::FreeFrames() {
    // Zero entries are frames that were not loaded yet.
    for (int bitmap : m_bitmaps)
        if (bitmap != 0) rdx_FreeTextureImage(bitmap);
    m_bitmaps.clear();
    m_loaded = 0;
    m_current = 0;
    // Played again, the scene loads its frames anew.
    m_kind = kNoKind;
}

} // namespace velmora
