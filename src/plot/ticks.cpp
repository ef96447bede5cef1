#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vela {

Ticks roundTicks(double a, double b, int most)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    // Halves, whose difference is finite for any finite ends.
    const double half = hi * 0.5 - lo * 0.5;
    if (!(half > 0) || !std::isfinite(half) || most < 1)
        return {};
    const double rough = half / std::min(most, mostTicks) * 2;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * decade;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * decade >= rough) {
            step = factor * decade;
            break;
        }
    }
    Ticks ticks{step, {}, {}};
    // Multiples of the step counted by an integer, so that a value is never an accumulated sum.
    // Beyond 2^53 steps from zero, doubles no longer tell neighbouring multiples apart (a count in
    // a double would stop moving): there the range has no ticks.
    constexpr double exact = 9007199254740992.0; // 2^53
    const double first = std::ceil(lo / step), last = std::floor(hi / step);
    if (!(std::abs(first) < exact && std::abs(last) < exact))
        return ticks;
    for (auto k = std::int64_t(first); k <= std::int64_t(last); ++k) {
        const double value = double(k) * step;
        if (value >= lo && value <= hi && (ticks.values.empty() || value > ticks.values.back()))
            ticks.values.push_back(value == 0 ? 0.0 : value);
    }
    for (double value : ticks.values)
        ticks.labels.push_back(tickLabel(value, step));
    return ticks;
}

QString tickLabel(double value, double step)
{
    if (std::abs(value) < step * 1e-9)
        return QStringLiteral("0");
    // Plain decimals down to the step's decade while they stay short, else enough significant
    // digits to reach it.
    const int stepDecade = int(std::floor(std::log10(step)));
    if (std::abs(value) < 1e6 && stepDecade >= -4)
        return QString::number(value, 'f', std::max(0, -stepDecade));
    const int digits = int(std::floor(std::log10(std::abs(value)))) - stepDecade + 1;
    return QString::number(value, 'g', std::clamp(digits, 1, 15));
}

} // namespace vela
