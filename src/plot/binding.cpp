// The Python side of plots: vela.plot.line and vela.plot.scatter add a series of numpy data to a
// PlotView; a Series takes new data whole or appended, from any thread. Data is copied into the
// series, so later changes of the arrays do not reach it. PlotView.nearest and Series.nearest find
// the sample under the cursor.
#include "plot/plot.h"
#include "plot/plotitem.h"
#include "plot/ticks.h"

#include "bridge/casters.h"
#include "bridge/wrappers.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <QPointer>
#include <QThread>
#include <QtQml>

#include <cmath>
#include <cstring>

namespace vela {

namespace {

// Whether an array holds real numbers: float, integer or bool.
bool holdsReals(const py::array &array)
{
    const char kind = array.dtype().kind();
    return kind && std::strchr("biuf", kind);
}

// A 1-D array of real numbers as float64, converted by numpy where it is not one already; the
// masked samples of a masked array become NaN, the gaps they are.
py::array_t<double> readArray(py::handle object, const std::string &where, const char *name)
{
    const py::module_ numpy = py::module_::import("numpy");
    const bool masked = py::isinstance(object, numpy.attr("ma").attr("MaskedArray"));
    py::array array = numpy.attr("asarray")(object);
    const py::dtype dtype = array.dtype();
    if (!holdsReals(array)) {
        std::string given = typeName(object);
        if (dtype.kind() != 'O' || py::isinstance<py::array>(object))
            given += " of " + std::string(py::str(py::handle(dtype)));
        throw py::type_error(where + name + " must be a 1-D array of real numbers (float, integer or bool), got " + given);
    }
    if (array.ndim() != 1)
        throw py::value_error(where + name + " must be 1-D, not of shape " + std::string(py::str(array.attr("shape"))));
    if (masked)
        array = object.attr("astype")("float64").attr("filled")(NAN);
    return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
}

// y and x as a series takes them: x absent (None) is y's index. Their data may be read with the
// interpreter lock released: the arrays are ours.
struct Data {
    py::array_t<double> y, x;
    bool indexed;

    std::shared_ptr<const Samples> appendedTo(const Samples &samples, std::size_t most) const
    {
        return samples.appended(y.data(), indexed ? nullptr : x.data(), std::size_t(y.size()), most);
    }
};

Data readData(py::handle y, py::handle x, const std::string &where)
{
    Data data{readArray(y, where, "y"), {}, x.is_none()};
    if (!data.indexed) {
        data.x = readArray(x, where, "x");
        if (data.x.size() != data.y.size())
            throw py::value_error(where + "x has " + std::to_string(data.x.size()) + " samples and y has "
                                  + std::to_string(data.y.size()) + "; they must be as many");
    }
    return data;
}

double readWidth(py::handle object, const std::string &where)
{
    const double width = PyFloat_AsDouble(object.ptr());
    if (width == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(where + "width must be a number of pixels, got " + typeName(object));
    }
    if (!(width > 0) || !std::isfinite(width))
        throw py::value_error(where + "width must be a positive number of pixels, got " + std::string(py::repr(object)));
    return width;
}

std::size_t readMaxLength(py::handle object, const std::string &where)
{
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
    if (!index) {
        PyErr_Clear();
        throw py::type_error(where + "max_length must be a whole number of samples (0: no limit), got " + typeName(object));
    }
    if (index < py::int_(0))
        throw py::value_error(where + "max_length must be 0 (no limit) or more, got " + std::string(py::repr(object)));
    return index.cast<std::size_t>();
}

// A colour name as QML takes it (red, #rrggbb, #aarrggbb), or red, green, blue and alpha fractions.
QColor readColor(py::handle object, const std::string &where)
{
    const std::string expected = "color must be a colour name, #rrggbb or (red, green, blue[, alpha]) fractions from 0 to 1, got ";
    if (PyUnicode_Check(object.ptr())) {
        const QString name = py::cast<QString>(object);
        if (!QColor::isValidColor(name))
            throw py::value_error(where + expected + std::string(py::repr(object)));
        return QColor(name);
    }
    const py::array components = py::module_::import("numpy").attr("asarray")(object);
    if (!holdsReals(components) || components.ndim() != 1 || components.size() < 3 || components.size() > 4)
        throw py::type_error(where + expected + typeName(object));
    const auto c = py::array_t<double, py::array::forcecast>::ensure(components);
    for (py::ssize_t i = 0; i < c.size(); ++i)
        if (!(c.at(i) >= 0 && c.at(i) <= 1))
            throw py::value_error(where + expected + std::string(py::repr(object)));
    return QColor::fromRgbF(c.at(0), c.at(1), c.at(2), c.size() == 4 ? c.at(3) : 1.0);
}

PlotItem &readPlot(py::handle object, const std::string &where)
{
    if (py::isinstance<PlotItem>(object))
        return py::cast<PlotItem &>(object);
    const std::string given = py::isinstance<QObject>(object) ? describeObject(*py::cast<QObject *>(object)) : typeName(object);
    throw py::type_error(where + "plot must be a PlotView, got " + given);
}

constexpr const char *noLongerShown = "Series: the series is no longer shown (it was removed, or its PlotView deleted)";

// A series as Python holds it: the series and the item it was added to, used on that item's thread.
class SeriesHandle {
public:
    // One of the series of plot.
    SeriesHandle(std::shared_ptr<Series> series, PlotItem &plot) : series_(std::move(series)), plot_(&plot), thread_(plot.thread()) {}

    void setData(py::handle y, py::handle x)
    {
        const Data data = readData(y, x, "Series.set_data(): ");
        requireShown();
        // The lock goes before the series' writer lock is taken, which another writer may hold.
        withLockReleased([&] {
            series_->update([&](const Samples &, std::size_t most) { return data.appendedTo(Samples(data.indexed), most); });
        });
    }

    void append(py::handle y, py::handle x)
    {
        const Data data = readData(y, x, "Series.append(): ");
        requireShown();
        if (data.indexed != series_->snapshot().samples->indexed())
            throw py::value_error(data.indexed ? "Series.append(): x is missing: the series has x values"
                                               : "Series.append(): x is given to a series of y alone");
        withLockReleased([&] {
            series_->update([&](const Samples &samples, std::size_t most) { return data.appendedTo(samples, most); });
        });
    }

    void remove() { shownIn("remove()").removeSeries(series_); }

    py::object nearest(double x, double y, bool pixels, double within, const std::string &mode);

    bool operator==(const SeriesHandle &other) const { return series_ == other.series_; }
    std::size_t hash() const { return std::hash<std::shared_ptr<Series>>()(series_); }
    bool of(const PlotItem &plot) const { return plot_ == &plot && series_->attached(); }
    const Series *get() const { return series_.get(); }

    std::size_t size() const { return series_->snapshot().samples->size(); }
    std::size_t maxLength() const { return series_->maxLength(); }
    void setMaxLength(py::handle most)
    {
        const std::size_t value = readMaxLength(most, "Series: ");
        requireShown();
        withLockReleased([&] { series_->setMaxLength(value); });
    }
    QColor color() const { return series_->snapshot().color; }
    void setColor(py::handle color)
    {
        const QColor value = readColor(color, "Series: ");
        requireShown();
        series_->setColor(value);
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
        if (!series_->attached())
            throw std::runtime_error(noLongerShown);
    }
    // The PlotView showing the series, for a call on its thread.
    PlotItem &shownIn(const char *call) const
    {
        if (QThread::currentThread() != thread_)
            throw std::runtime_error(std::string("Series: ") + call + " is called on the thread of its PlotView");
        if (!plot_)
            throw std::runtime_error(noLongerShown);
        requireShown();
        return *plot_;
    }

    std::shared_ptr<Series> series_;
    QPointer<PlotItem> plot_; // read on the item's thread only
    QThread *thread_;
};

template <Series::Kind kind>
SeriesHandle addSeries(py::handle plot, py::handle y, py::handle x, py::handle color, py::handle width, py::handle most)
{
    const std::string where = kind == Series::Line ? "line(): " : "scatter(): ";
    PlotItem &item = readPlot(plot, where);
    const Data data = readData(y, x, where);
    const std::size_t length = readMaxLength(most, where);
    auto series = std::make_shared<Series>(kind, readColor(color, where), readWidth(width, where), length,
                                           withLockReleased([&] { return data.appendedTo(Samples(data.indexed), length); }));
    item.addSeries(series);
    return SeriesHandle(series, item);
}

std::vector<double> tickValues(double a, double b, int most)
{
    return roundTicks(a, b, most).values;
}

// Python's pan, zoom and range writes refuse what is not finite, which the item ignores from QML.
std::string numbers(std::initializer_list<double> values)
{
    std::string text;
    for (double v : values)
        text += (text.empty() ? "" : ", ") + std::string(py::repr(py::float_(v)));
    return text;
}

void pan(PlotItem &plot, double dx, double dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        throw py::value_error("PlotView.pan(): dx and dy must be finite, got " + numbers({dx, dy}));
    plot.pan(dx, dy);
}

void zoom(PlotItem &plot, double factor, QPointF center)
{
    if (!(factor > 0) || !std::isfinite(factor))
        throw py::value_error("PlotView.zoom(): factor must be a positive finite number, got " + numbers({factor}));
    if (!std::isfinite(center.x()) || !std::isfinite(center.y()))
        throw py::value_error("PlotView.zoom(): center must be a finite point of the item, got " + numbers({center.x(), center.y()}));
    plot.zoom(factor, center);
}

// A sample near a point as Python sees it.
struct FoundSample {
    SeriesHandle series;
    NearestSample sample;
};

// The sample nearest to a point of the item (pixels) or of the data, of all series or of `only`.
py::object nearestSample(PlotItem &plot, const Series *only, QPointF at, bool pixels, double within, const std::string &mode,
                         const std::string &where)
{
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        throw py::value_error(where + "x and y must be finite, got " + numbers({at.x(), at.y()}));
    if (!(within >= 0))
        throw py::value_error(where + "within must be a number of pixels from 0 (inf: any distance), got " + numbers({within}));
    if (mode != "point" && mode != "x")
        throw py::value_error(where + "mode must be 'point' or 'x', got " + std::string(py::repr(py::str(mode))));
    const Nearest measure = mode == "x" ? Nearest::X : Nearest::Point;
    // The samples are immutable and the series are changed on this thread only.
    const auto found = withLockReleased([&] { return plot.nearestSample(at, !pixels, within, measure, only); });
    if (!found)
        return py::none();
    return py::cast(FoundSample{SeriesHandle(found->series, plot), found->sample});
}

py::object SeriesHandle::nearest(double x, double y, bool pixels, double within, const std::string &mode)
{
    return nearestSample(shownIn("nearest()"), series_.get(), {x, y}, pixels, within, mode, "Series.nearest(): ");
}

py::object plotNearest(PlotItem &plot, double x, double y, bool pixels, py::handle series, double within, const std::string &mode)
{
    const std::string where = "PlotView.nearest(): ";
    const Series *only = nullptr;
    if (!series.is_none()) {
        if (!py::isinstance<SeriesHandle>(series))
            throw py::type_error(where + "series must be a Series of the PlotView or None, got " + typeName(series));
        const SeriesHandle &handle = py::cast<const SeriesHandle &>(series);
        if (!handle.of(plot))
            throw py::value_error(where + "series is not shown by this PlotView");
        only = handle.get();
    }
    return nearestSample(plot, only, {x, y}, pixels, within, mode, where);
}

template <double (PlotItem::*get)() const, void (PlotItem::*set)(double), class View>
void addRange(View &view, const char *name)
{
    view.def_property(
        name, [](PlotItem &plot) { return (plot.*get)(); },
        [name](PlotItem &plot, double value) {
            if (!std::isfinite(value))
                throw py::value_error(std::string("PlotView.") + name + " must be finite, got " + numbers({value}));
            (plot.*set)(value);
        });
}

} // namespace

void registerPlot(py::module_ &module)
{
    qmlRegisterType<PlotItem>("vela.plot", 1, 0, "PlotView");
    py::module_ plot = module.def_submodule("plot", "Plots of numpy data: the PlotView item and its series.");
    auto view = wrapperClass<PlotItem, QQuickItem>(plot, "PlotView", "The QML item PlotView (import vela.plot 1.0).");
    view.def("pan", &pan, py::arg("dx"), py::arg("dy"), "Moves the picture by dx, dy pixels (right and down).")
        .def("zoom", &zoom, py::arg("factor"), py::arg("center"),
             "Magnifies the picture by factor about center, a point of the item (>1 zooms in).")
        .def("nearest", &plotNearest, py::arg("x"), py::arg("y"), py::kw_only(), py::arg("pixels") = true,
             py::arg("series") = py::none(), py::arg("within") = INFINITY, py::arg("mode") = "point",
             "The sample nearest to (x, y), a point of the item (pixels) or of the data, of all series or of one, at most "
             "within pixels away; mode 'x': nearest along x alone. A NearestSample, or None.");
    addRange<&PlotItem::xMin, &PlotItem::setXMin>(view, "xMin");
    addRange<&PlotItem::xMax, &PlotItem::setXMax>(view, "xMax");
    addRange<&PlotItem::yMin, &PlotItem::setYMin>(view, "yMin");
    addRange<&PlotItem::yMax, &PlotItem::setYMax>(view, "yMax");
    py::class_<SeriesHandle>(plot, "Series", "A line or scatter series of a PlotView.")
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
        .def_property("width", &SeriesHandle::width, &SeriesHandle::setWidth, "Line width or marker size, in pixels.");
    py::class_<FoundSample>(plot, "NearestSample", "A sample found near a point: its series, index, x and y, where it is drawn and how far.")
        .def_property_readonly("series", [](const FoundSample &found) { return found.series; })
        .def_property_readonly("index", [](const FoundSample &found) { return found.sample.index; })
        .def_property_readonly("x", [](const FoundSample &found) { return found.sample.x; })
        .def_property_readonly("y", [](const FoundSample &found) { return found.sample.y; })
        .def_property_readonly("pixel", [](const FoundSample &found) { return std::pair(found.sample.pixel.x(), found.sample.pixel.y()); },
                               "Where the sample is drawn, a point of the item.")
        .def_property_readonly("distance", [](const FoundSample &found) { return found.sample.distance; }, "In pixels.")
        .def("__repr__", [](const FoundSample &found) {
            const NearestSample &s = found.sample;
            return "NearestSample(index=" + std::to_string(s.index) + ", x=" + numbers({s.x}) + ", y=" + numbers({s.y})
                   + ", distance=" + numbers({s.distance}) + ")";
        });
    plot.def("line", &addSeries<Series::Line>, py::arg("plot"), py::arg("y"), py::arg("x") = py::none(), py::kw_only(),
             py::arg("color") = "#1f77b4", py::arg("width") = 1.0, py::arg("max_length") = 0,
             "Adds a line of y against x (or against its index) to a PlotView; the data is copied.");
    plot.def("scatter", &addSeries<Series::Scatter>, py::arg("plot"), py::arg("y"), py::arg("x") = py::none(), py::kw_only(),
             py::arg("color") = "#1f77b4", py::arg("width") = 3.0, py::arg("max_length") = 0,
             "Adds a scatter of y against x (or against its index) to a PlotView; the data is copied.");
    plot.def("ticks", &tickValues, py::arg("lo"), py::arg("hi"), py::arg("most") = 10,
             "The round values (1, 2 or 5 × 10^k apart) a PlotView marks between lo and hi, at most about most of them.");
}

} // namespace vela
