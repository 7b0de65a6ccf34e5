#pragma once
// Points and rectangles of the 2D engine: three-component points (x, y and a
// depth z) and rectangles as left, top, right, bottom.

#include <cstdint>

namespace velmora {

struct Point3 {
    int32_t x = 0, y = 0, z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
    Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

} // namespace velmora
