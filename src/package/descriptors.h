// vela.Property and vela.Signal: the declarations a class body holds. define_class binds each to its
// class; then, as descriptors, they read and write the property or give the signal of an instance.
#pragma once

#include "convert/python.h"

namespace vela {

struct ObjectClass;

struct PropertyDeclaration {
    static constexpr const char *kind = "property";
    py::object type;
    py::object initial; // null when the declaration gives none
    bool readonly = false;
    py::object notify; // the name of a signal of the class, or None for a <name>Changed made for it
    py::object getter{}; // with the decorator form; null for a stored value
    py::object setter{}; // null without one
    bool list = false; // a vela.ListProperty, whose type is that of its items
    const ObjectClass *owner = nullptr;
    int index = -1; // into ObjectClass::properties
};

struct ListPropertyDeclaration : PropertyDeclaration {};

struct SignalDeclaration {
    static constexpr const char *kind = "signal";
    py::tuple types;
    py::object arguments;
    const ObjectClass *owner = nullptr;
    int index = -1; // into ObjectClass::methods
};

// vela.Property, vela.ListProperty and vela.Signal.
void registerDescriptors(py::module_ &module);

} // namespace vela
