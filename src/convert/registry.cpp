#include "convert/registry.h"

#include "convert/jsvalues.h"

namespace vela {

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
