// Lines and regions placed in a PlotView's data coordinates, which follow its pans and zooms and
// which the user drags: a PlotMarker marks an x (a vertical line) or a y (a horizontal one), a
// PlotRegion spans x from `from` to `to`. They are the PlotView's children, in QML
// (PlotView { PlotMarker { value: 3 } }) or made from Python (vela.plot.marker).
#pragma once

#include "plot/mapping.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>

namespace vela {

class PlotItem;

// What markers and regions share: the plot they belong to, their colour, and whether they move.
class PlotOverlay : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Whether the user may drag it; it moves from Python and QML either way.
    Q_PROPERTY(bool movable READ movable WRITE setMovable NOTIFY movableChanged)
public:
    explicit PlotOverlay(QQuickItem *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &color);
    bool movable() const { return movable_; }
    void setMovable(bool on);

Q_SIGNALS:
    void colorChanged();
    void movableChanged();

protected:
    // The plot's mapping from data to this item's parent's pixels; invalid without a plot.
    Mapping mapping() const;
    QRectF plotArea() const;
    // Places the item again, as its values and the plot's ranges say.
    virtual void place() = 0;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void follow(QQuickItem *parent);

    QColor color_;
    bool movable_ = true;
    QPointer<PlotItem> plot_;
    QMetaObject::Connection ranges_, area_;
};

class PlotMarker : public PlotOverlay {
    Q_OBJECT
    // Vertical: a line at the x `value`; horizontal: at the y `value` of the left axis.
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit PlotMarker(QQuickItem *parent = nullptr);

    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation);
    double value() const { return value_; }
    void setValue(double value);

Q_SIGNALS:
    void orientationChanged();
    void valueChanged();
    // The user dragged it to value.
    void moved(double value);

protected:
    void place() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Qt::Orientation orientation_ = Qt::Vertical;
    double value_ = 0;
};

class PlotRegion : public PlotOverlay {
    Q_OBJECT
    // The x range it spans, in either order.
    Q_PROPERTY(double from READ from WRITE setFrom NOTIFY rangeChanged)
    Q_PROPERTY(double to READ to WRITE setTo NOTIFY rangeChanged)
public:
    explicit PlotRegion(QQuickItem *parent = nullptr);

    double from() const { return from_; }
    double to() const { return to_; }
    void setFrom(double value) { setRange(value, to_); }
    void setTo(double value) { setRange(from_, value); }

Q_SIGNALS:
    void rangeChanged();
    // The user dragged it, or one of its edges, to span from … to.
    void moved(double from, double to);

protected:
    void place() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // What a drag moves: the whole region, or one edge.
    enum Grip { Whole, FromEdge, ToEdge };
    void setRange(double from, double to);

    double from_ = 0, to_ = 0;
    Grip grip_ = Whole;
    double pressedAt_ = 0, pressedFrom_ = 0, pressedTo_ = 0;
};

} // namespace vela
