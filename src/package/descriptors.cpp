#include "package/descriptors.h"

#include "bridge/casters.h"
#include "bridge/method.h"
#include "bridge/signal.h"
#include "convert/errors.h"
#include "convert/internals.h"
#include "package/objectclass.h"
#include "package/pythonobject.h"

#include <string>

namespace vela {

namespace {

// The object of a vela.Object instance that declares the member, or TypeError.
PythonObject &memberObject(py::handle instance, const ObjectClass &owner)
{
    QObject *object = isWrapper(instance) ? liveObject(instance) : nullptr;
    auto *pythonObject = dynamic_cast<PythonObject *>(object);
    if (!pythonObject || !pythonObject->objectClass().derivesFrom(owner))
        throw py::type_error("a member of " + owner.className.toStdString() + " used on " + typeName(instance));
    return *pythonObject;
}

PyObject *getProperty(PyObject *self, PyObject *instance, PyObject *)
{
    if (!instance || instance == Py_None) {
        Py_INCREF(self);
        return self;
    }
    try {
        const auto &declaration = internals::valueOf<PropertyDeclaration>(self);
        if (!declaration.owner)
            throw py::type_error("this property belongs to no vela.Object class");
        return memberObject(instance, *declaration.owner).readProperty(declaration.index).release().ptr();
    } catch (...) {
        raiseAsPythonError();
        return nullptr;
    }
}

int setProperty(PyObject *self, PyObject *instance, PyObject *value)
{
    try {
        const auto &declaration = internals::valueOf<PropertyDeclaration>(self);
        if (!value)
            throw py::attribute_error("a Qt property cannot be deleted");
        if (!declaration.owner)
            throw py::type_error("this property belongs to no vela.Object class");
        memberObject(instance, *declaration.owner).writeProperty(declaration.index, value);
        return 0;
    } catch (...) {
        raiseAsPythonError();
        return -1;
    }
}

PyObject *getSignal(PyObject *self, PyObject *instance, PyObject *)
{
    if (!instance || instance == Py_None) {
        Py_INCREF(self);
        return self;
    }
    try {
        const auto &declaration = internals::valueOf<SignalDeclaration>(self);
        if (!declaration.owner)
            throw py::type_error("this signal belongs to no vela.Object class");
        PythonObject &object = memberObject(instance, *declaration.owner);
        const int index = object.objectClass().methods[size_t(declaration.index)].absoluteIndex;
        return py::cast(Signal{&object, object.metaObject()->method(index)}).release().ptr();
    } catch (...) {
        raiseAsPythonError();
        return nullptr;
    }
}

} // namespace

void registerDescriptors(py::module_ &module)
{
    py::class_<PropertyDeclaration> property(module, "Property", "A Qt property of a vela.Object subclass.");
    property.def(py::init([](py::object type, py::object initial, bool readonly) {
        resolveType(type); // unknown types fail where they are declared
        return PropertyDeclaration{type, initial.is(py::ellipsis()) ? py::object() : initial, readonly};
    }), py::arg("type"), py::arg("default") = py::ellipsis(), py::kw_only(), py::arg("readonly") = false);
    overrideSlots(property, [](PyTypeObject *type) {
        type->tp_descr_get = getProperty;
        type->tp_descr_set = setProperty;
    });

    py::class_<SignalDeclaration> signal(module, "Signal", "A Qt signal of a vela.Object subclass.");
    signal.def(py::init([](py::args types, py::object arguments) {
        for (py::handle type : types)
            resolveType(type);
        return SignalDeclaration{types, arguments};
    }), py::kw_only(), py::arg("arguments") = py::none());
    overrideSlots(signal, [](PyTypeObject *type) { type->tp_descr_get = getSignal; });
}

} // namespace vela
