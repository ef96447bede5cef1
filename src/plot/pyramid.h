// The min/max pyramid of a series' y values: levels of blocks, each level halving the one below,
// so that the extremes of any range of samples cost a few steps per level, not one per sample.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace vela {

// The extremes of some samples, NaN left out; `gap` tells that a NaN was among them.
struct Extremes {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool gap = false;

    bool empty() const { return lo > hi; }
    void add(double y)
    {
        if (y != y) {
            gap = true;
            return;
        }
        lo = y < lo ? y : lo;
        hi = y > hi ? y : hi;
    }
    void add(const Extremes &e)
    {
        lo = e.lo < lo ? e.lo : lo;
        hi = e.hi > hi ? e.hi : hi;
        gap = gap || e.gap;
    }
};

class MinMaxPyramid {
public:
    MinMaxPyramid() = default;
    // Samples of the lowest level's blocks: shorter ranges are read from the samples themselves.
    static constexpr std::size_t block = 8;

    // A pyramid over y; none (every range scanned) when y is short.
    explicit MinMaxPyramid(const std::vector<double> &y);

    // The extremes of y[first, last).
    Extremes range(const std::vector<double> &y, std::size_t first, std::size_t last) const;

private:
    std::vector<std::vector<Extremes>> levels_;
};

} // namespace vela
