// QML images of the image:// scheme, answered by a Python callable.
#pragma once

#include "convert/carried.h"

#include <QQuickImageProvider>

namespace vela {

class PyQuickImageProvider : public QQuickImageProvider {
public:
    explicit PyQuickImageProvider(py::object callable);

    // Runs on the GUI thread, or on Qt's image reader thread for asynchronous images.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    Carried callable_;
};

} // namespace vela
