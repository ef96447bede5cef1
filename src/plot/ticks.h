// Axis ticks at round values (1, 2 or 5 × 10^k) and their labels.
#pragma once

#include <QString>

#include <vector>

namespace vela {

struct Ticks {
    double step = 0;
    std::vector<double> values; // ascending, inside the range
    std::vector<QString> labels; // one a value
};

// At most about `most` ticks over the range between a and b (in either order), labelled by
// tickLabel; none for an empty or non-finite range.
Ticks roundTicks(double a, double b, int most);

// The shortest label that tells the ticks of this step apart.
QString tickLabel(double value, double step);

} // namespace vela
