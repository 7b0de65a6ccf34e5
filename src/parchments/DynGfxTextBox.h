#pragma once
// A one-line text strip of the game screen's tickers, laid from five
// picture pieces that stretch to any width, with its text centred on it.
// The game screen sets each line's text and font, places the boxes and draws
// each with the horizontal span of its ticker, so that a line sliding in or
// out shows only its visible part.

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/TextLayout.h"

#include <cstdint>
#include <string>

namespace velmora {

class CDynGfxTextBox : public CDrawable {
public:
    // The picture's sub-images, in this order.
    enum Piece : int { kLeftCap = 0, kStart = 1, kFiller = 2, kEnd = 3, kRightCap = 4, kPieceCount = 5 };
    // The box is at least this many start pieces wide.
    static constexpr int kMinStartPieces = 4;
    static constexpr uint32_t kTextColour = 0xFF000000;

    CDynGfxTextBox();
    ~CDynGfxTextBox() override;

    // Reads "TexID" of section "DYNGFXTEXTBOX<section>"; the picture is the
    // resource table's texture of that id. A picture without five pieces of
    // real size is reported naming the section and the box draws nothing.
    bool Load(std::string file, int section) override;
    // Width at least four start pieces; height that of the start piece.
    bool SetSize(int width, int height, int depth) override;
    using CDrawable::SetSize;
    // The rectangle, moved by the box's position, straight to the screen list.
    void InvalidateRect(const Rect& rect) override;
    // The drawable's reset; no picture, font 0, empty text.
    virtual void Reset();
    // Draws the strip at the box's own position, the span [left, right)
    // between its start and end pieces; (x, y) serve the clip test only.
    virtual void DrawClipped(RenderTarget frame, int x, int y, int z, int left, int right);

    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& GetText() const { return m_text; }
    void SetFont(int font) { m_font = font; }
    int GetFont() const { return m_font; }
    bool HasPicture() const { return m_hasPieces; }
    const FrameRect& GetPiece(Piece piece) const { return m_pieces[piece]; }
    // Measuring the text through another table (not owned); null restores
    // the global fonts.
    void SetMetrics(ITextMetrics* metrics) { m_metrics = metrics; }

private:
    const CPackedTexture* Picture() const;
    void Fill(int texture, int from, int to, int bottom);

    int m_pictureId = -1;
    FrameRect m_pieces[kPieceCount]{};
    bool m_hasPieces = false;
    int m_font = 0;
    std::string m_text;
    ITextMetrics* m_metrics = nullptr;
};

} // namespace velmora
