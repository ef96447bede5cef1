#include "convert/topython.h"

#include "convert/casters.h"
#include "convert/errors.h"
#include "convert/image.h"
#include "convert/readers.h"

#include <QJSValueIterator>

#include <cstring>
#include <vector>

namespace vela {

namespace {

// A new array of the given shape and type, filled from count elements at data.
template <class T>
py::object newArray(std::initializer_list<npy_intp> shape, int typeNum, const T *data, size_t count)
{
    std::vector<npy_intp> dims(shape);
    PyObject *array = PyArray_SimpleNew(int(dims.size()), dims.data(), typeNum);
    if (!array)
        throw py::error_already_set();
    if (count)
        std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject *>(array)), data, count * sizeof(T));
    return py::reinterpret_steal<py::object>(array);
}

template <class T, size_t N>
py::object fixedArray(int typeNum, const std::array<T, N> &values)
{
    return newArray({npy_intp(N)}, typeNum, values.data(), N);
}

// One (n, k) array from a vector of points whose components are laid out as k values of E.
template <class E, int k, class Point>
py::object rowsArray(int typeNum, const QVector<Point> &points)
{
    static_assert(sizeof(Point) == k * sizeof(E), "points must be plain rows of components");
    return newArray({npy_intp(points.size()), k}, typeNum, reinterpret_cast<const E *>(points.constData()),
                    size_t(points.size()) * k);
}

template <class T>
T as(const QVariant &v)
{
    return v.value<T>();
}

py::object matrixArray(const QMatrix &m)
{
    const std::array<double, 6> a = {m.m11(), m.m12(), m.dx(), m.m21(), m.m22(), m.dy()};
    return newArray({2, 3}, NPY_FLOAT64, a.data(), a.size());
}

py::object matrix4x4Array(const QMatrix4x4 &m)
{
    return newArray({4, 4}, NPY_FLOAT32, m.constData(), 16);
}

// JavaScript values: ancestors holds the objects and arrays being converted, so a value that
// contains itself is refused instead of followed for ever.
constexpr int maxJsDepth = 512;

py::object jsValue(const QJSValue &j, std::vector<QJSValue> &ancestors)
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
    const bool container = j.isArray() || (!j.isVariant() && !j.isQObject() && !j.isQMetaObject() && j.isObject());
    if (container) {
        for (const QJSValue &ancestor : ancestors)
            if (ancestor.strictlyEquals(j))
                throw std::invalid_argument("Cannot convert a JavaScript value that contains itself");
        if (int(ancestors.size()) >= maxJsDepth)
            throw std::invalid_argument("JavaScript value nested too deeply");
    }
    if (j.isArray()) {
        ancestors.push_back(j);
        py::list list;
        const int n = j.property("length").toInt();
        for (int i = 0; i < n; ++i)
            list.append(jsValue(j.property(quint32(i)), ancestors));
        ancestors.pop_back();
        return std::move(list);
    }
    if (j.isVariant()) {
        const QVariant w = j.toVariant();
        return toPython(w.userType(), w);
    }
    if (j.isQObject())
        return objectToPython(j.toQObject());
    if (j.isQMetaObject())
        return py::cast(j.toQMetaObject(), py::return_value_policy::reference);
    if (j.isObject()) {
        ancestors.push_back(j);
        py::dict dict;
        QJSValueIterator it(j);
        while (it.hasNext()) {
            it.next();
            dict[pyFrom(it.name())] = jsValue(it.value(), ancestors);
        }
        ancestors.pop_back();
        return std::move(dict);
    }
    throw std::invalid_argument("Unsupported QJSValue");
}

py::object convert(int typeId, const QVariant &v)
{
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Void:
    case QMetaType::Nullptr: return py::none();
    case QMetaType::Bool: return py::bool_(as<bool>(v));
    case QMetaType::Int: return py::int_(as<int>(v));
    case QMetaType::Long: return py::int_(as<long>(v));
    case QMetaType::Short: return py::int_(as<short>(v));
    case QMetaType::Char: return py::int_(int(as<char>(v)));
    case QMetaType::SChar: return py::int_(int(as<signed char>(v)));
    case QMetaType::UInt: return py::int_(as<uint>(v));
    case QMetaType::ULong: return py::int_(as<ulong>(v));
    case QMetaType::UShort: return py::int_(as<ushort>(v));
    case QMetaType::UChar: return py::int_(uint(as<uchar>(v)));
    case QMetaType::LongLong: return py::int_(as<qlonglong>(v));
    case QMetaType::ULongLong: return py::int_(as<qulonglong>(v));
    case QMetaType::Double: return py::float_(as<double>(v));
    case QMetaType::Float: return py::float_(as<float>(v));
    case QMetaType::QString: return pyFrom(as<QString>(v));
    case QMetaType::QByteArray: {
        const QByteArray bytes = as<QByteArray>(v);
        return py::bytes(bytes.constData(), size_t(bytes.size()));
    }
    case QMetaType::QDateTime: return makeDateTime(as<QDateTime>(v));
    case QMetaType::QUrl: return pyFrom(as<QUrl>(v));
    case QMetaType::QRect: {
        const QRect r = as<QRect>(v);
        return fixedArray(NPY_INT32, std::array<int, 4>{r.x(), r.y(), r.width(), r.height()});
    }
    case QMetaType::QRectF: {
        const QRectF r = as<QRectF>(v);
        return fixedArray(NPY_FLOAT64, std::array<double, 4>{r.x(), r.y(), r.width(), r.height()});
    }
    case QMetaType::QSize: return pyFrom(as<QSize>(v));
    case QMetaType::QSizeF: {
        const QSizeF s = as<QSizeF>(v);
        return fixedArray(NPY_FLOAT64, std::array<double, 2>{s.width(), s.height()});
    }
    case QMetaType::QPoint: {
        const QPoint p = as<QPoint>(v);
        return fixedArray(NPY_INT32, std::array<int, 2>{p.x(), p.y()});
    }
    case QMetaType::QPointF: {
        const QPointF p = as<QPointF>(v);
        return fixedArray(NPY_FLOAT64, std::array<double, 2>{p.x(), p.y()});
    }
    case QMetaType::QVector2D: {
        const QVector2D p = as<QVector2D>(v);
        return fixedArray(NPY_FLOAT32, std::array<float, 2>{p.x(), p.y()});
    }
    case QMetaType::QVector3D: {
        const QVector3D p = as<QVector3D>(v);
        return fixedArray(NPY_FLOAT32, std::array<float, 3>{p.x(), p.y(), p.z()});
    }
    case QMetaType::QVector4D: {
        const QVector4D p = as<QVector4D>(v);
        return fixedArray(NPY_FLOAT32, std::array<float, 4>{p.x(), p.y(), p.z(), p.w()});
    }
    case QMetaType::QQuaternion: {
        const QQuaternion q = as<QQuaternion>(v);
        return fixedArray(NPY_FLOAT32, std::array<float, 4>{q.scalar(), q.x(), q.y(), q.z()});
    }
    case QMetaType::QColor: return colorToArray(as<QColor>(v));
    case QMetaType::QImage: return arrayFromImage(as<QImage>(v));
    case QMetaType::QPolygon: return rowsArray<int, 2>(NPY_INT32, as<QPolygon>(v));
    case QMetaType::QPolygonF: return rowsArray<double, 2>(NPY_FLOAT64, as<QPolygonF>(v));
    case QMetaType::QMatrix: return matrixArray(as<QMatrix>(v));
    case QMetaType::QTransform: return pyFrom(as<QTransform>(v));
    case QMetaType::QMatrix4x4: return matrix4x4Array(as<QMatrix4x4>(v));
    case QMetaType::QObjectStar: return objectToPython(qvariant_cast<QObject *>(v));
    case QMetaType::QVariant: {
        const QVariant w = as<QVariant>(v);
        return toPython(w.userType(), w);
    }
    default: break;
    }
    if (typeids::isObjectPointer(typeId))
        return objectToPython(qvariant_cast<QObject *>(v));
    if (typeId == typeids::objectHolder())
        return as<ObjectHolder>(v).carried().get();
    if (typeId == typeids::pyObject())
        return as<py::object>(v);
    if (typeId == typeids::jsValue())
        return jsToPython(as<QJSValue>(v));
    if (typeId == typeids::pointVector())
        return rowsArray<int, 2>(NPY_INT32, as<QVector<QPoint>>(v));
    if (typeId == typeids::pointFVector())
        return rowsArray<double, 2>(NPY_FLOAT64, as<QVector<QPointF>>(v));
    if (typeId == typeids::vector2DVector())
        return rowsArray<float, 2>(NPY_FLOAT32, as<QVector<QVector2D>>(v));
    if (typeId == typeids::vector3DVector())
        return rowsArray<float, 3>(NPY_FLOAT32, as<QVector<QVector3D>>(v));
    if (typeId == typeids::vector4DVector())
        return rowsArray<float, 4>(NPY_FLOAT32, as<QVector<QVector4D>>(v));
    throw std::invalid_argument("Unsupported type");
}

} // namespace

py::object toPython(int typeId, const QVariant &v)
{
    if (v.userType() != typeids::objectHolder() || typeId == typeids::objectHolder())
        return convert(typeId, v);
    // Reading a held Python object as another type runs our converters inside Qt: their errors
    // are kept and raised here.
    CallbackErrors errors;
    py::object result = convert(typeId, v);
    errors.rethrow();
    return result;
}

py::object colorToArray(const QColor &color)
{
    return fixedArray(NPY_FLOAT64, std::array<double, 4>{color.redF(), color.greenF(), color.blueF(), color.alphaF()});
}

py::object jsToPython(const QJSValue &value)
{
    std::vector<QJSValue> ancestors;
    return jsValue(value, ancestors);
}

py::object objectToPython(QObject *object)
{
    if (!object)
        return py::none();
    return py::cast(object, py::return_value_policy::reference);
}

py::object pyFrom(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    PyObject *result = PyUnicode_DecodeUTF8(utf8.constData(), utf8.size(), "strict");
    if (!result)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

py::object pyFrom(const QUrl &url) { return pyFrom(url.url()); }

py::object pyFrom(const QStringList &list)
{
    py::list result;
    for (const QString &text : list)
        result.append(pyFrom(text));
    return std::move(result);
}

py::object pyFrom(const QSize &size)
{
    return fixedArray(NPY_INT32, std::array<int, 2>{size.width(), size.height()});
}

py::object pyFrom(const QTransform &t)
{
    const std::array<double, 9> a = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return newArray({3, 3}, NPY_FLOAT64, a.data(), a.size());
}

} // namespace vela
