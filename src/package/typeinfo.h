// What QML tools learn of the types Python registered for QML, read from the live meta-objects.
#pragma once

#include "convert/python.h"

namespace vela {

// The private vela._native functions _qml_registrations, _python_classes and _meta_members.
void registerTypeInfo(py::module_ &module);

} // namespace vela
