#include "convert/registry.h"

namespace vela {

namespace {

void destructPyObject(void *where) { reinterpret_cast<Carried *>(where)->~Carried(); }

void *constructPyObject(void *where, const void *copy)
{
    // py::object and Carried share one layout: a single owning PyObject pointer.
    if (copy)
        return new (where) Carried(*reinterpret_cast<const Carried *>(copy));
    return new (where) Carried();
}

static_assert(sizeof(Carried) == sizeof(py::object), "Carried must have the layout of py::object");

} // namespace

int registerPyObjectMetaType()
{
    return QMetaType::registerNormalizedType(
        "py::object", destructPyObject, constructPyObject, int(sizeof(py::object)),
        QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::WasDeclaredAsMetaType,
        nullptr);
}

py::object ObjectHolder::toObject(bool *ok) const
{
    *ok = true;
    if (object_.empty() || !interpreterAlive())
        return py::object();
    py::gil_scoped_acquire gil;
    return object_.get();
}

namespace typeids {

// Each id is asked of Qt once and kept, so every caller compares against the same int.
template <class T>
int cached()
{
    static const int id = qMetaTypeId<T>();
    return id;
}

int objectHolder() { return cached<ObjectHolder>(); }
int pyObject() { return cached<py::object>(); }
int jsValue() { return cached<QJSValue>(); }
int pointVector() { return cached<QVector<QPoint>>(); }
int pointFVector() { return cached<QVector<QPointF>>(); }
int vector2DVector() { return cached<QVector<QVector2D>>(); }
int vector3DVector() { return cached<QVector<QVector3D>>(); }
int vector4DVector() { return cached<QVector<QVector4D>>(); }
int stringList_() { return cached<QList<QString>>(); }
bool isObjectPointer(int typeId)
{
    return typeId == QMetaType::QObjectStar || (QMetaType::typeFlags(typeId) & QMetaType::PointerToQObject);
}
} // namespace typeids

void registerHolderMetaTypes()
{
    typeids::objectHolder();
    typeids::pyObject();
    QMetaType::registerConverter<ObjectHolder, py::object>(&ObjectHolder::toObject);
}

} // namespace vela
