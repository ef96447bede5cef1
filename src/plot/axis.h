// One axis of a PlotView: its range, whether the range follows the data, its scale, title and the
// format of its tick labels. The item owns its axes; QML reaches them as grouped properties
// (xAxis.title: "time", yAxis.scale: PlotAxis.Log).
#pragma once

#include "plot/ticks.h"

#include <QObject>
#include <QString>
#include <QTimeZone>

#include <utility>

namespace vela {

class PlotAxis : public QObject {
    Q_OBJECT
    // The range shown, min at the left or bottom; given high to low, the axis flips. Always finite
    // (and positive on a log axis): a value that is not is ignored. Setting it turns autoRange off.
    Q_PROPERTY(double min READ min WRITE setMin NOTIFY rangeChanged)
    Q_PROPERTY(double max READ max WRITE setMax NOTIFY rangeChanged)
    // The range follows the data of the series on this axis (on until the range is set, panned or
    // zoomed).
    Q_PROPERTY(bool autoRange READ autoRange WRITE setAutoRange NOTIFY autoRangeChanged)
    Q_PROPERTY(Scale scale READ scale WRITE setScale NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // Tick labels of a number axis: empty for the shortest that tells the ticks apart; else a
    // format as Python's: ".2f", ".3e", ".4g", ".0%". A format of another form is ignored.
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY changed)
    // The time zone of a time axis' calendar steps and labels: an IANA name, "UTC" by default. A
    // name Qt does not know is ignored.
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY changed)
public:
    // Log: ticks at decades, samples at or below zero are gaps. Time: values are seconds since
    // 1970-01-01 UTC, ticked at steps of the calendar and the clock.
    enum Scale { Linear, Log, Time };
    Q_ENUM(Scale)

    explicit PlotAxis(QObject *parent = nullptr);

    double min() const { return min_; }
    double max() const { return max_; }
    void setMin(double value);
    void setMax(double value);
    bool autoRange() const { return auto_; }
    void setAutoRange(bool on);
    Scale scale() const { return scale_; }
    void setScale(Scale scale);
    QString title() const { return title_; }
    void setTitle(const QString &title);
    QString format() const { return format_; }
    void setFormat(const QString &format);
    QString timeZone() const { return QString::fromUtf8(zone_.id()); }
    void setTimeZone(const QString &name);

    // The range in the axis' own coordinates: the values, or their logarithms on a log axis.
    // Pans and zooms are linear there.
    double toAxis(double value) const;
    double fromAxis(double coordinate) const;
    std::pair<double, double> axisRange() const { return {toAxis(min_), toAxis(max_)}; }
    // Sets the range from axis coordinates, without touching autoRange.
    void setAxisRange(double a, double b);
    // Sets the range as the data asks, when it follows the data.
    void follow(double min, double max);
    // Takes the range of a linked axis, and so stops following the data.
    void share(const PlotAxis &other);

    // About `most` ticks between the values a and b, labelled as the axis formats them.
    Ticks ticks(double a, double b, int most) const;
    // A value as a readout shows it: to the precision of `resolution`, what a pixel spans there.
    QString readout(double value, double resolution) const;

Q_SIGNALS:
    void rangeChanged();
    void autoRangeChanged();
    void changed();

private:
    void setRange(double min, double max);

    double min_ = 0, max_ = 1;
    bool auto_ = true;
    Scale scale_ = Linear;
    QString title_, format_;
    QTimeZone zone_;
};

} // namespace vela
