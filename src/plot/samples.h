// The samples of a series: y values against x values or against their index. A Samples never
// changes once made, so the render thread reads it while Python makes the next one. They are kept
// in blocks that successive Samples share: appending writes into the last block past the samples
// the older Samples count, or starts a new one, so that an append costs what it adds, and the
// oldest samples go by whole blocks.
#pragma once

#include "plot/pyramid.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vela {

// The smallest rectangle around some samples, and their least positive x and y (infinite
// without any), where a log axis starts.
struct Bounds {
    double xMin, xMax, yMin, yMax;
    double xLeast, yLeast;

    void add(const Bounds &b);
};

// The rectangle around the samples of both, none where neither has any.
std::optional<Bounds> joined(const std::optional<Bounds> &a, const std::optional<Bounds> &b);

// Samples written once, in order, by the one writer of a series.
class Block {
public:
    // Samples of a block that has a block after it.
    static constexpr std::size_t full = 4096;

    // Room for `capacity` samples (a power of two up to full), with x values or without.
    Block(std::size_t capacity, bool withX);

    std::size_t capacity() const { return capacity_; }
    // How many samples the writer has written; not for readers, who count their own.
    std::size_t filled() const { return filled_; }
    void append(const double *y, const double *x, std::size_t count);

    const double *y() const { return y_.get(); }
    const double *x() const { return x_.get(); }
    Extremes range(std::size_t first, std::size_t last) const { return pyramid_.range(y_.get(), first, last); }
    // The bounds of the finite samples of a full block, none before or without any.
    const std::optional<Bounds> &bounds() const { return bounds_; }
    // The bounds of the finite samples of the 2^level blocks that end with this one, full (level
    // 0: this one alone); null where not known. Each is written once, when the block fills.
    const std::optional<Bounds> *groupBounds(std::size_t level) const;
    void addGroupBounds(const std::optional<Bounds> &bounds) { groups_.push_back(bounds); }

private:
    std::size_t capacity_, filled_ = 0;
    std::unique_ptr<double[]> y_, x_;
    BlockPyramid pyramid_;
    std::optional<Bounds> bounds_;
    std::vector<std::optional<Bounds>> groups_; // of levels 1, 2, …
};

class Samples {
public:
    // No samples: indexed ones are y against its index, counted from `first`; others have x.
    Samples(bool indexed, double first = 0);

    std::size_t size() const { return size_; }
    bool indexed() const { return indexed_; }
    double x(std::size_t i) const { return indexed_ ? first_ + double(i) : block(i).x()[at(i)]; }
    double y(std::size_t i) const { return block(i).y()[at(i)]; }
    // Calls visit(x, y) for the samples [first, last), in order.
    template <class Visit>
    void visit(std::size_t first, std::size_t last, Visit &&visit) const;
    // Whether x never decreases (and has no NaN), so that a range of x is found by binary search.
    bool ascending() const { return descents_ == 0; }
    // The smallest rectangle around the samples whose x and y are finite; none without any.
    const std::optional<Bounds> &bounds() const { return bounds_; }
    // The first sample whose x is not below the given x (of ascending samples).
    std::size_t lowerBound(double x) const;
    // The extremes of y over the samples [first, last).
    Extremes range(std::size_t first, std::size_t last) const;
    // Where sample i is kept, counted over every block the series' samples have filled: a range
    // within a block from one multiple of a power of two (8 or more) to the next has its extremes
    // in one entry, and 2^k whole blocks from a multiple of 2^k blocks their bounds.
    std::size_t place(std::size_t i) const { return firstBlock_ * Block::full + offset_ + i; }
    // A rectangle holding the samples [first, last) whose x and y are finite, none when there is
    // none: the smallest for 2^k whole blocks from a place that is a multiple of their samples,
    // the whole plane for other ranges.
    std::optional<Bounds> blockBounds(std::size_t first, std::size_t last) const;

    // These samples followed by count more (x null for indexed ones), the oldest left out beyond
    // `most` (0: no limit). Made by the series' one writer.
    std::shared_ptr<const Samples> appended(const double *y, const double *x, std::size_t count, std::size_t most) const;
    // The newest `most` samples.
    std::shared_ptr<const Samples> last(std::size_t most) const;

private:
    const Block &block(std::size_t i) const { return *blocks_[(offset_ + i) / Block::full]; }
    std::size_t at(std::size_t i) const { return (offset_ + i) % Block::full; }
    // The first `count` samples left out.
    void drop(std::size_t count);
    void add(const double *y, const double *x, std::size_t count);
    // The block the next of count new samples go into.
    Block &writableBlock(std::size_t count);
    // Pairs of neighbours [first, last) of which x does not ascend.
    std::size_t descents(std::size_t first, std::size_t last) const;
    // The bounds of the groups of blocks that the block at `index`, just filled, ends.
    void summarise(std::size_t index);
    std::optional<Bounds> finiteBounds() const;

    // Every block but the last is full; the samples start `offset_` into the first.
    std::vector<std::shared_ptr<Block>> blocks_;
    // Blocks that came before the first, of the samples these were appended to.
    std::size_t firstBlock_ = 0;
    std::size_t offset_ = 0, size_ = 0;
    bool indexed_;
    double first_;
    std::size_t descents_ = 0;
    std::optional<Bounds> bounds_;
};

template <class Visit>
void Samples::visit(std::size_t first, std::size_t last, Visit &&visit) const
{
    while (first < last) {
        const Block &b = block(first);
        const std::size_t from = at(first), count = std::min(last - first, b.capacity() - from);
        const double *y = b.y() + from;
        if (indexed_) {
            for (std::size_t i = 0; i < count; ++i)
                visit(first_ + double(first + i), y[i]);
        } else {
            const double *x = b.x() + from;
            for (std::size_t i = 0; i < count; ++i)
                visit(x[i], y[i]);
        }
        first += count;
    }
}

} // namespace vela
