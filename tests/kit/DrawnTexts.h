#pragma once
// The texts a window draws, boxed by the layout's own measure, and the
// ones a player would see cut or running off: a box that leaves the
// window's area, or one its clip rectangle cuts.

#include "2DLib/Drawable.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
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

inline RdxRect AreaOf(const CDrawable& window) {
    return RdxRect{window.GetX(), window.GetY(), window.GetX() + window.GetWidth(), window.GetY() + window.GetHeight()};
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
