#include "package/objectclass.h"

#include "bridge/casters.h"
#include "bridge/method.h"
#include "bridge/signal.h"
#include "bridge/wrappers.h"
#include "convert/errors.h"
#include "convert/internals.h"
#include "convert/topython.h"
#include "convert/readers.h"
#include "convert/tovariant.h"
#include "convert/jsvalues.h"
#include "package/metabuilder.h"

#include <QHash>
#include <QVarLengthArray>
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlprivate.h>

#include <array>
#include <climits>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

namespace vela {

namespace {

// A member as the class body declares it; define_class binds it to its class.
struct PropertyDeclaration {
    py::object type;
    py::object initial; // null when the declaration gives none
    bool readonly = false;
    const ObjectClass *owner = nullptr;
    int index = -1;
};

struct SignalDeclaration {
    py::tuple types;
    py::object arguments;
    const ObjectClass *owner = nullptr;
    int index = -1;
};

// Every class defined, by its Python type. Classes are never freed: each description keeps its
// Python class, and Qt keeps the meta-objects for good.
QHash<PyTypeObject *, ObjectClass *> &classes()
{
    static auto *all = new QHash<PyTypeObject *, ObjectClass *>;
    return *all;
}

ObjectClass *classOf(py::handle type)
{
    return PyType_Check(type.ptr()) ? classes().value(reinterpret_cast<PyTypeObject *>(type.ptr())) : nullptr;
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

// The member type a declaration names: int, float, bool, str, object, a Qt value type by name or a
// vela.Object subclass.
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

template <class T>
int registerTypeOfSize(const QByteArray &name, const QMetaObject *meta, QMetaType::TypeFlags flags)
{
    return QMetaType::registerNormalizedType(
        name, [](void *where) { static_cast<T *>(where)->~T(); },
        [](void *where, const void *copy) -> void * { return copy ? new (where) T(*static_cast<const T *>(copy)) : new (where) T(); },
        int(sizeof(T)), flags, meta);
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

// The object of a vela.Object instance that declares the member, or TypeError.
PythonObject &memberObject(py::handle instance, const ObjectClass &owner)
{
    QObject *object = isWrapper(instance) ? liveObject(instance) : nullptr;
    auto *pythonObject = dynamic_cast<PythonObject *>(object);
    if (!pythonObject || !pythonObject->objectClass().derivesFrom(owner))
        throw py::type_error("a member of " + owner.className.toStdString() + " used on " + typeName(instance));
    return *pythonObject;
}

// The object QML's creation hands to the class's __init__, while it runs.
PythonObject *adopting = nullptr;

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

// Assignments keep Python's meaning (members of the class, then the instance's own attributes),
// except for the Qt properties the class does not define itself, such as objectName.
void setAttribute(py::handle self, py::str name, py::handle value)
{
    if (!internals::typeAttribute(Py_TYPE(self.ptr()), name.ptr())) {
        const std::string utf8 = name;
        if (utf8.find('\0') == std::string::npos && liveObject(self)->metaObject()->indexOfProperty(utf8.c_str()) >= 0) {
            py::type::of<QObject>().attr("__setattr__")(self, name, value);
            return;
        }
    }
    if (PyObject_GenericSetAttr(self.ptr(), name.ptr(), value.ptr()) < 0)
        throw py::error_already_set();
}

// Types made from QML: Qt calls a plain function with the memory to construct the object in, so
// each registered class gets one of a fixed set of functions.
constexpr size_t maxRegisteredClasses = 256;
std::vector<const ObjectClass *> &registeredClasses()
{
    static auto *all = new std::vector<const ObjectClass *>;
    return *all;
}

void createInstance(const ObjectClass &objectClass, void *memory)
{
    auto *object = new (memory) PythonObject(objectClass);
    withInterpreter([&] {
        try {
            CallbackScope scope;
            adopting = object;
            py::object self = objectClass.pythonClass();
            const bool adopted = adopting == nullptr;
            adopting = nullptr;
            if (!adopted)
                throw std::runtime_error(objectClass.className.toStdString() + " made in QML: its __init__ did not call vela.Object.__init__");
            object->keepPythonSelf(std::move(self));
        } catch (...) {
            adopting = nullptr;
            reportCallbackError();
        }
    });
}

template <size_t N>
void createRegistered(void *memory)
{
    createInstance(*registeredClasses()[N], memory);
}

template <size_t... N>
constexpr std::array<void (*)(void *), sizeof...(N)> creators(std::index_sequence<N...>)
{
    return {&createRegistered<N>...};
}

// Strings Qt is handed as const char *, kept for the life of the process.
const char *keep(const std::string &text)
{
    static auto *kept = new std::deque<QByteArray>;
    kept->push_back(QByteArray::fromStdString(text));
    return kept->back().constData();
}

void checkRegistration(const std::string &uri, int major, int minor, const std::string &name, const char *function)
{
    if (uri.empty() || major < 0 || minor < 0)
        throw py::value_error(std::string(function) + ": give a module URI and a version such as \"Demo\", 1, 0");
    if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z'))
        throw py::value_error(std::string(function) + ": QML type names start with an upper-case letter, not '" + name + "'");
}

int registerType(py::handle cls, const std::string &uri, int major, int minor, py::object name)
{
    auto *objectClass = classOf(cls);
    if (!objectClass)
        throw py::type_error("vela.register_type: " + std::string(py::str(cls)) + " is not a vela.Object subclass");
    const std::string element = name.is_none() ? std::string(py::str(cls.attr("__name__"))) : std::string(py::str(name));
    checkRegistration(uri, major, minor, element, "vela.register_type");
    static constexpr auto all = creators(std::make_index_sequence<maxRegisteredClasses>());
    auto &registered = registeredClasses();
    auto found = std::find(registered.begin(), registered.end(), objectClass);
    if (found == registered.end()) {
        if (registered.size() == maxRegisteredClasses)
            throw std::runtime_error("vela.register_type: at most " + std::to_string(maxRegisteredClasses) + " classes can be registered");
        registered.push_back(objectClass);
        found = registered.end() - 1;
        objectClass->listTypeId = registerTypeOfSize<QQmlListProperty<QObject>>(
            "QQmlListProperty<" + objectClass->className + '>', nullptr, QMetaType::MovableType);
    }
    QQmlPrivate::RegisterType type = {
        0, objectClass->pointerTypeId, objectClass->listTypeId, int(sizeof(PythonObject)),
        all[size_t(found - registered.begin())], QString(), keep(uri), major, minor, keep(element),
        objectClass->meta, nullptr, nullptr, -1, -1, -1, nullptr, nullptr, nullptr, 0};
    const int id = QQmlPrivate::qmlregister(QQmlPrivate::TypeRegistration, &type);
    if (id < 0)
        throw std::runtime_error("vela.register_type: QML refused " + element + " in " + uri);
    return id;
}

int registerSingleton(py::handle object, const std::string &uri, int major, int minor, const std::string &name)
{
    checkRegistration(uri, major, minor, name, "vela.register_singleton");
    if (!isWrapper(object))
        throw py::type_error("vela.register_singleton: expected a vela_.QObject, got " + typeName(object));
    QObject *target = liveObject(object);
    // QML may use the instance as long as the process runs.
    static auto *kept = new std::vector<py::object>;
    kept->push_back(py::reinterpret_borrow<py::object>(object));
    const int typeId = QMetaType::type(QByteArray(target->metaObject()->className()) + '*');
    QQmlPrivate::RegisterSingletonFunctor instance;
    instance.m_object = target;
    QQmlPrivate::RegisterSingletonType api = {
        3, keep(uri), major, minor, keep(name), nullptr, nullptr, target->metaObject(),
        typeId > 0 ? typeId : int(QMetaType::QObjectStar), 0, instance};
    const int id = QQmlPrivate::qmlregister(QQmlPrivate::SingletonRegistration, &api);
    if (id < 0)
        throw std::runtime_error("vela.register_singleton: QML refused " + name + " in " + uri);
    return id;
}

} // namespace

bool ObjectClass::derivesFrom(const ObjectClass &other) const
{
    for (const ObjectClass *c = this; c; c = c->base)
        if (c == &other)
            return true;
    return false;
}

PythonObject::PythonObject(const ObjectClass &objectClass)
    : class_(objectClass), pythonValues_(objectClass.properties.size()), objects_(objectClass.properties.size())
{
    values_.reserve(class_.properties.size());
    for (const PropertySpec &property : class_.properties)
        values_.push_back(property.initial);
    withInterpreter([this] {
        for (size_t i = 0; i < class_.properties.size(); ++i) {
            const PropertySpec &property = class_.properties[i];
            if (property.type.kind == MemberType::Any || property.type.kind == MemberType::Object) {
                pythonValues_[i] = Carried(property.initialPython);
                held_.push_back(std::make_unique<HeldReference>(this, pythonValues_[i]));
            }
        }
    });
}

PythonObject::~PythonObject() = default;

const QMetaObject *PythonObject::metaObject() const
{
    // QML adds a meta-object of its own to objects that declare properties in QML.
    return d_ptr->metaObject ? d_ptr->dynamicMetaObject() : class_.meta;
}

void *PythonObject::qt_metacast(const char *className)
{
    for (const ObjectClass *c = &class_; c; c = c->base)
        if (className && !std::strcmp(className, c->className.constData()))
            return this;
    return QObject::qt_metacast(className);
}

int PythonObject::qt_metacall(QMetaObject::Call call, int id, void **argv)
{
    id = QObject::qt_metacall(call, id, argv);
    if (id < 0)
        return id;
    const int methods = int(class_.methods.size());
    const int properties = int(class_.properties.size());
    switch (call) {
    case QMetaObject::InvokeMetaMethod:
        if (id < methods)
            invoke(id, argv);
        return id - methods;
    case QMetaObject::RegisterMethodArgumentMetaType:
        if (id < methods)
            *static_cast<int *>(argv[0]) = -1;
        return id - methods;
    case QMetaObject::ReadProperty:
        if (id < properties)
            readForQt(id, argv[0]);
        return id - properties;
    case QMetaObject::WriteProperty:
        if (id < properties && !class_.properties[size_t(id)].readonly)
            writeFromQt(id, argv[0]);
        return id - properties;
    case QMetaObject::RegisterPropertyMetaType:
        if (id < properties)
            *static_cast<int *>(argv[0]) = class_.properties[size_t(id)].type.typeId;
        return id - properties;
    case QMetaObject::ResetProperty:
    case QMetaObject::QueryPropertyDesignable:
    case QMetaObject::QueryPropertyScriptable:
    case QMetaObject::QueryPropertyStored:
    case QMetaObject::QueryPropertyEditable:
    case QMetaObject::QueryPropertyUser:
        return id - properties;
    default:
        return id;
    }
}

void PythonObject::keepPythonSelf(py::object self)
{
    self_ = Carried(std::move(self));
    selfHeld_ = std::make_unique<HeldReference>(this, self_);
}

py::object PythonObject::pythonSelf()
{
    if (!self_.empty())
        return self_.get();
    py::object found;
    auto *pythonClass = reinterpret_cast<PyTypeObject *>(class_.pythonClass.ptr());
    internals::forEachInstance(this, [&](PyObject *instance) {
        if (!found && PyObject_TypeCheck(instance, pythonClass))
            found = py::reinterpret_borrow<py::object>(instance);
    });
    if (!found)
        throw std::runtime_error(class_.className.toStdString() + ": its Python object is gone");
    return found;
}

py::object PythonObject::readProperty(int index) const
{
    const PropertySpec &property = class_.properties[size_t(index)];
    switch (property.type.kind) {
    case MemberType::Value:
        return toPython(property.type.typeId, values_[size_t(index)]);
    case MemberType::Object:
        if (!objects_[size_t(index)])
            return py::none();
        return pythonValues_[size_t(index)].get();
    default:
        return pythonValues_[size_t(index)].get();
    }
}

void PythonObject::writeProperty(int index, py::handle value)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    const size_t i = size_t(index);
    withNote([&] {
        switch (property.type.kind) {
        case MemberType::Value: {
            QVariant converted = toVariant(property.type.typeId, value);
            if (converted == values_[i])
                return;
            values_[i] = std::move(converted);
            break;
        }
        case MemberType::Any: {
            const int equal = PyObject_RichCompareBool(pythonValues_[i].ref().ptr(), value.ptr(), Py_EQ);
            if (equal < 0)
                PyErr_Clear(); // values that cannot be compared count as changed
            if (equal == 1 && Py_TYPE(pythonValues_[i].ref().ptr()) == Py_TYPE(value.ptr()))
                return;
            values_[i] = jsVariant(value);
            pythonValues_[i] = Carried(py::reinterpret_borrow<py::object>(value));
            break;
        }
        case MemberType::Object: {
            QObject *object = nullptr;
            if (!value.is_none()) {
                if (!py::isinstance(value, property.type.objectClass))
                    throw py::type_error("expected " + std::string(py::str(property.type.objectClass.attr("__name__")))
                                         + " or None");
                object = liveObject(value);
            }
            if (object == objects_[i] && value.is(pythonValues_[i].ref()))
                return;
            objects_[i] = object;
            values_[i] = QVariant(property.type.typeId, &object);
            pythonValues_[i] = Carried(py::reinterpret_borrow<py::object>(value));
            break;
        }
        case MemberType::None:
            return;
        }
        CallbackErrors errors;
        notify(property);
        errors.rethrow();
    }, [&] {
        return "while writing property '" + property.name.toStdString() + "' (" + property.type.typeName.toStdString()
            + ") of " + describeObject(*this) + ": got " + typeName(value);
    });
}

void PythonObject::readForQt(int index, void *target)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    switch (property.type.kind) {
    case MemberType::Value:
        QMetaType::destruct(property.type.typeId, target);
        QMetaType::construct(property.type.typeId, target, values_[size_t(index)].constData());
        break;
    case MemberType::Any:
        *static_cast<QVariant *>(target) = values_[size_t(index)];
        break;
    case MemberType::Object:
        *static_cast<QObject **>(target) = objects_[size_t(index)].data();
        break;
    case MemberType::None:
        break;
    }
}

void PythonObject::writeFromQt(int index, const void *source)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    const size_t i = size_t(index);
    switch (property.type.kind) {
    case MemberType::Value: {
        QVariant value(property.type.typeId, source);
        if (value == values_[i])
            return;
        values_[i] = std::move(value);
        break;
    }
    case MemberType::Object: {
        QObject *object = *static_cast<QObject *const *>(source);
        if (object == objects_[i])
            return;
        bool converted = false;
        callFromQt([&] {
            pythonValues_[i] = Carried(objectToPython(object));
            converted = true;
        });
        if (!converted)
            return;
        objects_[i] = object;
        values_[i] = QVariant(property.type.typeId, &object);
        break;
    }
    case MemberType::Any: {
        const QVariant &written = *static_cast<const QVariant *>(source);
        bool changed = false;
        callFromQt([&] {
            py::object value = toPython(written.userType(), written);
            const int equal = PyObject_RichCompareBool(pythonValues_[i].ref().ptr(), value.ptr(), Py_EQ);
            if (equal < 0)
                PyErr_Clear();
            if (equal == 1 && Py_TYPE(pythonValues_[i].ref().ptr()) == Py_TYPE(value.ptr()))
                return;
            values_[i] = jsVariant(value);
            pythonValues_[i] = Carried(std::move(value));
            changed = true;
        });
        if (!changed)
            return;
        break;
    }
    case MemberType::None:
        return;
    }
    notify(property);
}

void PythonObject::notify(const PropertySpec &property)
{
    const MethodSpec &signal = class_.methods[size_t(property.notifyMethod)];
    void *argv[] = {nullptr};
    QMetaObject::activate(this, signal.level, signal.localSignal, argv);
}

void PythonObject::invoke(int index, void **argv)
{
    const MethodSpec &method = class_.methods[size_t(index)];
    if (method.isSignal)
        emitSignal(method, argv);
    else
        callSlot(method, argv);
}

void PythonObject::emitSignal(const MethodSpec &method, void **argv)
{
    // A Python value passed for an object parameter reaches QML as JavaScript values, as it does
    // from a property.
    const size_t count = method.parameters.size();
    std::vector<void *> arguments(argv, argv + 1 + count);
    std::vector<QVariant> converted(count);
    for (size_t i = 0; i < count; ++i) {
        const auto *value = static_cast<const QVariant *>(argv[i + 1]);
        if (method.parameters[i].kind != MemberType::Any || value->userType() != typeids::objectHolder())
            continue;
        callFromQt([&] {
            converted[i] = jsVariant(value->value<ObjectHolder>().carried().ref());
            arguments[i + 1] = &converted[i];
        });
    }
    QMetaObject::activate(this, method.level, method.localSignal, arguments.data());
}

namespace {

// Arguments and results of the common types cross without a QVariant, as the conversions by type
// id would convert them.
py::object fromQt(const MemberType &type, void *address)
{
    switch (type.kind) {
    case MemberType::Value:
        switch (type.typeId) {
        case QMetaType::Int:
            return py::reinterpret_steal<py::object>(PyLong_FromLong(*static_cast<const int *>(address)));
        case QMetaType::Double:
            return py::reinterpret_steal<py::object>(PyFloat_FromDouble(*static_cast<const double *>(address)));
        case QMetaType::Bool:
            return py::bool_(*static_cast<const bool *>(address));
        case QMetaType::QString:
            return pyFrom(*static_cast<const QString *>(address));
        default:
            return toPython(type.typeId, QVariant(type.typeId, address));
        }
    case MemberType::Any: {
        const auto &value = *static_cast<const QVariant *>(address);
        return toPython(value.userType(), value);
    }
    case MemberType::Object:
        return objectToPython(*static_cast<QObject **>(address));
    case MemberType::None:
        break;
    }
    return py::none();
}

bool simpleResult(const MemberType &type, py::handle value, void *target)
{
    PyObject *v = value.ptr();
    if (type.typeId == QMetaType::Int && PyLong_CheckExact(v)) {
        int overflow = 0;
        const long n = PyLong_AsLongAndOverflow(v, &overflow);
        if (overflow || n < INT_MIN || n > INT_MAX)
            return false;
        *static_cast<int *>(target) = int(n);
        return true;
    }
    if (type.typeId == QMetaType::Double && PyFloat_CheckExact(v)) {
        *static_cast<double *>(target) = PyFloat_AS_DOUBLE(v);
        return true;
    }
    if (type.typeId == QMetaType::Bool && PyBool_Check(v)) {
        *static_cast<bool *>(target) = v == Py_True;
        return true;
    }
    return false;
}

void toQt(const MemberType &type, py::handle value, void *target)
{
    switch (type.kind) {
    case MemberType::Value: {
        if (simpleResult(type, value, target))
            break;
        const QVariant converted = toVariant(type.typeId, value);
        QMetaType::destruct(type.typeId, target);
        QMetaType::construct(type.typeId, target, converted.constData());
        break;
    }
    case MemberType::Any:
        *static_cast<QVariant *>(target) = jsVariant(value);
        break;
    case MemberType::Object: {
        QObject *object = nullptr;
        if (!value.is_none()) {
            if (!py::isinstance(value, type.objectClass))
                throw py::type_error("expected " + std::string(py::str(type.objectClass.attr("__name__"))) + " or None");
            object = liveObject(value);
            // QML would otherwise take an object without a parent for its own and delete it.
            if (ownedByWrapper(object))
                QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        }
        *static_cast<QObject **>(target) = object;
        break;
    }
    case MemberType::None:
        break;
    }
}

} // namespace

void PythonObject::callSlot(const MethodSpec &method, void **argv)
{
    withInterpreter([&] {
        try {
            CallbackScope scope;
            const py::object self = pythonSelf();
            const size_t count = method.parameters.size();
            QVarLengthArray<py::object, 8> arguments{};
            arguments.resize(int(count));
            QVarLengthArray<PyObject *, 9> stack{};
            stack.resize(int(count + 1));
            stack[0] = self.ptr();
            for (size_t i = 0; i < count; ++i) {
                arguments[int(i)] = fromQt(method.parameters[i], argv[i + 1]);
                stack[int(i + 1)] = arguments[int(i)].ptr();
            }
            // Looked up on the instance at each call, as Python would: a subclass may override it.
            const py::object result = py::reinterpret_steal<py::object>(
                PyObject_VectorcallMethod(method.pythonName.ptr(), stack.data(), count + 1, nullptr));
            if (!result)
                throw py::error_already_set();
            if (method.result.kind != MemberType::None && argv[0])
                withNote([&] { toQt(method.result, result, argv[0]); }, [&] {
                    return "while converting the result of " + method.name.toStdString() + " to "
                        + method.result.typeName.toStdString() + ": got " + typeName(result);
                });
        } catch (...) {
            // Called from QML, the error becomes a JavaScript Error the calling code can catch;
            // the program goes on. Otherwise it goes where every error raised in a call from Qt goes.
            QJSEngine *engine = qjsEngine(this);
            py::error_already_set error = currentAsPythonError();
            if (!engine || error.matches(PyExc_SystemExit) || error.matches(PyExc_KeyboardInterrupt)) {
                error.restore();
                try {
                    throw py::error_already_set();
                } catch (...) {
                    reportCallbackError();
                }
                return;
            }
            std::string message = typeName(error.value());
            const std::string text = py::str(error.value());
            if (!text.empty())
                message += ": " + text;
            printWithTraceback(error);
            engine->throwError(QString::fromStdString(message));
        }
    });
}

void registerObjectClasses(py::module_ &module)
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

    py::class_<PythonObject, ObjectPtr<PythonObject>, QObject>(module, "ObjectBase")
        .def(py::init([](py::handle cls) {
            const ObjectClass *objectClass = classOf(cls);
            if (!objectClass)
                throw py::type_error("vela.Object: " + std::string(py::str(cls)) + " is not a vela.Object class");
            if (adopting && &adopting->objectClass() == objectClass)
                return ObjectPtr<PythonObject>(std::exchange(adopting, nullptr));
            return ObjectPtr<PythonObject>::owning(new PythonObject(*objectClass));
        }))
        .def("__setattr__", setAttribute)
        .def("__delattr__", [](py::handle self, py::str name) {
            if (PyObject_GenericSetAttr(self.ptr(), name.ptr(), nullptr) < 0)
                throw py::error_already_set();
        });

    module.def("define_class", [](py::handle cls) { defineClass(cls); });
    module.def("register_type", registerType, py::arg("cls"), py::arg("uri"), py::arg("major"), py::arg("minor"),
               py::arg("name") = py::none());
    module.def("register_singleton", registerSingleton, py::arg("object"), py::arg("uri"), py::arg("major"),
               py::arg("minor"), py::arg("name"));
}

} // namespace vela
