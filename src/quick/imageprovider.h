// QML images of the image:// scheme, answered by a Python callable.
#pragma once

#include "bridge/heldreferences.h"

#include <QQuickImageProvider>

namespace vela {

class PyQuickImageProvider : public QQuickImageProvider {
public:
    // The engine holds the provider: its tree reports the callable to the garbage collector.
    PyQuickImageProvider(const QObject *engine, const QString &providerId, py::object callable);

    // Runs on the GUI thread, or on Qt's image reader thread for asynchronous images.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    // The callable's answer to one request; the lock must be held.
    QImage askCallable(const QString &id, QSize *size, const QSize &requestedSize);

    QString providerId_;
    Carried callable_;
    HeldReference held_;
};

} // namespace vela
