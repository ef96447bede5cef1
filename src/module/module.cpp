#include "convert/variant.h"
#include "bridge/bridge.h"
#include "quick/quick.h"
#include "paint/paint.h"

PYBIND11_MODULE(vela_, module)
{
    module.doc() = "Qt QML bindings";
    vela::importNumpy();
    vela::registerValueConversion(module);
    vela::registerObjectBridge(module);
    vela::registerQmlHosting(module);
    vela::registerPainting(module);
    vela::registerImageView();
    vela::registerCanvasView();
}
