#include "convert/topython.h"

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
        return objectCrossing().toPython(j.toQObject());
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

} // namespace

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

py::object pyFrom(const QByteArray &bytes) { return py::bytes(bytes.constData(), size_t(bytes.size())); }
py::object pyFrom(const QSize &s) { return fixedArray(NPY_INT32, std::array<int, 2>{s.width(), s.height()}); }
py::object pyFrom(const QSizeF &s) { return fixedArray(NPY_FLOAT64, std::array<double, 2>{s.width(), s.height()}); }
py::object pyFrom(const QRect &r) { return fixedArray(NPY_INT32, std::array<int, 4>{r.x(), r.y(), r.width(), r.height()}); }
py::object pyFrom(const QRectF &r) { return fixedArray(NPY_FLOAT64, std::array<double, 4>{r.x(), r.y(), r.width(), r.height()}); }
py::object pyFrom(const QPoint &p) { return fixedArray(NPY_INT32, std::array<int, 2>{p.x(), p.y()}); }
py::object pyFrom(const QPointF &p) { return fixedArray(NPY_FLOAT64, std::array<double, 2>{p.x(), p.y()}); }
py::object pyFrom(const QVector2D &p) { return fixedArray(NPY_FLOAT32, std::array<float, 2>{p.x(), p.y()}); }
py::object pyFrom(const QVector3D &p) { return fixedArray(NPY_FLOAT32, std::array<float, 3>{p.x(), p.y(), p.z()}); }
py::object pyFrom(const QVector4D &p) { return fixedArray(NPY_FLOAT32, std::array<float, 4>{p.x(), p.y(), p.z(), p.w()}); }
py::object pyFrom(const QQuaternion &q) { return fixedArray(NPY_FLOAT32, std::array<float, 4>{q.scalar(), q.x(), q.y(), q.z()}); }

py::object pyFrom(const QColor &color)
{
    return fixedArray(NPY_FLOAT64, std::array<double, 4>{color.redF(), color.greenF(), color.blueF(), color.alphaF()});
}

py::object pyFrom(const QPolygon &polygon) { return rowsArray<int, 2>(NPY_INT32, polygon); }
py::object pyFrom(const QPolygonF &polygon) { return rowsArray<double, 2>(NPY_FLOAT64, polygon); }

py::object pyFrom(const QMatrix &m)
{
    const std::array<double, 6> a = {m.m11(), m.m12(), m.dx(), m.m21(), m.m22(), m.dy()};
    return newArray({2, 3}, NPY_FLOAT64, a.data(), a.size());
}

py::object pyFrom(const QTransform &t)
{
    const std::array<double, 9> a = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return newArray({3, 3}, NPY_FLOAT64, a.data(), a.size());
}

py::object pyFrom(const QMatrix4x4 &m) { return newArray({4, 4}, NPY_FLOAT32, m.constData(), 16); }

py::object pyFrom(const QJSValue &value)
{
    std::vector<QJSValue> ancestors;
    return jsValue(value, ancestors);
}

template <> py::object pyFrom(const QVector<QPoint> &points) { return rowsArray<int, 2>(NPY_INT32, points); }
template <> py::object pyFrom(const QVector<QPointF> &points) { return rowsArray<double, 2>(NPY_FLOAT64, points); }
template <> py::object pyFrom(const QVector<QVector2D> &points) { return rowsArray<float, 2>(NPY_FLOAT32, points); }
template <> py::object pyFrom(const QVector<QVector3D> &points) { return rowsArray<float, 3>(NPY_FLOAT32, points); }
template <> py::object pyFrom(const QVector<QVector4D> &points) { return rowsArray<float, 4>(NPY_FLOAT32, points); }

} // namespace vela
