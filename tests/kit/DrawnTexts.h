#pragma once
// The texts a window draws, boxed by the layout's own measure, and the
// ones a player would see cut or running off: a box that leaves the
// window's area, or one its clip rectangle cuts; and how a text's ink
// reads on the pixels under it.

#include "2DLib/Drawable.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

// Records every text drawn while it lives.
class DrawnTextRecorder {
public:
    DrawnTextRecorder() { m_previous = RecordDrawnTexts(&texts); }
    ~DrawnTextRecorder() { RecordDrawnTexts(m_previous); }
    DrawnTextRecorder(const DrawnTextRecorder&) = delete;
    DrawnTextRecorder& operator=(const DrawnTextRecorder&) = delete;

    std::vector<DrawnText> texts;

private:
    std::vector<DrawnText>* m_previous = nullptr;
};

inline bool Inside(const RdxRect& box, const RdxRect& area) {
    return box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom;
}

inline std::string Describe(const RdxRect& r) {
    std::ostringstream o;
    o << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return o.str();
}

// One line per text that leaves `area` or is cut by its clip; empty when
// every text fits. A text a window draws clipped to a scrolled list is fine
// while its box stays in the list's area, so only the clip's cut counts
// there; blank texts have no box to check.
inline std::string TextsThatDoNotFit(const std::vector<DrawnText>& texts, const RdxRect& area) {
    std::ostringstream o;
    for (const DrawnText& t : texts) {
        if (t.box.right <= t.box.left) continue;
        if (!Inside(t.box, area))
            o << "  \"" << t.text << "\" " << Describe(t.box) << " leaves " << Describe(area) << "\n";
        else if (t.clipped && !Inside(t.box, t.clip) &&
                 t.box.left < t.clip.right && t.box.right > t.clip.left && t.box.top < t.clip.bottom &&
                 t.box.bottom > t.clip.top)
            o << "  \"" << t.text << "\" " << Describe(t.box) << " is cut by " << Describe(t.clip) << "\n";
    }
    return o.str();
}

// One line per pair of texts that print over each other: their boxes share
// more than a sliver (a line's box is the font's whole height, so rows set
// a line apart may touch). A text drawn twice for its shadow is one text.
inline std::string TextsThatOverlap(const std::vector<DrawnText>& texts) {
    constexpr int kSliver = 3;
    std::ostringstream o;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const DrawnText& a = texts[i];
            const DrawnText& b = texts[j];
            if (a.text == b.text || a.box.right <= a.box.left || b.box.right <= b.box.left) continue;
            if (a.dest != b.dest) continue;
            const int across = std::min(a.box.right, b.box.right) - std::max(a.box.left, b.box.left);
            const int down = std::min(a.box.bottom, b.box.bottom) - std::max(a.box.top, b.box.top);
            if (across > 0 && down > kSliver)
                o << "  \"" << a.text << "\" " << Describe(a.box) << " over \"" << b.text << "\" " << Describe(b.box)
                  << "\n";
        }
    return o.str();
}

// How a colour reads against another: the ratio of their lightnesses
// (1 the same, 21 black on white); 4.5 is the least for small print.
inline double Contrast(uint32_t a, uint32_t b) {
    auto light = [](uint32_t c) {
        auto channel = [](uint32_t v) {
            const double s = double(v & 0xFF) / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
    };
    const double la = light(a), lb = light(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The back buffer's pixel as 0xRRGGBB, at either depth.
inline uint32_t BackBufferRgb(int x, int y) {
    RdxLockInfo info{};
    const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockRead));
    uint32_t rgb = 0;
    if (base && x >= 0 && y >= 0 && x < info.width && y < info.height) {
        const uint8_t* p = base + size_t(y) * size_t(info.pitch) + size_t(x) * size_t(info.bitsPerPixel / 8);
        if (info.bitsPerPixel == 32) {
            rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        } else if (info.bitsPerPixel == 16) {
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            rgb = (v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
        }
    }
    rdx_UnlockTexture(kRdxBackBufferTexture);
    return rgb;
}

// How a drawn text reads on what lies under it: its ink against the mean
// of the pixels in its box that are not the ink or its soft edge.
inline double ContrastUnder(const DrawnText& t) {
    const uint32_t ink = t.colour & 0xFFFFFF;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = t.box.top; y < t.box.bottom; ++y)
        for (int x = t.box.left; x < t.box.right; ++x) {
            const uint32_t p = BackBufferRgb(x, y);
            if (Contrast(p, ink) < 2.0) continue;
            r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++n;
        }
    if (n == 0) return 1.0;
    const uint32_t paper = uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
    return Contrast(paper, ink);
}

inline RdxRect AreaOf(const CDrawable& window) {
    return RdxRect{window.GetX(), window.GetY(), window.GetX() + window.GetWidth(), window.GetY() + window.GetHeight()};
}

// The texts a window draws alone on the back buffer of a screen of the
// given size, and those of them that leave it, are cut or print over
// each other; empty when every text fits.
inline std::string WindowMisfits(CDrawable& window, int screenWidth, int screenHeight) {
    DrawnTextRecorder recorder;
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, screenWidth, screenHeight);
    window.Draw(kRdxBackBuffer, Point3{});
    return TextsThatDoNotFit(recorder.texts, AreaOf(window)) + TextsThatOverlap(recorder.texts);
}

// One line per text that runs onto a control shown on the window.
inline std::string TextsOver(const std::vector<DrawnText>& texts, const CDrawable& control) {
    const RdxRect area = AreaOf(control);
    std::ostringstream o;
    for (const DrawnText& t : texts) {
        const int across = std::min(t.box.right, area.right) - std::max(t.box.left, area.left);
        const int down = std::min(t.box.bottom, area.bottom) - std::max(t.box.top, area.top);
        if (across > 0 && down > 0 && !Inside(t.box, area))
            o << "  \"" << t.text << "\" " << Describe(t.box) << " runs onto " << Describe(area) << "\n";
    }
    return o.str();
}

} // namespace velmora::test
