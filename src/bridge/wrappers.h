#pragma once

#include "convert/python.h"

#include <QObject>

#include <string>

namespace vela {

// An object as messages name it: its Qt class (not one QML derives for an element) and its
// objectName when it has one, as in QQuickRectangle 'root'.
std::string describeObject(const QObject &object);

// The names of the Python types of the arguments, as in (int, str).
std::string typeNames(const py::args &args);

void registerWrappers(py::module_ &module);

} // namespace vela
