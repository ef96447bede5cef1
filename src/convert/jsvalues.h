// JavaScript-form values, both ways: Python lists, tuples and dicts become the Qt lists and maps
// that QML sees as arrays and objects, and JavaScript values and those lists and maps come back as
// Python lists and dicts, deeply. Every conversion of them, either way and whatever path it takes
// (items convert by their type ids, which may lead back here), counts its nesting against one
// limit, so that no value exhausts the stack: ValueError "JavaScript value nested more than 256
// levels deep".
#pragma once

#include "convert/python.h"

#include <QJSValue>
#include <QVariant>

namespace vela {

// Converts deeply: lists, tuples, dicts with str keys, None (null), numbers, str, bool, 1-D
// numeric numpy arrays (arrays of numbers); any other value converts as a QVariant argument does
// (datetimes, Qt objects, the value types' Python forms, carried Python objects). TypeError for a
// dict key that is not a str.
QVariant jsVariant(py::handle value);

// The JavaScript form of a value that must be an array (a list, a tuple, a 1-D numeric array or
// a Variant holding a list) or an object (a dict, or a Variant holding a map); TypeError otherwise.
QVariantList jsList(py::handle value);
QVariantMap jsMap(py::handle value);

// Lists and dicts whose items convert as their type ids say.
py::object pyFrom(const QVariantList &list);
py::object pyFrom(const QVariantMap &map);

// null as None, numbers as float, dates as datetimes, arrays as lists, objects as dicts, values
// wrapped from Qt as their type ids say. ValueError for undefined and for an array or object that
// contains itself.
py::object pyFrom(const QJSValue &value);

} // namespace vela
