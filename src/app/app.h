#pragma once

#include "convert/python.h"

namespace vela {

// QCoreApplication, QGuiApplication, QApplication and QTimer (part of registration step 2).
void registerApplication(py::module_ &module);

} // namespace vela
