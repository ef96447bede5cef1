/*
 * Summarises samples as a binary tree of extremes: extend() fills in the groups that new samples
 * complete, and range() combines a few of them with the loose samples at either end.
 */
#include "plot/pyramid.h"

namespace vela {

// A capacity of 32 gives levels of 4, 2 and 1 entries; below 8 there are none.
BlockPyramid::BlockPyramid(std::size_t capacity)
{
    for (std::size_t size = group; size <= capacity; size *= 2)
        levels_.emplace_back(capacity / size);
}

// Levels go bottom up, since each reads the one below. Growing from 5 to 17 samples completes
// groups 0 and 1 of eight and group 0 of sixteen.
void BlockPyramid::extend(const double *y, std::size_t filled, std::size_t count)
{
    for (std::size_t level = 0, size = group; level < levels_.size(); ++level, size *= 2) {
        std::vector<Extremes> &entries = levels_[level];
        // The groups that the new samples complete.
        for (std::size_t g = filled / size, end = count / size; g < end; ++g) {
            Extremes extremes;
            if (level == 0) {
                for (std::size_t i = g * size; i < (g + 1) * size; ++i)
                    extremes.add(y[i]);
            } else {
                extremes.add(levels_[level - 1][2 * g]);
                extremes.add(levels_[level - 1][2 * g + 1]);
            }
            entries[g] = extremes;
        }
    }
}

Extremes BlockPyramid::range(const double *y, std::size_t first, std::size_t last) const
{
    Extremes extremes;
    const std::size_t groupsFrom = (first + group - 1) / group, groupsTo = last / group;
    // Without a whole group inside, the end loops below would overrun: for [9, 15) the first would
    // read up to 16.
    if (levels_.empty() || groupsFrom >= groupsTo) {
        for (std::size_t i = first; i < last; ++i)
            extremes.add(y[i]);
        return extremes;
    }
    for (std::size_t i = first; i < groupsFrom * group; ++i)
        extremes.add(y[i]);
    for (std::size_t i = groupsTo * group; i < last; ++i)
        extremes.add(y[i]);
    // Whole groups, bottom up: an unpaired group at either end is taken at its level, the rest
    // is the pairs' range one level up.
    std::size_t lo = groupsFrom, hi = groupsTo;
    // For [5, 50), groups 1 to 5 remain: entry 1 is taken at level 0, then entries 1 and 2 at
    // level 1.
    for (std::size_t level = 0; lo < hi; ++level, lo /= 2, hi /= 2) {
        if (lo % 2)
            extremes.add(levels_[level][lo++]);
        if (hi % 2)
            extremes.add(levels_[level][--hi]);
    }
    return extremes;
}

} // namespace vela
