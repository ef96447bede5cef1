// The Python side of plots: vela.plot.line and vela.plot.scatter add a series of numpy data to a
// PlotView; a Series takes new data whole or appended, from any thread. Data is copied into the
// series, so later changes of the arrays do not reach it.
#include "plot/plot.h"
#include "plot/arguments.h"
#include "plot/imagebinding.h"
#include "plot/plotitem.h"
#include "plot/ticks.h"

#include "bridge/casters.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <QPointer>
#include <QThread>
#include <QtQml>

#include <cmath>

namespace vela {

namespace {

// A 1-D array of real numbers as float64, converted by numpy where it is not one already; the
// masked samples of a masked array become NaN, the gaps they are.
py::array_t<double> readArray(py::handle object, const std::string &where, const char *name)
{
    const py::module_ numpy = py::module_::import("numpy");
    const bool masked = py::isinstance(object, numpy.attr("ma").attr("MaskedArray"));
    py::array array = numpy.attr("asarray")(object);
    if (!holdsReals(array))
        throw py::type_error(where + name + " must be a 1-D array of real numbers (float, integer or bool), got "
                             + arrayDescription(object, array));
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

// A series as Python holds it: the series and the item it was added to, used on that item's thread.
class SeriesHandle {
public:
    SeriesHandle(PlotItem &plot, Series::Kind kind, const Data &data, QColor color, double width, std::size_t most)
        : series_(std::make_shared<Series>(kind, std::move(color), width, most,
                                           withLockReleased([&] { return data.appendedTo(Samples(data.indexed), most); }))),
          plot_(&plot), thread_(plot.thread())
    {
        plot.addSeries(series_);
    }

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

    void remove()
    {
        if (QThread::currentThread() != thread_)
            throw std::runtime_error("Series: remove() is called on the thread of its PlotView");
        if (!plot_ || !series_->attached())
            throw std::runtime_error("Series: the series is no longer shown (it was removed, or its PlotView deleted)");
        plot_->removeSeries(series_);
    }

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
            throw std::runtime_error("Series: the series is no longer shown (it was removed, or its PlotView deleted)");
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
    return SeriesHandle(item, kind, readData(y, x, where), readColor(color, where), readWidth(width, where),
                        readMaxLength(most, where));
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
             "Magnifies the picture by factor about center, a point of the item (>1 zooms in).");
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
        .def("__len__", &SeriesHandle::size)
        .def_property("max_length", &SeriesHandle::maxLength, &SeriesHandle::setMaxLength, "The most samples kept; 0: no limit.")
        .def_property("color", &SeriesHandle::color, &SeriesHandle::setColor)
        .def_property("width", &SeriesHandle::width, &SeriesHandle::setWidth, "Line width or marker size, in pixels.");
    plot.def("line", &addSeries<Series::Line>, py::arg("plot"), py::arg("y"), py::arg("x") = py::none(), py::kw_only(),
             py::arg("color") = "#1f77b4", py::arg("width") = 1.0, py::arg("max_length") = 0,
             "Adds a line of y against x (or against its index) to a PlotView; the data is copied.");
    plot.def("scatter", &addSeries<Series::Scatter>, py::arg("plot"), py::arg("y"), py::arg("x") = py::none(), py::kw_only(),
             py::arg("color") = "#1f77b4", py::arg("width") = 3.0, py::arg("max_length") = 0,
             "Adds a scatter of y against x (or against its index) to a PlotView; the data is copied.");
    plot.def("ticks", &tickValues, py::arg("lo"), py::arg("hi"), py::arg("most") = 10,
             "The round values (1, 2 or 5 × 10^k apart) a PlotView marks between lo and hi, at most about most of them.");
    registerImages(plot);
}

} // namespace vela
