#pragma once

#include "convert/python.h"

namespace vela {

// QCoreApplication, QGuiApplication, QApplication and QTimer, registered right after the object bridge.
void registerApplication(py::module_ &module);

} // namespace vela
