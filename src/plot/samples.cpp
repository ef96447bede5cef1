#include "plot/samples.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// The smallest rectangle around the samples whose x and y are finite; x the index plus `first`
// when x is empty.
std::optional<QRectF> finiteBounds(const std::vector<double> &y, const std::vector<double> &x, double first)
{
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double xi = x.empty() ? first + double(i) : x[i];
        if (!std::isfinite(xi) || !std::isfinite(y[i]))
            continue;
        left = std::min(left, xi);
        right = std::max(right, xi);
        bottom = std::min(bottom, y[i]);
        top = std::max(top, y[i]);
    }
    if (left > right)
        return std::nullopt;
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

} // namespace

Samples::Samples(std::vector<double> y, std::vector<double> x, bool indexed, double first)
    : y_(std::move(y)), x_(std::move(x)), indexed_(indexed), first_(first),
      ascending_(std::is_sorted(x_.begin(), x_.end()) && std::none_of(x_.begin(), x_.end(), [](double v) { return std::isnan(v); })),
      bounds_(finiteBounds(y_, x_, first)), pyramid_(y_)
{
}

std::size_t Samples::lowerBound(double x) const
{
    if (indexed())
        return std::size_t(std::clamp(std::ceil(x - first_), 0.0, double(size())));
    return std::size_t(std::lower_bound(x_.begin(), x_.end(), x) - x_.begin());
}

std::shared_ptr<const Samples> Samples::appended(std::vector<double> y, std::vector<double> x, std::size_t most) const
{
    const std::size_t total = size() + y.size();
    const std::size_t dropped = most && total > most ? total - most : 0;
    const std::size_t kept = size() - std::min(dropped, size());
    const std::size_t skipped = dropped - (size() - kept); // of the new samples
    std::vector<double> allY(y_.end() - kept, y_.end());
    allY.insert(allY.end(), y.begin() + skipped, y.end());
    std::vector<double> allX;
    if (!indexed()) {
        allX.assign(x_.end() - kept, x_.end());
        allX.insert(allX.end(), x.begin() + skipped, x.end());
    }
    return std::make_shared<const Samples>(std::move(allY), std::move(allX), indexed_, first_ + double(dropped));
}

std::shared_ptr<const Samples> Samples::last(std::size_t most) const
{
    return appended({}, {}, most);
}

} // namespace vela
