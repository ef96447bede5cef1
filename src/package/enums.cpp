/*
 * Turns the int-valued Python enumerations found in a class body into Qt meta types and converts
 * their values both ways. declareEnums reads the members into an EnumType and enters it in two
 * tables of the process's shared state, by Python class and by type id. enumTypeOf looks in the
 * first and the converters in the second, so an enumeration must be declared before its values can
 * cross. Both directions refuse an int that no member has.
 */
#include "package/enums.h"

#include "compat/qtcompat.h"
#include "convert/errors.h"
#include "package/objectclass.h"
#include "process/process.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace vela {

namespace {

std::string pythonName(py::handle enumClass)
{
    return py::str(enumClass.attr("__qualname__"));
}

py::object enumModule()
{
    return py::module_::import("enum");
}

bool isFlagClass(py::handle enumClass)
{
    return PyObject_IsSubclass(enumClass.ptr(), enumModule().attr("Flag").ptr()) == 1;
}

// The members by name, aliases too, when every value is an int of Qt's enumerators' range.
bool readKeys(py::handle enumClass, std::vector<std::pair<QByteArray, int>> &keys)
{
    for (py::handle item : enumClass.attr("__members__").attr("items")()) {
        const py::object value = item[py::int_(1)].attr("value");
        // Exact ints only: True is an int to Python as well, and would otherwise pass as 1.
        if (!PyLong_CheckExact(value.ptr()))
            return false;
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        if (overflow || n < INT_MIN || n > INT_MAX)
            return false;
        keys.emplace_back(QByteArray::fromStdString(py::str(item[py::int_(0)])), int(n));
    }
    // An enumeration without members is refused too. After false, keys may hold the members read
    // so far, so callers drop it.
    return !keys.empty();
}

// The int an enumeration's value is written as: a member, or the int of one.
int intOf(const EnumType &type, py::handle value)
{
    PyObject *v = value.ptr();
    long long n;
    if (PyObject_TypeCheck(v, reinterpret_cast<PyTypeObject *>(type.pythonClass.ptr()))) {
        n = value.attr("value").cast<long long>();
    } else if (PyLong_Check(v) && !PyBool_Check(v) && !py::isinstance(value, enumModule().attr("Enum"))) {
        // The condition above refuses bools and members of other enumerations, which can be ints
        // to Python too, so another class's IntEnum member does not pass by its number.
        int overflow = 0;
        n = PyLong_AsLongLongAndOverflow(v, &overflow);
        if (overflow)
            throw py::value_error(type.outside(LLONG_MAX));
    } else {
        throw py::type_error("expected a member of " + pythonName(type.pythonClass) + " or its int, got " + typeName(value));
    }
    // The range is tested before narrowing: 4294967297 cast to int would become 1 and could pass
    // for a member of value 1.
    if (n < INT_MIN || n > INT_MAX || !type.has(int(n)))
        throw py::value_error(type.outside(n));
    return int(n);
}

// typeId must be that of a declared enumeration, as an unknown one gives a null pointer; the
// predicate in registerEnumConversions tests for this.
const EnumType &enumOfTypeId(int typeId)
{
    return *process().enumsByTypeId.value(typeId);
}

QVariant enumToVariant(int typeId, py::handle value)
{
    const int n = intOf(enumOfTypeId(typeId), value);
    return qt::variantOf(typeId, &n);
}

py::object enumToPython(const QVariant &value)
{
    const EnumType &type = enumOfTypeId(value.userType());
    const int n = *static_cast<const int *>(value.constData());
    if (!type.has(n))
        throw py::value_error(type.outside(n));
    // Calling the class looks the member up by value: with RED = 1 and an alias CRIMSON = 1, 1
    // comes back as RED.
    return type.pythonClass(n);
}

} // namespace

bool EnumType::has(int value) const
{
    return std::any_of(keys.begin(), keys.end(), [value](const auto &key) { return key.second == value; });
}

std::string EnumType::outside(long long value) const
{
    std::string members;
    for (const auto &[key, n] : keys)
        members += (members.empty() ? "" : ", ") + key.toStdString() + "=" + std::to_string(n);
    // LLONG_MAX stands for an int that did not fit long long, as intOf passes it.
    return pythonName(pythonClass) + " has no member of value " + (value == LLONG_MAX ? std::string("this large") : std::to_string(value))
        + "; its members are " + members;
}

bool isEnumClass(py::handle spec)
{
    // issubclass raises for something that is not a class, so that is ruled out first.
    return PyType_Check(spec.ptr()) && PyObject_IsSubclass(spec.ptr(), enumModule().attr("Enum").ptr()) == 1;
}

void requireIntEnum(py::handle enumClass)
{
    std::vector<std::pair<QByteArray, int>> keys;
    // Flag members have int values, so readKeys would accept them; they are tested apart.
    if (isFlagClass(enumClass))
        throw py::type_error(pythonName(enumClass) + ": enum.Flag classes are not enumerations vela converts");
    if (!readKeys(enumClass, keys))
        throw py::type_error(pythonName(enumClass)
                             + ": an enumeration has members of int values, as an enum.IntEnum (32-bit ints)");
}

const EnumType &enumTypeOf(py::handle enumClass)
{
    requireIntEnum(enumClass);
    const EnumType *type = process().enumsByClass.value(reinterpret_cast<PyTypeObject *>(enumClass.ptr()));
    if (!type)
        throw py::type_error(pythonName(enumClass) + ": declare the enumeration in the body of a vela.Object class");
    return *type;
}

std::vector<const EnumType *> declareEnums(py::handle cls, const QByteArray &className)
{
    std::vector<const EnumType *> declared;
    // The class's own __dict__ leaves out enumerations inherited from a base, which belong to that
    // base.
    for (py::handle item : cls.attr("__dict__").attr("items")()) {
        const py::object value = item[py::int_(1)];
        auto type = std::make_unique<EnumType>();
        if (!isEnumClass(value) || isFlagClass(value) || !readKeys(value, type->keys))
            continue;
        auto *pythonClass = reinterpret_cast<PyTypeObject *>(value.ptr());
        Process &state = process();
        if (const EnumType *taken = state.enumsByClass.value(pythonClass))
            throw py::type_error(std::string(py::str(cls.attr("__name__"))) + ": the enumeration " + pythonName(value)
                                 + " belongs to " + taken->qualifiedName.split(':').first().toStdString() + " already");
        type->name = QByteArray::fromStdString(py::str(item[py::int_(0)]));
        type->qualifiedName = className + "::" + type->name;
        type->pythonClass = value;
        type->typeId = registerTypeOfSize<int>(type->qualifiedName, nullptr, qt::relocatable | QMetaType::IsEnumeration);
        // Enumerations are never freed, as the meta types Qt keeps name them.
        const EnumType *made = type.release();
        state.enumsByClass.insert(pythonClass, made);
        state.enumsByTypeId.insert(made->typeId, made);
        declared.push_back(made);
    }
    return declared;
}

void registerEnumConversions()
{
    // The predicate reads the table at each call, so enumerations declared later are covered
    // without another registration.
    process().conversionFamilies.emplace_back([](int typeId) { return process().enumsByTypeId.contains(typeId); },
                                              ValueConversion{enumToVariant, enumToPython});
}

} // namespace vela
