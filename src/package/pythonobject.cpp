#include "package/pythonobject.h"

#include "bridge/casters.h"
#include "bridge/method.h"
#include "bridge/javascript.h"
#include "bridge/wrappers.h"
#include "convert/errors.h"
#include "convert/internals.h"
#include "convert/jsvalues.h"
#include "convert/registry.h"
#include "convert/topython.h"
#include "convert/tovariant.h"
#include "crossing/crossing.h"
#include "process/process.h"
#include "package/accessors.h"
#include "package/enums.h"
#include "package/memberconversion.h"

#include <QJSEngine>
#include <QScopeGuard>
#include <QThread>
#include <QVarLengthArray>

#include <cstring>
#include <string>
#include <utility>

namespace vela {

namespace {

// Far below the depth at which the C stack of nested QML writes runs out.
constexpr int maxNestedQmlWrites = 100;

// How many writes from QML to properties of Python objects are announcing their change on this
// thread: a change handler that writes the property back nests another.
thread_local int nestedQmlWrites = 0;

} // namespace

// Called from JavaScript, the program goes on; otherwise (from C++, or from Python through Qt) the
// error reaches the Python caller's error scope too.
void reportSlotError(const QObject &object)
{
    QJSEngine *engine = qjsEngine(&object);
    py::error_already_set error = currentAsPythonError();
    if (!engine || !runsJavaScript(*engine) || error.matches(PyExc_SystemExit)
        || error.matches(PyExc_KeyboardInterrupt)) {
        error.restore();
        try {
            throw py::error_already_set();
        } catch (...) {
            reportCallbackError();
        }
        return;
    }
    const QString name = QString::fromStdString(typeName(error.value()));
    const QString message = QString::fromStdString(py::str(error.value()));
    printWithTraceback(error);
    throwJavaScriptError(*engine, name, message);
}

namespace {

// Assignments keep Python's meaning (members of the class, then the instance's own attributes),
// except for the Qt properties the class does not define itself, such as objectName, which belong
// to the object's thread; the instance's own attributes are for any thread, as on any Python object.
void setAttribute(py::handle self, py::str name, py::handle value)
{
    if (!internals::typeAttribute(Py_TYPE(self.ptr()), name.ptr())) {
        const std::string utf8 = name;
        if (utf8.find('\0') == std::string::npos && PythonObject::of(self)->metaObject()->indexOfProperty(utf8.c_str()) >= 0) {
            py::type::of<QObject>().attr("__setattr__")(self, name, value);
            return;
        }
    }
    if (PyObject_GenericSetAttr(self.ptr(), name.ptr(), value.ptr()) < 0)
        throw py::error_already_set();
}

// Qt's argument array for an emission of signal: no result, then the address of each value,
// which holds its parameter's type as convertedArguments stores it.
QVarLengthArray<void *, 11> argumentArray(const MethodSpec &signal, std::vector<QVariant> &values)
{
    QVarLengthArray<void *, 11> argv{nullptr};
    for (size_t i = 0; i < values.size(); ++i)
        argv.push_back(qtValueAddress(values[i], signal.parameters[i].typeId));
    return argv;
}

} // namespace

PythonObject::PythonObject(const ObjectClass &objectClass)
    : class_(objectClass), keepsObjects_(objectClass.properties.size()), pythonValues_(objectClass.properties.size()),
      objects_(objectClass.properties.size()), lists_(objectClass.properties.size()),
      notifyPending_(objectClass.properties.size())
{
    values_.reserve(class_.properties.size());
    for (const PropertySpec &property : class_.properties)
        values_.push_back(property.initial);
    withInterpreter([this] {
        bool holdsValues = false;
        for (size_t i = 0; i < class_.properties.size(); ++i) {
            const PropertySpec &property = class_.properties[i];
            if (property.type.kind == MemberType::Any || property.type.kind == MemberType::Object)
                held_.push_back(std::make_unique<HeldReference>(this, pythonValues_[i]));
            if (property.type.kind == MemberType::Any) {
                py::object initial = property.initialFor();
                storeAny(i, jsVariantToKeep(initial), initial);
                holdsValues = true;
            } else if (property.type.kind == MemberType::Object) {
                pythonValues_[i] = Carried(property.initialFor());
            } else if (property.type.kind == MemberType::List) {
                lists_[i] = std::make_unique<ItemList>(*this, property);
            }
        }
        if (holdsValues)
            held_.push_back(std::make_unique<HeldReference>(this, [this](visitproc visit, void *arg) {
                for (size_t i = 0; i < class_.properties.size(); ++i)
                    if (class_.properties[i].type.kind == MemberType::Any)
                        if (const int result = visitKept(values_[i], visit, arg))
                            return result;
                return 0;
            }));
    });
}

PythonObject::~PythonObject()
{
    withInterpreter([this] {
        internals::forEachInstance(this, [](PyObject *instance) {
            if (auto *holder = internals::holderOf<ObjectPtrBase>(instance))
                holder->markDestroying();
        });
    });
}

PythonObject *PythonObject::of(py::handle wrapper)
{
    const auto deleted = [&](const char *when) {
        return std::runtime_error(std::string(py::str(py::type::handle_of(wrapper).attr("__name__")))
                                  + ": the Qt object has been deleted" + when);
    };
    // As the program ends, objects are deleted without the interpreter lock (app/shutdown.cpp),
    // while daemon threads may still run: from then on no object is reached.
    if (!interpreterAlive())
        throw deleted(", as the program ends");
    const auto *holder = internals::holderOf<ObjectPtrBase>(wrapper.ptr());
    QObject *object = holder ? holder->object() : nullptr;
    if (object && object->thread() == QThread::currentThread())
        return dynamic_cast<PythonObject *>(object);
    if (!object || !py::isinstance<PythonObject>(wrapper))
        return dynamic_cast<PythonObject *>(liveObject(wrapper));
    // Its own thread may be destroying it meanwhile. The interpreter lock the caller holds keeps it
    // in memory, as Qt's destruction of an object with a wrapper takes the lock to forget the
    // wrapper (objectptr.cpp), and keeps it whole, as the destructor takes the lock first to mark
    // its wrappers destroying.
    if (holder->destroying())
        throw deleted("");
    return static_cast<PythonObject *>(object);
}

bool PythonObject::onOwnThread() const
{
    return thread() == QThread::currentThread();
}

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
        return id - properties;
    default:
        // Qt 5 also asks about a property's attributes, which stay as declared.
        return qt::queriesPropertyAttribute(call) ? id - properties : id;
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
    const size_t i = size_t(index);
    switch (property.type.kind) {
    case MemberType::Value: {
        QVariant value;
        {
            const std::lock_guard<std::mutex> shared(sharedValues_);
            value = values_[i];
        }
        return toPython(property.type.typeId, value);
    }
    case MemberType::Object: {
        bool lives;
        {
            const std::lock_guard<std::mutex> shared(sharedValues_);
            lives = objects_[i];
        }
        return lives ? pythonValues_[i].get() : py::none();
    }
    case MemberType::Any:
        // The value as it was written, unless an object in it was deleted since.
        if (keepsObjects_[i] && lostKeptObject(values_[i]))
            return toPython(values_[i].userType(), values_[i]);
        return pythonValues_[i].get();
    default:
        return pythonValues_[i].get();
    }
}

void PythonObject::writeProperty(py::handle self, int index, py::handle value)
{
    const PropertySpec &property = of(self)->class_.properties[size_t(index)];
    bool ownThread = true;
    Replaced replaced; // let go of last, once the object is no longer used
    withNote([&] {
        // Converting, and comparing with the stored value, may run Python code, which lets the
        // interpreter lock go, and the object's thread destroy the object: it is asked for after.
        QVariant converted = convertWrite(property, value);
        if (property.type.kind == MemberType::Any
            && samePythonValue(of(self)->pythonValues_[size_t(index)].get(), value))
            return;
        PythonObject *object = of(self);
        ownThread = object->onOwnThread();
        if (!object->store(index, std::move(converted), value, replaced))
            return;
        if (!ownThread)
            return object->notifyLater(index);
        CallbackErrors errors;
        object->notify(property);
        errors.rethrow();
    }, [&] { return writeNote(self, index, value); });
    if (!ownThread)
        handOverToDrains();
}

std::string PythonObject::describe(py::handle self)
{
    try {
        return describeObject(*of(self));
    } catch (const std::runtime_error &) {
        return classOf(py::type::handle_of(self))->className.toStdString() + " (deleted)";
    }
}

std::string PythonObject::writeNote(py::handle self, int index, py::handle value)
{
    const ObjectClass &objectClass = *classOf(py::type::handle_of(self));
    const PropertySpec &property = objectClass.properties[size_t(index)];
    return "while writing property '" + property.name.toStdString() + "' (" + property.type.typeName.toStdString()
        + ") of " + describe(self) + ": got " + typeName(value);
}

QVariant PythonObject::convertWrite(const PropertySpec &property, py::handle value)
{
    switch (property.type.kind) {
    case MemberType::Value:
        return toVariant(property.type.typeId, value);
    case MemberType::Any:
        return jsVariantToKeep(value);
    case MemberType::Object:
        if (!value.is_none() && !py::isinstance(value, property.type.objectClass))
            throw py::type_error("expected " + std::string(py::str(property.type.objectClass.attr("__name__"))) + " or None");
        return {};
    case MemberType::List:
    case MemberType::None:
        break;
    }
    return {};
}

bool PythonObject::store(int index, QVariant converted, py::handle value, Replaced &replaced)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    const size_t i = size_t(index);
    switch (property.type.kind) {
    case MemberType::Value: {
        const std::lock_guard<std::mutex> shared(sharedValues_);
        if (converted == values_[i])
            return false;
        values_[i] = std::move(converted);
        return true;
    }
    case MemberType::Any:
        replaced = storeAny(i, std::move(converted), py::reinterpret_borrow<py::object>(value));
        return true;
    case MemberType::Object: {
        QObject *object = value.is_none() ? nullptr : of(value);
        const std::lock_guard<std::mutex> shared(sharedValues_);
        if (object == objects_[i] && value.is(pythonValues_[i].ref()))
            return false;
        objects_[i] = object;
        values_[i] = qt::variantOf(property.type.typeId, &object);
        replaced.python = std::exchange(pythonValues_[i], Carried(py::reinterpret_borrow<py::object>(value)));
        return true;
    }
    case MemberType::List:
    case MemberType::None:
        break;
    }
    return false;
}

void PythonObject::notifyLater(int index)
{
    {
        const std::lock_guard<std::mutex> shared(sharedValues_);
        if (std::exchange(notifyPending_[size_t(index)], 1))
            return;
    }
    crossTo(this, [this, index] {
        {
            const std::lock_guard<std::mutex> shared(sharedValues_);
            notifyPending_[size_t(index)] = 0;
        }
        notify(class_.properties[size_t(index)]);
    });
}

void PythonObject::emitFromPython(py::handle self, const MethodSpec &signal, const py::args &args, const py::kwargs &kwargs)
{
    const QMetaMethod method = signal.level->method(signal.absoluteIndex);
    const auto describeSelf = [&] { return describe(self); };
    std::vector<QVariant> values = convertedArguments(method, args, kwargs, describeSelf);
    // Asked for after the conversions, which may have run Python code, which lets the interpreter
    // lock go.
    PythonObject *object = of(self);
    if (object->onOwnThread()) {
        // Activated as moc's code emits, without the meta-call of an invocation. Errors of the
        // Python code that receivers run reach the caller unchanged.
        CallbackErrors errors;
        object->emitSignal(signal, argumentArray(signal, values).data());
        errors.rethrow();
        return;
    }
    // QML and Python receive the value at the emission: a Python value given for an object
    // parameter takes its JavaScript form here, as it does on the object's thread as it is emitted,
    // with its Qt objects kept (and followed) until then.
    const auto isAny = [&](size_t i) { return signal.parameters[i].kind == MemberType::Any; };
    withNote([&] {
        for (size_t i = 0; i < values.size(); ++i)
            if (isAny(i) && values[i].userType() == typeids::objectHolder())
                values[i] = jsVariantToKeep(values[i].value<ObjectHolder>().carried().ref());
    }, [&] { return "while emitting " + method.methodSignature().toStdString() + " of " + describe(self); });
    // The conversions may have run Python code again.
    object = of(self);
    crossTo(object, [object, &signal, isAny, values = std::move(values)]() mutable {
        // The kept values keep their objects through the emission, for which the values take the
        // form Qt reads; receivers get the pointers.
        std::vector<QVariant> kept(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            if (isAny(i))
                kept[i] = std::exchange(values[i], keptForQt(values[i]));
        object->emitSignal(signal, argumentArray(signal, values).data());
    });
    handOverToDrains();
}

PythonObject::Replaced PythonObject::storeAny(size_t index, QVariant stored, py::object value)
{
    Replaced replaced{std::exchange(values_[index], std::move(stored)),
                      std::exchange(pythonValues_[index], Carried(std::move(value)))};
    keepsObjects_[index] = keepsObjects(values_[index]);
    return replaced;
}

void PythonObject::readForQt(int index, void *target)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    if (property.getter) {
        readGetterForQt(index, target);
        return;
    }
    const size_t i = size_t(index);
    switch (property.type.kind) {
    case MemberType::Value: {
        const std::lock_guard<std::mutex> shared(sharedValues_);
        qt::reconstruct(property.type.typeId, target, values_[i].constData());
        break;
    }
    case MemberType::Any:
        withInterpreter([&] {
            // Most values hold no Qt object: they are read as they are stored.
            *static_cast<QVariant *>(target) = keepsObjects_[i] ? keptForQt(values_[i]) : values_[i];
        });
        break;
    case MemberType::Object: {
        const std::lock_guard<std::mutex> shared(sharedValues_);
        *static_cast<QObject **>(target) = objects_[i].data();
        break;
    }
    case MemberType::List:
        *static_cast<QQmlListProperty<QObject> *>(target) = lists_[i]->forQml();
        break;
    case MemberType::None:
        break;
    }
}

void PythonObject::writeFromQt(int index, const void *source)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    const size_t i = size_t(index);
    // Each write that a change handler makes nests on the C stack: past the bound it is refused
    // with an error the handler's JavaScript gets, and the program goes on.
    if (nestedQmlWrites == maxNestedQmlWrites) {
        if (QJSEngine *engine = qjsEngine(this))
            engine->throwError(QString::fromUtf8(class_.className + '.' + property.name)
                               + QStringLiteral(": change handlers wrote the property back more than %1 levels deep")
                                     .arg(maxNestedQmlWrites));
        return;
    }
    if (property.getter) {
        if (notifyDueAfterSetterFromQt(index, source))
            announceQmlWrite(property);
        return;
    }
    switch (property.type.kind) {
    case MemberType::Value: {
        const EnumType *enumeration = property.type.enumeration;
        if (const int n = enumeration ? *static_cast<const int *>(source) : 0; enumeration && !enumeration->has(n)) {
            refuseQmlWrite(property, enumeration->outside(n));
            return;
        }
        QVariant value = qt::variantOf(property.type.typeId, source);
        const std::lock_guard<std::mutex> shared(sharedValues_);
        if (value == values_[i])
            return;
        values_[i] = std::move(value);
        break;
    }
    case MemberType::Object: {
        QObject *object = *static_cast<QObject *const *>(source);
        Replaced replaced;
        bool changed = false;
        // The three stores at once, as a worker makes them, so that Python and QML read one object.
        callFromQt([&] {
            Carried python(objectToPython(object));
            const std::lock_guard<std::mutex> shared(sharedValues_);
            if (object == objects_[i])
                return;
            objects_[i] = object;
            values_[i] = qt::variantOf(property.type.typeId, &object);
            replaced.python = std::exchange(pythonValues_[i], std::move(python));
            changed = true;
        });
        if (!changed)
            return;
        break;
    }
    case MemberType::Any: {
        const QVariant &written = *static_cast<const QVariant *>(source);
        bool changed = false;
        callFromQt([&] {
            py::object value = toPython(written.userType(), written);
            if (samePythonValue(pythonValues_[i].get(), value))
                return;
            storeAny(i, jsVariantToKeep(value), value);
            changed = true;
        });
        if (!changed)
            return;
        break;
    }
    case MemberType::List:
    case MemberType::None:
        return;
    }
    announceQmlWrite(property);
}

// Errors of the getter and of the setter called from QML go where errors of slots go.
void PythonObject::readGetterForQt(int index, void *target)
{
    const PropertySpec &property = class_.properties[size_t(index)];
    withInterpreter([&] {
        try {
            CallbackScope scope;
            const py::object answer = property.getter(pythonSelf());
            withNote([&] { toQt(property.type, answer, target); }, [&] { return getterNote(*this, property, answer); });
        } catch (...) {
            reportSlotError(*this);
        }
    });
}

bool PythonObject::notifyDueAfterSetterFromQt(int index, const void *source)
{
    bool changed = false;
    withInterpreter([&] {
        try {
            CallbackScope scope;
            const py::object value = fromQt(class_.properties[size_t(index)].type, const_cast<void *>(source));
            changed = notifyDueAfterQmlWrite(*this, index, pythonSelf(), value);
        } catch (...) {
            reportSlotError(*this);
        }
    });
    return changed;
}

void PythonObject::refuseQmlWrite(const PropertySpec &property, const std::string &why)
{
    withInterpreter([&] {
        try {
            throw py::value_error(class_.className.toStdString() + "." + property.name.toStdString() + ": " + why);
        } catch (...) {
            reportSlotError(*this);
        }
    });
}

void PythonObject::announceQmlWrite(const PropertySpec &property)
{
    ++nestedQmlWrites;
    const auto announced = qScopeGuard([] { --nestedQmlWrites; });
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
    const int count = int(method.parameters.size());
    QVarLengthArray<void *, 11> arguments(argv, argv + 1 + count);
    QVarLengthArray<QVariant, 10> converted(count);
    for (int i = 0; i < count; ++i) {
        const auto *value = static_cast<const QVariant *>(argv[i + 1]);
        if (method.parameters[size_t(i)].kind != MemberType::Any || value->userType() != typeids::objectHolder())
            continue;
        callFromQt([&] {
            converted[i] = jsVariant(value->value<ObjectHolder>().carried().ref());
            arguments[i + 1] = &converted[i];
        });
    }
    QMetaObject::activate(this, method.level, method.localSignal, arguments.data());
}

void PythonObject::callSlot(const MethodSpec &method, void **argv)
{
    // Not callFromQt, which reports every error: the RecursionError of a call past the depth limit
    // reaches QML as any other error of a slot does.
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
            reportSlotError(*this);
        }
    });
}

void createForQml(const ObjectClass &objectClass, void *memory)
{
    auto *object = new (memory) PythonObject(objectClass);
    callFromQt([&] {
        // The instance is made before its __init__ runs, as calling the class would, so that QML's
        // object goes to this instance's base __init__ and not to one of another instance that
        // the __init__ makes first.
        auto *type = reinterpret_cast<PyTypeObject *>(objectClass.pythonClass.ptr());
        const py::tuple noArguments;
        py::object self = py::reinterpret_steal<py::object>(type->tp_new(type, noArguments.ptr(), nullptr));
        if (!self)
            throw py::error_already_set();
        Adoption &adoption = process().qmlAdoption;
        adoption = {self.ptr(), object};
        const auto offered = qScopeGuard([&] { adoption = {}; });
        if (type->tp_init(self.ptr(), noArguments.ptr(), nullptr) < 0)
            throw py::error_already_set();
        if (adoption.object)
            throw py::type_error(objectClass.className.toStdString() + " made in QML: its __init__ did not call vela.Object.__init__");
        object->keepPythonSelf(std::move(self));
    });
}

void registerPythonObject(py::module_ &module)
{
    py::class_<PythonObject, ObjectPtr<PythonObject>, QObject>(module, "ObjectBase")
        // Called by vela.Object.__init__ with the instance, which pybind11 passes on as self too.
        .def(py::init([](py::handle self) {
            const py::handle cls = py::type::handle_of(self);
            const ObjectClass *objectClass = classOf(cls);
            if (!objectClass)
                throw py::type_error("vela.Object: " + std::string(py::str(cls)) + " is not a vela.Object class");
            Adoption &adoption = process().qmlAdoption;
            if (adoption.instance == self.ptr())
                return ObjectPtr<PythonObject>(std::exchange(adoption, {}).object);
            return ObjectPtr<PythonObject>::owning(new PythonObject(*objectClass));
        }))
        .def("__setattr__", setAttribute)
        .def("__delattr__", [](py::handle self, py::str name) {
            if (PyObject_GenericSetAttr(self.ptr(), name.ptr(), nullptr) < 0)
                throw py::error_already_set();
        });
}

} // namespace vela
