// From data to item pixels and back: xMin at the area's left, yMin at its bottom. A range given
// high to low flips its axis. Differences are taken of halves, so that any two finite doubles
// have a finite distance and the whole range of doubles maps without overflow.
#pragma once

#include <QRectF>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace vela {

// Half of b - a, finite for any finite a and b.
inline double halfSpan(double a, double b)
{
    return b * 0.5 - a * 0.5;
}

struct Mapping {
    double xMin, xMax, yMin, yMax;
    QRectF area;

    bool valid() const
    {
        return std::isfinite(halfSpan(xMin, xMax)) && std::isfinite(halfSpan(yMin, yMax)) && xMin != xMax && yMin != yMax
               && area.width() >= 1 && area.height() >= 1;
    }
    double px(double x) const { return area.left() + halfSpan(xMin, x) / halfSpan(xMin, xMax) * area.width(); }
    double py(double y) const { return area.bottom() - halfSpan(yMin, y) / halfSpan(yMin, yMax) * area.height(); }
    double dataX(double px) const { return along(xMin, xMax, (px - area.left()) / area.width()); }
    double dataY(double py) const { return along(yMin, yMax, (area.bottom() - py) / area.height()); }

    // The value a fraction of the way from a to b.
    static double along(double a, double b, double fraction)
    {
        const double step = halfSpan(a, b) * fraction;
        return a + step + step;
    }
};

inline bool operator==(const Mapping &a, const Mapping &b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax && a.area == b.area;
}

// The narrowest range about a and b an axis of `pixels` pixels shows: below it, neighbouring pixels
// would share a double, and tick labels would run out of digits.
inline double smallestSpan(double a, double b, double pixels)
{
    const double magnitude = std::max({std::abs(a), std::abs(b), DBL_MIN});
    return magnitude * DBL_EPSILON * 4 * std::max(pixels, 1.0);
}

// The range a..b, finite (infinite ends pulled in to the largest doubles) and widened about
// `anchor` to at least the smallest span, in the direction it was given.
inline std::pair<double, double> resolvable(double a, double b, double anchor, double pixels)
{
    const bool flipped = a > b;
    double lo = std::clamp(std::min(a, b), -DBL_MAX, DBL_MAX), hi = std::clamp(std::max(a, b), -DBL_MAX, DBL_MAX);
    const double least = smallestSpan(lo, hi, pixels);
    if (halfSpan(lo, hi) * 2 < least) {
        const double at = std::clamp(anchor, lo, hi);
        const double before = lo < hi ? (at - lo) / (hi - lo) : 0.5;
        lo = std::clamp(at - least * before, -DBL_MAX, DBL_MAX - least);
        hi = lo + least;
    }
    return flipped ? std::pair(hi, lo) : std::pair(lo, hi);
}

} // namespace vela
