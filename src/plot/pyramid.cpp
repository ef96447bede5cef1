#include "plot/pyramid.h"

#include <algorithm>

namespace vela {

namespace {

// Below this many samples a frame scans them all as fast as it would read the pyramid.
constexpr std::size_t smallest = 1 << 14;

} // namespace

MinMaxPyramid::MinMaxPyramid(const std::vector<double> &y)
{
    if (y.size() < smallest)
        return;
    std::vector<Extremes> level((y.size() + block - 1) / block);
    for (std::size_t b = 0; b < level.size(); ++b) {
        for (std::size_t i = b * block, end = std::min(i + block, y.size()); i < end; ++i)
            level[b].add(y[i]);
    }
    levels_.push_back(std::move(level));
    while (levels_.back().size() > 1) {
        const std::vector<Extremes> &below = levels_.back();
        std::vector<Extremes> above((below.size() + 1) / 2);
        for (std::size_t i = 0; i < below.size(); ++i)
            above[i / 2].add(below[i]);
        levels_.push_back(std::move(above));
    }
}

Extremes MinMaxPyramid::range(const std::vector<double> &y, std::size_t first, std::size_t last) const
{
    Extremes extremes;
    const std::size_t blocksFrom = (first + block - 1) / block, blocksTo = last / block;
    if (levels_.empty() || blocksFrom >= blocksTo) {
        for (std::size_t i = first; i < last; ++i)
            extremes.add(y[i]);
        return extremes;
    }
    for (std::size_t i = first; i < blocksFrom * block; ++i)
        extremes.add(y[i]);
    for (std::size_t i = blocksTo * block; i < last; ++i)
        extremes.add(y[i]);
    // Whole blocks, bottom up: an unpaired block at either end is taken at its level, the rest
    // is the pairs' range one level up.
    std::size_t lo = blocksFrom, hi = blocksTo;
    for (std::size_t level = 0; lo < hi; ++level, lo /= 2, hi /= 2) {
        if (lo % 2)
            extremes.add(levels_[level][lo++]);
        if (hi % 2)
            extremes.add(levels_[level][--hi]);
    }
    return extremes;
}

} // namespace vela
