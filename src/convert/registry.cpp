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
int objectHolder()
{
    static const int id = qMetaTypeId<ObjectHolder>();
    return id;
}
int pyObject()
{
    static const int id = qMetaTypeId<py::object>();
    return id;
}
int jsValue()
{
    static const int id = qMetaTypeId<QJSValue>();
    return id;
}
int pointVector()
{
    static const int id = qMetaTypeId<QVector<QPoint>>();
    return id;
}
int pointFVector()
{
    static const int id = qMetaTypeId<QVector<QPointF>>();
    return id;
}
int vector2DVector()
{
    static const int id = qMetaTypeId<QVector<QVector2D>>();
    return id;
}
int vector3DVector()
{
    static const int id = qMetaTypeId<QVector<QVector3D>>();
    return id;
}
int vector4DVector()
{
    static const int id = qMetaTypeId<QVector<QVector4D>>();
    return id;
}
int stringList_()
{
    static const int id = qMetaTypeId<QList<QString>>();
    return id;
}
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
