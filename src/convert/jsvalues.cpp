#include "convert/jsvalues.h"

#include "convert/readers.h"
#include "convert/topython.h"
#include "convert/tovariant.h"
#include "convert/variant.h"

#include <QJSValueIterator>

#include <algorithm>
#include <vector>

namespace vela {

namespace {

// How deep the value being converted on this thread is nested. Per thread, as one conversion can
// start another through the conversions by type id.
thread_local int jsValueNesting = 0;

} // namespace

namespace {

constexpr int maxNesting = 256;

// The arrays and objects being converted on this thread, either way. One conversion may start
// another through the conversions by type id (a list holding a QJSValue holding a list), so the
// count is kept outside any one of them.

// One more level of array or object, for as long as it lives.
class NestingLevel {
public:
    NestingLevel()
    {
        if (jsValueNesting == maxNesting)
            throw py::value_error("JavaScript value nested more than " + std::to_string(maxNesting) + " levels deep");
        ++jsValueNesting;
    }
    ~NestingLevel() { --jsValueNesting; }
    NestingLevel(const NestingLevel &) = delete;
    NestingLevel &operator=(const NestingLevel &) = delete;
};

// How the Qt objects in a value are held: as their pointers, for a value Qt takes at once, or as
// KeptObjects, for a value that is stored.
enum class Objects { AsPointers, Kept };

QVariant convert(py::handle value, Objects objects);

QVariantList listFrom(const py::sequence &items, Objects objects)
{
    const NestingLevel level;
    QVariantList list;
    list.reserve(int(items.size()));
    for (py::handle item : items)
        list.append(convert(item, objects));
    return list;
}

QVariantMap mapFrom(const py::dict &items, Objects objects)
{
    const NestingLevel level;
    QVariantMap map;
    for (auto [key, item] : items) {
        if (!PyUnicode_Check(key.ptr()))
            throw py::type_error("vela.js: dict keys must be str, not " + typeName(key));
        map.insert(readString(key), convert(item, objects));
    }
    return map;
}

// The stored form of a value that Qt or a Variant holds: lists and maps rebuilt with a new
// KeptObject for each Qt object and a new holder for each Python object, so that nothing in it is
// shared with another value; owners are kept only when the interpreter is held.
QVariant rebuiltToKeep(const QVariant &value, bool withOwners)
{
    const int type = value.userType();
    if (type == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant &item : *static_cast<const QVariantList *>(value.constData()))
            list.append(rebuiltToKeep(item, withOwners));
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map;
        const auto &items = *static_cast<const QVariantMap *>(value.constData());
        for (auto item = items.cbegin(); item != items.cend(); ++item)
            map.insert(item.key(), rebuiltToKeep(item.value(), withOwners));
        return map;
    }
    if (type == typeids::of<KeptObject>()) {
        const auto &kept = *static_cast<const KeptObject *>(value.constData());
        return QVariant::fromValue(withOwners ? kept : KeptObject{kept.object, {}});
    }
    if (typeids::isObjectPointer(type))
        return QVariant::fromValue(KeptObject{*static_cast<QObject *const *>(value.constData()), {}});
    if (type == typeids::objectHolder())
        return QVariant::fromValue(ObjectHolder(*static_cast<const ObjectHolder *>(value.constData())));
    return value;
}

// Whether a kept object in a stored value passes test.
template <class Test>
bool anyKept(const QVariant &value, const Test &test)
{
    const int type = value.userType();
    if (type == typeids::of<KeptObject>())
        return test(*static_cast<const KeptObject *>(value.constData()));
    const auto inItem = [&](const QVariant &item) { return anyKept(item, test); };
    if (type == QMetaType::QVariantList) {
        const auto &items = *static_cast<const QVariantList *>(value.constData());
        return std::any_of(items.begin(), items.end(), inItem);
    }
    if (type == QMetaType::QVariantMap) {
        const auto &items = *static_cast<const QVariantMap *>(value.constData());
        return std::any_of(items.begin(), items.end(), inItem);
    }
    return false;
}

QVariant resolved(const QVariant &value)
{
    const int type = value.userType();
    if (type == typeids::of<KeptObject>())
        return QVariant::fromValue(static_cast<const KeptObject *>(value.constData())->object.data());
    if (type == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant &item : *static_cast<const QVariantList *>(value.constData()))
            list.append(resolved(item));
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map;
        const auto &items = *static_cast<const QVariantMap *>(value.constData());
        for (auto item = items.cbegin(); item != items.cend(); ++item)
            map.insert(item.key(), resolved(item.value()));
        return map;
    }
    return value;
}

// The plain Python value of a numpy scalar or of a 1-D array of booleans or numbers, which
// JavaScript holds as a number or an array of numbers; null for any other value.
py::object fromNumpy(py::handle value)
{
    PyObject *v = value.ptr();
    if (PyArray_IsScalar(v, Generic))
        return value.attr("item")();
    if (!PyArray_Check(v))
        return py::object();
    auto *array = reinterpret_cast<PyArrayObject *>(v);
    const char kind = PyArray_DESCR(array)->kind;
    if (PyArray_NDIM(array) == 1 && (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f'))
        return value.attr("tolist")();
    return py::object();
}

// JavaScript's own arrays and objects; values wrapped from Qt are objects too.
bool isContainer(const QJSValue &j)
{
    return j.isArray() || (j.isObject() && !j.isVariant() && !j.isQObject() && !j.isQMetaObject());
}

py::object fromJs(const QJSValue &j, std::vector<QJSValue> &ancestors);

// ancestors holds the arrays and objects being converted, so that a value that contains itself
// is refused instead of followed for ever.
py::object fromJsContainer(const QJSValue &j, std::vector<QJSValue> &ancestors)
{
    for (const QJSValue &ancestor : ancestors)
        if (ancestor.strictlyEquals(j))
            throw py::value_error("Cannot convert a JavaScript value that contains itself");
    const NestingLevel level;
    ancestors.push_back(j);
    py::object result;
    if (j.isArray()) {
        py::list list;
        const int n = j.property("length").toInt();
        for (int i = 0; i < n; ++i)
            list.append(fromJs(j.property(quint32(i)), ancestors));
        result = std::move(list);
    } else {
        py::dict dict;
        QJSValueIterator it(j);
        while (it.hasNext()) {
            it.next();
            dict[pyFrom(it.name())] = fromJs(it.value(), ancestors);
        }
        result = std::move(dict);
    }
    ancestors.pop_back();
    return result;
}

py::object fromJs(const QJSValue &j, std::vector<QJSValue> &ancestors)
{
    if (j.isNull())
        return py::none();
    if (j.isNumber())
        return py::float_(j.toNumber());
    if (j.isBool())
        return py::bool_(j.toBool());
    if (j.isString())
        return pyFrom(j.toString());
    if (j.isDate())
        return makeDateTime(j.toDateTime());
    if (isContainer(j))
        return fromJsContainer(j, ancestors);
    if (j.isVariant()) {
        const QVariant wrapped = j.toVariant();
        return toPython(wrapped.userType(), wrapped);
    }
    if (j.isQObject())
        return objectCrossing().toPython(j.toQObject());
    if (j.isQMetaObject())
        return py::cast(j.toQMetaObject(), py::return_value_policy::reference);
    throw py::value_error("Unsupported QJSValue");
}

QVariant convert(py::handle value, Objects objects)
{
    PyObject *v = value.ptr();
    if (v == Py_None)
        return QVariant::fromValue(nullptr);
    if (PyList_Check(v) || PyTuple_Check(v))
        return listFrom(py::reinterpret_borrow<py::sequence>(value), objects);
    if (PyDict_Check(v))
        return mapFrom(py::reinterpret_borrow<py::dict>(value), objects);
    if (const py::object plain = fromNumpy(value))
        return convert(plain, objects);
    if (PyLong_Check(v) && !PyBool_Check(v)) {
        // JavaScript's numbers are doubles: an int beyond 64 bits is one too.
        int overflow = 0;
        PyLong_AsLongLongAndOverflow(v, &overflow);
        if (overflow) {
            const double number = PyLong_AsDouble(v);
            if (number == -1.0 && PyErr_Occurred())
                throw py::error_already_set();
            return QVariant(number);
        }
    }
    if (objects == Objects::Kept) {
        if (objectCrossing().isWrapper(value))
            return QVariant::fromValue(KeptObject{objectCrossing().read(value), Carried(py::reinterpret_borrow<py::object>(value))});
        if (const VariantHolder *holder = variantHolderOf(value))
            return rebuiltToKeep(holder->value, true);
    }
    return toVariantAuto(value);
}

} // namespace

QVariant jsVariant(py::handle value)
{
    return convert(value, Objects::AsPointers);
}

QVariant jsVariantToKeep(py::handle value)
{
    return convert(value, Objects::Kept);
}

QVariant keptFromQt(const QVariant &value)
{
    return rebuiltToKeep(value, false);
}

QVariant copiedToKeep(const QVariant &stored)
{
    return rebuiltToKeep(stored, true);
}

QVariant keptForQt(const QVariant &stored)
{
    return keepsObjects(stored) ? resolved(stored) : stored;
}

bool keepsObjects(const QVariant &stored)
{
    return anyKept(stored, [](const KeptObject &) { return true; });
}

bool lostKeptObject(const QVariant &stored)
{
    return anyKept(stored, [](const KeptObject &kept) { return kept.object.isNull(); });
}

QList<QObject *> keptObjects(const QVariant &stored)
{
    QList<QObject *> objects;
    anyKept(stored, [&objects](const KeptObject &kept) {
        if (kept.object)
            objects.append(kept.object.data());
        return false;
    });
    return objects;
}

int visitKept(const QVariant &stored, visitproc visit, void *arg)
{
    const int type = stored.userType();
    if (type == typeids::of<KeptObject>()) {
        Py_VISIT(static_cast<const KeptObject *>(stored.constData())->owner.ref().ptr());
    } else if (type == typeids::objectHolder()) {
        Py_VISIT(static_cast<const ObjectHolder *>(stored.constData())->carried().ref().ptr());
    } else if (type == QMetaType::QVariantList) {
        for (const QVariant &item : *static_cast<const QVariantList *>(stored.constData()))
            if (const int result = visitKept(item, visit, arg))
                return result;
    } else if (type == QMetaType::QVariantMap) {
        for (const QVariant &item : *static_cast<const QVariantMap *>(stored.constData()))
            if (const int result = visitKept(item, visit, arg))
                return result;
    }
    return 0;
}

QVariantList jsList(py::handle value)
{
    const QVariant converted = jsVariant(value);
    if (converted.userType() != QMetaType::QVariantList)
        throw py::type_error("expected a list, a tuple or a 1-D numeric array, not " + typeName(value));
    return converted.toList();
}

QVariantMap jsMap(py::handle value)
{
    const QVariant converted = jsVariant(value);
    if (converted.userType() != QMetaType::QVariantMap)
        throw py::type_error("expected a dict, not " + typeName(value));
    return converted.toMap();
}

py::object pyFrom(const QVariantList &list)
{
    const NestingLevel level;
    py::list result(size_t(list.size()));
    for (int i = 0; i < list.size(); ++i)
        result[size_t(i)] = toPython(list[i].userType(), list[i]);
    return std::move(result);
}

py::object pyFrom(const QVariantMap &map)
{
    const NestingLevel level;
    py::dict result;
    for (auto item = map.cbegin(); item != map.cend(); ++item)
        result[pyFrom(item.key())] = toPython(item.value().userType(), item.value());
    return std::move(result);
}

py::object pyFrom(const QJSValue &value)
{
    std::vector<QJSValue> ancestors;
    return fromJs(value, ancestors);
}

} // namespace vela
