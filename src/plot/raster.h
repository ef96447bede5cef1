// A line whose x is not sorted, drawn in sample order into an image of the shown part of the plot
// area: the order of its samples tells nothing of which pixel columns they fall in, so no column
// summary applies. Time is linear in the samples, memory that of the image, whatever their number.
#pragma once

#include "plot/mapping.h"
#include "plot/samples.h"

#include <QColor>
#include <QImage>
#include <QRect>

namespace vela {

// The line over a transparent image of the shown pixels (its top left at shown's), `scale` device
// pixels per item pixel; NaN in x or y breaks the line.
QImage paintUnsortedLine(const Samples &samples, const Mapping &mapping, const QRect &shown, double width, const QColor &color,
                         double scale);

} // namespace vela
