#include "plot/imagedata.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

constexpr std::size_t levelsKept = 4;

// The means of blocks of 2^xShift × 2^yShift samples of `from`, NaN left out; the blocks at the
// last column and row hold what is left there.
std::shared_ptr<const ImageLevel> blockMeans(const ImageLevel &from, int xShift, int yShift)
{
    const std::size_t columns = ((from.columns - 1) >> xShift) + 1, rows = ((from.rows - 1) >> yShift) + 1;
    auto level = std::make_shared<ImageLevel>(ImageLevel{columns, rows, xShift, yShift, std::make_unique<float[]>(columns * rows)});
    std::vector<double> sums(columns);
    std::vector<std::size_t> counts(columns);
    for (std::size_t r = 0; r < rows; ++r) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
        const std::size_t last = std::min(from.rows, (r + 1) << yShift);
        for (std::size_t source = r << yShift; source < last; ++source) {
            const float *values = from.row(source);
            for (std::size_t c = 0; c < from.columns; ++c) {
                const float v = values[c];
                if (!std::isnan(v)) {
                    sums[c >> xShift] += v;
                    ++counts[c >> xShift];
                }
            }
        }
        float *out = level->values.get() + r * columns;
        for (std::size_t c = 0; c < columns; ++c)
            out[c] = counts[c] ? float(sums[c] / double(counts[c])) : NAN;
    }
    return level;
}

} // namespace

ImageData::ImageData(std::size_t rows, std::size_t columns, std::unique_ptr<float[]> samples)
    : samples_(std::make_shared<ImageLevel>(ImageLevel{columns, rows, 0, 0, std::move(samples)}))
{
    double lo = INFINITY, hi = -INFINITY;
    const float *values = samples_->values.get();
    for (std::size_t i = 0, n = rows * columns; i < n; ++i) {
        const float v = values[i];
        if (std::isfinite(v)) {
            lo = std::min(lo, double(v));
            hi = std::max(hi, double(v));
        }
    }
    if (lo <= hi)
        finiteRange_ = std::pair(lo, hi);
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
