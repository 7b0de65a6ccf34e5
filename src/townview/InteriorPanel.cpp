/*
 * Keeps, steps and draws the picture sets of the building interiors, in a panel hung by chains
 * from the town view. Load reads the sets and their animations from a script; Open places the
 * panel, SelectSet picks a set and shows it, and the calls that start, stop or chain only change
 * the state of an animation in that set. Update then moves the running animations along by the
 * game clock through Step, and Draw paints whatever state it finds, from the background up to the
 * frame. The current set number is shared by nearly all of this and is checked wherever it is used
 * as an index. What changes the picture also marks its area on the screen list.
 */
#include "townview/InteriorPanel.h"

#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "parchments/ParchmentPainter.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <array>
#include <algorithm>
#include <cstdio>

namespace velmora {


namespace {

// The animations step and show from this detail level on.
constexpr int kInteriorAnimationDetail = 2;
// From this level on the animations keep stepping under the cover as well.
constexpr int kInteriorFullDetail = 3;
constexpr uint32_t kInteriorWhite = 0xFFFFFFFF;
// The cover's paper and the frame leave the picture's right and bottom
// border to the frame: the panel's size less these is the picture's.
constexpr int kInteriorCoverWidthCut = 26;
// With the panel's 451 by 537 pixels the cuts leave 425 by 510, the size of the picture area.
constexpr int kInteriorCoverHeightCut = 27;
// The soft edge's first row lies this far above the cover line from the
// panel's top.
constexpr int kInteriorFadeLift = 148;

// Frame `frame` of a texture; false when the texture or that frame is
// missing (nothing is drawn then, from no other frame's place).
bool InteriorPiece(const CPackedTexture* t, int frame, int& handle, FrameRect& r) {
    // Cleared first, so a failed lookup hands back no handle; r may be left untouched then, and
    // callers must test the result before using it.
    handle = 0;
    return t && frame >= 0 && frame < t->GetFrameCount() && t->GetFrame(frame, &handle, r) && handle != 0;
}
bool InteriorPiece(int id, int frame, int& handle, FrameRect& r) {
    return InteriorPiece(g_ResourceTable.FindByID(id), frame, handle, r);
}

// sx and sy count from the frame's own corner inside the texture. Empty or negative sizes draw
// nothing, so callers may pass the result of a clipping sum unchecked.
void BlitInteriorPiece(int handle, const FrameRect& r, int sx, int sy, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    rdx_SetRenderSource(handle);
    rdx_DrawBitmapRect(r.x + sx, r.y + sy, x, y, w, h);
}

} // namespace

// Hidden until SelectSet or StartAnimation shows it.
CInteriorPanel::CInteriorPanel() : CDrawable("CInteriorPanel") {
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
}

CInteriorPanel::~CInteriorPanel() { ReleaseTextures(); }

// The old list has to go before m_file is overwritten, because it is released under the name it
// was loaded by. The result is true even when the texture list fails; m_listLoaded alone remembers
// that. The current set number is kept, so it may lie beyond the new count.
bool CInteriorPanel::Load(std::string file, int) {
    ReleaseTextures();
    m_file = file;
    m_listLoaded = g_ResourceTable.LoadTexList(file, kResourceList);
    CScriptCache& ini = g_ScriptCache;
    const int sets = std::clamp(ini.GetInt("Animation", "Anims", 0, file), 0, 256);
    m_backTexture = ini.GetInt("Animation", "BackTexID", 0, file);
    m_chainTexture = ini.GetInt("Animation", "KetteTexID", 0, file);
    m_frameTexture = ini.GetInt("Rahmen", "RahmenID", 0, file);
    // Replaces every earlier set, which also drops all running state and makes pointers got from
    // Anim invalid.
    m_sets.assign(static_cast<size_t>(sets), Set{});
    char section[32], key[48];
    for (int i = 0; i < sets; ++i) {
        Set& s = m_sets[static_cast<size_t>(i)];
        std::snprintf(section, sizeof section, "Anim%i", i);
        s.background = ini.GetInt(section, "BGID", 0, file);
        const int count = std::clamp(ini.GetInt(section, "Animations", 0, file), 0, 64);
        s.animations.assign(static_cast<size_t>(count), Animation{});
        for (int j = 0; j < count; ++j) {
            Animation& a = s.animations[static_cast<size_t>(j)];
            // The same pattern names sections and keys: animation 2 of set 1 is read from section
            // Anim1 under the keys Anim2, Anim2X, Anim2Time and so on.
            std::snprintf(key, sizeof key, "Anim%i", j);
            const std::string k = key;
            a.texture = ini.GetInt(section, k, 0, file);
            a.x = ini.GetInt(section, k + "X", 0, file);
            a.y = ini.GetInt(section, k + "Y", 0, file);
            a.cycleMs = std::max(ini.GetInt(section, k + "Time", 0, file), 0);
            a.frames = std::max(ini.GetInt(section, k + "Frames", 0, file), 0);
            a.width = std::max(ini.GetInt(section, k + "SizeX", 0, file), 0);
            a.height = std::max(ini.GetInt(section, k + "SizeY", 0, file), 0);
            // Each frame lasts the cycle over the frames: under a
            // millisecond it cannot be timed.
            a.refused = a.frames <= 0 || a.cycleMs < a.frames;
        }
    }
    return true;
}

// The flag makes a second call harmless, as when the destructor follows an explicit release.
void CInteriorPanel::ReleaseTextures() {
    if (m_listLoaded) g_ResourceTable.ReleaseTexList(m_file, kResourceList);
    m_listLoaded = false;
}

// Null when the current set or the index is out of range; the public calls rely on this to ignore
// bad numbers.
CInteriorPanel::Animation* CInteriorPanel::Anim(int animation) {
    if (m_set < 0 || m_set >= GetSetCount()) return nullptr;
    auto& list = m_sets[static_cast<size_t>(m_set)].animations;
    return animation >= 0 && animation < static_cast<int>(list.size()) ? &list[static_cast<size_t>(animation)] : nullptr;
}

const CInteriorPanel::Animation* CInteriorPanel::Anim(int animation) const {
    return const_cast<CInteriorPanel*>(this)->Anim(animation);
}

Rect CInteriorPanel::PictureRect() const {
    return Rect{GetX() + kInset, GetY() + kInset, GetX() + kInset + kPictureWidth, GetY() + kInset + kPictureHeight};
}

// The area uses the size from the script, while Draw blits at the size of the texture's frame. The
// script's size must cover that frame for all of it to be repainted.
void CInteriorPanel::InvalidateAnimation(const Animation& a) {
    const Rect p = PictureRect();
    g_ScreenList.InvalidateRect(Rect{p.left + a.x, p.top + a.y, p.left + a.x + a.width, p.top + a.y + a.height});
}

void CInteriorPanel::InvalidateAll() { g_ScreenList.InvalidateRect(ScreenArea()); }

// Without a town view this is the panel's own top, which leaves the chains no length.
int CInteriorPanel::ViewTop() const { return FindWindow<CLightningView>() ? FindWindow<CLightningView>()->GetY() : GetY(); }

int CInteriorPanel::ChainWidth() const {
    int handle = 0;
    FrameRect r;
    return InteriorPiece(m_chainTexture, 0, handle, r) ? r.width : 0;
}

// The smaller of the two tops keeps the strip from turning upside down when the view starts below
// the panel; it is then empty.
Rect CInteriorPanel::ChainStrip(int left) const {
    return Rect{left, std::min(ViewTop(), GetY()), left + ChainWidth(), GetY()};
}

Rect CInteriorPanel::LeftChainStrip() const { return ChainStrip(GetX() + ChainWidth()); }

// Both chains stand one chain width in from the panel's sides. With a chain 20 wide they cover
// columns 20 to 40 and 411 to 431 of the 451. DrawChains works out the same columns itself, so
// change them together.
Rect CInteriorPanel::RightChainStrip() const { return ChainStrip(GetX() + GetWidth() - 2 * ChainWidth()); }

void CInteriorPanel::InvalidateChains() {
    for (const Rect& r : {LeftChainStrip(), RightChainStrip()})
        if (!r.IsEmpty()) g_ScreenList.InvalidateRect(r);
}

int CInteriorPanel::Details() const { return m_details >= 0 ? m_details : g_GameOptions.details; }

// The inset is taken off so that the picture, not the panel, is centred. A view at 0, 0 of 825 by
// 710 gives (825 - 425) / 2 - 12 = 188 and (710 - 510) / 2 - 12 = 88, which puts the picture at
// 200, 100.
Point3 CInteriorPanel::PlaceFor(const Rect& view) {
    return Point3{(view.Width() - kPictureWidth) / 2 + view.left - kInset,
                  (view.Height() - kPictureHeight) / 2 + view.top - kInset, 0};
}

void CInteriorPanel::Open() {
    // With no town view the panel stays where it was.
    if (FindWindow<CLightningView>()) {
        const CLightningView& v = *FindWindow<CLightningView>();
        const Point3 p = PlaceFor(v.ScreenArea());
        SetPos(p.x, p.y, p.z);
    }
    m_uncovered = 1;
    m_hole = Rect{};
    m_coverOffset = 0;
    // Comes after the move, since the strips are measured from the panel's present place.
    InvalidateChains();
}

// Running animations keep their state; a caller that wants them ended must call StopAllAnimations.
void CInteriorPanel::Close() {
    SetVisible(false);
    InvalidateAll();
    InvalidateChains();
}

// The number is stored unchecked. One out of range shows the cover, chains and frame without a
// picture. The cover offset stays as it was.
void CInteriorPanel::SelectSet(int set) {
    m_set = set;
    m_uncovered = 1;
    SetVisible(true);
    InvalidateAll();
}

// A running animation is left alone, so repeated calls do not restart it. A new start also drops
// any earlier chain or stop request, so those must be set afterwards.
void CInteriorPanel::StartAnimation(int animation, bool pingPong) {
    Animation* a = Anim(animation);
    if (!a || a->running || a->refused) return;
    a->frame = 0;
    a->start = GetGameClock();
    a->running = true;
    a->stopAfterCycle = false;
    a->chained = -1;
    a->pingPong = pingPong;
    a->forward = true;
    SetVisible(true);
    InvalidateAnimation(*a);
}

// Only leaves a request; Step carries it out at the end of a cycle.
void CInteriorPanel::StopAfterLoop(int animation) {
    if (Animation* a = Anim(animation)) {
        a->stopAfterCycle = true;
        InvalidateAnimation(*a);
    }
}

// The frame number stays readable, but Draw skips the animation from now on, and the repaint
// brings back the picture beneath it.
void CInteriorPanel::StopAnimation(int animation) {
    Animation* a = Anim(animation);
    if (!a || !a->running) return;
    a->running = false;
    a->chained = -1;
    a->stopAfterCycle = false;
    a->pingPong = false;
    InvalidateAnimation(*a);
}

void CInteriorPanel::StopAllAnimations() {
    if (m_set < 0 || m_set >= GetSetCount()) return;
    const int count = static_cast<int>(m_sets[static_cast<size_t>(m_set)].animations.size());
    for (int a = 0; a < count; ++a) StopAnimation(a);
}

// Both are set to run forward, so the first reaches its end by counting up and the next begins at
// its first frame. A negative number removes the chain; one beyond the set merely ends the first
// animation when its cycle is over.
void CInteriorPanel::ChainAnimation(int animation, int next) {
    Animation* a = Anim(animation);
    Animation* b = Anim(next);
    if (!a) return;
    a->chained = next;
    a->forward = true;
    if (b) b->forward = true;
}

bool CInteriorPanel::IsAnimationRunning(int animation) const {
    const Animation* a = Anim(animation);
    return a && a->running;
}

int CInteriorPanel::GetAnimationFrame(int animation) const {
    const Animation* a = Anim(animation);
    return a ? a->frame : -1;
}

bool CInteriorPanel::IsAnimationForward(int animation) const {
    const Animation* a = Anim(animation);
    return a && a->forward;
}

void CInteriorPanel::ShowCover() {
    m_uncovered = 0;
    InvalidateAll();
}

// An unchanged value costs no repaint, so this may be called every frame. Values beyond the
// picture's height are accepted here and limited in DrawCover.
void CInteriorPanel::SetCoverOffset(uint16_t rows) {
    if (rows == m_coverOffset) return;
    m_coverOffset = rows;
    InvalidateAll();
}

void CInteriorPanel::Step(Animation& a, uint32_t now) {
    // Refused at load; kept here too so that nothing divides by zero.
    const int32_t step = a.frames > 0 ? a.cycleMs / a.frames : 0;
    if (a.refused || step <= 0) return;
    const int32_t before = a.frame;
    // The unsigned difference stays right when the clock wraps past its top, and the cap keeps the
    // signed value from going negative.
    const int32_t e = static_cast<int32_t>(std::min<uint32_t>(now - a.start, 0x7FFFFFFF));
    // With 1000 ms and 8 frames a step is 125 ms. After 300 ms, 300 / 125 gives frame 2 forward,
    // or 8 - 2 - 1 = 5 backward.
    a.frame = a.forward ? e / step : a.frames - e / step - 1;
    if (a.frame >= a.frames || (a.pingPong && a.frame < 0)) {
        // The new pass starts now rather than at the exact end of the last one, so after a long
        // gap no missed cycles are made up.
        a.start = now;
        a.frame = 0;
        if (a.chained >= 0) {
            const int next = a.chained;
            if (Animation* b = Anim(next); b && !b->refused) {
                // A chain or stop request already set on the next animation stays in force, so a
                // first can lead to a second and that to a third.
                b->frame = 0;
                b->start = now;
                b->running = true;
            }
            // Cleared after the next one is started, so an animation chained to itself stops.
            a.running = false;
            a.chained = -1;
            a.stopAfterCycle = false;
            a.pingPong = false;
            InvalidateAnimation(a);
            return;
        }
        // Running back and forth, a stop request waits for the end of the backward pass.
        if (a.stopAfterCycle && (!a.pingPong || !a.forward)) {
            a.running = false;
            a.stopAfterCycle = false;
            a.pingPong = false;
            InvalidateAnimation(a);
            return;
        }
        if (a.pingPong) {
            a.forward = !a.forward;
            a.frame = a.frames - 1;
        }
    }
    if (a.frame < 0) a.frame = 0;
    if (a.frame != before) InvalidateAnimation(a);
}

void CInteriorPanel::Update() {
    CDrawable::Update();
    if (m_set < 0 || m_set >= GetSetCount()) return;
    const int details = Details();
    // At level 2 a cover or a cover offset holds the animations still. Their start times are not
    // moved, so the first step afterwards counts the whole pause as elapsed time.
    if (!(details >= kInteriorFullDetail || (details == kInteriorAnimationDetail && m_coverOffset == 0 && m_uncovered == 1))) return;
    // One reading serves the whole pass: an animation chained to one earlier in the list is
    // stepped at once, with no time elapsed.
    const uint32_t now = GetGameClock();
    for (Animation& a : m_sets[static_cast<size_t>(m_set)].animations)
        if (a.running) Step(a, now);
}

void CInteriorPanel::DrawCover(int px, int py) const {
    const int s = std::min<int>(m_coverOffset, kPictureHeight);
    int handle = 0;
    FrameRect r;
    if (!InteriorPiece(m_backTexture, 0, handle, r)) return;
    const int w = GetWidth() - kInteriorCoverWidthCut;
    if (s != 0) {
        // The soft edge: the paper's rows above the cover line fade in.
        const int panelTop = py - kInset;
        for (int k = 0; k < kCoverFade; ++k) {
            // The paper row that belongs at this height, so the soft edge joins the paper below
            // without a shift. With the line at 200, the last k of 159 takes row 199 and lands at
            // panelTop + 211, which is py + 199. With the line at 100, the first 60 values of k
            // fall above the picture and are skipped.
            const int row = k + s - kCoverFade;
            const int at = panelTop + s + k - kInteriorFadeLift;
            if (at <= panelTop || row < 0) continue;
            // The opacity rises from 0 to 159 and so meets the cover's 0xA0, which is 160, without
            // a visible step.
            rdx_SetConstantColor(static_cast<uint32_t>(k) << 24 | 0xFFFFFFu);
            BlitInteriorPiece(handle, r, 0, row, px, at, std::min(w, r.width), row < r.height ? 1 : 0);
        }
    }
    if (m_uncovered == 0) {
        rdx_SetConstantColor(kCoverAlpha << 24 | 0xFFFFFFu);
        // With the line at 200, at most 537 - 200 - 27 = 310 rows are covered, fewer if the paper
        // is shorter.
        BlitInteriorPiece(handle, r, 0, s, px, py + s, std::min(w, r.width),
                          std::min(GetHeight() - s - kInteriorCoverHeightCut, r.height - s));
    }
    // The chains and the frame are drawn next in whatever colour is set, so the fading one must
    // not remain.
    rdx_SetConstantColor(kInteriorWhite);
}

void CInteriorPanel::DrawChains(int x, int y) const {
    int handle = 0;
    FrameRect r;
    // A link without height would never move the loop below upward, and it would not end.
    if (!InteriorPiece(m_chainTexture, 0, handle, r) || r.height <= 0) return;
    const int top = ViewTop();
    for (const int cx : {x + r.width, x + GetWidth() - 2 * r.width}) {
        // Upward from the panel; the topmost link is cut at the view's edge.
        for (int bottom = y; bottom > top; bottom -= r.height) {
            // From a panel at 100 with the view's top at 0 and links 40 high, the links start at
            // 60, 20 and 0, the last one 20 rows high.
            const int from = std::max(bottom - r.height, top);
            BlitInteriorPiece(handle, r, 0, 0, cx, from, r.width, bottom - from);
        }
    }
}

void CInteriorPanel::DrawFrame(int x, int y) const {
    std::array<FrameRect, kFramePieces> r{};
    std::array<int, kFramePieces> handle{};
    std::array<bool, kFramePieces> have{};
    for (size_t i = 0; i < kFramePieces; ++i) have[i] = InteriorPiece(m_frameTexture, int(i), handle[i], r[i]);
    const int w = GetWidth(), h = GetHeight();
    auto piece = [&](size_t i, int dx, int dy) {
        if (have[i]) BlitInteriorPiece(handle[i], r[i], 0, 0, dx, dy, r[i].width, r[i].height);
    };
    piece(0, x, y);
    piece(1, x + w - r[1].width, y);
    piece(2, x + w - r[2].width, y + h - r[2].height);
    piece(3, x, y + h - r[3].height);
    // The counts are fixed: 17 pieces span the 425 columns when each is 25 wide, and 34 span the
    // 510 rows when each is 15 high. Other piece sizes would leave gaps or run over.
    for (int i = 0; i < kFrameAcross; ++i) {
        piece(4, x + kInset + i * r[4].width, y);
        piece(5, x + kInset + i * r[5].width, y + h - r[5].height);
    }
    for (int i = 0; i < kFrameDown; ++i) {
        piece(7, x, y + kInset + i * r[7].height);
        piece(6, x + w - r[6].width, y + kInset + i * r[6].height);
    }
}

void CInteriorPanel::DrawFramedPicture(const CPackedTexture* picture, const Rect& hole, int x, int y) {
    int handle = 0;
    FrameRect r;
    if (!InteriorPiece(picture, 0, handle, r)) return;
    const uint32_t oldColour = rdx_GetConstantColor();
    rdx_SetConstantColor(kInteriorWhite);
    if (hole.IsEmpty()) {
        BlitInteriorPiece(handle, r, 0, 0, x, y, r.width, r.height);
    } else {
        // The hole is kept inside the picture.
        const int left = std::clamp(hole.left, 0, r.width), right = std::clamp(hole.right, left, r.width);
        // Each far edge is limited by its near one, so no strip gets a negative size. In a picture
        // of 425 by 510, a hole of 100, 50, 200, 150 leaves strips of 425 by 50 above, 425 by 360
        // below, 100 by 100 to the left and 225 by 100 to the right.
        const int top = std::clamp(hole.top, 0, r.height), bottom = std::clamp(hole.bottom, top, r.height);
        BlitInteriorPiece(handle, r, 0, 0, x, y, r.width, top);
        BlitInteriorPiece(handle, r, 0, bottom, x, y + bottom, r.width, r.height - bottom);
        BlitInteriorPiece(handle, r, 0, top, x, y + top, left, bottom - top);
        BlitInteriorPiece(handle, r, right, top, x + right, y + top, r.width - right, bottom - top);
    }
    rdx_SetConstantColor(oldColour);
}

void CInteriorPanel::Draw(RenderTarget frame, Point3) {
    // Placed by the town view's rectangle, in the screen's pixels as the
    // view draws itself, whatever origin its screen hands down.
    if (!IsVisible()) return;
    const int x = GetX(), y = GetY();
    const int w = GetWidth(), h = GetHeight();
    // The chains hang from the view's top edge: that strip counts too.
    if (!ParchmentPainter().IsInClip(Rect{x, std::min(ViewTop(), y), x + w, y + h})) return;
    // Without a target the drawing goes to the current one, and nothing is put back at the end.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_SetConstantColor(kInteriorWhite);
    const int blend = rdx_SetBlendMode(kRdxBlendNormal);
    const int px = x + kInset, py = y + kInset;
    const bool hasSet = m_set >= 0 && m_set < GetSetCount();
    if (m_showPicture && hasSet)
        DrawFramedPicture(g_ResourceTable.FindByID(m_sets[static_cast<size_t>(m_set)].background), m_hole, px, py);
    if (hasSet && Details() >= kInteriorAnimationDetail) {
        for (const Animation& a : m_sets[static_cast<size_t>(m_set)].animations) {
            int handle = 0;
            FrameRect r;
            if (a.running && !a.refused && InteriorPiece(a.texture, std::max(a.frame, 0), handle, r))
                BlitInteriorPiece(handle, r, 0, 0, px + a.x, py + a.y, r.width, r.height);
        }
    }
    // Drawn after the animations, so the paper washes over them too; the frame comes last and
    // overlaps the picture's edges.
    DrawCover(px, py);
    DrawChains(x, y);
    DrawFrame(x, y);
    rdx_SetBlendMode(blend);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
