/*
 * Keeps one axis' range, scale and label settings, and makes its ticks and readouts from them.
 * Every change of the range goes through setRange(), which stores both ends and signals once.
 * Setting an end or sharing another axis' range turns autoRange off first, after which follow() no
 * longer moves the range. toAxis() doubles as the test of a value: what it cannot make finite is
 * refused.
 */
#include "plot/axis.h"

#include "plot/logticks.h"
#include "plot/timeticks.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace vela {

namespace {

// A label format as Python writes one: an optional precision and one of f, e, g and %.
bool validFormat(const QString &format)
{
    // At most two digits of precision pass, so the later conversion to int cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^(\\.\\d{1,2})?[feg%]$"));
    return format.isEmpty() || pattern.match(format).hasMatch();
}

QString formatted(double value, const QString &format)
{
    // The format must not be empty, as its last character is the type.
    const QChar type = format.back();
    // For ".2f", three characters long, mid(1, 1) is "2"; a bare "f" gets 6.
    const int precision = format.size() > 1 ? format.mid(1, format.size() - 2).toInt() : 6;
    if (type == QLatin1Char('%'))
        return QString::number(value * 100, 'f', precision) + QLatin1Char('%');
    return QString::number(value, type.toLatin1(), precision);
}

} // namespace

PlotAxis::PlotAxis(QObject *parent) : QObject(parent), zone_(QTimeZone::utc())
{
}

void PlotAxis::setMin(double value)
{
    // On a log axis this also refuses zero and negatives, for which toAxis() gives NaN.
    if (std::isfinite(toAxis(value))) {
        // Turned off before the range changes, so a slot on rangeChanged already sees it off.
        setAutoRange(false);
        setRange(value, max_);
    }
}

void PlotAxis::setMax(double value)
{
    if (std::isfinite(toAxis(value))) {
        setAutoRange(false);
        setRange(min_, value);
    }
}

void PlotAxis::setAutoRange(bool on)
{
    if (on != auto_) {
        // Turning it on moves nothing by itself; the range changes at the next follow().
        auto_ = on;
        Q_EMIT autoRangeChanged();
    }
}

void PlotAxis::setScale(Scale scale)
{
    if (scale == scale_)
        return;
    // Stored before the range, so slots on rangeChanged read the range in the new scale.
    scale_ = scale;
    // A log axis shows positive values only: a range that reaches zero or below becomes the
    // decades around what remains of it.
    if (scale_ == Log && !(min_ > 0 && max_ > 0)) {
        // A range of -5 to 200 becomes 0.2 to 200, and 0 to 1 becomes 0.01 to 10.
        const double top = std::max({min_, max_, 10.0});
        setRange(top / 1000, top);
    }
    Q_EMIT changed();
}

void PlotAxis::setTitle(const QString &title)
{
    if (title != title_) {
        title_ = title;
        Q_EMIT changed();
    }
}

void PlotAxis::setFormat(const QString &format)
{
    if (format != format_ && validFormat(format)) {
        format_ = format;
        Q_EMIT changed();
    }
}

void PlotAxis::setTimeZone(const QString &name)
{
    const QTimeZone zone(name.toUtf8());
    if (zone.isValid() && zone != zone_) {
        zone_ = zone;
        Q_EMIT changed();
    }
}

double PlotAxis::toAxis(double value) const
{
    if (scale_ != Log)
        return value;
    return value > 0 ? std::log10(value) : NAN;
}

double PlotAxis::fromAxis(double coordinate) const
{
    return scale_ == Log ? std::pow(10.0, coordinate) : coordinate;
}

void PlotAxis::setAxisRange(double a, double b)
{
    // On a log axis a coordinate of 400 overflows to infinity and -400 underflows to zero; both
    // fail the test below.
    const double min = fromAxis(a), max = fromAxis(b);
    // Beyond the doubles a log axis would reach zero or infinity: it stays where it was.
    if (std::isfinite(toAxis(min)) && std::isfinite(toAxis(max)) && min != max)
        setRange(min, max);
}

void PlotAxis::follow(double min, double max)
{
    if (auto_)
        setRange(min, max);
}

void PlotAxis::share(const PlotAxis &other)
{
    // An axis that already agrees keeps its autoRange, and two axes that share with each other
    // stop here.
    if (other.min_ == min_ && other.max_ == max_)
        return;
    setAutoRange(false);
    setRange(other.min_, other.max_);
}

void PlotAxis::setRange(double min, double max)
{
    if (min == min_ && max == max_)
        return;
    // Both ends are stored before the signal, so no slot sees half a change.
    min_ = min;
    max_ = max;
    Q_EMIT rangeChanged();
}

Ticks PlotAxis::ticks(double a, double b, int most) const
{
    if (scale_ == Time)
        return timeTicks(a, b, most, zone_);
    // The format replaces labels only, never the tick positions; a time axis has returned before
    // it.
    Ticks ticks = scale_ == Log ? logTicks(a, b, most) : roundTicks(a, b, most);
    if (!format_.isEmpty())
        for (std::size_t i = 0; i < ticks.values.size(); ++i)
            ticks.labels[i] = formatted(ticks.values[i], format_);
    return ticks;
}

QString PlotAxis::readout(double value, double resolution) const
{
    if (!std::isfinite(value))
        return QString();
    if (scale_ == Time) {
        // floor rather than truncation, so times before 1970 also round to the earlier
        // millisecond.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(value * 1000)), zone_);
        const bool fine = std::abs(resolution) < 1;
        return at.toString(fine ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (!format_.isEmpty())
        return formatted(value, format_);
    // The lower bound keeps the label from asking for digits a double does not hold.
    return tickLabel(value, std::max(std::abs(resolution), std::abs(value) * 1e-15));
}

} // namespace vela
