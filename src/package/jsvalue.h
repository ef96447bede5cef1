// Python values as QML sees JavaScript values: lists and tuples as arrays, dicts as objects.
#pragma once

#include "convert/python.h"

#include <QVariant>

namespace vela {

// Converts deeply: lists, tuples, dicts with str keys, None (null), numbers, str, bool, 1-D
// numeric numpy arrays (arrays of numbers); any other value converts as a QVariant argument does
// (datetimes, Qt objects, the value types' Python forms, carried Python objects). TypeError for a
// dict key that is not a str, ValueError for nesting deeper than QML could use (a list holding
// itself).
QVariant jsVariant(py::handle value);

void registerJsValues(py::module_ &module);

} // namespace vela
