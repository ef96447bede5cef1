/*
 * Turns a Python object into a QVariant, either as a requested type id demands or by the object's
 * own kind. toVariant tries Qt's built-in ids in a switch, then compares against ids known only at
 * run time; a QVariant target hands over to toVariantAuto, which tests the object's Python type
 * and carries whatever it does not recognise as an ObjectHolder. A value that cannot be read
 * raises an exception. isConvertible repeats the ids of toVariant, so the two must be changed
 * together.
 */
#include "convert/tovariant.h"

#include "convert/casters.h"
#include "convert/variant.h"

#include <climits>

namespace vela {

namespace {

// fromValue keeps T as the variant's type; the QVariant constructor would promote a short or char
// to int.
template <class T>
QVariant integer(py::handle value, IntSource source)
{
    return QVariant::fromValue(readInteger<T>(value, source));
}

// A QObject pointer for a target of the given pointer type; an object of another class would be
// read as that class by the code receiving it, so it is refused.
QVariant objectPointer(py::handle value, int typeId)
{
    py::detail::make_caster<QObject *> caster;
    if (!caster.load(value, true))
        throw py::cast_error("Unable to cast Python instance to C++ type (compile in debug mode for details)");
    // A null pointer skips the class check below and is stored as a null object.
    QObject *object = py::detail::cast_op<QObject *>(caster);
    // Every object fits a plain QObject pointer, so that target needs no class check. For others,
    // inherits() accepts the class itself and its subclasses.
    const QMetaObject *target = typeId == QMetaType::QObjectStar ? nullptr : QMetaType::metaObjectForType(typeId);
    if (object && target && !object->metaObject()->inherits(target))
        throw std::invalid_argument(std::string("Object is not a ") + target->className());
    // The variant's type is QObject* even when typeId names a subclass pointer.
    return QVariant::fromValue(object);
}

} // namespace

QVariant toVariant(int typeId, py::handle value)
{
    switch (typeId) {
    // These ids mean no value, so the Python object is ignored.
    case QMetaType::UnknownType:
    case QMetaType::Void: return QVariant();
    // Python truth decides, so an empty list is false and the string "False" is true. A __bool__
    // that raises gives -1, and its error is passed on.
    case QMetaType::Bool: {
        const int truth = PyObject_IsTrue(value.ptr());
        if (truth < 0)
            throw py::error_already_set();
        return QVariant(truth == 1);
    }
    // Types narrower than int name the 32-bit source of their signedness. long and ulong have
    // their own, as their width depends on the platform: 32 bits on 64-bit Windows, 64 on 64-bit
    // Linux.
    case QMetaType::Int: return integer<int>(value, IntSource::Signed32);
    case QMetaType::Long: return integer<long>(value, IntSource::SignedLong);
    case QMetaType::UInt: return integer<uint>(value, IntSource::Unsigned32);
    case QMetaType::ULong: return integer<ulong>(value, IntSource::UnsignedLong);
    case QMetaType::Short: return integer<short>(value, IntSource::Signed32);
    case QMetaType::UShort: return integer<ushort>(value, IntSource::Unsigned32);
    case QMetaType::Char: return integer<char>(value, IntSource::Signed32);
    case QMetaType::SChar: return integer<signed char>(value, IntSource::Signed32);
    case QMetaType::UChar: return integer<uchar>(value, IntSource::Unsigned32);
    case QMetaType::LongLong: return integer<qlonglong>(value, IntSource::Signed64);
    case QMetaType::ULongLong: return integer<qulonglong>(value, IntSource::Unsigned64);
    case QMetaType::Double: return QVariant(readDouble(value));
    // The cast makes the variant a Float rather than a Double, at the price of rounding to single
    // precision.
    case QMetaType::Float: return QVariant(float(readDouble(value)));
    case QMetaType::QString: return QVariant(readString(value));
    case QMetaType::QUrl: return QVariant(readUrl(value));
    case QMetaType::QByteArray: return QVariant(readBytes(value));
    case QMetaType::QDateTime: return QVariant(readDateTime(value));
    case QMetaType::QRect: return QVariant(readRect(value));
    case QMetaType::QRectF: return QVariant(readRectF(value));
    case QMetaType::QSize: return QVariant(readSize(value));
    case QMetaType::QSizeF: return QVariant(readSizeF(value));
    case QMetaType::QPoint: return QVariant(readPoint(value));
    case QMetaType::QPointF: return QVariant(readPointF(value));
    case QMetaType::QVector2D: return QVariant(readVector2D(value));
    case QMetaType::QVector3D: return QVariant(readVector3D(value));
    case QMetaType::QVector4D: return QVariant(readVector4D(value));
    case QMetaType::QQuaternion: return QVariant(readQuaternion(value));
    case QMetaType::QColor: return QVariant(toColor(value));
    case QMetaType::QImage: return QVariant(imageFromArray(value));
    // Wrapped in QPolygon because a bare QVector<QPoint> has another type id, which is handled
    // further down.
    case QMetaType::QPolygon: return QVariant(QPolygon(readRows<QPoint>(value)));
    case QMetaType::QPolygonF: return QVariant(QPolygonF(readRows<QPointF>(value)));
    case QMetaType::QMatrix: return QVariant(readMatrix2x3(value));
    case QMetaType::QTransform: return QVariant(readMatrix3x3(value));
    case QMetaType::QMatrix4x4: return QVariant(readMatrix4x4(value));
    case QMetaType::QObjectStar: return objectPointer(value, typeId);
    case QMetaType::QVariant: return toVariantAuto(value);
    default: break;
    }
    // Ids assigned at run time cannot be case labels. This test goes by type flags, so it covers
    // pointers to registered QObject subclasses without listing them.
    if (typeids::isObjectPointer(typeId))
        return objectPointer(value, typeId);
    // The handle owns no reference; borrowing takes a new one, so the object outlives the
    // caller's.
    if (typeId == typeids::objectHolder())
        return QVariant::fromValue(ObjectHolder(py::reinterpret_borrow<py::object>(value)));
    if (typeId == typeids::pyObject())
        return QVariant::fromValue(py::reinterpret_borrow<py::object>(value));
    // Tested apart from unknown ids so that Python sees a RuntimeError with its own message, not
    // the ValueError that pybind11 makes of the invalid_argument below.
    if (typeId == typeids::jsValue())
        throw std::runtime_error("Cannot convert QJSValue");
    if (typeId == typeids::pointVector())
        return QVariant::fromValue(readRows<QPoint>(value));
    if (typeId == typeids::pointFVector())
        return QVariant::fromValue(readRows<QPointF>(value));
    if (typeId == typeids::vector2DVector())
        return QVariant::fromValue(readRows<QVector2D>(value));
    if (typeId == typeids::vector3DVector())
        return QVariant::fromValue(readRows<QVector3D>(value));
    if (typeId == typeids::vector4DVector())
        return QVariant::fromValue(readRows<QVector4D>(value));
    throw std::invalid_argument("Unsupported type");
}

// The order of the tests matters: bool is a subclass of int, so True would become the number 1 if
// integers came first, and the catch-all holder has to come last.
QVariant toVariantAuto(py::handle value)
{
    PyObject *v = value.ptr();
    // bool cannot be subclassed and has just two instances, so an exact type test and a pointer
    // comparison are enough.
    if (Py_TYPE(v) == &PyBool_Type)
        return QVariant(v == Py_True);
    if (PyLong_Check(v)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(v, &overflow);
        // -1 is also a legitimate value, so the error state decides. Overflow sets no Python
        // error: 2**63 returns -1 with overflow 1 and is caught by the next test.
        if (n == -1 && PyErr_Occurred())
            throw py::error_already_set();
        if (overflow)
            throw std::runtime_error("Overflow in extracting long.");
        // The smallest fitting type is chosen: 2147483647 becomes an int, 2147483648 a qlonglong.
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
    // An object that already holds a QVariant gives a copy of it, keeping the type chosen earlier
    // instead of being wrapped again.
    if (auto *holder = variantHolderOf(value))
        return holder->value;
    if (isWrapper(value))
        return objectPointer(value, QMetaType::QObjectStar);
    // Lists, dicts and arrays end here unconverted. The variant refers to the same Python object,
    // so later changes to it show through.
    return QVariant::fromValue(ObjectHolder(py::reinterpret_borrow<py::object>(value)));
}

// True speaks for the type only: toVariant can still throw when it reads the value.
bool isConvertible(int typeId, py::handle)
{
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::QObjectStar:
    case QMetaType::SChar:
    case QMetaType::QVariant:
    case QMetaType::Void:
    case QMetaType::QColor:
    case QMetaType::QImage:
    case QMetaType::QPolygon:
    case QMetaType::QMatrix:
    case QMetaType::QTransform:
    case QMetaType::QMatrix4x4:
    case QMetaType::QVector2D:
    case QMetaType::QVector3D:
    case QMetaType::QVector4D:
    case QMetaType::QQuaternion:
    case QMetaType::QPolygonF: return true;
    default: break;
    }
    // The run-time ids of the if chain in toVariant. An id in neither list, such as QStringList's,
    // gives false here and "Unsupported type" there.
    return typeids::isObjectPointer(typeId) || typeId == typeids::objectHolder() || typeId == typeids::pyObject()
        || typeId == typeids::jsValue() || typeId == typeids::pointVector() || typeId == typeids::pointFVector()
        || typeId == typeids::vector2DVector() || typeId == typeids::vector3DVector()
        || typeId == typeids::vector4DVector();
}

} // namespace vela
