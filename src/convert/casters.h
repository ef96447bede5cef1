// The pybind11 type casters of Qt's value classes. Each binding file that takes or returns them
// includes this header, so all code sees one definition of each conversion.
//
// The casters keep pybind11's contract: load only asks whether an object can be taken as the type
// at all, answers false otherwise so that pybind11 goes on to the next overload, and never throws.
// Reading the value, which can still fail (a colour name Qt does not know), happens when the bound
// function takes its argument; an error there ends the call with that error.
#pragma once

#include "convert/tovariant.h"
#include "convert/valuetypes.h"

#include <utility>

namespace pybind11::detail {

// A caster whose value is read from the accepted object when the function takes it.
template <class T, class Derived>
class DeferredCaster {
public:
    operator T *() { return &value(); }
    operator T &() { return value(); }
    operator T &&() && { return std::move(value()); }
    template <class U>
    using cast_op_type = movable_cast_op_type<U>;

protected:
    bool accept(handle src)
    {
        source_ = src;
        return true;
    }

private:
    T &value()
    {
        if (source_)
            value_ = Derived::read(std::exchange(source_, handle()));
        return value_;
    }

    handle source_;
    T value_{};
};

// Qt value classes, as their descriptions read and convert them.
template <class T>
struct ValueCaster : DeferredCaster<T, ValueCaster<T>> {
    static constexpr auto name = vela::ValueType<T>::name;
    bool load(handle src, bool)
    {
        if constexpr (vela::hasAccepts<vela::ValueType<T>>::value)
            return vela::ValueType<T>::accepts(src) && this->accept(src);
        return false; // returned to Python only
    }
    static T read(handle src) { return vela::ValueType<T>::read(src); }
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
struct type_caster<QVariant> : DeferredCaster<QVariant, type_caster<QVariant>> {
    static constexpr auto name = const_name("QVariant");
    bool load(handle src, bool) { return accept(src); }
    static QVariant read(handle src) { return vela::toVariantAuto(src); }
    static handle cast(const QVariant &v, return_value_policy, handle) { return vela::toPython(v.userType(), v).release(); }
};

} // namespace pybind11::detail
