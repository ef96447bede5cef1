// The one place that uses pybind11's internals and CPython's private calls. Each is wrapped in a
// small function so that the rest of the code uses public API only; the versions they were
// written against are checked here, so an upgrade fails to compile instead of misbehaving.
#pragma once

#include "convert/python.h"

// pybind11 2.10: the layout of `detail::instance` (a value pointer followed by its holder, inline
// or in a separate block), how instances are made and released (`make_new_instance`,
// `clear_instance`), the multimap
// `internals::registered_instances` keyed by C++ address, and `detail::translate_exception`.
static_assert(PYBIND11_VERSION_MAJOR == 2 && PYBIND11_VERSION_MINOR == 10,
              "convert/internals.h was written for pybind11 2.10");
// CPython 3.11: `_Py_IsFinalizing` (public as Py_IsFinalizing only from 3.13) and `_PyType_Lookup`.
static_assert(PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000,
              "convert/internals.h was written for CPython 3.11");

namespace vela::internals {

inline bool isFinalizing() { return _Py_IsFinalizing(); }

// The attribute a type and its bases define under name (borrowed), without raising.
inline PyObject *typeAttribute(PyTypeObject *type, PyObject *name) { return _PyType_Lookup(type, name); }

// The exception being handled, translated to the current Python error as pybind11 translates the
// exceptions of bound functions (the registered translators included).
inline void translateCurrentException() { py::detail::translate_exception(std::current_exception()); }

// The value pointer and holder of an instance of a registered class whose C++ part is one class,
// read from pybind11's instance layout directly: get_value_and_holder first looks up the type's
// list of C++ classes, which every attribute access and call would pay for.
inline void **valueAndHolder(PyObject *instance, bool *holderConstructed)
{
    auto *inst = reinterpret_cast<py::detail::instance *>(instance);
    if (inst->simple_layout) {
        *holderConstructed = inst->simple_holder_constructed;
        return inst->simple_value_holder;
    }
    // No layout yet: pybind11 allocates it after tp_alloc has handed a collectable instance to the
    // collector, and a collection can run in between (the first instance of a Python subclass).
    if (!inst->nonsimple.status) {
        *holderConstructed = false;
        return nullptr;
    }
    *holderConstructed = inst->nonsimple.status[0] & py::detail::instance::status_holder_constructed;
    return inst->nonsimple.values_and_holders;
}

// The C++ value of an instance of a registered class; the caller checked the instance's type.
template <class T>
T &valueOf(PyObject *instance)
{
    bool constructed = false;
    return *static_cast<T *>(valueAndHolder(instance, &constructed)[0]);
}

// The holder of an instance of a registered class, or null while none is constructed.
template <class Holder>
Holder *holderOf(PyObject *instance)
{
    bool constructed = false;
    void **slots = valueAndHolder(instance, &constructed);
    return constructed ? reinterpret_cast<Holder *>(&slots[1]) : nullptr;
}

// A new instance of the registered class T owning value, made as pybind11 makes one for a value it
// moves, less its two lookups of the class by C++ type and the entry in the table of instances by
// address, which only serves to find the instance of a C++ pointer handed to Python again: no
// pointer to such a value is ever handed out. pybind11 releases an unregistered instance as any
// other. T's class has the default holder.
template <class T>
py::object newInstance(T &&value)
{
    static py::detail::type_info *const info = py::detail::get_type_info(typeid(T));
    auto object = py::reinterpret_steal<py::object>(py::detail::make_new_instance(info->type));
    auto *inst = reinterpret_cast<py::detail::instance *>(object.ptr());
    inst->owned = true;
    py::detail::value_and_holder slots = inst->get_value_and_holder(info, false);
    slots.value_ptr() = new T(std::move(value));
    new (std::addressof(slots.holder<std::unique_ptr<T>>())) std::unique_ptr<T>(slots.value_ptr<T>());
    slots.set_holder_constructed();
    return object;
}

// Calls fn(instance) for every live Python instance pybind11 has registered at address.
template <class Fn>
void forEachInstance(const void *address, Fn fn)
{
    auto range = py::detail::get_internals().registered_instances.equal_range(address);
    for (auto it = range.first; it != range.second; ++it)
        fn(reinterpret_cast<PyObject *>(it->second));
}

// Takes the instances at address for which forget(instance) is true out of pybind11's table, as
// pybind11 does when it deallocates an instance, so the address can be handed out anew.
template <class Fn>
void unregisterInstances(const void *address, Fn forget)
{
    auto &instances = py::detail::get_internals().registered_instances;
    auto range = instances.equal_range(address);
    for (auto it = range.first; it != range.second;) {
        if (forget(reinterpret_cast<PyObject *>(it->second))) {
            it->second->get_value_and_holder().set_instance_registered(false);
            it = instances.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vela::internals
