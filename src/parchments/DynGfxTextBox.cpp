/*
 * Draws a text strip that stretches from five sub-images of one picture, with one line of text
 * centred on it. Loading records where each piece lies and how big it is; sizing and drawing work
 * from those records, so nothing shows until a load has found all five. The picture is looked up
 * by its id at each draw instead of being held by pointer. Drawing puts the caps at the box's
 * ends, places the start and end pieces by the visible span, and fills the gaps between them.
 */
#include "parchments/DynGfxTextBox.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/System.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

CDynGfxTextBox::CDynGfxTextBox() : CDrawable("CDrawable") {}

CDynGfxTextBox::~CDynGfxTextBox() = default;

void CDynGfxTextBox::Reset() {
    CDrawable::Reset();
    m_pictureId = -1;
    m_hasPieces = false;
    for (FrameRect& p : m_pieces) p = {};
    m_font = 0;
    m_text.clear();
}

const CPackedTexture* CDynGfxTextBox::Picture() const {
    return m_hasPieces ? g_ResourceTable.FindByID(m_pictureId) : nullptr;
}

bool CDynGfxTextBox::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, "DYNGFXTEXTBOX%d", section);
    m_pictureId = g_ScriptCache.GetInt(name, "TexID", 0, file);
    m_hasPieces = false;
    const CPackedTexture* picture = g_ResourceTable.FindByID(m_pictureId);
    const int count = picture ? picture->GetFrameCount() : 0;
    // The loop stops at the first piece that is missing or has no size, so one bad piece rejects
    // the whole picture.
    bool sized = count >= kPieceCount;
    for (int i = 0; i < kPieceCount && sized; ++i) {
        sized = picture->GetFrame(i, nullptr, m_pieces[i]) && m_pieces[i].width > 0 && m_pieces[i].height > 0;
    }
    // The filler is laid piece by piece across the strip: a piece without
    // width would never get there.
    if (sized) {
        m_hasPieces = true;
    } else {
        for (FrameRect& p : m_pieces) p = {};
        ShowMessageBox("Velmora",
                       std::string(name) + " in " + file + ": the strip picture (TexID " + std::to_string(m_pictureId) +
                           ") has " + std::to_string(count) +
                           " sub-images; it needs five of real size. The ticker line is not drawn.",
                       MessageBoxKind::Warning);
    }
    // The 0 is raised to the minimum: a start piece of 30 by 24 makes the box 120 by 24. After a
    // rejected picture the pieces are zero, and so is the size.
    SetSize(0, 0, 0);
    return true;
}

bool CDynGfxTextBox::SetSize(int width, int height, int depth) {
    (void)height;  // the start piece gives the height
    const FrameRect& start = m_pieces[kStart];
    return CDrawable::SetSize(std::max({width, kMinStartPieces * start.width, 0}), start.height, depth);
}

void CDynGfxTextBox::InvalidateRect(const Rect& rect) {
    const int x = GetX(), y = GetY();
    g_ScreenList.InvalidateRect(Rect{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y});
}

void CDynGfxTextBox::Fill(int texture, int from, int to, int bottom) {
    const FrameRect& filler = m_pieces[kFiller];
    IParchmentPainter& painter = ParchmentPainter();
    // The last piece is cut to the room left: 40 pixels with a filler 16 wide give 16, 16 and 8.
    // Nothing is drawn when `from` is not below `to`.
    for (int px = from; px < to; px += filler.width)
        painter.Picture(texture, filler.x, filler.y, px, bottom - filler.height, std::min(filler.width, to - px),
                        filler.height, kOpaqueWhite);
}

void CDynGfxTextBox::DrawClipped(RenderTarget frame, int x, int y, int, int left, int right) {
    const CPackedTexture* picture = Picture();
    if (!IsVisible() || !picture) return;
    const int X = GetX(), Y = GetY(), W = GetWidth(), H = GetHeight();
    IParchmentPainter& painter = ParchmentPainter();
    if (!painter.IsInClip(Rect{X + x, Y + y, X + x + W, Y + y + H})) return;
    const int previous = rdx_SetRenderDest(frame);
    const int texture = picture->GetTexture();
    const FrameRect& leftCap = m_pieces[kLeftCap];
    const FrameRect& start = m_pieces[kStart];
    const FrameRect& end = m_pieces[kEnd];
    const FrameRect& rightCap = m_pieces[kRightCap];
    const FrameRect& filler = m_pieces[kFiller];

    // With X 0, W 400, caps 10 wide, an end piece of 20 and a span of 100 to 300, a is 110 and b
    // is 270. Filler then covers 10 to 110, from the start piece to 270, and 290 to 390.
    const int a = std::max(X, left) + leftCap.width;
    const int b = std::min(X + W, right) - end.width - rightCap.width;
    painter.Picture(texture, leftCap.x, leftCap.y, X, Y + leftCap.y, leftCap.width, leftCap.height, kOpaqueWhite);
    painter.Picture(texture, rightCap.x, rightCap.y, X + W - rightCap.width, Y + rightCap.y, rightCap.width,
                    rightCap.height, kOpaqueWhite);
    Fill(texture, X + leftCap.width, a, Y + H);
    painter.Picture(texture, start.x, start.y, a, Y, start.width, start.height, kOpaqueWhite);
    Fill(texture, a + start.width, b, Y + H);
    painter.Picture(texture, end.x, end.y, b, Y, end.width, end.height, kOpaqueWhite);
    Fill(texture, b + end.width, X + W - rightCap.width, Y + H);

    ITextMetrics& metrics = m_metrics ? *m_metrics : DefaultTextMetrics();
    const int textX = X + (W - metrics.TextWidth(m_font, m_text)) / 2;
    // The text is centred on the filler's height, counted from the filler's own row in the
    // picture.
    const int textY = Y + filler.y + (filler.height - metrics.FontHeight(m_font)) / 2;
    painter.Text(m_font, kTextLeft, textX, textY, m_text, kTextColour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
