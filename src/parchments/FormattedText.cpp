/*
 * Breaks a marked-up text into lines and paints them in two passes, first the text runs and then
 * the pictures, before dropping the layout again. Both passes start at the same line and use the
 * same alignment offset and line pitch, which keeps pictures beside their text. A separate routine
 * paints a window's heading and caption.
 */
#include "parchments/FormattedText.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentPainter.h"

#include <algorithm>

namespace velmora {

namespace {

int AlignmentOffset(const TextLine& line, int width) {
    switch (line.alignment) {
    case kTextCentre: return (width - line.width) / 2;
    case kTextRight: return -line.width;
    default: return 0;
    }
}

} // namespace

int CFormattedText::Draw(std::string_view text, int x, int y, int width, int lineHeight, uint32_t colour) {
    // No text takes no room (the layout would still give it one empty line).
    if (text.empty()) return y;
    BreakLines(text, width);
    IParchmentPainter& painter = ParchmentPainter();
    const int first = std::max(0, GetFirstVisibleLine());
    const int count = GetLineCount();
    auto pitch = [lineHeight](const TextLine& line) { return std::max(line.height, lineHeight); };

    int textY = y;
    for (int i = first; i < count; ++i) {
        const TextLine& line = m_lines[static_cast<size_t>(i)];
        const int offset = AlignmentOffset(line, width);
        for (const TextRun& run : line.runs)
            painter.Text(run.font, kTextLeft, x + run.x + offset, textY, run.text, colour);
        textY += pitch(line);
    }
    // The pictures go on top, untinted: a picture of flag 0 stands on the
    // line's bottom, any other hangs from its top.
    int pictureY = y;
    for (int i = first; i < count; ++i) {
        const TextLine& line = m_lines[static_cast<size_t>(i)];
        const int offset = AlignmentOffset(line, width);
        for (const TextPicture& p : line.pictures) {
            // For a line at 100 with a pitch of 20, a picture 12 high starts at 108 with flag 0
            // and at 100 with any other flag.
            const int top = p.flag == 0 ? pictureY + pitch(line) - p.height : pictureY;
            painter.Picture(p.texture, 0, 0, x + p.x + offset, top, p.width, p.height, kOpaqueWhite);
        }
        pictureY += pitch(line);
    }
    Clear();
    return std::max(textY, pictureY);
}

void DrawCaptionWithShadow(std::string_view caption, const CDrawable& window) {
    const int x = window.GetX(), y = window.GetY(), middle = x + window.GetWidth() / 2;
    IParchmentPainter& painter = ParchmentPainter();
    int texture = 0;
    FrameRect heading;
    if (g_ResourceTable.GetFrame(kHeadingPictureId, 0, &texture, heading))
        painter.Picture(texture, heading.x, heading.y, middle - 146, y + 4, heading.width, heading.height,
                        kOpaqueWhite);
    // The highlight goes first, one pixel right and down, so that the dark caption lies over it.
    // Both are drawn even when the heading picture is not found.
    painter.Text(kCaptionFont, kTextCentre, middle + 10, y + 13, caption, kCaptionHighlight);
    painter.Text(kCaptionFont, kTextCentre, middle + 9, y + 12, caption, kCaptionText);
}

} // namespace velmora
