/*
 * Plays the town view's small animated effects, such as splashes, smoke, blows and animals, each
 * chosen by an animation number. Spawn picks a loaded variant for the number and puts the figure
 * in the view; Update then runs the fade, the frames and the drift, and returns true when the
 * figure is over. Every visible change is framed by Leave, taken while the old frame and place
 * still hold, and Enter, which receives Leave's rectangle. Late-drawn figures stand on a list of
 * the view instead of being anchored to tiles. Frame records are shared by the whole class, so
 * they are altered only for the short life of a StretchedFrame.
 */
#include "creatures/SingleAnim.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/CreatureClasses.h"
#include "creatures/PathCreature.h"
#include "platform/base/System.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"

#include <algorithm>

namespace velmora {

namespace {

// Numbers whose shadow is the frame itself drawn dark.
bool DarkShadow(uint8_t k) { return k == 0x20 || k == 0x21 || k == 0x22 || k == 0x24 || k == 0x25; }

// The sparks of a burning building and the dust of a new one: raised over
// the building's ground, their frames spread to the right as they rise.
constexpr uint8_t kSparksNumber = 0x24;
// The splashes stir the water under them.
bool StirsWater(uint8_t k) { return k == 0 || k == 2; }
// The soldiers' blows, which land on the frame of the hit.
bool IsBlow(uint8_t k) { return k >= 0x28 && k <= 0x2A; }
constexpr uint8_t kBlowHitFrame = 20;
// The smoke of a burning ship, which the battle's wind drives.
constexpr uint8_t kWindSmokeNumber = 0x50;
// The fade arithmetic: alpha units times 1000 ms, applied in steps of 16.
constexpr int32_t kFadeStep = 16;
// Elapsed ms times the rate, so a rate counts alpha units per second: 128 for 125 ms gives 16000,
// one step of 16.
constexpr int32_t kFadeUnit = 16000;
constexpr int32_t kIceMeltRate = -128;
constexpr int32_t kLateMargin = 200;
// Its alpha 0x64 is 100, the same shade DrawShadow works out for a figure at full alpha.
constexpr uint32_t kShadowColourAfter = 0x64FFFFFF;

// While the figure's rectangles are taken, its current frame's record covers
// the picture where it is drawn: raised by the height and standing above the
// lowered point. The record is the class's, so it is put back at once.
class StretchedFrame {
public:
    // Must agree with the offsets in Draw and DrawShadow, or parts of the figure are left
    // unrefreshed. With h = 50 the picture is drawn 50 higher while its shadow stays on the
    // ground, 10 to the right, so the record grows by 50 and 10 and starts 50 higher.
    StretchedFrame(const CCreatureVars* vars, uint8_t direction, uint8_t frame, uint8_t k, int16_t h) {
        const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
        if (!r) return;
        m_record = const_cast<CreatureSpriteRecord*>(r);
        m_saved = *r;
        if (h != 0) {
            if (vars->HasShadows() || DarkShadow(k)) {
                m_record->height = uint16_t(m_record->height + h);
                m_record->width = uint16_t(m_record->width + h / 5);
            }
            m_record->dy = int16_t(m_record->dy - h);
        }
        // The sparks' shadow sinks 2 pixels a frame below the picture and moves right by 2/5 of a
        // pixel a frame; 48 more rows cover it up to frame 24.
        if (k == kSparksNumber) {
            m_record->height = uint16_t(m_record->height + 48);
            m_record->width = uint16_t(m_record->width + frame * 2 / 5);
        }
        m_record->dy = int16_t(m_record->dy - CSingleAnim::Lowered(k));
    }
    // Without this the next figure of the same class would start from an already stretched record.
    ~StretchedFrame() {
        if (m_record) *m_record = m_saved;
    }
    StretchedFrame(const StretchedFrame&) = delete;
    StretchedFrame& operator=(const StretchedFrame&) = delete;

private:
    CreatureSpriteRecord* m_record = nullptr;
    CreatureSpriteRecord m_saved{};
};

// The town's shooter of group 0, 1 or 2 (archers, crossbowmen, musketeers)
// whose shot effect this is.
CPathCreature* EffectOwner(CLightningView& view, uint8_t group, uint16_t slot) {
    // Blow numbers 0x28 to 0x2A arrive here as groups 0 to 2, which are guard kinds 1 to 3.
    const int kind = int(group) + 1;
    if (kind >= CLightningView::kGuardKinds) return nullptr;
    for (int i = 0; i < view.GetGuardCount(kind); ++i)
        if (auto* soldier = dynamic_cast<CPathCreature*>(view.GetGuardFigure(kind, i));
            soldier && soldier->GetShotEffectSlot() == slot)
            return soldier;
    return nullptr;
}

// A soldier's blow lands: the soldier carrying it registers its hit.
void RegisterBlowHit(CLightningView& view, uint8_t group, uint16_t slot) {
    // The soldier may be gone before his blow lands; then nothing is hit.
    if (CPathCreature* soldier = EffectOwner(view, group, slot)) soldier->HitTarget();
}

// The same soldier forgets a blow that is taken away.
void ForgetBlow(CLightningView& view, uint8_t group, uint16_t slot) {
    if (CPathCreature* soldier = EffectOwner(view, group, slot)) soldier->DetachShotEffect();
}

// Puts the previous render source back, so callers need not care which sheet was active.
void DrawRecord(int texture, const CreatureSpriteRecord& r, int32_t x, int32_t y) {
    const int previous = rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(r.left, r.top, x + r.dx, y + r.dy, r.width, r.height);
    rdx_SetRenderSource(previous);
}

} // namespace

CCreatureVarsList& CSingleAnim::Variants() {
    static CCreatureVarsList list;
    return list;
}

// The view can hand over any figure; those of other classes are passed over by the cast.
void CSingleAnim::EnterViewCalls() {
    CLightningView::SetOneShotFade([](CCreature& figure, uint32_t delayMs, int32_t rate) {
        if (auto* oneShot = dynamic_cast<CSingleAnim*>(&figure)) oneShot->SetFade(delayMs, rate);
    });
}

// 0 is also a real number, a splash, so a file without class words would pass for one; Load
// therefore drops such files.
uint8_t CSingleAnim::NumberOf(const CCreatureVars& vars) {
    return vars.classWords.empty() ? 0 : uint8_t(vars.classWords[0]);
}

// For these numbers Spawn accepts only variants whose own variant value equals the second byte of
// its parameter; for the others that byte is ignored.
bool CSingleAnim::HasSubNumber(uint8_t k) {
    return (k >= 4 && k <= 7) || (k >= kFirstAnimalNumber && k <= kLastAnimalNumber) || k == 0x50 || k == 0x80 ||
           k == 0xB0 || k == kIceNumber;
}

// Spawn and Reposition add this to y, while Draw, NearView and StretchedFrame take it off again:
// the picture appears where it was asked for, but the figure is anchored lower. A changed value
// must suit all of them, and DrawShadow, which has 48 and 11 written out.
int32_t CSingleAnim::Lowered(uint8_t k) {
    if (k == kSparksNumber || k == 0x30 || k == 0x11 || k == 0xB0) return 48;
    return k == 0x81 ? 11 : 0;
}

const CCreatureVars* CSingleAnim::GetClassData() const { return Variants().At(m_variant); }

bool CSingleAnim::Load(const std::string& path) {
    // A variant added by this load will stand at this index.
    const size_t before = Variants().Count();
    // Smoke, flames and splashes are soft: their sheets keep their alpha.
    const bool ok = LoadWithTextureFlags(path, kRdxFlagAlpha);
    if (!KeepVariantWithFrames(Variants(), before, path)) return false;
    // A file that names no animation number plays nothing.
    if (Variants().Count() > before && Variants().At(before)->classWords.empty()) {
        ShowMessageBox("Velmora", "Creature file " + path + " refused: it names no animation number.",
                       MessageBoxKind::Warning);
        Variants().DropLast();
        return false;
    }
    return ok;
}

// A hidden figure keeps its frames and movement running but is neither drawn nor anchored.
bool CSingleAnim::Hidden() const {
    const CLightningView* view = GetView();
    return m_number >= kFirstAnimalNumber && m_number <= kLastAnimalNumber && view && !view->GetAmbientEnabled();
}

bool CSingleAnim::NearView(int32_t margin) const {
    const CLightningView* view = GetView();
    if (!view) return false;
    const int32_t px = WholeX(), py = WholeY() - Lowered(m_number);
    return px >= view->GetScrollX() - margin && px <= view->GetScrollX() + view->GetWidth() + margin &&
           py >= view->GetScrollY() - margin && py <= view->GetScrollY() + view->GetHeight() + margin;
}

// The sparks darken toward black at full opacity, the others grow transparent: alpha 128 gives
// 0xFF808080 for sparks and 0x80FFFFFF otherwise.
uint32_t CSingleAnim::FadeColour() const {
    if (m_alpha == 255) return 0xFFFFFFFF;
    if (m_number == kSparksNumber) return 0xFF000000u | uint32_t(m_alpha) * 0x010101u;
    return uint32_t(m_alpha) << 24 | 0xFFFFFF;
}

// Call before frame, position or direction change, because the rectangle and the tiles to leave
// are worked out from the current values.
void CSingleAnim::Leave(Rect* merged) {
    const CCreatureVars* vars = GetClassData();
    StretchedFrame stretch(vars, direction, frame, m_number, m_height);
    if (IsLateDrawn()) {
        *merged = PictureRectOnScreen(vars);
        return;
    }
    UnanchorAndInvalidate(vars, merged);
}

// The rectangle is null on the first appearance, when there is no old picture to refresh.
void CSingleAnim::Enter(const Rect* merged) {
    const CCreatureVars* vars = GetClassData();
    StretchedFrame stretch(vars, direction, frame, m_number, m_height);
    if (!IsLateDrawn()) {
        AnchorAndInvalidate(vars, merged);
        return;
    }
    Invalidate();
    if (CLightningView* view = GetView(); view && merged && !merged->IsEmpty()) view->InvalidateRect(*merged);
}

// The parameter packs the number in bits 0 to 7, the sub number in 8 to 15 and a signed height in
// 16 to 31: 0x160024 means number 0x24, sub number 0, height 22. The position is in 1/65536 pixel.
bool CSingleAnim::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t param) {
    const uint8_t k = uint8_t(param), sub = uint8_t(param >> 8);
    const CLightningView* view = GetView();
    const bool firstMatch = view && !view->GetAmbientEnabled();
    // Each match replaces the choice with probability 1 / (matches so far):
    // every variant of the number is equally likely.
    uint32_t matches = 0;
    // The chosen index is kept in one byte, so only the first 255 variants can be picked.
    for (size_t i = 0; i < Variants().Count() && i < 255; ++i) {
        const CCreatureVars* v = Variants().At(i);
        if (NumberOf(*v) != k || (HasSubNumber(k) && v->variant != sub)) continue;
        ++matches;
        // With three matches the first stays with 1/2 times 2/3, which is 1/3, the same chance as
        // the third. With ambient figures off the first match is taken and no random number is
        // drawn.
        if (firstMatch ? matches == 1 : CreatureRandBelow(matches) == 0) m_variant = uint8_t(i);
    }
    m_number = k;
    index = slot;
    direction = uint8_t(dir);
    x = px;
    y = py + (Lowered(k) << 16);
    const CCreatureVars* vars = GetClassData();
    // A number no file plays ends at its first update.
    if (!vars) return false;
    const uint8_t start = m_anim.SetSequence(*vars, kPlaySequence);
    frame = start == CCreatureAnim::kNoSequence ? 0 : start;
    m_anim.SetNextFrameTime(GetGameClock() + vars->frameDuration);
    AllocateLinks(vars->largestPartCount);
    // Numbers without the height bit ignore the upper half of the parameter.
    m_height = (NumberOf(*vars) & kHeightBit) ? int16_t(param >> 16) : 0;
    if (!Hidden()) {
        Enter(nullptr);
        if (IsLateDrawn())
            if (CLightningView* v = GetView()) v->AddLateDrawCreature(this);
    }
    if (CLightningView* v = GetView(); v && StirsWater(k)) {
        const auto wx = uint16_t(WholeX()), wy = uint16_t(WholeY());
        v->DisturbWaterAt(wx, wy);
        v->DisturbWaterAt(uint16_t(wx - 1), wy);
        v->DisturbWaterAt(wx, uint16_t(wy - 1));
        v->DisturbWaterAt(uint16_t(wx - 1), uint16_t(wy - 1));
    }
    return true;
}

// A rising fade starts at 1, not 0, since StepFade treats an alpha below 1 as the figure's end.
void CSingleAnim::SetFade(uint32_t delayMs, int32_t rate) {
    m_fadeDelay = delayMs;
    m_fadeRate = rate;
    m_fadeRemainder = 0;
    if (rate > 0) m_alpha = 1;
}

// Returns false when the figure has faded out, which makes Update end it.
bool CSingleAnim::StepFade(uint32_t t) {
    if (m_fadeRate == 0) {
        if (m_number != kIceNumber) return true;
        const CLightningView* view = GetView();
        const CGameState* state = view ? view->GetGameState() : nullptr;
        const CTown* town = state && view->GetTown() >= 0 ? state->world.GetTown(uint32_t(view->GetTown()) & 0x7F) : nullptr;
        // Ice stays while the town's sea route is frozen; it also melts when no town can be found.
        if (!town || !(town->situation & kSeaRouteFrozen)) m_fadeRate = kIceMeltRate;
        return true;
    }
    if (m_fadeDelay > t) {
        m_fadeDelay -= t;
        return true;
    }
    // Only the time beyond the delay counts, and what is short of a step is carried over. At rate
    // 128, rounds of 40 ms add 5120 each; the fourth reaches 20480, which gives one step and
    // leaves 4480.
    const int32_t a = int32_t(t - m_fadeDelay) * m_fadeRate + m_fadeRemainder;
    m_fadeDelay = 0;
    const int32_t steps = a / kFadeUnit;
    m_fadeRemainder = int16_t(a - steps * kFadeUnit);
    const int32_t change = steps * kFadeStep;
    if (change != 0 && int32_t(m_alpha) + change < 1) return false;
    // A rising fade goes 1, 17 and so on to 241; the next step would be 257 and is capped at 255,
    // which ends the fade.
    if (int32_t(m_alpha) + change < 255) {
        m_alpha = uint8_t(int32_t(m_alpha) + change);
    } else {
        m_alpha = 255;
        m_fadeRate = 0;
    }
    return true;
}

bool CSingleAnim::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    if (!vars || !table) return true;
    const uint32_t t = table->GetElapsed();
    // After a long gap a figure that plays once is dropped instead of resuming late; looping ones
    // carry on.
    if (t > kStaleMs && m_number < kFirstLoopingNumber) return true;
    if (!StepFade(t)) return true;

    uint8_t next = m_anim.Update(*vars, *this, nullptr);
    if (m_number == kWindSmokeNumber && next != frame) {
        // A strong wind blows the smoke away faster.
        const uint32_t now = GetGameClock();
        const CLightningView* view = GetView();
        const uint32_t wind = view ? view->GetWindStrength() : 0;
        const uint32_t left = m_anim.GetNextFrameTime() > now ? m_anim.GetNextFrameTime() - now : 0;
        // Scales the time left by 9 / (8 + wind): 100 ms become 112 without wind, stay 100 at wind
        // 1 and shrink to 50 at wind 10. This runs only on a frame change, so each frame is scaled
        // once.
        m_anim.SetNextFrameTime(now + left * 9 / (8 + wind));
    }
    const int32_t nx = x + m_vx * int32_t(t), ny = y + m_vy * int32_t(t);
    const bool moved = (nx >> 16) != (x >> 16) || (ny >> 16) != (y >> 16);
    // Movement below a whole pixel is stored without a redraw, so slow drift still adds up.
    if (next == frame && m_alpha == m_lastAlpha && !moved) {
        x = nx;
        y = ny;
        return false;
    }
    // A frame number that falls back means the sequence has wrapped: a figure that plays once is
    // done.
    if (next < frame && m_number < kFirstLoopingNumber && m_anim.GetSequence() == kPlaySequence) return true;
    // The test against the old frame keeps a redraw for movement or fading within the hit frame
    // from counting a second hit.
    if (IsBlow(m_number) && next == kBlowHitFrame && frame != kBlowHitFrame)
        if (CLightningView* view = GetView()) RegisterBlowHit(*view, uint8_t(m_number - 0x28), index);
    if (Hidden()) {
        frame = next;
        x = nx;
        y = ny;
        return false;
    }
    Rect old;
    Leave(&old);
    frame = next;
    x = nx;
    y = ny;
    Enter(&old);
    m_lastAlpha = m_alpha;
    return false;
}

void CSingleAnim::Draw(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    const bool late = IsLateDrawn();
    if (r && view && vars->texture && !Hidden() && (!late || NearView(kLateMargin))) {
        const uint32_t previousColour = rdx_SetConstantColor(FadeColour());
        const int previousBlend = (m_number & kAdditiveBit) ? rdx_SetBlendMode(kRdxBlendAdd) : 0;
        const int32_t sx = view->GetX() + WholeX() - view->GetScrollX();
        const int32_t sy = view->GetY() + WholeY() - view->GetScrollY() - m_height - Lowered(m_number);
        DrawRecord(vars->texture, *r, sx, sy);
        if (m_number & kAdditiveBit) rdx_SetBlendMode(previousBlend);
        // Figures in a tile chain leave plain white behind for the next one; a late figure
        // restores what it found.
        rdx_SetConstantColor(late ? previousColour : 0xFFFFFFFF);
    }
    // A late figure is in no tile's chain, so there is nothing to pass on.
    if (late) return;
    DrawNextInChain(slot);
}

void CSingleAnim::DrawShadow(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    // A figure can be reached through several tiles; clearing the flag below keeps its shadow from
    // being laid down twice, which would darken it.
    if (vars && view && shadowDue && !Hidden()) {
        const int32_t sx = view->GetX() + WholeX() - view->GetScrollX();
        const int32_t sy = view->GetY() + WholeY() - view->GetScrollY();
        const uint32_t shade = uint32_t(m_alpha) * 100 / 255;
        if (DarkShadow(m_number)) {
            if (const CreatureSpriteRecord* r = vars->Frame(direction, frame); r && vars->texture) {
                int32_t dx = m_height / 5, dy = 0;
                if (m_number == kSparksNumber) {
                    dx += frame * 2 / 5;
                    // Cancels the 48 by which sparks are lowered, then sinks as they rise: frame
                    // 10 gives 4 to the right and 28 up from the lowered point.
                    dy += frame * 2 - 48;
                }
                rdx_SetConstantColor(shade << 24);
                DrawRecord(vars->texture, *r, sx + dx, sy + dy);
            }
        } else if (const CreatureSpriteRecord* r = vars->ShadowFrame(direction, frame); r && vars->shadowTexture) {
            // At full alpha the colour is left as it stands, so this relies on the shade that each
            // drawn shadow sets again below.
            if (m_alpha != 255) rdx_SetConstantColor(shade << 24 | 0xFFFFFF);
            DrawRecord(vars->shadowTexture, *r, sx, sy - (m_number == 0x81 ? 11 : 0));
        }
        shadowDue = 0;
        rdx_SetConstantColor(kShadowColourAfter);
    }
    DrawShadowNextInChain(slot);
}

// Takes whole pixels, unlike Spawn; a call that changes neither pixel nor direction keeps the
// fraction of a drifting figure.
void CSingleAnim::Reposition(int32_t px, int32_t py, uint8_t dir) {
    const int32_t nx = px << 16, ny = (py + Lowered(m_number)) << 16;
    if ((nx >> 16) == WholeX() && (ny >> 16) == WholeY() && dir == direction) return;
    if (Hidden() || !GetClassData()) {
        x = nx;
        y = ny;
        direction = dir;
        return;
    }
    Rect old;
    Leave(&old);
    x = nx;
    y = ny;
    direction = dir;
    Enter(&old);
}

void CSingleAnim::SetSequence(uint8_t sequence) {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return;
    Rect old;
    if (!Hidden()) Leave(&old);
    const uint8_t start = m_anim.SetSequence(*vars, sequence);
    // A class without this sequence keeps showing its current frame.
    if (start != CCreatureAnim::kNoSequence) frame = start;
    if (!Hidden()) Enter(&old);
}

void CSingleAnim::OnRemove() {
    CLightningView* view = GetView();
    if (!view || !GetClassData()) return;
    // The late list never keeps a figure that is gone, whatever the
    // animal switch did meanwhile.
    if (IsLateDrawn()) view->RemoveLateDrawCreature(this);
    if (Hidden()) return;
    // Invalidate and the unanchoring must see the same stretched record that Enter used.
    StretchedFrame stretch(GetClassData(), direction, frame, m_number, m_height);
    Invalidate();
    // Soldiers are matched to blows by slot number, so a number kept too long could match a later
    // figure in that slot.
    if (IsBlow(m_number)) ForgetBlow(*view, uint8_t(m_number - 0x28), index);
    if (!IsLateDrawn()) UnanchorFromTiles(GetClassData());
}

} // namespace velmora
