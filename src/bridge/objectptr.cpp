#include "bridge/objectptr.h"

#include "bridge/casters.h"
#include "bridge/heldreferences.h"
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

// Visits the references held in the tree of an owned object. Subtrees that other wrappers own are
// theirs to report: the collector must see each reference once.
int visitTree(const QObject *object, visitproc visit, void *arg)
{
    if (const int result = visitHeldReferences(object, visit, arg))
        return result;
    for (const QObject *child : object->children()) {
        // A parent deleting its children nulls each entry first; a collection can run meanwhile.
        if (!child || ownedByWrapper(child))
            continue;
        if (const int result = visitTree(child, visit, arg))
            return result;
    }
    return 0;
}

int traverseWrapper(PyObject *self, visitproc visit, void *arg)
{
    Py_VISIT(Py_TYPE(self));
    const ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(self);
    const QObject *object = holder && holder->owned() ? holder->object() : nullptr;
    // The tree is walked only on its own thread, where nothing changes it meanwhile; elsewhere its
    // references stay unreported, which only keeps objects alive longer.
    if (object && object->thread() == QThread::currentThread())
        return visitTree(object, visit, arg);
    return 0;
}

// Deleting the object releases what its tree holds, which breaks the cycle.
int clearWrapper(PyObject *self)
{
    if (ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(self))
        holder->deleteOwned();
    return 0;
}

// pybind11's deallocation of instances, which leaves them tracked by the collector.
destructor deallocateInstance;

void deallocateWrapper(PyObject *self)
{
    // The holder's destructor runs Python code, which may start a collection: it must not meet
    // this half-destroyed instance.
    PyObject_GC_UnTrack(self);
    deallocateInstance(self);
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

// Deletes an object a holder has let go of. While Python code runs inside Qt code, the object may
// be on the stack below: the application is then deleted once its event loop has returned, any other
// object once control is back in the event loop.
void deleteOwnedObject(QObject *object)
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
        std::vector<QPointer<QObject>> others = std::exchange(pendingObjects(), {});
        for (ObjectPtrBase *other : owners())
            if (QObject *owned = other->takeOwned())
                others.emplace_back(owned);
        for (const QPointer<QObject> &other : others)
            deleteNow(other.data());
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

bool ownedByWrapper(const QObject *object)
{
    bool owned = false;
    internals::forEachInstance(object, [&owned](PyObject *instance) {
        const ObjectPtrBase *holder = holderOfWrapper(instance);
        owned = owned || (holder && holder->owned());
    });
    return owned;
}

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
    deleteOwned();
}

QObject *ObjectPtrBase::takeOwned()
{
    return owned_ ? std::exchange(object_, {}).data() : nullptr;
}

void ObjectPtrBase::deleteOwned()
{
    // Deleting runs Python code (connections release their callables), which may release holders:
    // each holder lets go of its object before the deletion starts, so that none deletes it again.
    if (QObject *object = takeOwned())
        deleteOwnedObject(object);
}

void deletePendingApplication()
{
    if (pendingApplication && callbackDepth() == 0)
        deleteOwnedObject(pendingApplication.data());
}

void deleteOwnedObjects()
{
    // Every holder lets go first: deleting runs Python code that may release holders.
    std::vector<QPointer<QObject>> applications;
    std::vector<QPointer<QObject>> others = std::exchange(pendingObjects(), {});
    for (ObjectPtrBase *owner : owners())
        if (QObject *object = owner->takeOwned())
            (qobject_cast<QCoreApplication *>(object) ? applications : others).emplace_back(object);
    for (const QPointer<QObject> &object : others)
        deleteNow(object.data());
    for (const QPointer<QObject> &application : applications)
        deleteNow(application.data());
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

// A type check without Python code, since the garbage collector asks it.
bool isWrapper(py::handle object)
{
    return PyType_IsSubtype(Py_TYPE(object.ptr()), reinterpret_cast<PyTypeObject *>(py::type::handle_of<QObject>().ptr()));
}

void makeCollectable(PyHeapTypeObject *heapType)
{
    PyTypeObject *type = &heapType->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = traverseWrapper;
    type->tp_clear = clearWrapper;
    deallocateInstance = type->tp_base->tp_dealloc;
    type->tp_dealloc = deallocateWrapper;
}

} // namespace vela
