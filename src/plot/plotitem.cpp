#include "plot/plotitem.h"

#include "plot/plotnode.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

namespace vela {

namespace {

// Room for the labels left of and below the area, and for the frame around it.
constexpr double leftMargin = 64, bottomMargin = 24, topMargin = 10, rightMargin = 16;
// About one tick per this many pixels.
constexpr double tickSpacing = 60;
// The least room between two labels of the x axis.
constexpr double labelSpacing = 12;
const QColor labelColor(60, 60, 60);

} // namespace

PlotItem::PlotItem(QQuickItem *parent) : QQuickItem(parent), glyphs_(labelColor)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(this, &QQuickItem::widthChanged, this, &PlotItem::plotAreaChanged);
    connect(this, &QQuickItem::heightChanged, this, &PlotItem::plotAreaChanged);
}

PlotItem::~PlotItem()
{
    for (const auto &series : series_)
        series->detach();
    for (const auto &image : images_)
        image->detach(this);
}

void PlotItem::setAxes(bool on)
{
    if (on == axes_)
        return;
    axes_ = on;
    Q_EMIT axesChanged();
    Q_EMIT plotAreaChanged();
    update();
}

QRectF PlotItem::plotArea() const
{
    const QMarginsF margins = axes_ ? QMarginsF(leftMargin, topMargin, rightMargin, bottomMargin) : QMarginsF();
    // Whole pixels, so that a pixel column is a column of the decimation.
    const double w = std::floor(width() - margins.left() - margins.right()), h = std::floor(height() - margins.top() - margins.bottom());
    return {margins.left(), margins.top(), std::max(0.0, w), std::max(0.0, h)};
}

void PlotItem::setRangeMember(double Range::*member, double value)
{
    if (!std::isfinite(value))
        return;
    Range range = range_;
    range.*member = value;
    const bool x = member == &Range::xMin || member == &Range::xMax;
    setAutoRanges(xAuto_ && !x, yAuto_ && x);
    setRange(range);
}

void PlotItem::setRange(const Range &range)
{
    if (range == range_)
        return;
    range_ = range;
    Q_EMIT rangeChanged();
    update();
}

void PlotItem::setAutoRanges(bool x, bool y)
{
    if (x == xAuto_ && y == yAuto_)
        return;
    const bool more = (x && !xAuto_) || (y && !yAuto_);
    xAuto_ = x;
    yAuto_ = y;
    Q_EMIT autoRangeChanged();
    if (more)
        refresh();
}

PlotItem::Range PlotItem::dataRange() const
{
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const auto &series : series_) {
        const std::optional<Bounds> &b = series->snapshot().samples->bounds();
        if (!b)
            continue;
        left = std::min(left, b->xMin);
        right = std::max(right, b->xMax);
        bottom = std::min(bottom, b->yMin);
        top = std::max(top, b->yMax);
    }
    // A margin above and below, so that the extremes show inside the frame; a flat line gets a
    // range around it. Margins are taken of halves, which cannot overflow, and the ends stay
    // finite and resolvable.
    double xLo = INFINITY, xHi = -INFINITY, yLo = INFINITY, yHi = -INFINITY;
    if (left <= right) {
        const double pad = top > bottom ? halfSpan(bottom, top) * 0.1 : std::max(1.0, std::abs(top) * 0.1);
        const double widen = right > left ? 0 : std::max(1.0, std::abs(left) * 0.1);
        xLo = left - widen, xHi = right + widen, yLo = bottom - pad, yHi = top + pad;
    }
    // Images fill the area: their rectangles join without a margin.
    for (const auto &image : images_) {
        const Image::Rect r = image->snapshot().rect;
        xLo = std::min({xLo, r.x0, r.x1}), xHi = std::max({xHi, r.x0, r.x1});
        yLo = std::min({yLo, r.y0, r.y1}), yHi = std::max({yHi, r.y0, r.y1});
    }
    Range range = range_;
    if (xLo > xHi)
        return range;
    const QRectF area = plotArea();
    if (xAuto_)
        std::tie(range.xMin, range.xMax) = resolvable(xLo, xHi, left, area.width());
    if (yAuto_)
        std::tie(range.yMin, range.yMax) = resolvable(yLo, yHi, bottom, area.height());
    return range;
}

void PlotItem::refresh()
{
    if (xAuto_ || yAuto_)
        setRange(dataRange());
    update();
}

void PlotItem::pan(double dx, double dy)
{
    const QRectF area = plotArea();
    if (area.isEmpty() || !std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return;
    // The ends move by the same amount, kept within the doubles, so that the span stays.
    const auto shifted = [](double a, double b, double by) {
        by = std::clamp(by, -DBL_MAX - std::min(a, b), DBL_MAX - std::max(a, b));
        return std::pair(a + by, b + by);
    };
    Range range = range_;
    const Mapping m{range.xMin, range.xMax, range.yMin, range.yMax, area};
    if (dx != 0)
        std::tie(range.xMin, range.xMax) = shifted(range.xMin, range.xMax, m.xMin - m.dataX(area.left() + dx));
    if (dy != 0)
        std::tie(range.yMin, range.yMax) = shifted(range.yMin, range.yMax, m.yMin - m.dataY(area.bottom() + dy));
    setAutoRanges(xAuto_ && dx == 0, yAuto_ && dy == 0);
    setRange(range);
}

void PlotItem::zoom(double factor, QPointF center)
{
    const QRectF area = plotArea();
    if (area.isEmpty() || !(factor > 0) || !std::isfinite(factor) || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return;
    const Mapping m{range_.xMin, range_.xMax, range_.yMin, range_.yMax, area};
    const double cx = m.dataX(center.x()), cy = m.dataY(center.y());
    // Each end keeps its distance to the centre over factor; the centre stays where it is.
    const auto scaled = [factor](double a, double b, double c, double pixels) {
        return resolvable(c - (c - a) / factor, c + (b - c) / factor, c, pixels);
    };
    Range range;
    std::tie(range.xMin, range.xMax) = scaled(range_.xMin, range_.xMax, cx, area.width());
    std::tie(range.yMin, range.yMax) = scaled(range_.yMin, range_.yMax, cy, area.height());
    setAutoRanges(false, false);
    setRange(range);
}

void PlotItem::addSeries(std::shared_ptr<Series> series)
{
    series->attach(this);
    series_.push_back(std::move(series));
    refresh();
}

void PlotItem::removeSeries(const std::shared_ptr<Series> &series)
{
    series->detach();
    series_.erase(std::remove(series_.begin(), series_.end(), series), series_.end());
    refresh();
}

void PlotItem::addImage(std::shared_ptr<Image> image)
{
    image->attach(this);
    images_.push_back(std::move(image));
    refresh();
}

void PlotItem::removeImage(const std::shared_ptr<Image> &image)
{
    image->detach(this);
    images_.erase(std::remove(images_.begin(), images_.end(), image), images_.end());
    refresh();
}

Ticks PlotItem::xTicks(double a, double b, double pixels) const
{
    // Fewer ticks while their labels would touch, as long ones do where many digits are needed.
    for (int most = std::max(1, int(pixels / tickSpacing));; --most) {
        Ticks ticks = roundTicks(a, b, most);
        if (most == 1 || ticks.values.size() < 2)
            return ticks;
        double widest = 0;
        for (double value : ticks.values)
            widest = std::max(widest, glyphs_.width(tickLabel(value, ticks.step)));
        const double apart = ticks.step / std::abs(halfSpan(a, b)) * 0.5 * pixels;
        if (widest + labelSpacing <= apart)
            return ticks;
    }
}

QSGNode *PlotItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Qt runs this with the GUI thread blocked: the frame is read here, drawn from there on.
    auto *node = static_cast<PlotNode *>(old);
    if (!node)
        node = new PlotNode(window(), glyphs_);
    const QRectF area = plotArea();
    // Only the part of the area inside the window is drawn, so that a frame's work and memory
    // follow the window however large the item is.
    const QRectF inWindow = mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(window()->size())));
    const QRect shown = area.intersected(inWindow).toAlignedRect().intersected(area.toRect());
    const QPoint origin = shown.topLeft();
    PlotFrame frame{origin, {range_.xMin, range_.xMax, range_.yMin, range_.yMax, area.translated(-origin)}, shown.translated(-origin),
                    axes_, {}, {}, {}, {}};
    const Mapping &m = frame.mapping;
    const QRect &s = frame.shown;
    frame.xTicks = xTicks(m.dataX(s.left()), m.dataX(s.left() + s.width()), s.width());
    frame.yTicks = roundTicks(m.dataY(s.top() + s.height()), m.dataY(s.top()), std::max(1, int(s.height() / tickSpacing)));
    for (const auto &series : series_)
        frame.series.push_back(series->snapshot());
    for (const auto &image : images_)
        frame.images.push_back(image->snapshot());
    node->update(frame);
    return node;
}

void PlotItem::mousePressEvent(QMouseEvent *event)
{
    dragFrom_ = event->pos();
    event->accept();
}

void PlotItem::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF to = event->pos();
    pan(to.x() - dragFrom_.x(), to.y() - dragFrom_.y());
    dragFrom_ = to;
}

void PlotItem::wheelEvent(QWheelEvent *event)
{
    // A turn sideways (a tilted wheel, a touchpad's swipe) is not a zoom: it goes on to the items
    // below, and the ranges keep following the data.
    const int notches = event->angleDelta().y();
    if (notches == 0)
        return event->ignore();
    // One notch of a wheel (120) zooms by a quarter.
    zoom(std::pow(1.25, notches / 120.0), event->position());
}

} // namespace vela
