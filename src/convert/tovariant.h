// Python to QVariant: by a requested type id, or by the Python object's own kind.
#pragma once

#include "convert/registry.h"

namespace vela {

QVariant toVariant(int typeId, py::handle value);
QVariant toVariantAuto(py::handle value);

// Whether toVariant has a conversion for the type id; the value is not looked at.
bool isConvertible(int typeId, py::handle value);

} // namespace vela
