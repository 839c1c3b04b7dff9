#pragma once
// How one path arrow is routed between two module boxes: straight segments,
// four-pixel stepped corners and a filled triangular head, all in canvas
// pixels (x to the right, y downwards). The route is a list of drawing steps
// so that it can be checked without a window and painted on any surface.
#include <cstdint>
#include <vector>

namespace designer {

struct BoxRect {
    double left = 0, top = 0, width = 0, height = 0;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct DrawStep {
    enum class Kind { MoveTo, LineTo, Pixel, Head };
    Kind kind = Kind::MoveTo;
    Point at; // MoveTo, LineTo, Pixel; the tip of a Head
    std::vector<Point> polygon; // Head: its three corners
    bool operator==(const DrawStep&) const = default;
};

enum class RouteKind { Vertical, Horizontal, Around };

struct Route {
    RouteKind kind = RouteKind::Vertical;
    std::vector<DrawStep> steps;
};

// The route from the source box to the destination box.
Route RoutePath(const BoxRect& source, const BoxRect& destination);

// Rounding of a box measure to a whole pixel, halves to even.
int RoundHalfEven(double v);

} // namespace designer
