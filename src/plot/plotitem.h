// PlotView: line and scatter series of numpy data drawn through the scene graph, over an x axis
// and a left and a right y axis with ticks, titles and a grid, with a title and a legend; dragging
// pans and the wheel zooms, all axes or, over an axis' labels, that axis alone.
#pragma once

#include "plot/axis.h"
#include "plot/export.h"
#include "plot/glyphs.h"
#include "plot/image.h"
#include "plot/mapping.h"
#include "plot/nearest.h"
#include "plot/palette.h"
#include "plot/series.h"

#include <QPointer>
#include <QQuickItem>

#include <cmath>
#include <memory>
#include <vector>

namespace vela {

struct PlotFrame;

class PlotItem : public QQuickItem {
    Q_OBJECT
    // The visible ranges of the x axis and the left y axis, as xAxis.min … yAxis.max.
    Q_PROPERTY(double xMin READ xMin WRITE setXMin NOTIFY rangeChanged)
    Q_PROPERTY(double xMax READ xMax WRITE setXMax NOTIFY rangeChanged)
    Q_PROPERTY(double yMin READ yMin WRITE setYMin NOTIFY rangeChanged)
    Q_PROPERTY(double yMax READ yMax WRITE setYMax NOTIFY rangeChanged)
    // Whether the x axis, the y axes, or all axes follow the data.
    Q_PROPERTY(bool xAutoRange READ xAutoRange WRITE setXAutoRange NOTIFY autoRangeChanged)
    Q_PROPERTY(bool yAutoRange READ yAutoRange WRITE setYAutoRange NOTIFY autoRangeChanged)
    Q_PROPERTY(bool autoRange READ autoRange WRITE setAutoRange NOTIFY autoRangeChanged)
    Q_PROPERTY(vela::PlotAxis *xAxis READ xAxis CONSTANT)
    Q_PROPERTY(vela::PlotAxis *yAxis READ yAxis CONSTANT)
    // The right y axis, shown while a series is drawn against it.
    Q_PROPERTY(vela::PlotAxis *y2Axis READ y2Axis CONSTANT)
    // The frame, grid, ticks, labels and titles; without them the plot area is the whole item.
    Q_PROPERTY(bool axes READ axes WRITE setAxes NOTIFY axesChanged)
    // Where the data is drawn, in the item's coordinates: the item less the axes' margins.
    Q_PROPERTY(QRectF plotArea READ plotArea NOTIFY plotAreaChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // The names and colours of the named series, in a corner of the plot area; clicking an entry
    // hides or shows its series.
    Q_PROPERTY(bool legend READ legend WRITE setLegend NOTIFY lookChanged)
    Q_PROPERTY(Qt::Alignment legendAlignment READ legendAlignment WRITE setLegendAlignment NOTIFY lookChanged)
    // "light" or "dark": sets the four colours below; another name is ignored.
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY lookChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY lookChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY lookChanged)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor NOTIFY lookChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY lookChanged)
    // Another PlotView whose x (or left y) range this one shares, both ways: a pan or zoom of
    // either shows in both. Stacked plots linked to one share their x axis like the channels of
    // an oscilloscope.
    // Lines through the pointer while it is over the plot area, with a readout of where it points,
    // or of the sample it is near, which they snap to.
    Q_PROPERTY(bool crosshair READ crosshair WRITE setCrosshair NOTIFY lookChanged)
    // Where the pointer is, in data coordinates of the x axis and the left y axis; NaN while it is
    // not over the plot area.
    Q_PROPERTY(QPointF cursor READ cursor NOTIFY cursorChanged)
    Q_PROPERTY(vela::PlotItem *xLink READ xLink WRITE setXLink NOTIFY linkChanged)
    Q_PROPERTY(vela::PlotItem *yLink READ yLink WRITE setYLink NOTIFY linkChanged)
public:
    explicit PlotItem(QQuickItem *parent = nullptr);
    ~PlotItem() override;

    double xMin() const { return xAxis_->min(); }
    double xMax() const { return xAxis_->max(); }
    double yMin() const { return yAxis_->min(); }
    double yMax() const { return yAxis_->max(); }
    void setXMin(double value) { xAxis_->setMin(value); }
    void setXMax(double value) { xAxis_->setMax(value); }
    void setYMin(double value) { yAxis_->setMin(value); }
    void setYMax(double value) { yAxis_->setMax(value); }
    bool xAutoRange() const { return xAxis_->autoRange(); }
    bool yAutoRange() const { return yAxis_->autoRange() && y2Axis_->autoRange(); }
    bool autoRange() const { return xAutoRange() && yAutoRange(); }
    void setXAutoRange(bool on);
    void setYAutoRange(bool on);
    void setAutoRange(bool on);
    PlotAxis *xAxis() const { return xAxis_; }
    PlotAxis *yAxis() const { return yAxis_; }
    PlotAxis *y2Axis() const { return y2Axis_; }
    bool axes() const { return axes_; }
    void setAxes(bool on);
    QRectF plotArea() const;
    QString title() const { return title_; }
    void setTitle(const QString &title);
    bool legend() const { return legend_; }
    void setLegend(bool on);
    Qt::Alignment legendAlignment() const { return legendAlignment_; }
    void setLegendAlignment(Qt::Alignment alignment);
    QString theme() const { return theme_; }
    void setTheme(const QString &name);
    QColor backgroundColor() const { return palette_.background; }
    QColor gridColor() const { return palette_.grid; }
    QColor frameColor() const { return palette_.frame; }
    QColor textColor() const { return palette_.text; }
    void setBackgroundColor(const QColor &color) { setPaletteMember(&Palette::background, color); }
    void setGridColor(const QColor &color) { setPaletteMember(&Palette::grid, color); }
    void setFrameColor(const QColor &color) { setPaletteMember(&Palette::frame, color); }
    void setTextColor(const QColor &color) { setPaletteMember(&Palette::text, color); }
    bool crosshair() const { return crosshair_; }
    void setCrosshair(bool on);
    QPointF cursor() const;
    PlotItem *xLink() const { return xLink_.data(); }
    PlotItem *yLink() const { return yLink_.data(); }
    void setXLink(PlotItem *other);
    void setYLink(PlotItem *other);

    // Moves the picture by dx, dy pixels (right and down); the axes moved stop following the data.
    // Not finite: ignored.
    Q_INVOKABLE void pan(double dx, double dy);
    // Magnifies the picture by factor around center, in the item's coordinates (>1 zooms in); the
    // axes stop following the data. Zooming in stops where doubles no longer tell the pixels of an
    // axis apart, zooming out at the largest doubles. Not finite or not positive: ignored.
    Q_INVOKABLE void zoom(double factor, QPointF center);

    // The sample nearest to the point (x, y) of the item among the series' samples, as
    // {series: its place among the plot's series, index, x, y, pixel: where it is drawn, distance:
    // in pixels}, or null when none is. Options: within (pixels, Infinity by default), mode
    // ("point", or "x" for the nearest along x alone) and series (the place of the one series to
    // search). A point that is not finite has no sample near it; wrong options throw.
    Q_INVOKABLE QVariant nearest(double x, double y, const QVariantMap &options = {}) const;

    // A sample of a series nearest to a point, the series and its place among the plot's.
    struct SeriesSample {
        std::size_t place;
        std::shared_ptr<Series> series;
        NearestSample sample;
    };
    // The sample nearest to `at`, a point of the item, or with inData a point of the data, among
    // the samples of all series or of `only`; of equally near ones, the first series'.
    std::optional<SeriesSample> nearestSample(QPointF at, bool inData, double within, Nearest mode, const Series *only = nullptr) const;

    // Writes the plot laid out anew for `size` pixels, all of it drawn as on screen, to path: PNG
    // or SVG by its suffix. Whether the item is shown does not matter.
    std::optional<ExportError> write(const QString &path, const QSize &size);
    // write() for QML, of a path or a file URL, at the item's size without width and height; false
    // when it fails, with a warning that says why.
    Q_INVOKABLE bool save(const QString &path, int width = 0, int height = 0);

    void addSeries(std::shared_ptr<Series> series);
    void removeSeries(const std::shared_ptr<Series> &series);
    void addImage(std::shared_ptr<Image> image);
    void removeImage(const std::shared_ptr<Image> &image);
    // From data to the item's pixels, of the x axis and the left y axis.
    Mapping itemMapping() const { return mapping(plotArea(), *yAxis_); }
    // The colour of the next series without one of its own.
    QColor nextColor() const { return seriesColor(series_.size()); }

public Q_SLOTS:
    // A series or an image changed, from any thread: the ranges follow if automatic, and a frame is
    // asked for.
    void refresh();

Q_SIGNALS:
    void rangeChanged();
    void autoRangeChanged();
    void axesChanged();
    void plotAreaChanged();
    void titleChanged();
    void lookChanged();
    void linkChanged();
    void cursorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override { hoverMoveEvent(event); }
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    // Which axes a gesture moves.
    enum Axes { X = 1, Y = 2, Y2 = 4, All = X | Y | Y2 };
    struct LegendEntry {
        QRectF box; // the entry's row, where a click toggles its series
        std::size_t series;
    };
    struct Legend {
        QRectF box;
        std::vector<LegendEntry> entries;
    };

    bool rightAxisShown() const;
    QMarginsF margins() const;
    // The plot area of the item laid out for `size`.
    QRectF areaFor(const QSizeF &size) const;
    // The axes a pointer at `at` of the item works on: one over its labels, else all.
    int axesAt(QPointF at) const;
    void panAxes(double dx, double dy, int axes);
    void zoomAxes(double factor, QPointF center, int axes);
    // Shows just the rectangle of the item's pixels, on every axis.
    void zoomTo(const QRectF &rect);
    void setPaletteMember(QColor Palette::*member, const QColor &color);
    void setLink(QPointer<PlotItem> &link, PlotItem *other, PlotAxis *(PlotItem::*axis)() const,
                 std::vector<QMetaObject::Connection> &connections);
    // The ranges of the axes that follow the data, around the data of their series.
    void followData();
    Legend legendLayout(const QRectF &area);
    Ticks xTicks(const Mapping &m, const QRect &shown);
    Mapping mapping(const QRectF &area, const PlotAxis &y) const;
    // The frame of the item laid out for `size`, drawing what lies inside `visible` (of the item).
    void fillFrame(PlotFrame &frame, const QSizeF &size, const QRectF &visible);
    // What the pointer adds to a frame on screen: the crosshair, the rectangle a Shift drag spans.
    void addPointer(PlotFrame &frame) const;

    PlotAxis *xAxis_, *yAxis_, *y2Axis_;
    bool axes_ = true;
    QString title_;
    bool legend_ = true;
    Qt::Alignment legendAlignment_ = Qt::AlignTop | Qt::AlignRight;
    QString theme_ = QStringLiteral("light");
    Palette palette_;
    QPointer<PlotItem> xLink_, yLink_;
    std::vector<QMetaObject::Connection> xLinks_, yLinks_;
    QPointF dragFrom_;
    int dragAxes_ = All;
    bool crosshair_ = false;
    QPointF pointer_{NAN, NAN}; // in the item, NaN while not over the area
    // A drag with Shift held spans a rectangle that the plot zooms to on release.
    bool spanning_ = false;
    QRectF span_;
    std::vector<std::shared_ptr<Series>> series_;
    std::vector<std::shared_ptr<Image>> images_;
    GlyphAtlas glyphs_, titleGlyphs_;
};

} // namespace vela
