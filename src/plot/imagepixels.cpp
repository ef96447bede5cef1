#include "plot/imagepixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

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

// For each of `count` device pixels along an axis, the sample of `n` under its centre, as an index
// into the level of `shift`; -1 outside. `fraction` tells how far a pixel's centre lies along the
// image's samples.
template <class Fraction>
std::vector<std::ptrdiff_t> sampleIndices(int count, std::size_t n, int shift, Fraction &&fraction)
{
    std::vector<std::ptrdiff_t> indices(std::size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        const double at = fraction(i) * double(n);
        if (at >= 0 && at < double(n))
            indices[std::size_t(i)] = std::ptrdiff_t(at) >> shift;
    }
    return indices;
}

} // namespace

QRect imageCover(const Image::Rect &rect, const Mapping &mapping, const QRect &shown)
{
    if (!mapping.valid())
        return {};
    const double x0 = mapping.px(rect.x0), x1 = mapping.px(rect.x1), y0 = mapping.py(rect.y0), y1 = mapping.py(rect.y1);
    // Clipped in doubles first: far outside, the ends are beyond ints.
    const double left = std::max(std::min(x0, x1), double(shown.left())), right = std::min(std::max(x0, x1), double(shown.left() + shown.width()));
    const double top = std::max(std::min(y0, y1), double(shown.top())), bottom = std::min(std::max(y0, y1), double(shown.top() + shown.height()));
    if (!(left < right && top < bottom))
        return {};
    return QRect(QPoint(int(std::floor(left)), int(std::floor(top))), QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1));
}

QImage imagePixels(const Image::Snapshot &image, const Mapping &mapping, const QRect &part, double scale)
{
    QImage pixels(part.size() * scale, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    const std::optional<Image::Levels> levels = image.spanned();
    if (!levels || pixels.isNull())
        return pixels;
    const ImageData &data = *image.data;
    const Image::Rect &r = image.rect;
    const double width = pixels.width(), height = pixels.height();
    const double pixelsX = std::abs(mapping.px(r.x1) - mapping.px(r.x0)) * scale, pixelsY = std::abs(mapping.py(r.y1) - mapping.py(r.y0)) * scale;
    const std::shared_ptr<const ImageLevel> level = data.level(detailShift(data.columns(), pixelsX), detailShift(data.rows(), pixelsY));
    const std::vector<std::ptrdiff_t> columns = sampleIndices(pixels.width(), data.columns(), level->xShift, [&](int i) {
        return halfSpan(r.x0, mapping.dataX(part.left() + (i + 0.5) / width * part.width())) / halfSpan(r.x0, r.x1);
    });
    const std::vector<std::ptrdiff_t> rows = sampleIndices(pixels.height(), data.rows(), level->yShift, [&](int j) {
        return halfSpan(r.y0, mapping.dataY(part.top() + (j + 0.5) / height * part.height())) / halfSpan(r.y0, r.y1);
    });
    // 256 colours over the levels, as 128 over their half span, which cannot overflow; the ends clamp.
    const double low = levels->low, perUnit = 128 / halfSpan(levels->low, levels->high);
    const QRgb *colors = image.colormap->colors.data();
    for (int j = 0; j < pixels.height(); ++j) {
        if (rows[std::size_t(j)] < 0)
            continue;
        const float *values = level->row(std::size_t(rows[std::size_t(j)]));
        auto *line = reinterpret_cast<QRgb *>(pixels.scanLine(j));
        for (int i = 0; i < pixels.width(); ++i) {
            const std::ptrdiff_t c = columns[std::size_t(i)];
            if (c < 0 || std::isnan(values[c]))
                continue;
            // Not greater than 0 is the lowest colour: so is NaN, from equal levels.
            const double t = (values[c] - low) * perUnit;
            line[i] = colors[t >= 255 ? 255 : t > 0 ? int(t) : 0];
        }
    }
    return pixels;
}

} // namespace vela
