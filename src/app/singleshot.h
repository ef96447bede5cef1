// QTimer.single_shot: a callable run once, on the application's thread, after a delay.
#pragma once

#include "convert/python.h"

namespace vela {

// From a thread running no event loop, the shot is queued for the application's thread.
void singleShot(int msec, py::object callable);

// Shots still queued when the application goes would never run: they go with it, and at exit.
void dropQueuedShots();

} // namespace vela
