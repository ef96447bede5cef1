// Properties whose values Python code computes: the decorator form of vela.Property gives a getter
// and, through setter, a setter. The object stores nothing for them: every read calls the getter,
// from Python as from QML.
#pragma once

#include "convert/python.h"

#include <string>

namespace vela {

class PythonObject;
struct PropertySpec;

// The getter's value on self, in the form Python reads a stored property of the same type; an
// answer not of the type raises with a note naming the property and the class.
py::object getterValue(const PythonObject &object, int index, py::handle self);

// Calls the setter with value, then emits the notify signal when the getter answers another value
// than before; AttributeError without a setter. Errors of handlers reach the caller.
void writeThroughSetter(PythonObject &object, int index, py::handle self, py::handle value);

// The same from another thread than the object's: the setter runs on the object's thread, in the
// order of the writes; its errors go where those of every call from the event loop go.
void postThroughSetter(PythonObject &object, int index, py::handle self, py::handle value);

// The same for a write from QML, which emits the notify signal itself: answers whether it is due,
// that is whether the getter's answer changed or differs from the value written.
bool notifyDueAfterQmlWrite(const PythonObject &object, int index, py::handle self, py::handle value);

// The note of a getter's answer that does not convert to the property's type.
std::string getterNote(const PythonObject &object, const PropertySpec &property, py::handle answer);

} // namespace vela
