/*
 * Converts values between Python and QVariant by Qt type id. registerConversions turns the value
 * type descriptions into pairs of function pointers, kept in the process state: a table indexed by
 * type id, and families that answer through a predicate. toPython, toVariant and isConvertible
 * find their pair through lookup, so the registration has to run before them. toVariantAuto gets
 * no type id and goes by the kind of the Python object instead.
 */
#include "convert/conversions.h"

#include "convert/errors.h"
#include "convert/tovariant.h"
#include "convert/valuetypes.h"
#include "convert/variant.h"
#include "process/process.h"

#include <climits>
#include <vector>

namespace vela {

namespace {

template <class T>
QVariant variantOf(int typeId, py::handle value)
{
    using Entry = ValueType<T>;
    // A description's own toVariant goes first because it is given the type id, which one entry
    // serving many ids needs, as ValueType<QObject *> does for its class check.
    if constexpr (hasToVariant<Entry>::value)
        return Entry::toVariant(typeId, value);
    else
        return QVariant::fromValue(Entry::read(value));
}

template <class T>
py::object pythonOf(const QVariant &value)
{
    if constexpr (std::is_void_v<T>)
        return ValueType<T>::toPython();
    else
        return ValueType<T>::toPython(value.value<T>());
}

template <class T>
ValueConversion conversionOf()
{
    using Entry = ValueType<T>;
    // A pointer left null marks a direction the type doesn't have; callers test it before calling.
    ValueConversion conversion{nullptr, nullptr};
    if constexpr (reachedByTypeId<T>()) {
        if constexpr (hasRead<Entry>::value || hasToVariant<Entry>::value)
            conversion.toVariant = variantOf<T>;
        if constexpr (hasToPython<Entry>::value)
            conversion.toPython = pythonOf<T>;
    }
    return conversion;
}

// An enumeration's values cross as the integers of its size: Qt 6 gives every enumeration a type
// of its own, Qt 5 those registered as meta types.
int integerTypeOfEnumeration(int typeId)
{
    if (!(qt::typeFlags(typeId) & QMetaType::IsEnumeration))
        return QMetaType::UnknownType;
    // An enumeration of 2 bytes takes the row of Short; with any size not listed, familyConversion
    // returns null.
    switch (QMetaType(typeId).sizeOf()) {
    case 1: return QMetaType::SChar;
    case 2: return QMetaType::Short;
    case 4: return QMetaType::Int;
    case 8: return QMetaType::LongLong;
    default: return QMetaType::UnknownType;
    }
}

// The table (Process::conversions) has a row for each type id it knows; families answer for the rest.
const ValueConversion *familyConversion(const Process &state, int typeId)
{
    for (const auto &family : state.conversionFamilies)
        if (family.first(typeId))
            return &family.second;
    const int integer = integerTypeOfEnumeration(typeId);
    // There is no bounds check here: the table must already reach the integer's id.
    return integer != QMetaType::UnknownType ? &state.conversions[size_t(integer)] : nullptr;
}

// The conversions of a type id, or null when it has none. Every value that crosses asks, so the
// common case, a row of the table, stays small enough to be inlined.
inline const ValueConversion *lookup(const Process &state, int typeId)
{
    // A negative id becomes a huge size_t and fails this test too.
    if (size_t(typeId) < state.conversions.size()) {
        const ValueConversion &row = state.conversions[size_t(typeId)];
        if (row.toVariant || row.toPython)
            return &row;
    }
    return familyConversion(state, typeId);
}

} // namespace

void registerConversions()
{
    Process &state = process();
    forEachValueType([&state](auto tag) {
        using T = typename decltype(tag)::type;
        const ValueConversion conversion = conversionOf<T>();
        if (!conversion.toVariant && !conversion.toPython)
            return;
        auto setRow = [&conversion, &rows = state.conversions](size_t id) {
            // With 11 rows, setting id 43 grows the table to 44 and leaves rows 11 to 42 null,
            // which lookup treats as absent. Growing can move the rows, so no pointer from lookup
            // may be held across it.
            if (rows.size() <= id)
                rows.resize(id + 1, ValueConversion{nullptr, nullptr});
            rows[id] = conversion;
        };
        setRow(size_t(qMetaTypeId<T>()));
        if constexpr (hasAlsoTypeId<ValueType<T>>::value)
            setRow(size_t(ValueType<T>::alsoTypeId));
        if constexpr (hasCovers<ValueType<T>>::value)
            state.conversionFamilies.emplace_back(&ValueType<T>::covers, conversion);
    });
    state.holderTypeId = typeids::objectHolder();
}

py::object toPython(int typeId, const QVariant &v)
{
    const Process &state = process();
    const ValueConversion *conversion = lookup(state, typeId);
    if (!conversion || !conversion->toPython)
        throw std::invalid_argument("Unsupported type");
    const int holderTypeId = state.holderTypeId;
    if (v.userType() != holderTypeId || typeId == holderTypeId)
        return conversion->toPython(v);
    // Reading a held Python object as another type runs our converters inside Qt: their errors
    // are kept and raised here.
    CallbackErrors errors;
    py::object result = conversion->toPython(v);
    // ObjectHolder::to catches what a reader throws and returns a default value; without this call
    // that default would pass for the result.
    errors.rethrow();
    return result;
}

QVariant toVariant(int typeId, py::handle value)
{
    const ValueConversion *conversion = lookup(process(), typeId);
    if (!conversion || !conversion->toVariant)
        throw std::invalid_argument("Unsupported type");
    return conversion->toVariant(typeId, value);
}

// Answers for the type id alone: toVariant can still throw on the particular value.
bool isConvertible(int typeId, py::handle)
{
    const ValueConversion *conversion = lookup(process(), typeId);
    return conversion && conversion->toVariant;
}

QVariant toVariantAuto(py::handle value)
{
    PyObject *v = value.ptr();
    // Python's bool is a subclass of int, so this test must come before PyLong_Check or True would
    // become 1.
    if (Py_TYPE(v) == &PyBool_Type)
        return QVariant(v == Py_True);
    if (PyLong_Check(v)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(v, &overflow);
        if (n == -1 && PyErr_Occurred())
            throw py::error_already_set();
        if (overflow)
            throw std::runtime_error("Overflow in extracting long.");
        // 2147483647 still fits an int, 2147483648 becomes a qlonglong, and 2**63 has already
        // thrown as overflow.
        if (n >= INT_MIN && n <= INT_MAX)
            return QVariant(int(n));
        return QVariant(qlonglong(n));
    }
    if (PyFloat_Check(v))
        return QVariant(PyFloat_AsDouble(v));
    if (PyUnicode_Check(v))
        return QVariant(readString(value));
    if (isDateTime(value))
        return QVariant(readDateTime(value));
    if (auto *holder = variantHolderOf(value))
        return keptForQt(holder->value);
    if (objectCrossing().isWrapper(value))
        return ValueType<QObject *>::toVariant(QMetaType::QObjectStar, value);
    return QVariant::fromValue(ObjectHolder(py::reinterpret_borrow<py::object>(value)));
}

QVariant ValueType<QObject *>::toVariant(int typeId, py::handle value)
{
    QObject *object = objectCrossing().read(value);
    const QMetaObject *target = typeId == QMetaType::QObjectStar ? nullptr : qt::metaObjectOf(typeId);
    // A null object passes unchecked, and so does any object when the id has no meta-object.
    if (object && target && !object->metaObject()->inherits(target))
        throw std::invalid_argument(std::string("Object is not a ") + target->className());
    // The variant holds a QObject * whatever typeId was asked for; the id only selects the class
    // to check against.
    return QVariant::fromValue(object);
}

} // namespace vela
