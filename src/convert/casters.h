// The pybind11 type casters of Qt's value classes. Each binding file that takes or returns them
// includes this header, so all code sees one definition of each conversion. A caster's load
// answers false for an object it does not accept, so that pybind11 goes on to the next overload.
#pragma once

#include "convert/tovariant.h"
#include "convert/valuetypes.h"

namespace pybind11::detail {

// Qt value classes, as their descriptions read and convert them.
template <class T>
struct ValueCaster {
    PYBIND11_TYPE_CASTER(T, vela::ValueType<T>::name);
    bool load(handle src, bool)
    {
        if constexpr (vela::hasAccepts<vela::ValueType<T>>::value) {
            if (!vela::ValueType<T>::accepts(src))
                return false;
            value = vela::ValueType<T>::read(src);
            return true;
        }
        return false; // returned to Python only
    }
    static handle cast(const T &v, return_value_policy, handle) { return vela::ValueType<T>::toPython(v).release(); }
};

template <> struct type_caster<QString> : ValueCaster<QString> {};
template <> struct type_caster<QUrl> : ValueCaster<QUrl> {};
template <> struct type_caster<QColor> : ValueCaster<QColor> {};
template <> struct type_caster<QImage> : ValueCaster<QImage> {};
template <> struct type_caster<QSize> : ValueCaster<QSize> {};
template <> struct type_caster<QPointF> : ValueCaster<QPointF> {};
template <> struct type_caster<QRectF> : ValueCaster<QRectF> {};
template <> struct type_caster<QPolygonF> : ValueCaster<QPolygonF> {};
template <> struct type_caster<QTransform> : ValueCaster<QTransform> {};

// A string list argument would be any sequence; it is only ever returned.
template <> struct type_caster<QStringList> {
    PYBIND11_TYPE_CASTER(QStringList, vela::ValueType<QStringList>::name);
    static handle cast(const QStringList &v, return_value_policy, handle) { return vela::pyFrom(v).release(); }
};

// Any object converts by its own kind; an empty result (an empty holder) makes pybind11 report an
// unconvertible return value.
template <>
struct type_caster<QVariant> {
    PYBIND11_TYPE_CASTER(QVariant, const_name("QVariant"));
    bool load(handle src, bool)
    {
        value = vela::toVariantAuto(src);
        return true;
    }
    static handle cast(const QVariant &v, return_value_policy, handle) { return vela::toPython(v.userType(), v).release(); }
};

} // namespace pybind11::detail
