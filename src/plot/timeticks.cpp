#include "plot/timeticks.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vela {

namespace {

// Instants are counted in whole microseconds, so that no tick is an accumulated sum of doubles.
constexpr qint64 millisecond = 1000, second = 1000 * millisecond, minute = 60 * second, hour = 60 * minute,
                 day = 24 * hour;
// The Gregorian means, in seconds: a year of 365.2425 days and its twelfth.
constexpr double meanYear = 31556952, meanMonth = meanYear / 12;
// How far from 1970, in seconds, the axis has ticks: there microseconds fit in a qint64 (which
// reaches about 292,000 years) and Qt's dates and zones answer.
constexpr double reach = 9e12;
constexpr qint64 epochJulianDay = 2440588;  // 1970-01-01
constexpr qint64 mondayJulianDay = 2440592; // 1970-01-05, where weeks are counted from

qint64 floorDiv(qint64 a, qint64 b) // b > 0
{
    return a / b - (a % b < 0);
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Years as ISO 8601 numbers them (0 is 1 BC), which QDate skips.
int isoYear(QDate date)
{
    return date.year() < 0 ? date.year() + 1 : date.year();
}

QDate firstOfMonth(qint64 year, int month) // of an ISO 8601 year
{
    return QDate(int(year > 0 ? year : year - 1), month, 1);
}

// The date of µs on the local clock.
QDate dateAt(qint64 local)
{
    return QDate::fromJulianDay(epochJulianDay + floorDiv(local, day));
}

QDateTime momentAt(qint64 utc, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(utc, millisecond), zone);
}

// A round step: microseconds of the local clock, or days or months of the local calendar (a year is
// 12 months).
struct Step {
    enum Unit { Clock, Days, Months } unit;
    qint64 count;

    double seconds() const { return unit == Clock ? double(count) / second : unit == Days ? count * 86400.0 : count * meanMonth; }
};

const std::vector<Step> &stepsShorterThanAYear()
{
    static const std::vector<Step> steps = [] {
        std::vector<Step> steps;
        for (qint64 decade = 1; decade < second; decade *= 10)
            for (qint64 factor : {1, 2, 5})
                steps.push_back({Step::Clock, factor * decade});
        for (qint64 unit : {second, minute})
            for (qint64 factor : {1, 2, 5, 10, 15, 30})
                steps.push_back({Step::Clock, factor * unit});
        for (qint64 hours : {1, 2, 3, 6, 12})
            steps.push_back({Step::Clock, hours * hour});
        for (qint64 days : {1, 2, 7, 14})
            steps.push_back({Step::Days, days});
        for (qint64 months : {1, 2, 3, 6})
            steps.push_back({Step::Months, months});
        return steps;
    }();
    return steps;
}

// The smallest round step of at least `rough` seconds.
Step stepOf(double rough)
{
    for (const Step &step : stepsShorterThanAYear())
        if (step.seconds() >= rough)
            return step;
    const double years = rough / meanYear;
    const double decade = std::pow(10.0, std::floor(std::log10(years)));
    const double factor = years <= decade ? 1 : years <= 2 * decade ? 2 : years <= 5 * decade ? 5 : 10;
    return {Step::Months, 12 * std::max<qint64>(1, std::llround(factor * decade))};
}

struct Tick {
    qint64 utc, local; // µs since 1970 on the UTC and on the local clock
};

// Round times of the local clock from lo to hi. Each stretch between changes of the zone's offset
// has its own, so that a change of the clock shows as it is: an hour skipped, or one given twice.
std::vector<Tick> clockTicks(qint64 lo, qint64 hi, qint64 step, const QTimeZone &zone)
{
    std::vector<Tick> ticks;
    qint64 from = lo, offset = momentAt(lo, zone).offsetFromUtc() * second;
    const auto addUntil = [&](qint64 end) {
        for (qint64 local = from + offset + floorMod(-(from + offset), step); local - offset < end; local += step)
            ticks.push_back({local - offset, local});
    };
    for (const QTimeZone::OffsetData &change : zone.transitions(momentAt(lo, zone), momentAt(hi, zone))) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch() * millisecond;
        addUntil(at);
        from = std::max(from, at);
        offset = change.offsetFromUtc * second;
    }
    addUntil(hi + 1);
    return ticks;
}

// The first moments of the local days or months of the step, from the one holding lo to hi.
std::vector<Tick> calendarTicks(qint64 lo, qint64 hi, Step step, const QTimeZone &zone)
{
    const QDate first = dateAt(lo + momentAt(lo, zone).offsetFromUtc() * second);
    std::function<QDate(qint64)> start; // of the k-th period of the step
    if (step.unit == Step::Days) {
        const qint64 day0 = first.toJulianDay() - floorMod(first.toJulianDay() - mondayJulianDay, step.count);
        start = [=](qint64 k) { return QDate::fromJulianDay(day0 + k * step.count); };
    } else {
        const qint64 month = isoYear(first) * 12 + first.month() - 1;
        const qint64 month0 = month - floorMod(month, step.count);
        start = [=](qint64 k) {
            const qint64 m = month0 + k * step.count;
            return firstOfMonth(floorDiv(m, 12), int(floorMod(m, 12)) + 1);
        };
    }
    // Compared in milliseconds, which reach well beyond where microseconds would overflow: the
    // period holding lo may start there.
    std::vector<Tick> ticks;
    for (qint64 k = 0;; ++k) {
        const QDateTime moment = start(k).startOfDay(zone);
        const qint64 msecs = moment.toMSecsSinceEpoch();
        if (!moment.isValid() || msecs > floorDiv(hi, millisecond))
            return ticks;
        if (msecs >= floorDiv(lo, millisecond))
            ticks.push_back({msecs * millisecond, msecs * millisecond + moment.offsetFromUtc() * second});
    }
}

QString padded(qint64 number, int digits)
{
    return QString::number(number).rightJustified(digits, QLatin1Char('0'));
}

// In four digits at least, as ISO 8601 writes them, so that "Jan 0001" is not taken for a day.
QString yearLabel(int year)
{
    return (year < 0 ? QStringLiteral("-") : QString()) + padded(std::abs(year), 4);
}

// 14:30, 14:30:15, 14:30:15.250 or 14:30:15.000125: down to the step.
QString clockLabel(qint64 timeOfDay, qint64 step)
{
    QString label = padded(timeOfDay / hour, 2) + QLatin1Char(':') + padded(timeOfDay / minute % 60, 2);
    if (step < minute)
        label += QLatin1Char(':') + padded(timeOfDay / second % 60, 2);
    if (step < millisecond)
        label += QLatin1Char('.') + padded(timeOfDay % second, 6);
    else if (step < second)
        label += QLatin1Char('.') + padded(timeOfDay % second / millisecond, 3);
    return label;
}

// The larger units are told where they change, and at the first tick, which the eye reads first.
std::vector<QString> labelsOf(const std::vector<Tick> &ticks, Step step)
{
    std::vector<QString> labels;
    QDate previous;
    for (const Tick &tick : ticks) {
        const QDate date = dateAt(tick.local);
        const bool newDay = !previous.isValid() || date != previous;
        const bool newYear = !previous.isValid() || isoYear(date) != isoYear(previous);
        previous = date;
        const QString year = yearLabel(isoYear(date));
        const QString month = QLocale::c().monthName(date.month(), QLocale::ShortFormat);
        const QString withYear = newYear ? QLatin1Char(' ') + year : QString();
        if (step.unit == Step::Months) {
            labels.push_back(step.count % 12 == 0 ? year : month + withYear);
            continue;
        }
        const QString dayLabel = month + QLatin1Char(' ') + QString::number(date.day()) + withYear;
        if (step.unit == Step::Days)
            labels.push_back(dayLabel);
        else {
            const QString clock = clockLabel(floorMod(tick.local, day), step.count);
            labels.push_back(newDay ? dayLabel + QLatin1Char(' ') + clock : clock);
        }
    }
    return labels;
}

} // namespace

Ticks timeTicks(double a, double b, int most, const QTimeZone &zone)
{
    if (!std::isfinite(a) || !std::isfinite(b) || most < 1 || !zone.isValid())
        return {};
    const double lo = std::max(std::min(a, b), -reach), hi = std::min(std::max(a, b), reach);
    if (!(lo < hi))
        return {};
    const Step step = stepOf((hi - lo) / std::min(most, mostTicks));
    // The counts hold the ends to a microsecond either side; the doubles decide which ticks are in.
    const qint64 from = qint64(std::floor(lo * second)) - 1, to = qint64(std::ceil(hi * second)) + 1;
    const std::vector<Tick> candidates = step.unit == Step::Clock ? clockTicks(from, to, step.count, zone)
                                                                  : calendarTicks(from, to, step, zone);
    // Far from 1970 neighbouring microseconds may share a double: such ticks are one.
    std::vector<Tick> ticks;
    std::vector<double> values;
    for (const Tick &tick : candidates) {
        const double value = double(tick.utc) / second;
        if (value >= lo && value <= hi && (values.empty() || value > values.back())) {
            ticks.push_back(tick);
            values.push_back(value);
        }
    }
    return {step.seconds(), std::move(values), labelsOf(ticks, step)};
}

} // namespace vela
