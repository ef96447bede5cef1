#include "plot/imagetexture.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// How often n samples over `pixels` device pixels are halved, so that one to two of them fall in a
// pixel: none while fewer than two do, and at most down to one sample.
int detailShift(std::size_t n, double pixels)
{
    int shift = 0;
    while (((n - 1) >> shift) > 0 && std::ldexp(double(n), -shift) >= 2 * pixels)
        ++shift;
    return shift;
}

// The samples [first, last) of `count` that cover the sample coordinates a to b, in either order.
std::pair<int, int> covering(double a, double b, std::size_t count)
{
    const double n = double(count);
    return {int(std::clamp(std::floor(std::min(a, b)), 0.0, n)), int(std::clamp(std::ceil(std::max(a, b)), 0.0, n))};
}

std::size_t shifted(std::size_t n, int shift)
{
    return ((n - 1) >> shift) + 1;
}

} // namespace

QRectF imageCover(const Image::Rect &rect, const Mapping &mapping, const QRect &shown)
{
    if (!mapping.valid())
        return {};
    const double x0 = mapping.px(rect.x0), x1 = mapping.px(rect.x1), y0 = mapping.py(rect.y0), y1 = mapping.py(rect.y1);
    const double left = std::max(std::min(x0, x1), double(shown.left()));
    const double right = std::min(std::max(x0, x1), double(shown.left() + shown.width()));
    const double top = std::max(std::min(y0, y1), double(shown.top()));
    const double bottom = std::min(std::max(y0, y1), double(shown.top() + shown.height()));
    if (!(left < right && top < bottom))
        return {};
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::pair<int, int> SamplePlacement::shifts(const QRectF &part, double scale, int most) const
{
    const double pixelsX = std::abs(mapping.px(rect.x1) - mapping.px(rect.x0)) * scale;
    const double pixelsY = std::abs(mapping.py(rect.y1) - mapping.py(rect.y0)) * scale;
    int x = detailShift(data.columns(), pixelsX), y = detailShift(data.rows(), pixelsY);
    // An image smaller than a pixel may want blocks larger than a level has.
    while (x + y > ImageData::mostShifts)
        --(x > y ? x : y);
    while (samplesUnder(part, x, y).width() > most)
        ++x;
    while (samplesUnder(part, x, y).height() > most)
        ++y;
    return {x, y};
}

double SamplePlacement::column(double x, int xShift) const
{
    return std::ldexp(halfSpan(rect.x0, mapping.dataX(x)) / halfSpan(rect.x0, rect.x1) * double(data.columns()), -xShift);
}

double SamplePlacement::row(double y, int yShift) const
{
    return std::ldexp(halfSpan(rect.y0, mapping.dataY(y)) / halfSpan(rect.y0, rect.y1) * double(data.rows()), -yShift);
}

QRect SamplePlacement::samplesUnder(const QRectF &p, int xShift, int yShift) const
{
    const auto [left, right] = covering(column(p.left(), xShift), column(p.right(), xShift), shifted(data.columns(), xShift));
    const auto [top, bottom] = covering(row(p.top(), yShift), row(p.bottom(), yShift), shifted(data.rows(), yShift));
    return QRect(left, top, right - left, bottom - top);
}

QRectF SamplePlacement::textureRect(const QRectF &p, const QRect &region, int xShift, int yShift) const
{
    const double left = (column(p.left(), xShift) - region.left()) / region.width();
    const double right = (column(p.right(), xShift) - region.left()) / region.width();
    const double top = (row(p.top(), yShift) - region.top()) / region.height();
    const double bottom = (row(p.bottom(), yShift) - region.top()) / region.height();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QImage sampleColors(const ImageLevel &level, const QRect &region, const Colormap &colormap, const Image::Levels &levels)
{
    QImage texels(region.size(), QImage::Format_ARGB32_Premultiplied);
    // 256 colours over the levels, as 128 over their half span, which cannot overflow.
    const double low = levels.low, perUnit = 128 / halfSpan(levels.low, levels.high);
    const QRgb *colors = colormap.colors.data();
    const int width = region.width();
    for (int j = 0; j < region.height(); ++j) {
        const float *values = level.row(std::size_t(region.top() + j)) + region.left();
        auto *line = reinterpret_cast<QRgb *>(texels.scanLine(j));
        for (int i = 0; i < width; ++i) {
            // Not above 0 is the lowest colour: so is NaN, from equal levels.
            const double t = (values[i] - low) * perUnit;
            line[i] = std::isnan(values[i]) ? 0 : colors[t >= 255 ? 255 : t > 0 ? int(t) : 0];
        }
    }
    return texels;
}

} // namespace vela
