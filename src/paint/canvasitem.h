// CanvasView: an item painted by a Python callable on every repaint.
#pragma once

#include "bridge/heldreferences.h"
#include "convert/registry.h"

#include <QPainter>

#include <QQuickPaintedItem>

class CanvasItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(py::object painter READ painter WRITE setPainter NOTIFY callbackChanged)
public:
    CanvasItem() = default;

    // Reached from moc code, on any thread: both take the interpreter lock and never throw.
    py::object painter() const;
    void setPainter(const py::object &callable);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void callbackChanged();

private:
    vela::Carried callable_;
    vela::HeldReference held_{this, callable_};
};
