// The routing of one path arrow between two boxes.
#include <designer/PathRouting.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace designer {

namespace {

Point Step(int angle) {
    switch (angle) {
    case 0: return {1, 0};
    case 90: return {0, -1};
    case 180: return {-1, 0};
    default: return {0, 1}; // 270
    }
}

class Pen {
public:
    void MoveTo(int x, int y) { steps.push_back({DrawStep::Kind::MoveTo, {x, y}, {}}); }
    void LineTo(int x, int y) { steps.push_back({DrawStep::Kind::LineTo, {x, y}, {}}); }
    void Pixel(int x, int y) { steps.push_back({DrawStep::Kind::Pixel, {x, y}, {}}); }
    // A straight line to (x, y), then a stepped quarter turn; the pen ends
    // four pixels further along both headings.
    void Corner(int x, int y, int in, int out) {
        const Point u = Step(in), v = Step(out);
        LineTo(x, y);
        Pixel(x, y);
        Pixel(x + u.x + v.x, y + u.y + v.y);
        Pixel(x + 2 * u.x + v.x, y + 2 * u.y + v.y);
        Pixel(x + 3 * u.x + 2 * v.x, y + 3 * u.y + 2 * v.y);
        Pixel(x + 3 * u.x + 3 * v.x, y + 3 * u.y + 3 * v.y);
        MoveTo(x + 4 * u.x + 4 * v.x, y + 4 * u.y + 4 * v.y);
    }
    void Head(int x, int y, bool east) {
        DrawStep s{DrawStep::Kind::Head, {x, y}, {}};
        if (east)
            s.polygon = {{x, y}, {x - 10, y - 5}, {x - 10, y + 5}};
        else
            s.polygon = {{x, y}, {x - 5, y - 10}, {x + 5, y - 10}};
        steps.push_back(std::move(s));
    }
    std::vector<DrawStep> steps;
};

void Vertical(Pen& pen, int x1, int y1, int x2, int y2) {
    pen.MoveTo(x1, y1);
    int endX = x1;
    if (std::abs(x2 - x1) >= 19) {
        if (x2 > x1) {
            pen.Corner(x1, y1 + 10, 270, 0);
            pen.Corner(x2 - 4, y1 + 14, 0, 270);
        } else {
            pen.Corner(x1, y1 + 10, 270, 180);
            pen.Corner(x2 + 4, y1 + 14, 180, 270);
        }
        endX = x2;
    }
    pen.LineTo(endX, y2);
    pen.Head(endX, y2, false);
}

void Horizontal(Pen& pen, int x1, int y1, int x2, int y2) {
    pen.MoveTo(x1, y1);
    int endY = y1;
    if (std::abs(y2 - y1) >= 9) {
        if (y2 < y1) {
            pen.Corner(x1 + 10, y1, 0, 90);
            pen.Corner(x1 + 14, y2 + 4, 90, 0);
        } else {
            pen.Corner(x1 + 10, y1, 0, 270);
            pen.Corner(x1 + 14, y2 - 4, 270, 0);
        }
        endY = y2;
    }
    pen.LineTo(x2, endY);
    pen.Head(x2, endY, true);
}

void Around(Pen& pen, int x1, int y1, int x2, int y2) {
    pen.MoveTo(x1, y1);
    if (y2 > y1 + 4 && x2 - x1 > 14) {
        pen.Corner(x1, y2 - 4, 270, 0);
    } else {
        int xl = 0;
        if (x2 - 14 <= x1 - 91)
            xl = x2 - 14;
        else if (y2 < y1)
            xl = x1 - 91;
        else
            xl = std::min(x2 - 14, x1 - 8);
        int yb = y1 + 14;
        if (std::abs(yb - y2) < 8) yb = y2 + 8;
        pen.Corner(x1, yb - 4, 270, 180);
        if (yb > y2) {
            pen.Corner(xl + 4, yb, 180, 90);
            pen.Corner(xl, y2 + 4, 90, 0);
        } else {
            pen.Corner(xl + 4, yb, 180, 270);
            pen.Corner(xl, y2 - 4, 270, 0);
        }
    }
    pen.LineTo(x2, y2);
    pen.Head(x2, y2, true);
}

} // namespace

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

Route RoutePath(const BoxRect& s, const BoxRect& d) {
    const int sRight = RoundHalfEven(s.left + s.width);
    const int sMidY = RoundHalfEven(s.top + s.height / 2);
    const int sMidX = RoundHalfEven(s.left + s.width / 2);
    const int sBottom = RoundHalfEven(s.top + s.height);
    const int dLeft = RoundHalfEven(d.left);
    const int dMidY = RoundHalfEven(d.top + d.height / 2);
    const int dMidX = RoundHalfEven(d.left + d.width / 2);
    const int dTop = RoundHalfEven(d.top);

    const int gapDown = dTop - sBottom;
    const int gapRight = dLeft - sRight;
    Route r;
    Pen pen;
    if (gapDown >= 28 || (std::abs(dMidX - sMidX) <= 18 && gapDown > 10)) {
        r.kind = RouteKind::Vertical;
        Vertical(pen, sMidX, sBottom, dMidX, dTop);
    } else if (gapRight >= 28 || (std::abs(dMidY - sMidY) <= 18 && gapRight > 10)) {
        r.kind = RouteKind::Horizontal;
        Horizontal(pen, sRight, sMidY, dLeft, dMidY);
    } else {
        r.kind = RouteKind::Around;
        Around(pen, sMidX, sBottom, dLeft, dMidY);
    }
    r.steps = std::move(pen.steps);
    return r;
}

} // namespace designer
