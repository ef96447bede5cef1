// What a frame draws of a series' samples, in item pixels, over the part of the plot area the
// window shows: a line as polylines holding each pixel column's first, lowest, highest and last
// sample, so that no spike is lost however many samples a column holds; a scatter as at most one
// point per pixel. What they hold is bounded by the pixels shown, not by the samples.
#pragma once

#include "plot/mapping.h"
#include "plot/samples.h"

#include <QPointF>
#include <QRect>

#include <vector>

namespace vela {

using Polyline = std::vector<QPointF>;

// The polylines of a line series whose x ascends; NaN in x or y breaks the line. With steps, each
// y holds until the next sample's x.
std::vector<Polyline> linePath(const Samples &samples, const Mapping &mapping, const QRect &shown, bool steps = false);

// The samples [first, last) whose x lies in the shown columns (of ascending samples), with the
// neighbour on either side of them (from `before`, to `after`) for the lines that leave them.
struct ShownSamples {
    std::size_t first, last, before, after;
};
ShownSamples shownSamples(const Samples &samples, const Mapping &mapping, const QRect &shown);

// Where the pixel column k of the shown ones ends: the first sample past it.
std::size_t columnEnd(const Samples &samples, const Mapping &mapping, const QRect &shown, std::size_t k);

// The points of a scatter series inside the shown part of the area, one per pixel at most.
std::vector<QPointF> scatterPoints(const Samples &samples, const Mapping &mapping, const QRect &shown);

} // namespace vela
