// The low-level module vela_: the ordered calls of the registration steps.
#include "app/application.h"
#include "bridge/bridge.h"
#include "convert/variant.h"
#include "paint/paint.h"
#include "quick/quick.h"

PYBIND11_MODULE(vela_, module)
{
    module.doc() = "Qt QML bindings";
    vela::importNumpy();
    vela::registerValueConversion(module);
    vela::registerObjectBridge(module);
    vela::registerApplication(module);
    vela::registerQmlHosting(module);
    vela::registerPainting(module);
    vela::registerImageView();
    vela::registerCanvasView();
}
