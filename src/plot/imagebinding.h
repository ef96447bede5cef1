// The Python side of images (vela.plot.image, colorbar, colormap, colormaps) and the QML item
// ColorBar, registered into the module vela._native.plot.
#pragma once

#include "convert/python.h"

namespace vela {

void registerImages(py::module_ &plot);

} // namespace vela
