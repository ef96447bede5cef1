#include "bridge/objectptr.h"

#include "bridge/deletion.h"
#include "convert/internals.h"
#include "process/process.h"

#include <cstring>
#include <utility>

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
        process().owningHolders.insert(this);
}

ObjectPtrBase::ObjectPtrBase(ObjectPtrBase &&other) noexcept
    : raw_(other.raw_), object_(std::move(other.object_)), owned_(other.owned_), forget_(std::move(other.forget_))
{
    if (owned_) {
        std::set<ObjectPtrBase *> &owners = process().owningHolders;
        owners.erase(&other);
        owners.insert(this);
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
    process().owningHolders.erase(this);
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

std::string describeClass(const QObject &object)
{
    const QMetaObject *meta = object.metaObject();
    while (meta->superClass() && std::strstr(meta->className(), "_QML"))
        meta = meta->superClass();
    return meta->className();
}

void raiseOtherThread(const QObject &object, std::string_view member)
{
    std::string used = describeClass(object);
    if (!member.empty())
        used += "." + std::string(member);
    throw std::runtime_error(used + ": used on another thread than the object's; from a worker thread, reach the UI "
                             "through QTimer.single_shot or the signals and properties of a vela.Object");
}

QObject *liveObject(py::handle wrapper, std::string_view member)
{
    const auto className = [wrapper] { return py::str(py::type::handle_of(wrapper).attr("__name__")).cast<std::string>(); };
    ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(wrapper.ptr());
    // No holder yet: a subclass's __init__ uses the object before its base __init__ made it.
    if (!holder)
        throw py::type_error(className() + ": the object is used before its base __init__ ran; call super().__init__() "
                             "first in " + className() + ".__init__");
    return checkedObject(holder->object(), className, member);
}

// A type check without Python code, since the garbage collector asks it.
bool isWrapper(py::handle object)
{
    return PyType_IsSubtype(Py_TYPE(object.ptr()), reinterpret_cast<PyTypeObject *>(py::type::handle_of<QObject>().ptr()));
}

} // namespace vela
