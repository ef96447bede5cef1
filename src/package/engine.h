// The application engine (vela.Engine), the mapping of an engine's context properties, and
// vela.QmlError.
#pragma once

#include "convert/python.h"

#include <string>

class QQmlError;

namespace vela {

void registerEngine(py::module_ &module);

// An error as file:line:column: message (the line and column where QML gives them).
std::string describeError(const QQmlError &error);

} // namespace vela
