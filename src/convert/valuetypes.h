// One description per Qt value type that crosses between Python and Qt. Everything else is
// derived from these entries: conversion by type id in both directions and its convertibility
// check (convert/conversions.cpp), the converters Qt runs on carried Python objects
// (convert/converters.cpp), the typed Variant factories (convert/variant.cpp) and the pybind11
// casters of the Qt classes (convert/casters.h).
//
// An entry ValueType<T> has
//   read(value)          the T of a Python object, or an exception: property writes, method
//                        arguments, factories and caster arguments;
//   toPython(v)          the Python form of a T;
// and may have
//   accepts(value)       whether an object can be read as T at all: the test of caster arguments
//                        and of carried objects; without it Qt gets no converter for T;
//   acceptsHeld, readHeld  what carried objects use instead of accepts and read;
//   factory              the name of the Variant factory;
//   name                 the name of T in signatures, for types with a caster;
//   byTypeId = false     T is not reached by type id, only through converters and factories;
//   toVariant(id, value) replaces reading a T (for types whose QVariant is not a plain T);
//   alsoTypeId           a second type id the entry converts;
//   covers(id)           further type ids the entry converts (a family of types).
//
// Adding a type: its entry here, its reader in convert/readers.h, and T in CommonTypes below.
#pragma once

#include "convert/image.h"
#include "convert/jsvalues.h"
#include "convert/readers.h"
#include "convert/registry.h"
#include "convert/topython.h"
#include "convert/tovariant.h"

#include <type_traits>

namespace vela {

template <class T>
struct ValueType;

template <class... T>
struct TypeList {};

// Shared pieces of entries.

template <class T, IntSource source>
struct IntegerType {
    static T read(py::handle o) { return readInteger<T>(o, source); }
    static bool accepts(py::handle o) { return PyNumber_Check(o.ptr()); }
    static py::object toPython(T v) { return py::int_(v); }
};

template <class T>
struct FloatingType {
    static T read(py::handle o) { return T(readDouble(o)); }
    static bool accepts(py::handle o) { return PyNumber_Check(o.ptr()); }
    static py::object toPython(T v) { return py::float_(double(v)); }
};

// Values read as a fixed number of components: the object must be a sequence of that length.
template <int length>
struct SequenceOf {
    static bool accepts(py::handle o) { return sequenceLength(o) == length; }
};

// Values read as an (n, columns) array of rows.
template <int columns>
struct RowsOf {
    static bool accepts(py::handle o) { return hasShape(o, {-1, columns}); }
};

template <int rows, int columns>
struct ShapeOf {
    static bool accepts(py::handle o) { return hasShape(o, {rows, columns}); }
};

template <class Point, int columns>
struct PointRows : RowsOf<columns> {
    static QVector<Point> read(py::handle o) { return readRows<Point>(o); }
    static py::object toPython(const QVector<Point> &points) { return pyFrom(points); }
};

// The entries.

template <> struct ValueType<bool> {
    static bool read(py::handle o)
    {
        const int truth = PyObject_IsTrue(o.ptr());
        if (truth < 0)
            throw py::error_already_set();
        return truth == 1;
    }
    // A carried object is a bool only when it is one: any object has a truth value.
    static bool accepts(py::handle o) { return Py_TYPE(o.ptr()) == &PyBool_Type; }
    static py::object toPython(bool v) { return py::bool_(v); }
};

template <> struct ValueType<char> : IntegerType<char, IntSource::Signed32> {};
template <> struct ValueType<signed char> : IntegerType<signed char, IntSource::Signed32> {};
template <> struct ValueType<uchar> : IntegerType<uchar, IntSource::Unsigned32> {};
template <> struct ValueType<short> : IntegerType<short, IntSource::Signed32> {};
template <> struct ValueType<ushort> : IntegerType<ushort, IntSource::Unsigned32> {};
template <> struct ValueType<int> : IntegerType<int, IntSource::Signed32> {};
template <> struct ValueType<uint> : IntegerType<uint, IntSource::Unsigned32> {};
template <> struct ValueType<long> : IntegerType<long, IntSource::SignedLong> {};
template <> struct ValueType<ulong> : IntegerType<ulong, IntSource::UnsignedLong> {};
template <> struct ValueType<qlonglong> : IntegerType<qlonglong, IntSource::Signed64> {};
template <> struct ValueType<qulonglong> : IntegerType<qulonglong, IntSource::Unsigned64> {};
template <> struct ValueType<float> : FloatingType<float> {};
template <> struct ValueType<double> : FloatingType<double> {};

template <> struct ValueType<QString> {
    static constexpr const char *factory = "QString";
    static constexpr auto name = py::detail::const_name("QString");
    static QString read(py::handle o) { return readString(o); }
    static bool accepts(py::handle o) { return PyUnicode_Check(o.ptr()); }
    // Any carried object reads as text: a str as itself, anything else as its repr.
    static bool acceptsHeld(py::handle) { return true; }
    static QString readHeld(py::handle o) { return readString(accepts(o) ? o : py::repr(o)); }
    static py::object toPython(const QString &v) { return pyFrom(v); }
};

template <> struct ValueType<QUrl> {
    static constexpr const char *factory = "QUrl";
    static constexpr auto name = py::detail::const_name("QUrl");
    static QUrl read(py::handle o) { return readUrl(o); }
    static bool accepts(py::handle o) { return PyUnicode_Check(o.ptr()); }
    static py::object toPython(const QUrl &v) { return pyFrom(v); }
};

template <> struct ValueType<QByteArray> {
    static constexpr const char *factory = "QByteArray";
    static QByteArray read(py::handle o) { return readBytes(o); }
    static bool accepts(py::handle o) { return PyObject_CheckBuffer(o.ptr()); }
    static py::object toPython(const QByteArray &v) { return pyFrom(v); }
};

template <> struct ValueType<QSize> : SequenceOf<2> {
    static constexpr const char *factory = "QSize";
    static constexpr auto name = py::detail::const_name("QSize");
    static QSize read(py::handle o) { return readSize(o); }
    static py::object toPython(const QSize &v) { return pyFrom(v); }
};

template <> struct ValueType<QSizeF> : SequenceOf<2> {
    static constexpr const char *factory = "QSizeF";
    static QSizeF read(py::handle o) { return readSizeF(o); }
    static py::object toPython(const QSizeF &v) { return pyFrom(v); }
};

template <> struct ValueType<QRect> : SequenceOf<4> {
    static constexpr const char *factory = "QRect";
    static QRect read(py::handle o) { return readRect(o); }
    static py::object toPython(const QRect &v) { return pyFrom(v); }
};

template <> struct ValueType<QRectF> : SequenceOf<4> {
    static constexpr const char *factory = "QRectF";
    static constexpr auto name = py::detail::const_name("QRectF");
    static QRectF read(py::handle o) { return readRectF(o); }
    static py::object toPython(const QRectF &v) { return pyFrom(v); }
};

template <> struct ValueType<QPoint> : SequenceOf<2> {
    static constexpr const char *factory = "QPoint";
    static QPoint read(py::handle o) { return readPoint(o); }
    static py::object toPython(const QPoint &v) { return pyFrom(v); }
};

template <> struct ValueType<QPointF> : SequenceOf<2> {
    static constexpr const char *factory = "QPointF";
    static constexpr auto name = py::detail::const_name("QPointF");
    static QPointF read(py::handle o) { return readPointF(o); }
    static py::object toPython(const QPointF &v) { return pyFrom(v); }
};

// Qt 5's QMatrix; the factory makes a QTransform in Qt 6 (compat/qtcompat.h).
template <> struct ValueType<qt::LegacyMatrix> : ShapeOf<2, 3> {
    static constexpr const char *factory = "QMatrix";
    static qt::AffineMatrix read(py::handle o) { return readMatrix2x3(o); }
    static py::object toPython(const qt::AffineMatrix &v) { return pyFromAffine(v); }
};

template <> struct ValueType<QMatrix4x4> : ShapeOf<4, 4> {
    static constexpr const char *factory = "QMatrix4x4";
    static QMatrix4x4 read(py::handle o) { return readMatrix4x4(o); }
    static py::object toPython(const QMatrix4x4 &v) { return pyFrom(v); }
};

template <> struct ValueType<QTransform> : ShapeOf<3, 3> {
    static constexpr const char *factory = "QTransform";
    static constexpr auto name = py::detail::const_name("QTransform");
    static QTransform read(py::handle o) { return readMatrix3x3(o); }
    static py::object toPython(const QTransform &v) { return pyFrom(v); }
};

template <> struct ValueType<QQuaternion> : SequenceOf<4> {
    static constexpr const char *factory = "QQutaernion"; // the published name, misspelt as it is
    static QQuaternion read(py::handle o) { return readQuaternion(o); }
    static py::object toPython(const QQuaternion &v) { return pyFrom(v); }
};

template <> struct ValueType<QVector2D> : SequenceOf<2> {
    static constexpr const char *factory = "QVector2D";
    static QVector2D read(py::handle o) { return readVector2D(o); }
    static py::object toPython(const QVector2D &v) { return pyFrom(v); }
};

template <> struct ValueType<QVector3D> : SequenceOf<3> {
    static constexpr const char *factory = "QVector3D";
    static QVector3D read(py::handle o) { return readVector3D(o); }
    static py::object toPython(const QVector3D &v) { return pyFrom(v); }
};

template <> struct ValueType<QVector4D> : SequenceOf<4> {
    static constexpr const char *factory = "QVector4D";
    static QVector4D read(py::handle o) { return readVector4D(o); }
    static py::object toPython(const QVector4D &v) { return pyFrom(v); }
};

template <> struct ValueType<QPolygon> : RowsOf<2> {
    static constexpr const char *factory = "QPolygon";
    static QPolygon read(py::handle o) { return QPolygon(readRows<QPoint>(o)); }
    static py::object toPython(const QPolygon &v) { return pyFrom(v); }
};

template <> struct ValueType<QPolygonF> : RowsOf<2> {
    static constexpr const char *factory = "QPolygonF";
    static constexpr auto name = py::detail::const_name("QPolygonF");
    static QPolygonF read(py::handle o) { return QPolygonF(readRows<QPointF>(o)); }
    static py::object toPython(const QPolygonF &v) { return pyFrom(v); }
};

template <> struct ValueType<QColor> {
    static constexpr const char *factory = "QColor";
    static constexpr auto name = py::detail::const_name("QColor");
    static QColor read(py::handle o) { return toColor(o); }
    static bool accepts(py::handle o) { return isColorLike(o); }
    static py::object toPython(const QColor &v) { return pyFrom(v); }
};

template <> struct ValueType<QDateTime> {
    static constexpr const char *factory = "QDateTime";
    static QDateTime read(py::handle o) { return readDateTime(o); }
    static bool accepts(py::handle o) { return isDateTime(o); }
    static py::object toPython(const QDateTime &v) { return makeDateTime(v); }
};

// Images: numpy arrays of convert/image.h, one copy of the pixels each way.
template <> struct ValueType<QImage> {
    static constexpr const char *factory = "QImage";
    static constexpr auto name = py::detail::const_name("QImage");
    static QImage read(py::handle o) { return imageFromArray(o); }
    static bool accepts(py::handle o) { return isImageLike(o); }
    static py::object toPython(const QImage &v) { return arrayFromImage(v); }
};

template <> struct ValueType<QVector<QPoint>> : PointRows<QPoint, 2> {
    static constexpr const char *factory = "QPointVector";
};
template <> struct ValueType<QVector<QPointF>> : PointRows<QPointF, 2> {
    static constexpr const char *factory = "QPointFVector";
};
template <> struct ValueType<QVector<QVector2D>> : PointRows<QVector2D, 2> {
    static constexpr const char *factory = "QVector2DVector";
};
template <> struct ValueType<QVector<QVector3D>> : PointRows<QVector3D, 3> {
    static constexpr const char *factory = "QVector3DVector";
};
template <> struct ValueType<QVector<QVector4D>> : PointRows<QVector4D, 4> {
    static constexpr const char *factory = "QVector4DVector";
};

// String lists come from carried objects and factories only; by type id they do not convert.
// Qt 5's QList<QString>; the factory makes a QStringList in Qt 6 (compat/qtcompat.h).
template <> struct ValueType<qt::LegacyStringList> {
    static constexpr const char *factory = "QStringList_";
    static constexpr bool byTypeId = false;
    static QList<QString> read(py::handle o) { return readStringList(o); }
    static bool accepts(py::handle o) { return PySequence_Check(o.ptr()); }
};

template <> struct ValueType<QStringList> {
    static constexpr const char *factory = "QStringList";
    static constexpr auto name = py::detail::const_name("QStringList");
    static constexpr bool byTypeId = false;
    static QStringList read(py::handle o) { return QStringList(readStringList(o)); }
    static bool accepts(py::handle o) { return PySequence_Check(o.ptr()); }
    static py::object toPython(const QStringList &v) { return pyFrom(v); }
};

// Lists and maps in JavaScript form (convert/jsvalues.h), deeply. Without a test for carried
// objects Qt gets no converter to them: a Python object QML carries stays that object.
template <> struct ValueType<QVariantList> {
    static QVariantList read(py::handle o) { return jsList(o); }
    static py::object toPython(const QVariantList &v) { return pyFrom(v); }
};

template <> struct ValueType<QVariantMap> {
    static QVariantMap read(py::handle o) { return jsMap(o); }
    static py::object toPython(const QVariantMap &v) { return pyFrom(v); }
};

// JavaScript values reach Python converted deeply; nothing converts to one.
template <> struct ValueType<QJSValue> {
    static constexpr const char *factory = "QJSValue";
    static QJSValue read(py::handle) { throw std::runtime_error("Cannot convert QJSValue"); }
    static bool accepts(py::handle) { return false; }
    static py::object toPython(const QJSValue &v) { return pyFrom(v); }
};

// A QVariant parameter takes any object by its own kind; a nested QVariant reaches Python as
// what it holds.
template <> struct ValueType<QVariant> {
    static QVariant toVariant(int, py::handle o) { return toVariantAuto(o); }
    static QVariant read(py::handle o) { return toVariantAuto(o); }
    static bool accepts(py::handle) { return true; }
    static py::object toPython(const QVariant &v) { return vela::toPython(v.userType(), v); }
};

// Carriers of a Python object: the object itself crosses.
template <> struct ValueType<ObjectHolder> {
    static ObjectHolder read(py::handle o) { return ObjectHolder(py::reinterpret_borrow<py::object>(o)); }
    static py::object toPython(const ObjectHolder &v) { return v.carried().get(); }
};

template <> struct ValueType<py::object> {
    static py::object read(py::handle o) { return py::reinterpret_borrow<py::object>(o); }
    // Every carried object is one, an empty holder included (as an empty object).
    static bool acceptsHeld(py::handle) { return true; }
    static constexpr bool emptyHeld = true;
    static py::object toPython(const py::object &v) { return v; }
};

// Object pointers of every class: a wrapper or None, checked against the target's class, since
// the receiving code reads the object as that class. The object bridge supplies the wrappers.
template <> struct ValueType<QObject *> {
    static bool covers(int typeId) { return typeids::isObjectPointer(typeId); }
    static QVariant toVariant(int typeId, py::handle o);
    static py::object toPython(QObject *v) { return objectCrossing().toPython(v); }
};

// A Qt object a stored value follows (convert/jsvalues.h): the Python object that owns it, or its
// wrapper, and None once it is deleted. Only stored values hold one; nothing converts to it.
template <> struct ValueType<KeptObject> {
    static py::object toPython(const KeptObject &v)
    {
        if (!v.object)
            return py::none();
        return v.owner.empty() ? objectCrossing().toPython(v.object) : v.owner.get();
    }
};

// No value: nothing to read, None to Python.
template <> struct ValueType<void> {
    static constexpr int alsoTypeId = QMetaType::UnknownType; // an invalid QVariant, a method without result
    static QVariant toVariant(int, py::handle) { return QVariant(); }
    static py::object toPython() { return py::none(); }
};

template <> struct ValueType<std::nullptr_t> {
    static py::object toPython(std::nullptr_t) { return py::none(); }
};

template <class... T, class... U>
TypeList<T..., U...> joined(TypeList<T...>, TypeList<U...>);

using CommonTypes = TypeList<
    QString, QUrl, QByteArray, QSize, QSizeF, QRect, QRectF, QPoint, QPointF, QMatrix4x4, QTransform,
    QQuaternion, QVector2D, QVector3D, QVector4D, QPolygon, QPolygonF, QColor, QDateTime, QImage,
    QVector<QPoint>, QVector<QPointF>, QVector<QVector2D>, QVector<QVector3D>, QVector<QVector4D>,
    QStringList, QVariantList, QVariantMap, QJSValue,
    bool, char, signed char, uchar, short, ushort, int, uint, long, ulong, qlonglong, qulonglong, float, double,
    QVariant, ObjectHolder, py::object, QObject *, KeptObject, void, std::nullptr_t>;

// The types of Qt 5 that Qt 6 holds in others, whose entries Qt 6 uses only for their factories.
using LegacyTypes = TypeList<qt::LegacyMatrix, qt::LegacyStringList>;

// The types converted, and those with factories.
using ValueTypes = decltype(joined(CommonTypes{}, std::conditional_t<qt::hasDistinctLegacyTypes, LegacyTypes, TypeList<>>{}));
using FactoryTypes = decltype(joined(CommonTypes{}, LegacyTypes{}));

// Detection of the optional members.
#define VELA_ENTRY_HAS(trait, member) \
    template <class E, class = void> \
    struct trait : std::false_type {}; \
    template <class E> \
    struct trait<E, std::void_t<decltype(&E::member)>> : std::true_type {};
VELA_ENTRY_HAS(hasRead, read)
VELA_ENTRY_HAS(hasToPython, toPython)
VELA_ENTRY_HAS(hasAccepts, accepts)
VELA_ENTRY_HAS(hasAcceptsHeld, acceptsHeld)
VELA_ENTRY_HAS(hasReadHeld, readHeld)
VELA_ENTRY_HAS(hasFactory, factory)
VELA_ENTRY_HAS(hasToVariant, toVariant)
VELA_ENTRY_HAS(hasCovers, covers)
VELA_ENTRY_HAS(hasAlsoTypeId, alsoTypeId)
VELA_ENTRY_HAS(hasByTypeId, byTypeId)
VELA_ENTRY_HAS(hasEmptyHeld, emptyHeld)
#undef VELA_ENTRY_HAS

template <class T>
constexpr bool reachedByTypeId()
{
    if constexpr (hasByTypeId<ValueType<T>>::value)
        return ValueType<T>::byTypeId;
    return true;
}

// Calls fn(Tag<T>{}) for every T of the list.
template <class T>
struct Tag {
    using type = T;
};

template <class... T, class Fn>
void forEachValueType(TypeList<T...>, Fn &&fn)
{
    (fn(Tag<T>{}), ...);
}

template <class Fn>
void forEachValueType(Fn &&fn)
{
    forEachValueType(ValueTypes{}, fn);
}

} // namespace vela
