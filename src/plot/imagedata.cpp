#include "plot/imagedata.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace vela {

namespace {

constexpr std::size_t levelsKept = 4;
constexpr std::size_t hugePage = std::size_t(2) << 20;

// The means of blocks of 2^xShift × 2^yShift samples of `from`, NaN left out; the blocks at the
// last column and row hold what is left there.
std::shared_ptr<const ImageLevel> blockMeans(const ImageLevel &from, int xShift, int yShift)
{
    const std::size_t columns = ((from.columns - 1) >> xShift) + 1, rows = ((from.rows - 1) >> yShift) + 1;
    auto level = std::make_shared<ImageLevel>(ImageLevel{columns, rows, xShift, yShift, allocateSamples(columns * rows)});
    const std::size_t width = std::size_t(1) << xShift, sourceColumns = from.columns;
    // Floats count exactly up to 2^24, the most samples a block holds.
    std::vector<float> sumsOfRow(columns), countsOfRow(columns);
    float *sums = sumsOfRow.data(), *counts = countsOfRow.data();
    for (std::size_t r = 0; r < rows; ++r) {
        std::fill(sums, sums + columns, 0.0f);
        std::fill(counts, counts + columns, 0.0f);
        const std::size_t last = std::min(from.rows, (r + 1) << yShift);
        for (std::size_t source = r << yShift; source < last; ++source) {
            const float *values = from.row(source);
            // Each block's k-th samples in turn: the sums of neighbouring blocks do not wait for
            // each other, as one block's sum would for its samples.
            for (std::size_t k = 0; k < width; ++k) {
                for (std::size_t c = k, block = 0; c < sourceColumns; c += width, ++block) {
                    const float v = values[c];
                    const bool number = v == v;
                    sums[block] += number ? v : 0.0f;
                    counts[block] += number ? 1.0f : 0.0f;
                }
            }
        }
        float *out = level->values.get() + r * columns;
        for (std::size_t c = 0; c < columns; ++c)
            out[c] = counts[c] > 0 ? sums[c] / counts[c] : NAN;
    }
    return level;
}

// The last large buffer freed, kept for the next one of its size.
struct Spare {
    std::mutex mutex;
    float *samples = nullptr;
    std::size_t bytes = 0;
};

Spare &spare()
{
    static Spare *kept = new Spare; // never destroyed: buffers are freed until the very end
    return *kept;
}

} // namespace

SampleBuffer allocateSamples(std::size_t count)
{
    if (count > SIZE_MAX / sizeof(float) - hugePage)
        throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(float);
    if (bytes < hugePage) {
        if (auto *samples = static_cast<float *>(std::malloc(std::max<std::size_t>(bytes, 1))))
            return SampleBuffer(samples, {0});
        throw std::bad_alloc();
    }
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    {
        Spare &kept = spare();
        std::lock_guard lock(kept.mutex);
        if (kept.bytes == rounded)
            return SampleBuffer(std::exchange(kept.samples, nullptr), {std::exchange(kept.bytes, 0)});
    }
    auto *samples = static_cast<float *>(std::aligned_alloc(hugePage, rounded));
    if (!samples)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(samples, rounded, MADV_HUGEPAGE);
#endif
    return SampleBuffer(samples, {rounded});
}

void FreeSamples::operator()(float *samples) const
{
    if (bytes) {
        Spare &kept = spare();
        std::lock_guard lock(kept.mutex);
        std::swap(samples, kept.samples);
        kept.bytes = bytes;
    }
    std::free(samples);
}

ImageData::ImageData(std::size_t rows, std::size_t columns, SampleBuffer samples)
    : samples_(std::make_shared<ImageLevel>(ImageLevel{columns, rows, 0, 0, std::move(samples)}))
{
    // In lanes that the compiler makes vector instructions of: four times faster than one at a time.
    constexpr std::size_t lanes = 16;
    float lo[lanes], hi[lanes];
    std::fill(lo, lo + lanes, INFINITY);
    std::fill(hi, hi + lanes, -INFINITY);
    const float *values = samples_->values.get();
    const std::size_t n = rows * columns;
    const auto add = [&](std::size_t lane, float v) {
        const bool finite = v - v == 0;
        const float low = finite ? v : INFINITY, high = finite ? v : -INFINITY;
        lo[lane] = low < lo[lane] ? low : lo[lane];
        hi[lane] = high > hi[lane] ? high : hi[lane];
    };
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        for (std::size_t lane = 0; lane < lanes; ++lane)
            add(lane, values[i + lane]);
    for (; i < n; ++i)
        add(0, values[i]);
    const float least = *std::min_element(lo, lo + lanes), greatest = *std::max_element(hi, hi + lanes);
    if (least <= greatest)
        finiteRange_ = std::pair(double(least), double(greatest));
}

std::shared_ptr<const ImageLevel> ImageData::level(int xShift, int yShift) const
{
    if (xShift == 0 && yShift == 0)
        return samples_;
    std::lock_guard lock(mutex_);
    const auto made = std::find_if(levels_.begin(), levels_.end(), [&](const auto &level) {
        return level->xShift == xShift && level->yShift == yShift;
    });
    std::shared_ptr<const ImageLevel> level = made != levels_.end() ? *made : blockMeans(*samples_, xShift, yShift);
    if (made != levels_.end())
        levels_.erase(made);
    else if (levels_.size() == levelsKept)
        levels_.erase(levels_.begin());
    levels_.push_back(level);
    return level;
}

} // namespace vela
