// The Python side of plots: vela.plot.line and vela.plot.scatter add a series of numpy data to a
// PlotView; a Series takes new data whole or appended, from any thread. Data is copied into the
// series, so later changes of the arrays do not reach it.
#include "plot/plot.h"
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

std::vector<double> readArray(py::handle object, const char *name)
{
    if (!py::isinstance<py::array>(object))
        throw py::type_error(std::string(name) + " must be a numpy array of float32 or float64, not " + typeName(object));
    const auto array = py::reinterpret_borrow<py::array>(object);
    if (array.ndim() != 1)
        throw py::value_error(std::string(name) + " must be 1-D, not of shape " + std::string(py::str(object.attr("shape"))));
    const py::dtype dtype = array.dtype();
    if (dtype.kind() != 'f' || (dtype.itemsize() != 4 && dtype.itemsize() != 8))
        throw py::type_error(std::string(name) + " must be float32 or float64, not " + std::string(py::str(py::handle(dtype))));
    const auto doubles = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
    return {doubles.data(), doubles.data() + doubles.size()};
}

// y and x as a series takes them: x absent (None) is y's index.
struct Data {
    std::vector<double> y, x;
    bool indexed;

    // The samples of the newest `most` (0: all).
    std::shared_ptr<const Samples> samples(std::size_t most) &&
    {
        const std::size_t dropped = most && y.size() > most ? y.size() - most : 0;
        y.erase(y.begin(), y.begin() + std::ptrdiff_t(dropped));
        if (!indexed)
            x.erase(x.begin(), x.begin() + std::ptrdiff_t(dropped));
        return std::make_shared<const Samples>(std::move(y), std::move(x), indexed, double(dropped));
    }
};

Data readData(py::handle y, py::handle x)
{
    Data data{readArray(y, "y"), {}, x.is_none()};
    if (!data.indexed) {
        data.x = readArray(x, "x");
        if (data.x.size() != data.y.size())
            throw py::value_error("x has " + std::to_string(data.x.size()) + " samples and y has " + std::to_string(data.y.size())
                                  + "; they must be as many");
    }
    return data;
}

// A series as Python holds it: the series and the item it was added to, used on that item's thread.
class SeriesHandle {
public:
    SeriesHandle(PlotItem &plot, Series::Kind kind, py::handle y, py::handle x, QColor color, double width, std::size_t most)
        : series_(std::make_shared<Series>(kind, std::move(color), checkedWidth(width), most, samples(y, x, most))),
          plot_(&plot), thread_(plot.thread())
    {
        plot.addSeries(series_);
    }

    void setData(py::handle y, py::handle x)
    {
        Data data = readData(y, x);
        requireShown();
        withLockReleased([&] {
            series_->update([&](const Samples &, std::size_t most) { return std::move(data).samples(most); });
        });
    }

    void append(py::handle y, py::handle x)
    {
        Data data = readData(y, x);
        requireShown();
        if (data.indexed != series_->snapshot().samples->indexed())
            throw py::value_error(data.indexed ? "x is missing: the series has x values" : "x is given to a series of y alone");
        withLockReleased([&] {
            series_->update([&](const Samples &samples, std::size_t most) {
                return samples.appended(std::move(data.y), std::move(data.x), most);
            });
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
    void setMaxLength(std::size_t most)
    {
        requireShown();
        withLockReleased([&] { series_->setMaxLength(most); });
    }
    QColor color() const { return series_->snapshot().color; }
    void setColor(const QColor &color)
    {
        requireShown();
        series_->setColor(color);
    }
    double width() const { return series_->snapshot().width; }
    void setWidth(double width)
    {
        requireShown();
        series_->setWidth(checkedWidth(width));
    }

private:
    static double checkedWidth(double width)
    {
        if (!(width > 0) || !std::isfinite(width))
            throw py::value_error("width must be a positive number of pixels, not " + std::to_string(width));
        return width;
    }
    static std::shared_ptr<const Samples> samples(py::handle y, py::handle x, std::size_t most)
    {
        Data data = readData(y, x);
        return withLockReleased([&] { return std::move(data).samples(most); });
    }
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
SeriesHandle addSeries(PlotItem &plot, py::handle y, py::handle x, QColor color, double width, std::size_t most)
{
    return SeriesHandle(plot, kind, y, x, std::move(color), width, most);
}

std::vector<double> tickValues(double a, double b, int most)
{
    return roundTicks(a, b, most).values;
}

} // namespace

void registerPlot(py::module_ &module)
{
    qmlRegisterType<PlotItem>("vela.plot", 1, 0, "PlotView");
    py::module_ plot = module.def_submodule("plot", "Plots of numpy data: the PlotView item and its series.");
    wrapperClass<PlotItem, QQuickItem>(plot, "PlotView", "The QML item PlotView (import vela.plot 1.0).");
    py::class_<SeriesHandle>(plot, "Series", "A line or scatter series of a PlotView.")
        .def("set_data", &SeriesHandle::setData, py::arg("y"), py::arg("x") = py::none(),
             "Replaces the data (copied): y against x, or against its index without x. Any thread.")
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
}

} // namespace vela
