// QML registers types at run time only through its registration records (QtQml/qqmlprivate.h),
// which is private API that changes between minor releases: it relies on RegisterType at version 0
// and RegisterSingletonType at version 3 as Qt 5.15 lays them out, on RegisterType at version 1 and
// RegisterSingletonType at version 0 as Qt 6.4 does, and on qmlregister answering the type's id, or
// a negative one when QML refuses it.
#include "package/qmltypes.h"

#include "bridge/objectptr.h"
#include "compat/qtcompat.h"
#include "convert/carried.h"
#include "convert/errors.h"
#include "process/process.h"
#include "package/objectclass.h"
#include "package/pythonobject.h"

#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlprivate.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

static_assert((QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0))
                  || (QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)),
              "QML registration records are filled as Qt 5.15 and Qt 6.4 have them");

namespace vela {

namespace {

// Qt calls a plain function with the memory to construct the object in (Qt 6 adds user data), so
// each registered class gets one of a fixed set of functions.
constexpr size_t maxRegisteredClasses = 256;
using Creator = decltype(QQmlPrivate::RegisterType::create);

template <size_t N, class... UserData>
void createRegistered(void *memory, UserData...)
{
    createForQml(*process().qmlCreatableClasses[N], memory);
}

template <class... UserData, size_t... N>
constexpr std::array<Creator, sizeof...(N)> creators(void (*)(void *, UserData...), std::index_sequence<N...>)
{
    return {&createRegistered<N, UserData...>...};
}

using SingletonFunction = std::function<QObject *(QQmlEngine *, QJSEngine *)>;

// The parts of the records that differ between Qt 5 and Qt 6: the version, and fields that only
// Qt 6 has.
#if QT_VERSION_MAJOR == 5
void setVersionFields(QQmlPrivate::RegisterType &type, int major, int minor)
{
    type.version = 0;
    type.versionMajor = major;
    type.versionMinor = minor;
}

void setVersionFields(QQmlPrivate::RegisterSingletonType &type, int major, int minor)
{
    type.version = 3;
    type.versionMajor = major;
    type.versionMinor = minor;
}

int metaTypeOf(int typeId) { return typeId; }

SingletonFunction &instanceFunction(QQmlPrivate::RegisterSingletonType &type) { return type.generalizedQobjectApi; }
#else
void setVersionFields(QQmlPrivate::RegisterType &type, int major, int minor)
{
    type.structVersion = 1;
    type.version = QTypeRevision::fromVersion(major, minor);
    type.revision = QTypeRevision::zero();
    // Not a QQmlFinalizerHook: left 0, the field says the hook is at the object's start, and QML
    // calls its componentFinalized() through the object's own virtual table (a call of
    // qt_metacall that wrote an int over the object's first word).
    type.finalizerCast = -1;
}

void setVersionFields(QQmlPrivate::RegisterSingletonType &type, int major, int minor)
{
    type.structVersion = 0;
    type.version = QTypeRevision::fromVersion(major, minor);
    type.revision = QTypeRevision::zero();
}

QMetaType metaTypeOf(int typeId) { return QMetaType(typeId); }

SingletonFunction &instanceFunction(QQmlPrivate::RegisterSingletonType &type) { return type.qObjectApi; }
#endif

// The function that creates the class's objects for QML, or std::runtime_error when the set is
// used up. The first registration of a class also registers its list type.
Creator creatorOf(ObjectClass &objectClass)
{
    static constexpr auto all = creators(Creator{}, std::make_index_sequence<maxRegisteredClasses>());
    auto &registered = process().qmlCreatableClasses;
    auto found = std::find(registered.begin(), registered.end(), &objectClass);
    if (found == registered.end()) {
        if (registered.size() == maxRegisteredClasses)
            throw std::runtime_error("vela.register_type: at most " + std::to_string(maxRegisteredClasses) + " classes can be registered");
        registered.push_back(&objectClass);
        found = registered.end() - 1;
        objectClass.listTypeId = registerTypeOfSize<QQmlListProperty<QObject>>(
            "QQmlListProperty<" + objectClass.className + '>', nullptr, qt::relocatable);
    }
    return all[size_t(found - registered.begin())];
}

// Strings Qt is handed as const char *, kept for the life of the process.
const char *keep(const std::string &text)
{
    std::deque<QByteArray> &kept = process().qmlRegistrationStrings;
    kept.push_back(QByteArray::fromStdString(text));
    return kept.back().constData();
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
    ObjectClass *objectClass = classOf(cls);
    if (!objectClass)
        throw py::type_error("vela.register_type: " + std::string(py::str(cls)) + " is not a vela.Object subclass");
    const std::string element = name.is_none() ? std::string(py::str(cls.attr("__name__"))) : std::string(py::str(name));
    checkRegistration(uri, major, minor, element, "vela.register_type");
    QQmlPrivate::RegisterType type{}; // no attached properties, extension or custom parser
    setVersionFields(type, major, minor);
    type.create = creatorOf(*objectClass); // first, as it registers the list type
    type.typeId = metaTypeOf(objectClass->pointerTypeId);
    type.listId = metaTypeOf(objectClass->listTypeId);
    type.objectSize = int(sizeof(PythonObject));
    type.uri = keep(uri);
    type.elementName = keep(element);
    type.metaObject = objectClass->meta;
    type.parserStatusCast = -1; // not a QQmlParserStatus, value source or value interceptor
    type.valueSourceCast = -1;
    type.valueInterceptorCast = -1;
    const int id = QQmlPrivate::qmlregister(QQmlPrivate::TypeRegistration, &type);
    if (id < 0)
        throw std::runtime_error("vela.register_type: QML refused " + element + " in " + uri);
    process().qmlRegistrations.push_back({type.uri, major, minor, type.elementName, type.metaObject, false});
    return id;
}

// The one instance, for one engine at a time: an object belongs to one QML context, so a second
// engine meets an error its load raises. It stays Python's: no engine deletes it when it goes.
SingletonFunction serveInstance(QObject *target, std::string name)
{
    auto servedEngine = std::make_shared<QPointer<QQmlEngine>>();
    return [instance = QPointer<QObject>(target), servedEngine, name](QQmlEngine *engine, QJSEngine *) -> QObject * {
        if (!instance)
            return nullptr;
        if (*servedEngine && *servedEngine != engine) {
            callFromQt([&] {
                throw std::runtime_error("vela.register_singleton: the instance registered as " + name
                                         + " serves one engine at a time; register its class or a factory to give "
                                           "each engine its own");
            });
            return nullptr;
        }
        *servedEngine = engine;
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        return instance.data();
    };
}

// An instance made by the factory for each engine, kept for the process's life as QML may use it
// until the engine goes.
SingletonFunction serveMade(py::handle factory, std::string name)
{
    return [factory = std::make_shared<Carried>(py::reinterpret_borrow<py::object>(factory)), name](QQmlEngine *,
                                                                                                   QJSEngine *) {
        QObject *made = nullptr;
        callFromQt([&] {
            py::object instance = factory->get()();
            if (!isWrapper(instance))
                throw py::type_error("vela.register_singleton: the factory of " + name + " returned "
                                     + typeName(instance) + ", not a vela_.QObject");
            made = liveObject(instance);
            QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
            process().qmlSingletons.push_back(std::move(instance));
        });
        return made;
    };
}

int registerSingleton(py::handle object, const std::string &uri, int major, int minor, const std::string &name)
{
    checkRegistration(uri, major, minor, name, "vela.register_singleton");
    const bool instance = isWrapper(object);
    if (!instance && !PyCallable_Check(object.ptr()))
        throw py::type_error("vela.register_singleton: expected a vela_.QObject, a class or a factory, got "
                             + typeName(object));
    const ObjectClass *objectClass = instance ? nullptr : classOf(object);
    const QMetaObject *meta = instance ? liveObject(object)->metaObject() : objectClass ? objectClass->meta : nullptr;
    QQmlPrivate::RegisterSingletonType api{}; // only the instance's function; revision 0
    setVersionFields(api, major, minor);
    api.uri = keep(uri);
    api.typeName = keep(name);
    api.instanceMetaObject = meta;
    const int typeId = meta ? qt::typeIdOf(QByteArray(meta->className()) + '*') : 0;
    api.typeId = metaTypeOf(typeId > 0 ? typeId : int(QMetaType::QObjectStar));
    if (instance) {
        // QML may use the instance as long as the process runs.
        process().qmlSingletons.push_back(py::reinterpret_borrow<py::object>(object));
        instanceFunction(api) = serveInstance(liveObject(object), uri + "." + name);
    } else {
        instanceFunction(api) = serveMade(object, uri + "." + name);
    }
    const int id = QQmlPrivate::qmlregister(QQmlPrivate::SingletonRegistration, &api);
    if (id < 0)
        throw std::runtime_error("vela.register_singleton: QML refused " + name + " in " + uri);
    process().qmlRegistrations.push_back({api.uri, major, minor, api.typeName, meta, true});
    return id;
}

} // namespace

void registerQmlTypes(py::module_ &module)
{
    module.def("register_type", registerType, py::arg("cls"), py::arg("uri"), py::arg("major"), py::arg("minor"),
               py::arg("name") = py::none());
    module.def("register_singleton", registerSingleton, py::arg("object"), py::arg("uri"), py::arg("major"),
               py::arg("minor"), py::arg("name"));
}

} // namespace vela
