#pragma once
// Points, sizes and rectangles of the GUI layer, in pixels of the parent window.
#include <ostream>

namespace geo {

// A position (x, y) or a size (width, height).
template <class T>
struct point_t {
    T x{};
    T y{};

    constexpr point_t() = default;
    constexpr point_t(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const point_t&, const point_t&) = default;
};

template <class T>
struct rect_t {
    T x{};
    T y{};
    T width{};
    T height{};

    constexpr rect_t() = default;
    constexpr rect_t(T x_, T y_, T width_, T height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr T right() const { return x + width; }
    constexpr T bottom() const { return y + height; }
    constexpr point_t<T> size() const { return point_t<T>(width, height); }
    friend constexpr bool operator==(const rect_t&, const rect_t&) = default;
};

template <class T>
std::ostream& operator<<(std::ostream& out, const point_t<T>& p)
{
    return out << '(' << p.x << ", " << p.y << ')';
}

template <class T>
std::ostream& operator<<(std::ostream& out, const rect_t<T>& r)
{
    return out << '(' << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ')';
}

} // namespace geo
