// The native module of the vela package: Python classes QML uses, the application engine, values
// QML sees as JavaScript values, item models, Qt's events while Python waits for input, PNG
// pictures. It links the core library that vela_ links, so objects pass between the two modules
// unchanged; vela_ is imported first for its classes.
#include "app/inputhook.h"
#include "models/models.h"
#include "package/descriptors.h"
#include "package/engine.h"
#include "package/jsvalue.h"
#include "package/listproperty.h"
#include "package/loopwakeup.h"
#include "package/objectclass.h"
#include "package/png.h"
#include "package/pythonobject.h"
#include "package/qmltypes.h"
#include "package/reloader.h"
#include "package/typeinfo.h"
#include "plot/plot.h"

#include <QtGlobal>

PYBIND11_MODULE(_native, module)
{
    py::module_::import("vela_");
    vela::importNumpy();
    vela::registerDescriptors(module);
    vela::registerPythonObject(module);
    vela::registerListProperties(module);
    vela::registerObjectClasses(module);
    vela::registerQmlTypes(module);
    vela::registerTypeInfo(module);
    vela::registerReloader(module);
    vela::registerEngine(module);
    vela::registerJsValues(module);
    vela::registerLoopWakeup(module);
    vela::registerModels(module);
    vela::registerPlot(module);
    vela::registerPng(module);
    vela::registerInputHook(module);
    // The Qt the module runs on, as its libraries tell.
    module.attr("qt_version") = qVersion();
}
