/*
 * Registers the QObject types and wrappers, then installs the functions that carry object pointers
 * between Python and C++.
 */
#include "bridge/bridge.h"

#include "bridge/casters.h"
#include "bridge/method.h"
#include "bridge/signal.h"
#include "bridge/wrappers.h"

namespace vela {

namespace {

QObject *readObject(py::handle value)
{
    py::detail::make_caster<QObject *> caster;
    if (!caster.load(value, true))
        throw py::cast_error("Unable to cast Python instance to C++ type (compile in debug mode for details)");
    // None gives null; a wrapper whose object is deleted or on another thread passes load and
    // raises RuntimeError here.
    return py::detail::cast_op<QObject *>(caster);
}

} // namespace

void registerObjectBridge(py::module_ &module)
{
    py::module_ types = module.def_submodule("types");
    registerMethod(types);
    registerSignal(types);
    registerWrappers(module);
    setObjectCrossing({readObject, objectToPython, isWrapper});
}

} // namespace vela
