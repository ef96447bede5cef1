// JavaScript-form values, both ways: Python lists, tuples and dicts become the Qt lists and maps
// that QML sees as arrays and objects, and JavaScript values and those lists and maps come back as
// Python lists and dicts, deeply. Every conversion of them, either way and whatever path it takes
// (items convert by their type ids, which may lead back here), counts its nesting against one
// limit, so that no value exhausts the stack: ValueError "JavaScript value nested more than 256
// levels deep".
#pragma once

#include "convert/carried.h"
#include "convert/python.h"

#include <QJSValue>
#include <QPointer>
#include <QVariant>

namespace vela {

// A Qt object inside a JavaScript-form value that is stored (a model's cell, a property, vela.js):
// followed while it lives, so that the value reads it as null (None) once its owner deleted it, and
// holding the Python object that owns it, if Python does, so that it lives as long as the value.
// Every stored value is built for its one holder (jsVariantToKeep, keptFromQt), never shared, so
// that the holder reports each Python reference in it to the collector exactly once.
struct KeptObject {
    QPointer<QObject> object;
    Carried owner;

    bool operator==(const KeptObject &other) const { return object == other.object; }
};

// Converts deeply: lists, tuples, dicts with str keys, None (null), numbers, str, bool, 1-D
// numeric numpy arrays (arrays of numbers); any other value converts as a QVariant argument does
// (datetimes, Qt objects, the value types' Python forms, carried Python objects). TypeError for a
// dict key that is not a str.
QVariant jsVariant(py::handle value);

// The stored form of a value: as jsVariant, with each Qt object in it a KeptObject.
QVariant jsVariantToKeep(py::handle value);

// The stored form of a value from Qt (a write from QML): each Qt object in it a KeptObject that
// follows the object without owning it, built without the interpreter.
QVariant keptFromQt(const QVariant &value);

// A copy of a stored value for another holder: its own KeptObjects and Python references.
QVariant copiedToKeep(const QVariant &stored);

// What Qt reads of a stored value: each kept object as its pointer, null once deleted. Values
// without kept objects are returned as they are.
QVariant keptForQt(const QVariant &stored);

// Whether a stored value holds a Qt object, and whether one it holds was deleted.
bool keepsObjects(const QVariant &stored);
bool lostKeptObject(const QVariant &stored);

// The Qt objects a stored value holds that are still alive.
QList<QObject *> keptObjects(const QVariant &stored);

// Calls visit on each Python object a stored value holds, for a tp_traverse function.
int visitKept(const QVariant &stored, visitproc visit, void *arg);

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

Q_DECLARE_METATYPE(vela::KeptObject)
