#include "plot/areas.h"

#include "plot/decimation.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// As for lines, vertices far outside the shown pixels are pulled in, where floats keep their
// precision.
constexpr double offscreenLimit = 1e5;

class AreaBuilder {
public:
    AreaBuilder(const Mapping &mapping, const QRect &shown, Vertices &out) : mapping_(mapping), shown_(shown), out_(out) {}

    double px(double x) const { return clamped(mapping_.px(x), shown_.left(), shown_.width()); }
    double py(double y) const { return clamped(mapping_.py(y), shown_.top(), shown_.height()); }
    // Zero's row, or the bottom where zero has none (on a log axis).
    double baseline() const
    {
        const double zero = mapping_.py(0);
        return std::isnan(zero) ? shown_.top() + shown_.height() + offscreenLimit : py(0);
    }

    // The quad from (x0, top0)-(x0, bottom0) to (x1, top1)-(x1, bottom1), in pixels; NaN: none.
    void add(double x0, double top0, double bottom0, double x1, double top1, double bottom1)
    {
        const double corners[] = {x0, top0, bottom0, x1, top1, bottom1};
        if (std::any_of(std::begin(corners), std::end(corners), [](double v) { return std::isnan(v); }))
            return;
        for (const QPointF &p : {QPointF(x0, top0), QPointF(x0, bottom0), QPointF(x1, top1), QPointF(x0, bottom0),
                                 QPointF(x1, bottom1), QPointF(x1, top1)})
            out_.push_back({float(p.x()), float(p.y())});
    }

private:
    static double clamped(double v, double from, double length)
    {
        return std::isnan(v) ? v : std::clamp(v, from - offscreenLimit, from + length + offscreenLimit);
    }

    const Mapping &mapping_;
    const QRect shown_;
    Vertices &out_;
};

// Calls sample(i) for each neighbouring pair (i, i + 1) shown when few show, else column(first,
// last, left) for each pixel column's samples [first, last) at its left edge. Samples whose x is
// not sorted have no columns: they fill nothing.
template <class PerSample, class PerColumn>
void overShown(const Samples &samples, const Mapping &mapping, const QRect &shown, PerSample &&sample, PerColumn &&column)
{
    if (!mapping.valid() || shown.isEmpty() || !samples.ascending())
        return;
    const ShownSamples range = shownSamples(samples, mapping, shown);
    const auto columns = std::size_t(shown.width());
    if (range.after - range.before <= 2 * columns) {
        for (std::size_t i = range.before; i + 1 < range.after; ++i)
            sample(i);
        return;
    }
    // The pairs that leave the shown columns on either side, then the columns between.
    if (range.first > range.before)
        sample(range.before);
    if (range.after > range.last && range.last > 0)
        sample(range.last - 1);
    std::size_t start = range.first;
    const bool flipped = mapping.xMin > mapping.xMax;
    for (std::size_t k = 0; k < columns; ++k) {
        const std::size_t end = k + 1 == columns ? range.last : columnEnd(samples, mapping, shown, k);
        if (end > start)
            column(start, end, double(flipped ? shown.left() + shown.width() - 1 - int(k) : shown.left() + int(k)));
        start = std::max(start, end);
    }
}

} // namespace

void addBandArea(const Samples &upper, const Samples &lower, const Mapping &mapping, const QRect &shown, Vertices &out)
{
    AreaBuilder area(mapping, shown, out);
    overShown(
        upper, mapping, shown,
        [&](std::size_t i) {
            area.add(area.px(upper.x(i)), area.py(upper.y(i)), area.py(lower.y(i)), area.px(upper.x(i + 1)), area.py(upper.y(i + 1)),
                     area.py(lower.y(i + 1)));
        },
        [&](std::size_t first, std::size_t last, double left) {
            Extremes e = upper.range(first, last);
            e.add(lower.range(first, last));
            if (!e.empty())
                area.add(left, area.py(e.hi), area.py(e.lo), left + 1, area.py(e.hi), area.py(e.lo));
        });
}

void addBarsArea(const Samples &bars, const Mapping &mapping, const QRect &shown, Vertices &out)
{
    AreaBuilder area(mapping, shown, out);
    const double base = area.baseline();
    overShown(
        bars, mapping, shown,
        [&](std::size_t i) {
            const double top = area.py(bars.y(i));
            area.add(area.px(bars.x(i)), top, base, area.px(bars.x(i + 1)), top, base);
        },
        [&](std::size_t first, std::size_t last, double left) {
            Extremes e = bars.range(first, last);
            if (e.empty())
                return;
            // The column's span from zero: to its highest bar, and down to its lowest below zero.
            const double top = std::min({area.py(e.hi), area.py(e.lo), base}), bottom = std::max({area.py(e.hi), area.py(e.lo), base});
            area.add(left, top, bottom, left + 1, top, bottom);
        });
}

} // namespace vela
