#pragma once
// The arrow a battle draws from one of the player's ships to the point the
// player drags to: a shaft 20 pixels wide and a head 40 wide and 20 long,
// its tip on the drag's end; a drag shorter than the head is all head.

#include "2DLib/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CLightningView;

class CCourseArrow {
public:
    struct Point {
        float x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };
    struct WorldPoint {
        int32_t x = 0, y = 0;
    };
    static constexpr size_t kPoints = 7;

    virtual ~CCourseArrow() = default;

    // The outline from `from` to `to`, world pixels. A drag of no length
    // has no direction and leaves no outline.
    void Set(WorldPoint from, WorldPoint to);
    // The outline's lines in the current colour, and its rectangle on the
    // screen marked dirty (nothing when there is no outline).
    void Draw(const CLightningView& view) const;
    void Invalidate(CLightningView& view) const;
    // The outline's rectangle on the screen, grown one pixel right and down.
    Rect ScreenRect(const CLightningView& view) const;

    bool IsEmpty() const { return m_empty; }
    const std::array<Point, kPoints>& Points() const { return m_points; }

private:
    std::array<Point, kPoints> m_points{};
    bool m_empty = true;
};

} // namespace velmora
