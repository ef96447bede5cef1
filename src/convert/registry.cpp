#include "convert/registry.h"

#include "convert/jsvalues.h"

namespace vela {

#if QT_VERSION_MAJOR == 5
namespace {

void destructPyObject(void *where) { static_cast<Carried *>(where)->~Carried(); }

void *constructPyObject(void *where, const void *copy)
{
    // py::object and Carried share one layout: a single owning PyObject pointer.
    if (copy)
        return new (where) Carried(*static_cast<const Carried *>(copy));
    return new (where) Carried();
}

static_assert(sizeof(Carried) == sizeof(py::object), "Carried must have the layout of py::object");

} // namespace

int registerPyObjectMetaType()
{
    return qt::registerRuntimeType({"py::object", int(sizeof(py::object)),
                                    QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::WasDeclaredAsMetaType, nullptr,
                                    destructPyObject, constructPyObject});
}
#endif

namespace typeids {
int objectHolder() { return of<ObjectHolder>(); }
int pyObject() { return of<py::object>(); }
bool isObjectPointer(int typeId)
{
    return typeId == QMetaType::QObjectStar || (qt::typeFlags(typeId) & QMetaType::PointerToQObject);
}
} // namespace typeids

void setObjectCrossing(const ObjectCrossing &objects) { process().objectCrossing = objects; }

const ObjectCrossing &objectCrossing()
{
    const ObjectCrossing &crossing = process().objectCrossing;
    if (!crossing.read)
        throw std::runtime_error("QObject conversions are not registered");
    return crossing;
}

void registerHolderMetaTypes()
{
    typeids::objectHolder();
    typeids::pyObject();
    // Values that hold the same objects are equal, so that writing one again changes nothing.
    qt::registerEquals<KeptObject>();
}

} // namespace vela
