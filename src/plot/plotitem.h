// PlotView: line and scatter series of numpy data drawn through the scene graph, over axes with
// ticks and a grid; dragging pans and the wheel zooms.
#pragma once

#include "plot/glyphs.h"
#include "plot/image.h"
#include "plot/series.h"
#include "plot/ticks.h"

#include <QQuickItem>

#include <memory>
#include <vector>

namespace vela {

class PlotItem : public QQuickItem {
    Q_OBJECT
    // The visible ranges: xMin at the left, yMin at the bottom; a range given high to low flips its
    // axis. Always finite: a value that is not is ignored. Setting an axis' range turns its
    // automatic range off.
    Q_PROPERTY(double xMin READ xMin WRITE setXMin NOTIFY rangeChanged)
    Q_PROPERTY(double xMax READ xMax WRITE setXMax NOTIFY rangeChanged)
    Q_PROPERTY(double yMin READ yMin WRITE setYMin NOTIFY rangeChanged)
    Q_PROPERTY(double yMax READ yMax WRITE setYMax NOTIFY rangeChanged)
    // An axis' range follows the data of all series (on by default, until the axis' range is set,
    // panned or zoomed); autoRange is both axes'.
    Q_PROPERTY(bool xAutoRange READ xAutoRange WRITE setXAutoRange NOTIFY autoRangeChanged)
    Q_PROPERTY(bool yAutoRange READ yAutoRange WRITE setYAutoRange NOTIFY autoRangeChanged)
    Q_PROPERTY(bool autoRange READ autoRange WRITE setAutoRange NOTIFY autoRangeChanged)
    // The frame, grid, ticks and labels; without them the plot area is the whole item.
    Q_PROPERTY(bool axes READ axes WRITE setAxes NOTIFY axesChanged)
    // Where the data is drawn, in the item's coordinates: the item less the axes' margins.
    Q_PROPERTY(QRectF plotArea READ plotArea NOTIFY plotAreaChanged)
public:
    explicit PlotItem(QQuickItem *parent = nullptr);
    ~PlotItem() override;

    double xMin() const { return range_.xMin; }
    double xMax() const { return range_.xMax; }
    double yMin() const { return range_.yMin; }
    double yMax() const { return range_.yMax; }
    void setXMin(double value) { setRangeMember(&Range::xMin, value); }
    void setXMax(double value) { setRangeMember(&Range::xMax, value); }
    void setYMin(double value) { setRangeMember(&Range::yMin, value); }
    void setYMax(double value) { setRangeMember(&Range::yMax, value); }
    bool xAutoRange() const { return xAuto_; }
    bool yAutoRange() const { return yAuto_; }
    bool autoRange() const { return xAuto_ && yAuto_; }
    void setXAutoRange(bool on) { setAutoRanges(on, yAuto_); }
    void setYAutoRange(bool on) { setAutoRanges(xAuto_, on); }
    void setAutoRange(bool on) { setAutoRanges(on, on); }
    bool axes() const { return axes_; }
    void setAxes(bool on);
    QRectF plotArea() const;

    // Moves the picture by dx, dy pixels (right and down); the axes moved stop following the data.
    // Not finite: ignored.
    Q_INVOKABLE void pan(double dx, double dy);
    // Magnifies the picture by factor around center, in the item's coordinates (>1 zooms in); the
    // axes stop following the data. Zooming in stops where doubles no longer tell the pixels of an
    // axis apart, zooming out at the largest doubles. Not finite or not positive: ignored.
    Q_INVOKABLE void zoom(double factor, QPointF center);

    void addSeries(std::shared_ptr<Series> series);
    void removeSeries(const std::shared_ptr<Series> &series);
    void addImage(std::shared_ptr<Image> image);
    void removeImage(const std::shared_ptr<Image> &image);

public Q_SLOTS:
    // A series or an image changed, from any thread: the ranges follow if automatic, and a frame is
    // asked for.
    void refresh();

Q_SIGNALS:
    void rangeChanged();
    void autoRangeChanged();
    void axesChanged();
    void plotAreaChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Range {
        double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
        bool operator==(const Range &o) const { return xMin == o.xMin && xMax == o.xMax && yMin == o.yMin && yMax == o.yMax; }
    };
    void setRangeMember(double Range::*member, double value);
    void setRange(const Range &range);
    void setAutoRanges(bool x, bool y);
    // The ranges around the data of all series and images, for the axes that follow it.
    Range dataRange() const;
    // The ticks of the x axis over `pixels` from a to b.
    Ticks xTicks(double a, double b, double pixels) const;

    Range range_;
    bool xAuto_ = true, yAuto_ = true;
    bool axes_ = true;
    QPointF dragFrom_;
    std::vector<std::shared_ptr<Series>> series_;
    std::vector<std::shared_ptr<Image>> images_;
    GlyphAtlas glyphs_;
};

} // namespace vela
