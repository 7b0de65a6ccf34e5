#include "townview/InteriorPanel.h"

#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentPainter.h"
#include "townview/LightningView.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

CInteriorPanel* g_InteriorPanel = nullptr;

namespace {

// The paper of the cover and the carved frame round the picture.
constexpr uint32_t kInteriorCoverPaper = 0x00E6CFA0;
constexpr uint32_t kInteriorFrameDark = 0xFF3A2412;
constexpr uint32_t kInteriorFrameLight = 0xFF8A5A30;
// The animations step and show from this detail level on.
constexpr int kInteriorAnimationDetail = 2;
constexpr int kInteriorFullDetail = 3;

bool DrawInteriorFrame(int id, int frame, int x, int y) {
    const CPackedTexture* t = g_ResourceTable.FindByID(id);
    FrameRect r;
    if (!t || !t->GetFrame(frame, nullptr, r)) return false;
    ParchmentPainter().Picture(t->GetTexture(), r.x, r.y, x, y, r.width, r.height, kOpaqueWhite);
    return true;
}

void FillInterior(int x, int y, int w, int h, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    rdx_SetConstantColor(colour);
    rdx_FillSolidRect(x, y, w, h);
}

} // namespace

CInteriorPanel::CInteriorPanel() : CDrawable("CInteriorPanel") {
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
}

CInteriorPanel::~CInteriorPanel() { ReleaseTextures(); }

bool CInteriorPanel::Load(std::string file, int) {
    ReleaseTextures();
    m_file = file;
    m_listLoaded = g_ResourceTable.LoadTexList(file, kResourceList);
    CScriptCache& ini = g_ScriptCache;
    const int sets = std::clamp(ini.GetInt("Animation", "Anims", 0, file), 0, 256);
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
            std::snprintf(key, sizeof key, "Anim%i", j);
            const std::string k = key;
            a.texture = ini.GetInt(section, k, 0, file);
            a.x = ini.GetInt(section, k + "X", 0, file);
            a.y = ini.GetInt(section, k + "Y", 0, file);
            a.cycleMs = std::max(ini.GetInt(section, k + "Time", 0, file), 0);
            a.frames = std::max(ini.GetInt(section, k + "Frames", 0, file), 0);
            a.width = std::max(ini.GetInt(section, k + "SizeX", 0, file), 0);
            a.height = std::max(ini.GetInt(section, k + "SizeY", 0, file), 0);
        }
    }
    return true;
}

void CInteriorPanel::ReleaseTextures() {
    if (m_listLoaded) g_ResourceTable.ReleaseTexList(m_file, kResourceList);
    m_listLoaded = false;
}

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

void CInteriorPanel::InvalidateAnimation(const Animation& a) {
    const Rect p = PictureRect();
    g_ScreenList.InvalidateRect(Rect{p.left + a.x, p.top + a.y, p.left + a.x + a.width, p.top + a.y + a.height});
}

void CInteriorPanel::InvalidateAll() {
    // The chains run up to the view's top edge: the strip above goes too.
    const int top = g_LightningView ? std::min(g_LightningView->GetY(), GetY()) : GetY();
    g_ScreenList.InvalidateRect(Rect{GetX(), top, GetX() + GetWidth(), GetY() + GetHeight()});
}

Point3 CInteriorPanel::PlaceFor(const Rect& view) {
    return Point3{(view.Width() - kPictureWidth) / 2 + view.left - kInset,
                  (view.Height() - kPictureHeight) / 2 + view.top - kInset, 0};
}

void CInteriorPanel::Open() {
    if (g_LightningView) {
        const CLightningView& v = *g_LightningView;
        const Point3 p = PlaceFor(Rect{v.GetX(), v.GetY(), v.GetX() + v.GetWidth(), v.GetY() + v.GetHeight()});
        SetPos(p.x, p.y, p.z);
    }
    m_uncovered = 1;
    m_coverOffset = 0;
    InvalidateAll();
}

void CInteriorPanel::Close() {
    SetVisible(false);
    InvalidateAll();
}

void CInteriorPanel::SelectSet(int set) {
    m_set = set;
    m_uncovered = 1;
    SetVisible(true);
    InvalidateAll();
}

void CInteriorPanel::StartAnimation(int animation, bool pingPong) {
    Animation* a = Anim(animation);
    if (!a || a->running) return;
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

void CInteriorPanel::StopAfterLoop(int animation) {
    if (Animation* a = Anim(animation)) {
        a->stopAfterCycle = true;
        InvalidateAnimation(*a);
    }
}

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

void CInteriorPanel::ShowCover() {
    m_uncovered = 0;
    InvalidateAll();
}

void CInteriorPanel::SetCoverOffset(uint16_t rows) {
    if (rows == m_coverOffset) return;
    m_coverOffset = rows;
    InvalidateAll();
}

void CInteriorPanel::Step(Animation& a, uint32_t now) {
    // A cycle shorter than its frames, or without frames, cannot be timed:
    // such an animation stands on its first frame.
    const int32_t step = a.frames > 0 ? a.cycleMs / a.frames : 0;
    if (step <= 0) return;
    const int32_t before = a.frame;
    const int32_t e = static_cast<int32_t>(std::min<uint32_t>(now - a.start, 0x7FFFFFFF));
    a.frame = a.forward ? e / step : a.frames - e / step - 1;
    if (a.frame >= a.frames || (a.pingPong && a.frame < 0)) {
        a.start = now;
        a.frame = 0;
        if (a.chained >= 0) {
            const int next = a.chained;
            if (Animation* b = Anim(next)) {
                b->frame = 0;
                b->start = now;
                b->running = true;
            }
            a.running = false;
            a.chained = -1;
            a.stopAfterCycle = false;
            a.pingPong = false;
            InvalidateAnimation(a);
            return;
        }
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
    const int details = m_details;
    if (!(details >= kInteriorFullDetail || (details == kInteriorAnimationDetail && m_coverOffset == 0 && m_uncovered == 1))) return;
    const uint32_t now = GetGameClock();
    for (Animation& a : m_sets[static_cast<size_t>(m_set)].animations)
        if (a.running) Step(a, now);
}

void CInteriorPanel::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    const int w = GetWidth(), h = GetHeight();
    if (!ParchmentPainter().IsInClip(Rect{x, y, x + w, y + h})) return;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    const int blend = rdx_SetBlendMode(kRdxBlendNormal);
    const int px = x + kInset, py = y + kInset;
    const bool hasSet = m_set >= 0 && m_set < GetSetCount();
    if (m_showPicture && hasSet) DrawInteriorFrame(m_sets[static_cast<size_t>(m_set)].background, 0, px, py);
    if (hasSet && m_details >= kInteriorAnimationDetail)
        for (const Animation& a : m_sets[static_cast<size_t>(m_set)].animations)
            if (a.running) DrawInteriorFrame(a.texture, std::max(a.frame, 0), px + a.x, py + a.y);
    if (m_uncovered == 0) {
        const int s = std::min<int>(m_coverOffset, kPictureHeight);
        // The soft edge: the rows above the cover line fade in.
        for (int k = 0; k < kCoverFade && s > 0; ++k) {
            const int row = s + k - kCoverFade;
            if (row < 0) continue;
            FillInterior(px, py + row, kPictureWidth, 1, (static_cast<uint32_t>(k * kCoverAlpha / kCoverFade) << 24) | kInteriorCoverPaper);
        }
        FillInterior(px, py + s, kPictureWidth, kPictureHeight - s, (kCoverAlpha << 24) | kInteriorCoverPaper);
    }
    // The carved frame.
    FillInterior(x, y, w, kInset, kInteriorFrameDark);
    FillInterior(x, y + h - (h - kInset - kPictureHeight), w, h - kInset - kPictureHeight, kInteriorFrameDark);
    FillInterior(x, y, kInset, h, kInteriorFrameDark);
    FillInterior(x + kInset + kPictureWidth, y, w - kInset - kPictureWidth, h, kInteriorFrameDark);
    FillInterior(x + 3, y + 3, w - 6, 2, kInteriorFrameLight);
    FillInterior(x + 3, y + 3, 2, h - 6, kInteriorFrameLight);
    rdx_SetBlendMode(blend);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
