// vela.js: a Python value as QML sees JavaScript values (convert/jsvalues.h), fixed in a Variant.
#pragma once

#include "convert/python.h"

namespace vela {

void registerJsValues(py::module_ &module);

} // namespace vela
