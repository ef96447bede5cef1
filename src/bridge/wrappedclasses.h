// The C++ classes wrapped as their own Python classes, so that an object handed to Python is
// wrapped as the class recorded for its own C++ class.
#pragma once

#include <QObject>

#include <typeinfo>

namespace vela {

// Records that the C++ class with this meta-object is wrapped as its own Python class.
void recordWrappedClass(const QMetaObject &meta, const std::type_info &type);

// The recorded class an object is wrapped as, or null for the class the caller declares.
const std::type_info *registeredType(const QObject *object);

} // namespace vela
