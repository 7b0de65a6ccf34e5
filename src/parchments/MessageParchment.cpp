/*
 * Loads, lays out, draws and polls a modal box whose picture and buttons are its own members. Load
 * has to run before Setup, because Setup places the buttons from the loaded sizes of the picture
 * and the first button. Setup then adapts captions, places and visibility to the coming run,
 * OnFrame turns clicks and Escape into a screen result, and Draw puts the two lines over the
 * children.
 */
#include "parchments/MessageParchment.h"

#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "common/Cp1252.h"

#include <memory>

namespace velmora {

namespace {
const std::string kYes("Sí"_cp);
const std::string kNo("No");
const std::string kOk("OK");
} // namespace

CMessageParchment::CMessageParchment() = default;

CMessageParchment::~CMessageParchment() = default;

bool CMessageParchment::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    m_picture.Load(file, kPictureSection);
    m_picture.SetOffset((kViewWidth - m_picture.GetWidth()) / 2, (kViewHeight - m_picture.GetHeight()) / 2);

    m_button1.Load(file, kButtonSection);
    m_button1.SetStateSound(kStateHover, kHoverSound);
    m_button1.SetCaptionColours(kCaptionColour, kCaptionHighlight);
    // The buttons are placed by position, not by their script offset.
    m_button1.SetOffset(0, 0);
    // Settings common to both buttons belong above this copy, since the second button is neither
    // loaded nor configured separately.
    m_button1.CopyTo(m_button2);
    m_button1.SetText(kYes);
    m_button2.SetText(kNo);
    m_mode = kTwoButtons;
    const int quarter = m_picture.GetWidth() / 4;
    // The button centres fall at a quarter and three quarters of the picture. With a picture 400
    // wide (200 to 600) and buttons 80 wide, the left edges are 400 - 40 - 100 = 260 and 400 + 100
    // - 40 = 460, so the centres are 300 and 500.
    Place(m_button1, kViewWidth / 2 - m_button1.GetWidth() / 2 - quarter);
    Place(m_button2, kViewWidth / 2 + quarter - m_button1.GetWidth() / 2);

    AddChild(&m_picture);
    AddChild(&m_button1);
    AddChild(&m_button2);
    return loaded;
}

void CMessageParchment::Place(CTextButton& button, int x) {
    // Both buttons stand on the picture's bottom at the first one's height.
    button.SetPos(x, m_picture.GetOffsetY() + m_picture.GetHeight() - m_button1.GetHeight() - kButtonLift, 0);
}

void CMessageParchment::Setup(const std::string& first, const std::string& second, int mode) {
    m_first = first;
    m_second = second;
    m_mode = mode;
    // The button leaves the child list here and returns at the end of the method, which is what
    // moves it behind the second one.
    RemoveChild(&m_button1);
    const int w = m_button1.GetWidth();
    if (mode == kOneButton) {
        m_button1.SetText(kOk);
        Place(m_button1, kViewWidth / 2 - w / 2);
        // Hidden, and out of the screen's reach for clicks.
        m_button2.SetVisible(false);
        m_button2.Enable(false);
    } else if (mode == kTwoButtons) {
        // The same box serves both modes, so this branch also has to undo the hiding and disabling
        // left by a one-button run.
        const int quarter = m_picture.GetWidth() / 4;
        m_button1.SetText(kYes);
        m_button2.SetText(kNo);
        Place(m_button1, kViewWidth / 2 - w / 2 - quarter);
        Place(m_button2, kViewWidth / 2 + quarter - w / 2);
        m_button2.SetVisible(true);
        m_button2.Enable(true);
    }
    AddChild(&m_button1);
}

int CMessageParchment::OnFrame() {
    // Clearing the key keeps one press from being read again on a later frame. Escape answers
    // before the buttons are asked, in one-button mode too.
    if (g_KeyState[kVkEscape]) {
        g_KeyState[kVkEscape] = 0;
        return kScreenBack;
    }
    if (m_button1.WasClicked()) return kScreenLeave;
    if (m_button2.WasClicked()) return kScreenBack;
    return kScreenContinue;
}

void CMessageParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const RdxRect area{pos.x + origin.x, pos.y + origin.y, pos.x + origin.x + GetWidth(), pos.y + origin.y + GetHeight()};
    if (!rdx_IsRectInClippingRegion(&area)) return;
    CScreen::Draw(frame, origin);
    // The lines are drawn after the children, so they lie on the picture. Target and colour are
    // shared drawing state and are put back at the end.
    const int previous = rdx_SetRenderDest(frame);
    const uint32_t colour = rdx_SetConstantColor(kTextColour);
    const int x = area.left + m_picture.GetOffsetX() + m_picture.GetWidth() / 2;
    const int y = area.top + m_picture.GetOffsetY();
    CRDXFont& font = GetFont(kTextFont);
    font.DrawText(frame, x, y + kFirstLineTop, m_first, kTextCentre);
    font.DrawText(frame, x, y + kSecondLineTop, m_second, kTextCentre);
    rdx_SetConstantColor(colour);
    rdx_SetRenderDest(previous);
}

FrontEndScreenKind MessageParchmentKind() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::make_unique<CMessageParchment>(); };
    return kind;
}

} // namespace velmora
