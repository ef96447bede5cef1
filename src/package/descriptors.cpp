#include "package/descriptors.h"

#include "bridge/casters.h"
#include "bridge/method.h"
#include "bridge/signal.h"
#include "convert/errors.h"
#include "convert/internals.h"
#include "package/accessors.h"
#include "package/listproperty.h"
#include "package/objectclass.h"
#include "package/pythonobject.h"

#include <QThread>

#include <string>

namespace vela {

namespace {

// What a declaration is used on: the object of an instance of its class, or of a subclass.
template <class Declaration>
struct Use {
    const Declaration &declaration;
    PythonObject &object;
};

// The steps every descriptor call starts with; TypeError for a declaration no class took, or for an
// instance of another class.
template <class Declaration>
Use<Declaration> use(PyObject *descriptor, PyObject *instance)
{
    const auto &declaration = internals::valueOf<Declaration>(descriptor);
    const ObjectClass *owner = declaration.owner;
    if (!owner)
        throw py::type_error(std::string("this ") + Declaration::kind + " belongs to no vela.Object class");
    PythonObject *pythonObject = isWrapper(instance) ? PythonObject::of(instance) : nullptr;
    if (!pythonObject || !pythonObject->objectClass().derivesFrom(*owner))
        throw py::type_error("a member of " + owner->className.toStdString() + " used on " + typeName(instance));
    return {declaration, *pythonObject};
}

// A signal of an instance, which any thread may emit wherever it was looked up: the emitting thread
// decides at each emission whether it is the object's own. Connecting belongs to the object's
// thread, as for every signal.
struct ObjectSignal : Signal {
    // The instance, followed without being kept, as a signal keeps no object alive: while the
    // interpreter lock is held, its wrapper keeps the object's memory.
    py::weakref instance;
    const MethodSpec *spec;
};

py::object emitObjectSignal(const ObjectSignal &self, const py::args &args, const py::kwargs &kwargs)
{
    const py::object instance = self.instance();
    if (instance.is_none())
        throw std::runtime_error(self.spec->name.toStdString() + ": its vela.Object has been deleted");
    PythonObject::emitFromPython(instance, *self.spec, args, kwargs);
    return py::none();
}

constexpr char objectSignalSignature[] = "(self: vela._native.ObjectSignal, *args, **kwargs) -> None";

// What a declaration gives on an instance: the property's value, the bound signal.
py::object member(const Use<PropertyDeclaration> &used, PyObject *, PyObject *instance)
{
    if (used.declaration.getter)
        return getterValue(used.object, used.declaration.index, instance);
    if (used.declaration.list)
        return listView(instance, used.declaration.index);
    return used.object.readProperty(used.declaration.index);
}

py::object member(const Use<SignalDeclaration> &used, PyObject *, PyObject *instance)
{
    PythonObject &object = used.object;
    const MethodSpec &spec = object.objectClass().methods[size_t(used.declaration.index)];
    // The meta-object of the class, not the object's, which QML may extend on its own thread.
    const QMetaMethod method = object.objectClass().meta->method(spec.absoluteIndex);
    return py::cast(ObjectSignal{{&object, method}, py::weakref(py::handle(instance)), &spec});
}

// tp_descr_get: the declaration itself on the class, its member on an instance.
template <class Declaration>
PyObject *descrGet(PyObject *self, PyObject *instance, PyObject *)
{
    if (!instance || instance == Py_None) {
        Py_INCREF(self);
        return self;
    }
    try {
        return member(use<Declaration>(self, instance), self, instance).release().ptr();
    } catch (...) {
        letThreadExitPass();
        raiseAsPythonError();
        return nullptr;
    }
}

// tp_descr_set of vela.Property: assignments and del on an instance.
int propertyDescrSet(PyObject *self, PyObject *instance, PyObject *value)
{
    try {
        if (!value)
            throw py::attribute_error("a Qt property cannot be deleted");
        const Use<PropertyDeclaration> used = use<PropertyDeclaration>(self, instance);
        if (used.declaration.list)
            assignList(instance, used.declaration.index, value);
        else if (!used.declaration.getter)
            PythonObject::writeProperty(instance, used.declaration.index, value);
        else if (used.object.thread() == QThread::currentThread())
            writeThroughSetter(used.object, used.declaration.index, instance, value);
        else
            postThroughSetter(used.object, used.declaration.index, instance, value);
        return 0;
    } catch (...) {
        letThreadExitPass();
        raiseAsPythonError();
        return -1;
    }
}

// A declaration given a getter or a setter: its class body is still running.
PropertyDeclaration &unboundForAccessor(py::handle self, const char *accessor)
{
    auto &declaration = self.cast<PropertyDeclaration &>();
    if (declaration.owner)
        throw py::type_error(std::string("vela.Property: a ") + accessor + " is given in the class body, before the class is made");
    return declaration;
}

} // namespace

void registerDescriptors(py::module_ &module)
{
    py::class_<PropertyDeclaration> property(module, "Property", "A Qt property of a vela.Object subclass.",
                                             py::custom_type_setup([](PyHeapTypeObject *type) {
                                                 type->ht_type.tp_descr_get = descrGet<PropertyDeclaration>;
                                                 type->ht_type.tp_descr_set = propertyDescrSet;
                                             }));
    property.def(py::init([](py::object type, py::object initial, bool readonly, py::object notify) {
        checkDeclaredType(type); // unknown types fail where they are declared
        if (!notify.is_none() && !PyUnicode_Check(notify.ptr()))
            throw py::type_error("vela.Property: notify is the name of a vela.Signal of the class, got " + typeName(notify));
        return PropertyDeclaration{type, initial.is(py::ellipsis()) ? py::object() : initial, readonly, notify};
    }), py::arg("type"), py::arg("default") = py::ellipsis(), py::kw_only(), py::arg("readonly") = false,
       py::arg("notify") = py::none());
    // The decorator form: @vela.Property(type) on the getter, @name.setter on the setter.
    property.def("__call__", [](py::object self, py::function getter) {
        PropertyDeclaration &declaration = unboundForAccessor(self, "getter");
        if (declaration.list)
            throw py::type_error("vela.ListProperty: a list property takes no getter");
        if (declaration.getter)
            throw py::type_error("vela.Property: this property has a getter already");
        if (declaration.initial)
            throw py::type_error("vela.Property: a property with a getter takes no default, the getter gives its value");
        declaration.getter = getter;
        return self;
    }, py::arg("getter"));
    property.def("setter", [](py::object self, py::function setter) {
        PropertyDeclaration &declaration = unboundForAccessor(self, "setter");
        if (!declaration.getter)
            throw py::type_error("vela.Property.setter: the property has no getter; declare it with @vela.Property(type) first");
        if (declaration.readonly)
            throw py::type_error("vela.Property.setter: a readonly property takes no setter");
        const py::object name = declaration.getter.attr("__name__"), given = setter.attr("__name__");
        if (!given.equal(name))
            throw py::type_error("vela.Property.setter: name the setter " + std::string(py::str(name))
                                 + ", as its getter, not " + std::string(py::str(given)));
        declaration.setter = setter;
        return self;
    }, py::arg("setter"));

    py::class_<ListPropertyDeclaration, PropertyDeclaration> list(
        module, "ListProperty", "A QML list property of a vela.Object subclass, whose items are objects of one class.");
    list.def(py::init([](py::object itemType, py::object notify) {
        listType(itemType);
        if (!notify.is_none() && !PyUnicode_Check(notify.ptr()))
            throw py::type_error("vela.ListProperty: notify is the name of a vela.Signal of the class, got " + typeName(notify));
        ListPropertyDeclaration declaration;
        declaration.type = itemType;
        declaration.notify = notify;
        declaration.list = true;
        return declaration;
    }), py::arg("item_type"), py::kw_only(), py::arg("notify") = py::none());

    py::class_<SignalDeclaration> signal(module, "Signal", "A Qt signal of a vela.Object subclass.",
                                         py::custom_type_setup([](PyHeapTypeObject *type) {
                                             type->ht_type.tp_descr_get = descrGet<SignalDeclaration>;
                                         }));
    signal.def(py::init([](py::args types, py::object arguments) {
        for (py::handle type : types)
            checkDeclaredType(type);
        return SignalDeclaration{types, arguments};
    }), py::kw_only(), py::arg("arguments") = py::none());

    py::class_<ObjectSignal, Signal> objectSignal(module, "ObjectSignal",
                                                  "A signal of a vela.Object, which any thread may emit.");
    objectSignal.def("__call__", [](const ObjectSignal &self, py::args args, py::kwargs kwargs) {
        emitObjectSignal(self, args, kwargs);
    });
    overrideSlots(objectSignal, callThroughSlot<ObjectSignal, emitObjectSignal, objectSignalSignature>);
}

} // namespace vela
