// The holder of every Python wrapper of a QObject. It follows the object with a guarded pointer,
// deletes it only when the wrapper created it and it is still alive, and when Qt destroys the
// object first it takes the object's wrappers out of pybind11's instance table, so a new object
// at the same address never gets a dead wrapper.
#pragma once

#include "convert/python.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <typeinfo>

namespace vela {

class ObjectPtrBase {
public:
    ObjectPtrBase(QObject *object, bool owned);
    ObjectPtrBase(ObjectPtrBase &&other) noexcept;
    ObjectPtrBase(const ObjectPtrBase &) = delete;
    ObjectPtrBase &operator=(const ObjectPtrBase &) = delete;
    ~ObjectPtrBase();

    QObject *object() const { return object_.data(); }
    bool owned() const { return owned_; }

    // Deletes the object when this holder owns it and it lives; the application takes every other
    // owned object with it.
    void deleteOwned();

    // Lets go of the owned object without deleting it: its deleter takes it over.
    QObject *takeOwned();

protected:
    QObject *raw_;

private:
    QPointer<QObject> object_;
    bool owned_;
    QMetaObject::Connection forget_;
};

template <class T>
class ObjectPtr : public ObjectPtrBase {
public:
    // A wrapper of an object that Qt owns.
    explicit ObjectPtr(T *object) : ObjectPtrBase(object, false) {}
    // A wrapper that owns the object it was constructed with.
    static ObjectPtr owning(T *object) { return ObjectPtr(object, true); }

    // The address the wrapper was made for; pybind11 reads it only while the object lives.
    T *get() const { return static_cast<T *>(raw_); }

private:
    ObjectPtr(T *object, bool owned) : ObjectPtrBase(object, owned) {}
};

// The object, when it is alive and belongs to the calling thread; otherwise RuntimeError naming the
// class (className() is only asked for the message).
template <class ClassName>
QObject *checkedObject(QObject *object, ClassName className)
{
    if (!object)
        throw std::runtime_error(std::string(className()) + ": the Qt object has been deleted");
    if (object->thread() != QThread::currentThread())
        throw std::runtime_error(std::string(className()) + ": the Qt object belongs to another thread");
    return object;
}

// The checked object behind a wrapper instance.
QObject *liveObject(py::handle wrapper);

// Whether a wrapper owns the object.
bool ownedByWrapper(const QObject *object);

// Whether the object is an instance of the Python class QObject or of a subclass.
bool isWrapper(py::handle object);

// Records that the C++ class with this meta-object is wrapped as its own Python class.
void recordWrappedClass(const QMetaObject &meta, const std::type_info &type);

// The recorded class an object is wrapped as, or null for the class the caller declares.
const std::type_info *registeredType(const QObject *object);

// Deletes the application whose wrapper went away while Qt code was on the stack, once none is.
void deletePendingApplication();

// Deletes every object a wrapper owns, the application last: at interpreter exit, so that no Qt
// thread is left waiting for the interpreter.
void deleteOwnedObjects();

// For py::custom_type_setup of the QObject class, whose subclasses inherit it: makes wrappers
// visible to the garbage collector, which asks a wrapper owning its object for the Python
// references held in that object's tree, and breaks an unreachable cycle by deleting the object.
void makeCollectable(PyHeapTypeObject *type);

} // namespace vela

PYBIND11_DECLARE_HOLDER_TYPE(T, vela::ObjectPtr<T>, true)
