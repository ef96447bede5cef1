// The state the whole process shares, in one place: whether Python may be entered, the errors and
// the depth of calls from Qt, what is deleted later and in which order at exit, and the tables the
// module's initialisation fills. Each piece names the files whose code touches it, the thread it is
// touched on and the lock that guards it; no other code touches it.
//
// Layers include only downward: process < convert < crossing < bridge < app, quick, paint, package,
// models < module. This one, the lowest, holds state and no behaviour: it includes nothing of ours but
// pybind11 and Qt, and its containers of our classes hold forward-declared pointers.
//
// The state is made on first use (the module's initialisation, on the main thread) and never
// destroyed: Qt threads, and Qt objects that static destructors delete, may still reach it after the
// interpreter is gone. Nothing is registered through static initialisers.
//
// Not here, as they are no state of ours: the ids that Qt and pybind11 hand out, each asked once
// and kept where it is asked (convert/registry.h's typeids and QMetaTypeId specialisations,
// convert/internals.h's newInstance), and numpy's table of functions, which numpy's headers name
// (vela_ARRAY_API) and importNumpy binds at module init.
#pragma once

#include <pybind11/pybind11.h>

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vela {

class Carried;
struct EnumType;
class HeldReference;
class Mailbox;
class ObjectClass;
class ObjectPtrBase;
class PythonObject;

// One row of the table of conversions by type id; null where values do not convert that way.
struct ValueConversion {
    QVariant (*toVariant)(int typeId, pybind11::handle value);
    pybind11::object (*toPython)(const QVariant &value);
};

// How QObject pointers cross. The object bridge owns the wrappers, so it supplies these when it
// registers its classes; the conversions only call them.
struct ObjectCrossing {
    QObject *(*read)(pybind11::handle value); // the object of a wrapper, null for None; cast_error otherwise
    pybind11::object (*toPython)(QObject *object);
    bool (*isWrapper)(pybind11::handle value);
};

// A C++ class wrapped as its own Python class.
struct WrappedClass {
    const QMetaObject *meta;
    const std::type_info *type;
};

// The Qt object that QML made for a Python instance, until the instance's base __init__ takes it.
struct Adoption {
    PyObject *instance = nullptr;
    PythonObject *object = nullptr;
};

// A single shot that a thread running no event loop posted to the application's thread.
struct QueuedShot {
    int msec;
    Qt::TimerType type;
    std::shared_ptr<Carried> function; // shared, so that handing it to a timer needs no lock
};

// One type or singleton registered for QML, as QML tools are told of it; the meta-object of a
// singleton made by a factory that is no class is null.
struct QmlRegistration {
    QByteArray uri;
    int major;
    int minor;
    QByteArray name;
    const QMetaObject *meta;
    bool singleton;
};

struct Process {
    // Entering Python (convert/python.cpp). Set once, by the first step of shutDown
    // (app/shutdown.cpp): from then on no Qt code enters Python. Read on any thread without a lock.
    std::atomic<bool> pythonClosed{false};

    // Errors raised in calls from Qt (convert/errors.cpp): the handler that claims an error no bound
    // call waits for (the event loop takes SystemExit). Set at module init, and for its length by a
    // wait for input (app/inputhook.cpp); read with the interpreter lock held.
    bool (*uncaughtErrorHandler)(pybind11::error_already_set &error) = nullptr;

    // Conversions (convert/conversions.cpp, convert/registry.cpp, convert/readers.cpp). Filled at
    // module init with the interpreter lock held, then only read, with the lock held, on any thread.
    std::vector<ValueConversion> conversions; // indexed by type id
    std::vector<std::pair<bool (*)(int typeId), ValueConversion>> conversionFamilies; // ids without a row
    int holderTypeId = -1;
    ObjectCrossing objectCrossing{};
    void *dateTimeApi = nullptr; // datetime's PyDateTime_CAPI, imported on first use

    // Wrapped objects (bridge/objectptr.cpp, bridge/deletion.cpp, bridge/wrappedclasses.cpp,
    // bridge/collection.cpp), with the interpreter lock held.
    // The holders that own their objects: the application takes every object they own with it.
    std::set<ObjectPtrBase *> owningHolders;
    // Objects whose wrapper went away while Qt code was on the stack, waiting to be deleted: the
    // application until its event loop has returned, other objects until control is back in the
    // event loop (deleteLater), or with the application, whichever comes first.
    QPointer<QObject> pendingApplication;
    std::vector<QPointer<QObject>> pendingDeletions;
    // Recorded at module init and as the package makes Python classes; read by every object cast.
    std::vector<WrappedClass> wrappedClasses;
    // pybind11's deallocation of instances, which the QObject class's own calls; set at module init.
    destructor deallocateInstance = nullptr;

    // References Qt objects hold for Python (bridge/heldreferences.cpp). Holders register and
    // unregister on their own threads, Qt's included, without the interpreter lock: always under
    // heldReferencesMutex, which the collector's visit takes with the interpreter lock held.
    std::mutex heldReferencesMutex;
    std::unordered_multimap<const QObject *, const HeldReference *> heldReferences;

    // The event loop (app/application.cpp, app/inputhook.cpp), on the application's thread with the
    // interpreter lock held: the depth of event loops that exec and the waits for input run, and
    // the error that ends exec's loop, which exec raises again.
    int loopDepth = 0;
    std::unique_ptr<pybind11::error_already_set> loopError;

    // Single shots posted by threads running no event loop (app/singleshot.cpp), in posting order;
    // not empty exactly while a drain is pending. Any thread, under queuedShotsMutex, which a poster
    // takes holding the interpreter lock: it is never held while taking that lock or dropping a
    // callable.
    std::mutex queuedShotsMutex;
    std::vector<QueuedShot> queuedShots;

    // Crossings between threads (crossing/crossing.cpp): the queue of each receiving thread, made
    // on the first crossing to it and erased as the thread ends. Any thread, under mailboxesMutex,
    // which posters may take holding the interpreter lock: it is never held while taking that lock.
    std::mutex mailboxesMutex;
    std::unordered_map<const QThread *, Mailbox *> mailboxes;
    // How many threads wait for the interpreter lock to drain their mailbox; any thread, atomic.
    std::atomic<int> drainsWaiting{0};

    // Python classes that are Qt classes (package/objectclass.cpp, package/qmltypes.cpp,
    // package/pythonobject.cpp), with the interpreter lock held. Classes are never freed: each
    // description keeps its Python class, and Qt keeps their meta-objects and registrations for good.
    QHash<PyTypeObject *, ObjectClass *> objectClasses; // every class defined, by its Python type
    std::set<QByteArray> objectClassNames; // the Qt class names given out, each once
    // The enumerations their bodies declare (package/enums.cpp), by Python class and by meta type.
    QHash<PyTypeObject *, const EnumType *> enumsByClass;
    QHash<int, const EnumType *> enumsByTypeId;
    // The classes registered for QML, in the order of the creator functions that make them.
    std::vector<const ObjectClass *> qmlCreatableClasses;
    // While QML's creation of an instance runs its __init__: the Python instance, and the Qt object
    // QML made for its base __init__ to take; null otherwise.
    Adoption qmlAdoption;

    // QML registrations (package/qmltypes.cpp, package/engine.cpp, package/typeinfo.cpp), with the
    // interpreter lock held, kept for the process's life as QML may use them until it ends: what was
    // registered, the strings QML is handed as const char *, the singleton instances, and
    // vela.QmlError, which the package's init creates.
    std::vector<QmlRegistration> qmlRegistrations;
    std::deque<QByteArray> qmlRegistrationStrings;
    std::vector<pybind11::object> qmlSingletons;
    pybind11::object qmlErrorClass;

    // The one instance, set by its first use.
    static std::atomic<Process *> made;
    static Process &make();
};

// The process's state. Every call from Qt into Python asks for it: once made, the inline load of a
// pointer.
inline Process &process()
{
    Process *state = Process::made.load(std::memory_order_acquire);
    return state ? *state : Process::make();
}

} // namespace vela
