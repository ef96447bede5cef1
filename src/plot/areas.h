// What a frame fills of a band (the area between two curves) or of bars (the area under a step
// line down to zero), as triangles over the shown columns: sample by sample where fewer samples
// than two per column show, else each column's span, so that the cost follows the pixels.
#pragma once

#include "plot/mapping.h"
#include "plot/samples.h"
#include "plot/strokes.h"

#include <QRect>

namespace vela {

// Between lower and upper, of the same ascending x; NaN leaves a gap.
void addBandArea(const Samples &upper, const Samples &lower, const Mapping &mapping, const QRect &shown, Vertices &out);

// Each sample's y from its x to the next sample's, down to zero (the bottom on a log axis).
void addBarsArea(const Samples &bars, const Mapping &mapping, const QRect &shown, Vertices &out);

} // namespace vela
