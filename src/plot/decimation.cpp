#include "plot/decimation.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// How far outside the shown pixels a vertex may lie: farther ones are pulled in, where float
// vertex coordinates keep their precision and the segment still leaves in the same direction
// to within a pixel.
constexpr double offscreenLimit = 1e5;

// The data x at the left and right of the shown columns, low to high whichever way the axis runs.
std::pair<double, double> shownX(const Mapping &mapping, const QRect &shown)
{
    const double a = mapping.dataX(shown.left()), b = mapping.dataX(shown.left() + shown.width());
    return {std::min(a, b), std::max(a, b)};
}

class PathBuilder {
public:
    PathBuilder(const Mapping &mapping, const QRect &shown) : mapping_(mapping), shown_(shown) {}

    // Sample by sample; with steps, each y held until the next x.
    void addSamples(const Samples &samples, std::size_t first, std::size_t last, bool steps)
    {
        double held = NAN;
        samples.visit(first, last, [&](double x, double y) {
            const double px = mapping_.px(x);
            if (std::isnan(px))
                return breakLine();
            if (steps && !std::isnan(held) && !run_.empty())
                add(px, held);
            add(px, y);
            held = y;
        });
    }

    // The samples [first, last) as a vertical stroke at px. A NaN among them is too narrow to
    // show; the line breaks only at a NaN first or last sample.
    void addColumn(const Samples &samples, std::size_t first, std::size_t last, double px)
    {
        const Extremes extremes = samples.range(first, last);
        add(px, samples.y(first));
        if (!extremes.empty()) {
            add(px, extremes.lo);
            add(px, extremes.hi);
        }
        add(px, samples.y(last - 1));
    }

    std::vector<Polyline> finish()
    {
        breakLine();
        return std::move(runs_);
    }

private:
    void add(double px, double y)
    {
        const double py = mapping_.py(y);
        if (std::isnan(py))
            return breakLine();
        const QPointF p(std::clamp(px, shown_.left() - offscreenLimit, shown_.left() + shown_.width() + offscreenLimit),
                        std::clamp(py, shown_.top() - offscreenLimit, shown_.top() + shown_.height() + offscreenLimit));
        if (run_.empty() || run_.back() != p)
            run_.push_back(p);
    }
    void breakLine()
    {
        if (!run_.empty())
            runs_.push_back(std::move(run_));
        run_.clear();
    }

    const Mapping &mapping_;
    const QRect shown_;
    Polyline run_;
    std::vector<Polyline> runs_;
};

} // namespace

ShownSamples shownSamples(const Samples &samples, const Mapping &mapping, const QRect &shown)
{
    const auto [lo, hi] = shownX(mapping, shown);
    const std::size_t first = samples.lowerBound(lo), last = samples.lowerBound(hi);
    return {first, last, first ? first - 1 : 0, std::min(samples.size(), last + 1)};
}

std::size_t columnEnd(const Samples &samples, const Mapping &mapping, const QRect &shown, std::size_t k)
{
    // Column k holds the samples from its left edge to the next one's, in data order, whichever
    // way the axis runs.
    const auto [lo, hi] = shownX(mapping, shown);
    return samples.lowerBound(mapping.alongX(lo, hi, double(k + 1) / double(shown.width())));
}

std::vector<Polyline> linePath(const Samples &samples, const Mapping &mapping, const QRect &shown, bool steps)
{
    if (!mapping.valid() || shown.isEmpty())
        return {};
    PathBuilder path(mapping, shown);
    const auto [lo, hi] = shownX(mapping, shown);
    const ShownSamples range = shownSamples(samples, mapping, shown);
    const auto columns = std::size_t(shown.width());
    if (range.after - range.before <= 2 * columns) {
        path.addSamples(samples, range.before, range.after, steps);
        return path.finish();
    }
    path.addSamples(samples, range.before, range.first, steps);
    std::size_t start = range.first;
    for (std::size_t k = 0; k < columns; ++k) {
        const std::size_t end = k + 1 == columns ? range.last : columnEnd(samples, mapping, shown, k);
        if (end > start)
            path.addColumn(samples, start, end, mapping.px(mapping.alongX(lo, hi, (double(k) + 0.5) / double(columns))));
        start = std::max(start, end);
    }
    path.addSamples(samples, range.last, range.after, steps);
    return path.finish();
}

std::vector<QPointF> scatterPoints(const Samples &samples, const Mapping &mapping, const QRect &shown)
{
    if (!mapping.valid() || shown.isEmpty())
        return {};
    ShownSamples range{0, samples.size(), 0, samples.size()};
    if (samples.ascending())
        range = shownSamples(samples, mapping, shown);
    std::vector<bool> taken(std::size_t(shown.width()) * std::size_t(shown.height()));
    std::vector<QPointF> points;
    const double left = shown.left(), top = shown.top(), right = left + shown.width(), bottom = top + shown.height();
    samples.visit(range.first, range.last, [&](double x, double y) {
        const double px = mapping.px(x), py = mapping.py(y);
        // NaN fails both comparisons and is left out with what lies outside.
        if (!(px >= left && px < right && py >= top && py < bottom))
            return;
        const std::size_t cell = std::size_t(py - top) * std::size_t(shown.width()) + std::size_t(px - left);
        if (!taken[cell]) {
            taken[cell] = true;
            points.push_back({std::floor(px) + 0.5, std::floor(py) + 0.5});
        }
    });
    return points;
}

} // namespace vela
