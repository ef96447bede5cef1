#pragma once

#include "convert/python.h"

namespace vela {

// Registration step 2: the types submodule with Method, Signal and SignalConnection, then
// QMetaObject, QObject and the application classes.
void registerObjectBridge(py::module_ &module);

} // namespace vela
