// Python classes that are Qt classes: a subclass of vela.Object declares properties, signals and
// slots in its body, from which define_class builds a meta-object and a description of its members.
// Its instances are PythonObjects (pythonobject.h).
#pragma once

#include "compat/qtcompat.h"
#include "convert/python.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>
#include <QVariant>

#include <new>
#include <vector>

namespace vela {

struct EnumType;

// The type of a property, a parameter or a result.
struct MemberType {
    enum Kind {
        Value,  // a Qt value type (int, QString, QPointF...), stored as its QVariant
        Any,    // any Python value: JavaScript arrays and objects for lists and dicts
        Object, // an instance of a vela.Object subclass
        None,   // no result
        List,   // the items of a list property, objects of objectClass
    };
    Kind kind = None;
    int typeId = QMetaType::Void;
    QByteArray typeName;
    py::object objectClass; // for Object: the class values must be instances of
    const EnumType *enumeration = nullptr; // for a Value of an enumeration of a class body (enums.h)
};

struct PropertySpec {
    QByteArray name;
    MemberType type;
    bool readonly;
    QVariant initial;
    py::object initialPython;
    int notifyMethod; // index into ObjectClass::methods
    py::object getter; // for a property Python computes (accessors.h); null for a stored value
    py::object setter; // null for none

    // The Python value an instance starts with: a default that is a list, dict or set is copied
    // for each instance, which would otherwise all share and change the one object.
    py::object initialFor() const;
};

struct MethodSpec {
    QByteArray name;
    py::object pythonName; // interned, for calls
    bool isSignal;
    std::vector<MemberType> parameters;
    MemberType result;
    const QMetaObject *level = nullptr; // the meta-object that declares it
    int localSignal = -1;               // for signals: the index among the signals of level
    int absoluteIndex = -1;             // the meta-method index
};

// What one Python class declares, with what its bases declare before it, in the order of the
// meta-object's members past QObject's. Classes and their descriptions live as long as the process.
struct ObjectClass {
    QByteArray className;
    const QMetaObject *meta = nullptr;
    const ObjectClass *base = nullptr;
    py::object pythonClass;
    std::vector<PropertySpec> properties;
    std::vector<MethodSpec> methods;
    std::vector<const EnumType *> enums; // the bases' and its own
    int pointerTypeId = 0;
    int listTypeId = 0; // once registered for QML

    bool derivesFrom(const ObjectClass &other) const;
};

// The description of a class define_class defined, or null for any other object.
ObjectClass *classOf(py::handle type);

// The member type a declaration names: int, float, bool, str, object, a Qt value type by name, a
// vela.Object subclass or an enumeration of a class body; TypeError for anything else.
MemberType resolveType(py::handle spec);

// The type of a list property whose items are of itemClass, a vela.Object subclass or any
// vela_.QObject class; TypeError for anything else.
MemberType listType(py::handle itemClass);

// The check a declaration makes of its type before its class exists: an enumeration is resolved
// with the class whose body declares it.
void checkDeclaredType(py::handle spec);

// Whether writing b where a is stored changes nothing: equal values of the same type, since
// JavaScript tells 1 from true; values that cannot be compared count as changed.
bool samePythonValue(py::handle a, py::handle b);

// Registers a type name for values of T, such as the pointer and list types by which Qt and QML
// find a class.
template <class T>
int registerTypeOfSize(const QByteArray &name, const QMetaObject *meta, QMetaType::TypeFlags flags)
{
    return qt::registerRuntimeType(
        {name, int(sizeof(T)), flags, meta, [](void *where) { static_cast<T *>(where)->~T(); },
         [](void *where, const void *copy) -> void * { return copy ? new (where) T(*static_cast<const T *>(copy)) : new (where) T(); }});
}

// define_class.
void registerObjectClasses(py::module_ &module);

} // namespace vela
