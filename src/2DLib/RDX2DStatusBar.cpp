/*
 * Shows a value as the uncovered part of a picture or solid bar, or as a marker picture placed
 * along the bar. Load fills size, position, pictures, colours, type and range from one script
 * section, and the setters can change them later. GetFillRect turns value and range into a
 * rectangle, which Draw uses as the clip for the filled types and as the marker's offset for the
 * two middle types.
 */
#include "2DLib/RDX2DStatusBar.h"

#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace velmora {

namespace {
constexpr uint32_t kResetColors[4] = {0xFF000000, 0xFF3F3F3F, 0xFF7E7E7E, 0xFFBDBDBD};
// Load takes the index of the matching name as the type, so the order must follow the Type enum.
constexpr const char* kTypeNames[CRDX2DStatusBar::kTypeCount] = {"Horizontal", "HorizontalLeft", "Vertical",
                                                                 "HorizontalMiddle", "VerticalMiddle"};
} // namespace

CRDX2DStatusBar::CRDX2DStatusBar() : CDrawable("CRDX2DStatusBar") { CRDX2DStatusBar::Reset(); }

// Frees the animations Load made and merely forgets those given to SetAnimation. The empty range
// 0..0 and kVertical set here remain when Load cannot use the values it reads.
void CRDX2DStatusBar::Reset() {
    CDrawable::Reset();
    for (int s = 0; s < 4; ++s) {
        m_owned[s].reset();
        m_animations[s] = nullptr;
        m_colors[s] = kResetColors[s];
    }
    m_min = m_max = m_value = 0;
    m_type = kVertical;
}

bool CRDX2DStatusBar::Load(std::string file, int section) {
    Reset();
    if (file.size() < 5) file = kDefaultScriptFile;
    if (section == -1) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "STATUSBAR%d", section);

    const std::string size = g_ScriptCache.GetString(name, "Size", "1 1", file);
    if (size.empty()) return false;
    int w = 0, h = 0;
    // %i also takes hexadecimal and octal, so 0x10 is 16 and 010 is 8, unlike the decimal %d used
    // for the position.
    if (std::sscanf(size.c_str(), "%i %i", &w, &h) == 2) SetSize3(Point3{w, h, 0});
    int x = 0, y = 0;
    const std::string pos = g_ScriptCache.GetString(name, "Pos", "0 0", file);
    std::sscanf(pos.c_str(), "%d %d", &x, &y); // a number that cannot be read stays 0
    SetOffset3(Point3{x, y, 0});

    for (int s = 0; s < 4; ++s) {
        char key[32];
        std::snprintf(key, sizeof key, "AnimID%d", s);
        const int id = g_ScriptCache.GetInt(name, key, -1, file);
        if (id != -1) {
            auto animation = std::make_unique<C2DAnimation>();
            if (!animation->Load(file, id)) return false;
            // Drawing uses m_animations, while m_owned only keeps the object alive. The raw
            // pointer must be taken before the move, which leaves the local pointer empty.
            m_animations[s] = animation.get();
            m_owned[s] = std::move(animation);
        }
        std::snprintf(key, sizeof key, "Color%d", s);
        m_colors[s] = static_cast<uint32_t>(g_ScriptCache.GetInt(name, key, 2, file));
    }

    // The default is Horizontal, but a name that matches nothing leaves kVertical from Reset. Case
    // is ignored.
    const std::string type = g_ScriptCache.GetString(name, "Type", "Horizontal", file);
    for (int t = 0; t < kTypeCount; ++t)
        if (strcasecmp(type.c_str(), kTypeNames[t]) == 0) m_type = t;
    int min = 0, max = 0;
    const std::string range = g_ScriptCache.GetString(name, "Range", "0 100", file);
    if (std::sscanf(range.c_str(), "%d %d", &min, &max) == 2 && max >= min) {
        m_min = min;
        m_max = max;
        m_value = min;
    }
    LoadSounds(file, name);
    LoadToolTips(file, name);
    return true;
}

// With range 0..100, value 25 and a bar of 200 by 40, across is 50 and down is 10: kHorizontal
// shows x 0 to 50, kHorizontalLeft 150 to 200 and kVertical y 30 to 40. For kHorizontalMiddle a
// marker 10 wide starts at 45, so its middle stands at 50.
Rect CRDX2DStatusBar::GetFillRect() const {
    const int w = GetWidth(), h = GetHeight();
    const int64_t span = std::llabs(static_cast<int64_t>(m_min) - m_max);
    // The value's share (of the value itself, not of its distance from the
    // minimum); an empty range shows nothing, and puts the downward marker
    // at the bottom.
    const double share = span == 0 ? (m_type == kVerticalMiddle ? 1.0 : 0.0) : double(m_value) / double(span);
    const int across = static_cast<int>(share * w);
    const int down = static_cast<int>(share * h);
    // The neutral picture gives the marker's size in every state, so a change of state does not
    // shift the marker.
    C2DAnimation* marker = m_animations[kStateNeutral];
    // Without a marker picture the marker has no size.
    const int markerW = marker ? marker->GetWidth() : 0;
    const int markerH = marker ? marker->GetHeight() : 0;
    switch (m_type) {
        case kHorizontal: return {0, 0, across, h};
        case kHorizontalLeft: return {w - across, 0, w, h};
        case kVertical: return {0, h - down, w, h};
        case kHorizontalMiddle: return {0, 0, across - markerW / 2, h};
        default: return {0, down, w, h - markerH / 2};
    }
}

void CRDX2DStatusBar::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    if (C2DAnimation* animation = GetAnimation(GetState())) animation->HandleMouseEvent(point, event);
}

void CRDX2DStatusBar::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    CDrawable::Draw(frame, origin);
    Point3 pos;
    GetPos3(pos);
    const Point3 at = origin + pos;
    const int w = GetWidth(), h = GetHeight();
    const Rect fill = GetFillRect();
    C2DAnimation* animation = GetAnimation(GetState());

    const int oldDest = rdx_SetRenderDest(frame);
    const uint32_t oldColor = rdx_SetConstantColor(GetColor(GetState()));
    const int oldMode = rdx_Get2dClippingMode();
    RdxRect oldClip{};
    rdx_GetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(oldMode | kRdxClipRect);
    if (m_type == kHorizontalMiddle || m_type == kVerticalMiddle) {
        // The whole bar is the clip, so a marker that sticks out at an end is cut off there.
        // Without a picture these types draw no marker.
        rdx_SetClipRect(at.x, at.y, at.x + w, at.y + h);
        const Point3 marker = m_type == kHorizontalMiddle ? Point3{at.x + fill.Width(), at.y, at.z}
                                                          : Point3{at.x, at.y + fill.Height(), at.z};
        if (animation) animation->Draw(frame, marker);
    } else {
        // The picture or solid fill starts at the bar's corner whatever the value; the clip alone
        // limits it to the filled share, so the picture is uncovered and not stretched.
        rdx_SetClipRect(at.x + fill.left, at.y + fill.top, at.x + fill.right, at.y + fill.bottom);
        if (animation) {
            animation->Draw(frame, at);
        } else {
            const int oldBlend = rdx_SetBlendMode(kRdxBlendNormal);
            rdx_FillSolidRect(at.x, at.y, w, h);
            rdx_SetBlendMode(oldBlend);
        }
    }
    rdx_SetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(oldMode);
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
}

void CRDX2DStatusBar::AddClipRect(Point3 origin) {
    // The fill moves with the value: the whole bar is redrawn every time.
    Invalidate();
    CDrawable::AddClipRect(origin);
}

bool CRDX2DStatusBar::SetRange(int min, int max) {
    if (max < min) return false;
    m_min = min;
    m_max = max;
    if (m_value < min) m_value = min;
    else if (m_value > max) m_value = max;
    Invalidate();
    return true;
}

bool CRDX2DStatusBar::SetValue(int value) {
    if (value < m_min || value > m_max) return false;
    m_value = value;
    Invalidate();
    return true;
}

bool CRDX2DStatusBar::SetColor(int state, uint32_t color) {
    if (state < 0 || state >= 4) return false;
    m_colors[state] = color;
    return true;
}

uint32_t CRDX2DStatusBar::GetColor(int state) const { return m_colors[state >= 0 && state < 4 ? state : 0]; }

bool CRDX2DStatusBar::SetAnimation(int state, C2DAnimation* animation) {
    if (state < 0 || state >= 4) return false;
    // Deletes an animation Load made for this state; the new one stays the caller's and must live
    // as long as it is set here. With null the filled types use the state's colour.
    m_owned[state].reset();
    m_animations[state] = animation;
    return true;
}

C2DAnimation* CRDX2DStatusBar::GetAnimation(int state) const {
    return state >= 0 && state < 4 ? m_animations[state] : nullptr;
}

bool CRDX2DStatusBar::SetType(int type) {
    if (type < 0 || type >= kTypeCount) return false;
    m_type = type;
    Invalidate();
    return true;
}

} // namespace velmora
