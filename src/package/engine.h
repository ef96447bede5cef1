// The application engine (vela.Engine), the mapping of an engine's context properties, and
// vela.QmlError.
#pragma once

#include "convert/python.h"

namespace vela {

void registerEngine(py::module_ &module);

} // namespace vela
