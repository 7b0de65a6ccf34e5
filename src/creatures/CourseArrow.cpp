#include "creatures/CourseArrow.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/LightningView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// The arrow pointing up the screen from the origin: the shaft's foot, its
// two sides, the head's two barbs and the tip.
constexpr std::array<CCourseArrow::Point, CCourseArrow::kPoints> kTemplate = {
    {{-10, 0}, {-10, 0}, {-20, 0}, {0, -20}, {20, 0}, {10, 0}, {10, 0}}};
constexpr float kHeadLength = 20;

} // namespace

void CCourseArrow::Set(WorldPoint from, WorldPoint to) {
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    m_empty = len == 0;
    if (m_empty) {
        m_points.fill(Point{float(from.x), float(from.y)});
        return;
    }
    // The turn from "up the screen" to the drag, clockwise on the screen
    // (y grows downward): the tip must land on the drag's end whichever
    // way the drag goes.
    double angle = std::acos(std::clamp(dx / len, -1.0, 1.0));
    if (from.y < to.y) angle = -angle;
    angle -= std::numbers::pi / 2;
    const double c = std::cos(angle), s = std::sin(angle);
    const float shaft = len > kHeadLength ? float(len) - kHeadLength : 0.0f;
    for (size_t i = 0; i < kPoints; ++i) {
        Point p = kTemplate[i];
        if (i >= 1 && i <= 5) p.y -= shaft;
        m_points[i] = Point{float(p.x * c + p.y * s + from.x), float(p.y * c - p.x * s + from.y)};
    }
}

void CCourseArrow::Draw(const CLightningView& view) const {
    if (m_empty) return;
    const float ox = float(view.GetX() - view.GetScrollX()), oy = float(view.GetY() - view.GetScrollY());
    for (size_t i = 0; i < kPoints; ++i) {
        const Point& a = m_points[i];
        const Point& b = m_points[(i + 1) % kPoints];
        rdx_DrawLine(std::trunc(a.x + ox), std::trunc(a.y + oy), std::trunc(b.x + ox), std::trunc(b.y + oy));
    }
}

Rect CCourseArrow::ScreenRect(const CLightningView& view) const {
    if (m_empty) return {};
    float left = m_points[0].x, right = left, top = m_points[0].y, bottom = top;
    for (const Point& p : m_points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int32_t ox = view.GetX() - view.GetScrollX(), oy = view.GetY() - view.GetScrollY();
    return Rect{int32_t(std::floor(left)) + ox, int32_t(std::floor(top)) + oy, int32_t(std::ceil(right)) + ox + 1,
                int32_t(std::ceil(bottom)) + oy + 1};
}

void CCourseArrow::Invalidate(CLightningView& view) const {
    // The view keeps the rectangle to its own area.
    const Rect r = ScreenRect(view);
    if (!r.IsEmpty()) view.InvalidateRect(r);
}

} // namespace velmora
