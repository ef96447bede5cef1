// The arguments and results of a vela.Object's slots, between Qt's storage of a member's type and
// Python. Inline: QML's calls into Python slots go through them, and the common types cross without
// a QVariant, as the conversions by type id would convert them.
#pragma once

#include "bridge/casters.h"
#include "bridge/objectptr.h"
#include "convert/jsvalues.h"
#include "convert/topython.h"
#include "convert/tovariant.h"
#include "package/objectclass.h"

#include <QQmlEngine>

#include <climits>
#include <string>

namespace vela {

// The Python value of the member type's value at address.
inline py::object fromQt(const MemberType &type, void *address)
{
    switch (type.kind) {
    case MemberType::Value:
        switch (type.typeId) {
        case QMetaType::Int:
            return py::reinterpret_steal<py::object>(PyLong_FromLong(*static_cast<const int *>(address)));
        case QMetaType::Double:
            return py::reinterpret_steal<py::object>(PyFloat_FromDouble(*static_cast<const double *>(address)));
        case QMetaType::Bool:
            return py::bool_(*static_cast<const bool *>(address));
        case QMetaType::QString:
            return pyFrom(*static_cast<const QString *>(address));
        default:
            return toPython(type.typeId, QVariant(type.typeId, address));
        }
    case MemberType::Any: {
        const auto &value = *static_cast<const QVariant *>(address);
        return toPython(value.userType(), value);
    }
    case MemberType::Object:
        return objectToPython(*static_cast<QObject **>(address));
    case MemberType::None:
        break;
    }
    return py::none();
}

// Stores an exact int, float or bool of a value type at target; answers false for anything else.
inline bool simpleResult(const MemberType &type, py::handle value, void *target)
{
    PyObject *v = value.ptr();
    if (type.typeId == QMetaType::Int && PyLong_CheckExact(v)) {
        int overflow = 0;
        const long n = PyLong_AsLongAndOverflow(v, &overflow);
        if (overflow || n < INT_MIN || n > INT_MAX)
            return false;
        *static_cast<int *>(target) = int(n);
        return true;
    }
    if (type.typeId == QMetaType::Double && PyFloat_CheckExact(v)) {
        *static_cast<double *>(target) = PyFloat_AS_DOUBLE(v);
        return true;
    }
    if (type.typeId == QMetaType::Bool && PyBool_Check(v)) {
        *static_cast<bool *>(target) = v == Py_True;
        return true;
    }
    return false;
}

// Stores value as the member type at target, which holds a value of that type; TypeError when it
// does not convert.
inline void toQt(const MemberType &type, py::handle value, void *target)
{
    switch (type.kind) {
    case MemberType::Value: {
        if (simpleResult(type, value, target))
            break;
        const QVariant converted = toVariant(type.typeId, value);
        QMetaType::destruct(type.typeId, target);
        QMetaType::construct(type.typeId, target, converted.constData());
        break;
    }
    case MemberType::Any:
        *static_cast<QVariant *>(target) = jsVariant(value);
        break;
    case MemberType::Object: {
        QObject *object = nullptr;
        if (!value.is_none()) {
            if (!py::isinstance(value, type.objectClass))
                throw py::type_error("expected " + std::string(py::str(type.objectClass.attr("__name__"))) + " or None");
            object = liveObject(value);
            // QML would otherwise take an object without a parent for its own and delete it.
            if (ownedByWrapper(object))
                QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        }
        *static_cast<QObject **>(target) = object;
        break;
    }
    case MemberType::None:
        break;
    }
}

} // namespace vela
