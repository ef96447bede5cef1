#pragma once

#include "convert/python.h"

namespace vela {

void registerWrappers(py::module_ &module);

} // namespace vela
