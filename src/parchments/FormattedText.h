#pragma once
// The two routines every window draws its texts with. CFormattedText lays a
// marked-up text out for a width and draws it at a point in one call,
// keeping nothing: windows call it from their Draw every frame.
// DrawCaptionWithShadow draws a window's title on the shared heading
// picture.

#include "2DLib/Drawable.h"
#include "2DLib/TextLayout.h"

#include <cstdint>
#include <string_view>

namespace velmora {

// The heading picture under a window's title, and the caption's colours
// (shared by many windows).
inline constexpr int kHeadingPictureId = 31006;
inline constexpr int kCaptionFont = 3;
inline constexpr uint32_t kCaptionHighlight = 0xFFEFD7C0;
inline constexpr uint32_t kCaptionText = 0xFF000000;

class CFormattedText : public CTextLayout {
public:
    CFormattedText() = default;
    ~CFormattedText() override = default;

    // Lays the text out for `width`, draws it with its top-left at (x, y) in
    // `colour` and returns the y just below the last line. Each line takes
    // the height of its fonts and pictures, or `lineHeight` where that is
    // more (0: the line's own). A centred line is centred between x and
    // x + width; a right-aligned one ends at x.
    int Draw(std::string_view text, int x, int y, int width, int lineHeight, uint32_t colour);
};

// The heading picture and the caption, centred at the top of the window.
void DrawCaptionWithShadow(std::string_view caption, const CDrawable& window);

} // namespace velmora
