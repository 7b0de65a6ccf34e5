/*
 * Asks for an IP address in a small window centred on an 800 by 600 screen. Load lays out the
 * background, two buttons and an edit field bound to m_value. OnFrame parses that value when OK is
 * clicked: a usable address is kept in m_address and ends the screen, anything else brings up a
 * message and leaves the window open. Draw adds the title, which is not a child, after the
 * children.
 */
#include "app/IPAddressScreen.h"

#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/MultiplayerScreen.h"
#include "parchments/MessageParchment.h"
#include "ui/FrontEnd.h"

#include <charconv>

namespace velmora {

using namespace frontend;

namespace {

// Script sections of the lobby's file.
constexpr int kBackgroundSection = 49, kButtonSection = 4, kFrameSection = 33, kFieldSection = 0;
constexpr int kFieldFont = 2, kTitleFont = 2;
constexpr int kButtonGap = 18, kFieldTop = 70, kTitleTop = 30;
// The status code of the lobby's "Dirección IP" / "No válida".
constexpr int kInvalidAddress = 27;

// Sets the drawable's own offset and the position held by the screen to the same point, so the two
// agree.
void Place(CScreen& screen, CDrawable& d, int x, int y) {
    d.SetOffset3({x, y, 0});
    screen.AddChildAt(&d, {x, y, 0});
}

} // namespace

CIPAddressScreen::CIPAddressScreen() : CScreen("CIPAddressScreen") {}

bool CIPAddressScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    m_background.Load(file, kBackgroundSection);
    const int left = (800 - m_background.GetWidth()) / 2;
    const int top = (600 - m_background.GetHeight()) / 2;
    Place(*this, m_background, left, top);

    m_ok.Load(file, kButtonSection);
    CaptionButton(m_ok, "OK");
    // Copied once the button is loaded and captioned, so the second caption has to be set after
    // the copy.
    m_ok.CopyTo(m_cancel);
    CaptionButton(m_cancel, "Cancelar");
    const int buttonY = top + m_background.GetHeight() - m_ok.GetHeight() - kButtonGap;
    const int quarter = m_background.GetWidth() / 4;
    // The buttons are centred a quarter of the width either side of the middle: a background 400
    // wide puts their centres at x 300 and 500.
    Place(*this, m_ok, 400 - quarter - m_ok.GetWidth() / 2, buttonY);
    Place(*this, m_cancel, 400 + quarter - m_cancel.GetWidth() / 2, buttonY);

    m_fieldFrame.Load(file, kFrameSection);
    m_field.Load(file, kFieldSection);
    // The field works on m_value itself, which is where OnFrame reads the text.
    m_field.SetValue(&m_value);
    m_field.SetFont(kFieldFont);
    m_field.m_maxLength = kMaxLength;
    const int fieldX = 400 - m_field.GetWidth() / 2;
    Place(*this, m_fieldFrame, fieldX, top + kFieldTop);
    Place(*this, m_field, fieldX, top + kFieldTop);
    return loaded;
}

uint32_t CIPAddressScreen::ParseAddress(std::string_view text) {
    // Each part is its own byte: a number above 255 would spill into the
    // next part's byte and name another machine, so it is refused.
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') return 0;
            text.remove_prefix(1);
        }
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        // At most three digits keep the number within 999, so from_chars cannot overflow and its
        // result needs no check.
        if (digits == 0 || digits > 3) return 0;
        unsigned value = 0;
        std::from_chars(text.data(), text.data() + digits, value);
        if (value > 255) return 0;
        address |= value << (8 * part);
        text.remove_prefix(digits);
    }
    // Text left after the fourth part, even a blank, refuses the whole address.
    return text.empty() ? address : 0;
}

int CIPAddressScreen::OnFrame() {
    if (g_KeyState[kVkEscape]) {
        g_KeyState[kVkEscape] = 0;
        return kScreenBack;
    }
    if (m_ok.WasClicked()) {
        m_ok.SetState(kStateNeutral);
        m_address = ParseAddress(m_value.GetText());
        if (m_address != 0) return kScreenLeave;
        // If the front end has no message parchment at hand, the box is skipped and the screen
        // just stays open.
        if (auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox))) {
            const auto [first, second] = CMultiplayerScreen::StatusLines(kInvalidAddress);
            box->Setup(first, second, CMessageParchment::kOneButton);
            box->RunModal();
        }
        return kScreenContinue;
    }
    if (m_cancel.WasClicked()) {
        m_cancel.SetState(kStateNeutral);
        return kScreenBack;
    }
    return kScreenContinue;
}

void CIPAddressScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> at = DrawnAt(origin);
    if (!at) return;
    CScreen::Draw(frame, origin);
    // The render destination and the constant colour are shared drawing state, so both are saved
    // here and put back after the title.
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    rdx_SetConstantColor(kWhite);
    GetFont(kTitleFont)
        .DrawText(frame, at->x + 400, at->y + m_background.GetOffsetY() + kTitleTop, m_title, kTextCentre);
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
}

} // namespace velmora
