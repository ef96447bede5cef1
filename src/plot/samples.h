// The samples of a series: y values against x values or against their index, never changed once
// made, so the render thread reads them while Python makes the next ones.
#pragma once

#include "plot/pyramid.h"

#include <QRectF>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vela {

class Samples {
public:
    // Indexed samples have no x: y is against its index, counted from `first`.
    Samples(std::vector<double> y, std::vector<double> x, bool indexed, double first = 0);

    std::size_t size() const { return y_.size(); }
    bool indexed() const { return indexed_; }
    double x(std::size_t i) const { return indexed_ ? first_ + double(i) : x_[i]; }
    double y(std::size_t i) const { return y_[i]; }
    // Whether x never decreases, so that a range of x is found by binary search.
    bool ascending() const { return ascending_; }
    // The smallest rectangle around the finite samples (top is the lowest y); none without any.
    const std::optional<QRectF> &bounds() const { return bounds_; }
    // The first sample whose x is not below the given x (of ascending samples).
    std::size_t lowerBound(double x) const;
    Extremes range(std::size_t first, std::size_t last) const { return pyramid_.range(y_, first, last); }

    // These samples followed by more, the oldest left out beyond `most` (0: no limit).
    std::shared_ptr<const Samples> appended(std::vector<double> y, std::vector<double> x, std::size_t most) const;
    // The newest `most` samples.
    std::shared_ptr<const Samples> last(std::size_t most) const;

private:
    std::vector<double> y_;
    std::vector<double> x_;
    bool indexed_;
    double first_;
    bool ascending_;
    std::optional<QRectF> bounds_;
    MinMaxPyramid pyramid_;
};

} // namespace vela
