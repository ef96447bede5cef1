#include "plot/logticks.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// digit × 10^decade: in full from 0.001 to 50000, else as 2e6, 1e-4.
QString label(int digit, int decade)
{
    if (decade >= -3 && decade <= 4)
        return QString::number(digit * std::pow(10.0, decade), 'f', std::max(0, -decade));
    return QStringLiteral("%1e%2").arg(digit).arg(decade);
}

} // namespace

Ticks logTicks(double a, double b, int most)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (!(lo > 0) || !std::isfinite(hi) || lo == hi || most < 1)
        return {};
    const double first = std::floor(std::log10(lo)), last = std::ceil(std::log10(hi));
    // Within about a decade, the values are ticked as on a linear axis.
    if (std::log10(hi) - std::log10(lo) < 0.5)
        return roundTicks(lo, hi, most);
    Ticks ticks;
    // Every digit of a decade while 1, 2 and 5 labelled fit, else the decades alone.
    const double span = std::log10(hi) - std::log10(lo);
    const std::vector<int> digits = span * 3 <= most ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} : std::vector<int>{1};
    const int every = std::max(1, int(std::ceil(span / most)));
    ticks.step = every;
    for (int decade = int(first); decade <= int(last); ++decade) {
        if (digits.size() == 1 && (decade % every) != 0)
            continue;
        for (int digit : digits) {
            const double value = digit * std::pow(10.0, decade);
            if (value < lo || value > hi)
                continue;
            ticks.values.push_back(value);
            // Between decades only 2 and 5 carry labels, which would crowd otherwise.
            const bool labelled = digit == 1 || digit == 2 || digit == 5;
            ticks.labels.push_back(labelled ? label(digit, decade) : QString());
        }
    }
    return ticks;
}

} // namespace vela
