/*
 * Runs a screen on which the player picks an entry from a list of names, sees its picture and
 * description, and then plays it or goes back. LoadLayout has to come before LayOutLists, which
 * needs its row heights and row counts. Mouse events are stored as they arrive; Step turns them
 * once a frame into a selection, a hover row or a Choice and invalidates the areas that changed. A
 * selection only marks the description as unmeasured, and the next Draw measures it before
 * drawing.
 */
#include "app/ChoiceScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentBase.h"
#include "ui/FrontEnd.h"

#include <algorithm>
#include <utility>

namespace velmora {

using namespace frontend;

namespace {

constexpr uint32_t kDescriptionInk = 0xFFDDDDDD;

// An empty rectangle is left out, since its zero corner would pull the result to the top left:
// {0,0,0,0} merged with {41,123,241,273} would give {0,0,241,273}.
Rect Union(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

} // namespace

std::string WithLineBreaks(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another character, is kept as it is, so
        // formatting codes pass through. The eight characters uno\ndos become seven.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

CChoiceScreen::CChoiceScreen(const char* className) : CScreen(className) {}

bool CChoiceScreen::LoadLayout(const std::string& file, int section, int tag) {
    const bool loaded = CScreen::Load(file, section);
    SetTag(tag);
    g_ResourceTable.LoadTexList(CParchmentBase::kScript, CParchmentBase::kResourceList);
    g_ResourceTable.LoadTexList(kMissionScript, kPictureList);
    m_background.Load(file, kBackgroundAnim);
    m_nameList.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);
    m_descriptionList.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);

    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    m_play.Load(file, kTextButtonSection);
    m_play.SetFontIndex(1);
    m_play.SetAlignment(1);
    m_play.SetStateSound(kStatePressed, kOkSound);
    m_play.SetColor(0, kDisabled);
    m_play.SetColor(1, kWhite);
    m_play.SetColor(2, kLit);
    // The copy comes after the shared look is set and before what differs, so the back button has
    // the same font and colours but its own sound, label and place.
    m_play.CopyTo(m_back);
    m_back.SetStateSound(kStatePressed, kClickSound);
    m_play.SetText("Jugar");
    m_back.SetText(std::string("Atrás"_cp));
    for (auto [button, x] : {std::pair{&m_play, 612}, std::pair{&m_back, 452}}) {
        button->SetOffset3({x, 526, 0});
        AddChildAt(button, {x, 526, 0});
    }

    // Heights are at least 1 because rows are found by dividing by them. Only whole rows count: a
    // 20 pixel font gives the 230 pixel name area 11 rows, 220 pixels in all.
    m_nameRowHeight = std::max(1, GetFont(kNameFont).GetHeight());
    m_nameRows = std::max(1, kNameArea.Height() / m_nameRowHeight);
    m_descriptionRowHeight = std::max(1, GetFont(kDescriptionFont).GetHeight());
    m_descriptionRows = std::max(1, kDescriptionArea.Height() / m_descriptionRowHeight);
    return loaded;
}

CChoiceScreen::Entry CChoiceScreen::MakeEntry(std::string name, std::string text, int texture) {
    Entry e;
    e.name = std::move(name);
    e.text = WithLineBreaks(std::move(text));
    e.texture = texture;
    int handle = 0;
    FrameRect frame{};
    if (texture >= 1 && g_ResourceTable.GetFrame(texture, 0, &handle, frame) && handle) {
        e.hasPicture = true;
        e.picture = {kPictureX, kPictureY, kPictureX + frame.width, kPictureY + frame.height};
    }
    return e;
}

Rect CChoiceScreen::NameListArea() const {
    return {kNameArea.left, kNameArea.top, kNameArea.right, kNameArea.top + m_nameRows * m_nameRowHeight};
}

Rect CChoiceScreen::DescriptionListArea() const {
    return {kDescriptionArea.left, kDescriptionArea.top, kDescriptionArea.right,
            kDescriptionArea.top + m_descriptionRows * m_descriptionRowHeight};
}

// Has to run again whenever m_entries changes, since the scroll range and the play button depend
// on the count. m_selected is left alone, so the caller must keep it in step with the entries.
void CChoiceScreen::LayOutLists() {
    const int count = static_cast<int>(m_entries.size());
    const Rect names = NameListArea();
    Point3 at{};
    GetPos3(at);
    m_nameList.Reset();
    CVQScrollbar& nameBar = m_nameList.m_scrollbar;
    nameBar.SetRange({names.left, names.top + at.y, names.right + nameBar.GetWidth() + 2, names.bottom + at.y},
                     count * m_nameRowHeight, m_nameRowHeight, this);
    m_nameList.SetCount(count);
    const Rect text = DescriptionListArea();
    m_descriptionList.Reset();
    CVQScrollbar& textBar = m_descriptionList.m_scrollbar;
    textBar.SetRange({text.left, text.top + at.y, text.right + textBar.GetWidth() + 2, text.bottom + at.y},
                     kDescriptionArea.Height(), m_descriptionRowHeight, this);
    // The text's height is not known yet, so the bar stays hidden and its range is provisional.
    // The height of -1 below makes MeasureDescription set both at the next draw of a chosen entry.
    textBar.SetVisible(false);
    m_descriptionList.m_snapping = false;
    m_descriptionHeight = -1;
    m_hover = -1;
    m_doubleClick.Clear();
    m_play.Enable(count > 0);
}

// The point is compared with the list's area without the screen's position added. With 20 pixel
// rows, first row 3 and y 200, (200 - 158) / 20 is 2 and the result is 5. Under the last name of a
// short list the result can exceed the entry count, so callers must check it.
int CChoiceScreen::RowAt(Point3 point) const {
    const Rect area = NameListArea();
    if (point.x < area.left || point.x >= area.right || point.y < area.top || point.y >= area.bottom) return -1;
    return (point.y - area.top) / m_nameRowHeight + m_nameList.GetFirstRow();
}

void CChoiceScreen::HandleMouseEvent(Point3 point, int code) {
    CScreen::HandleMouseEvent(point, code);
    m_point = point;
    // A release waits for the frame even when the pointer moved after it
    // within the same frame.
    if (code == kMouseLeftUp || m_event != kMouseLeftUp) m_event = code;
    m_doubleClick.Feed(code, GetGameClock());
}

void CChoiceScreen::Select(int row, bool rewindDescription) {
    const auto pictureOf = [this](int i) {
        return i >= 0 && i < static_cast<int>(m_entries.size()) && m_entries[size_t(i)].hasPicture
                   ? m_entries[size_t(i)].picture
                   : Rect{};
    };
    // Worked out before m_selected changes, so that the old picture's area is repainted too; a
    // smaller new picture would otherwise leave the old one's edges on the screen.
    const Rect pictures = Union(pictureOf(m_selected), pictureOf(row));
    if (!pictures.IsEmpty()) g_ScreenList.InvalidateRect(pictures);
    m_selected = row;
    m_descriptionHeight = -1;
    m_descriptionList.m_scrollbar.SetVisible(false);
    if (rewindDescription) m_descriptionList.m_scrollbar.SetPosition(0);
    g_ScreenList.InvalidateRect(NameListArea());
    g_ScreenList.InvalidateRect(DescriptionListArea());
    g_ScreenList.InvalidateRect({700, 100, 799, 599});
}

CChoiceScreen::Choice CChoiceScreen::Step(int available, bool rewindDescription) {
    if (g_KeyState[kVkEscape] & (kKeyPressed | kKeyHeld)) {
        g_KeyState[kVkEscape] = 0;
        return Choice::Back;
    }
    const bool namesMoved = m_nameList.Update();
    const bool textMoved = m_descriptionList.Update();
    const int row = RowAt(m_point);
    const int previousRow = RowAt(m_previousPoint);
    // The release that selects a row does not also count as a double click on it: Clear drops one
    // completed with an earlier release elsewhere. A release at 0 ms selects, and a second on the
    // same row at 300 ms sets the flag again and plays. A release on a row that cannot be chosen
    // falls to the branch below.
    if (row >= 0 && m_event == kMouseLeftUp && row != m_selected && row < available) {
        Select(row, rewindDescription);
        m_doubleClick.Clear();
    } else if (row < 0 || row != m_selected) {
        m_doubleClick.Clear();
    }
    // An event is acted on once.
    m_event = 0;
    if (row != previousRow) {
        m_hover = row;
        g_ScreenList.InvalidateRect(NameListArea());
    }
    m_previousPoint = m_point;
    if (namesMoved) g_ScreenList.InvalidateRect(NameListArea());
    if (textMoved) g_ScreenList.InvalidateRect(DescriptionListArea());

    if (m_back.WasClicked()) {
        m_back.SetState(kStateNeutral);
        return Choice::Back;
    }
    // A double click can arrive while the play button is disabled, so the button's state is
    // checked for both ways of playing, and the index must name an entry before Play is returned.
    const bool play = m_play.WasClicked() || m_doubleClick.Take();
    if (play && m_play.IsEnabled() && m_selected >= 0 && m_selected < static_cast<int>(m_entries.size())) {
        m_play.SetState(kStateNeutral);
        return Choice::Play;
    }
    return Choice::Stay;
}

// Does its work once per selection, as a height of 0 or more means it is already known. The prefix
// and the width are those Draw uses, so the measured height fits the drawn text.
void CChoiceScreen::MeasureDescription() {
    if (m_descriptionHeight >= 0 || m_selected < 0 || m_selected >= static_cast<int>(m_entries.size())) return;
    CTextLayout layout;
    layout.BreakLines("\\f2_" + m_entries[size_t(m_selected)].text, kDescriptionArea.Width());
    m_descriptionHeight = layout.GetTotalHeight();
    CVQScrollbar& bar = m_descriptionList.m_scrollbar;
    const Rect text = DescriptionListArea();
    Point3 at{};
    GetPos3(at);
    bar.SetRange({text.left, text.top + at.y, text.right + bar.GetWidth() + 2, text.bottom + at.y},
                 std::max(m_descriptionHeight, 1), m_descriptionRowHeight, this);
    bar.SetVisible(m_descriptionHeight > kDescriptionBarHeight);
    m_descriptionList.SetCount(m_descriptionHeight / m_descriptionRowHeight);
}

void CChoiceScreen::Draw(RenderTarget frame, Point3 origin) {
    Point3 pos;
    GetPos3(pos);
    const Point3 at = origin + pos;
    const RdxRect area{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()};
    // Leaves before any render state is changed; past this line the destination and colour are
    // saved and must be put back at the end.
    if (!IsVisible() || !rdx_IsRectInClippingRegion(&area)) return;
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    m_background.Draw(frame, at);
    DrawShadowedText(frame, at.x + 757, at.y + 11, Title(), 2);
    rdx_SetConstantColor(kWhite);
    GetFont(kNameFont).DrawText(frame, at.x + 394, at.y + 126, Prompt(), 1);

    const bool chosen = m_selected >= 0 && m_selected < static_cast<int>(m_entries.size());
    if (chosen && m_entries[size_t(m_selected)].hasPicture) {
        const Entry& e = m_entries[size_t(m_selected)];
        int texture = 0;
        FrameRect source{};
        if (g_ResourceTable.GetFrame(e.texture, 0, &texture, source) && texture) {
            const int previous = rdx_SetRenderSource(texture);
            rdx_DrawBitmapRect(source.x, source.y, at.x + e.picture.left, at.y + e.picture.top, source.width,
                               source.height);
            rdx_SetRenderSource(previous);
        }
    }

    const Rect names = NameListArea();
    const int available = Available();
    CRDXFont& nameFont = GetFont(kNameFont);
    // Between two rows the pixel offset starts the first one above the area, and the loop runs
    // until a row would begin below it, so partly visible rows are drawn at both edges.
    int y = names.top - m_nameList.GetPixelOffset();
    for (int row = m_nameList.GetFirstRow(); row < static_cast<int>(m_entries.size()) && y < names.bottom;
         ++row, y += m_nameRowHeight) {
        // The order of the tests matters: the chosen row keeps its colour under the pointer, and a
        // row that cannot be chosen stays grey when hovered.
        rdx_SetConstantColor(row == m_selected                   ? kChosen
                             : row >= available                  ? kDisabled
                             : row == m_hover                    ? kLit
                                                                 : kWhite);
        nameFont.DrawTextRect(frame, at.x + names.left, at.y + y,
                              {at.x + names.left, at.y + names.top, at.x + names.right, at.y + names.bottom},
                              m_entries[size_t(row)].name, 1);
    }

    if (chosen) {
        MeasureDescription();
        const Rect text = DescriptionListArea();
        // A long description scrolls inside its area and never runs over the
        // buttons under it.
        const int previousMode = rdx_Get2dClippingMode();
        RdxRect previousClip{};
        // An earlier clip rectangle counts only when the mode uses it and it could be read. It is
        // then intersected with the text area, so the description stays inside the caller's clip
        // as well.
        const bool clipped = (previousMode & kRdxClipRect) != 0 && rdx_GetClipRect_r(&previousClip) != 0;
        RdxRect clip{at.x + text.left, at.y + text.top, at.x + text.right, at.y + text.bottom};
        if (clipped) {
            clip.left = std::max(clip.left, previousClip.left);
            clip.top = std::max(clip.top, previousClip.top);
            clip.right = std::min(clip.right, previousClip.right);
            clip.bottom = std::min(clip.bottom, previousClip.bottom);
        }
        if (clip.right > clip.left && clip.bottom > clip.top) {
            rdx_Set2dClippingMode(previousMode | kRdxClipRect);
            rdx_SetClipRect_r(&clip);
            CFormattedText description;
            description.Draw("\\f2_" + m_entries[size_t(m_selected)].text, at.x + text.left,
                             at.y + text.top - m_descriptionList.GetPixelOffset(), text.Width(),
                             m_descriptionRowHeight, kDescriptionInk);
            if (clipped) rdx_SetClipRect_r(&previousClip);
            rdx_Set2dClippingMode(previousMode);
        }
    }
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
    // The base class draws last, once the earlier colour and destination are back, and so over the
    // board and the lists.
    CScreen::Draw(frame, origin);
}

} // namespace velmora
