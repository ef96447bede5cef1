#include "bridge/objectptr.h"

#include "convert/errors.h"
#include "convert/internals.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace vela {

namespace {

ObjectPtrBase *holderOfWrapper(PyObject *instance)
{
    return isWrapper(instance) ? internals::holderOf<ObjectPtrBase>(instance) : nullptr;
}

// Called when Qt destroys an object that has wrappers: drop them from pybind11's table of live
// instances, as pybind11 does when it deallocates an instance.
void forgetWrappers(QObject *object)
{
    withInterpreter([object] {
        internals::unregisterInstances(object, [](PyObject *instance) {
            ObjectPtrBase *holder = holderOfWrapper(instance);
            return holder && holder->object() == nullptr;
        });
    });
}

// The holders that own their objects. Windows, engines and items cannot outlive the application,
// so deleting the application deletes them first, whatever order Python releases them in.
std::set<ObjectPtrBase *> &owners()
{
    static std::set<ObjectPtrBase *> all;
    return all;
}

// Objects whose wrapper went away while Qt code was on the stack, waiting to be deleted: the
// application until its event loop has returned, other objects until control is back in the
// event loop (deleteLater), or with the application, whichever comes first.
QPointer<QObject> pendingApplication;
std::vector<QPointer<QObject>> &pendingObjects()
{
    static std::vector<QPointer<QObject>> all;
    return all;
}

// Deleting a view or an engine waits for threads that may need the interpreter lock (image
// readers, a threaded render loop), so the lock is released meanwhile.
void deleteNow(QObject *object)
{
    if (PyGILState_Check()) {
        py::gil_scoped_release release;
        delete object;
    } else {
        delete object;
    }
}

void deleteOwned(QObject *object)
{
    const bool application = qobject_cast<QCoreApplication *>(object) != nullptr;
    if (callbackDepth() > 0) {
        if (application) {
            pendingApplication = object;
        } else {
            auto &pending = pendingObjects();
            pending.erase(std::remove(pending.begin(), pending.end(), QPointer<QObject>()), pending.end());
            pending.emplace_back(object);
            object->deleteLater();
        }
        return;
    }
    if (application) {
        // Windows, engines and items cannot outlive the application: they go first, whatever
        // order Python releases them in.
        const std::set<ObjectPtrBase *> others = owners();
        for (ObjectPtrBase *other : others)
            deleteNow(other->object());
        for (const QPointer<QObject> &pending : std::exchange(pendingObjects(), {}))
            deleteNow(pending.data());
    }
    if (object->thread() == QThread::currentThread())
        deleteNow(object);
    else
        object->deleteLater();
}

struct WrappedClass {
    const QMetaObject *meta;
    const std::type_info *type;
};

std::vector<WrappedClass> &wrappedClasses()
{
    static std::vector<WrappedClass> all;
    return all;
}

} // namespace

ObjectPtrBase::ObjectPtrBase(QObject *object, bool owned) : raw_(object), object_(object), owned_(owned)
{
    if (object)
        forget_ = QObject::connect(object, &QObject::destroyed, [object] { forgetWrappers(object); });
    if (owned_)
        owners().insert(this);
}

ObjectPtrBase::ObjectPtrBase(ObjectPtrBase &&other) noexcept
    : raw_(other.raw_), object_(std::move(other.object_)), owned_(other.owned_), forget_(std::move(other.forget_))
{
    if (owned_) {
        owners().erase(&other);
        owners().insert(this);
    }
    other.raw_ = nullptr;
    other.object_.clear();
    other.owned_ = false;
}

ObjectPtrBase::~ObjectPtrBase()
{
    if (forget_)
        QObject::disconnect(forget_);
    if (!owned_)
        return;
    owners().erase(this);
    if (object_)
        deleteOwned(object_.data());
}

void deletePendingApplication()
{
    if (pendingApplication && callbackDepth() == 0)
        deleteOwned(pendingApplication.data());
}

void deleteOwnedObjects()
{
    for (ObjectPtrBase *owner : std::set<ObjectPtrBase *>(owners()))
        if (owner->object() && !qobject_cast<QCoreApplication *>(owner->object()))
            deleteNow(owner->object());
    for (const QPointer<QObject> &pending : std::exchange(pendingObjects(), {}))
        deleteNow(pending.data());
    for (ObjectPtrBase *owner : std::set<ObjectPtrBase *>(owners()))
        deleteNow(owner->object());
    deleteNow(pendingApplication.data());
}

void recordWrappedClass(const QMetaObject &meta, const std::type_info &type)
{
    wrappedClasses().push_back({&meta, &type});
}

const std::type_info *registeredType(const QObject *object)
{
    const std::type_info &own = typeid(*object);
    for (const WrappedClass &wrapped : wrappedClasses())
        if (*wrapped.type == own)
            return wrapped.type;
    // QML makes its elements as subclasses of the registered types, and adds meta-objects for
    // the properties and functions declared in QML: those are skipped.
    const QMetaObject *meta = object->metaObject();
    while (meta && std::strstr(meta->className(), "_QML_"))
        meta = meta->superClass();
    for (const WrappedClass &wrapped : wrappedClasses())
        if (wrapped.meta == meta)
            return wrapped.type;
    return nullptr;
}

QObject *liveObject(py::handle wrapper)
{
    ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(wrapper.ptr());
    return checkedObject(holder ? holder->object() : nullptr,
                         [wrapper] { return py::str(py::type::handle_of(wrapper).attr("__name__")).cast<std::string>(); });
}

bool isWrapper(py::handle object) { return py::isinstance<QObject>(object); }

} // namespace vela
