#include "plot/raster.h"

#include <QPainter>
#include <QPen>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vela {

namespace {

// Points handed to the painter at a time: the only memory that grows with the samples.
constexpr std::size_t batch = 4096;
// How far outside the image a point may lie: farther ones are pulled in, where the painter's
// fixed-point coordinates still hold them.
constexpr double offscreenLimit = 1e4;

} // namespace

QImage paintUnsortedLine(const Samples &samples, const Mapping &mapping, const QRect &shown, double width, const QColor &color,
                         double scale)
{
    QImage image(shown.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (!mapping.valid() || shown.isEmpty())
        return image;
    QPainter painter(&image);
    QPen pen(color, width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.translate(-shown.topLeft());
    const double left = shown.left() - offscreenLimit, right = shown.left() + shown.width() + offscreenLimit;
    const double top = shown.top() - offscreenLimit, bottom = shown.top() + shown.height() + offscreenLimit;
    std::vector<QPointF> run;
    run.reserve(batch);
    const auto flush = [&](bool broken) {
        if (run.size() == 1)
            painter.drawPoint(run[0]);
        else if (run.size() > 1)
            painter.drawPolyline(run.data(), int(run.size()));
        if (broken || run.empty())
            return run.clear();
        // A batch that ends mid-line starts the next at its last point, so that no segment is lost.
        const QPointF last = run.back();
        run.clear();
        run.push_back(last);
    };
    samples.visit(0, samples.size(), [&](double x, double y) {
        const double px = mapping.px(x), py = mapping.py(y);
        if (std::isnan(px) || std::isnan(py))
            return flush(true);
        const QPointF p(std::clamp(px, left, right), std::clamp(py, top, bottom));
        // A sample in the pixel of the one before adds nothing.
        if (!run.empty() && std::floor(p.x()) == std::floor(run.back().x()) && std::floor(p.y()) == std::floor(run.back().y()))
            return;
        run.push_back(p);
        if (run.size() == batch)
            flush(false);
    });
    flush(true);
    return image;
}

} // namespace vela
