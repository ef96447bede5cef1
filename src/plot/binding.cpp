// The Python side of plots: vela.plot.line and vela.plot.scatter add a series of numpy data to a
// PlotView; a Series takes new data whole or appended, from any thread. Data is copied into the
// series, so later changes of the arrays do not reach it. PlotView.nearest and Series.nearest find
// the sample under the cursor.
#include "plot/plot.h"
#include "plot/arguments.h"
#include "plot/imagebinding.h"
#include "plot/plotitem.h"
#include "plot/logticks.h"
#include "plot/markers.h"
#include "plot/ticks.h"
#include "plot/timeticks.h"

#include "bridge/casters.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <QPointer>
#include <QThread>
#include <QtQml>

#include <climits>
#include <cmath>

namespace vela {

namespace {

// A 1-D array of real numbers as float64, converted by numpy where it is not one already; the
// masked samples of a masked array become NaN, the gaps they are.
py::array_t<double> readArray(py::handle object, const std::string &where, const char *name)
{
    const py::module_ numpy = py::module_::import("numpy");
    // Looked up on the object itself, because asarray gives a plain array in which the mask is
    // lost.
    const bool masked = py::isinstance(object, numpy.attr("ma").attr("MaskedArray"));
    py::array array = numpy.attr("asarray")(object);
    // Dates and times as seconds since 1970 UTC, to the microsecond; NaT is a gap.
    if (array.dtype().kind() == 'M') {
        // Brings every datetime64 unit to one: the day 1970-01-02 becomes 86400000000 microseconds
        // and then 86400.0 seconds.
        const py::array micro = array.attr("astype")("datetime64[us]");
        py::array seconds = micro.attr("astype")("int64").attr("__truediv__")(1e6);
        // As an integer NaT is an ordinary, hugely negative number, so it has to be overwritten
        // after the division.
        numpy.attr("putmask")(seconds, numpy.attr("isnat")(micro), NAN);
        array = seconds;
    }
    if (!holdsReals(array))
        throw py::type_error(where + name + " must be a 1-D array of real numbers (float, integer or bool) or datetime64, got "
                             + arrayDescription(object, array));
    if (array.ndim() != 1)
        throw py::value_error(where + name + " must be 1-D, not of shape " + std::string(py::str(array.attr("shape"))));
    // Starts again from the masked object, since array has lost the mask. The conversion to
    // float64 comes before the fill, as an integer array cannot hold NaN.
    if (masked)
        array = object.attr("astype")("float64").attr("filled")(NAN);
    // An array that is already float64 in C order comes back without a copy; the reference held by
    // the result keeps its memory alive.
    return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
}

// y and x as a series takes them: x absent (None) is y's index; a band's lower curve beside y.
// Their data may be read with the interpreter lock released: the arrays are ours.
struct Data {
    // For a band y is the upper curve. With indexed true x is not read, and the sample's index
    // stands in for it.
    py::array_t<double> y, x, lower;
    bool indexed;


    // Leaves current as it is and answers new sample sets. Both curves of a band are extended by
    // equally many samples under the same limit, so that an index means the same x in both.
    Series::Data appendedTo(const Series::Data &current, std::size_t most) const
    {
        return {appended(*current.samples, y, most), lower ? appended(*current.lower, lower, most) : nullptr};
    }
    // New data: the samples and, for a band, the lower curve's.
    Series::Data made(std::size_t most) const
    {
        // Replacing is appending to nothing: starting from an empty set, the limit and the index
        // rule apply just as they do in appendedTo().
        const Samples none(indexed);
        return {appended(none, y, most), lower ? appended(none, lower, most) : nullptr};
    }

private:
    std::shared_ptr<const Samples> appended(const Samples &samples, const py::array_t<double> &values, std::size_t most) const
    {
        // x is read for as many elements as values has, which is why the lengths have to be
        // compared before a Data gets here. A null x stands for samples against their index.
        return samples.appended(values.data(), indexed ? nullptr : x.data(), std::size_t(values.size()), most);
    }
};

void requireSameLength(const py::array_t<double> &a, const char *aName, const py::array_t<double> &b, const char *bName,
                       const std::string &where)
{
    // Without this check the copy would read past the end of the shorter array, since one length
    // serves for both.
    if (a.size() != b.size())
        throw py::value_error(where + aName + " has " + std::to_string(a.size()) + " samples and " + bName + " has "
                              + std::to_string(b.size()) + "; they must be as many");
}

Data readData(py::handle y, py::handle x, const std::string &where)
{
    // Only None makes the series indexed; an empty x is an array like any other and must match y
    // in length.
    Data data{readArray(y, where, "y"), {}, {}, x.is_none()};
    if (!data.indexed) {
        data.x = readArray(x, where, "x");
        requireSameLength(data.x, "x", data.y, "y", where);
    }
    return data;
}

Data readBand(py::handle lower, py::handle upper, py::handle x, const std::string &where)
{
    // The upper curve takes the place of y, so x is checked against it first and lower is compared
    // with it after.
    Data data = readData(upper, x, where);
    data.lower = readArray(lower, where, "lower");
    requireSameLength(data.lower, "lower", data.y, "upper", where);
    return data;
}

// Bars between n + 1 ascending edges, as the step line of their counts whose last sample, at the
// last edge, closes the last bar.
Data readBars(py::handle counts, py::handle edges, const std::string &where)
{
    // Counts [3, 5] over edges [0, 1, 2] become y [3, 5, 5] against x [0, 1, 2]: two bars, and a
    // repeated last height that gives the second one its right end.
    const py::array_t<double> heights = readArray(counts, where, "counts"), x = readArray(edges, where, "edges");
    if (x.size() != heights.size() + 1)
        throw py::value_error(where + "edges must be one more than counts, got " + std::to_string(x.size()) + " edges and "
                              + std::to_string(heights.size()) + " counts");
    const double *e = x.data();
    // Written as a negated comparison so that a NaN edge is refused too. Equal neighbours pass and
    // make a bar of no width.
    for (py::ssize_t i = 1; i < x.size(); ++i)
        if (!(e[i - 1] <= e[i]))
            throw py::value_error(where + "edges must ascend, but edge " + std::to_string(i) + " is below the one before");
    py::array_t<double> y(x.size());
    std::copy(heights.data(), heights.data() + heights.size(), y.mutable_data());
    // One edge with no counts is accepted; its only sample is then 0, as there is no last height
    // to repeat.
    y.mutable_data()[heights.size()] = heights.size() ? heights.data()[heights.size() - 1] : 0.0;
    return {y, x, {}, false};
}

double readWidth(py::handle object, const std::string &where)
{
    const double width = PyFloat_AsDouble(object.ptr());
    // -1 is both a possible value and the sign of failure, so the pending Python error decides. A
    // real -1 goes on to the range check below and raises ValueError instead.
    if (width == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(where + "width must be a number of pixels, got " + typeName(object));
    }
    // The negated comparison refuses NaN along with zero and negatives; infinity needs the second
    // test.
    if (!(width > 0) || !std::isfinite(width))
        throw py::value_error(where + "width must be a positive number of pixels, got " + std::string(py::repr(object)));
    return width;
}

std::size_t readMaxLength(py::handle object, const std::string &where)
{
    // Takes int and whatever offers __index__, such as numpy integers, but no float: 100.0 raises
    // TypeError rather than being cut to a whole number.
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
    if (!index) {
        PyErr_Clear();
        throw py::type_error(where + "max_length must be a whole number of samples (0: no limit), got " + typeName(object));
    }
    // Compared as Python integers, because the sign must be known before the cast to an unsigned
    // type.
    if (index < py::int_(0))
        throw py::value_error(where + "max_length must be 0 (no limit) or more, got " + std::string(py::repr(object)));
    return index.cast<std::size_t>();
}

// A colour name as QML takes it (red, #rrggbb, #aarrggbb), or red, green, blue and alpha fractions.
QColor readColor(py::handle object, const std::string &where)
{
    // Shared by all three refusals below, so that each states the same accepted forms.
    const std::string expected = "color must be a colour name, #rrggbb or (red, green, blue[, alpha]) fractions from 0 to 1, got ";
    if (PyUnicode_Check(object.ptr())) {
        const QString name = py::cast<QString>(object);
        if (!QColor::isValidColor(name))
            throw py::value_error(where + expected + std::string(py::repr(object)));
        return QColor(name);
    }
    // numpy does the reading, so a tuple, a list and an array are all accepted.
    const py::array components = py::module_::import("numpy").attr("asarray")(object);
    if (!holdsReals(components) || components.ndim() != 1 || components.size() < 3 || components.size() > 4)
        throw py::type_error(where + expected + typeName(object));
    const auto c = py::array_t<double, py::array::forcecast>::ensure(components);
    // Negated so that NaN fails as well. Components of 0 to 255 are caught here: (255, 0, 0) is
    // refused, (1, 0, 0) is opaque red.
    for (py::ssize_t i = 0; i < c.size(); ++i)
        if (!(c.at(i) >= 0 && c.at(i) <= 1))
            throw py::value_error(where + expected + std::string(py::repr(object)));
    return QColor::fromRgbF(c.at(0), c.at(1), c.at(2), c.size() == 4 ? c.at(3) : 1.0);
}

Series::Axis readAxis(py::handle object, const std::string &where)
{
    // What is not a string falls through to the same ValueError as an unknown name.
    if (PyUnicode_Check(object.ptr())) {
        const std::string name = py::cast<std::string>(object);
        if (name == "left")
            return Series::Left;
        if (name == "right")
            return Series::Right;
    }
    throw py::value_error(where + "axis must be \"left\" or \"right\", got " + std::string(py::repr(object)));
}

constexpr const char *noLongerShown = "Series: the series is no longer shown (it was removed, or its PlotView deleted)";

// A series as Python holds it: the series and the item it was added to, used on that item's thread.
class SeriesHandle {
public:
    // One of the series of plot.
    SeriesHandle(std::shared_ptr<Series> series, PlotItem &plot) : series_(std::move(series)), plot_(&plot), thread_(plot.thread()) {}
    // A new series of plot.
    SeriesHandle(PlotItem &plot, const Series::Look &look, const Data &data, std::size_t most)
        : SeriesHandle(std::make_shared<Series>(look, most, withLockReleased([&] { return data.made(most); })), plot)
    {
        // The data has been copied by now, so the item receives a filled series. A failure while
        // copying leaves the plot without it.
        plot.addSeries(series_);
    }

    // These setters read their arguments completely before replace() or extend() touches the
    // series, so a bad array leaves the old data in place.
    void setData(py::handle y, py::handle x) { replace(readData(y, x, "Series.set_data(): ")); }
    void append(py::handle y, py::handle x) { extend(readData(y, x, "Series.append(): "), "Series.append(): "); }
    void setBand(py::handle lower, py::handle upper, py::handle x) { replace(readBand(lower, upper, x, "Band.set_data(): ")); }
    void appendBand(py::handle lower, py::handle upper, py::handle x)
    {
        extend(readBand(lower, upper, x, "Band.append(): "), "Band.append(): ");
    }
    // Stored like a step line, with the edges as x.
    void setBars(py::handle counts, py::handle edges) { replace(readBars(counts, edges, "Bars.set_data(): ")); }

    // Works on the item and not only on the series, hence the check of the thread in shownIn().
    void remove() { shownIn("remove()").removeSeries(series_); }

    py::object nearest(double x, double y, bool pixels, double within, const std::string &mode);

    // Handles are equal when they share the series, so one made anew by a search equals the one
    // that line() returned.
    bool operator==(const SeriesHandle &other) const { return series_ == other.series_; }
    // Hashes the same pointer that == compares, as sets and dicts require.
    std::size_t hash() const { return std::hash<std::shared_ptr<Series>>()(series_); }
    // False for a series of another plot, and for one that has been removed.
    bool of(const PlotItem &plot) const { return plot_ == &plot && series_->attached(); }
    const Series *get() const { return series_.get(); }

    // This and the other getters read the series itself, not the item, and so still answer after
    // the series was removed; the setters refuse then.
    std::size_t size() const { return series_->snapshot().samples->size(); }
    std::size_t maxLength() const { return series_->maxLength(); }
    void setMaxLength(py::handle most)
    {
        // The argument is checked before the state, so a wrong value is reported as such even for
        // a removed series.
        const std::size_t value = readMaxLength(most, "Series: ");
        requireShown();
        // The interpreter lock is released for the same reason as in replace().
        withLockReleased([&] { series_->setMaxLength(value); });
    }
    QColor color() const { return series_->snapshot().color; }
    void setColor(py::handle color)
    {
        const QColor value = readColor(color, "Series: ");
        requireShown();
        series_->setColor(value);
    }
    QString name() const { return series_->snapshot().name; }
    void setName(const QString &name)
    {
        requireShown();
        series_->setName(name);
    }
    // The inverse of readAxis(), so the answer can be assigned back.
    std::string axis() const { return series_->snapshot().axis == Series::Right ? "right" : "left"; }
    void setAxis(py::handle axis)
    {
        const Series::Axis value = readAxis(axis, "Series: ");
        requireShown();
        series_->setAxis(value);
        // The item is told separately, as this change can alter the space its axes take.
        if (plot_)
            Q_EMIT plot_->plotAreaChanged();
    }
    bool visible() const { return series_->snapshot().visible; }
    void setVisible(bool visible)
    {
        requireShown();
        series_->setVisible(visible);
    }
    double width() const { return series_->snapshot().width; }
    void setWidth(py::handle width)
    {
        const double value = readWidth(width, "Series: ");
        requireShown();
        series_->setWidth(value);
    }

private:
    void requireShown() const
    {
        // attached() tells whether a plot still has the series; the handle's own pointer stays
        // valid either way.
        if (!series_->attached())
            throw std::runtime_error(noLongerShown);
    }
    // The PlotView showing the series, for a call on its thread.
    PlotItem &shownIn(const char *call) const
    {
        // The thread is compared first, because plot_ may be read on that thread only. This is why
        // thread_ is stored beside it.
        if (QThread::currentThread() != thread_)
            throw std::runtime_error(std::string("Series: ") + call + " is called on the thread of its PlotView");
        // Null once the item has been deleted, even if the series still exists through this
        // handle.
        if (!plot_)
            throw std::runtime_error(noLongerShown);
        requireShown();
        return *plot_;
    }

    void replace(const Data &data)
    {
        // Checked with the interpreter lock still held, before any copying starts.
        requireShown();
        // The lock goes before the series' writer lock is taken, which another writer may hold.
        withLockReleased([&] { series_->update([&](const Series::Data &, std::size_t most) { return data.made(most); }); });
    }

    void extend(const Data &data, const std::string &where)
    {
        requireShown();
        // A series has x for all its samples or for none. Once set_data(y) has made it indexed,
        // append(y, x) raises, and so does append(y) on a series with x.
        if (data.indexed != series_->snapshot().samples->indexed())
            throw py::value_error(where + (data.indexed ? "x is missing: the series has x values" : "x is given to a series of y alone"));
        withLockReleased([&] {
            // Builds on the data that update() passes in and not on the snapshot read above, which
            // another writer may have replaced since.
            series_->update([&](const Series::Data &current, std::size_t most) { return data.appendedTo(current, most); });
        });
    }

    // Shared, so the data stays readable through the handle after the series has left its plot.
    std::shared_ptr<Series> series_;
    QPointer<PlotItem> plot_; // read on the item's thread only
    // Taken from the item when the handle is made, so that the thread can be compared without
    // reaching for an item that may be gone.
    QThread *thread_;
};

// A type of its own without added state, so that pybind11 can give Band other set_data and append
// signatures than Series has. BarsHandle exists for the same reason.
struct BandHandle : SeriesHandle {
    using SeriesHandle::SeriesHandle;
};
struct BarsHandle : SeriesHandle {
    using SeriesHandle::SeriesHandle;
};

// The look the arguments every kind takes give a series of plot, read in that order.
Series::Look readLook(Series::Kind kind, PlotItem &plot, py::handle color, py::handle width, const QString &name, py::handle axis,
                      const std::string &where)
{
    // Braces guarantee evaluation from left to right, so of several wrong arguments the colour is
    // reported first, then the width, then the axis. The plot is asked for a colour only when none
    // was given.
    return {kind, color.is_none() ? plot.nextColor() : readColor(color, where), readWidth(width, where), readAxis(axis, where), name};
}

template <Series::Kind kind>
SeriesHandle addSeries(py::handle plot, py::handle y, py::handle x, py::handle color, py::handle width, py::handle most,
                       const QString &name, py::handle axis)
{
    // kind is fixed where the function is registered; here it selects the prefix of the messages
    // as well as the look.
    const std::string where = kind == Series::Line ? "line(): " : kind == Series::Step ? "step(): " : "scatter(): ";
    // The plot is read first, since the default colour comes from it.
    PlotItem &item = readPlot(plot, where);
    const Data data = readData(y, x, where);
    const Series::Look look = readLook(kind, item, color, width, name, axis, where);
    // max_length is read before the constructor runs, and the constructor is what adds the series.
    // An error in any argument therefore leaves the plot unchanged.
    return SeriesHandle(item, look, data, readMaxLength(most, where));
}

BandHandle addBand(py::handle plot, py::handle lower, py::handle upper, py::handle x, py::handle color, py::handle most,
                   const QString &name, py::handle axis)
{
    const std::string where = "band(): ";
    PlotItem &item = readPlot(plot, where);
    const Data data = readBand(lower, upper, x, where);
    // A band lets what lies behind it show.
    QColor fill = color.is_none() ? item.nextColor() : readColor(color, where);
    // Only a default colour is thinned; a given one keeps its own alpha, so a caller who wants a
    // see-through band in that colour passes the alpha too.
    if (color.is_none())
        fill.setAlphaF(0.3);
    // A band takes no width argument; 1.0 merely fills the field of the look.
    const Series::Look look{Series::Band, fill, 1.0, readAxis(axis, where), name};
    return BandHandle(item, look, data, readMaxLength(most, where));
}

BarsHandle addBars(py::handle plot, py::handle counts, py::handle edges, py::handle color, const QString &name, py::handle axis)
{
    const std::string where = "bars(): ";
    PlotItem &item = readPlot(plot, where);
    // The edges are checked and the closing sample added here, so from this point bars travel like
    // any series with x.
    const Data data = readBars(counts, edges, where);
    const Series::Look look{Series::Bars, color.is_none() ? item.nextColor() : readColor(color, where), 1.0, readAxis(axis, where), name};
    // 0 means no limit. bars() offers no max_length, as bars are replaced whole and not appended
    // to.
    return BarsHandle(item, look, data, 0);
}

// Markers and regions belong to their plot, which deletes them with itself; Python holds them
// as it holds any object of a scene.
py::object addMarker(py::handle plot, py::handle x, py::handle y, py::handle color, bool movable)
{
    const std::string where = "marker(): ";
    PlotItem &item = readPlot(plot, where);
    // Equal when both are given or both are missing, which are the two cases to refuse.
    if (x.is_none() == y.is_none())
        throw py::type_error(where + "give x (a vertical line) or y (a horizontal one), one of them");
    // Read and checked before the marker is created, so a bad position adds nothing to the plot.
    const double value = py::cast<double>(x.is_none() ? y : x);
    if (!std::isfinite(value))
        throw py::value_error(where + (x.is_none() ? "y" : "x") + " must be finite, got " + std::string(py::repr(x.is_none() ? y : x)));
    auto *marker = new PlotMarker(&item);
    // x=2.5 gives a vertical line at 2.5, y=2.5 a horizontal one.
    marker->setOrientation(x.is_none() ? Qt::Horizontal : Qt::Vertical);
    marker->setValue(value);
    marker->setMovable(movable);
    if (!color.is_none())
        marker->setColor(readColor(color, where));
    return objectToPython(marker);
}

py::object addRegion(py::handle plot, double from, double to, py::handle color, bool movable)
{
    const std::string where = "region(): ";
    PlotItem &item = readPlot(plot, where);
    // Only finiteness is checked here; from may be above to and is passed on as given.
    if (!std::isfinite(from) || !std::isfinite(to))
        throw py::value_error(where + "from and to must be finite, got " + std::to_string(from) + " and " + std::to_string(to));
    auto *region = new PlotRegion(&item);
    region->setFrom(from);
    region->setTo(to);
    region->setMovable(movable);
    if (!color.is_none())
        region->setColor(readColor(color, where));
    // Answers the wrapper of the scene object, not a handle such as line() returns.
    return objectToPython(region);
}

std::vector<double> tickValues(double a, double b, int most, const std::string &scale)
{
    if (scale != "linear" && scale != "log")
        throw py::value_error("ticks(): scale must be \"linear\" or \"log\", got '" + scale + "'");
    // Uses the same functions as PlotAxis::ticks(), so the values agree with what an axis marks
    // for the same arguments; the labels are dropped.
    return (scale == "log" ? logTicks(a, b, most) : roundTicks(a, b, most)).values;
}

std::vector<std::pair<double, QString>> timeTickPairs(double a, double b, int most, const std::string &tz)
{
    const QTimeZone zone(QByteArray::fromStdString(tz));
    // An unknown name raises here, where PlotAxis::setTimeZone() ignores it.
    if (!zone.isValid())
        throw py::value_error("time_ticks(): unknown time zone " + std::string(py::repr(py::str(tz))));
    const Ticks ticks = timeTicks(a, b, most, zone);
    std::vector<std::pair<double, QString>> pairs;
    // Values and labels are parallel lists, paired by index.
    for (std::size_t i = 0; i < ticks.values.size(); ++i)
        pairs.emplace_back(ticks.values[i], ticks.labels[i]);
    return pairs;
}

// Python's pan, zoom and range writes refuse what is not finite, which the item ignores from QML.
std::string numbers(std::initializer_list<double> values)
{
    // Uses Python's repr, so {1.5, NaN} reads "1.5, nan" and small values are not rounded away as
    // std::to_string would do with its six decimals.
    std::string text;
    for (double v : values)
        text += (text.empty() ? "" : ", ") + std::string(py::repr(py::float_(v)));
    return text;
}

void pan(PlotItem &plot, double dx, double dy)
{
    // A NaN or infinite step would leave no usable range, so it is refused before the item sees
    // it.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        throw py::value_error("PlotView.pan(): dx and dy must be finite, got " + numbers({dx, dy}));
    plot.pan(dx, dy);
}

void zoom(PlotItem &plot, double factor, QPointF center)
{
    // The negated comparison refuses zero, negatives and NaN together; infinity needs its own
    // test.
    if (!(factor > 0) || !std::isfinite(factor))
        throw py::value_error("PlotView.zoom(): factor must be a positive finite number, got " + numbers({factor}));
    if (!std::isfinite(center.x()) || !std::isfinite(center.y()))
        throw py::value_error("PlotView.zoom(): center must be a finite point of the item, got " + numbers({center.x(), center.y()}));
    plot.zoom(factor, center);
}

// A sample near a point as Python sees it.
struct FoundSample {
    // A full handle, so the series can be used from the result and stays alive with it.
    SeriesHandle series;
    // What was found at the time of the search. If samples are dropped from the front later, index
    // no longer points at the same one.
    NearestSample sample;
};

// The sample nearest to a point of the item (pixels) or of the data, of all series or of `only`.
py::object nearestSample(PlotItem &plot, const Series *only, QPointF at, bool pixels, double within, const std::string &mode,
                         const std::string &where)
{
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        throw py::value_error(where + "x and y must be finite, got " + numbers({at.x(), at.y()}));
    // Infinity passes, as it is the default and means no limit; NaN and negatives do not.
    if (!(within >= 0))
        throw py::value_error(where + "within must be a number of pixels from 0 (inf: any distance), got " + numbers({within}));
    if (mode != "point" && mode != "x")
        throw py::value_error(where + "mode must be 'point' or 'x', got " + std::string(py::repr(py::str(mode))));
    // Any mode other than "x" is "point" by now, as the check above has refused the rest.
    const Nearest measure = mode == "x" ? Nearest::X : Nearest::Point;
    // The samples are immutable and the series are changed on this thread only.
    const auto found = withLockReleased([&] { return plot.nearestSample(at, !pixels, within, measure, only); });
    // Finding nothing within reach is an ordinary answer, not an error.
    if (!found)
        return py::none();
    // The handle is made anew for the series found, which may be any of the plot's when only is
    // null.
    return py::cast(FoundSample{SeriesHandle(found->series, plot), found->sample});
}

py::object SeriesHandle::nearest(double x, double y, bool pixels, double within, const std::string &mode)
{
    // Defined down here because the result, FoundSample, holds a SeriesHandle by value and needs
    // the complete class. shownIn() makes sure of the thread and of the item before the search.
    return nearestSample(shownIn("nearest()"), series_.get(), {x, y}, pixels, within, mode, "Series.nearest(): ");
}

py::object plotNearest(PlotItem &plot, double x, double y, bool pixels, py::handle series, double within, const std::string &mode)
{
    const std::string where = "PlotView.nearest(): ";
    // Null stands for a search through all the series.
    const Series *only = nullptr;
    if (!series.is_none()) {
        if (!py::isinstance<SeriesHandle>(series))
            throw py::type_error(where + "series must be a Series of the PlotView or None, got " + typeName(series));
        const SeriesHandle &handle = py::cast<const SeriesHandle &>(series);
        // Refuses a series of another PlotView and one already removed, since neither has a place
        // among this plot's pixels.
        if (!handle.of(plot))
            throw py::value_error(where + "series is not shown by this PlotView");
        // A bare pointer is enough for the call: the Python argument holds the handle, and the
        // handle shares the series.
        only = handle.get();
    }
    return nearestSample(plot, only, {x, y}, pixels, within, mode, where);
}

QString readPath(py::handle object, const std::string &where)
{
    // Returns a str or bytes unchanged and calls __fspath__ on other objects, so a pathlib.Path
    // works.
    const auto path = py::reinterpret_steal<py::object>(PyOS_FSPath(object.ptr()));
    // A bytes path succeeds above but is no str, so it is refused here. Clearing the error does
    // nothing in that case.
    if (!path || !PyUnicode_Check(path.ptr())) {
        PyErr_Clear();
        throw py::type_error(where + "path must be a str or an os.PathLike of one, got " + typeName(object));
    }
    return path.cast<QString>();
}

// A side of a picture in whole pixels; the item's where None.
int readSide(py::handle object, double own, const std::string &where, const char *name)
{
    // An item 640.5 wide is saved 641 wide; the width and the height each fall back on their own.
    if (object.is_none())
        return qRound(own);
    // As for max_length, integers of any kind pass and floats do not.
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
    if (!index) {
        PyErr_Clear();
        throw py::type_error(where + name + " must be a whole number of pixels, got " + typeName(object));
    }
    int overflow = 0;
    // Reports an integer too large for long long through overflow, -1 or 1 by its sign, instead of
    // raising.
    const long long side = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // Refuses only what an int cannot hold. 0 or -5 passes and is left to write().
    if (overflow || side < INT_MIN || side > INT_MAX) {
        // On overflow side is -1 whatever the sign was, so the sign is taken from overflow: 2**100
        // is told the upper limit, -2**100 to be positive.
        const std::string rule = (overflow ? overflow < 0 : side < 0) ? "be positive" : "be at most " + std::to_string(longestSide) + " pixels";
        throw py::value_error(where + name + " must " + rule + ", got " + std::string(py::repr(object)));
    }
    return int(side);
}

void save(PlotItem &plot, py::handle path, py::handle width, py::handle height)
{
    const std::string where = "PlotView.save(): ";
    // Both the path and the sides are read while the interpreter lock is held; only the writing
    // happens without it.
    const QString file = readPath(path, where);
    const QSize size(readSide(width, plot.width(), where, "width"), readSide(height, plot.height(), where, "height"));
    if (QThread::currentThread() != plot.thread())
        throw std::runtime_error(where + "called on another thread than the PlotView's");
    // Other Python threads can run while the picture is laid out and written. Failure comes back
    // as a value, so nothing of Python is needed until the lock is held again.
    const std::optional<ExportError> error = withLockReleased([&] { return plot.write(file, size); });
    if (!error)
        return;
    const std::string message = where + error->message.toStdString();
    // An argument write() refuses is a ValueError like those found above; the other failures
    // become OSError.
    if (error->kind == ExportError::Argument)
        throw py::value_error(message);
    // Set through the C API, and error_already_set then carries the pending error out through
    // pybind11.
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
}

template <double (PlotItem::*get)() const, void (PlotItem::*set)(double), class View>
void addRange(View &view, const char *name)
{
    // The accessors are template parameters, so the lambdas need to capture only name. It is kept
    // as a pointer for as long as the property exists, so it must be a string literal.
    view.def_property(
        name, [](PlotItem &plot) { return (plot.*get)(); },
        [name](PlotItem &plot, double value) {
            // Raises before the item is called, so a refused value changes neither the range nor
            // autoRange.
            if (!std::isfinite(value))
                throw py::value_error(std::string("PlotView.") + name + " must be finite, got " + numbers({value}));
            (plot.*set)(value);
        });
}

} // namespace

void registerPlot(py::module_ &module)
{
    // The QML types are registered first and share one module and version, so a single import
    // brings them all.
    qmlRegisterType<PlotItem>("vela.plot", 1, 0, "PlotView");
    qmlRegisterType<PlotMarker>("vela.plot", 1, 0, "PlotMarker");
    qmlRegisterType<PlotRegion>("vela.plot", 1, 0, "PlotRegion");
    // Not creatable, yet registered so that QML can name its enum values, as in PlotAxis.Log.
    qmlRegisterUncreatableType<PlotAxis>("vela.plot", 1, 0, "PlotAxis", QStringLiteral("a PlotView makes its own axes: xAxis, yAxis, y2Axis"));
    py::module_ plot = module.def_submodule("plot", "Plots of numpy data: the PlotView item and its series.");
    auto view = wrapperClass<PlotItem, QQuickItem>(plot, "PlotView", "The QML item PlotView (import vela.plot 1.0).");
    // What follows kw_only() must be named by the caller, so options can be added later without
    // breaking positional calls.
    view.def("pan", &pan, py::arg("dx"), py::arg("dy"), "Moves the picture by dx, dy pixels (right and down).")
        .def("zoom", &zoom, py::arg("factor"), py::arg("center"),
             "Magnifies the picture by factor about center, a point of the item (>1 zooms in).")
        .def("nearest", &plotNearest, py::arg("x"), py::arg("y"), py::kw_only(), py::arg("pixels") = true,
             py::arg("series") = py::none(), py::arg("within") = INFINITY, py::arg("mode") = "point",
             "The sample nearest to (x, y), a point of the item (pixels) or of the data, of all series or of one, at most "
             "within pixels away; mode 'x': nearest along x alone. A NearestSample, or None.")
        .def("save", &save, py::arg("path"), py::arg("width") = py::none(), py::arg("height") = py::none(),
             "Writes the plot laid out anew for width x height pixels (default: the item's size) to path, "
             "a PNG or SVG file by its suffix.");
    // Qt's object properties are not written from Python; links are.
    view.def_property("xLink", &PlotItem::xLink, &PlotItem::setXLink, "The PlotView whose x range this one shares, or None.")
        .def_property("yLink", &PlotItem::yLink, &PlotItem::setYLink, "The PlotView whose left y range this one shares, or None.");
    // Added through addRange() so that a write from Python raises on NaN and infinity. The names
    // match those of the QML properties.
    addRange<&PlotItem::xMin, &PlotItem::setXMin>(view, "xMin");
    addRange<&PlotItem::xMax, &PlotItem::setXMax>(view, "xMax");
    addRange<&PlotItem::yMin, &PlotItem::setYMin>(view, "yMin");
    addRange<&PlotItem::yMax, &PlotItem::setYMax>(view, "yMax");
    // Registered before Band and Bars, which name it as their base. __hash__ has to be defined
    // beside __eq__, because a class that defines equality alone is unhashable in Python.
    py::class_<SeriesHandle>(plot, "Series", "A series of a PlotView: a line, a scatter, a step line, a band or bars.")
        .def("set_data", &SeriesHandle::setData, py::arg("y"), py::arg("x") = py::none(),
             "Replaces the data (copied as float64): y against x, or against its index without x. Any thread.")
        .def("append", &SeriesHandle::append, py::arg("y"), py::arg("x") = py::none(),
             "Appends samples (copied); beyond max_length the oldest go. Any thread.")
        .def("remove", &SeriesHandle::remove, "Takes the series out of its PlotView.")
        .def("nearest", &SeriesHandle::nearest, py::arg("x"), py::arg("y"), py::kw_only(), py::arg("pixels") = true,
             py::arg("within") = INFINITY, py::arg("mode") = "point",
             "The sample of this series nearest to (x, y), as PlotView.nearest answers it.")
        .def("__eq__", [](const SeriesHandle &a, const SeriesHandle &b) { return a == b; }, py::is_operator())
        .def("__hash__", &SeriesHandle::hash)
        .def("__len__", &SeriesHandle::size)
        .def_property("max_length", &SeriesHandle::maxLength, &SeriesHandle::setMaxLength, "The most samples kept; 0: no limit.")
        .def_property("color", &SeriesHandle::color, &SeriesHandle::setColor)
        .def_property("width", &SeriesHandle::width, &SeriesHandle::setWidth, "Line width or marker size, in pixels.")
        .def_property("name", &SeriesHandle::name, &SeriesHandle::setName, "The name in the legend; empty: not in it.")
        .def_property("axis", &SeriesHandle::axis, &SeriesHandle::setAxis, "The y axis it is drawn against: \"left\" or \"right\".")
        .def_property("visible", &SeriesHandle::visible, &SeriesHandle::setVisible, "Whether it is drawn (and followed by the ranges).");
    // set_data and append hide those of Series instead of joining them as overloads, so
    // Band.set_data(y) fails for want of the second curve. The other properties and methods are
    // inherited.
    py::class_<BandHandle, SeriesHandle>(plot, "Band", "The area between two curves of a PlotView, such as an error band.")
        .def("set_data", &SeriesHandle::setBand, py::arg("lower"), py::arg("upper"), py::arg("x") = py::none(),
             "Replaces the curves (copied as float64), against x or against their index. Any thread.")
        .def("append", &SeriesHandle::appendBand, py::arg("lower"), py::arg("upper"), py::arg("x") = py::none(),
             "Appends samples of both curves (copied); beyond max_length the oldest go. Any thread.");
    // Inherits the rest from Series. Its len counts samples, which is one more than the bars
    // because of the closing one.
    py::class_<BarsHandle, SeriesHandle>(plot, "Bars", "Bars between edges, such as a histogram, of a PlotView.")
        .def("set_data", &SeriesHandle::setBars, py::arg("counts"), py::arg("edges"),
             "Replaces the bars: counts[i] from edges[i] to edges[i + 1] (one edge more than counts, ascending). Any thread.")
        .def("append", [](BarsHandle &, py::args, py::kwargs) {
            // Takes any arguments, so that every call gets this explanation. The inherited append
            // would add samples after the one that closes the last bar.
            throw py::type_error("Bars.append(): bars are replaced whole, with set_data(counts, edges)");
        });
    // Read-only, with no constructor for Python: instances come from the two nearest() methods.
    py::class_<FoundSample>(plot, "NearestSample", "A sample found near a point: its series, index, x and y, where it is drawn and how far.")
        .def_property_readonly("series", [](const FoundSample &found) { return found.series; })
        .def_property_readonly("index", [](const FoundSample &found) { return found.sample.index; })
        .def_property_readonly("x", [](const FoundSample &found) { return found.sample.x; })
        .def_property_readonly("y", [](const FoundSample &found) { return found.sample.y; })
        .def_property_readonly("pixel", [](const FoundSample &found) { return std::pair(found.sample.pixel.x(), found.sample.pixel.y()); },
                               "Where the sample is drawn, a point of the item.")
        .def_property_readonly("distance", [](const FoundSample &found) { return found.sample.distance; }, "In pixels.")
        .def("__repr__", [](const FoundSample &found) {
            // Gives, for example, NearestSample(index=3, x=1.5, y=2.0, distance=4.0); the series
            // and the pixel are left out.
            const NearestSample &s = found.sample;
            return "NearestSample(index=" + std::to_string(s.index) + ", x=" + numbers({s.x}) + ", y=" + numbers({s.y})
                   + ", distance=" + numbers({s.distance}) + ")";
        });
    // One signature for the three kinds that take y and x; they differ in the function, the
    // default width and the text. A max_length of 0 keeps all samples.
    const auto lineKind = [&](const char *name, auto add, double width, const char *doc) {
        plot.def(name, add, py::arg("plot"), py::arg("y"), py::arg("x") = py::none(), py::kw_only(), py::arg("color") = py::none(),
                 py::arg("width") = width, py::arg("max_length") = 0, py::arg("name") = QString(), py::arg("axis") = "left", doc);
    };
    lineKind("line", &addSeries<Series::Line>, 1.0,
             "Adds a line of y against x (or against its index) to a PlotView; the data is copied. Without a colour, it takes "
             "the next of the plot's colours.");
    // width is the marker size here, hence a larger default than for lines.
    lineKind("scatter", &addSeries<Series::Scatter>, 3.0,
             "Adds a scatter of y against x (or against its index) to a PlotView; the data is copied.");
    lineKind("step", &addSeries<Series::Step>, 1.0,
             "Adds a step line to a PlotView: each y held from its x to the next; the data is copied.");
    // Has no width, as a band is an area; lower and upper come before x, which may be left out as
    // for a line.
    plot.def("band", &addBand, py::arg("plot"), py::arg("lower"), py::arg("upper"), py::arg("x") = py::none(), py::kw_only(),
             py::arg("color") = py::none(), py::arg("max_length") = 0, py::arg("name") = QString(), py::arg("axis") = "left",
             "Adds the area between two curves (an error band) to a PlotView; the data is copied. Without a colour, it takes "
             "the next of the plot's colours, a third opaque.");
    // Takes neither width nor max_length. edges is required, as bars have no index to fall back
    // on.
    plot.def("bars", &addBars, py::arg("plot"), py::arg("counts"), py::arg("edges"), py::kw_only(), py::arg("color") = py::none(),
             py::arg("name") = QString(), py::arg("axis") = "left",
             "Adds bars to a PlotView: counts[i] from edges[i] to edges[i + 1], as numpy.histogram answers them.");
    // x and y both default to None only so that either can be given; addMarker() refuses a call
    // with none or both.
    plot.def("marker", &addMarker, py::arg("plot"), py::arg("x") = py::none(), py::arg("y") = py::none(), py::kw_only(),
             py::arg("color") = py::none(), py::arg("movable") = true,
             "Adds a line at x (vertical) or y (horizontal) of a PlotView that the user may drag: a PlotMarker, whose value "
             "and moved(value) signal tell where it is.");
    // The parameter is named from_ because from is a keyword in Python and could not be used to
    // pass it.
    plot.def("region", &addRegion, py::arg("plot"), py::arg("from_"), py::arg("to"), py::kw_only(), py::arg("color") = py::none(),
             py::arg("movable") = true,
             "Adds a region of x from from_ to to of a PlotView that the user may drag, or drag by an edge: a PlotRegion, "
             "whose from, to and moved(from, to) signal tell where it is.");
    // Needs no PlotView, so scripts and tests can ask for tick values alone.
    plot.def("ticks", &tickValues, py::arg("lo"), py::arg("hi"), py::arg("most") = 10, py::kw_only(), py::arg("scale") = "linear",
             "The values a PlotView marks between lo and hi, about most of them: round ones (1, 2 or 5 × 10^k apart) on a "
             "linear axis, decades and the digits between them on a log axis.");
    // Separate from ticks() since it needs a zone and answers labels too, which cannot be derived
    // from the values without it.
    plot.def("time_ticks", &timeTickPairs, py::arg("lo"), py::arg("hi"), py::arg("most") = 10, py::arg("tz") = "UTC",
             "The ticks of a time axis between lo and hi, seconds since 1970 UTC: about most (value, label) pairs at round "
             "steps of the calendar and the clock of the time zone tz, an IANA name.");
    // Handed the submodule and not the parent, so that what it registers stands beside line() and
    // the other calls.
    registerImages(plot);
}

} // namespace vela
