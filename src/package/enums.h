// Python enumerations declared in the body of a vela.Object class: each is an enumerator of the
// class's meta-object and a meta type of its own ("Counter::Color"), whose values are the ints of
// its members in Qt and QML and the members themselves in Python.
#pragma once

#include "convert/python.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace vela {

struct EnumType {
    QByteArray name;          // as the class body names it
    QByteArray qualifiedName; // the class's Qt name, "::", the name
    py::object pythonClass;
    std::vector<std::pair<QByteArray, int>> keys; // every member, aliases too, in declaration order
    int typeId = 0;

    bool has(int value) const;
    // The ValueError message for a value outside the enumeration.
    std::string outside(long long value) const;
};

// Whether spec is an enum.Enum class.
bool isEnumClass(py::handle spec);

// The enumeration of an enum.Enum class: TypeError for one whose values are not all ints (flags
// included), or that no vela.Object class body declared.
const EnumType &enumTypeOf(py::handle enumClass);

// TypeError unless the enum.Enum class could be an enumeration: what a declaration checks before
// its class exists.
void requireIntEnum(py::handle enumClass);

// The int-valued enumerations of a class body, in its order, each made a meta type named after
// className; TypeError for one another class declared already. Non-int enums are left alone.
std::vector<const EnumType *> declareEnums(py::handle cls, const QByteArray &className);

// The conversions of the enumerations' meta types: the members in Python, their ints in Qt.
void registerEnumConversions();

} // namespace vela
