/*
 * Holds a Python callable for a QML item and runs it with the QPainter at each repaint, so that
 * Python draws the content.
 */
#include "paint/canvasitem.h"

#include "bridge/wrappers.h"
#include "convert/errors.h"
#include "paint/paint.h"
#include "paint/painter.h"

#include <QtQml>

using namespace vela;

py::object CanvasItem::painter() const
{
    py::object callable;
    withInterpreter([&] { callable = callable_.get(); });
    return callable;
}

void CanvasItem::setPainter(const py::object &callable)
{
    // Stays false when requireCallable throws, so a refused value leaves the old callable in
    // place, without a signal or a repaint.
    bool changed = false;
    callFromQt([&] {
        requireCallable(callable);
        callable_ = Carried(callable);
        changed = true;
    });
    if (!changed)
        return;
    Q_EMIT callbackChanged();
    // An empty rectangle asks for the whole item to be repainted.
    update(QRect());
}

void CanvasItem::paint(QPainter *painter)
{
    callFromQt([&] {
        if (callable_.empty())
            return;
        // A copy of the callable: it stays alive if the painter is replaced meanwhile.
        withNote([&] { callPainter(callable_.get(), painter); }, [this] { return "while painting " + describeObject(*this); });
    });
}

namespace vela {

void registerCanvasView()
{
    qmlRegisterType<CanvasItem>("vela", 1, 0, "CanvasView");
}

} // namespace vela
