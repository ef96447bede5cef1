// The arguments and results of a vela.Object's slots, between Qt's storage of a member's type and
// Python: values as convert/qtvalue.h converts them, objects as instances of the member's class.
// QML's calls into Python slots go through them: they are local to the one file that includes this
// header, so that the compiler inlines them there as it does that file's own functions.
#pragma once

#include "bridge/casters.h"
#include "bridge/objectptr.h"
#include "convert/jsvalues.h"
#include "convert/qtvalue.h"
#include "package/objectclass.h"

#include <QQmlEngine>

#include <string>

namespace vela {
namespace {

// The Python value of the member type's value at address.
py::object fromQt(const MemberType &type, void *address)
{
    switch (type.kind) {
    case MemberType::Value:
        return qtValueToPython(type.typeId, address);
    case MemberType::Any:
        return qtValueToPython(QMetaType::QVariant, address);
    case MemberType::Object:
        return objectToPython(*static_cast<QObject **>(address));
    case MemberType::List:
    case MemberType::None:
        break;
    }
    return py::none();
}

// Stores value as the member type at target, which holds a value of that type; TypeError when it
// does not convert.
void toQt(const MemberType &type, py::handle value, void *target)
{
    switch (type.kind) {
    case MemberType::Value:
        pythonToQtValue(type.typeId, value, target);
        break;
    case MemberType::Any:
        *static_cast<QVariant *>(target) = jsVariant(value);
        break;
    case MemberType::Object: {
        QObject *object = nullptr;
        if (!value.is_none()) {
            if (!py::isinstance(value, type.objectClass))
                throw py::type_error("expected " + std::string(py::str(type.objectClass.attr("__name__"))) + " or None");
            object = liveObject(value);
            // QML would otherwise take an object without a parent for its own and delete it.
            if (ownedByWrapper(object))
                QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        }
        *static_cast<QObject **>(target) = object;
        break;
    }
    case MemberType::List:
    case MemberType::None:
        break;
    }
}

} // namespace
} // namespace vela
