// The sample of a series nearest to a point of the item, for showing the values under the cursor:
// nearest in pixels, or nearest along x alone, for a readout of y at the cursor's x. A sample whose
// x or y is not finite is never the answer.
#pragma once

#include "plot/mapping.h"
#include "plot/samples.h"

#include <QPointF>

#include <cstddef>
#include <optional>

namespace vela {

// How the distance to a sample is measured: in pixels, or in pixels along x alone.
enum class Nearest { Point, X };

struct NearestSample {
    std::size_t index;
    double x, y;
    // Where the sample is drawn, in item pixels.
    QPointF pixel;
    // From the point asked about, in pixels.
    double distance;
};

// The sample nearest to `at` (item pixels) as `mapping` places the samples, at most `within`
// pixels away (infinity: at any distance); of equally near ones, the first. None when no sample is
// that near, or the mapping or `at` is not usable.
//
// Index ranges are searched nearest first, halved down to a few samples, and a range is left out
// when none of its samples can be nearer than the best found so far: by the x of its ends when x
// ascends, by the bounds of whole blocks (x and y) and by the pyramid's extremes of y within a
// block. A query costs about the logarithm of the samples plus the ranges whose rectangles come
// near the point; with x in no order, ranges within a block have no x to be told apart by, and
// where the samples of many blocks surround the point it reads them all: O(n) at worst.
std::optional<NearestSample> nearestSample(const Samples &samples, const Mapping &mapping, QPointF at, double within,
                                           Nearest mode = Nearest::Point);

} // namespace vela
