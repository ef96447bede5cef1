/*
 * Converts between numpy arrays and QImage by copying pixel bytes, without reordering channels. On
 * the way in, the shape picks the format, numpy normalises the input to contiguous uint8, and the
 * rows go into a newly allocated image. On the way out, the format picks the channel count.
 * Neither result shares memory with its source.
 */
#include "convert/image.h"

#include "convert/readers.h"

#include <cstring>

namespace vela {

namespace {

QImage::Format formatOf(int channels)
{
    switch (channels) {
    case 1: return QImage::Format_Grayscale8;
    case 3: return QImage::Format_RGB888;
    case 4: return QImage::Format_ARGB32;
    default: throw std::invalid_argument("Unsupported image format");
    }
}

// The format and size an image array of this shape makes; std::invalid_argument where none fits.
QImage::Format checkedFormat(PyArrayObject *array)
{
    const QImage::Format format = formatOf(PyArray_NDIM(array) == 2 ? 1 : int(PyArray_DIM(array, 2)));
    // The width limit keeps a four-channel row's byte count within int: 536870911 * 4 =
    // 2147483644, just under INT_MAX.
    if (PyArray_DIM(array, 0) > INT_MAX || PyArray_DIM(array, 1) > INT_MAX / 4)
        throw std::invalid_argument("Image too large");
    return format;
}

} // namespace

QImage imageFromArray(py::handle object)
{
    // The shape is checked before the copy: a broadcast view may stand for far more bytes than it
    // holds.
    if (PyArray_Check(object.ptr())) {
        auto *given = reinterpret_cast<PyArrayObject *>(object.ptr());
        // Arrays of other ranks pass through here and are refused by the 2 and 3 dimension bounds
        // given to PyArray_FromAny.
        if (PyArray_NDIM(given) == 2 || PyArray_NDIM(given) == 3)
            checkedFormat(given);
    }
    // FORCECAST lets other numeric types in, so floats lose their fraction instead of raising.
    // Input that is not yet an array, such as nested lists, first gets a shape here, hence the
    // second checkedFormat below.
    PyObject *raw = PyArray_FromAny(object.ptr(), PyArray_DescrFromType(NPY_UINT8), 2, 3,
                                    NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST
                                        | NPY_ARRAY_ENSUREARRAY,
                                    nullptr);
    if (!raw)
        throw py::error_already_set();
    py::object owner = py::reinterpret_steal<py::object>(raw);
    auto *array = reinterpret_cast<PyArrayObject *>(raw);
    const QImage::Format format = checkedFormat(array);
    const int channels = PyArray_NDIM(array) == 2 ? 1 : int(PyArray_DIM(array, 2));
    const npy_intp height = PyArray_DIM(array, 0);
    const npy_intp width = PyArray_DIM(array, 1);
    // Must precede the isNull test, which would otherwise report an empty array as an allocation
    // failure.
    if (width == 0 || height == 0)
        return QImage(); // Qt's null image: no rows to copy
    QImage image(int(width), int(height), format);
    if (image.isNull())
        throw std::bad_alloc();
    const size_t rowBytes = size_t(width) * size_t(channels);
    const auto *data = static_cast<const uchar *>(PyArray_DATA(array));
    const npy_intp stride = PyArray_STRIDE(array, 0);
    uchar *bits = image.bits();
    const auto bytesPerLine = size_t(image.bytesPerLine());
    // QImage pads its rows to 4 bytes: an RGB row 4 pixels wide takes 12 bytes on both sides, but
    // one of 5 pixels takes 15 in numpy and 16 in the image, so it needs the loop.
    if (size_t(stride) == rowBytes && bytesPerLine == rowBytes) { // rows lie alike: one copy
        std::memcpy(bits, data, rowBytes * size_t(height));
        return image;
    }
    for (npy_intp y = 0; y < height; ++y)
        std::memcpy(bits + size_t(y) * bytesPerLine, data + y * stride, rowBytes);
    return image;
}

py::object arrayFromImage(const QImage &image)
{
    int channels;
    switch (image.format()) {
    // A null image becomes None, so an empty array does not survive a round trip.
    case QImage::Format_Invalid: return py::none();
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888: channels = 4; break;
    case QImage::Format_RGB888: channels = 3; break;
    case QImage::Format_Grayscale8: channels = 1; break;
    default: throw std::invalid_argument("Unsupported image format: " + std::to_string(int(image.format())));
    }
    npy_intp dims[3] = {image.height(), image.width(), channels};
    // Gray images come back as (h, w), even if made from (h, w, 1); the third entry of dims is
    // then ignored.
    PyObject *raw = PyArray_SimpleNew(channels == 1 ? 2 : 3, dims, NPY_UINT8);
    if (!raw)
        throw py::error_already_set();
    py::object owner = py::reinterpret_steal<py::object>(raw);
    auto *array = reinterpret_cast<PyArrayObject *>(raw);
    auto *data = static_cast<uchar *>(PyArray_DATA(array));
    const size_t rowBytes = size_t(image.width()) * size_t(channels);
    const npy_intp stride = PyArray_STRIDE(array, 0);
    // rowBytes leaves out the image's row padding, which the array lacks.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(data + y * stride, image.constScanLine(y), rowBytes);
    return owner;
}

bool isImageLike(py::handle object)
{
    return hasAnyShape(object, {{-1, -1}, {-1, -1, 1}, {-1, -1, 3}, {-1, -1, 4}});
}

} // namespace vela
