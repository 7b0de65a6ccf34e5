// The town's weather over the view: plague greys the town, a storm darkens
// it while rain or snow falls, fog whitens it, mists its buildings and
// drifts clouds over it. The colours move towards their targets in small
// steps, each swept down the view strip by strip.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/rdxcore/RdxApi.h"
#include "sim/GameState.h"
#include "townview/BuildingObjects.h"
#include "townview/Creature.h"
#include "world/Random.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

// One state holds at a time, kept in m_WeatherState. A change of state makes UpdateWeatherTint
// choose new target colours.
constexpr uint8_t kClear = 0, kPlague = 1, kFalling = 2, kFog = 3;
// The town's weather byte: fog, a storm nearby, snowfall.
constexpr uint8_t kWeatherFog = 0x1, kWeatherStorm = 0x2, kWeatherSnow = 0x4;
// Colours are packed as alpha, red, green, blue from the top byte down. A transparent colour still
// keeps its white channels, so a fade that starts from it brightens from white and not from black.
constexpr uint32_t kWhiteClear = 0x00FFFFFF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kFallingParticles = 50;
// The tint's slowest channel sets the length of a fade: an alpha going from 0 to 150 needs 75
// steps, each at least kTintStepMs after the last.
constexpr uint8_t kTintStepSize = 2;
constexpr uint32_t kTintStepMs = 200;
constexpr int kFogCloudFigure = 28;
constexpr uint32_t kCloudFacing = 32;
// The clouds of a band drawn; the others drift along unseen.
constexpr int kCloudsDrawn = 3;
constexpr int32_t kFogTile = 1024, kFogPicture = 256;

uint8_t Channel(uint32_t colour, int c) { return uint8_t(colour >> (8 * c)); }
uint8_t Alpha(uint32_t colour) { return uint8_t(colour >> 24); }

// Every channel moved by its step, none past its target.
uint32_t StepColour(uint32_t current, uint32_t target, const int8_t steps[4]) {
    // A step that would overshoot lands on the target: from 254 towards 255 with step 2 gives 256,
    // cut to 255. A channel whose step is 0 stays as it is, even if it differs from the target, so
    // the steps must be worked out again whenever a target changes.
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const int from = Channel(current, c), to = Channel(target, c);
        int v = from + steps[c];
        if ((steps[c] > 0 && v > to) || (steps[c] < 0 && v < to)) v = to;
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * c);
    }
    return out;
}

int Rand() { return InterfaceRand().Next(); }

} // namespace

// Fills in a signed step of the given size for each channel and returns how many steps the
// farthest channel needs, rounded up: a distance of 151 at size 2 takes 76. Equal colours, or a
// size of 0, give a count of 0. The size must not exceed 127, as the steps are signed bytes.
uint32_t CLightningView::ColourStepCount(uint32_t current, uint32_t target, uint8_t size, int8_t steps[4]) {
    uint32_t count = 0;
    for (int c = 0; c < 4; ++c) {
        const int from = Channel(current, c), to = Channel(target, c);
        steps[c] = from == to ? 0 : int8_t(to > from ? size : -size);
        if (from != to && size) count = std::max(count, uint32_t((std::abs(to - from) + size - 1) / size));
    }
    return count;
}

// The counterpart of ColourStepCount: the number of steps is given and the step sizes follow, so
// that this colour keeps pace with the tint. Rounding up makes a channel arrive on time: 255 over
// 76 steps gives 4, and 76 steps of 4 cover 304, the surplus being cut by StepColour. A count of 0
// leaves the colour standing still.
void CLightningView::ColourStepVector(uint32_t current, uint32_t target, uint32_t count, int8_t steps[4]) {
    for (int c = 0; c < 4; ++c) {
        const int from = Channel(current, c), to = Channel(target, c);
        if (count == 0 || from == to) {
            steps[c] = 0;
            continue;
        }
        const int step = std::clamp(int((uint32_t(std::abs(to - from)) + count - 1) / count), 1, 127);
        steps[c] = int8_t(to > from ? step : -step);
    }
}

// In sites mode the strips are fainter, at three sevenths of their alpha: 255 becomes 109. The
// stored colour is untouched, so the fade goes on the same in both modes.
uint32_t CLightningView::FogStripColourShown() const {
    if (!m_SitesMode) return m_FogStripColour;
    return (uint32_t(Alpha(m_FogStripColour)) * 3 / 7) << 24 | (m_FogStripColour & 0xFFFFFF);
}

// The strip colour may stay opaque after the fog has gone, so the tints are asked first: with both
// of them transparent there is no fog for the lights.
uint8_t CLightningView::GetLightsFogAlpha() const {
    if (!Alpha(m_Tint) && !Alpha(m_TintDrawn)) return 0;
    return Alpha(FogStripColourShown());
}

size_t CLightningView::GetFogCloudCount() const {
    return size_t(std::count_if(m_FogClouds.begin(), m_FogClouds.end(), [](const CCreature* c) { return c; }));
}

// --- The weather step -------------------------------------------------------------------

void CLightningView::UpdateWeatherTint(bool immediate) {
    // With the effects switched off the weather is torn down once. The reset puts the state back
    // to kClear, so later calls return here without doing it again.
    if (!m_WeatherEffects) {
        if (m_WeatherState != kClear) {
            ResetWeatherTint();
            SetWeatherCount(0, true);
        }
        return;
    }
    const CTown* town = IsTownShown() && m_State ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
    const uint8_t weather = town ? town->viewByte3 : 0;
    const bool plague = town && (town->situation & TownSituation::kEpidemic);
    // Falling weather goes before plague, and plague before fog: a weather byte of 0x3, fog and
    // storm together, gives kFalling. Without a town the byte is 0 and the state is clear.
    const uint8_t state = (weather & (kWeatherStorm | kWeatherSnow)) ? kFalling
                          : plague                                   ? kPlague
                          : (weather & kWeatherFog)                  ? kFog
                                                                     : kClear;
    // A storm coming up or passing while it rains darkens or clears the sky.
    const bool storm = weather & kWeatherStorm;
    // Rain with and without a storm share one state, so the state alone would miss a storm's
    // coming or passing. The target's alpha tells them apart: it is 0 for plain rain or snow and
    // above 0 under a storm.
    if (state != m_WeatherState || (state == kFalling && storm != (Alpha(m_TintTarget) != 0)))
        SetWeatherTargets(state, weather, immediate);
    // The tint reaches its target before the last sweep is over, so the rectangle must be empty as
    // well before the work may stop.
    if (m_Tint == m_TintTarget && m_TintRect.IsEmpty()) return;
    if (immediate) {
        m_Tint = m_TintTarget;
        m_FogStripColour = m_FogStripTarget;
        m_CloudColour = m_CloudColourTarget;
        // The whole view is redrawn at once, so no part is left over for a sweep.
        m_TintRect = {};
        RedrawAll(true);
        m_TintDrawn = m_Tint;
        if (!Alpha(m_CloudColour)) RemoveFogClouds();
        return;
    }
    StepWeatherTint(GetGameClock());
}

void CLightningView::SetWeatherTargets(uint8_t state, uint8_t weather, bool immediate) {
    // The picture is picked at the first change of weather and kept through later ones, until
    // ResetWeatherTint releases it.
    if (!m_FogTexID) ChooseFogTexture();
    // An alpha left at 0 makes the target kWhiteClear further down. Clear sky and rain without a
    // storm both take that way.
    uint32_t alpha = 0, base = 255;
    m_CloudColourTarget = 0;
    switch (state) {
    case kPlague:
        SetWeatherCount(0, true);
        m_FogStripTarget = kWhite;
        alpha = uint32_t(155 - Rand() % 40);
        base = 70;
        break;
    case kFalling:
        SetWeatherCount(kFallingParticles, immediate);
        m_FogStripTarget = kWhiteClear;
        // The strips are invisible here, so their colour can jump to the target unseen and has no
        // steps left to make.
        if (!Alpha(m_FogStripColour)) m_FogStripColour = kWhiteClear;
        if (weather & kWeatherStorm) {
            alpha = uint32_t(155 - Rand() % 40);
            base = uint32_t(150 - Rand() % 40);
        }
        break;
    case kFog:
        SetWeatherCount(0, true);
        // From black the channels would have to climb about 240 in steps of 2 and the fog would
        // begin dark. Starting from transparent white, it is mostly the alpha that has to grow.
        if (m_Tint == 0) m_Tint = kWhiteClear;
        m_FogStripTarget = kWhite;
        m_CloudColourTarget = kWhite;
        alpha = uint32_t(185 - Rand() % 40);
        base = uint32_t(255 - Rand() % 20);
        // Clouds still fading out from an earlier fog are kept and brightened again, not made
        // twice.
        if (!GetFogCloudCount() && m_WeatherOption >= 3) MakeFogClouds();
        break;
    default:
        SetWeatherCount(0, true);
        break;
    }
    m_TintTarget = kWhiteClear;
    if (alpha) {
        // Each channel loses its own 0 to 9, which gives the grey a slight cast. Plague thus ends
        // between 61 and 70 in each channel.
        const uint32_t red = base - uint32_t(Rand() % 10);
        const uint32_t green = base - uint32_t(Rand() % 10);
        const uint32_t blue = base - uint32_t(Rand() % 10);
        m_TintTarget = alpha << 24 | red << 16 | green << 8 | blue;
    }
    // The tint sets the pace and must come first, as its count shapes the other two. With 90
    // steps, strips going from alpha 0 to 255 move by 3 each time and are there after 85.
    const uint32_t steps = ColourStepCount(m_Tint, m_TintTarget, kTintStepSize, m_TintStep);
    ColourStepVector(m_FogStripColour, m_FogStripTarget, steps, m_FogStripStep);
    ColourStepVector(m_CloudColour, m_CloudColourTarget, steps, m_CloudStep);
    m_WeatherState = state;
    RestartWeatherMusic();
}

void CLightningView::StepWeatherTint(uint32_t now) {
    const Rect view = ViewRect();
    if (!m_TintRect.IsEmpty()) {
        // The part still to redraw moves with the picture.
        m_TintRect = {std::max(m_TintRect.left - m_ScrollDeltaX, view.left),
                      std::max(m_TintRect.top - m_ScrollDeltaY, view.top),
                      std::min(m_TintRect.right - m_ScrollDeltaX, view.right),
                      std::min(m_TintRect.bottom - m_ScrollDeltaY, view.bottom)};
        // A remainder scrolled out of the view can come out with its edges crossed. It becomes a
        // plain empty rectangle, and the test below may then start the next step.
        if (m_TintRect.IsEmpty()) m_TintRect = {};
    }
    if (m_TintRect.IsEmpty()) {
        // The signed difference keeps the comparison right when the 32-bit clock wraps round.
        if (int32_t(now - m_TintNextTime) < 0) return;
        m_FogStripColour = StepColour(m_FogStripColour, m_FogStripTarget, m_FogStripStep);
        m_CloudColour = StepColour(m_CloudColour, m_CloudColourTarget, m_CloudStep);
        // The old tint is kept before the new one is worked out: DrawWeatherOverlay still paints
        // the unswept part with it. The sweep itself begins with the next call.
        m_TintDrawn = m_Tint;
        m_Tint = StepColour(m_Tint, m_TintTarget, m_TintStep);
        m_TintRect = view;
        m_TintNextTime = now + kTintStepMs;
        return;
    }
    // Strips in tenths of the view, as wide as the time since the last one
    // allows, so that the sweep ends when the next step is due.
    const int32_t remaining = m_TintRect.Height();
    const int32_t tenth = std::max(view.Height() / 10, 1);
    // 64 bits are needed, since after a reset the strip time is 0 and the elapsed time is the
    // whole clock value.
    int64_t w = remaining;
    if (int32_t(m_TintNextTime - now) > 0)
        w = int64_t(remaining) * int64_t(now - m_TintStripTime) / int64_t(m_TintNextTime - now);
    if (remaining > tenth) {
        w = w / tenth * tenth;
        // Nothing is noted on this way out, so the time since the last strip keeps growing. With
        // 600 rows left, tenths of 60 and 150 ms to go, 10 ms earn 40 rows, rounded down to none;
        // after 20 ms more, 30 ms against 130 earn 138, rounded to 120.
        if (w <= 0) return;
        // One call sweeps a tenth at most, so a long pause between calls does not redraw the whole
        // view in one go.
        w = std::min<int64_t>(w, tenth);
    }
    w = std::clamp<int64_t>(w, 0, remaining);
    InvalidateRenderRect({view.left, m_TintRect.top, view.right, m_TintRect.top + int32_t(w)});
    m_TintRect.top += int32_t(w);
    if (m_TintRect.IsEmpty()) {
        m_TintRect = {};
        // The last sweep at the target colour ends the fade. The clouds go only now, and only if
        // they have become fully transparent.
        if (m_Tint == m_TintTarget) {
            m_TintDrawn = m_Tint;
            if (!Alpha(m_CloudColour)) RemoveFogClouds();
        }
    }
    m_TintStripTime = now;
}

// Puts the weather back to clear at once, without a fade. The falling particles are not touched
// here; the caller clears them through SetWeatherCount.
void CLightningView::ResetWeatherTint() {
    RemoveFogClouds();
    if (m_FogTexID) g_ResourceTable.ReleaseTexture(m_FogTexID);
    m_FogTexID = 0;
    m_TintStripTime = 0;
    std::fill(std::begin(m_TintStep), std::end(m_TintStep), int8_t{0});
    std::fill(std::begin(m_FogStripStep), std::end(m_FogStripStep), int8_t{0});
    std::fill(std::begin(m_CloudStep), std::end(m_CloudStep), int8_t{0});
    m_TintTarget = m_Tint = m_TintDrawn = m_FogStripColour = kWhiteClear;
    m_WeatherState = kClear;
    m_CloudColour = m_CloudColourTarget = 0;
    m_TintRect = {};
}

void CLightningView::ChooseFogTexture() {
    // A set without fog pictures still fogs, in plain colour.
    if (m_FogTexCnt <= 0) return;
    // The pictures have consecutive numbers from m_FogTexBase on. If loading fails the id stays 0,
    // and the next change of weather tries again.
    const int32_t id = m_FogTexBase + Rand() % m_FogTexCnt;
    if (g_ResourceTable.LoadTexture(kIsoScriptFile, id)) m_FogTexID = id;
}

void CLightningView::MakeFogClouds() {
    // Five clouds to a band, spread over the map's width; a map too narrow
    // to share out carries none.
    const int32_t span = m_MapPixelWidth / kCloudsPerBand, band = m_MapPixelHeight / kFogBands;
    if (span <= 0) return;
    for (int b = 0; b < kFogBands; ++b)
        for (int k = 0; k < kCloudsPerBand; ++k) {
            // Each cloud is shifted by up to half a span about its place: with a span of 400, the
            // third one lands between 600 and 999.
            const int32_t x = k * span + Rand() % span - span / 2, y = b * band;
            const size_t i = size_t(b * kCloudsPerBand + k);
            // Slot 0 stands for no free slot, and the cloud's entry then stays null. The slot is
            // stored beside the pointer so that both can be compared later.
            const uint16_t slot = m_Creatures.FindFreeSlot();
            m_FogClouds[i] = slot ? AddCreature(x * 65536, y * 65536, kFogCloudFigure, 0, kCloudFacing, slot, nullptr)
                                  : nullptr;
            m_FogCloudSlots[i] = m_FogClouds[i] ? slot : 0;
        }
}

void CLightningView::RemoveFogClouds() {
    for (size_t i = 0; i < m_FogClouds.size(); ++i) {
        // The creature may be gone already and its slot taken by another, so it is removed only if
        // the slot still holds this very cloud.
        if (m_FogClouds[i] && m_Creatures.GetAt(m_FogCloudSlots[i]) == m_FogClouds[i])
            m_Creatures.RemoveAt(m_FogCloudSlots[i]);
        m_FogClouds[i] = nullptr;
        m_FogCloudSlots[i] = 0;
    }
}

// --- Drawing ----------------------------------------------------------------------------

bool CLightningView::WeatherOverlayShown() const {
    return m_WeatherEffects && (Alpha(m_Tint) || Alpha(m_TintDrawn));
}

void CLightningView::DrawWeatherOverlay() {
    if (!WeatherOverlayShown()) return;
    const uint32_t colour = rdx_GetConstantColor();
    const Rect view = ViewRect();
    if (m_TintRect.IsEmpty()) {
        rdx_SetConstantColor(m_Tint);
        DrawFogTexture(view);
    } else {
        // The part not yet redrawn keeps the last step's tint.
        if (Alpha(m_TintDrawn)) {
            rdx_SetConstantColor(m_TintDrawn);
            DrawFogTexture(m_TintRect);
        }
        if (Alpha(m_Tint)) {
            rdx_SetConstantColor(m_Tint);
            const Rect& r = m_TintRect;
            // The new tint covers the four areas around the unswept rectangle, which a scroll may
            // have narrowed at the sides too. They do not overlap, so no spot is tinted twice;
            // empty ones are dropped by DrawFogTexture.
            DrawFogTexture({view.left, view.top, view.right, r.top});
            DrawFogTexture({view.left, r.bottom, view.right, view.bottom});
            DrawFogTexture({view.left, r.top, r.left, r.bottom});
            DrawFogTexture({r.right, r.top, view.right, r.bottom});
        }
    }
    const uint32_t strip = FogStripColourShown();
    if (Alpha(strip)) DrawFogStrips(strip);
    DrawFogClouds();
    rdx_SetConstantColor(colour);
}

bool CLightningView::FogLaysStripsWhole() const {
    // As DrawWeatherOverlay decides: the strips come, in plain white, and
    // the pictures are blended normally.
    if (!WeatherOverlayShown()) return false;
    if (FogStripColourShown() != kWhite || !HasMap() || !IsUsableTileShape(m_Shape)) return false;
    // Setting a blend mode returns the one before it, so the current mode is read by setting one
    // and putting the old one straight back.
    const int blend = rdx_SetBlendMode(kRdxBlendNormal);
    rdx_SetBlendMode(blend);
    return blend == kRdxBlendNormal || blend == kRdxBlendTexture;
}

void CLightningView::DrawFogTexture(const Rect& clip) {
    if (clip.IsEmpty()) return;
    RdxRect previous{};
    rdx_GetClipRect_r(&previous);
    const int mode = rdx_Set2dClippingMode(rdx_Get2dClippingMode() | kRdxClipRect);
    rdx_SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    const CPackedTexture* fog = m_FogTexID ? g_ResourceTable.FindByID(m_FogTexID) : nullptr;
    int texture = 0;
    FrameRect f{};
    // Without a usable picture the area is filled evenly. The caller must have set the constant
    // colour beforehand in both cases.
    if (!fog || !fog->GetFrame(0, &texture, f) || f.width <= 0 || f.height <= 0) {
        rdx_FillSolidRect(clip.left, clip.top, clip.Width(), clip.Height());
    } else {
        // The tiles are fixed to the world: the fog stays put under a scroll.
        const int32_t w = std::min(f.width, kFogPicture), h = std::min(f.height, kFogPicture);
        const Rect view = ViewRect();
        // The double remainder keeps the offset from 0 to 1023 for negative scrolls as well: -100
        // gives 924, so the first tile starts left of the view and no gap opens at its edge.
        const int32_t x0 = view.left - ((m_ScrollX % kFogTile) + kFogTile) % kFogTile;
        const int32_t y0 = view.top - ((m_ScrollY % kFogTile) + kFogTile) % kFogTile;
        const int source = rdx_SetRenderSource(texture);
        for (int32_t y = y0; y < view.bottom; y += kFogTile)
            for (int32_t x = x0; x < view.right; x += kFogTile)
                if (y + kFogTile > clip.top && y < clip.bottom && x + kFogTile > clip.left && x < clip.right)
                    rdx_StretchBitmapRect(f.x, f.y, x, y, w, h, kFogTile, kFogTile);
        rdx_SetRenderSource(source);
    }
    rdx_SetClipRect_r(&previous);
    rdx_Set2dClippingMode(mode);
}

void CLightningView::DrawFogStrips(uint32_t colour) {
    if (!HasMap() || !IsUsableTileShape(m_Shape)) return;
    rdx_SetConstantColor(colour);
    // These are screen positions, valid for one drawing pass. Left over from an earlier one, they
    // would bring figures out where no strip lies now.
    m_FogStripRects.clear();
    // The houses and figures in the order the objects' pass drew them this
    // frame: a figure comes over the strips laid before it.
    for (const DeferredDraw& d : m_FogStripDraws) {
        // The entry's figure comes before its house, so it is drawn over the strips of earlier
        // entries but not over the one laid just after it.
        DrawFiguresOverFogStrips(d.creature, d.creaturePart);
        CStdObj* obj = d.object ? m_Objects.Get(d.object) : nullptr;
        if (!obj) continue;
        SetDrawCell(d);
        obj->DrawFogStrip(d.x, d.y, d.part);
        NoteFogStrip(*obj, d.x, d.y, d.part);
    }
}

void CLightningView::NoteFogStrip(CStdObj& obj, int32_t x, int32_t y, uint8_t part) {
    // Only a house drawn through its fog mask comes over the fog.
    const CStdObjData* d = obj.GetData();
    if (!d || !d->fogTexture || part >= d->strips.size()) return;
    const SpriteFrame& r = d->strips[part];
    const int32_t left = d->StripLeft(part, x);
    // y is the strip's lower edge: at y 300 a strip 120 high covers 180 to 300.
    m_FogStripRects.push_back({left, y - r.height, left + r.width, y});
}

void CLightningView::DrawFiguresOverFogStrips(uint16_t index, uint8_t part) {
    CCreature* head = m_Creatures.GetAt(index);
    if (!head || m_FogStripRects.empty()) return;
    // Where the chain's figures show, as the view picks them.
    Rect figures{};
    // A copy walks the chain, because the unchanged part is needed again for drawing the head.
    uint8_t cursor = part;
    const CCreature* c = head;
    // The limit on the walk ends it even if the chain should run in a circle. Figures without a
    // visible frame add nothing to the rectangle.
    for (int n = 0; c && n < kMaxChainWalk; ++n, c = c->NextInTileChain(cursor)) {
        CreatureFrame f;
        if (!c->GetCurrentFrame(f) || f.source.width <= 0 || f.source.height <= 0) continue;
        int32_t px = 0, py = 0;
        c->GetPosition(px, py);
        const int32_t left = px + f.offsetX - m_ScrollX + GetX(), top = py + f.offsetY - m_ScrollY + GetY();
        const Rect at{left, top, left + f.source.width, top + f.source.height};
        figures = figures.IsEmpty() ? at
                                    : Rect{std::min(figures.left, at.left), std::min(figures.top, at.top),
                                           std::max(figures.right, at.right), std::max(figures.bottom, at.bottom)};
    }
    if (figures.IsEmpty()) return;
    RdxRect previous{};
    rdx_GetClipRect_r(&previous);
    const int mode = rdx_Set2dClippingMode(rdx_Get2dClippingMode() | kRdxClipRect);
    for (const Rect& s : m_FogStripRects) {
        Rect in{std::max(s.left, figures.left), std::max(s.top, figures.top), std::min(s.right, figures.right),
                std::min(s.bottom, figures.bottom)};
        // If a clip rectangle was already in force, the redraw stays inside it; otherwise the
        // stored one has no meaning and is ignored.
        if (mode & kRdxClipRect)
            in = {std::max(in.left, previous.left), std::max(in.top, previous.top), std::min(in.right, previous.right),
                  std::min(in.bottom, previous.bottom)};
        if (in.IsEmpty()) continue;
        rdx_SetClipRect(in.left, in.top, in.right, in.bottom);
        head->Draw(part);
    }
    rdx_SetClipRect_r(&previous);
    rdx_Set2dClippingMode(mode);
}

void CLightningView::DrawFogClouds() {
    const int32_t band = m_MapPixelHeight / kFogBands;
    // A map lower than the number of bands gives a band height of 0, which must not reach the
    // divisions below.
    if (!GetFogCloudCount() || band <= 0) return;
    rdx_SetConstantColor(m_CloudColour);
    // The last band and the last two clouds of each are never shown.
    const int32_t first = std::max(m_ScrollY / band, 0);
    // With bands of 400, a scroll of 900 and a view 600 high, bands 2 and 3 are drawn, provided
    // the cap does not cut them off.
    const int32_t end = std::min((m_ScrollY + GetHeight()) / band + 1, kFogBands - 1);
    for (int32_t b = first; b < end; ++b)
        for (int k = 0; k < kCloudsDrawn; ++k) {
            const size_t i = size_t(b * kCloudsPerBand + k);
            if (m_FogClouds[i] && m_Creatures.GetAt(m_FogCloudSlots[i]) == m_FogClouds[i]) m_FogClouds[i]->Draw(0);
        }
}

void CLightningView::DrawFlagsUnderFog() {
    // The towers' flags show through the fog, faint as its strips.
    const uint32_t strip = FogStripColourShown();
    // The flags take their alpha from the strips and keep their own colour: a strip of 0x6DFFFFFF
    // and a flag colour of 0xFF2040A0 give 0x6D2040A0.
    if (!Alpha(strip) || !Alpha(m_Tint)) return;
    DrawTowerFlags((strip & 0xFF000000) | (m_FlagColour & 0xFFFFFF));
}

} // namespace velmora
