// QML images of the image:// scheme, answered by a Python callable.
#pragma once

#include "bridge/heldreferences.h"

#include <QQuickImageProvider>

namespace vela {

class PyQuickImageProvider : public QQuickImageProvider {
public:
    // The engine holds the provider: its tree reports the callable to the garbage collector.
    PyQuickImageProvider(const QObject *engine, py::object callable);

    // Runs on the GUI thread, or on Qt's image reader thread for asynchronous images.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    Carried callable_;
    HeldReference held_;
};

} // namespace vela
