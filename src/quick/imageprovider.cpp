/*
 * Passes an image request from QML to a Python callable and returns the picture it gives. Each
 * request enters Python through callFromQt, with a note naming the image. The answer is a tuple or
 * other iterable: picture first, then its size.
 */
#include "quick/imageprovider.h"

#include "convert/casters.h"
#include "convert/errors.h"

namespace vela {

PyQuickImageProvider::PyQuickImageProvider(const QObject *engine, const QString &providerId, py::object callable)
    : QQuickImageProvider(QQmlImageProviderBase::Image), providerId_(providerId), callable_(std::move(callable)),
      held_(engine, callable_)
{
    requireCallable(callable_.ref());
}

QImage PyQuickImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image;
    callFromQt([&] {
        withNote([&] { image = askCallable(id, size, requestedSize); },
                 [&] { return "while providing image://" + providerId_.toStdString() + "/" + id.toStdString(); });
    });
    return image;
}

QImage PyQuickImageProvider::askCallable(const QString &id, QSize *size, const QSize &requestedSize)
{
    // An unset QSize is (-1, -1), so one negative side is enough to pass None; (0, 0) is passed on
    // as a size.
    const py::object requested = requestedSize.width() < 0 || requestedSize.height() < 0
        ? py::none() : pyFrom(requestedSize);
    py::object result = callable_.ref()(pyFrom(id), requested);
    const py::tuple answer = py::isinstance<py::tuple>(result) ? py::reinterpret_borrow<py::tuple>(result)
                                                               : py::reinterpret_steal<py::tuple>(PySequence_Tuple(result.ptr()));
    // PySequence_Tuple returns null with the Python error set when the answer cannot be iterated.
    if (!answer)
        throw py::error_already_set();
    const py::object picture = answer[0];
    const py::object pictureSize = answer[1];
    if (size)
        *size = readSize(pictureSize);
    return imageFromArray(picture);
}

} // namespace vela
