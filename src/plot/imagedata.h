// The samples of an image: float32 values, rows × columns, row 0 first, never changed once made, so
// the render thread reads them while Python makes the next ones. Where a screen pixel covers many
// samples a frame reads a level of detail instead: each of its samples the mean of a block of
// 2^xShift × 2^yShift samples, NaN left out (NaN only where the whole block is), made when a frame
// first needs it and kept for the frames after.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vela {

// A buffer of samples goes back to its allocator, which keeps the last large one freed.
struct FreeSamples {
    std::size_t bytes;
    void operator()(float *samples) const;
};
using SampleBuffer = std::unique_ptr<float[], FreeSamples>;

// Room for `count` samples. A large buffer is the one last freed when it is as large, so that an
// image replaced frame after frame writes into memory the system has already given; else new, in
// huge pages where the system gives them on request, which a buffer of millions of samples fills
// several times faster than one of 4 KiB pages. std::bad_alloc without the memory.
SampleBuffer allocateSamples(std::size_t count);

struct ImageLevel {
    std::size_t columns, rows;
    int xShift, yShift;
    SampleBuffer values;

    const float *row(std::size_t r) const { return values.get() + r * columns; }
};

class ImageData {
public:
    // Takes rows × columns samples, row after row (rows and columns at least 1).
    ImageData(std::size_t rows, std::size_t columns, SampleBuffer samples);

    std::size_t rows() const { return samples_->rows; }
    std::size_t columns() const { return samples_->columns; }
    const ImageLevel &samples() const { return *samples_; }
    // The least and greatest finite samples, none without any.
    const std::optional<std::pair<double, double>> &finiteRange() const { return finiteRange_; }

    // The level of 2^xShift × 2^yShift blocks (shifts from 0, adding up to mostShifts at most);
    // from any thread.
    static constexpr int mostShifts = 24;
    std::shared_ptr<const ImageLevel> level(int xShift, int yShift) const;

private:
    std::shared_ptr<const ImageLevel> samples_;
    std::optional<std::pair<double, double>> finiteRange_;
    mutable std::mutex mutex_;
    // The levels made, the latest used last; a few are kept, so that zooming back and forth across
    // a level's bound does not make them again.
    mutable std::vector<std::shared_ptr<const ImageLevel>> levels_;
};

} // namespace vela
