// What a frame draws of a series' samples, in item pixels: a line as polylines holding each pixel
// column's first, lowest, highest and last sample, so that no spike is lost however many samples
// a column holds; a scatter as at most one point per pixel.
#pragma once

#include "plot/samples.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace vela {

// From data to item pixels: xMin at the area's left, yMin at its bottom. A range given high to low
// flips its axis.
struct Mapping {
    double xMin, xMax, yMin, yMax;
    QRectF area;

    bool valid() const;
    double px(double x) const { return area.left() + (x - xMin) / (xMax - xMin) * area.width(); }
    double py(double y) const { return area.bottom() - (y - yMin) / (yMax - yMin) * area.height(); }
    double dataX(double px) const { return xMin + (px - area.left()) / area.width() * (xMax - xMin); }
    double dataY(double py) const { return yMin + (area.bottom() - py) / area.height() * (yMax - yMin); }
};

using Polyline = std::vector<QPointF>;

// The polylines of a line series; NaN in x or y breaks the line.
std::vector<Polyline> linePath(const Samples &samples, const Mapping &mapping);

// The points of a scatter series inside the area, one per pixel at most.
std::vector<QPointF> scatterPoints(const Samples &samples, const Mapping &mapping);

} // namespace vela
