/*
 * Gives Python encode_png, which converts an image array to a QImage and writes it as a PNG into
 * memory.
 */
#include "package/png.h"

#include "convert/image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <stdexcept>

namespace vela {

void registerPng(py::module_ &module)
{
    module.def("encode_png", [](py::handle image) {
        const QImage picture = imageFromArray(image);
        if (picture.isNull())
            throw py::value_error("encode_png: the image has no pixels");
        QByteArray bytes;
        // Encoding runs without the Python lock, so the lambda touches Qt objects only; raising
        // the error and making the bytes object wait until the lock is held again.
        const bool written = withLockReleased([&] {
            QBuffer file(&bytes);
            file.open(QIODevice::WriteOnly);
            return QImageWriter(&file, "png").write(picture);
        });
        if (!written)
            throw std::runtime_error("encode_png: Qt could not write the PNG");
        return py::bytes(bytes.constData(), size_t(bytes.size()));
    }, py::arg("image"), "The PNG file of an image array (shapes and channels as vela takes images), as bytes.");
}

} // namespace vela
