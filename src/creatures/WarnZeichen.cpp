/*
 * Draws the town view's warning signs, blinks them and takes down those the view stops asking for.
 * EnterViewSteps hands the view three functions, which lead to TakeKind, UpdateAll and DrawAll.
 * Touches have to come before UpdateAll, as Step ends a sign whose flag is still set when its next
 * frame is due. The signs share one set of class data and one list, which Spawn fills and the
 * destructor clears.
 */
#include "creatures/WarnZeichen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/System.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"

#include <algorithm>

namespace velmora {

namespace {

std::vector<CWarnZeichen*>& SignList() {
    static std::vector<CWarnZeichen*> signs;
    return signs;
}

} // namespace

CCreatureVars& CWarnZeichen::ClassData() {
    static CCreatureVars vars;
    return vars;
}

const std::vector<CWarnZeichen*>& CWarnZeichen::Signs() { return SignList(); }

CWarnZeichen::~CWarnZeichen() { std::erase(SignList(), this); }

bool CWarnZeichen::Load(const std::string& path) {
    const bool ok = CCreature::Load(path);
    // A damaged file was refused by the loader and left nothing.
    if (ClassData().directionCount == 0) return false;
    if (ClassData().FrameCount(0) == 0) {
        ShowMessageBox("Velmora", "Creature file " + path + " refused: it has no frames in direction 0.",
                       MessageBoxKind::Warning);
        // The frames were read into the shared data itself, so a refusal has to empty it again.
        ClassData().Release();
        return false;
    }
    return ok;
}

void CWarnZeichen::ReleaseClassData() {
    ClassData().Release();
    // Signs still alive drop out of touching, stepping and drawing; their destructors later find
    // nothing to erase.
    SignList().clear();
}

bool CWarnZeichen::Spawn(int32_t px, int32_t py, uint32_t param, uint16_t slot, uint32_t tile) {
    // A tile key of 0x00050003 is column 3, row 5.
    m_tileX = int32_t(tile & 0xFFFF);
    m_tileY = int32_t(tile >> 16);
    x = px;
    y = py;
    direction = uint8_t(param);
    index = slot;
    frame = 0;
    // Signs put up together blink out of step.
    const uint32_t duration = ClassData().frameDuration;
    m_nextFrameTime = GetGameClock() + CreatureRandBelow(duration);
    SignList().push_back(this);
    Invalidate();
    return true;
}

void CWarnZeichen::TakeKind(uint8_t kind) {
    if (kind != m_kind) {
        m_kind = kind;
        Invalidate();
    }
    // Cleared even when the kind is unchanged, since the repeated request is what keeps the sign
    // standing.
    m_touched = 0;
}

bool CWarnZeichen::Touch(int32_t tx, int32_t ty, uint8_t kind) {
    for (CWarnZeichen* sign : SignList())
        if (sign->m_tileX == tx && sign->m_tileY == ty) {
            sign->TakeKind(kind);
            return true;
        }
    return false;
}

bool CWarnZeichen::Step() {
    const uint32_t now = GetGameClock();
    // Nothing is judged before the frame is due, so a sign has a full duration to be touched: with
    // a duration of 500, a step at 1000 sets the flag and, without a touch, the step at 1500 ends
    // the sign.
    if (now < m_nextFrameTime) return true;
    // Asked for at least once since the last frame step, the sign blinks
    // on; asked for by nobody for a whole frame, it goes.
    if (m_touched) return false;
    const CCreatureVars& vars = ClassData();
    // Invalidated on both sides of the frame change because two frames may cover different areas.
    Invalidate();
    const uint32_t frames = vars.FrameCount(0);
    frame = uint8_t(frames == 0 || uint32_t(frame) + 1 >= frames ? 0 : frame + 1);
    m_nextFrameTime = now + vars.frameDuration;
    Invalidate();
    m_touched = 1;
    return true;
}

void CWarnZeichen::UpdateAll(const CLightningView& view) {
    // Removing a sign takes it out of the list, so the ended ones are
    // gathered first.
    std::vector<CWarnZeichen*> ended;
    for (CWarnZeichen* sign : SignList())
        if (sign->GetView() == &view && !sign->Step()) ended.push_back(sign);
    // The slot must still hold this very sign, or the removal would hit another creature.
    for (CWarnZeichen* sign : ended)
        if (CCreatureArray* table = sign->GetTable(); table && table->GetAt(sign->GetSlot()) == sign)
            table->RemoveFinished(sign->GetSlot());
}

void CWarnZeichen::Draw(int) {
    const CCreatureVars& vars = ClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars.Frame(direction, frame);
    if (!r || !view || !vars.texture) return;
    // The kind fills the green byte: 0 gives red, 128 orange (0xFFFF8000), 255 yellow. Colour and
    // source are renderer state shared with other drawing, so both are put back.
    const uint32_t previousColour = rdx_SetConstantColor(KindColour(m_kind));
    const int previousSource = rdx_SetRenderSource(vars.texture);
    const int32_t sx = view->GetX() + WholeX() - view->GetScrollX();
    const int32_t sy = view->GetY() + WholeY() - view->GetScrollY();
    rdx_DrawBitmapRect(r->left, r->top, sx + r->dx, sy + r->dy, r->width, r->height);
    rdx_SetRenderSource(previousSource);
    rdx_SetConstantColor(previousColour);
}

void CWarnZeichen::DrawAll(const CLightningView& view) {
    for (CWarnZeichen* sign : SignList())
        if (sign->GetView() == &view) sign->Draw(0);
}

void CWarnZeichen::EnterViewSteps() {
    CLightningView::WarningSignSteps steps;
    // The cast is unchecked, so the view must pass nothing but a CWarnZeichen here.
    steps.touch = [](CCreature& sign, uint8_t level) { static_cast<CWarnZeichen&>(sign).TakeKind(level); };
    steps.updateAll = [](CLightningView& view) { UpdateAll(view); };
    steps.drawAll = [](const CLightningView& view) { DrawAll(view); };
    CLightningView::SetWarningSignSteps(steps);
}

} // namespace velmora
