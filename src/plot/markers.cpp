/*
 * Turns data values into item geometry and drags back into data values. A changed value, range or
 * plot area runs place(), which maps to pixels, sets the item's position and size and asks for a
 * repaint; updatePaintNode() then draws rectangles in the item's own coordinates, relying on the
 * offsets place() chose. A drag takes the pointer to the parent's pixels, through the mapping to
 * data, and into the same setter a program uses, then emits moved(). An item that cannot be shown
 * shrinks to size zero.
 */
#include "plot/markers.h"

#include "plot/plotitem.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

// How wide a marker or an edge is to the pointer, in pixels.
constexpr double grab = 7, edgeGrab = 4;

// A node of rectangles, made again as their number changes.
QSGNode *rectangles(QQuickItem &item, QSGNode *old, const std::vector<std::pair<QRectF, QColor>> &shapes)
{
    // Child i shows shape i, so the nodes are reused only while the counts agree. A marker passes
    // one shape and a region three, with empty rectangles for hidden ones, which keeps the count
    // steady.
    if (old && old->childCount() != int(shapes.size())) {
        delete old;
        old = nullptr;
    }
    if (!old) {
        old = new QSGNode;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            QSGRectangleNode *node = item.window()->createRectangleNode();
            // Deleting the group node then deletes its rectangles too.
            node->setFlag(QSGNode::OwnedByParent);
            old->appendChildNode(node);
        }
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        auto *node = static_cast<QSGRectangleNode *>(old->childAtIndex(int(i)));
        node->setRect(shapes[i].first);
        node->setColor(shapes[i].second);
    }
    return old;
}

} // namespace

PlotOverlay::PlotOverlay(QQuickItem *parent) : QQuickItem(parent), color_(200, 40, 40)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    setZ(1);
    // The base constructor sets the parent before this class's itemChange() can be reached, so the
    // plot is followed here. place() is still pure virtual at this point; the derived constructors
    // call it.
    follow(parent);
}

void PlotOverlay::setColor(const QColor &color)
{
    if (color != color_) {
        color_ = color;
        Q_EMIT colorChanged();
        update();
    }
}

void PlotOverlay::setMovable(bool on)
{
    if (on != movable_) {
        movable_ = on;
        Q_EMIT movableChanged();
    }
}

Mapping PlotOverlay::mapping() const
{
    // Equal ends make valid() false, which callers test before they use the mapping.
    return plot_ ? plot_->itemMapping() : Mapping{0, 0, 0, 0, QRectF()};
}

QRectF PlotOverlay::plotArea() const
{
    return plot_ ? plot_->plotArea() : QRectF();
}

void PlotOverlay::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemParentHasChanged)
        follow(data.item);
    QQuickItem::itemChange(change, data);
}

void PlotOverlay::follow(QQuickItem *parent)
{
    // The former plot's signals are cut first, so that after a change of parent only the new one
    // places the item.
    disconnect(ranges_);
    disconnect(area_);
    plot_ = qobject_cast<PlotItem *>(parent);
    if (plot_) {
        ranges_ = connect(plot_, &PlotItem::rangeChanged, this, [this] { place(); });
        area_ = connect(plot_, &PlotItem::plotAreaChanged, this, [this] { place(); });
    }
}

PlotMarker::PlotMarker(QQuickItem *parent) : PlotOverlay(parent)
{
    place();
}

void PlotMarker::setOrientation(Qt::Orientation orientation)
{
    if (orientation != orientation_) {
        orientation_ = orientation;
        Q_EMIT orientationChanged();
        place();
    }
}

void PlotMarker::setValue(double value)
{
    // A value that is not finite is dropped and the old one stays; an equal one emits nothing.
    if (std::isfinite(value) && value != value_) {
        value_ = value;
        Q_EMIT valueChanged();
        place();
    }
}

void PlotMarker::place()
{
    const Mapping m = mapping();
    const QRectF area = plotArea();
    const bool vertical = orientation_ == Qt::Vertical;
    // Floored, so that the line fills one whole pixel column or row. Without a valid mapping, NaN
    // fails the comparisons below and the item collapses.
    const double at = m.valid() ? std::floor(vertical ? m.px(value_) : m.py(value_)) : NAN;
    // Outside the area (or without a plot) it takes no room, and no pointer finds it.
    if (!(vertical ? at >= area.left() && at < area.right() : at >= area.top() && at < area.bottom())) {
        setSize({0, 0});
        return update();
    }
    // The item is wider than its line, to be easy to grab: with the line at pixel 120, half is 3,
    // the item covers 117 to 124 and the line is drawn at offset 3. updatePaintNode() must use the
    // same half.
    const double half = std::floor(grab / 2);
    setPosition(vertical ? QPointF(at - half, area.top()) : QPointF(area.left(), at - half));
    setSize(vertical ? QSizeF(grab, area.height()) : QSizeF(area.width(), grab));
    update();
}

QSGNode *PlotMarker::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const double half = std::floor(grab / 2);
    const QRectF line = orientation_ == Qt::Vertical ? QRectF(half, 0, 1, height()) : QRectF(0, half, width(), 1);
    return rectangles(*this, old, {{width() > 0 ? line : QRectF(), color()}});
}

void PlotMarker::mousePressEvent(QMouseEvent *event)
{
    // An ignored press goes on to the items beneath, so a fixed marker does not block the plot.
    if (!movable())
        return event->ignore();
    event->accept();
}

void PlotMarker::mouseMoveEvent(QMouseEvent *event)
{
    const Mapping m = mapping();
    if (!m.valid())
        return;
    // The item moves under the pointer during the drag, so the position is taken in the parent's
    // pixels, which the mapping uses.
    const QPointF at = mapToItem(parentItem(), event->pos());
    const double value = orientation_ == Qt::Vertical ? m.dataX(at.x()) : m.dataY(at.y());
    if (std::isfinite(value) && value != value_) {
        setValue(value);
        Q_EMIT moved(value);
    }
}

PlotRegion::PlotRegion(QQuickItem *parent) : PlotOverlay(parent)
{
    setColor(QColor(31, 119, 180, 60));
    place();
}

void PlotRegion::setRange(double from, double to)
{
    // Both ends change under one signal, and their order is kept as given, not sorted.
    if (!std::isfinite(from) || !std::isfinite(to) || (from == from_ && to == to_))
        return;
    from_ = from;
    to_ = to;
    Q_EMIT rangeChanged();
    place();
}

void PlotRegion::place()
{
    const Mapping m = mapping();
    const QRectF area = plotArea();
    const double a = m.valid() ? m.px(from_) : NAN, b = m.valid() ? m.px(to_) : NAN;
    // The last pixel is included: ends at 40.6 and 90.2 give 40 to 91, and equal ends still show
    // one pixel. NaN passes through min and max here and fails the test below.
    const double left = std::max(std::floor(std::min(a, b)), area.left()), right = std::min(std::floor(std::max(a, b)) + 1, area.right());
    if (!(left < right)) {
        setSize({0, 0});
        return update();
    }
    setPosition({left, area.top()});
    setSize({right - left, area.height()});
    update();
}

QSGNode *PlotRegion::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The fill, and an edge line wherever an end lies inside the area.
    const Mapping m = mapping();
    QColor edge = color();
    edge.setAlpha(255);
    std::vector<std::pair<QRectF, QColor>> shapes{{QRectF(0, 0, width(), height()), color()}};
    for (double end : {from_, to_}) {
        // Relative to the item's left: with x() at 40, an end at 90.2 gives 50, the last column of
        // a width of 51. An end cut off by the area falls outside and gets an empty rectangle.
        const double px = m.valid() ? std::floor(m.px(end)) - x() : NAN;
        shapes.push_back({px >= 0 && px < width() && width() > 0 ? QRectF(px, 0, 1, height()) : QRectF(), edge});
    }
    return rectangles(*this, old, shapes);
}

void PlotRegion::mousePressEvent(QMouseEvent *event)
{
    const Mapping m = mapping();
    if (!movable() || !m.valid())
        return event->ignore();
    event->accept();
    // Moves are measured from the press, so rounding does not add up over a drag. Where both edges
    // are within reach, the `from` edge is taken.
    pressedAt_ = mapToItem(parentItem(), event->pos()).x();
    pressedFrom_ = from_;
    pressedTo_ = to_;
    // Near an edge, the drag moves that edge; elsewhere the whole region.
    grip_ = std::abs(pressedAt_ - m.px(from_)) <= edgeGrab ? FromEdge : std::abs(pressedAt_ - m.px(to_)) <= edgeGrab ? ToEdge : Whole;
}

void PlotRegion::mouseMoveEvent(QMouseEvent *event)
{
    const Mapping m = mapping();
    if (!m.valid())
        return;
    // Moved by pixels, so that the region keeps its width on the screen on any scale.
    const double by = mapToItem(parentItem(), event->pos()).x() - pressedAt_;
    // The edge not held keeps its pressed value exactly, without a round trip through pixels. The
    // held edge may pass the other, as either order is valid.
    const double from = grip_ == ToEdge ? pressedFrom_ : m.dataX(m.px(pressedFrom_) + by);
    const double to = grip_ == FromEdge ? pressedTo_ : m.dataX(m.px(pressedTo_) + by);
    if (std::isfinite(from) && std::isfinite(to) && (from != from_ || to != to_)) {
        setRange(from, to);
        Q_EMIT moved(from, to);
    }
}

} // namespace vela
