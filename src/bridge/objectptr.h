// The holder of every Python wrapper of a QObject. It follows the object with a guarded pointer,
// deletes it only when the wrapper created it and it is still alive (see deletion.h), and when Qt
// destroys the object first it takes the object's wrappers out of pybind11's instance table, so a
// new object at the same address never gets a dead wrapper.
#pragma once

// bridge/casters.h, which registers wrapper classes, reaches the class records through this header.
#include "bridge/wrappedclasses.h"
#include "convert/python.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <string>
#include <string_view>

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

    // Deletes the object when this holder owns it and it lives (deleteOwnedObject); the application
    // takes every other owned object with it.
    void deleteOwned();

    // Lets go of the owned object without deleting it: its deleter takes it over.
    QObject *takeOwned();

    // Set with the interpreter lock held, by an object whose destruction starts on its own thread,
    // for other threads that hold the lock and reach it through this wrapper: from then on they
    // find it deleted, without looking at the object, whose own destruction goes on meanwhile.
    void markDestroying() { destroying_ = true; }
    bool destroying() const { return destroying_; }

protected:
    QObject *raw_;

private:
    QPointer<QObject> object_;
    bool owned_;
    bool destroying_ = false;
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

// An object's Qt class as messages name it (not one QML derives for an element). It is read from
// the meta-object, which no thread changes, so it may be asked of an object of another thread.
std::string describeClass(const QObject &object);

// RuntimeError for the use of an object on a thread not its own, naming its class and the member
// used (none: the class alone). Its objectName stays out: its own thread may be writing it.
[[noreturn]] void raiseOtherThread(const QObject &object, std::string_view member);

// The object, when it is alive and belongs to the calling thread; otherwise RuntimeError naming the
// class (className() is only asked for the message of a deleted object) and the member used.
template <class ClassName>
QObject *checkedObject(QObject *object, ClassName className, std::string_view member = {})
{
    if (!object)
        throw std::runtime_error(std::string(className()) + ": the Qt object has been deleted");
    if (object->thread() != QThread::currentThread())
        raiseOtherThread(*object, member);
    return object;
}

// The checked object behind a wrapper instance, used through its member (none: unknown).
QObject *liveObject(py::handle wrapper, std::string_view member = {});

// Whether a wrapper owns the object.
bool ownedByWrapper(const QObject *object);

// Whether the object is an instance of the Python class QObject or of a subclass.
bool isWrapper(py::handle object);

} // namespace vela

PYBIND11_DECLARE_HOLDER_TYPE(T, vela::ObjectPtr<T>, true)
