// QMetaObject and QObject: every Qt object seen from Python, with attribute access through Qt.
#include "bridge/wrappers.h"

#include "bridge/casters.h"
#include "bridge/collection.h"
#include "bridge/method.h"
#include "bridge/qmldata.h"
#include "bridge/signal.h"
#include "convert/errors.h"
#include "convert/internals.h"
#include "convert/qtvalue.h"

#include <QQmlProperty>
#include <QThread>

#include <algorithm>
#include <string_view>

namespace vela {

namespace {

py::object latin1(const char *text) { return py::reinterpret_steal<py::object>(PyUnicode_DecodeLatin1(text, Py_ssize_t(qstrlen(text)), nullptr)); }

// The signatures of the signals, or of the methods and slots, in index order.
py::list signatures(const QMetaObject &meta, bool signalList)
{
    py::list list;
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if ((method.methodType() == QMetaMethod::Signal) == signalList)
            list.append(latin1(method.methodSignature().constData()));
    }
    return list;
}

// A class's meta-object data as moc lays it out (Qt 5.15: output revisions 7 and 8; Qt 6: 9 and
// later): the header gives the number of the class's own methods and where their entries start,
// five ints each in Qt 5 and six in Qt 6, the first the index of the method's name among the
// class's strings. Names are compared there: QMetaObject::method(i) would walk the class chain for
// every index.
#if QT_VERSION_MAJOR == 5
enum MocData { OwnMethodCount = 4, MethodEntries = 5, MethodEntrySize = 5 };

std::string_view mocString(const QMetaObject &meta, uint index)
{
    const QByteArrayData &text = meta.d.stringdata[index];
    return {static_cast<const char *>(text.data()), size_t(text.size)};
}
#else
static_assert(QT_VERSION < QT_VERSION_CHECK(7, 0, 0), "the meta-object data read here is that of Qt 5 and Qt 6");
enum MocData { OwnMethodCount = 4, MethodEntries = 5, MethodEntrySize = 6 };

// Qt 6 keeps each string as its offset and length in the class's string data.
std::string_view mocString(const QMetaObject &meta, uint index)
{
    const uint *entry = meta.d.stringdata + 2 * index;
    return {reinterpret_cast<const char *>(meta.d.stringdata) + entry[0], entry[1]};
}
#endif

// Calls found(i) for the index i, among the class's own methods, of each method called name.
template <class Found>
void forEachMethodCalled(const QMetaObject &meta, std::string_view name, Found found)
{
    const uint *entry = meta.d.data + meta.d.data[MethodEntries];
    const int count = int(meta.d.data[OwnMethodCount]);
    for (int i = 0; i < count; ++i, entry += MethodEntrySize) {
        if (mocString(meta, *entry) == name)
            found(i);
    }
}

// The meta-methods called name that the object's most derived class sees, in index order: as in
// C++ and QML, a signal hides the signals of that name of the classes it derives from, and a method
// or slot hides the ones with the same parameter types.
QVector<QMetaMethod> methodsNamed(QObject *object, std::string_view name)
{
    QVector<QMetaMethod> found;
    bool signalFound = false;
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const bool hidesSignals = signalFound;
        forEachMethodCalled(*meta, name, [&](int ownIndex) {
            const QMetaMethod method = meta->method(meta->methodOffset() + ownIndex);
            if (method.methodType() == QMetaMethod::Signal) {
                signalFound = true;
                if (hidesSignals)
                    return;
            } else if (std::any_of(found.cbegin(), found.cend(), [&method](const QMetaMethod &derived) {
                           return derived.methodType() != QMetaMethod::Signal
                               && derived.methodSignature() == method.methodSignature();
                       })) {
                return;
            }
            found.append(method);
        });
    }
    std::sort(found.begin(), found.end(),
              [](const QMetaMethod &a, const QMetaMethod &b) { return a.methodIndex() < b.methodIndex(); });
    return found;
}

// A property that QML reads exactly as its meta-property does: every QML import sees it (it has
// no revision) and it holds a value of a type built into Qt other than an object, which QML reads
// in its own way (as it does lists, whose types are registered ones).
bool isPlainProperty(const QMetaProperty &property)
{
    const int type = property.userType();
    return property.revision() == 0 && type > QMetaType::UnknownType && type < QMetaType::User
        && type != QMetaType::QObjectStar;
}

// AttributeError whose message is the whole name, a zero character included.
[[noreturn]] void raiseNoAttribute(std::string_view utf8)
{
    PyErr_SetObject(PyExc_AttributeError, py::str(utf8.data(), utf8.size()).ptr());
    throw py::error_already_set();
}

// AttributeError with the name as its message and a note naming the object and the names close to
// it among its properties, children, methods and signals.
[[noreturn]] void raiseNoAttribute(const QObject &object, std::string_view utf8)
{
    const py::str name(utf8.data(), utf8.size());
    py::list names;
    const QMetaObject *meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        names.append(py::str(meta->property(i).name()));
    for (int i = 0; i < meta->methodCount(); ++i)
        names.append(py::str(meta->method(i).name().constData()));
    for (const QObject *child : object.findChildren<QObject *>())
        if (!child->objectName().isEmpty())
            names.append(pyFrom(child->objectName()));
    const py::list close = py::module_::import("difflib").attr("get_close_matches")(name, names, 3);
    std::string note = describeObject(object) + " has no property, child, method or signal of that name";
    if (!close.empty())
        note += "; close: " + py::str(", ").attr("join")(close).cast<std::string>();
    const py::object error = py::handle(PyExc_AttributeError)(name);
    error.attr("add_note")(note);
    PyErr_SetObject(PyExc_AttributeError, error.ptr());
    throw py::error_already_set();
}

// The attribute of the given UTF-8 name (zero-terminated): property, child, methods and slots,
// signal, in that order. The name is a view of Python's or Qt's string, which a QByteArray would
// copy or allocate a header for.
py::object getAttribute(QObject &self, std::string_view utf8)
{
    // Qt would read a name only up to a zero character: such a name names nothing.
    if (utf8.find('\0') != std::string_view::npos)
        raiseNoAttribute(utf8);
    QObject *object = &self;
    // Plain properties are read straight from the meta-object, which gives what QQmlProperty
    // gives without building one.
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(utf8.data());
    const QMetaProperty property = index >= 0 ? meta->property(index) : QMetaProperty();
    if (index >= 0 && isPlainProperty(property)) {
        const QVariant value = property.read(object);
        return qtValueToPython(QMetaType::QVariant, &value);
    }
    const QString name = QString::fromUtf8(utf8.data(), int(utf8.size()));
    // QML knows the properties the meta-object has, and paths through them: any other name is
    // no property for QML either.
    if (index >= 0 || utf8.find('.') != std::string_view::npos) {
        const QQmlProperty qmlProperty(object, name);
        if (qmlProperty.isProperty()) {
            const QVariant value = qmlProperty.read();
            return qtValueToPython(QMetaType::QVariant, &value);
        }
    }
    if (QObject *child = object->findChild<QObject *>(name, Qt::FindChildrenRecursively))
        return objectToPython(child);
    QVector<QMetaMethod> named = methodsNamed(object, utf8);
    const auto isSignal = [](const QMetaMethod &m) { return m.methodType() == QMetaMethod::Signal; };
    if (!std::all_of(named.cbegin(), named.cend(), isSignal)) {
        named.erase(std::remove_if(named.begin(), named.end(), isSignal), named.end());
        return internals::newInstance(Method{object, std::move(named)});
    }
    if (!named.isEmpty())
        return internals::newInstance(Signal{object, named.first()});
    raiseNoAttribute(*object, utf8);
}

// A property that Python writes straight through the meta-object, which does what QQmlProperty's
// write does without building one: a plain property that is writable, not an enum (QML converts
// names and numbers to it), not a url (QML resolves it against the object's context) nor a var (QML
// keeps a JavaScript value), and whose write removes no binding (QQmlProperty removes it).
bool isWrittenDirectly(const QObject &object, int index, const QMetaProperty &property)
{
    const int type = property.userType();
    return isPlainProperty(property) && property.isWritable() && !property.isEnumType() && type != QMetaType::QUrl
        && type != QMetaType::QVariant && !writeMayRemoveBinding(object, index);
}

// The note of an error raised while writing a property.
std::string writeNote(const QObject &object, std::string_view name, int type, py::handle value)
{
    const char *qtType = qt::typeName(type);
    return "while writing property '" + std::string(name) + "' (" + (qtType ? qtType : "unknown type") + ") of "
        + describeObject(object) + ": got " + typeName(value);
}

// Writes the value, converted to the property's type, in place through the meta-object, as QML
// writes a value of a property's own type.
void writeDirectly(QObject &object, int index, const QMetaProperty &property, std::string_view name, py::handle value)
{
    const int type = property.userType();
    QVariant storage = withNote([&] { return qtValueOf(type, value); }, [&] { return writeNote(object, name, type, value); });
    void *address = qtValueAddress(storage, type);
    int status = -1;
    int flags = 0;
    void *argv[] = {address, nullptr, &status, &flags};
    // Errors of the Python code the write runs (change handlers) reach the caller unchanged.
    CallbackErrors errors;
    QMetaObject::metacall(&object, QMetaObject::WriteProperty, index, argv);
    errors.rethrow();
}

// The value to write to the property, converted to its type.
QVariant valueToWrite(const QQmlProperty &property, QQmlProperty::PropertyTypeCategory category, py::handle value)
{
    if (category == QQmlProperty::Object)
        throw py::attribute_error("Cannot assign property of type QObject");
    if (category == QQmlProperty::List)
        throw py::attribute_error("Cannot assign property of type QQmlListProperty");
    return toVariant(property.propertyType(), value);
}

// Writes through QQmlProperty, which converts, resolves and removes bindings as QML does.
void writeThroughQml(QObject &object, std::string_view name, py::handle value)
{
    QQmlProperty property(&object, QString::fromUtf8(name.data(), int(name.size())));
    if (!property.isValid())
        raiseNoAttribute(name);
    const QQmlProperty::PropertyTypeCategory category = property.propertyTypeCategory();
    if (category == QQmlProperty::InvalidCategory)
        return; // a signal handler name
    const QVariant converted = withNote([&] { return valueToWrite(property, category, value); },
                                        [&] { return writeNote(object, name, property.propertyType(), value); });
    CallbackErrors errors;
    property.write(converted);
    errors.rethrow();
}

// Writes the property of the given UTF-8 name (zero-terminated), converting the value to its type.
void setAttribute(QObject &object, std::string_view utf8, py::handle value)
{
    if (utf8.find('\0') != std::string_view::npos) // Qt would write the property named up to it
        raiseNoAttribute(utf8);
    const QMetaObject *meta = object.metaObject();
    const int index = meta->indexOfProperty(utf8.data());
    const QMetaProperty property = index >= 0 ? meta->property(index) : QMetaProperty();
    if (index >= 0 && isWrittenDirectly(object, index, property))
        writeDirectly(object, index, property, utf8, value);
    else
        writeThroughQml(object, utf8, value);
}

// Python asks the type slots below for every attribute. Names the class defines are looked up as
// Python would; any other name goes straight to the object, without first raising and catching
// the AttributeError of the generic lookup and without the dispatch of the bound __getattr__.
PyObject *getAttributeSlot(PyObject *self, PyObject *name)
{
    if (!PyUnicode_Check(name) || internals::typeAttribute(Py_TYPE(self), name)) {
        PyObject *found = PyObject_GenericGetAttr(self, name);
        if (found || !PyErr_ExceptionMatches(PyExc_AttributeError))
            return found;
        PyErr_Clear();
    }
    try {
        Py_ssize_t size = 0;
        const char *utf8 = PyUnicode_AsUTF8AndSize(name, &size);
        if (!utf8)
            return nullptr;
        const std::string_view member(utf8, size_t(size));
        return slotResult(getAttribute(*liveObject(self, member), member), "(self: vela_.QObject, arg0: QString) -> object");
    } catch (...) {
        letThreadExitPass();
        raiseAsPythonError();
        return nullptr;
    }
}

// A property the class defines wins over the Qt property of the same name, as it does on reading:
// those of vela.Object subclasses, and QQuickView.source, whose setter defers replacing a scene
// that may be running the calling code. QObject.parent does not: assigning obj.parent writes the
// Qt property "parent" as any other name does (and is refused), its setter runs through its fset.
// Answers whether the class's property took the value.
bool assignClassProperty(py::handle self, py::handle name, py::handle value)
{
    PyObject *member = internals::typeAttribute(Py_TYPE(self.ptr()), name.ptr());
    if (!member || !Py_TYPE(member)->tp_descr_set)
        return false;
    auto *base = reinterpret_cast<PyTypeObject *>(py::type::of<QObject>().ptr());
    if (member == internals::typeAttribute(base, name.ptr()))
        return false;
    if (Py_TYPE(member)->tp_descr_set(member, self.ptr(), value.ptr()) < 0)
        throw py::error_already_set();
    return true;
}

// Every other assignment goes to the object, as the bound __setattr__ does; deletion stays Python's.
int setAttributeSlot(PyObject *self, PyObject *name, PyObject *value)
{
    if (!value || !PyUnicode_Check(name))
        return PyObject_GenericSetAttr(self, name, value);
    try {
        if (assignClassProperty(self, name, value))
            return 0;
        Py_ssize_t size = 0;
        const char *utf8 = PyUnicode_AsUTF8AndSize(name, &size);
        if (!utf8)
            return -1;
        const std::string_view member(utf8, size_t(size));
        setAttribute(*liveObject(self, member), member, value);
        return 0;
    } catch (...) {
        letThreadExitPass();
        raiseAsPythonError();
        return -1;
    }
}

// Qt keeps an object stored in a dynamic property as a plain pointer: once that object is
// deleted, the property holds a null object (None) instead of a dangling pointer.
void clearWhenDeleted(QObject &holder, const QByteArray &name, const QVariant &value)
{
    QObject *stored = value.userType() == QMetaType::QObjectStar ? value.value<QObject *>() : nullptr;
    if (!stored || holder.metaObject()->indexOfProperty(name.constData()) >= 0)
        return;
    QObject::connect(stored, &QObject::destroyed, &holder, [&holder, name, stored] {
        const QVariant current = holder.property(name.constData());
        if (current.userType() == QMetaType::QObjectStar && current.value<QObject *>() == stored)
            holder.setProperty(name.constData(), QVariant::fromValue<QObject *>(nullptr));
    });
}

// <module.Class QtClass 'objectName' at address>, or "deleted" in place of the object once Qt
// destroyed it; an object of another thread is not looked at.
py::str wrapperRepr(py::handle self)
{
    const ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(self.ptr());
    const QObject *object = holder ? holder->object() : nullptr;
    const std::string state = !object ? "deleted"
        : object->thread() != QThread::currentThread() ? "on another thread" : describeObject(*object);
    const py::handle type = py::type::handle_of(self);
    const py::object module = type.attr("__module__"), name = type.attr("__qualname__");
    auto text = py::reinterpret_steal<py::str>(
        PyUnicode_FromFormat("<%S.%S %s at %p>", module.ptr(), name.ptr(), state.c_str(), static_cast<void *>(self.ptr())));
    if (!text)
        throw py::error_already_set();
    return text;
}

py::list findChildren(QObject &object, const QString &name, bool recursive)
{
    py::list list;
    const auto options = recursive ? Qt::FindChildrenRecursively : Qt::FindDirectChildrenOnly;
    for (QObject *child : object.findChildren<QObject *>(name, options))
        list.append(objectToPython(child));
    return list;
}

} // namespace

std::string describeObject(const QObject &object)
{
    std::string text = describeClass(object);
    const QString name = object.objectName();
    if (!name.isEmpty())
        text += " '" + name.toStdString() + "'";
    return text;
}

std::string typeNames(const py::args &args)
{
    std::string text = "(";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + typeName(args[i]);
    return text + ")";
}

void registerWrappers(py::module_ &module)
{
    constexpr auto reference = py::return_value_policy::reference;

    py::class_<QMetaObject>(module, "QMetaObject")
        .def_property_readonly("class_name", [](const QMetaObject &meta) { return latin1(meta.className()); })
        .def_property_readonly("super_class", [](const QMetaObject &meta) { return meta.superClass(); }, reference)
        .def("methods", [](const QMetaObject &meta) { return signatures(meta, false); })
        .def("signals", [](const QMetaObject &meta) { return signatures(meta, true); })
        .def("properties", [](const QMetaObject &meta) {
            py::list list;
            for (int i = 0; i < meta.propertyCount(); ++i)
                list.append(latin1(meta.property(i).name()));
            return list;
        });

    auto object = wrapperClass<QObject>(module, "QObject", py::custom_type_setup(makeCollectable));
    object.def(py::init([] { return ObjectPtr<QObject>::owning(new QObject); }))
        .def("meta_object", [](QObject &object) { return object.metaObject(); }, reference)
        .def_property("parent", [](QObject &object) { return object.parent(); },
                      [](QObject &object, QObject *parent) { object.setParent(parent); }, reference)
        // Qt would take a name only up to a zero character: such a name names no property.
        .def("property", [](QObject &object, const std::string &name) {
            if (name.find('\0') != std::string::npos)
                return QVariant();
            CallbackErrors errors; // a property Python code computes may raise
            QVariant value = object.property(name.c_str());
            errors.rethrow();
            return value;
        })
        .def("set_property", [](QObject &object, const std::string &name, const QVariant &value) {
            if (name.find('\0') != std::string::npos)
                return false;
            CallbackErrors errors;
            const bool written = object.setProperty(name.c_str(), value);
            errors.rethrow();
            clearWhenDeleted(object, QByteArray::fromStdString(name), value);
            return written;
        })
        .def("find_children", findChildren)
        .def("__repr__", wrapperRepr)
        .def("__getattr__", [](QObject &object, const QString &name) {
            const QByteArray utf8 = name.toUtf8();
            return getAttribute(object, std::string_view(utf8.constData(), size_t(utf8.size())));
        })
        .def("__setattr__", [](QObject &object, const QString &name, py::handle value) {
            if (assignClassProperty(objectToPython(&object), pyFrom(name), value))
                return;
            const QByteArray utf8 = name.toUtf8();
            setAttribute(object, std::string_view(utf8.constData(), size_t(utf8.size())), value);
        });
    // The classes registered after QObject inherit these slots; Python subclasses get Python's own,
    // which call the bound __getattr__ and __setattr__ above.
    overrideSlots(object, [](PyTypeObject *type) {
        type->tp_getattro = getAttributeSlot;
        type->tp_setattro = setAttributeSlot;
    });
}

} // namespace vela
