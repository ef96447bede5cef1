// What wakes the asyncio loop that runs on Qt's event loop (vela.EventLoop): Qt waits, asyncio runs
// its callbacks in its own loop pass, and this calls that pass when there is something to do.
#pragma once

#include "convert/python.h"

namespace vela {

void registerLoopWakeup(py::module_ &module);

} // namespace vela
