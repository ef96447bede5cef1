#include "bridge/bridge.h"

#include "app/app.h"
#include "bridge/method.h"
#include "bridge/signal.h"
#include "bridge/wrappers.h"

namespace vela {

void registerObjectBridge(py::module_ &module)
{
    py::module_ types = module.def_submodule("types");
    registerMethod(types);
    registerSignal(types);
    registerWrappers(module);
    registerApplication(module);
}

} // namespace vela
