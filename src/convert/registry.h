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

// Declared under the names "ObjectHolder" and "py::object"; a "py::object" is copied and destroyed
// as a Carried, under the interpreter lock.
VELA_DECLARE_NAMED_METATYPE(vela::ObjectHolder, vela::ObjectHolder, "ObjectHolder")
VELA_DECLARE_NAMED_METATYPE(pybind11::object, vela::Carried, "py::object")
