#pragma once

#include "convert/python.h"

namespace vela {

// QCoreApplication, QGuiApplication, QApplication and QTimer, registered right after the object
// bridge, and the shutdown that runs at interpreter exit.
void registerApplication(py::module_ &module);

} // namespace vela
