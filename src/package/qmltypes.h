// Python objects in QML documents: vela.Object classes QML makes by name, and singletons.
#pragma once

#include "convert/python.h"

namespace vela {

// vela.register_type and vela.register_singleton.
void registerQmlTypes(py::module_ &module);

} // namespace vela
