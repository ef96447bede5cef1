// Ticks of a log axis: at decades, every few decades when many show, and at every digit between
// them, labelled at 2 and 5, when few do.
#pragma once

#include "plot/ticks.h"

namespace vela {

// About `most` ticks between the positive values a and b (in either order); none for a range
// that is not positive and finite.
Ticks logTicks(double a, double b, int most);

} // namespace vela
