// Axis ticks at round values (1, 2 or 5 × 10^k) and their labels.
#pragma once

#include <QString>

#include <vector>

namespace vela {

struct Ticks {
    double step = 0;             // apart, in the axis' unit (for calendar steps, their mean length)
    std::vector<double> values;  // ascending, inside the range
    std::vector<QString> labels; // one per value
};

// The most ticks an axis is given, whatever `most` it asks for: more could not be told apart on any
// screen, and would only cost memory.
constexpr int mostTicks = 1000;

// At most about `most` ticks over the range between a and b (in either order), labelled by
// tickLabel; none for an empty or non-finite range.
Ticks roundTicks(double a, double b, int most);

// The shortest label that tells the ticks of this step apart.
QString tickLabel(double value, double step);

} // namespace vela
