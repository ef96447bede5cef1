// PNG files of image arrays, for pictures that notebooks show (vela.Snapshot).
#pragma once

#include "convert/python.h"

namespace vela {

void registerPng(py::module_ &module);

} // namespace vela
