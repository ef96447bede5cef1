/*
 * Turns Python numbers, strings, sequences, arrays, buffers and datetimes into C++ and Qt values,
 * and throws when an input does not fit. Scalars go through readIntegerBits and readDouble; short
 * vectors go through readFixed, which reads a numeric array in place and other sequences item by
 * item with those scalar readers. Point rows and matrices are first cast by numpy to one
 * contiguous array, whose memory is then read directly. The caller must hold the interpreter lock,
 * and importNumpy must have run before an array function is used. A failed Python call either
 * becomes py::error_already_set or is cleared before another way is tried.
 */
#include "convert/readers.h"

#include "process/process.h"

#include <datetime.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace vela {

namespace {

// The Python error must be set before the throw, because error_already_set picks up the pending
// error when it is constructed.
[[noreturn]] void raise(PyObject *type, const char *message)
{
    PyErr_SetString(type, message);
    throw py::error_already_set();
}

// pybind11 translates std::invalid_argument to a Python ValueError.
[[noreturn]] void notNumeric() { throw std::invalid_argument("Not a numeric type."); }

// Only checks: the value comes back at full width, so 2147483647 passes and 2147483648 raises.
qint64 checkedSigned32(long long v)
{
    if (v < INT_MIN || v > INT_MAX)
        raise(PyExc_OverflowError, "Python int too large to convert to C int");
    return v;
}

// Reads at 64 bits, then checks the narrower range. A signed result is sign-extended, so -1 gives
// 64 one bits and narrows back to -1 at a smaller width. Unsigned sources refuse negative ints,
// since PyLong_AsUnsignedLongLong raises OverflowError for them.
quint64 fromPyInt(PyObject *value, IntSource source)
{
    switch (source) {
    case IntSource::Signed32:
    case IntSource::Signed64:
    case IntSource::SignedLong: {
        const long long v = PyLong_AsLongLong(value);
        // -1 is both a valid result and the error mark, so only a pending error tells them apart.
        // An error left over from earlier would be mistaken for a failure here.
        if (v == -1 && PyErr_Occurred())
            throw py::error_already_set();
        return quint64(source == IntSource::Signed32 ? checkedSigned32(v) : v);
    }
    case IntSource::Unsigned32:
    case IntSource::Unsigned64:
    case IntSource::UnsignedLong: {
        const unsigned long long v = PyLong_AsUnsignedLongLong(value);
        if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred())
            throw py::error_already_set();
        if (source == IntSource::Unsigned32 && v > UINT_MAX)
            raise(PyExc_OverflowError, "Python int too large to convert to C unsigned int");
        return v;
    }
    }
    notNumeric();
}

// A double truncated toward zero to the source's intermediate integer: signed 32 bits for a
// signed 32-bit source, 0 to 2**64 - 1 for unsigned 64 bits, signed 64 bits otherwise. NaN,
// infinities and values out of range raise what Python's int() and the C conversions raise.
quint64 fromDouble(double d, IntSource source)
{
    // The bounds lie just inside the signed 64-bit limit of about 9.22e18, so the cast is always
    // defined. NaN fails both comparisons and goes on to PyLong_FromDouble, which raises
    // ValueError for it and OverflowError for infinities.
    if (d > -9.0e18 && d < 9.0e18) {
        const qint64 truncated = static_cast<qint64>(d);
        if (source == IntSource::Signed32)
            checkedSigned32(truncated);
        // For an unsigned 64-bit source -0.5 truncates to 0 and is returned, while -1.5 gives -1
        // and goes on to the Python int route, which raises OverflowError.
        if (source != IntSource::Unsigned64 || truncated >= 0)
            return quint64(truncated);
    }
    py::object asInt = py::reinterpret_steal<py::object>(PyLong_FromDouble(d));
    if (!asInt)
        throw py::error_already_set();
    // Large doubles are judged exactly as Python ints: 1e19 fits an unsigned 64-bit source, but
    // raises OverflowError for the others, which are read as signed here.
    const IntSource intermediate = source == IntSource::Signed32 || source == IntSource::Unsigned64
        ? source : IntSource::Signed64;
    return fromPyInt(asInt.ptr(), intermediate);
}

// Relies on numpy numbering these types in one run from bool to long double. Half floats, complex
// numbers, objects, strings and dates lie outside the range, and element has a case for each type
// inside it.
bool isNumericType(int typeNum) { return typeNum >= NPY_BOOL && typeNum <= NPY_LONGDOUBLE; }

// Copies the bytes instead of dereferencing a cast pointer, because an element of a numpy array
// need not be aligned for its type.
template <class T>
T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One array element as component type T: an integer out of an integer component's range raises
// OverflowError, as the same Python int would; floating values are truncated toward zero for
// integer components.
template <class T>
T element(const char *p, int typeNum)
{
    auto fromInteger = [](auto v) -> T {
        if constexpr (std::is_integral_v<T>) {
            // The range checks below compare with the limits of int, so another integer component
            // type would need checks of its own.
            static_assert(std::is_same_v<T, int>, "integer components are C ints");
            // Unsigned values are compared as unsigned: passed to checkedSigned32, the 64-bit
            // value 18446744073709551615 would turn into -1 and be accepted.
            if constexpr (std::is_signed_v<decltype(v)>)
                return T(checkedSigned32(v));
            else if (v > quint64(INT_MAX))
                raise(PyExc_OverflowError, "Python int too large to convert to C int");
            return T(v);
        } else {
            return static_cast<T>(v);
        }
    };
    // Long double holds each of the three floating types without loss. For an int component 2.9
    // gives 2 and -2.9 gives -2, while 3e9 raises OverflowError.
    auto fromFloating = [](long double v) -> T {
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(fromDouble(static_cast<double>(v), IntSource::Signed32));
        else
            return static_cast<T>(v);
    };
    switch (typeNum) {
    case NPY_BOOL: return fromInteger(load<npy_bool>(p));
    case NPY_BYTE: return fromInteger(load<npy_byte>(p));
    case NPY_UBYTE: return fromInteger(load<npy_ubyte>(p));
    case NPY_SHORT: return fromInteger(load<npy_short>(p));
    case NPY_USHORT: return fromInteger(load<npy_ushort>(p));
    case NPY_INT: return fromInteger(load<npy_int>(p));
    case NPY_UINT: return fromInteger(load<npy_uint>(p));
    case NPY_LONG: return fromInteger(load<npy_long>(p));
    case NPY_ULONG: return fromInteger(load<npy_ulong>(p));
    case NPY_LONGLONG: return fromInteger(load<npy_longlong>(p));
    case NPY_ULONGLONG: return fromInteger(load<npy_ulonglong>(p));
    case NPY_FLOAT: return fromFloating(load<npy_float>(p));
    case NPY_DOUBLE: return fromFloating(load<npy_double>(p));
    case NPY_LONGDOUBLE: return fromFloating(load<npy_longdouble>(p));
    default: throw std::invalid_argument("Cannot convert to type.");
    }
}

// The counterpart of element for a Python item, with the same range and truncation for ints, so
// that [2.9, 1] and an array of those numbers read alike.
template <class T>
T component(py::handle item)
{
    if constexpr (std::is_integral_v<T>)
        return readInteger<T>(item, IntSource::Signed32);
    else
        return static_cast<T>(readDouble(item));
}

// FORCECAST permits lossy casts such as float64 to int32, which is why readRows checks ranges
// beforehand. ENSUREARRAY turns subclasses into plain arrays, and contiguity lets callers find an
// element at row * columns + column.
constexpr int arrayInputFlags =
    NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST | NPY_ARRAY_ENSUREARRAY;

// The array input form: a new C-contiguous, aligned, two-dimensional array of the given type.
py::object twoDimensional(py::handle object, int typeNum)
{
    // The depth limits of 2 and 2 make numpy raise for anything not two-dimensional.
    // PyArray_FromAny takes over the descriptor reference. An input already in this form can come
    // back as itself, so the result must only be read.
    PyObject *array = PyArray_FromAny(object.ptr(), PyArray_DescrFromType(typeNum), 2, 2,
                                      arrayInputFlags, nullptr);
    if (!array)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(array);
}

// Casts without a check: the object must hold an ndarray, and must outlive the pointer.
PyArrayObject *asArray(const py::object &object) { return reinterpret_cast<PyArrayObject *>(object.ptr()); }

// The size must match exactly. The returned object keeps the data alive, so callers hold it while
// they read through the data pointer.
py::object matrixArray(py::handle object, int typeNum, npy_intp rows, npy_intp columns)
{
    py::object array = twoDimensional(object, typeNum);
    if (PyArray_DIM(asArray(array), 0) != rows || PyArray_DIM(asArray(array), 1) != columns)
        throw std::invalid_argument("Expected a " + std::to_string(rows) + "x" + std::to_string(columns)
                                    + " matrix.");
    return array;
}

// Describes one row of each point type: component type E, numpy type number, number of values k,
// and construction from k consecutive values. E and type must name the same C type, since readRows
// reads the array's memory as E.
template <class Point> struct RowTraits;
template <> struct RowTraits<QPoint> { using E = int; static constexpr int type = NPY_INT32, k = 2; static QPoint make(const E *r) { return QPoint(r[0], r[1]); } };
template <> struct RowTraits<QPointF> { using E = double; static constexpr int type = NPY_FLOAT64, k = 2; static QPointF make(const E *r) { return QPointF(r[0], r[1]); } };
template <> struct RowTraits<QVector2D> { using E = float; static constexpr int type = NPY_FLOAT32, k = 2; static QVector2D make(const E *r) { return QVector2D(r[0], r[1]); } };
template <> struct RowTraits<QVector3D> { using E = float; static constexpr int type = NPY_FLOAT32, k = 3; static QVector3D make(const E *r) { return QVector3D(r[0], r[1], r[2]); } };
template <> struct RowTraits<QVector4D> { using E = float; static constexpr int type = NPY_FLOAT32, k = 4; static QVector4D make(const E *r) { return QVector4D(r[0], r[1], r[2], r[3]); } };

PyDateTime_CAPI *dateTimeApi()
{
    // A reference to the process-wide field, so the first successful import serves later calls.
    // After a failure it stays null and the next call tries again.
    void *&api = process().dateTimeApi;
    if (!api) {
        api = PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0);
        if (!api)
            throw py::error_already_set();
    }
    return static_cast<PyDateTime_CAPI *>(api);
}

} // namespace

// Tries int, float, then what int() and float() make of the object. The string "1.5" fails as an
// int, converts to 1.5 and is truncated to 1. A bool is an int subclass, so True reads as 1.
quint64 readIntegerBits(py::handle value, IntSource source)
{
    PyObject *v = value.ptr();
    if (PyLong_Check(v))
        return fromPyInt(v, source);
    if (PyFloat_Check(v))
        return fromDouble(PyFloat_AsDouble(v), source);
    // Only a failed conversion moves on to float. An object that converts to an int out of range
    // raises at once.
    if (PyObject *asInt = PyNumber_Long(v)) {
        py::object owner = py::reinterpret_steal<py::object>(asInt);
        return fromPyInt(asInt, source);
    }
    // The error must go before the next attempt, or the PyErr_Occurred checks further on could
    // report it for a valid -1.
    PyErr_Clear();
    if (PyObject *asFloat = PyNumber_Float(v)) {
        py::object owner = py::reinterpret_steal<py::object>(asFloat);
        return fromDouble(PyFloat_AsDouble(asFloat), source);
    }
    PyErr_Clear();
    notNumeric();
}

// Floats are taken directly and ints by PyLong_AsDouble, which rounds above 2**53 and raises
// OverflowError beyond the range of a double. Other objects try float() first, so that a fraction
// is kept, and int() only if that fails.
double readDouble(py::handle value)
{
    PyObject *v = value.ptr();
    double d;
    if (PyFloat_Check(v))
        return PyFloat_AsDouble(v);
    if (PyLong_Check(v)) {
        d = PyLong_AsDouble(v);
    } else if (PyObject *asFloat = PyNumber_Float(v)) {
        d = PyFloat_AsDouble(asFloat);
        Py_DECREF(asFloat);
    } else {
        PyErr_Clear();
        PyObject *asInt = PyNumber_Long(v);
        if (!asInt) {
            PyErr_Clear();
            notNumeric();
        }
        d = PyLong_AsDouble(asInt);
        Py_DECREF(asInt);
    }
    // Shared by the int and converted routes: -1.0 is a failure only when an error is pending.
    if (d == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return d;
}

QString readString(py::handle value)
{
    // Python's own error for a non-str names no type ("bad argument type for built-in operation").
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error("expected str, not " + typeName(value));
    // The UTF-8 buffer belongs to the str, so it is not freed here, and fromUtf8 copies out of it.
    // Passing the size keeps text after an embedded zero character. A lone surrogate has no UTF-8
    // form and raises.
    Py_ssize_t size = 0;
    const char *data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (!data)
        throw py::error_already_set();
    return QString::fromUtf8(data, int(size));
}

// An object can pass PySequence_Check and still have no length, such as a zero-dimensional array;
// it also answers -1, with the error cleared. A str counts as a sequence of its characters.
Py_ssize_t sequenceLength(py::handle object)
{
    if (!PySequence_Check(object.ptr()))
        return -1;
    const Py_ssize_t n = PySequence_Size(object.ptr());
    if (n < 0)
        PyErr_Clear();
    return n;
}

py::object anyArray(py::handle object)
{
    if (PyArray_Check(object.ptr()))
        return py::reinterpret_borrow<py::object>(object);
    // The null descriptor and zero depths let numpy choose the element type and the number of
    // dimensions.
    py::object array = py::reinterpret_steal<py::object>(PyArray_FromAny(object.ptr(), nullptr, 0, 0, 0, nullptr));
    if (!array)
        PyErr_Clear();
    return array;
}

namespace {

// The pattern {-1, 2} accepts shapes (5, 2) and (0, 2), but not (2,), since the number of
// dimensions must match as well.
bool arrayHasShape(PyArrayObject *a, std::initializer_list<npy_intp> pattern)
{
    if (!isNumericType(PyArray_TYPE(a)) || PyArray_NDIM(a) != int(pattern.size()))
        return false;
    int i = 0;
    for (npy_intp length : pattern) {
        if (length != -1 && PyArray_DIM(a, i) != length)
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool hasShape(py::handle object, std::initializer_list<npy_intp> pattern)
{
    return hasAnyShape(object, {pattern});
}

// Answers false instead of throwing when the object has no usable array form. A ragged list is
// refused either way: numpy fails on it or makes an object array, which isNumericType rejects.
bool hasAnyShape(py::handle object, std::initializer_list<std::initializer_list<npy_intp>> patterns)
{
    py::object array = anyArray(object);
    if (!array)
        return false;
    for (auto pattern : patterns)
        if (arrayHasShape(asArray(array), pattern))
            return true;
    return false;
}

// Requires exactly N values. A one-dimensional numeric array is read straight from its memory,
// without a Python object for each element; everything else goes through the sequence protocol.
template <int N, class T>
std::array<T, N> readFixed(py::handle object)
{
    std::array<T, N> out{};
    if (PyArray_Check(object.ptr())) {
        auto *a = reinterpret_cast<PyArrayObject *>(object.ptr());
        // A byte-swapped array takes the sequence route, whose items numpy converts itself.
        if (PyArray_NDIM(a) == 1 && PyArray_DIM(a, 0) == N && isNumericType(PyArray_TYPE(a))
            && PyArray_ISNOTSWAPPED(a)) {
            const char *data = PyArray_BYTES(a);
            // The stride is in bytes and may be negative or wider than an element: a column of a
            // contiguous float64 array with three columns has stride 24, and a reversed
            // one-dimensional view has -8.
            const npy_intp stride = PyArray_STRIDE(a, 0);
            for (int k = 0; k < N; ++k)
                out[k] = element<T>(data + k * stride, PyArray_TYPE(a));
            return out;
        }
    }
    // Arrays turned down above arrive here too. A half-float array of length N, for example, is
    // read through its scalar items.
    if (PySequence_Check(object.ptr())) {
        // Unlike sequenceLength, this passes on the error of a failing length call.
        const Py_ssize_t n = PySequence_Size(object.ptr());
        if (n < 0)
            throw py::error_already_set();
        if (n == N) {
            for (int k = 0; k < N; ++k) {
                py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(object.ptr(), k));
                if (!item)
                    throw py::error_already_set();
                out[k] = component<T>(item);
            }
            return out;
        }
    }
    throw std::invalid_argument("Cannot extract values from object.");
}

// The template is defined only in this source file, so each size and type used elsewhere needs its
// instantiation here, or the program does not link.
template std::array<int, 2> readFixed<2, int>(py::handle);
template std::array<int, 4> readFixed<4, int>(py::handle);
template std::array<double, 2> readFixed<2, double>(py::handle);
template std::array<double, 3> readFixed<3, double>(py::handle);
template std::array<double, 4> readFixed<4, double>(py::handle);
template std::array<float, 2> readFixed<2, float>(py::handle);
template std::array<float, 3> readFixed<3, float>(py::handle);
template std::array<float, 4> readFixed<4, float>(py::handle);

namespace {

// numpy's forced cast to C ints wraps what does not fit: such values raise what the same Python
// number would.
void checkFitsInt(py::handle object)
{
    // An object numpy cannot convert is left to twoDimensional, which reports numpy's own error.
    py::object source = anyArray(object);
    if (!source)
        return;
    PyArrayObject *a = asArray(source);
    const int type = PyArray_TYPE(a);
    // Types that always fit, such as int16, need no scan. Empty arrays are skipped because numpy
    // raises when asked for the minimum of nothing.
    if (!isNumericType(type) || PyArray_CanCastSafely(type, NPY_INT32) || PyArray_SIZE(a) == 0)
        return;
    // Every element lies between the extremes, so testing two values covers the array: for uint32
    // values 0 and 3000000000 the minimum passes and the maximum raises. numpy hands a NaN through
    // as the extreme, so it raises too. NPY_MAXDIMS as the axis means the whole array.
    for (auto extreme : {PyArray_Min, PyArray_Max}) {
        py::object value = py::reinterpret_steal<py::object>(extreme(a, NPY_MAXDIMS, nullptr));
        if (!value)
            throw py::error_already_set();
        // The result is dropped; only the exception matters.
        readInteger<int>(value, IntSource::Signed32);
    }
}

} // namespace

// Takes the first k values of each row, so three columns read as QPointF lose the third. An array
// of shape (0, 2) gives an empty vector, but an empty list is one-dimensional and raises.
template <class Point>
QVector<Point> readRows(py::handle object)
{
    using Traits = RowTraits<Point>;
    // Must come before the cast, after which a wrapped value looks like any other.
    if constexpr (std::is_integral_v<typename Traits::E>)
        checkFitsInt(object);
    py::object array = twoDimensional(object, Traits::type);
    PyArrayObject *a = asArray(array);
    const npy_intp rows = PyArray_DIM(a, 0);
    const npy_intp columns = PyArray_DIM(a, 1);
    if (columns < Traits::k)
        throw std::invalid_argument("Expected rows of at least " + std::to_string(Traits::k) + " values.");
    if (rows > INT_MAX)
        throw std::invalid_argument("Too many rows.");
    const auto *data = static_cast<const typename Traits::E *>(PyArray_DATA(a));
    // The size test keeps the block copy from a point type stored differently, such as QPointF in
    // a Qt build whose qreal is float; the loop below converts those.
    if constexpr (sizeof(Point) == Traits::k * sizeof(typename Traits::E)) {
        if (columns == Traits::k && rows > 0) { // rows lie in memory exactly as the points do
            // The memory can start uninitialised because the copy fills all of it.
            QVector<Point> points = qt::uninitialisedVector<Point>(rows);
            std::memcpy(static_cast<void *>(points.data()), data, size_t(rows) * sizeof(Point));
            return points;
        }
    }
    QVector<Point> out;
    out.reserve(int(rows));
    // Rows are stepped by the array's width, not by k: with three columns, row 2 starts at value
    // 6.
    for (npy_intp r = 0; r < rows; ++r)
        out.append(Traits::make(data + r * columns));
    return out;
}

template QVector<QPoint> readRows<QPoint>(py::handle);
template QVector<QPointF> readRows<QPointF>(py::handle);
template QVector<QVector2D> readRows<QVector2D>(py::handle);
template QVector<QVector3D> readRows<QVector3D>(py::handle);
template QVector<QVector4D> readRows<QVector4D>(py::handle);

qt::AffineMatrix readMatrix2x3(py::handle object)
{
    py::object array = matrixArray(object, NPY_FLOAT64, 2, 3);
    const auto *a = static_cast<const double *>(PyArray_DATA(asArray(array)));
    // The last column goes last: [[1, 2, 3], [4, 5, 6]] is passed as 1, 2, 4, 5, 3, 6.
    return qt::AffineMatrix(a[0], a[1], a[3], a[4], a[2], a[5]);
}

QTransform readMatrix3x3(py::handle object)
{
    py::object array = matrixArray(object, NPY_FLOAT64, 3, 3);
    const auto *a = static_cast<const double *>(PyArray_DATA(asArray(array)));
    // Passed row by row. QTransform multiplies row vectors, so the translation belongs in the
    // bottom row of the input.
    return QTransform(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
}

QMatrix4x4 readMatrix4x4(py::handle object)
{
    py::object array = matrixArray(object, NPY_FLOAT32, 4, 4);
    // This constructor copies 16 floats in row order. QMatrix4x4 multiplies column vectors, so
    // here the translation belongs in the last column.
    return QMatrix4x4(static_cast<const float *>(PyArray_DATA(asArray(array))));
}

// Looks only at the kind and length, so toColor can still throw for an object accepted here, such
// as an unknown colour name.
bool isColorLike(py::handle object)
{
    const Py_ssize_t n = sequenceLength(object);
    return n == 3 || n == 4 || PyLong_Check(object.ptr()) || PyUnicode_Check(object.ptr());
}

namespace {

// A component outside 0 to 1 makes Qt's invalid colour, but Qt would take NaN for 0.
template <size_t N>
const std::array<double, N> &checkedComponents(const std::array<double, N> &components)
{
    for (double c : components)
        if (std::isnan(c))
            throw std::invalid_argument("A QColor component is NaN");
    // Returns its own argument, so a caller passing a temporary must copy the result, as toColor
    // does with auto; a reference would dangle.
    return components;
}

} // namespace

QColor toColor(py::handle object)
{
    // Strings must be handled before lengths: "red" is also a sequence of length 3.
    if (PyUnicode_Check(object.ptr())) {
        const QString name = readString(object);
        if (!QColor::isValidColor(name))
            throw std::invalid_argument("Invalid color name: " + name.toStdString());
        return QColor(name);
    }
    const Py_ssize_t n = sequenceLength(object);
    if (n == 3) {
        const auto c = checkedComponents(readFixed<3, double>(object));
        return QColor::fromRgbF(c[0], c[1], c[2], 1.0);
    }
    if (n == 4) {
        const auto c = checkedComponents(readFixed<4, double>(object));
        return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
    }
    // The int is read as 0xAARRGGBB, but this QColor constructor ignores the alpha bits:
    // 0x80FF0000 gives opaque red. Negative ints and those above 32 bits raise OverflowError.
    if (PyLong_Check(object.ptr()))
        return QColor(QRgb(fromPyInt(object.ptr(), IntSource::Unsigned32)));
    throw std::invalid_argument("Cannot convert PyObject to QColor.");
}

QList<QString> readStringList(py::handle object)
{
    // An object without a length raises Python's own TypeError. A str is accepted as a sequence,
    // so "ab" gives "a" and "b".
    const Py_ssize_t n = PySequence_Size(object.ptr());
    if (n < 0)
        throw py::error_already_set();
    QList<QString> out;
    out.reserve(int(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(object.ptr(), i));
        if (!item)
            throw py::error_already_set();
        out.append(readString(item));
    }
    return out;
}

QByteArray readBytes(py::handle object)
{
    Py_buffer view;
    // PyBUF_ND asks for no strides, so the exporter must offer contiguous memory or refuse. A view
    // with gaps, such as every second element of an array, therefore ends in the exception below.
    if (PyObject_GetBuffer(object.ptr(), &view, PyBUF_ND) != 0) {
        PyErr_Clear();
        throw std::runtime_error("Object is not a valid buffer");
    }
    // Releases the buffer on each way out, including the size error; until then the exporter's
    // memory stays pinned.
    const std::unique_ptr<Py_buffer, void (*)(Py_buffer *)> release(&view, PyBuffer_Release);
    // Qt allocates the bytes with its header and a terminating zero in one block of at most INT_MAX bytes.
    constexpr Py_ssize_t maxSize = INT_MAX - Py_ssize_t(sizeof(QByteArrayData)) - 1;
    if (view.len > maxSize)
        throw std::invalid_argument("Buffer too large for a QByteArray");
    // The length counts bytes, not elements: a 3x4 array of uint16 gives 24. QByteArray copies
    // them, so the view may be released afterwards.
    return QByteArray(static_cast<const char *>(view.buf), int(view.len));
}

// Accepts subclasses of datetime.datetime, but not a plain datetime.date, which is its base class.
bool isDateTime(py::handle object)
{
    return PyObject_TypeCheck(object.ptr(), dateTimeApi()->DateTimeType);
}

QDateTime readDateTime(py::handle object)
{
    // The field macros below read the object's memory without a check, so the type must be
    // verified first.
    if (!isDateTime(object))
        raise(PyExc_TypeError, "Expected a datetime.datetime");
    PyObject *v = object.ptr();
    // The fields are taken as local time and tzinfo is not consulted. Microseconds are cut to
    // whole milliseconds: 1999 becomes 1.
    return QDateTime(QDate(PyDateTime_GET_YEAR(v), PyDateTime_GET_MONTH(v), PyDateTime_GET_DAY(v)),
                     QTime(PyDateTime_DATE_GET_HOUR(v), PyDateTime_DATE_GET_MINUTE(v),
                           PyDateTime_DATE_GET_SECOND(v), PyDateTime_DATE_GET_MICROSECOND(v) / 1000),
                     Qt::LocalTime);
}

py::object makeDateTime(const QDateTime &value)
{
    if (!value.isValid()) // JavaScript's Invalid Date, for one
        throw std::invalid_argument("An invalid date and time has no datetime.datetime");
    const QDate date = value.date();
    const QTime time = value.time();
    PyDateTime_CAPI *api = dateTimeApi();
    // Milliseconds become microseconds, so 7 gives 7000, and Py_None leaves the result without a
    // time zone. Python accepts years 1 to 9999 only; a QDate outside them raises ValueError.
    PyObject *result = api->DateTime_FromDateAndTime(date.year(), date.month(), date.day(), time.hour(),
                                                     time.minute(), time.second(), time.msec() * 1000,
                                                     Py_None, api->DateTimeType);
    if (!result)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

} // namespace vela
