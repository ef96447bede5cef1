// The readers of the plot calls' arguments shared by series and images: a failure is a TypeError or
// ValueError whose message starts with `where`, the call ("line(): "), and names the parameter.
#pragma once

#include "convert/python.h"

#include <pybind11/numpy.h>

#include <string>

namespace vela {

class PlotItem;

// Whether an array holds real numbers: float, integer or bool.
bool holdsReals(const py::array &array);

// What an array holds, for a message: the object's type, and its dtype where it has one.
std::string arrayDescription(py::handle object, const py::array &array);

PlotItem &readPlot(py::handle object, const std::string &where);

} // namespace vela
