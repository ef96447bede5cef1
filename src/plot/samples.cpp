#include "plot/samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vela {

void Bounds::add(const Bounds &b)
{
    xMin = std::min(xMin, b.xMin);
    xMax = std::max(xMax, b.xMax);
    yMin = std::min(yMin, b.yMin);
    yMax = std::max(yMax, b.yMax);
    xLeast = std::min(xLeast, b.xLeast);
    yLeast = std::min(yLeast, b.yLeast);
}

std::optional<Bounds> joined(const std::optional<Bounds> &a, const std::optional<Bounds> &b)
{
    if (!a || !b)
        return a ? a : b;
    Bounds both = *a;
    both.add(*b);
    return both;
}

namespace {

// The bounds of the samples whose x and y are finite, of those visited.
class BoundsScan {
public:
    void operator()(double x, double y)
    {
        if (std::isfinite(x) && std::isfinite(y))
            add({x, x, y, y, x > 0 ? x : INFINITY, y > 0 ? y : INFINITY});
    }
    void add(const Bounds &b) { bounds = joined(bounds, b); }

    std::optional<Bounds> bounds;
};

std::size_t capacityFor(std::size_t count)
{
    std::size_t capacity = 1;
    while (capacity < count && capacity < Block::full)
        capacity *= 2;
    return capacity;
}

} // namespace

Block::Block(std::size_t capacity, bool withX)
    : capacity_(capacity), y_(new double[capacity]), x_(withX ? new double[capacity] : nullptr), pyramid_(capacity)
{
}

void Block::append(const double *y, const double *x, std::size_t count)
{
    std::memcpy(y_.get() + filled_, y, count * sizeof(double));
    if (x_)
        std::memcpy(x_.get() + filled_, x, count * sizeof(double));
    pyramid_.extend(y_.get(), filled_, filled_ + count);
    filled_ += count;
    if (filled_ == capacity_) {
        BoundsScan scan;
        for (std::size_t i = 0; i < capacity_; ++i)
            scan(x_ ? x_[i] : 0.0, y_[i]);
        bounds_ = scan.bounds;
    }
}

const std::optional<Bounds> *Block::groupBounds(std::size_t level) const
{
    return level == 0 ? &bounds_ : level <= groups_.size() ? &groups_[level - 1] : nullptr;
}

Samples::Samples(bool indexed, double first) : indexed_(indexed), first_(first) {}

std::size_t Samples::lowerBound(double x) const
{
    if (indexed())
        return std::size_t(std::clamp(std::ceil(x - first_), 0.0, double(size())));
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (this->x(mid) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

Extremes Samples::range(std::size_t first, std::size_t last) const
{
    Extremes extremes;
    while (first < last) {
        const Block &b = block(first);
        const std::size_t from = at(first), count = std::min(last - first, b.capacity() - from);
        extremes.add(b.range(from, from + count));
        first += count;
    }
    return extremes;
}

std::optional<Bounds> Samples::blockBounds(std::size_t first, std::size_t last) const
{
    std::optional<Bounds> bounds = Bounds{-INFINITY, INFINITY, -INFINITY, INFINITY, 0, 0};
    const std::size_t count = last - first, blocks = count / Block::full;
    if (blocks > 0 && count % Block::full == 0 && (blocks & (blocks - 1)) == 0 && place(first) % count == 0) {
        std::size_t level = 0;
        while (std::size_t(1) << level < blocks)
            ++level;
        if (const std::optional<Bounds> *group = block(last - 1).groupBounds(level))
            bounds = *group;
    }
    // A block knows no index.
    if (bounds && indexed_) {
        bounds->xMin = x(first);
        bounds->xMax = x(last - 1);
    }
    return bounds;
}

void Samples::summarise(std::size_t index)
{
    // Groups of 2^level blocks, aligned in the numbering of every block the samples have filled,
    // each made of two groups a level down; the one before may be gone, with the oldest samples.
    Block &last = *blocks_[index];
    const std::size_t number = firstBlock_ + index;
    for (std::size_t level = 1, half = 1; (number + 1) % (2 * half) == 0 && half <= index; ++level, half *= 2) {
        const std::optional<Bounds> *before = blocks_[index - half]->groupBounds(level - 1);
        if (!before)
            return;
        last.addGroupBounds(joined(*before, *last.groupBounds(level - 1)));
    }
}

std::size_t Samples::descents(std::size_t first, std::size_t last) const
{
    if (indexed_)
        return 0;
    std::size_t count = 0;
    for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i)
        count += !(x(i - 1) <= x(i));
    return count;
}

std::optional<Bounds> Samples::finiteBounds() const
{
    // Whole blocks answer from their own bounds; the ends, which may be parts, are scanned.
    BoundsScan scan;
    for (std::size_t i = 0; i < size_;) {
        const Block &b = block(i);
        const std::size_t count = std::min(size_ - i, b.capacity() - at(i));
        if (count == b.capacity() && b.bounds())
            scan.add(*b.bounds());
        else if (count != b.capacity())
            visit(i, i + count, scan);
        i += count;
    }
    if (scan.bounds && indexed_) {
        // A block knows no index: x spans the first to the last sample of finite y.
        std::size_t first = 0, last = size_;
        while (!std::isfinite(y(first)))
            ++first;
        while (!std::isfinite(y(last - 1)))
            --last;
        scan.bounds->xMin = first_ + double(first);
        scan.bounds->xMax = first_ + double(last - 1);
        // Whole numbers: 1 lies between an end at or below zero and one above.
        const Bounds &b = *scan.bounds;
        scan.bounds->xLeast = b.xMin > 0 ? b.xMin : b.xMax >= 1 ? 1.0 : INFINITY;
    }
    return scan.bounds;
}

void Samples::drop(std::size_t count)
{
    if (count >= size_) {
        firstBlock_ += blocks_.size();
        blocks_.clear();
        offset_ = size_ = descents_ = 0;
        first_ += double(count);
        return;
    }
    descents_ -= descents(0, count + 1);
    offset_ += count;
    size_ -= count;
    first_ += double(count);
    const std::size_t gone = offset_ / Block::full;
    blocks_.erase(blocks_.begin(), blocks_.begin() + std::ptrdiff_t(gone));
    firstBlock_ += gone;
    offset_ -= gone * Block::full;
}

Block &Samples::writableBlock(std::size_t count)
{
    if (blocks_.empty())
        return *blocks_.emplace_back(std::make_shared<Block>(capacityFor(count), !indexed_));
    Block &last = *blocks_.back();
    // This Samples' samples in its last block.
    const std::size_t end = offset_ + size_ - (blocks_.size() - 1) * Block::full;
    if (end == Block::full)
        return *blocks_.emplace_back(std::make_shared<Block>(capacityFor(count), !indexed_));
    // Written in place only past the samples of every Samples that shares the block.
    if (last.filled() == end && end < last.capacity())
        return last;
    // A block too small, or written past this Samples' end by another: its samples move to a new
    // one, with room for the new ones.
    const std::size_t from = blocks_.size() == 1 ? offset_ : 0, kept = end - from;
    auto grown = std::make_shared<Block>(capacityFor(kept + count), !indexed_);
    grown->append(last.y() + from, indexed_ ? nullptr : last.x() + from, kept);
    if (blocks_.size() == 1)
        offset_ = 0;
    blocks_.back() = grown;
    return *grown;
}

void Samples::add(const double *y, const double *x, std::size_t count)
{
    const std::size_t before = size_;
    while (count > 0) {
        Block &block = writableBlock(count);
        const std::size_t n = std::min(count, block.capacity() - block.filled());
        block.append(y, x, n);
        if (block.filled() == Block::full)
            summarise(blocks_.size() - 1);
        size_ += n;
        y += n;
        if (x)
            x += n;
        count -= n;
    }
    // The pair across the old end counts too.
    descents_ += descents(before, size_);
}

std::shared_ptr<const Samples> Samples::appended(const double *y, const double *x, std::size_t count, std::size_t most) const
{
    auto next = std::make_shared<Samples>(*this);
    const std::size_t total = size_ + count;
    const std::size_t dropped = most && total > most ? total - most : 0;
    const std::size_t skipped = dropped > size_ ? dropped - size_ : 0; // of the new samples
    next->drop(dropped - skipped);
    if (skipped) {
        // Samples that come and go in one call still advance the index.
        next->first_ += double(skipped);
        y += skipped;
        if (x)
            x += skipped;
    }
    next->add(y, x, count - skipped);
    next->bounds_ = next->finiteBounds();
    return next;
}

std::shared_ptr<const Samples> Samples::last(std::size_t most) const
{
    return appended(nullptr, nullptr, 0, most);
}

} // namespace vela
