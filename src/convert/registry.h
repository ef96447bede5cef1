// The two meta types that carry a Python object inside a QVariant, "ObjectHolder" (a Python value
// with no Qt counterpart) and "py::object" (a plain carrier, the type of CanvasView's painter
// property), the type ids the conversions compare against, and how QObject pointers cross.
#pragma once

#include "compat/qtcompat.h"
#include "convert/carried.h"
#include "process/process.h"

#include <QMetaType>
#include <QVariant>

class QObject;

namespace vela {

// One Python object travelling through Qt. Copies share the object (a new reference each) and
// take the interpreter lock, so QML may copy such values on any thread.
class ObjectHolder {
public:
    ObjectHolder() = default;
    explicit ObjectHolder(py::object object) : object_(std::move(object)) {}

    const Carried &carried() const { return object_; }
    bool empty() const { return object_.empty(); }

    // The converter Qt runs to read the held object as T: one for every value type whose
    // description accepts carried objects (convert/converters.cpp).
    template <class T>
    T to(bool *ok) const;

private:
    Carried object_;
};

#if QT_VERSION_MAJOR == 5
// Registers "py::object" with construct and destruct functions that take the interpreter lock.
int registerPyObjectMetaType();
#endif

namespace typeids {
// Each id is asked of Qt once and kept, so every caller compares against the same int.
template <class T>
int of()
{
    static const int id = qMetaTypeId<T>();
    return id;
}
int objectHolder();
int pyObject();
bool isObjectPointer(int typeId);
} // namespace typeids

// How QObject pointers cross (ObjectCrossing, kept in the process's state): the object bridge sets
// it when it registers its classes.
void setObjectCrossing(const ObjectCrossing &crossing);
const ObjectCrossing &objectCrossing();

// registerValueConversion's pieces.
void registerHolderMetaTypes();
void registerHolderConverters();

} // namespace vela

#if QT_VERSION_MAJOR == 5
// Declared by hand for the names "ObjectHolder" and "py::object"; the dummy pointer keeps
// qRegisterMetaType from asking this very specialisation for the id while it registers it.
template <>
struct QMetaTypeId<vela::ObjectHolder> {
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static const int id =
            qRegisterMetaType<vela::ObjectHolder>("ObjectHolder", reinterpret_cast<vela::ObjectHolder *>(quintptr(-1)));
        return id;
    }
};

template <>
struct QMetaTypeId<pybind11::object> {
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static const int id = vela::registerPyObjectMetaType();
        return id;
    }
};
#else
// Qt 6 finds a type's name, construction and destruction in its interface record, which these two
// replace: for the names "ObjectHolder" and "py::object", and so that a "py::object" is copied and
// destroyed as a Carried, under the interpreter lock.
namespace QtPrivate {

template <>
struct QMetaTypeInterfaceWrapper<vela::ObjectHolder> {
    using Type = QMetaTypeForType<vela::ObjectHolder>;
    static constexpr QMetaTypeInterface metaType = {
        0, alignof(vela::ObjectHolder), sizeof(vela::ObjectHolder), QMetaTypeTypeFlags<vela::ObjectHolder>::Flags, 0,
        nullptr, "ObjectHolder", Type::getDefaultCtr(), Type::getCopyCtr(), Type::getMoveCtr(), Type::getDtor(),
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

template <>
struct QMetaTypeInterfaceWrapper<pybind11::object> {
    using Type = QMetaTypeForType<vela::Carried>;
    static_assert(sizeof(vela::Carried) == sizeof(pybind11::object), "Carried must have the layout of py::object");
    static constexpr QMetaTypeInterface metaType = {
        0, alignof(vela::Carried), sizeof(vela::Carried), QMetaTypeTypeFlags<vela::Carried>::Flags, 0, nullptr,
        "py::object", Type::getDefaultCtr(), Type::getCopyCtr(), Type::getMoveCtr(), Type::getDtor(),
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

} // namespace QtPrivate
#endif
