#include "testmodule.h"

#include "bridge/casters.h"
#include "quick/imageprovider.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <stdexcept>

using namespace vela;

namespace {

QQuickItem &shownItem(QObject &object)
{
    auto *item = qobject_cast<QQuickItem *>(&object);
    if (!item || !item->window())
        throw std::invalid_argument("events go to an item of a window");
    return *item;
}

} // namespace

void registerQuickTests(py::module_ &m)
{
    // One request to a Python image provider, as Qt makes it: (reported size, image).
    m.def("request_image", [](py::object callable, const QString &id, int width, int height) {
        PyQuickImageProvider provider(nullptr, "test", callable); // no engine holds it
        QSize size(-2, -2);
        const QImage image = provider.requestImage(id, &size, QSize(width, height));
        return py::make_tuple(py::make_tuple(size.width(), size.height()), imageInfo(image));
    });
    // The left button pressed, moved with it held, released or double-clicked at (x, y) of the item,
    // or the pointer moved there with no button held (hover), Shift held or not, as its window
    // receives it from the platform; answers whether the window accepted it.
    m.def("mouse", [](QObject &object, const std::string &action, double x, double y, bool shift) {
        QQuickItem &item = shownItem(object);
        QQuickWindow *window = item.window();
        const QPointF at = item.mapToScene({x, y});
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons held = Qt::LeftButton;
        if (action == "press") {
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
        } else if (action == "release") {
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            held = Qt::NoButton;
        } else if (action == "doubleclick") {
            type = QEvent::MouseButtonDblClick;
            button = Qt::LeftButton;
        } else if (action == "hover") {
            held = Qt::NoButton;
        } else if (action != "move") {
            throw std::invalid_argument("a mouse action is press, move, release, doubleclick or hover, not " + action);
        }
        QMouseEvent event(type, at, QPointF(window->mapToGlobal(at.toPoint())), button, held,
                          shift ? Qt::ShiftModifier : Qt::NoModifier);
        return QCoreApplication::sendEvent(window, &event) && event.isAccepted();
    }, py::arg("item"), py::arg("action"), py::arg("x"), py::arg("y"), py::arg("shift") = false);
    // A vertical turn of the wheel at (x, y) of the item, in eighths of a degree (a notch is 120).
    m.def("wheel", [](QObject &object, double x, double y, int angle) {
        QQuickItem &item = shownItem(object);
        QQuickWindow *window = item.window();
        const QPointF at = item.mapToScene({x, y});
        QWheelEvent event(at, QPointF(window->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        return QCoreApplication::sendEvent(window, &event) && event.isAccepted();
    });
}
