/*
 * Waves a ship's flag in the wind: Update steps the frame when the game clock reaches
 * m_nextFrameTime, and Reposition moves the point. Both take the old screen rectangle before
 * changing anything and hand it to InvalidateMove afterwards, so that the old and the new picture
 * are redrawn. The direction is read afresh from the view's wind at spawn, step and move.
 */
#include "creatures/ShipFlag.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/LightningView.h"

#include <algorithm>

namespace velmora {

void CFlagHolder::RedrawOverFlag(int32_t, int32_t, int32_t, int32_t) {}

CCreatureVars& CFahne::ClassData() {
    static CCreatureVars vars;
    return vars;
}

uint8_t CFahne::WindDirection() const {
    const CLightningView* view = GetView();
    return view ? view->GetWindDir() : direction;
}

void CFahne::InvalidateMove(const Rect& oldFrame) const {
    CLightningView* view = GetView();
    if (!view) return;
    // Either rectangle may be empty; then the other stands alone, and with both empty nothing is
    // marked.
    Rect r = PictureRectOnScreen(GetClassData());
    if (r.IsEmpty())
        r = oldFrame;
    else if (!oldFrame.IsEmpty())
        r = Rect{std::min(r.left, oldFrame.left), std::min(r.top, oldFrame.top), std::max(r.right, oldFrame.right),
                 std::max(r.bottom, oldFrame.bottom)};
    if (!r.IsEmpty()) view->InvalidateRect(r);
}

bool CFahne::Spawn(int32_t px, int32_t py, uint32_t, uint16_t slot, uint32_t) {
    const CCreatureVars& vars = ClassData();
    // Flags of one harbour do not wave in step.
    frame = uint8_t(CreatureRandBelow(vars.FrameCount(0)));
    index = slot;
    x = px;
    y = py;
    direction = WindDirection();
    m_nextFrameTime = GetGameClock() + CreatureRandBelow(vars.frameDuration);
    Invalidate();
    return true;
}

bool CFahne::Update() {
    // A flag is never finished by itself: its ship takes it away.
    const uint32_t now = GetGameClock();
    if (now < m_nextFrameTime) return false;
    const CCreatureVars& vars = ClassData();
    const Rect old = FrameRectOnScreen(&vars);
    const uint32_t frames = vars.FrameCount(direction);
    ++frame;
    direction = WindDirection();
    if (frame >= frames) frame = 0;
    InvalidateMove(old);
    const CLightningView* view = GetView();
    // Wind shortens the wait: with a frameDuration of 100, strength 0 waits the full 100 and
    // strength 10 waits 50. Without a view the flag waves as in a calm.
    const uint32_t strength = view ? view->GetWindStrength() : 0;
    // A wind of 20 waves the flag at every frame.
    m_nextFrameTime = now + vars.frameDuration - strength * vars.frameDuration / 20;
    return false;
}

void CFahne::Reposition(int32_t px, int32_t py, uint8_t) {
    const Rect old = FrameRectOnScreen(&ClassData());
    x = px;
    y = py;
    direction = WindDirection();
    InvalidateMove(old);
}

void CFahne::Draw(int) {
    const CLightningView* view = GetView();
    if (!view) return;
    // The constant colour belongs to the renderer; unless the former one is put back, later
    // drawing keeps the flag's tint.
    const uint32_t previous = rdx_SetConstantColor(view->GetFlagColour());
    CCreature::Draw(0);
    rdx_SetConstantColor(previous);
    // A flag blowing away from the viewer lies behind the mast.
    if (m_holder && (direction > 192 || direction < 64))
        m_holder->RedrawOverFlag(kMastDx, kMastDy, kMastWidth, kMastHeight);
}

void CFahne::OnRemove() { Invalidate(); }

} // namespace velmora
