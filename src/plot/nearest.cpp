#include "plot/nearest.h"

#include <cmath>
#include <limits>

namespace vela {

namespace {

// Ranges of up to this many samples are read sample by sample.
constexpr std::size_t fewSamples = 32;
constexpr std::size_t noSample = std::numeric_limits<std::size_t>::max();

// How far v lies outside the interval between a and b, given in either order; 0 inside.
double gap(double v, double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    return v < lo ? lo - v : v > hi ? v - hi : 0;
}

// The multiple of the largest power of two in (a, b), so that halves are kept, and summarised, in
// whole groups of samples.
std::size_t aligned(std::size_t a, std::size_t b)
{
    std::size_t step = 1;
    while ((a ^ (b - 1)) / 2 >= step)
        step *= 2;
    return (b - 1) / step * step;
}

class Search {
public:
    Search(const Samples &samples, const Mapping &mapping, QPointF at, double within, Nearest mode)
        : samples_(samples), mapping_(mapping), at_(at), mode_(mode), best_(within)
    {
    }

    std::optional<NearestSample> run()
    {
        const std::size_t n = samples_.size();
        visit(0, n, bound(0, n));
        if (found_ == noSample)
            return std::nullopt;
        const double x = samples_.x(found_), y = samples_.y(found_);
        return NearestSample{found_, x, y, {mapping_.px(x), mapping_.py(y)}, best_};
    }

private:
    // Whether a sample from `first` on at `distance` would be a better answer than the best so far:
    // nearer, or as near and earlier. NaN never is.
    bool better(std::size_t first, double distance) const
    {
        return distance < best_ || (distance == best_ && first < found_);
    }

    // The least distance a sample of [first, last) can have; NaN when none can be the answer.
    double bound(std::size_t first, std::size_t last) const
    {
        // Pixels run one way along ascending x, so a range's ends are its nearest and farthest x.
        const double ends = samples_.ascending() ? gap(at_.x(), mapping_.px(samples_.x(first)), mapping_.px(samples_.x(last - 1))) : 0;
        // Within a block, the pyramid's extremes of y; whole blocks have their bounds.
        if (last - first < Block::full) {
            const Extremes y = samples_.range(first, last);
            if (y.empty())
                return NAN;
            return mode_ == Nearest::X ? ends : std::hypot(ends, gap(at_.y(), mapping_.py(y.lo), mapping_.py(y.hi)));
        }
        const std::optional<Bounds> b = samples_.blockBounds(first, last);
        if (!b)
            return NAN;
        const double dx = std::max(ends, gap(at_.x(), mapping_.px(b->xMin), mapping_.px(b->xMax)));
        return mode_ == Nearest::X ? dx : std::hypot(dx, gap(at_.y(), mapping_.py(b->yMin), mapping_.py(b->yMax)));
    }

    // Nearer parts first, so that the best so far soon leaves the rest out.
    void visit(std::size_t first, std::size_t last, double least)
    {
        if (!better(first, least))
            return;
        if (last - first <= fewSamples)
            return read(first, last);
        const std::size_t middle = first + (aligned(samples_.place(first), samples_.place(last)) - samples_.place(first));
        const double before = bound(first, middle), after = bound(middle, last);
        if (after < before) {
            visit(middle, last, after);
            visit(first, middle, before);
        } else {
            visit(first, middle, before);
            visit(middle, last, after);
        }
    }

    void read(std::size_t first, std::size_t last)
    {
        std::size_t i = first;
        samples_.visit(first, last, [&](double x, double y) {
            if (std::isfinite(x) && std::isfinite(y))
                consider(i, x, y);
            ++i;
        });
    }

    void consider(std::size_t i, double x, double y)
    {
        const double dx = std::abs(mapping_.px(x) - at_.x()), dy = mode_ == Nearest::X ? 0 : std::abs(mapping_.py(y) - at_.y());
        // Most samples read are too far along one axis alone: they are left out before the hypotenuse.
        if (dx > best_ || dy > best_)
            return;
        const double distance = std::hypot(dx, dy);
        if (better(i, distance)) {
            best_ = distance;
            found_ = i;
        }
    }

    const Samples &samples_;
    const Mapping &mapping_;
    const QPointF at_;
    const Nearest mode_;
    double best_;
    std::size_t found_ = noSample;
};

} // namespace

std::optional<NearestSample> nearestSample(const Samples &samples, const Mapping &mapping, QPointF at, double within, Nearest mode)
{
    if (samples.size() == 0 || !mapping.valid() || !std::isfinite(at.x()) || !std::isfinite(at.y()))
        return std::nullopt;
    return Search(samples, mapping, at, within, mode).run();
}

} // namespace vela
