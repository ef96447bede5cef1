#pragma once

#include "convert/python.h"

namespace vela {

// Registration step 2: the types submodule with Method, Signal and SignalConnection, then
// QMetaObject and QObject; QObject pointers then convert as wrappers.
void registerObjectBridge(py::module_ &module);

} // namespace vela
