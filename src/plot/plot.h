// Plots of numpy data in QML (import vela.plot 1.0): the PlotView item, registered with QML and as
// the Python module vela._native.plot with its series.
#pragma once

#include "convert/python.h"

namespace vela {

void registerPlot(py::module_ &module);

} // namespace vela
