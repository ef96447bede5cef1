// vela.plot.image adds an image of a 2-D array to a PlotView; an Image takes new data, whole, from
// any thread. The data is copied as float32, so later changes of the array do not reach it.
#include "plot/imagebinding.h"

#include "plot/arguments.h"
#include "plot/colorbaritem.h"
#include "plot/plotitem.h"

#include "bridge/casters.h"
#include "bridge/wrappers.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <QPointer>
#include <QThread>
#include <QtQml>

#include <cmath>

namespace vela {

namespace {

using namespace pybind11::literals;

// A 2-D array of real numbers, copied as float32 by numpy into the image's own memory; the masked
// samples of a masked array become NaN, transparent.
std::shared_ptr<const ImageData> readData(py::handle object, const std::string &where)
{
    const py::module_ numpy = py::module_::import("numpy");
    // Asked of the original object, because asarray() returns a masked array's plain data without
    // its mask.
    const bool masked = py::isinstance(object, numpy.attr("ma").attr("MaskedArray"));
    const py::array array = numpy.attr("asarray")(object);
    if (!holdsReals(array))
        throw py::type_error(where + "data must be a 2-D array of real numbers (float, integer or bool), got "
                             + arrayDescription(object, array));
    const std::string shape = py::str(array.attr("shape"));
    if (array.ndim() != 2)
        throw py::value_error(where + "data must be 2-D (rows, columns), not of shape " + shape);
    if (array.shape(0) == 0 || array.shape(1) == 0)
        throw py::value_error(where + "data must hold a row and a column at least, not of shape " + shape);
    const auto rows = std::size_t(array.shape(0)), columns = std::size_t(array.shape(1));
    // The product must fit in size_t before it sizes the buffer. Empty shapes were refused above,
    // which also keeps this division from dividing by zero.
    if (rows > SIZE_MAX / columns)
        throw std::bad_alloc();
    SampleBuffer samples = allocateSamples(rows * columns);
    // A view of those samples, whose base tells numpy it owns none of them.
    const py::array_t<float> into({rows, columns}, samples.get(), py::none());
    // The unsafe casting lets float64 and integers narrow to float32, so precision can be lost:
    // the integer 16777217 becomes 16777216.
    numpy.attr("copyto")(into, array, "casting"_a = "unsafe"); // a masked array's data
    // getmaskarray() gives a mask of the full shape even when the array has nothing masked, so it
    // fits `into` as it is.
    if (masked)
        numpy.attr("copyto")(into, NAN, "where"_a = numpy.attr("ma").attr("getmaskarray")(object));
    // The lambda may handle C++ objects only, as it runs without Python's lock; the error messages
    // and numpy calls are done by now.
    return withLockReleased([&] { return std::make_shared<const ImageData>(rows, columns, std::move(samples)); });
}

// A pair or quadruple of finite numbers, checked by `valid`; `expected` says what is taken.
template <std::size_t count, class Valid>
std::array<double, count> readNumbers(py::handle object, const std::string &where, const std::string &expected, Valid &&valid)
{
    const py::array array = py::module_::import("numpy").attr("asarray")(object);
    // Checking the length here keeps the indices below in range. What is not a flat run of `count`
    // real numbers is a TypeError; the right form with unusable numbers is a ValueError.
    if (!holdsReals(array) || array.ndim() != 1 || std::size_t(array.size()) != count)
        throw py::type_error(where + expected + ", got " + typeName(object));
    const auto numbers = py::array_t<double, py::array::forcecast>::ensure(array);
    std::array<double, count> values;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = numbers.at(py::ssize_t(i));
    // Finiteness is tested first because NaN differs from everything: (nan, 1) would pass as two
    // different levels.
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }) || !valid(values))
        throw py::value_error(where + expected + ", got " + std::string(py::repr(object)));
    return values;
}

// Only a side of zero length is refused. (10, 0, 0, 5) is accepted and mirrors the image in x.
Image::Rect readRect(py::handle object, const std::string &where)
{
    const auto r = readNumbers<4>(object, where, "rect must be (x0, y0, x1, y1), finite numbers with x0 != x1 and y0 != y1",
                                  [](const auto &r) { return r[0] != r[2] && r[1] != r[3]; });
    return {r[0], r[1], r[2], r[3]};
}

std::optional<Image::Levels> readLevels(py::handle object, const std::string &where)
{
    // None is stored as no levels rather than as the present range, so the colours follow the
    // range of whatever data comes later.
    if (object.is_none())
        return std::nullopt;
    const auto l = readNumbers<2>(object, where,
                                  "levels must be None (the data's finite range) or (low, high), two different finite numbers",
                                  [](const auto &l) { return l[0] != l[1]; });
    return Image::Levels{l[0], l[1]};
}

std::string colormapList()
{
    std::string list;
    for (const std::string &name : colormapNames())
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// Returns the map itself and not a copy, since an Image keeps its address. `name` is what the
// messages call the argument.
const Colormap &readColormap(py::handle object, const std::string &where, const std::string &name = "colormap")
{
    // Checked before the cast, so that another type gets the message listing the maps instead of
    // pybind11's own cast error.
    if (!PyUnicode_Check(object.ptr()))
        throw py::type_error(where + name + " must be the name of a colour map (" + colormapList() + "), got "
                             + typeName(object));
    const Colormap *colormap = findColormap(object.cast<std::string>());
    if (!colormap)
        throw py::value_error(where + name + " must be one of " + colormapList() + "; got " + std::string(py::repr(object)));
    return *colormap;
}

// An image as Python holds it: the image and the item it was added to, used on that item's thread.
class ImageHandle {
public:
    // Without a rect each sample covers one unit: 3 rows of 4 columns give (0, 0, 4, 3). `data` is
    // copied into the snapshot, not moved, because the default rect beside it still reads its
    // size. The item is kept both as a QPointer, which becomes null when the item is deleted, and
    // as a bare address to compare with.
    ImageHandle(PlotItem &plot, std::shared_ptr<const ImageData> data, const std::optional<Image::Rect> &rect,
                const Colormap &colormap, const std::optional<Image::Levels> &levels)
        : image_(std::make_shared<Image>(Image::Snapshot{
              data, rect.value_or(Image::Rect{0, 0, double(data->columns()), double(data->rows())}), &colormap, levels})),
          plot_(&plot), shownBy_(&plot), thread_(plot.thread())
    {
        plot.addImage(image_);
    }

    const std::shared_ptr<Image> &image() const { return image_; }

    void setData(py::handle data)
    {
        // Converted before the check, so unsuitable data raises its own error even for a removed
        // image, and the check comes right before the swap, after the slow copy.
        std::shared_ptr<const ImageData> samples = readData(data, "Image.set_data(): ");
        requireShown();
        image_->setData(std::move(samples));
    }

    void remove()
    {
        // Comes first because plot_ may be read on the item's thread only. The stored thread is
        // compared without touching the item, which may be gone.
        if (QThread::currentThread() != thread_)
            throw std::runtime_error("Image: remove() is called on the thread of its PlotView");
        // Past this check the item is still attached, and as this is its own thread it is not
        // deleted before the next line uses plot_.
        requireShown();
        plot_->removeImage(image_);
    }

    // Like the other getters, works from a snapshot and does not ask whether the image is shown,
    // so it still answers after remove().
    py::tuple shape() const
    {
        // One snapshot for both numbers: two could straddle a set_data() from another thread and
        // mix the shapes of two arrays.
        const Image::Snapshot image = image_->snapshot();
        return py::make_tuple(image.data->rows(), image.data->columns());
    }
    py::tuple rect() const
    {
        const Image::Rect r = image_->snapshot().rect;
        return py::make_tuple(r.x0, r.y0, r.x1, r.y1);
    }
    void setRect(py::handle rect)
    {
        // Parsed in full before anything changes, as in the other setters, so a bad value leaves
        // the image as it was.
        const Image::Rect value = readRect(rect, "Image: ");
        requireShown();
        image_->setRect(value);
    }
    std::string colormap() const { return image_->snapshot().colormap->name; }
    void setColormap(py::handle colormap)
    {
        const Colormap &value = readColormap(colormap, "Image: ");
        requireShown();
        image_->setColormap(value);
    }
    // Gives back what was set: None while the range follows the data, not the range then in use.
    py::object levels() const
    {
        const std::optional<Image::Levels> levels = image_->snapshot().levels;
        return levels ? py::object(py::make_tuple(levels->low, levels->high)) : py::object(py::none());
    }
    void setLevels(py::handle levels)
    {
        const std::optional<Image::Levels> value = readLevels(levels, "Image: ");
        requireShown();
        image_->setLevels(value);
    }

private:
    // Shown means attached to the PlotItem it was added to; a colour bar that still has the image
    // does not count. The address is only compared, which works from any thread and after the item
    // is gone.
    void requireShown() const
    {
        if (!image_->attached(shownBy_))
            throw std::runtime_error("Image: the image is no longer shown (it was removed, or its PlotView deleted)");
    }

    std::shared_ptr<Image> image_;
    QPointer<PlotItem> plot_; // read on the item's thread only
    const QObject *shownBy_;  // compared with, from any thread, never followed
    QThread *thread_;
};

ImageHandle addImage(py::handle plot, py::handle data, py::handle rect, py::handle colormap, py::handle levels)
{
    const std::string where = "image(): ";
    PlotItem &item = readPlot(plot, where);
    const std::optional<Image::Rect> r = rect.is_none() ? std::nullopt : std::optional(readRect(rect, where));
    const Colormap &map = readColormap(colormap, where);
    const std::optional<Image::Levels> l = readLevels(levels, where);
    // The samples are read last, so that a mistake in a cheaper argument is reported before the
    // array is copied. All arguments are checked before the handle's constructor adds the image,
    // so a failed call leaves the plot unchanged.
    return ImageHandle(item, readData(data, where), r, map, l);
}

void showColorBar(py::handle bar, py::handle image)
{
    const std::string where = "colorbar(): ";
    // A QObject of another class is described as an object and anything else by its type's name,
    // so the message fits what was passed.
    if (!py::isinstance<ColorBarItem>(bar)) {
        const std::string given = py::isinstance<QObject>(bar) ? describeObject(*py::cast<QObject *>(bar)) : typeName(bar);
        throw py::type_error(where + "bar must be a ColorBar, got " + given);
    }
    if (!image.is_none() && !py::isinstance<ImageHandle>(image))
        throw py::type_error(where + "image must be an Image or None, got " + typeName(image));
    // Hands over the shared Image itself, so the bar and the plot refer to the same colour map and
    // levels. A null pointer stands for None.
    py::cast<ColorBarItem &>(bar).setImage(image.is_none() ? nullptr : image.cast<const ImageHandle &>().image());
}

// A map's colours as red, green, blue and alpha bytes, from the lowest level to the highest.
py::array_t<std::uint8_t> colormapColors(py::handle name)
{
    const Colormap &colormap = readColormap(name, "colormap(): ", "name");
    py::array_t<std::uint8_t> colors({256, 4});
    // Unchecked access skips the bounds tests; the loop's 256 rows and 4 columns must match the
    // shape above.
    auto c = colors.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < 256; ++i) {
        const QRgb rgb = colormap.colors[std::size_t(i)];
        // QRgb packs its channels into one integer, so they are taken out one by one, whatever the
        // machine's byte order: 0xff102030 becomes 16, 32, 48, 255.
        c(i, 0) = std::uint8_t(qRed(rgb)), c(i, 1) = std::uint8_t(qGreen(rgb)), c(i, 2) = std::uint8_t(qBlue(rgb));
        c(i, 3) = std::uint8_t(qAlpha(rgb));
    }
    return colors;
}

} // namespace

void registerImages(py::module_ &plot)
{
    qmlRegisterType<ColorBarItem>("vela.plot", 1, 0, "ColorBar");
    // Makes the type known to pybind11, which showColorBar() needs to recognise and cast a bar.
    wrapperClass<ColorBarItem, QQuickItem>(plot, "ColorBar", "The QML item ColorBar (import vela.plot 1.0).");
    // Has no constructor for Python: an Image comes from image() alone, so a handle belongs to a
    // plot from the start.
    py::class_<ImageHandle>(plot, "Image", "An image of a PlotView.")
        .def("set_data", &ImageHandle::setData, py::arg("data"),
             "Replaces the data (a 2-D array, copied as float32; row 0 at y0). Any thread.")
        .def("remove", &ImageHandle::remove, "Takes the image out of its PlotView.")
        .def_property_readonly("shape", &ImageHandle::shape, "The data's (rows, columns).")
        .def_property("rect", &ImageHandle::rect, &ImageHandle::setRect,
                      "(x0, y0, x1, y1): column 0 from x0, the last up to x1; row 0 from y0, the last up to y1.")
        .def_property("colormap", &ImageHandle::colormap, &ImageHandle::setColormap, "The colour map's name.")
        .def_property("levels", &ImageHandle::levels, &ImageHandle::setLevels,
                      "(low, high), the values at the colour map's ends; None: the data's finite range.");
    // The colour map and levels can be given by keyword only. The default map goes through the
    // same lookup as a given one, so its name must stay among the known maps.
    plot.def("image", &addImage, py::arg("plot"), py::arg("data"), py::arg("rect") = py::none(), py::kw_only(),
             py::arg("colormap") = "viridis", py::arg("levels") = py::none(),
             "Adds an image of a 2-D array to a PlotView, row 0 at y0 (rect None: (0, 0, columns, rows)); the data is copied.");
    plot.def("colorbar", &showColorBar, py::arg("bar"), py::arg("image"),
             "Shows an image's colour map and levels in a ColorBar item (image None: nothing).");
    plot.def("colormap", &colormapColors, py::arg("name"),
             "A colour map's 256 colours as a (256, 4) uint8 array of red, green, blue and alpha.");
    // The vector of names reaches Python as a list, converted by pybind11/stl.h.
    plot.def("colormaps", &colormapNames, "The names of the colour maps.");
}

} // namespace vela
