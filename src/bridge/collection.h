// Garbage cycles through Qt: a wrapper that owns its object reports to the garbage collector the
// Python references held in that object's tree (see heldreferences.h), and the collector breaks an
// unreachable cycle by deleting the object.
#pragma once

#include "convert/python.h"

namespace vela {

// For py::custom_type_setup of the QObject class, whose subclasses inherit it: makes wrappers
// visible to the garbage collector.
void makeCollectable(PyHeapTypeObject *type);

} // namespace vela
