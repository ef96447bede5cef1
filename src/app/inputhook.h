// Qt's events while Python waits for input, so that windows stay live (render, animate, answer)
// between the lines typed at a prompt: Python's own prompt and input() run the input hook of the C
// API while they wait for a line; IPython's prompt and Jupyter's kernels call run_events from their
// event-loop integrations (python/vela/_interactive.py).
#pragma once

#include "convert/python.h"

namespace vela {

// Sets Python's input hook, unless another is set already, and adds run_events to module.
void registerInputHook(py::module_ &module);

} // namespace vela
