#include "plot/decimation.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// Pixels far beyond the area are pulled in, where vertex coordinates keep their precision.
constexpr double reach = 1e5;

// The samples [first, last) that show in the visible x range, with one more on either side for the
// lines that leave it.
struct Visible {
    std::size_t first, last, from, to;
};

Visible visible(const Samples &samples, const Mapping &mapping)
{
    if (!samples.ascending())
        return {0, samples.size(), 0, samples.size()};
    const std::size_t first = samples.lowerBound(std::min(mapping.xMin, mapping.xMax));
    const std::size_t last = samples.lowerBound(std::max(mapping.xMin, mapping.xMax));
    return {first, last, first ? first - 1 : 0, std::min(samples.size(), last + 1)};
}

class PathBuilder {
public:
    explicit PathBuilder(const Mapping &mapping) : mapping_(mapping) {}

    // Sample by sample; with `merge`, a sample in the pixel of the one before is left out.
    void addSamples(const Samples &samples, std::size_t first, std::size_t last, bool merge)
    {
        samples.visit(first, last, [&](double x, double y) {
            if (std::isnan(x) || std::isnan(y))
                return breakLine();
            const QPointF p = point(mapping_.px(x), mapping_.py(y));
            if (!merge || run_.empty() || std::floor(p.x()) != std::floor(run_.back().x())
                || std::floor(p.y()) != std::floor(run_.back().y()))
                run_.push_back(p);
        });
    }

    // The samples [first, last) as a vertical stroke at px. A NaN among them is too narrow to
    // show; the line breaks only at a NaN first or last sample.
    void addColumn(const Samples &samples, std::size_t first, std::size_t last, double px)
    {
        const Extremes extremes = samples.range(first, last);
        const double head = samples.y(first), tail = samples.y(last - 1);
        add(px, head);
        if (!extremes.empty()) {
            add(px, extremes.lo);
            add(px, extremes.hi);
        }
        add(px, tail);
    }

    std::vector<Polyline> finish()
    {
        breakLine();
        return std::move(runs_);
    }

private:
    void add(double px, double y)
    {
        if (std::isnan(y))
            return breakLine();
        const QPointF p = point(px, mapping_.py(y));
        if (run_.empty() || run_.back() != p)
            run_.push_back(p);
    }
    QPointF point(double px, double py) const
    {
        const QRectF &a = mapping_.area;
        return {std::clamp(px, a.left() - reach, a.right() + reach), std::clamp(py, a.top() - reach, a.bottom() + reach)};
    }
    void breakLine()
    {
        if (!run_.empty())
            runs_.push_back(std::move(run_));
        run_.clear();
    }

    const Mapping &mapping_;
    Polyline run_;
    std::vector<Polyline> runs_;
};

} // namespace

std::vector<Polyline> linePath(const Samples &samples, const Mapping &mapping)
{
    PathBuilder path(mapping);
    if (!mapping.valid())
        return {};
    const Visible range = visible(samples, mapping);
    const auto columns = std::size_t(std::lround(mapping.area.width()));
    if (!samples.ascending() || range.to - range.from <= 2 * columns) {
        path.addSamples(samples, range.from, range.to, !samples.ascending());
        return path.finish();
    }
    // Column k holds the samples from its left edge to the next one's, in data order, whichever
    // way the axis runs.
    const double lo = std::min(mapping.xMin, mapping.xMax), hi = std::max(mapping.xMin, mapping.xMax);
    path.addSamples(samples, range.from, range.first, false);
    std::size_t start = range.first;
    for (std::size_t k = 0; k < columns; ++k) {
        const std::size_t end = k + 1 == columns ? range.last : samples.lowerBound(Mapping::along(lo, hi, double(k + 1) / double(columns)));
        if (end > start)
            path.addColumn(samples, start, end, mapping.px(Mapping::along(lo, hi, (double(k) + 0.5) / double(columns))));
        start = std::max(start, end);
    }
    path.addSamples(samples, range.last, range.to, false);
    return path.finish();
}

std::vector<QPointF> scatterPoints(const Samples &samples, const Mapping &mapping)
{
    if (!mapping.valid())
        return {};
    const Visible range = visible(samples, mapping);
    const QRect area = mapping.area.toAlignedRect();
    std::vector<bool> taken(std::size_t(area.width()) * std::size_t(area.height()));
    std::vector<QPointF> points;
    samples.visit(range.first, range.last, [&](double x, double y) {
        const double px = mapping.px(x), py = mapping.py(y);
        // NaN fails both comparisons and is left out with what lies outside.
        if (!(px >= area.left() && px < area.left() + area.width() && py >= area.top() && py < area.top() + area.height()))
            return;
        const std::size_t cell = std::size_t(py - area.top()) * std::size_t(area.width()) + std::size_t(px - area.left());
        if (!taken[cell]) {
            taken[cell] = true;
            points.push_back({std::floor(px) + 0.5, std::floor(py) + 0.5});
        }
    });
    return points;
}

} // namespace vela
