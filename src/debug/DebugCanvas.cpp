// The debug window on the screen: its picture (the menu bar, then the rows
// and lines of the view, in global font 0 on the window colour), its
// once-a-second refresh, and its keys and clicks. The picture is a memory
// texture of the graphics library; the side window of src/2DLib shows it.
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/SideWindow.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "debug/DebugDialogs.h"
#include "debug/DebugWnd.h"
#include "platform/rdxcore/RdxApi.h"

namespace velmora {

namespace {

constexpr uint32_t kWindowColour = 0xFFD4D0C8;
constexpr uint32_t kMenuColour = 0xFFECE9D8;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kGreyInk = 0xFF8C8C8C;
constexpr uint32_t kLineInk = 0xFF404040;
constexpr int kPopupWidth = 230;
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kTitlePadding = 16;

// The text of a menu item without its access-key mark.
std::string ShownText(const std::string& text) {
    std::string shown;
    for (char c : text)
        if (c != '&') shown += c;
    return shown;
}

int TitleX(int popup) {
    int x = 4;
    for (int i = 0; i < popup; ++i)
        x += GetFont(0).GetTextWidth(ShownText(DebugMenu()[size_t(i)].title)) + kTitlePadding;
    return x;
}

} // namespace

CDebugWnd::~CDebugWnd() {
    if (m_picture) rdx_FreeMemoryTexture(m_picture);
}

bool CDebugWnd::IsShownOnScreen() const { return m_side && m_side->Exists(); }

void CDebugWnd::Frame(const CGameState& state, bool timeRuns, uint32_t nowMs) {
    if (!m_side) {
        m_side = std::make_unique<CSideWindow>();
        // Beside the game, at the top-left corner of the desktop.
        m_side->Create("Velmora Debug Window", 0, 0, kWidth, kHeight);
        // The messages wait for the next pass, which reads the state then
        // running (a load may have replaced the last one).
        m_side->onMessage = [this](const WindowMessage& m) { m_pending.push_back(m); };
        m_lastTimer = nowMs;
    }
    m_timeRuns = timeRuns;
    if (auto* options = dynamic_cast<CDebugOptionsDialog*>(m_dialog.get())) options->timeRuns = timeRuns;
    std::vector<WindowMessage> pending;
    pending.swap(m_pending);
    for (const WindowMessage& m : pending) HandleMessage(m, state);
    if (nowMs - m_lastTimer >= kTimerMs) {
        m_lastTimer = nowMs;
        if (WantsTimedRepaint(timeRuns)) m_dirty = true;
    }
    if (!m_dirty) return;
    m_dirty = false;
    Render(Paint(state), state);
    if (!m_side->Exists() || !m_picture) return;
    RdxLockInfo info{};
    if (rdx_LockTexture(m_picture, &info, kRdxLockRead)) {
        if (info.pixels && info.bitsPerPixel == 32)
            m_side->Present(static_cast<const uint32_t*>(info.pixels), info.width, info.height, info.pitch);
        rdx_UnlockTexture(m_picture);
    }
}

int CDebugWnd::DialogLeft() const { return m_dialog ? (kWidth - m_dialog->PixelWidth()) / 2 : 0; }
int CDebugWnd::DialogTop() const { return m_dialog ? (kHeight - m_dialog->PixelHeight()) / 3 : 0; }

void CDebugWnd::HandleMessage(const WindowMessage& m, const CGameState& state) {
    // A dialog is modal: the window's keys and clicks are its own.
    if (m_dialog && (m.message == WM_KEYDOWN || m.message == WM_LBUTTONDOWN)) {
        if (m.message == WM_KEYDOWN && m.repeat == 1) m_dialog->Key(m.key, state);
        if (m.message == WM_LBUTTONDOWN) m_dialog->Click(m.x - DialogLeft(), m.y - DialogTop(), state);
        AfterDialogInput();
        return;
    }
    switch (m.message) {
    case WM_KEYDOWN:
        if (OnKeyDown(m.key, m.repeat, state)) m_dirty = true;
        break;
    case WM_LBUTTONDOWN:
        ClickMenu(m.x, m.y, state);
        m_dirty = true;
        break;
    case WM_PAINT:
        m_dirty = true;
        break;
    default:
        break;
    }
}

void CDebugWnd::ClickMenu(int x, int y, const CGameState& state) {
    const auto& menu = DebugMenu();
    if (y < kMenuBarHeight) {
        int hit = -1;
        for (int i = 0; i < int(menu.size()); ++i)
            if (x >= TitleX(i) && x < TitleX(i + 1)) hit = i;
        m_openPopup = hit == m_openPopup ? -1 : hit;
        return;
    }
    if (m_openPopup < 0) return;
    const int left = TitleX(m_openPopup);
    const int popup = m_openPopup;
    m_openPopup = -1;
    if (x < left || x >= left + kPopupWidth) return;
    int top = kMenuBarHeight;
    for (const DebugMenuItem& item : menu[size_t(popup)].items) {
        const int height = item.id ? kItemHeight : kSeparatorHeight;
        if (y >= top && y < top + height) {
            if (item.id) OnCommand(item.id, state);
            return;
        }
        top += height;
    }
}

int CDebugWnd::Render(const DebugPaint& paint, const CGameState& state) {
    if (!m_picture) m_picture = rdx_CreateMemoryTexture(kWidth, kHeight, kRdxFormatArgb32);
    if (!m_picture) return 0;
    const int previous = rdx_SetRenderDest(m_picture);
    // The clip is the game screen's: a rectangle smaller than this picture
    // and, while the game runs, the region of the screen it repaints, which
    // would let only those pieces of the picture change. The whole picture
    // while it paints, the screen's clip again afterwards.
    RdxRect clip{};
    rdx_GetClipRect_r(&clip);
    const int clipMode = rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(0, 0, kWidth, kHeight);
    const uint32_t colour = rdx_GetConstantColor();
    rdx_SetConstantColor(kWindowColour);
    rdx_FillSolidRect(0, 0, kWidth, kHeight);
    CRDXFont& font = GetFont(0);

    rdx_SetConstantColor(kInk);
    for (const DebugRow& r : paint.rows) font.DrawText(m_picture, r.x, r.y + kMenuBarHeight, r.text, 1);
    rdx_SetConstantColor(kLineInk);
    for (const DebugLine& l : paint.lines)
        rdx_DrawLine(float(l.x0), float(l.y0 + kMenuBarHeight), float(l.x1), float(l.y1 + kMenuBarHeight));

    // The menu bar over the view, and the open popup over both.
    const auto& menu = DebugMenu();
    rdx_SetConstantColor(kMenuColour);
    rdx_FillSolidRect(0, 0, kWidth, kMenuBarHeight);
    rdx_SetConstantColor(kInk);
    for (int i = 0; i < int(menu.size()); ++i) font.DrawText(m_picture, TitleX(i), 3, ShownText(menu[size_t(i)].title), 1);
    if (m_openPopup >= 0 && m_openPopup < int(menu.size())) {
        const auto& items = menu[size_t(m_openPopup)].items;
        int height = 0;
        for (const DebugMenuItem& item : items) height += item.id ? kItemHeight : kSeparatorHeight;
        const int left = TitleX(m_openPopup);
        rdx_SetConstantColor(kLineInk);
        rdx_FillSolidRect(left - 1, kMenuBarHeight - 1, kPopupWidth + 2, height + 2);
        rdx_SetConstantColor(kMenuColour);
        rdx_FillSolidRect(left, kMenuBarHeight, kPopupWidth, height);
        int top = kMenuBarHeight;
        for (const DebugMenuItem& item : items) {
            if (!item.id) {
                rdx_SetConstantColor(kGreyInk);
                rdx_DrawLine(float(left + 4), float(top + 4), float(left + kPopupWidth - 4), float(top + 4));
                top += kSeparatorHeight;
                continue;
            }
            rdx_SetConstantColor(IsEnabled(item.id, state) ? kInk : kGreyInk);
            font.DrawText(m_picture, left + 8, top + 2, ShownText(item.text), 1);
            top += kItemHeight;
        }
    }
    if (m_dialog) m_dialog->Draw(m_picture, DialogLeft(), DialogTop());
    rdx_SetConstantColor(colour);
    rdx_SetClipRect_r(&clip);
    rdx_Set2dClippingMode(clipMode);
    if (previous) rdx_SetRenderDest(previous);
    return m_picture;
}

} // namespace velmora
