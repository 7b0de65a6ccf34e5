/*
 * Plays texture sets as timed films on a button and latches clicks until they are polled. Load
 * fills the collection and the special sets; PlayAnimation starts a film or parks it in the single
 * waiting slot; Update moves the frame by the game clock and leaves the end of a run to EndOfRun.
 * AddClipRect compares the texture last drawn with the one due now, so a new frame is repainted
 * without Update marking anything. A repeat count of 0 means idle throughout.
 */
#include "2DLib/AnimButton.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

CAnimButton::CAnimButton() : CDrawable("CAnimButton") { Reset(); }

CAnimButton::~CAnimButton() { Reset(); }

void CAnimButton::Reset() {
    CDrawable::Reset();
    m_collection.Clear();
    m_set = m_frame = 0;
    m_lastDrawn = 0;
    m_repeats = m_frameCount = 0;
    m_frameDuration = 0;
    m_lastStep = GetGameClock();
    m_queuedSet = m_queuedStart = m_queuedRepeats = 0;
    m_queuedDuration = 0;
    m_clicked = 0;
    m_hoverSet = m_pressedSet = -1;
    m_color = 0xFFFFFFFF;
    m_seenState = GetState();
}

bool CAnimButton::Load(std::string file, int section) {
    Reset();
    char name[32];
    std::snprintf(name, sizeof name, "AnimButton%u", static_cast<unsigned>(section));
    std::string files = g_ScriptCache.GetString(name, "Files", kDefaultScriptFile, file);
    // The 1s stay only where the text gives no number: "5" alone gives x 5 and y 1, while a
    // missing key gives 0 and 0.
    int x = 1, y = 1;
    std::sscanf(g_ScriptCache.GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});
    const int texCol = g_ScriptCache.GetInt(name, "TexCol", 0, file);
    const bool loaded = !files.empty() && m_collection.Load(files, texCol);
    // A special set must be one of the collection's.
    const int count = m_collection.GetSetCount();
    // A number outside the collection becomes -1, which makes GetDisplayedTexture keep to the
    // current film.
    auto ownSet = [&](const char* key) {
        int set = g_ScriptCache.GetInt(name, key, -1, file);
        return set >= 0 && set < count ? set : -1;
    };
    m_hoverSet = ownSet("HoverSet");
    m_pressedSet = ownSet("PressedSet");

    RdxTextureInfo info{};
    // The first picture of set 0 fixes the button's size for all sets; without it the size is 0 by
    // 0.
    const int first = m_collection.GetTexture(0, 0);
    if (first && rdx_GetTextureInfo(first, &info)) SetSize(info.width, info.height, 0);
    else SetSize(0, 0, 0);
    if (loaded) {
        LoadSounds(file, name);
        LoadToolTips(file, name);
    }
    SetTag(section);
    return loaded;
}

uint32_t CAnimButton::FrameDuration(int totalMs, int frames, int repeats) {
    if (totalMs <= 0 || repeats <= 0 || frames <= 0) return 0;
    // 1000 ms over 8 frames and 3 repeats gives 1000 / 24 = 41 ms a frame. Multiplying in 64 bits
    // avoids overflow, and a time of less than one millisecond a frame rounds down to 0, one frame
    // an update.
    return static_cast<uint32_t>(int64_t{totalMs} / (int64_t{frames} * repeats));
}

bool CAnimButton::PlayAnimation(int set, int totalMs, int startFrame, int repeats, bool force) {
    set = std::min(set, m_collection.GetSetCount() - 1);
    // A set without pictures has nothing to play and no frame time.
    const int frames = m_collection.GetFrameCount(set);
    if (frames <= 0) return false;
    startFrame = std::clamp(startFrame, 0, frames - 1);
    repeats = std::max(repeats, 0);
    const uint32_t duration = FrameDuration(totalMs, frames, repeats);
    // With repeats at 0 this branch only shows the start frame and stays idle; a waiting request
    // with 0 repeats counts as none.
    if (force || m_repeats <= 0) {
        m_queuedRepeats = 0;
        m_set = set;
        m_frame = startFrame;
        m_repeats = repeats;
        m_frameCount = frames;
        m_frameDuration = duration;
        m_lastStep = GetGameClock();
    } else {
        m_queuedSet = set;
        m_queuedStart = startFrame;
        m_queuedRepeats = repeats;
        m_queuedDuration = duration;
    }
    return true;
}

void CAnimButton::SetSet(int set) {
    m_set = set;
    m_repeats = 0;
    m_queuedRepeats = 0;
}

int CAnimButton::GetAnimatingSet() const { return m_repeats > 0 ? m_set : -1; }

bool CAnimButton::WasClicked() {
    const bool clicked = m_clicked != 0;
    m_clicked = 0;
    return clicked;
}

void CAnimButton::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    // A press dragged off the button and released elsewhere is no click.
    if (event == kMouseLeftUp) {
        if (IsEnabled() && IsMouseOver()) m_clicked = 1;
    } else if (m_clicked && !IsMouseOver()) {
        // The latch is dropped at the next event with the pointer off the button, so poll
        // WasClicked before then.
        m_clicked = 0;
    }
}

void CAnimButton::Update() {
    if (m_repeats <= 0) return;
    const uint32_t now = GetGameClock();
    if (m_frameDuration == 0) {
        ++m_frame;
        m_lastStep = now;
    } else {
        // Unsigned subtraction keeps the elapsed time right when the clock wraps past zero.
        const uint32_t elapsed = now - m_lastStep;
        if (elapsed < m_frameDuration) return;
        // A late update skips the frames it missed; the step time keeps the
        // film's own pace rather than the moment of the update.
        const uint32_t steps = elapsed / m_frameDuration;
        // With 40 ms a frame and 130 ms elapsed, 3 frames pass and m_lastStep moves on by 120,
        // keeping 10 ms for the next update. The cap stops a long pause from overflowing the frame
        // index.
        m_frame = static_cast<int>(std::min<uint64_t>(uint64_t(m_frame) + steps, uint64_t(m_frameCount)));
        m_lastStep += steps * m_frameDuration;
    }
    if (m_frame >= m_frameCount) EndOfRun();
}

void CAnimButton::EndOfRun() {
    if (m_repeats > 1) {
        --m_repeats;
        // Repeats start at frame 0 even when the first run began at a later start frame.
        m_frame = 0;
        return;
    }
    if (m_queuedRepeats > 0) {
        m_set = m_queuedSet;
        m_repeats = m_queuedRepeats;
        m_frameDuration = m_queuedDuration;
        m_frameCount = m_collection.GetFrameCount(m_queuedSet);
        m_frame = m_queuedStart;
        m_queuedRepeats = 0;
        if (m_frameCount > 0) return;
    }
    m_set = 0;
    m_frame = 0;
    m_repeats = 0;
}

int CAnimButton::GetDisplayedTexture() const {
    const int state = GetState();
    // Special sets show their first frame only; the film runs on unseen.
    if (state == kStateHover && m_hoverSet != -1) return m_collection.GetTexture(m_hoverSet, 0);
    if (state == kStatePressed && m_pressedSet != -1) return m_collection.GetTexture(m_pressedSet, 0);
    return m_collection.GetTexture(m_set, m_frame);
}

void CAnimButton::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const int left = origin.x + pos.x, top = origin.y + pos.y;
    const int oldDest = rdx_SetRenderDest(frame);
    const RdxRect area{left, top, left + GetWidth(), top + GetHeight()};
    if (rdx_IsRectInClippingRegion(&area)) {
        const int texture = GetDisplayedTexture();
        // Recorded only when the button is really drawn, so a frame skipped outside the clipping
        // region still counts as due in AddClipRect.
        m_lastDrawn = texture;
        RdxTextureInfo info{};
        if (texture && rdx_GetTextureInfo(texture, &info)) {
            const int oldSource = rdx_SetRenderSource(texture);
            const uint32_t oldColor = rdx_SetConstantColor(m_color);
            rdx_DrawBitmapRect(0, 0, left, top, info.width, info.height);
            rdx_SetConstantColor(oldColor);
            rdx_SetRenderSource(oldSource);
        }
    }
    rdx_SetRenderDest(oldDest);
}

void CAnimButton::AddClipRect(Point3 origin) {
    const int state = GetState();
    // Until the count is used up, the base class reports the whole area anyway.
    if (m_wholeAreaCount >= kClipperCount) {
        const bool ownSet = (state == kStateHover && m_hoverSet != -1) || (state == kStatePressed && m_pressedSet != -1);
        if ((state != m_seenState && ownSet) || m_lastDrawn != GetDisplayedTexture()) Invalidate();
    }
    m_seenState = state;
    CDrawable::AddClipRect(origin);
}

void CAnimButton::CopyTo(CAnimButton& target) const {
    CDrawable::CopyTo(target);
    target.m_collection = m_collection;
    target.m_set = m_set;
    target.m_frame = m_frame;
    target.m_lastDrawn = m_lastDrawn;
    target.m_repeats = m_repeats;
    target.m_frameCount = m_frameCount;
    target.m_frameDuration = m_frameDuration;
    // The step time is copied too, so a copy made in mid-film keeps pace with its source.
    target.m_lastStep = m_lastStep;
    target.m_queuedSet = m_queuedSet;
    target.m_queuedStart = m_queuedStart;
    target.m_queuedRepeats = m_queuedRepeats;
    target.m_queuedDuration = m_queuedDuration;
    target.m_clicked = m_clicked;
    target.m_hoverSet = m_hoverSet;
    target.m_pressedSet = m_pressedSet;
    target.m_seenState = m_seenState;
    target.m_color = m_color;
}

} // namespace velmora
