/*
 * Builds the Python form of Qt values: text becomes a str, bytes a bytes object, a string list a
 * Python list, and geometry and colours numpy arrays. The array overloads gather their components
 * in the order Python sees them and pass through newArray, which allocates and copies, so a result
 * shares no memory with the Qt value. Python objects are created throughout, so callers must hold
 * the interpreter lock.
 */
#include "convert/topython.h"

#include <cstring>
#include <vector>

namespace vela {

namespace {

// A new array of the given shape and type, filled from count elements at data.
template <class T>
py::object newArray(std::initializer_list<npy_intp> shape, int typeNum, const T *data, size_t count)
{
    // PyArray_SimpleNew takes a non-const pointer, which an initializer_list cannot give, hence
    // the copy.
    std::vector<npy_intp> dims(shape);
    PyObject *array = PyArray_SimpleNew(int(dims.size()), dims.data(), typeNum);
    if (!array)
        throw py::error_already_set();
    // The new array is uninitialised, so count must equal the product of the shape. An empty
    // vector may have a null data pointer, which memcpy must not get even for zero bytes; the
    // result is then a (0, k) array.
    if (count)
        std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject *>(array)), data, count * sizeof(T));
    return py::reinterpret_steal<py::object>(array);
}

// The bytes are copied unconverted, so T must match typeNum, as int does NPY_INT32.
template <class T, size_t N>
py::object fixedArray(int typeNum, const std::array<T, N> &values)
{
    return newArray({npy_intp(N)}, typeNum, values.data(), N);
}

// One (n, k) array from a vector of points whose components are laid out as k values of E.
template <class E, int k, class Point>
py::object rowsArray(int typeNum, const QVector<Point> &points)
{
    // The cast below reads points as a flat run of E, so padding must stop the build. Two
    // QVector3D are six floats and give shape (2, 3).
    static_assert(sizeof(Point) == k * sizeof(E), "points must be plain rows of components");
    return newArray({npy_intp(points.size()), k}, typeNum, reinterpret_cast<const E *>(points.constData()),
                    size_t(points.size()) * k);
}

} // namespace

py::object pyFrom(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The explicit length keeps embedded null characters in the str.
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
// Width and height, not the right and bottom edges.
py::object pyFrom(const QRect &r) { return fixedArray(NPY_INT32, std::array<int, 4>{r.x(), r.y(), r.width(), r.height()}); }
py::object pyFrom(const QRectF &r) { return fixedArray(NPY_FLOAT64, std::array<double, 4>{r.x(), r.y(), r.width(), r.height()}); }
py::object pyFrom(const QPoint &p) { return fixedArray(NPY_INT32, std::array<int, 2>{p.x(), p.y()}); }
py::object pyFrom(const QPointF &p) { return fixedArray(NPY_FLOAT64, std::array<double, 2>{p.x(), p.y()}); }
py::object pyFrom(const QVector2D &p) { return fixedArray(NPY_FLOAT32, std::array<float, 2>{p.x(), p.y()}); }
py::object pyFrom(const QVector3D &p) { return fixedArray(NPY_FLOAT32, std::array<float, 3>{p.x(), p.y(), p.z()}); }
py::object pyFrom(const QVector4D &p) { return fixedArray(NPY_FLOAT32, std::array<float, 4>{p.x(), p.y(), p.z(), p.w()}); }
// Scalar first, so the identity rotation is [1, 0, 0, 0].
py::object pyFrom(const QQuaternion &q) { return fixedArray(NPY_FLOAT32, std::array<float, 4>{q.scalar(), q.x(), q.y(), q.z()}); }

py::object pyFrom(const QColor &color)
{
    // Components run from 0 to 1 with alpha last: opaque red is [1, 0, 0, 1].
    return fixedArray(NPY_FLOAT64, std::array<double, 4>{color.redF(), color.greenF(), color.blueF(), color.alphaF()});
}

py::object pyFrom(const QPolygon &polygon) { return rowsArray<int, 2>(NPY_INT32, polygon); }
py::object pyFrom(const QPolygonF &polygon) { return rowsArray<double, 2>(NPY_FLOAT64, polygon); }

py::object pyFrom(const QTransform &t)
{
    // Translation sits in the third row: moving by (5, 7) gives a last row of [5, 7, 1].
    const std::array<double, 9> a = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return newArray({3, 3}, NPY_FLOAT64, a.data(), a.size());
}

// constData() is column-major, so each numpy row holds one matrix column and a translation lands
// in the last row.
py::object pyFrom(const QMatrix4x4 &m) { return newArray({4, 4}, NPY_FLOAT32, m.constData(), 16); }

py::object pyFromAffine(const qt::AffineMatrix &m)
{
    // Here translation is the last column: scale 2 with offset (5, 7) gives [[2, 0, 5], [0, 2,
    // 7]].
    const std::array<double, 6> a = {m.m11(), m.m12(), m.dx(), m.m21(), m.m22(), m.dy()};
    return newArray({2, 3}, NPY_FLOAT64, a.data(), a.size());
}

// The header only declares this template, so a point type without a specialization here fails at
// link time.
template <> py::object pyFrom(const QVector<QPoint> &points) { return rowsArray<int, 2>(NPY_INT32, points); }
template <> py::object pyFrom(const QVector<QPointF> &points) { return rowsArray<double, 2>(NPY_FLOAT64, points); }
template <> py::object pyFrom(const QVector<QVector2D> &points) { return rowsArray<float, 2>(NPY_FLOAT32, points); }
template <> py::object pyFrom(const QVector<QVector3D> &points) { return rowsArray<float, 3>(NPY_FLOAT32, points); }
template <> py::object pyFrom(const QVector<QVector4D> &points) { return rowsArray<float, 4>(NPY_FLOAT32, points); }

} // namespace vela
