// The pybind11 casters of QObject classes, and the way those classes are registered. One
// specialisation covers every class derived from QObject: a wrapper whose object Qt destroyed, or
// that belongs to another thread, is refused with RuntimeError before any member runs, and an
// object handed to Python is wrapped as the class recorded for its own C++ class.
#pragma once

#include "bridge/objectptr.h"
#include "convert/casters.h"

#include <type_traits>

namespace pybind11 {

template <class T>
using if_qobject = std::enable_if_t<std::is_base_of<QObject, T>::value>;

template <class T>
struct polymorphic_type_hook<T, if_qobject<T>> {
    static const void *get(const T *src, const std::type_info *&type)
    {
        type = src ? vela::registeredType(src) : nullptr;
        return static_cast<const QObject *>(src); // QObject is the first base of every recorded class
    }
};

namespace detail {

// A wrapper whose object is gone, or lives on another thread, is accepted by load (it is of the
// class) and refused with RuntimeError when the function takes it.
template <class T>
class type_caster<T, if_qobject<T>> : public type_caster_base<T> {
public:
    bool load(handle src, bool convert)
    {
        source_ = src;
        return type_caster_base<T>::load(src, convert);
    }
    operator T *() { return static_cast<T *>(checked()); }
    operator T &()
    {
        if (!checked())
            throw reference_cast_error();
        return *static_cast<T *>(this->value);
    }
    template <class U>
    using cast_op_type = detail::cast_op_type<U>;

private:
    void *checked()
    {
        if (this->value)
            vela::liveObject(source_);
        return this->value;
    }

    handle source_;
};

} // namespace detail
} // namespace pybind11

namespace vela {

// The Python class of a QObject class: held by ObjectPtr, and recorded so that objects of the class
// come back to Python as it.
template <class T, class... Options, class... Extra>
py::class_<T, ObjectPtr<T>, Options...> wrapperClass(py::handle scope, const char *name, const Extra &...extra)
{
    recordWrappedClass(T::staticMetaObject, typeid(T));
    return py::class_<T, ObjectPtr<T>, Options...>(scope, name, extra...);
}

// The Python form of an object pointer: None, or the wrapper of the object's recorded class.
inline py::object objectToPython(QObject *object)
{
    if (!object)
        return py::none();
    return py::cast(object, py::return_value_policy::reference);
}

} // namespace vela
