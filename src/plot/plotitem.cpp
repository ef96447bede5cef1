#include "plot/plotitem.h"

#include "plot/plotnode.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// Room for the labels left of and below the area, and for the frame around it.
constexpr double leftMargin = 64, bottomMargin = 24, topMargin = 10, rightMargin = 16;
// About one tick per this many pixels.
constexpr double tickSpacing = 60;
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
    Range range = range_;
    range.*member = value;
    setAutoRange(false);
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

void PlotItem::setAutoRange(bool on)
{
    if (on == autoRange_)
        return;
    autoRange_ = on;
    Q_EMIT autoRangeChanged();
    if (on)
        refresh();
}

PlotItem::Range PlotItem::dataRange() const
{
    QRectF bounds;
    bool any = false;
    for (const auto &series : series_) {
        const std::shared_ptr<const Samples> samples = series->snapshot().samples;
        const std::optional<QRectF> &b = samples->bounds();
        if (!b)
            continue;
        // united() would leave out a rectangle of no width or height.
        bounds = any ? QRectF(QPointF(std::min(bounds.left(), b->left()), std::min(bounds.top(), b->top())),
                              QPointF(std::max(bounds.right(), b->right()), std::max(bounds.bottom(), b->bottom())))
                     : *b;
        any = true;
    }
    if (!any)
        return range_;
    // A margin above and below, so that the extremes show inside the frame; a flat line gets a
    // range around it.
    const double pad = bounds.height() > 0 ? bounds.height() * 0.05 : std::max(1.0, std::abs(bounds.top()) * 0.1);
    const double widen = bounds.width() > 0 ? 0 : std::max(1.0, std::abs(bounds.left()) * 0.1);
    return {bounds.left() - widen, bounds.right() + widen, bounds.top() - pad, bounds.bottom() + pad};
}

void PlotItem::refresh()
{
    if (autoRange_)
        setRange(dataRange());
    update();
}

void PlotItem::pan(double dx, double dy)
{
    const QRectF area = plotArea();
    if (area.isEmpty())
        return;
    const double sx = dx / area.width() * (range_.xMax - range_.xMin), sy = dy / area.height() * (range_.yMax - range_.yMin);
    setAutoRange(false);
    setRange({range_.xMin - sx, range_.xMax - sx, range_.yMin + sy, range_.yMax + sy});
}

void PlotItem::zoom(double factor, QPointF center)
{
    const QRectF area = plotArea();
    if (area.isEmpty() || !(factor > 0) || !std::isfinite(factor))
        return;
    const Mapping m{range_.xMin, range_.xMax, range_.yMin, range_.yMax, area};
    const double cx = m.dataX(center.x()), cy = m.dataY(center.y());
    setAutoRange(false);
    setRange({cx + (range_.xMin - cx) / factor, cx + (range_.xMax - cx) / factor, cy + (range_.yMin - cy) / factor,
              cy + (range_.yMax - cy) / factor});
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

QSGNode *PlotItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Qt runs this with the GUI thread blocked: the frame is read here, drawn from there on.
    auto *node = static_cast<PlotNode *>(old);
    if (!node)
        node = new PlotNode(window(), glyphs_);
    PlotFrame frame{{range_.xMin, range_.xMax, range_.yMin, range_.yMax, plotArea()}, axes_, {}, {}, {}};
    frame.xTicks = roundTicks(range_.xMin, range_.xMax, std::max(1, int(frame.mapping.area.width() / tickSpacing)));
    frame.yTicks = roundTicks(range_.yMin, range_.yMax, std::max(1, int(frame.mapping.area.height() / tickSpacing)));
    for (const auto &series : series_)
        frame.series.push_back(series->snapshot());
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
    // One notch of a wheel (120) zooms by a quarter.
    zoom(std::pow(1.25, event->angleDelta().y() / 120.0), event->position());
}

} // namespace vela
