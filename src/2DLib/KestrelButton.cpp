/*
 * Loads, draws and runs a push button described by a script section. Load starts from Reset and
 * reads the type before the captions, because SetText depends on it. HandleMouseEvent turns
 * presses and releases into the latch and, when a value is bound, into its flag; WasClicked later
 * reads and clears the latch, so input and polling meet in a few flags and the repeat timer. Draw
 * chooses the picture and the caption colour through GetDisplayState, which shows an enabled
 * button with a checked value as pressed, and places both at the position already moved by the
 * motion.
 */
#include "2DLib/KestrelButton.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>

namespace velmora {

namespace {
// Picture key and file key of each state, in state order.
constexpr const char* kPictureKeys[4][2] = {
    {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
} // namespace

// The qualified call names the Reset that runs here: during construction a virtual call would not
// reach a derived class's override anyway.
CKestrelButton::CKestrelButton() : CDrawable("CKestrelButton") { CKestrelButton::Reset(); }

CKestrelButton::CKestrelButton(const char* className) : CDrawable(className) { CKestrelButton::Reset(); }

CKestrelButton::~CKestrelButton() = default;

// Drops the pictures, the motion and both captions and forgets a click not yet polled. Both delays
// become 0 here; the script defaults of 70 and 380 come in with Load.
void CKestrelButton::Reset() {
    CDrawable::Reset();
    for (auto& p : m_pictures) p.reset();
    m_motion.reset();
    m_texts[0].clear();
    m_texts[1].clear();
    m_toolTipText.clear();
    m_latch = false;
    m_pressPending = false;
    m_armed = false;
    m_colors[0] = m_colors[1] = m_colors[2] = 0xFF000000;
    m_alignment = 3;
    m_font = 0;
    m_type = kNormal;
    m_textOffsetX = m_textOffsetY = 0;
    m_nextFire = 0;
    m_delay = 0;
    m_startDelay = 0;
    m_repeatCount = 0;
}

// A file name shorter than five characters means the default script, and section -1 means section
// 0. The result is true even when the motion fails to load; such a button is left hidden, so a
// caller must ask IsVisible to learn of it.
bool CKestrelButton::Load(std::string file, int section) {
    if (file.size() < 5) file = kDefaultScriptFile;
    if (section == -1) section = 0;
    Reset();
    char name[32];
    std::snprintf(name, sizeof name, "Button%d", section);
    m_motion = std::make_unique<C2DMotion>();

    bool visible = true;
    std::string motionFile = g_ScriptCache.GetString(name, "MFile", kDefaultScriptFile, file);
    if (!motionFile.empty()) {
        int motion = g_ScriptCache.GetInt(name, "Motion", 0, file);
        // Motion -1 asks for no motion and keeps the button visible; for another number, the
        // result of loading decides the visibility.
        if (motion == -1) m_motion->Clear();
        else visible = m_motion->Load(motionFile, motion);
    } else {
        m_motion->Clear();
    }

    if (visible) {
        for (int state = 0; state < 4; ++state) {
            // A missing key yields "0", so the state takes animation 0 unless the script says -1
            // or leaves the value empty.
            std::string picture = g_ScriptCache.GetString(name, kPictureKeys[state][0], "0", file);
            std::string pictureFile = g_ScriptCache.GetString(name, kPictureKeys[state][1], kDefaultScriptFile, file);
            if (picture.empty() || pictureFile.empty()) continue;
            int number = 0;
            // Text that is no number falls back to animation 0 of the default script, whatever
            // file the state's file key named.
            if (std::sscanf(picture.c_str(), "%d", &number) != 1) {
                number = 0;
                pictureFile = kDefaultScriptFile;
            }
            if (number == -1) continue;
            m_pictures[state] = std::make_unique<C2DAnimation>();
            m_pictures[state]->Load(pictureFile, number);
        }
    }

    int width = 1, height = 1;
    // %i also takes hexadecimal, so "0x40 32" gives 64 by 32. A hidden button skips the key and
    // stays 1 by 1.
    if (visible) std::sscanf(g_ScriptCache.GetString(name, "Size", "1 1", file).c_str(), "%i %i", &width, &height);
    SetSize(width, height, 1);
    int x = 0, y = 0;
    std::sscanf(g_ScriptCache.GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});
    // Both delays matter for the permanent type alone: StartDelay is the wait after the first
    // firing, Delay the wait between later ones.
    m_delay = g_ScriptCache.GetInt(name, "Delay", 70, file);
    m_startDelay = g_ScriptCache.GetInt(name, "StartDelay", 380, file);

    std::string align = LowerTrimmed(g_ScriptCache.GetString(name, "Align", "center", file));
    m_alignment = align == "left" ? 1 : align == "right" ? 2 : 3;
    m_font = g_ScriptCache.GetInt(name, "FontID", 0, file);
    m_colors[1] = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextCL", static_cast<int>(kDefaultTextColor), file));
    m_colors[2] = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextHL", static_cast<int>(kDefaultTextColor), file));
    m_colors[0] = static_cast<uint32_t>(g_ScriptCache.GetInt(name, "TextDI", static_cast<int>(kDefaultTextColor), file));
    int ox = 0, oy = 0;
    // One number is enough: "5" gives an offset of 5, 0.
    if (std::sscanf(g_ScriptCache.GetString(name, "TextOffs", "0 0", file).c_str(), "%i %i", &ox, &oy) < 1) ox = oy = 0;
    m_textOffsetX = ox;
    m_textOffsetY = oy;

    std::string type = LowerTrimmed(g_ScriptCache.GetString(name, "Type", "normal", file));
    // Matches part of the value, tested in this order; a value with none of the three words makes
    // a normal button.
    m_type = type.find("normal") != std::string::npos      ? kNormal
             : type.find("check") != std::string::npos     ? kCheck
             : type.find("permanent") != std::string::npos ? kPermanent
                                                           : kNormal;
    std::string text = g_ScriptCache.GetString(name, "Text", "", file);
    // Must follow the type: for a check button SetText also fills the empty check text, which a
    // CheckText entry then replaces.
    SetText(ResolveTextValue(text));
    std::string checkText = g_ScriptCache.GetString(name, "CheckText", "", file);
    if (!checkText.empty()) SetCheckText(ResolveTextValue(checkText));

    if (visible) {
        LoadSounds(file, name);
        LoadToolTips(file, name);
    }
    SetTag(section);
    Enable(true);
    SetVisible(visible);
    return true;
}

void CKestrelButton::SetText(const std::string& text) {
    m_texts[0] = text;
    // The first caption serves a check button in both states until it gets a check text. Later
    // captions leave that copy alone: after "On" and then "Off", the check text is still "On".
    if (m_type == kCheck && m_texts[1].empty()) m_texts[1] = text;
    Invalidate();
}

int CKestrelButton::SetText(int textNumber) {
    std::string text = LoadResString(textNumber);
    if (text.empty()) return 0;
    SetText(text);
    return 1;
}

int CKestrelButton::SetCheckText(int textNumber) {
    std::string text = LoadResString(textNumber);
    if (text.empty()) return 0;
    SetCheckText(text);
    return 1;
}

void CKestrelButton::SetType(int type) {
    if (type < 3) m_type = type;
}

bool CKestrelButton::SetState(int state) {
    if (state < 0 || state > 3) return false;
    // Every state change (and a repeated one) plays its picture from the start.
    if (m_pictures[state]) m_pictures[state]->Start(true, false);
    return CDrawable::SetState(state);
}

// Disabling discards a click or press not yet polled, so enabling the button again cannot report
// an old one.
bool CKestrelButton::Enable(bool enable) {
    if (!enable) {
        m_latch = false;
        m_pressPending = false;
        m_armed = false;
    }
    return CDrawable::Enable(enable);
}

// Adds the motion's current offset to x and y and leaves the depth alone. Without waypoints the
// base position stands.
void CKestrelButton::GetPos3(Point3& pos) const {
    CDrawable::GetPos3(pos);
    if (!m_motion || m_motion->GetWaypoints().empty()) return;
    Point3 offset{};
    m_motion->GetPosition(offset);
    pos.x += offset.x;
    pos.y += offset.y;
}

int CKestrelButton::GetDisplayState() const {
    if (!IsEnabled() || GetState() == kStateDisabled) return kStateDisabled;
    if (m_type == kCheck && GetBoundValue() && GetBoundValue()->GetFlag() == 1) return kStatePressed;
    return GetState();
}

bool CKestrelButton::IsChecked() const {
    const CListValue* v = GetBoundValue();
    return v && v->GetFlag() != 0;
}

// Returns the state before the call; false can also mean that no value is bound. A redraw is asked
// for only when the state changes.
bool CKestrelButton::SetChecked(bool checked) {
    CListValue* v = GetBoundValue();
    if (!v) return false;
    bool old = v->GetFlag() != 0;
    if (old != checked) Invalidate();
    uint8_t flag = checked ? 1 : 0;
    v->SetFlag(flag);
    return old;
}

void CKestrelButton::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    if (!IsEnabled()) return;
    if (event == kMouseLeftDown) m_armed = true;
    if (m_type == kPermanent) {
        if (event == kMouseLeftDown && !m_latch) {
            m_latch = true;
            m_pressPending = true;
            m_nextFire = 0;
            m_repeatCount = 0;
        } else if (event == kMouseLeftUp) {
            m_latch = false;
        }
    } else if (event == kMouseLeftUp && IsMouseOver() && m_armed) {
        // A click needs its press on record: m_armed is tested here, before the line below that
        // clears it on release.
        m_latch = true;
    }
    bool releasedOver = event == kMouseLeftUp && IsMouseOver();
    if (event == kMouseLeftUp || event == kMouseMove) m_armed = false;
    if (CListValue* v = GetBoundValue()) {
        // For a normal button the flag is a pulse: a release over the button sets 1, and the next
        // event of another kind writes 0 again.
        if (m_type == kNormal) {
            uint8_t flag = releasedOver ? 1 : 0;
            v->SetFlag(flag);
        } else if (m_type == kCheck) {
            // The toggle goes through SetChecked, which also asks for the redraw.
            if (releasedOver) SetChecked(v->GetFlag() == 0);
        } else {
            uint8_t on = 1, off = 0;
            if (event == kMouseLeftDown) v->SetFlag(on);
            else if (event == kMouseLeftUp) v->SetFlag(off);
        }
    }
}

// Reads and consumes the click, so a second call right after it returns false. The latch is copied
// first; clearing the member does not lose the click being reported.
bool CKestrelButton::WasClicked() {
    bool latch = m_latch;
    // A permanent button keeps its latch just while it is enabled and in the pressed state;
    // otherwise repeating ends with this poll.
    if (!(IsEnabled() && GetState() == kStatePressed)) m_latch = false;
    if (m_type != kPermanent) {
        m_latch = false;
        return latch;
    }
    const bool pending = m_pressPending;
    m_pressPending = false;
    uint32_t now = GetGameClock();
    // With delays 380 and 70, a press polled at 1000 fires and sets the next time to 1380. A poll
    // at 1381 fires again and sets 1451. If the release came before the first poll, the latch is
    // already gone, and the pending press with a repeat count of 0 still fires once.
    if ((latch && now > m_nextFire) || (pending && m_repeatCount == 0)) {
        m_nextFire = now + static_cast<uint32_t>(m_repeatCount == 0 ? m_startDelay : m_delay);
        ++m_repeatCount;
        return true;
    }
    return false;
}

// With x 100 and width 80 the anchor is 100 for left, 180 for right and 140 for centre. With y 50,
// height 30 and font height 12 it is 50 + 15 - 6 = 59. The script's text offset is added last.
Point3 CKestrelButton::CaptionAnchor(Point3 screenPos) const {
    int width = GetWidth(), height = GetHeight();
    int x = m_alignment == 1 ? screenPos.x : m_alignment == 2 ? screenPos.x + width : screenPos.x + width / 2;
    int y = screenPos.y + height / 2 - GetFont(m_font).GetHeight() / 2;
    return {x + m_textOffsetX, y + m_textOffsetY, 0};
}

void CKestrelButton::DrawCaption(RenderTarget frame, Point3 screenPos, Point3 shift) {
    int display = GetDisplayState();
    uint32_t color = display == 0 ? m_colors[0] : display == 1 ? m_colors[1] : m_colors[2];
    // The constant colour is shared drawing state, so the old one is kept and put back after the
    // text.
    uint32_t oldColor = rdx_SetConstantColor(color);
    const std::string& text = (m_type == kCheck && IsChecked()) ? m_texts[1] : m_texts[0];
    if (!text.empty()) {
        Point3 anchor = CaptionAnchor(screenPos);
        GetFont(m_font).DrawText(frame, anchor.x + shift.x, anchor.y + shift.y, text, m_alignment);
    }
    m_updateRect = {0, 0, GetWidth(), GetHeight()};
    rdx_SetConstantColor(oldColor);
}

void CKestrelButton::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    CDrawable::Draw(frame, origin);
    Point3 pos;
    GetPos3(pos);
    Point3 screenPos = origin + pos;
    C2DAnimation* picture = nullptr;
    if (IsEnabled()) {
        // An enabled button without a picture for its state borrows the neutral one; a disabled
        // button without its own picture shows just the caption.
        picture = m_pictures[GetDisplayState()].get();
        if (!picture) picture = m_pictures[kStateNeutral].get();
    } else {
        picture = m_pictures[kStateDisabled].get();
    }
    if (picture) picture->Draw(frame, screenPos);
    DrawCaption(frame, screenPos, Point3{});
}

// Gives the other button its own copies of the pictures and the motion, so neither depends on the
// other's lifetime. The repeat timer is not carried over: time and count start at 0.
void CKestrelButton::CopyTo(CKestrelButton& other) const {
    CDrawable::CopyTo(other);
    other.m_latch = m_latch;
    for (int i = 0; i < 3; ++i) other.m_colors[i] = m_colors[i];
    other.m_alignment = m_alignment;
    other.m_type = m_type;
    other.m_font = m_font;
    for (int i = 0; i < 4; ++i) {
        other.m_pictures[i].reset();
        if (m_pictures[i]) {
            other.m_pictures[i] = std::make_unique<C2DAnimation>();
            m_pictures[i]->CopyTo(*other.m_pictures[i]);
        }
    }
    other.m_motion.reset();
    if (m_motion) {
        other.m_motion = std::make_unique<C2DMotion>();
        m_motion->CopyTo(*other.m_motion);
    }
    other.m_texts[0] = m_texts[0];
    other.m_texts[1] = m_texts[1];
    other.m_textOffsetX = m_textOffsetX;
    other.m_textOffsetY = m_textOffsetY;
    other.m_delay = m_delay;
    other.m_startDelay = m_startDelay;
    other.m_nextFire = 0;
    other.m_repeatCount = 0;
}
void CKestrelButton::SetToolTipText(const std::string& text) {
    // The same text again returns early, so a caller may set it every frame without marking the
    // tooltip as changed.
    if (text == m_toolTipText) return;
    m_toolTipText = text;
    SetToolTipChanged(true);
}

std::string CKestrelButton::GetToolTipText(int state) {
    // An empty text, or a state outside 0 to 3, falls through to the base class's tooltips.
    if (!m_toolTipText.empty() && state >= 0 && state < 4) return m_toolTipText;
    return CDrawable::GetToolTipText(state);
}

} // namespace velmora
