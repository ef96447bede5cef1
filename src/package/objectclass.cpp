#include "package/objectclass.h"

#include "bridge/objectptr.h"
#include "convert/errors.h"
#include "convert/registry.h"
#include "convert/tovariant.h"
#include "package/descriptors.h"
#include "package/jsvalue.h"
#include "package/metabuilder.h"
#include "package/pythonobject.h"

#include <QHash>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace vela {

namespace {

// Every class defined, by its Python type. Classes are never freed: each description keeps its
// Python class, and Qt keeps the meta-objects for good.
QHash<PyTypeObject *, ObjectClass *> &classes()
{
    static auto *all = new QHash<PyTypeObject *, ObjectClass *>;
    return *all;
}

MemberType valueType(int typeId)
{
    MemberType type;
    type.kind = MemberType::Value;
    type.typeId = typeId;
    type.typeName = QMetaType::typeName(typeId);
    return type;
}

MemberType anyType()
{
    MemberType type;
    type.kind = MemberType::Any;
    type.typeId = QMetaType::QVariant;
    type.typeName = "QVariant";
    return type;
}

QByteArray signature(const QByteArray &name, const std::vector<MemberType> &parameters)
{
    QByteArray text = name + '(';
    for (size_t i = 0; i < parameters.size(); ++i)
        text += (i ? "," : "") + parameters[i].typeName;
    return text + ')';
}

// Qt and QML find types and classes by name: each class gets its own, its Python name when free.
QByteArray uniqueClassName(const std::string &pythonName)
{
    static auto *taken = new std::set<QByteArray>;
    QByteArray name = QByteArray::fromStdString(pythonName);
    for (int n = 2; taken->count(name) || QMetaType::type(name + '*') != QMetaType::UnknownType; ++n)
        name = QByteArray::fromStdString(pythonName) + '_' + QByteArray::number(n);
    taken->insert(name);
    return name;
}

// The converted default of a property.
void setInitial(PropertySpec &property, py::handle initial)
{
    switch (property.type.kind) {
    case MemberType::Value:
        property.initial = initial ? toVariant(property.type.typeId, initial) : QVariant(property.type.typeId, nullptr);
        break;
    case MemberType::Any:
        property.initialPython = initial ? py::reinterpret_borrow<py::object>(initial) : py::none();
        property.initial = jsVariant(property.initialPython);
        break;
    case MemberType::Object:
        if (initial && !initial.is_none())
            throw py::type_error("the default of an object property is None");
        property.initialPython = py::none();
        property.initial = QVariant(property.type.typeId, nullptr);
        break;
    case MemberType::None:
        break;
    }
}

ObjectClass *defineClass(py::handle cls)
{
    if (!PyType_Check(cls.ptr()))
        throw py::type_error("define_class: expected a class");
    auto *type = reinterpret_cast<PyTypeObject *>(cls.ptr());
    const std::string pythonName = py::str(cls.attr("__name__"));
    const ObjectClass *base = nullptr;
    for (py::handle ancestor : py::tuple(cls.attr("__mro__"))) {
        if (!ancestor.is(cls) && (base = classOf(ancestor)))
            break;
    }
    for (py::handle direct : py::tuple(cls.attr("__bases__")))
        if (const ObjectClass *other = classOf(direct); other && !base->derivesFrom(*other))
            throw py::type_error(pythonName + ": a class derives from one line of vela.Object classes only");

    auto objectClass = std::make_unique<ObjectClass>();
    ObjectClass &self = *objectClass;
    self.className = uniqueClassName(pythonName);
    self.base = base;
    if (base) {
        self.properties = base->properties;
        self.methods = base->methods;
    }
    MetaDescription description{self.className, base ? base->meta : &QObject::staticMetaObject, {}, {}, {}};

    // The class body in order: its signals, then a notify signal per property, then its slots.
    std::vector<std::pair<py::str, PropertyDeclaration *>> properties;
    std::vector<std::pair<py::str, SignalDeclaration *>> signalDeclarations;
    std::vector<std::pair<py::str, py::object>> slotFunctions;
    const py::object body = cls.attr("__dict__");
    for (py::handle item : body.attr("items")()) {
        const py::str name = item[py::int_(0)];
        const py::object value = item[py::int_(1)];
        if (py::isinstance<PropertyDeclaration>(value))
            properties.emplace_back(name, &value.cast<PropertyDeclaration &>());
        else if (py::isinstance<SignalDeclaration>(value))
            signalDeclarations.emplace_back(name, &value.cast<SignalDeclaration &>());
        else if (py::hasattr(value, "_vela_slot"))
            slotFunctions.emplace_back(name, value);
    }
    auto where = [&](const py::str &name) { return pythonName + "." + std::string(name); };
    auto bindOnce = [&](auto *declaration, const py::str &name) {
        if (declaration->owner)
            throw py::type_error(where(name) + ": this declaration already belongs to another class");
    };

    const int methodBase = int(self.methods.size());
    std::set<QByteArray> ownNames;
    auto addMethod = [&](MethodSpec method) {
        if (!ownNames.insert(method.name).second)
            throw py::type_error(pythonName + ": more than one signal or slot is named " + method.name.toStdString());
        self.methods.push_back(std::move(method));
    };
    for (auto &[name, declaration] : signalDeclarations) {
        bindOnce(declaration, name);
        MethodSpec method;
        method.name = QByteArray::fromStdString(name);
        method.isSignal = true;
        withNote([&] {
            for (py::handle spec : declaration->types)
                method.parameters.push_back(resolveType(spec));
        }, [&] { return "in the signal " + where(name); });
        QList<QByteArray> names;
        if (!declaration->arguments.is_none()) {
            for (py::handle argument : declaration->arguments)
                names.append(QByteArray::fromStdString(py::str(argument)));
            if (names.size() != int(method.parameters.size()))
                throw py::type_error(where(name) + ": give one argument name per type");
        }
        description.signalList.push_back({signature(method.name, method.parameters), names});
        addMethod(std::move(method));
    }
    for (auto &[name, declaration] : properties) {
        bindOnce(declaration, name);
        MethodSpec notify;
        notify.name = QByteArray::fromStdString(name) + "Changed";
        notify.isSignal = true;
        description.signalList.push_back({notify.name + "()", {}});
        addMethod(std::move(notify));
    }
    for (auto &[name, function] : slotFunctions) {
        const py::tuple declared = function.attr("_vela_slot");
        MethodSpec method;
        method.name = QByteArray::fromStdString(name);
        method.pythonName = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(method.name.constData()));
        method.isSignal = false;
        withNote([&] {
            for (py::handle spec : py::tuple(declared[0]))
                method.parameters.push_back(resolveType(spec));
            if (!declared[1].is_none())
                method.result = resolveType(declared[1]);
        }, [&] { return "in the slot " + where(name); });
        description.slotList.push_back({signature(method.name, method.parameters), method.result.typeName});
        addMethod(std::move(method));
    }
    int notifySignal = int(signalDeclarations.size());
    for (auto &[name, declaration] : properties) {
        PropertySpec property;
        property.name = QByteArray::fromStdString(name);
        property.readonly = declaration->readonly;
        property.notifyMethod = methodBase + notifySignal;
        withNote([&] {
            property.type = resolveType(declaration->type);
            setInitial(property, declaration->initial);
        }, [&] { return "in the property " + where(name); });
        description.properties.push_back({property.name, property.type.typeName, notifySignal++, !property.readonly});
        self.properties.push_back(std::move(property));
    }

    self.meta = buildMetaObject(description);
    for (int i = methodBase; i < int(self.methods.size()); ++i) {
        MethodSpec &method = self.methods[size_t(i)];
        method.level = self.meta;
        method.absoluteIndex = self.meta->methodOffset() + (i - methodBase);
        if (method.isSignal)
            method.localSignal = i - methodBase;
    }
    self.pointerTypeId = registerTypeOfSize<QObject *>(
        self.className + '*', self.meta, QMetaType::MovableType | QMetaType::PointerToQObject);
    self.pythonClass = py::reinterpret_borrow<py::object>(cls);

    const int propertyBase = int(self.properties.size() - properties.size());
    for (size_t i = 0; i < properties.size(); ++i) {
        properties[i].second->owner = &self;
        properties[i].second->index = propertyBase + int(i);
    }
    for (size_t i = 0; i < signalDeclarations.size(); ++i) {
        signalDeclarations[i].second->owner = &self;
        signalDeclarations[i].second->index = methodBase + int(i);
    }
    if (!base) // the root class: objects of every class come back to Python as their own wrappers
        recordWrappedClass(*self.meta, typeid(PythonObject));
    classes().insert(type, objectClass.get());
    return objectClass.release();
}

} // namespace

bool ObjectClass::derivesFrom(const ObjectClass &other) const
{
    for (const ObjectClass *c = this; c; c = c->base)
        if (c == &other)
            return true;
    return false;
}

ObjectClass *classOf(py::handle type)
{
    return PyType_Check(type.ptr()) ? classes().value(reinterpret_cast<PyTypeObject *>(type.ptr())) : nullptr;
}

MemberType resolveType(py::handle spec)
{
    PyObject *s = spec.ptr();
    if (s == reinterpret_cast<PyObject *>(&PyBool_Type))
        return valueType(QMetaType::Bool);
    if (s == reinterpret_cast<PyObject *>(&PyLong_Type))
        return valueType(QMetaType::Int);
    if (s == reinterpret_cast<PyObject *>(&PyFloat_Type))
        return valueType(QMetaType::Double);
    if (s == reinterpret_cast<PyObject *>(&PyUnicode_Type))
        return valueType(QMetaType::QString);
    if (s == reinterpret_cast<PyObject *>(&PyBaseObject_Type))
        return anyType();
    if (PyUnicode_Check(s)) {
        const std::string name = spec.cast<std::string>();
        const int typeId = QMetaType::type(name.c_str());
        if (typeId == QMetaType::QVariant)
            return anyType();
        if (typeId > 0 && !typeids::isObjectPointer(typeId) && isConvertible(typeId, spec))
            return valueType(typeId);
        throw py::type_error("'" + name + "' is not a Qt value type that vela converts");
    }
    if (const ObjectClass *objectClass = classOf(spec)) {
        MemberType type;
        type.kind = MemberType::Object;
        type.typeId = objectClass->pointerTypeId;
        type.typeName = objectClass->className + '*';
        type.objectClass = py::reinterpret_borrow<py::object>(spec);
        return type;
    }
    throw py::type_error("unsupported type " + std::string(py::str(spec))
                         + ": use int, float, bool, str, object, a Qt value type name or a vela.Object subclass");
}

void registerObjectClasses(py::module_ &module)
{
    module.def("define_class", [](py::handle cls) { defineClass(cls); });
}

} // namespace vela
