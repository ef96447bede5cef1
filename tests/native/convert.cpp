// Conversion entry points with any type id, QVariant inspection, the meta-type system, the readers,
// images and the release of the interpreter lock.
#include "testmodule.h"

#include "convert/casters.h"
#include "convert/variant.h"

#include <pybind11/stl.h>

#include <QDebug>
#include <QJSEngine>

#include <cstring>
#include <map>

using namespace vela;

namespace {

// The temporary QDebug is destroyed at the end of its statement, which flushes its stream, so text
// is complete before it is returned.
QString describe(const QVariant &v)
{
    QString text;
    QDebug(&text).nospace() << v;
    return text;
}

// The C++ type the integer is read for, by its short name. An unknown name makes at() throw
// std::out_of_range, which pybind11 raises in Python as IndexError.
IntSource intSource(const std::string &name)
{
    static const std::map<std::string, IntSource> sources = {
        {"s32", IntSource::Signed32}, {"u32", IntSource::Unsigned32}, {"s64", IntSource::Signed64},
        {"u64", IntSource::Unsigned64}, {"long", IntSource::SignedLong}, {"ulong", IntSource::UnsignedLong}};
    return sources.at(name);
}

// The target chooses the template's result type at run time, the source is passed on as a value:
// ("s64", "int8") calls readInteger<qint8> with IntSource::Signed64. A target not listed is read
// as quint64, so a misspelt one does not fail here.
py::object readInt(py::handle value, const std::string &source, const std::string &target)
{
    const IntSource s = intSource(source);
    if (target == "int8") return py::int_(int(readInteger<qint8>(value, s)));
    if (target == "uint8") return py::int_(uint(readInteger<quint8>(value, s)));
    if (target == "int16") return py::int_(readInteger<qint16>(value, s));
    if (target == "uint16") return py::int_(readInteger<quint16>(value, s));
    if (target == "int32") return py::int_(readInteger<qint32>(value, s));
    if (target == "uint32") return py::int_(readInteger<quint32>(value, s));
    if (target == "int64") return py::int_(readInteger<qint64>(value, s));
    return py::int_(readInteger<quint64>(value, s));
}

// N is a template argument, so each length that Python can ask for needs its own instantiation;
// readFixedAny picks among them.
template <int N, class T>
py::tuple fixed(py::handle value)
{
    const auto c = readFixed<N, T>(value);
    py::tuple t(N);
    for (int i = 0; i < N; ++i)
        t[size_t(i)] = py::cast(c[size_t(i)]);
    return t;
}

// Maps the run-time length and kind to an instantiation. Integers come in twos or fours: any n but
// 2 reads four, so n = 3 with "int" expects four components. A kind other than "int" and "float"
// reads doubles.
py::object readFixedAny(int n, const std::string &kind, py::handle value)
{
    if (kind == "int")
        return n == 2 ? fixed<2, int>(value) : fixed<4, int>(value);
    if (kind == "float")
        return n == 2 ? fixed<2, float>(value) : n == 3 ? fixed<3, float>(value) : fixed<4, float>(value);
    return n == 2 ? fixed<2, double>(value) : n == 3 ? fixed<3, double>(value) : fixed<4, double>(value);
}

// P appears in no parameter type, so callers name it; Fn is deduced. The components function turns
// each point or vector into a tuple, which keeps the comparison in Python free of Qt types.
template <class P, class Fn>
py::list rows(py::handle value, Fn components)
{
    py::list out;
    for (const P &p : readRows<P>(value))
        out.append(components(p));
    return out;
}

// A kind that matches none of the names is read as QVector4D.
py::list readRowsAny(const std::string &kind, py::handle value)
{
    if (kind == "QPoint") return rows<QPoint>(value, [](const QPoint &p) { return py::make_tuple(p.x(), p.y()); });
    if (kind == "QPointF") return rows<QPointF>(value, [](const QPointF &p) { return py::make_tuple(p.x(), p.y()); });
    if (kind == "QVector2D") return rows<QVector2D>(value, [](const QVector2D &p) { return py::make_tuple(p.x(), p.y()); });
    if (kind == "QVector3D") return rows<QVector3D>(value, [](const QVector3D &p) { return py::make_tuple(p.x(), p.y(), p.z()); });
    return rows<QVector4D>(value, [](const QVector4D &p) { return py::make_tuple(p.x(), p.y(), p.z(), p.w()); });
}

// Builds an image from raw bytes, laid out as QImage stores them: each line is padded to a
// multiple of 4 bytes, so an image 3 pixels wide and 2 high at 8 bits per pixel takes 8 bytes, not
// 6.
QImage makeImage(int format, int width, int height, const py::bytes &bits)
{
    // Format 0 is QImage::Format_Invalid; it stands for the null image, whatever the other
    // arguments are.
    if (format == 0)
        return QImage();
    QImage image(width, height, QImage::Format(format));
    const std::string data = bits;
    std::memcpy(image.bits(), data.data(), std::min(data.size(), size_t(image.sizeInBytes())));
    return image;
}

// One engine, made on first use, serves all scripts: a QJSValue depends on the engine that made
// it, so the engine has to outlive the values handed to Python. Globals that one script defines
// are seen by later ones.
QJSEngine &jsEngine()
{
    static QJSEngine engine;
    return engine;
}

} // namespace

void registerConvertTests(py::module_ &m)
{
    // Conversion entry points and QVariant inspection.
    m.def("describe", [](const VariantHolder &v) { return describe(v.value); });
    m.def("type_of", [](const VariantHolder &v) { return v.value.userType(); });
    m.def("to_variant", [](int typeId, py::object value) { return VariantHolder{toVariant(typeId, value)}; });
    m.def("to_variant_auto", [](py::object value) { return VariantHolder{toVariantAuto(value)}; });
    m.def("to_python", [](int typeId, const VariantHolder &v) { return toPython(typeId, v.value); });
    m.def("is_convertible", [](int typeId, py::object value) { return isConvertible(typeId, value); });
    // Asks by type id for a variant whose content is itself a QVariant. QVariant::fromValue would
    // not do, as it returns a variant it is given unchanged.
    m.def("nested", [](const VariantHolder &v) { return VariantHolder{vela::qt::variantOf(QMetaType::QVariant, &v.value)}; });
    // Holds a std::nullptr_t, so the variant is valid and has a type, unlike a default-constructed
    // QVariant.
    m.def("null_variant", [] { return VariantHolder{QVariant::fromValue(nullptr)}; });
    m.def("empty_holder", [] { return VariantHolder{QVariant::fromValue(ObjectHolder())}; });
    // Keeps the QJSValue itself inside the variant, where js_variant unwraps it first. A script
    // that throws yields its error object as the value.
    m.def("js", [](const QString &script) {
        const QJSValue value = jsEngine().evaluate(script);
        return VariantHolder{QVariant::fromValue(value)};
    });
    m.def("js_variant", [](const QString &script) { return VariantHolder{jsEngine().evaluate(script).toVariant()}; });
    m.def("variant_string", [](const VariantHolder &v) { return v.value.toString(); });

    // The meta-type system.
    m.def("type_id", [](const std::string &name) { return qt::typeIdOf(QByteArray::fromStdString(name)); });
    m.def("type_name", [](int id) { return std::string(qt::typeName(id)); });
    m.def("type_flags", [](int id) { return int(qt::typeFlags(id)); });
    m.def("type_size", [](int id) { return QMetaType(id).sizeOf(); });
    m.def("can_convert", [](const VariantHolder &v, int id) { return qt::canConvert(v.value, id); });
    // Converts a copy, as the conversion works in place and the holder passed in must keep its
    // value. The result is returned with the success flag, also when the conversion fails.
    m.def("convert", [](const VariantHolder &v, int id) {
        QVariant copy = v.value;
        const bool ok = qt::convert(copy, id);
        return py::make_tuple(ok, VariantHolder{copy});
    });
    m.def("copy_and_detach", [](const VariantHolder &v) {
        QVariant copy = v.value;
        copy.data(); // detaches the shared holder
        return VariantHolder{copy};
    });

    // Readers.
    m.def("read_integer", readInt);
    m.def("read_double", [](py::handle v) { return readDouble(v); });
    // A braced list has its length fixed in the source, so each length of pattern is a call of its
    // own; three entries take the default branch.
    m.def("has_shape", [](py::handle v, std::vector<npy_intp> pattern) {
        switch (pattern.size()) {
        case 1: return hasShape(v, {pattern[0]});
        case 2: return hasShape(v, {pattern[0], pattern[1]});
        default: return hasShape(v, {pattern[0], pattern[1], pattern[2]});
        }
    });
    m.def("read_fixed", readFixedAny);
    m.def("read_rows", readRowsAny);
    m.def("read_matrix2x3", [](py::handle v) {
        const qt::AffineMatrix q = readMatrix2x3(v);
        return py::make_tuple(q.m11(), q.m12(), q.m21(), q.m22(), q.dx(), q.dy());
    });
    // Row by row in QTransform's naming. Qt multiplies points as row vectors, so a translation
    // sits in m31 and m32, the seventh and eighth numbers, not in the last column.
    m.def("read_matrix3x3", [](py::handle v) {
        const QTransform t = readMatrix3x3(v);
        return py::make_tuple(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33());
    });
    // operator() takes row, then column, so the rows come out as written, although QMatrix4x4
    // stores its elements column by column.
    m.def("read_matrix4x4", [](py::handle v) {
        const QMatrix4x4 q = readMatrix4x4(v);
        py::list rows;
        for (int r = 0; r < 4; ++r)
            rows.append(py::make_tuple(q(r, 0), q(r, 1), q(r, 2), q(r, 3)));
        return rows;
    });
    m.def("is_color_like", [](py::handle v) { return isColorLike(v); });
    // Validity is returned beside the name because an invalid colour has a name too, that of
    // black. HexArgb puts alpha first: opaque red is "#ffff0000".
    m.def("to_color", [](py::handle v) {
        const QColor c = toColor(v);
        return py::make_tuple(c.isValid(), c.name(QColor::HexArgb));
    });
    m.def("read_string_list", [](py::handle v) { return QStringList(readStringList(v)); });

    // Images.
    m.def("image_from_array", [](py::handle v) { return imageInfo(imageFromArray(v)); });
    m.def("array_from_image", [](int format, int width, int height, const py::bytes &bits) {
        return arrayFromImage(makeImage(format, width, height, bits));
    });
    m.def("is_image_like", [](py::handle v) { return isImageLike(v); });

    // The interpreter lock released: whether it was held meanwhile, or RuntimeError when failing.
    m.def(
        "while_released",
        [](bool fail) {
            // The lambda touches no Python object, as it runs without the lock. Its exception has
            // to pass through withLockReleased before pybind11 can turn it into a Python error,
            // which needs the lock again.
            return withLockReleased([fail] {
                if (fail)
                    throw std::runtime_error("failed with the lock released");
                // PyGILState_Check asks about the calling thread and may be called without the
                // lock; False is the answer expected here.
                return PyGILState_Check() != 0;
            });
        },
        py::arg("fail") = false);
}
