/*
 * Gives Python a QML application engine: it loads documents, raises failures as QmlError and
 * offers the root context as a mutable mapping. A Context holds only a guarded pointer to its
 * engine; the values set through it live in a ContextValues child of that engine, so several
 * Contexts of one engine share them. Setting or deleting a property changes Qt's context first and
 * the kept entry second, and only then rethrows the errors that Python handlers raised meanwhile.
 * Loading collects the engine's warnings and puts them into the exception when no new root object
 * appears.
 */
#include "package/engine.h"

#include "bridge/casters.h"
#include "bridge/heldreferences.h"
#include "bridge/wrappers.h"
#include "convert/errors.h"
#include "convert/jsvalues.h"
#include "convert/topython.h"
#include "convert/variant.h"
#include "convert/windowimage.h"
#include "package/reloader.h"
#include "process/process.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QThread>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vela {

namespace {

// The Python values an engine's root context was given through a Context, kept under the engine
// for as long as it lives (so QML never uses an object whose Python side is gone) and reported to
// the garbage collector from there. A value that holds Qt objects inside lists or dicts is kept in
// its stored form too: QML reads it with each object as it is, and once one of them is deleted the
// property is given again with null in its place, as QML itself does for an object property.
class ContextValues : public QObject {
public:
    struct Entry {
        // The held reference is built from the member, since the parameter of the same name has
        // been moved from by then. This relies on value being declared before held.
        explicit Entry(const QObject *holder, py::object value) : value(std::move(value)), held(holder, this->value) {}
        ~Entry()
        {
            // The watches have the ContextValues as their receiver, which outlives the entry, so
            // Qt would not drop them when an entry is replaced or deleted.
            for (const QMetaObject::Connection &watch : watches)
                QObject::disconnect(watch);
        }
        Carried value;
        HeldReference held;
        // Stays invalid for an object set alone; setItem fills it for other values.
        QVariant stored;
        std::vector<QMetaObject::Connection> watches;
    };
    // Sorted by name, so iteration and popitem follow the names and not the order in which they
    // were set.
    std::map<QString, std::unique_ptr<Entry>> entries;

    // Finds the engine's store or makes it on first use, even when the caller only reads. The
    // class declares no Q_OBJECT, so qobject_cast could not tell it from a plain QObject;
    // dynamic_cast can. As a child of the engine, it is deleted with it.
    static ContextValues &of(QQmlEngine &engine)
    {
        static const char *const name = "vela context values";
        for (QObject *child : engine.children())
            if (child->objectName() == QLatin1String(name))
                if (auto *values = dynamic_cast<ContextValues *>(child))
                    return *values;
        auto *values = new ContextValues;
        values->setObjectName(QLatin1String(name));
        values->setParent(&engine);
        return *values;
    }

    // Follows the Qt objects of an entry's stored value.
    void watch(const QString &name, Entry &entry)
    {
        // The handler captures the name, not the entry, and looks the entry up again when the
        // object is destroyed.
        for (QObject *object : keptObjects(entry.stored))
            entry.watches.push_back(connect(object, &QObject::destroyed, this, [this, name] { giveAgain(name); }));
    }

private:
    void giveAgain(const QString &name)
    {
        const auto found = entries.find(name);
        // While the engine's destructor deletes its children, the parent no longer casts to
        // QQmlEngine, and nothing is set on it.
        if (auto *engine = qobject_cast<QQmlEngine *>(parent()); engine && found != entries.end())
            engine->rootContext()->setContextProperty(name, keptForQt(found->second->stored));
    }
};

// A mutable mapping of the properties of an engine's root context.
struct Context {
    QPointer<QQmlEngine> engine;

    // The pointer is read only here. QPointer turns null once the engine is deleted, so the check
    // has to come before the reference is formed, and callers ask again after running Python code.
    QQmlEngine &live() const
    {
        return static_cast<QQmlEngine &>(*checkedObject(engine.data(), [] { return "Context"; }));
    }

    // The engine's wrapper: holding it keeps the engine while Python code that a change runs (a
    // conversion, a handler of a binding) drops every other reference to it.
    py::object keepEngine() const { return objectCrossing().toPython(&live()); }
};

void setItem(const Context &self, const QString &name, py::object value)
{
    // Taken before the conversion, which may run Python code that drops the caller's last
    // reference to the engine.
    const py::object kept = self.keepEngine();
    if (name.isEmpty())
        throw py::key_error("a context property needs a name");
    // An object alone QML follows itself; in lists and dicts, it is followed here.
    const bool alone = objectCrossing().isWrapper(value);
    // Converted before anything is changed: a value that fails to convert leaves the earlier
    // property and its entry as they were.
    const QVariant converted = alone ? QVariant::fromValue(objectCrossing().read(value)) : jsVariant(value);
    QQmlEngine &engine = self.live();
    ContextValues &values = ContextValues::of(engine);
    auto entry = std::make_unique<ContextValues::Entry>(&values, std::move(value));
    if (!alone)
        entry->stored = keptFromQt(converted);
    CallbackErrors errors;
    // QML gets the new value while the old entry still holds the old one. Only the assignment to
    // entries below lets go of the earlier Python value and its watches.
    engine.rootContext()->setContextProperty(name, converted);
    values.watch(name, *entry);
    values.entries[name] = std::move(entry);
    errors.rethrow();
}

// The value of the property name, or null when the context has none.
py::object lookUp(const Context &self, const QString &name)
{
    // A value set through a Context comes back as the same Python object. Other properties of the
    // root context are read from Qt and converted. Absence is a null py::object, which differs
    // from a property whose value is None.
    QQmlEngine &engine = self.live();
    auto &entries = ContextValues::of(engine).entries;
    if (auto found = entries.find(name); found != entries.end())
        return found->second->value.get();
    const QVariant value = engine.rootContext()->contextProperty(name);
    return value.isValid() ? toPython(value.userType(), value) : py::object();
}

py::object getItem(const Context &self, const QString &name)
{
    py::object value = lookUp(self, name);
    if (!value)
        throw py::key_error(name.toStdString());
    return value;
}

void deleteItem(const Context &self, const QString &name)
{
    const py::object kept = self.keepEngine();
    QQmlEngine &engine = self.live();
    auto &entries = ContextValues::of(engine).entries;
    auto found = entries.find(name);
    // Only properties with an entry can be deleted; one known to Qt's context alone raises
    // KeyError here.
    if (found == entries.end())
        throw py::key_error(name.toStdString());
    CallbackErrors errors;
    // An invalid QVariant makes lookUp find nothing under the name. The entry goes after it, so
    // the Python value lives until QML has been given the change.
    engine.rootContext()->setContextProperty(name, QVariant());
    entries.erase(found);
    errors.rethrow();
}

py::list names(const Context &self)
{
    // A copy of the names: iterating over a Context walks this list, so a loop may set or delete
    // properties as it goes.
    py::list list;
    for (const auto &entry : ContextValues::of(self.live()).entries)
        list.append(py::cast(entry.first));
    return list;
}

// The mapping methods below behave as those collections.abc.MutableMapping builds on the ones
// above, and the class is registered as one.
py::object abc(const char *name)
{
    return py::module_::import("collections.abc").attr(name);
}

// Needed for update, where the keys come from a dict and can be of any type.
QString propertyName(py::handle key)
{
    if (!PyUnicode_Check(key.ptr()))
        throw py::type_error("Context: a property name is a str, not " + typeName(key));
    return key.cast<QString>();
}

// The value of the property name, which leaves the context; null when it has none.
py::object take(const Context &self, const QString &name)
{
    // This reference keeps the value alive after deleteItem has destroyed the entry that held it.
    py::object value = lookUp(self, name);
    if (value)
        deleteItem(self, name);
    return value;
}

// Answers a copy of the name, because deleting the entry destroys the key in the map.
std::optional<QString> firstName(const Context &self)
{
    const auto &entries = ContextValues::of(self.live()).entries;
    return entries.empty() ? std::nullopt : std::optional(entries.begin()->first);
}

// Takes the first name in sorted order, where a dict takes the last one inserted: after setting
// "b" and then "a", it gives "a".
py::tuple popItem(const Context &self)
{
    const std::optional<QString> name = firstName(self);
    if (!name)
        throw py::key_error("popitem(): the context has no properties");
    return py::make_tuple(*name, take(self, *name));
}

void clear(const Context &self)
{
    // The first name is asked for anew each time, since a deletion can run handlers that change
    // the map. An error one of them raises ends the loop with the remaining properties still set.
    while (const std::optional<QString> name = firstName(self))
        deleteItem(self, *name);
}

py::object setDefault(const Context &self, const QString &name, py::object value)
{
    // Tests for a null object, not for Python truth: a property that holds None, 0 or an empty
    // list counts as present.
    if (py::object found = lookUp(self, name))
        return found;
    setItem(self, name, value);
    return value;
}

// Sets what dict(*args, **kwargs) would hold, read whole before the first property is set.
void update(const Context &self, const py::args &args, const py::kwargs &kwargs)
{
    if (args.size() > 1)
        throw py::type_error("Context.update expected at most 1 argument, got " + std::to_string(args.size()));
    // Calling dict itself accepts a mapping, an iterable of pairs and keywords alike, and settles
    // duplicates first: update({"a": 1}, a=2) sets "a" once, to 2.
    const auto given = py::reinterpret_steal<py::dict>(
        PyObject_Call(reinterpret_cast<PyObject *>(&PyDict_Type), args.ptr(), kwargs.ptr()));
    if (!given)
        throw py::error_already_set();
    for (auto [name, value] : given)
        setItem(self, propertyName(name), py::reinterpret_borrow<py::object>(value));
}

// Equal to any mapping of the same items, as a Mapping is.
py::object equals(const Context &self, py::handle other)
{
    // NotImplemented lets Python try the other operand's comparison before it falls back to
    // identity.
    if (!py::isinstance(other, abc("Mapping")))
        return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    py::dict items;
    for (const auto &entry : ContextValues::of(self.live()).entries)
        items[py::cast(entry.first)] = entry.second->value.get();
    return py::bool_(items.equal(py::dict(other.attr("items")())));
}

// The exception is made by hand so that it carries the errors list as an attribute besides the
// joined message. It never returns, which lets load end with this call.
[[noreturn]] void raiseQmlError(const std::string &what, const py::list &errors)
{
    std::string message = what;
    for (py::handle error : errors)
        message += "\n" + std::string(py::str(error));
    py::object exception = process().qmlErrorClass(message);
    exception.attr("errors") = errors;
    PyErr_SetObject(process().qmlErrorClass.ptr(), exception.ptr());
    throw py::error_already_set();
}

// "qrc:/main.qml" and text containing "://" are taken as URLs. "ui/main.qml" becomes a file URL,
// made absolute from the current directory, and so does "C:/ui/main.qml", which has ":/" but not
// "://".
QUrl sourceUrl(py::handle source)
{
    if (const VariantHolder *holder = variantHolderOf(source); holder && holder->value.userType() == QMetaType::QUrl)
        return holder->value.toUrl();
    // Checked ahead of os.fspath, which would also accept bytes.
    if (!PyUnicode_Check(source.ptr()) && !PyObject_HasAttrString(source.ptr(), "__fspath__"))
        throw py::type_error("Engine.load: expected a path, a URL string or a QUrl, got " + typeName(source));
    const QString text = py::str(py::module_::import("os").attr("fspath")(source)).cast<QString>();
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("qrc:")))
        return QUrl(text);
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

py::object load(QQmlApplicationEngine &engine, py::handle source)
{
    const QUrl url = sourceUrl(source);
    // Roots add up over several loads, so success is a longer list: with one root before, a good
    // load gives two and the second is returned, while a failed one leaves one and raises.
    const int before = engine.rootObjects().size();
    QList<QQmlError> warnings;
    const QMetaObject::Connection collect = QObject::connect(
        &engine, &QQmlEngine::warnings, [&warnings](const QList<QQmlError> &list) { warnings += list; });
    CallbackErrors errors;
    engine.load(url);
    // The handler writes to the local list of warnings, so it is disconnected before rethrow can
    // leave the function.
    QObject::disconnect(collect);
    errors.rethrow();
    const QList<QObject *> roots = engine.rootObjects();
    if (roots.size() > before && roots.last())
        return objectToPython(roots.last());
    py::list list;
    for (const QQmlError &warning : warnings)
        list.append(describeError(warning));
    raiseQmlError("failed to load " + url.toString().toStdString(), list);
}

// The content of the window that root object index is, as QQuickView.grab_window answers it.
py::object grabWindow(QQmlApplicationEngine &engine, int index)
{
    const QList<QObject *> roots = engine.rootObjects();
    // Negative indexes count from the end: with 3 roots, -1 becomes 2, while -4 becomes -1 and is
    // refused.
    const int at = index < 0 ? index + roots.size() : index;
    if (at < 0 || at >= roots.size())
        throw py::index_error("Engine.grab_window: no root object " + std::to_string(index) + " among "
                              + std::to_string(roots.size()));
    auto *window = qobject_cast<QQuickWindow *>(roots[at]);
    if (!window)
        throw py::type_error("Engine.grab_window: root object " + std::to_string(index) + " is no window but a "
                             + describeObject(*roots[at]));
    return arrayFromWindow(*window, "Engine");
}

} // namespace

std::string describeError(const QQmlError &error)
{
    const QUrl url = error.url();
    std::string text = url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString();
    if (error.line() > 0) {
        text += ":" + std::to_string(error.line());
        if (error.column() > 0)
            text += ":" + std::to_string(error.column());
    }
    return (text.empty() ? "" : text + ": ") + error.description().toStdString();
}

void registerEngine(py::module_ &module)
{
    // Kept in the process state, where raiseQmlError finds it. With no base given, the class
    // derives from Exception.
    process().qmlErrorClass = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("vela.QmlError", "QML failed to load; errors lists file:line:column: message.",
                                  nullptr, nullptr));
    module.attr("QmlError") = process().qmlErrorClass;

    // No constructor is bound, so Python gets a Context from vela.context or from an engine's
    // context property.
    py::class_<Context> context(module, "Context", "The properties of an engine's root context, as a mutable mapping.");
    context.def("__getitem__", getItem)
        .def("__setitem__", setItem)
        .def("__delitem__", deleteItem)
        .def("__contains__", [](const Context &self, py::handle name) {
            // A key that is no str is simply not contained, as in a dict, instead of a TypeError.
            return PyUnicode_Check(name.ptr()) && lookUp(self, name.cast<QString>());
        })
        .def("__iter__", [](const Context &self) { return py::iter(names(self)); })
        .def("__len__", [](const Context &self) { return ContextValues::of(self.live()).entries.size(); })
        .def("get", [](const Context &self, const QString &key, py::object fallback) {
            py::object value = lookUp(self, key);
            return value ? value : fallback;
        }, py::arg("key"), py::arg("default") = py::none())
        .def("pop", [](const Context &self, const QString &key) {
            // Two overloads tell a missing default from a default of None: without one, an absent
            // name raises KeyError.
            if (py::object value = take(self, key))
                return value;
            throw py::key_error(key.toStdString());
        }, py::arg("key"))
        .def("pop", [](const Context &self, const QString &key, py::object fallback) {
            py::object value = take(self, key);
            return value ? value : fallback;
        }, py::arg("key"), py::arg("default"))
        .def("popitem", popItem)
        .def("clear", clear)
        .def("setdefault", setDefault, py::arg("key"), py::arg("default") = py::none())
        .def("update", update)
        .def("keys", [](py::object self) { return abc("KeysView")(self); })
        .def("items", [](py::object self) { return abc("ItemsView")(self); })
        .def("values", [](py::object self) { return abc("ValuesView")(self); })
        .def("__eq__", equals)
        .def("__repr__", [](const Context &self) { return "vela.Context(" + std::string(py::repr(names(self))) + ")"; });
    // Registering makes isinstance hold but adds no methods, which is why each is defined above.
    abc("MutableMapping").attr("register")(context);

    module.def("context", [](QQmlEngine *engine) {
        if (!engine)
            throw py::type_error("vela.context: expected an engine, got None");
        return Context{engine};
    }, py::arg("engine"));

    wrapperClass<QQmlApplicationEngine, QQmlEngine>(module, "Engine", "The application engine: any QML root, windows included.")
        .def(py::init([] {
            // The cast refuses both a missing application and a plain QCoreApplication. It has to
            // come first, as the thread check below uses the instance.
            if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                throw std::runtime_error("Engine: create the QGuiApplication first");
            // Qt would give it the calling thread, which runs no event loop for it.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                throw std::runtime_error("Engine: create it on the application's thread");
            return ObjectPtr<QQmlApplicationEngine>::owning(new QQmlApplicationEngine);
        }))
        .def("load", load, py::arg("source"))
        .def("root_objects", [](QQmlApplicationEngine &engine) {
            py::list list;
            for (QObject *root : engine.rootObjects())
                list.append(objectToPython(root));
            return list;
        })
        .def("grab_window", grabWindow, py::arg("index") = 0)
        .def("watch", watchEngine, py::arg("folders") = py::tuple())
        .def_property_readonly("context", [](QQmlApplicationEngine &engine) { return Context{&engine}; });
}

} // namespace vela
