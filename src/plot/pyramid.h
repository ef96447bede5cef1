// The min/max summary of a block of samples, built as the block fills: levels of groups of 8, 16,
// 32 … samples, each entry written once, when its group is complete. Readers of the samples
// written before never see an entry they use change, so the render thread reads a block while
// the writer appends to it.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace vela {

// The extremes of some values, NaN left out.
struct Extremes {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    bool empty() const { return lo > hi; }
    void add(double y)
    {
        // NaN fails both comparisons.
        lo = y < lo ? y : lo;
        hi = y > hi ? y : hi;
    }
    void add(const Extremes &e)
    {
        lo = e.lo < lo ? e.lo : lo;
        hi = e.hi > hi ? e.hi : hi;
    }
};

class BlockPyramid {
public:
    // Samples of the smallest groups: ranges shorter than this are read from the samples.
    static constexpr std::size_t group = 8;

    explicit BlockPyramid(std::size_t capacity);

    // The samples grew from y[0, filled) to y[0, count).
    void extend(const double *y, std::size_t filled, std::size_t count);
    // The extremes of y[first, last), once y[0, last) has been summarised.
    Extremes range(const double *y, std::size_t first, std::size_t last) const;

private:
    // Level l holds the groups of group << l samples; each level is made whole at first, so that
    // an entry stays where a reader finds it.
    std::vector<std::vector<Extremes>> levels_;
};

} // namespace vela
