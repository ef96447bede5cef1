// Values that Qt keeps at an address (an argument array, a property's or a slot's storage), crossing
// to and from Python by their type id: method calls, signal delivery and the members of Python
// classes all convert here. int, double, bool and QString cross without a QVariant, as the
// conversions by type id would convert them; every other type goes through those. Inline, since
// every value of those paths crosses here.
#pragma once

#include "convert/readers.h"
#include "convert/topython.h"
#include "convert/tovariant.h"

#include <climits>

namespace vela {

namespace detail {

// The Python value of an int, double, bool or QString at address; a null object for other types.
inline py::object commonToPython(int typeId, const void *address)
{
    switch (typeId) {
    case QMetaType::Int:
        return py::int_(*static_cast<const int *>(address));
    case QMetaType::Double:
        return py::float_(*static_cast<const double *>(address));
    case QMetaType::Bool:
        return py::bool_(*static_cast<const bool *>(address));
    case QMetaType::QString:
        return pyFrom(*static_cast<const QString *>(address));
    default:
        return py::object();
    }
}

// Stores an exact int in range, a float or a bool of an int, double or bool at address; answers
// false for anything else, which the conversions by type id read.
inline bool storeCommon(int typeId, PyObject *value, void *address)
{
    switch (typeId) {
    case QMetaType::Int: {
        if (!PyLong_CheckExact(value))
            return false;
        int overflow = 0;
        const long n = PyLong_AsLongAndOverflow(value, &overflow);
        if (overflow || n < INT_MIN || n > INT_MAX)
            return false;
        *static_cast<int *>(address) = int(n);
        return true;
    }
    case QMetaType::Double:
        if (!PyFloat_CheckExact(value))
            return false;
        *static_cast<double *>(address) = PyFloat_AS_DOUBLE(value);
        return true;
    case QMetaType::Bool:
        if (!PyBool_Check(value))
            return false;
        *static_cast<bool *>(address) = value == Py_True;
        return true;
    default:
        return false;
    }
}

// The conversion by type id into the value at address.
void storeConverted(int typeId, py::handle value, void *address);

} // namespace detail

// The Python value of the value of type typeId at address; a QVariant converts as the value it
// holds. ValueError "Unsupported type" for a type that does not convert.
inline py::object qtValueToPython(int typeId, const void *address)
{
    const QVariant *variant = nullptr;
    if (typeId == QMetaType::QVariant) {
        variant = static_cast<const QVariant *>(address);
        typeId = variant->userType();
        address = variant->constData();
    }
    if (py::object common = detail::commonToPython(typeId, address))
        return common;
    return variant ? toPython(typeId, *variant) : toPython(typeId, qt::variantOf(typeId, address));
}

// Stores value, converted to type typeId, at address, which holds a value of that type; a QVariant
// takes the value as its own kind converts. The exceptions of the conversions by type id.
inline void pythonToQtValue(int typeId, py::handle value, void *address)
{
    if (detail::storeCommon(typeId, value.ptr(), address))
        return;
    if (typeId == QMetaType::QString)
        *static_cast<QString *>(address) = readString(value);
    else if (typeId == QMetaType::QVariant)
        *static_cast<QVariant *>(address) = toVariantAuto(value);
    else
        detail::storeConverted(typeId, value, address);
}

// A QVariant as the storage of one value of type typeId, a copy of the value at copy or else a
// default one: for a QVariant, the QVariant itself, never one holding a QVariant.
inline QVariant qtValueStorage(int typeId, const void *copy = nullptr)
{
    if (typeId != QMetaType::QVariant)
        return qt::variantOf(typeId, copy);
    return copy ? *static_cast<const QVariant *>(copy) : QVariant();
}

// The address of the value that qtValueStorage(typeId) keeps.
inline void *qtValueAddress(QVariant &storage, int typeId)
{
    return typeId == QMetaType::QVariant ? &storage : storage.data();
}

// qtValueStorage(typeId) holding value, converted as pythonToQtValue converts it. An int, double,
// bool or QString is made as the QVariant of its value, without Qt's lookup of the type by its id.
inline QVariant qtValueOf(int typeId, py::handle value)
{
    union {
        int n;
        double x;
        bool b;
    } common;
    if (detail::storeCommon(typeId, value.ptr(), &common)) {
        if (typeId == QMetaType::Int)
            return QVariant(common.n);
        return typeId == QMetaType::Double ? QVariant(common.x) : QVariant(common.b);
    }
    if (typeId == QMetaType::QString)
        return QVariant(readString(value));
    if (typeId == QMetaType::QVariant)
        return toVariantAuto(value);
    QVariant storage = qtValueStorage(typeId);
    detail::storeConverted(typeId, value, qtValueAddress(storage, typeId));
    return storage;
}

} // namespace vela
