// What QML tools learn of the types Python registered for QML: the registrations, the classes
// Python defined, and the members a meta-object declares beyond its base, as QML reads them.
#include "package/typeinfo.h"

#include "package/objectclass.h"
#include "process/process.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>

namespace vela {

namespace {

// Python gets a wrapper that does not own the meta-object, so collecting the wrapper never deletes
// it; the meta-object has to outlive every wrapper.
constexpr auto reference = py::return_value_policy::reference;

// The length is passed along, so the bytes need no terminator and a null array gives an empty
// string. The bytes must be UTF-8, or pybind11 throws.
py::str text(const QByteArray &bytes) { return py::str(bytes.constData(), size_t(bytes.size())); }

py::list registrations()
{
    py::list list;
    // An entry is added only after QML accepted the registration, so refused ones never show up
    // here, and a class registered under two names gives two dicts. The meta pointer is null for a
    // singleton made by a factory that is not itself a vela.Object class, so readers must allow
    // for a missing one.
    for (const QmlRegistration &registration : process().qmlRegistrations)
        list.append(py::dict(py::arg("uri") = text(registration.uri), py::arg("major") = registration.major,
                             py::arg("minor") = registration.minor, py::arg("name") = text(registration.name),
                             py::arg("meta") = py::cast(registration.meta, reference),
                             py::arg("singleton") = registration.singleton));
    return list;
}

py::list pythonClasses()
{
    py::list list;
    for (const ObjectClass *objectClass : process().objectClasses)
        list.append(py::cast(objectClass->meta, reference));
    return list;
}

py::dict enumerator(const QMetaEnum &meta)
{
    py::list keys;
    // A list of pairs keeps the declaration order and also keeps two keys that share one value,
    // which a dict keyed by value would merge.
    for (int i = 0; i < meta.keyCount(); ++i)
        keys.append(py::make_tuple(py::str(meta.key(i)), meta.value(i)));
    return py::dict(py::arg("name") = py::str(meta.name()), py::arg("flag") = meta.isFlag(), py::arg("keys") = keys);
}

py::dict property(const QMetaProperty &meta)
{
    // The notify entry is the signal's bare name, without its parameters, or None when the
    // property has no such signal. The cast to py::object gives both branches of the conditional
    // one type.
    return py::dict(py::arg("name") = py::str(meta.name()), py::arg("type") = py::str(meta.typeName()),
                    py::arg("writable") = meta.isWritable(),
                    py::arg("notify") = meta.hasNotifySignal() ? py::object(text(meta.notifySignal().name())) : py::none());
}

py::dict method(const QMetaMethod &meta)
{
    const QList<QByteArray> types = meta.parameterTypes(), names = meta.parameterNames();
    py::list parameters;
    // An unnamed parameter keeps its place with an empty name, so positions still match the
    // signature. value(i) also gives an empty name where the list of names is too short, while
    // types[i] is bounded by the loop.
    for (int i = 0; i < types.size(); ++i)
        parameters.append(py::make_tuple(text(names.value(i)), text(types[i])));
    // Slots and invokable methods both come out as "method"; only signals are told apart.
    const char *kind = meta.methodType() == QMetaMethod::Signal ? "signal" : "method";
    return py::dict(py::arg("name") = text(meta.name()), py::arg("kind") = kind,
                    py::arg("result") = py::str(meta.typeName()), py::arg("parameters") = parameters,
                    py::arg("revision") = meta.revision());
}

// The enumerators, properties, and the public signals, slots and methods that the meta-object
// declares itself, in index order.
py::dict members(const QMetaObject &meta)
{
    py::list enums, properties, methods;
    // Counts include the inherited members and offsets are where the class's own begin: with 3
    // enumerators in the bases and 2 declared here, the offset is 3, the count 5, and the loop
    // visits 3 and 4. The two loops below work the same way.
    for (int i = meta.enumeratorOffset(); i < meta.enumeratorCount(); ++i)
        enums.append(enumerator(meta.enumerator(i)));
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties.append(property(meta.property(i)));
    // moc gives a method with default arguments one entry per way to call it, so one declaration
    // can yield several dicts with the same name.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod found = meta.method(i);
        if (found.access() != QMetaMethod::Private && found.methodType() != QMetaMethod::Constructor)
            methods.append(method(found));
    }
    return py::dict(py::arg("enums") = enums, py::arg("properties") = properties, py::arg("methods") = methods);
}

} // namespace

void registerTypeInfo(py::module_ &module)
{
    module.def("_qml_registrations", registrations,
               "Every vela.register_type and vela.register_singleton so far, in order, as dicts.");
    module.def("_python_classes", pythonClasses, "The meta-objects of vela.Object and its subclasses.");
    module.def("_meta_members", [](const QMetaObject &meta) { return members(meta); }, py::arg("meta"),
               "The members a meta-object declares beyond its base's, as dicts.");
}

} // namespace vela
