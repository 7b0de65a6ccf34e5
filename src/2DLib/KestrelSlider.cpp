/*
 * Runs a horizontal slider whose state, once the thumb is placed, is the thumb's centre in
 * m_thumbX; GetValue works the integer out from it. A drag goes straight to SetHotspotPos, while
 * clicks beside the thumb and the arrow keys go through SetValue, which turns a value into a
 * position and hands that to SetHotspotPos. That method also picks the direction of the text fade,
 * and Draw moves the fade on through StepFade. Load begins with a Reset, so a range or value set
 * before it is lost.
 */
#include "2DLib/KestrelSlider.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// A file-name value: the quoted part when it holds a quote.
std::string FileValue(const std::string& value) {
    return value.find('"') != std::string::npos ? FirstWord(value) : value;
}

// The alpha of a fading side colour changes by this much per millisecond.
constexpr int kFadePerMs = 2;

// A side colour with another colour's red, green and blue and its own alpha.
uint32_t WithAlphaOf(uint32_t rgb, uint32_t alphaFrom) { return (alphaFrom & 0xFF000000u) | (rgb & 0x00FFFFFFu); }

// Moves the top byte of the colour and leaves the other three alone. The sum is clamped before it
// is shifted back, so 0xF0 plus 32 gives 255 and does not wrap. reachedEnd is also true when the
// alpha was at an end already and the step pushes it further that way.
uint32_t StepAlpha(uint32_t color, int delta, bool& reachedEnd) {
    const int alpha = std::clamp(static_cast<int>(color >> 24) + delta, 0, 255);
    reachedEnd = alpha == 0 || alpha == 255;
    return (static_cast<uint32_t>(alpha) << 24) | (color & 0x00FFFFFFu);
}

} // namespace

CKestrelSlider::CKestrelSlider() : CDrawable("CKestrelSlider") { Reset(); }

CKestrelSlider::~CKestrelSlider() = default;

void CKestrelSlider::Reset() {
    CDrawable::Reset();
    m_leftTrack.Clear();
    m_rightTrack.Clear();
    m_thumb.Reset();
    m_listValue.Clear();
    m_min = 0;
    m_max = 1;
    m_value = 0;
    m_active = {};
    // With m_thumbX at kNotPlaced, GetValue returns m_value and does not compute it from a
    // position.
    m_thumbX = m_thumbY = m_thumbZ = kNotPlaced;
    m_textOffsetX = m_textOffsetY = 0;
    m_textSide = kTextNone;
    m_textType = kTypeNone;
    m_font = 0;
    m_draggingThumb = false;
    m_fade = 0;
    m_textColor = 0xFF000000;
    m_focusColor = 0xFFFFFFFF;
    m_leftColor = m_rightColor = 0xFF000000;
}

bool CKestrelSlider::Load(std::string file, int section) {
    Reset();
    // Every negative section reads "Slider0".
    if (section < 0) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "Slider%d", section);
    CScriptCache& ini = g_ScriptCache;

    const int left = ini.GetInt(name, "LeftBG", 0, file);
    const std::string leftFile = FileValue(ini.GetString(name, "LFile", kDefaultScriptFile, file));
    const int right = ini.GetInt(name, "RightBG", 0, file);
    const std::string rightFile = FileValue(ini.GetString(name, "RFile", kDefaultScriptFile, file));
    const int hotspot = ini.GetInt(name, "Hotspot", 0, file);
    const std::string hotspotFile = FileValue(ini.GetString(name, "HotspotFile", kDefaultScriptFile, file));
    const bool leftLoaded = m_leftTrack.Load(leftFile, left);
    const bool rightLoaded = m_rightTrack.Load(rightFile, right);
    m_thumb.Load(hotspotFile, hotspot);
    // The thumb's ID is the address of a member, which stays valid because the slider cannot be
    // copied.
    m_thumb.SetID(reinterpret_cast<ID>(&m_listValue));

    // Keywords match trimmed, in any case, in quotes or not.
    const std::string side = LowerTrimmed(FirstWord(ini.GetString(name, "Text", "none", file)));
    m_textSide = side == "left" ? kTextLeft : side == "right" ? kTextRight : kTextNone;
    // The side that holds the text starts opaque and the other fully transparent, so a later fade
    // moves the text across. With no text side both start at alpha 0.
    m_leftColor = m_textSide == kTextLeft ? 0xFF000000 : 0;
    m_rightColor = m_textSide == kTextRight ? 0xFF000000 : 0;
    const std::string type = LowerTrimmed(FirstWord(ini.GetString(name, "TextType", "none", file)));
    m_textType = type == "normal"    ? kTypeNormal
                 : type == "percent" ? kTypePercent
                 : type == "string"  ? kTypeString
                                     : kTypeNone;
    // A font number from a script names one of the six fonts.
    m_font = std::clamp(ini.GetInt(name, "FontID", 0, file), 0, kFontCount - 1);
    // The defaults stand for any number sscanf cannot read. "%i" also takes hexadecimal with 0x
    // and octal with a leading 0, so a script's "010" means 8.
    int ox = 0, oy = 0;
    std::sscanf(ini.GetString(name, "TextOffs", "0 0", file).c_str(), "%i %i", &ox, &oy);
    m_textOffsetX = ox;
    m_textOffsetY = oy;
    m_textColor = static_cast<uint32_t>(ini.GetInt(name, "TextCL", static_cast<int>(0xFFAAAAAAu), file));
    m_focusColor = static_cast<uint32_t>(ini.GetInt(name, "TextHL", static_cast<int>(0xFFFFFFFFu), file));

    int width = 0, height = 0;
    std::sscanf(ini.GetString(name, "Size", "0 0", file).c_str(), "%i %i", &width, &height);
    SetSize3({width, height, 0});
    int x = 1, y = 1;
    std::sscanf(ini.GetString(name, "Pos", "0 0", file).c_str(), "%i %i", &x, &y);
    SetOffset3({x, y, 0});
    Rect area{};
    std::sscanf(ini.GetString(name, "ActiveArea", "0 0 0 0", file).c_str(), "%i %i %i %i", &area.left, &area.top,
                &area.right, &area.bottom);
    m_active = area;

    SetVisible(leftLoaded && rightLoaded && m_thumb.IsVisible());
    SetTag(section);
    return true;
}

// Takes the ends in either order. A placed thumb stays where it is, so GetValue may give another
// number afterwards: a thumb in the middle of 0..10 reads 5, and 50 once the range is 0..100.
void CKestrelSlider::SetRange(int a, int b) {
    m_min = std::min(a, b);
    m_max = std::max(a, b);
}

void CKestrelSlider::GetRange(int& low, int& high) const {
    low = std::min(m_min, m_max);
    high = std::max(m_min, m_max);
}

void CKestrelSlider::SetHotspotPos(float x) {
    const int w = GetWidth();
    const int half = m_thumb.GetWidth() / 2;
    // std::clamp needs its low bound not above its high one. A track of 10 with a thumb of 20
    // would give 10 and 0; the max makes both 10.
    x = std::clamp(x, static_cast<float>(half), static_cast<float>(std::max(half, w - half)));
    m_thumbX = x;
    const int span = w - 2 * half;
    // An empty range or a track no wider than the thumb has one value: the
    // start.
    int value = m_min;
    if (span > 0 && m_max != m_min)
        value = m_min + static_cast<int>((x - static_cast<float>(half)) / static_cast<float>(span) *
                                         static_cast<float>(m_max - m_min));
    if (value != m_value) {
        m_value = value;
        Invalidate();
    }
    // The left edge of the active area is the mark. Right of it the left text fades in and the
    // right one out, left of it the reverse, and exactly on it the fade under way is kept.
    const float mark = static_cast<float>(m_active.left);
    if (x > mark) m_fade = 1;
    else if (x < mark) m_fade = 2;
}

// The inverse of the mapping in SetHotspotPos. With a width of 100, a thumb of 20 and a range of
// 0..10, value 3 lands at 10 + 80 * 3 / 10 = 34. The min and max in the clamp allow for SetMin and
// SetMax having left the ends reversed, and equal ends put the thumb at the start.
void CKestrelSlider::SetValue(int value) {
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    const int half = m_thumb.GetWidth() / 2;
    const int span = GetWidth() - 2 * half;
    float x = static_cast<float>(half);
    if (m_max != m_min)
        x += static_cast<float>(span) * static_cast<float>(value - m_min) / static_cast<float>(m_max - m_min);
    SetHotspotPos(x);
}

// Reads the position, not m_value, once the thumb is placed. In a slider 100 wide with a thumb of
// 20 and a range of 0..10, x = 57 gives 47 * 10 / 80 = 5.875, which reads as 6. The early return
// for an empty track or range avoids a division by zero.
int CKestrelSlider::GetValue() const {
    if (m_thumbX == kNotPlaced) return m_value;
    const int tw = m_thumb.GetWidth();
    const int track = GetWidth() - tw;
    if (track <= 0 || m_max == m_min) return m_min;
    const float exact = static_cast<float>(m_min) + (m_thumbX - static_cast<float>(tw / 2)) *
                                                        static_cast<float>(m_max - m_min) / static_cast<float>(track);
    // An odd thumb width leaves the track a pixel short of the thumb's run:
    // the value read back never leaves the range.
    return std::clamp(static_cast<int>(exact + 0.5f), std::min(m_min, m_max), std::max(m_min, m_max));
}

// Before the first placement m_value is still the 0 that Reset gave it, so the thumb stands at the
// left end.
int CKestrelSlider::GetThumbCentre() const {
    const int half = m_thumb.GetWidth() / 2;
    if (m_thumbX != kNotPlaced) return static_cast<int>(m_thumbX);
    if (m_max == m_min) return half;
    return half + (GetWidth() - 2 * half) * (m_value / (m_max - m_min));
}

// Hit testing and drawing both take the corner from here, so the thumb is hit where it is seen. A
// thumb taller than the slider gets a negative y: heights of 20 and 30 give -5.
Point3 CKestrelSlider::ThumbCorner() const {
    return {GetThumbCentre() - m_thumb.GetWidth() / 2, (GetHeight() - m_thumb.GetHeight()) / 2, 0};
}

void CKestrelSlider::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    Point3 pos;
    GetPos3(pos);
    const Point3 corner = ThumbCorner();
    // The thumb is tested and addressed in its own coordinates, so both the slider's offset and
    // the thumb's corner come off the point.
    const Point3 inThumb{point.x - pos.x - corner.x, point.y - pos.y - corner.y, point.z};
    const bool onThumb = m_thumb.HitTest(inThumb.x, inThumb.y);
    if (IsMouseOver()) {
        if (onThumb) m_thumb.OnMouseEnter(0);
        else m_thumb.OnMouseLeave(false);
    }
    m_thumb.HandleMouseEvent(inThumb, event);

    // A left release beside the thumb moves the value one step towards the pointer: with the value
    // at 5 and the thumb at x = 50, a release at x = 80 gives 6. SetValue stops the step at the
    // ends of the range.
    if (event == kMouseLeftUp && !onThumb) {
        const float x = static_cast<float>(point.x - pos.x);
        SetValue(GetValue() + (x < m_thumbX ? -1 : 1));
        // Once a drag has begun, further left-down events move the thumb even when the pointer is
        // no longer on it. Any other event ends the drag.
        m_draggingThumb = false;
    } else if (event == kMouseLeftDown && (onThumb || m_draggingThumb)) {
        m_draggingThumb = true;
        SetHotspotPos(static_cast<float>(point.x - pos.x));
    } else {
        m_draggingThumb = false;
    }
}

int CKestrelSlider::OnKeyDown(int key, int repeat, int flags) {
    const int result = CDrawable::OnKeyDown(key, repeat, flags);
    // Reports whether the key was pressed and clears that bit, so one press is not acted on twice.
    // The other bits of the key's state are kept.
    auto consume = [](int vk) {
        uint8_t& state = g_KeyState[vk];
        const bool pressed = (state & kKeyPressed) != 0;
        state = static_cast<uint8_t>(state & ~kKeyPressed);
        return pressed;
    };
    // Left is looked at first and ends the chain, so if both arrows are pressed the right one
    // keeps its bit for a later call. With neither pressed, the value is set to itself, which
    // places an unplaced thumb and moves a dragged one onto the exact spot of its value.
    if (consume(kVkLeft)) SetValue(GetValue() - 1);
    else if (consume(kVkRight)) SetValue(GetValue() + 1);
    else SetValue(GetValue());
    return result;
}

bool CKestrelSlider::OnMouseLeave(bool keepHover) {
    const bool result = CDrawable::OnMouseLeave(keepHover);
    // The thumb has a hover state of its own, which HandleMouseEvent sets, so leaving the slider
    // has to be passed on to it.
    m_thumb.OnMouseLeave(keepHover);
    return result;
}

// An empty result means there is nothing to write, and Draw then leaves out the text.
std::string CKestrelSlider::ValueText() const {
    char text[64] = "";
    switch (m_textType) {
    case kTypeNormal: std::snprintf(text, sizeof text, "%d", GetValue()); break;
    case kTypePercent: {
        int low = 0, high = 0;
        GetRange(low, high);
        // Equal ends would divide by zero, so the text stays empty. In a range of 0..200 the value
        // 50 is written as " 25 %", padded to three places.
        if (low != high)
            std::snprintf(text, sizeof text, "%3.0f %%",
                          static_cast<double>(GetValue()) * 100.0 / static_cast<double>(high - low));
        break;
    }
    case kTypeString: {
        // The owner gives an array of list values that covers the range.
        const auto* values = reinterpret_cast<const CListValue*>(GetID());
        // The value itself is the index, not its distance from the low end: a range of 2..5 reads
        // entries 2 to 5, so the array must reach the high end. A null ID or a negative value
        // gives no text.
        const int index = GetValue();
        if (values && index >= 0) return values[index].GetText();
        break;
    }
    default: break;
    }
    return text;
}

// A frame of 16 ms changes the alpha by 32, so a full fade takes about 128 ms. The frame time is
// capped at 255 ms before it is used, so a long pause cannot give a huge step. With a text side
// set, the two alphas start at 255 and 0 and move by equal amounts in opposite directions, so they
// reach their ends together.
void CKestrelSlider::StepFade() {
    if (m_fade == 0) return;
    const int delta = static_cast<int>(std::min<uint32_t>(g_FrameClock.frameDelta, 255)) * kFadePerMs;
    bool leftEnd = false, rightEnd = false;
    m_leftColor = StepAlpha(m_leftColor, m_fade == 1 ? delta : -delta, leftEnd);
    m_rightColor = StepAlpha(m_rightColor, m_fade == 1 ? -delta : delta, rightEnd);
    if (leftEnd || rightEnd) m_fade = 0;
}

void CKestrelSlider::Draw(RenderTarget frame, Point3 origin) {
    if (GetTag() == -1 || !IsVisible()) return;
    CDrawable::Draw(frame, origin);
    Point3 pos;
    GetPos3(pos);
    const Point3 at = origin + pos;
    const int w = GetWidth(), h = GetHeight();
    const int previousDest = rdx_SetRenderDest(frame);
    const int previousBlend = rdx_SetBlendMode(1);
    const uint32_t color = HasKeyFocus() ? m_focusColor : m_textColor;
    // The colour follows the focus on each draw, while the alpha is the fade's progress and must
    // survive from frame to frame.
    m_leftColor = WithAlphaOf(color, m_leftColor);
    m_rightColor = WithAlphaOf(color, m_rightColor);
    const uint32_t previousColor = rdx_SetConstantColor(color);
    const int previousMode = rdx_Get2dClippingMode();
    RdxRect previousClip{};
    rdx_GetClipRect_r(&previousClip);
    // Inside the rectangle in force, if one was.
    const RdxRect bounds = (previousMode & kRdxClipRect) ? previousClip : RdxRect{at.x, at.y, at.x + w, at.y + h};
    rdx_Set2dClippingMode(previousMode | kRdxClipRect);
    // Sets the clip to the slider's full height between two x positions, cut down to the bounds so
    // that nothing is drawn outside the caller's rectangle.
    auto clipTo = [&](int left, int right) {
        rdx_SetClipRect(std::max(left, bounds.left), std::max(at.y, bounds.top), std::min(right, bounds.right),
                        std::min(at.y + h, bounds.bottom));
    };

    // The two pictures stand still and the thumb's centre decides where one is cut off and the
    // other begins. The right picture is aligned to the right edge, so in a slider 100 wide a
    // picture of 80 starts at x = 20.
    const int thumbX = at.x + GetThumbCentre();
    clipTo(at.x, thumbX);
    m_leftTrack.Draw(frame, at);
    Point3 rightSize;
    m_rightTrack.GetSize3(rightSize);
    clipTo(thumbX, at.x + w);
    m_rightTrack.Draw(frame, {at.x + w - rightSize.x, at.y, at.z});

    const std::string text = ValueText();
    // The fade runs on drawn frames and goes on even when there is no text to write; a hidden
    // slider keeps it where it was.
    StepFade();
    if (m_textSide != kTextNone && !text.empty()) {
        clipTo(at.x, at.x + w);
        CRDXFont& font = GetFont(m_font);
        const int y = at.y + h / 2 - font.GetHeight() / 2 + m_textOffsetY;
        // During a fade both sides are drawn, each with its own alpha. The x offset counts inwards
        // from either edge, so a positive one moves both texts towards the middle.
        if (m_leftColor >> 24) {
            rdx_SetConstantColor(m_leftColor);
            font.DrawText(frame, at.x + m_textOffsetX, y, text, 1);
        }
        if (m_rightColor >> 24) {
            rdx_SetConstantColor(m_rightColor);
            font.DrawText(frame, at.x + w - m_textOffsetX, y, text, 2);
        }
    }
    // The caller's clip comes back before the thumb is drawn, so a thumb taller than the slider is
    // not cut at the slider's edges.
    rdx_SetClipRect(previousClip.left, previousClip.top, previousClip.right, previousClip.bottom);
    rdx_Set2dClippingMode(previousMode);
    const Point3 corner = ThumbCorner();
    m_thumb.Draw(frame, {at.x + corner.x, at.y + corner.y, at.z});

    rdx_SetConstantColor(previousColor);
    rdx_SetBlendMode(previousBlend);
    rdx_SetRenderDest(previousDest);
}

} // namespace velmora
