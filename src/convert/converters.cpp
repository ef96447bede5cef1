// The converters Qt runs on an ObjectHolder: each gate decides whether the held object can be
// taken as the target type, then the readers make the value.
#include "convert/errors.h"
#include "convert/image.h"
#include "convert/readers.h"
#include "convert/tovariant.h"

namespace vela {

namespace {

template <class T, class Gate, class Make>
T run(const Carried &held, bool *ok, Gate gate, Make make)
{
    *ok = false;
    if (held.empty() || !interpreterAlive())
        return T();
    py::gil_scoped_acquire gil;
    try {
        const py::handle object = held.ref();
        if (!gate(object))
            return T();
        T value = make(object);
        *ok = true;
        return value;
    } catch (...) {
        dropConverterError();
        return T();
    }
}

bool isNumber(py::handle o) { return PyNumber_Check(o.ptr()); }
bool anything(py::handle) { return true; }
bool isSequence(py::handle o) { return PySequence_Check(o.ptr()); }
template <int N>
bool isSequenceOf(py::handle o) { return sequenceLength(o) == N; }
bool isRows2(py::handle o) { return hasShape(o, {-1, 2}); }

template <class T>
auto integer(IntSource source)
{
    return [source](py::handle o) { return readInteger<T>(o, source); };
}

QString text(py::handle o)
{
    if (PyUnicode_Check(o.ptr()))
        return readString(o);
    return readString(py::repr(o));
}

} // namespace

// clang-format off
bool ObjectHolder::toBool(bool *ok) const { return run<bool>(object_, ok, [](py::handle o) { return Py_TYPE(o.ptr()) == &PyBool_Type; }, [](py::handle o) { return o.ptr() == Py_True; }); }
char ObjectHolder::toChar(bool *ok) const { return run<char>(object_, ok, isNumber, integer<char>(IntSource::Signed32)); }
signed char ObjectHolder::toSChar(bool *ok) const { return run<signed char>(object_, ok, isNumber, integer<signed char>(IntSource::Signed32)); }
uchar ObjectHolder::toUChar(bool *ok) const { return run<uchar>(object_, ok, isNumber, integer<uchar>(IntSource::Unsigned32)); }
short ObjectHolder::toShort(bool *ok) const { return run<short>(object_, ok, isNumber, integer<short>(IntSource::Signed32)); }
ushort ObjectHolder::toUShort(bool *ok) const { return run<ushort>(object_, ok, isNumber, integer<ushort>(IntSource::Unsigned32)); }
int ObjectHolder::toInt(bool *ok) const { return run<int>(object_, ok, isNumber, integer<int>(IntSource::Signed32)); }
uint ObjectHolder::toUInt(bool *ok) const { return run<uint>(object_, ok, isNumber, integer<uint>(IntSource::Unsigned32)); }
long ObjectHolder::toLong(bool *ok) const { return run<long>(object_, ok, isNumber, integer<long>(IntSource::SignedLong)); }
ulong ObjectHolder::toULong(bool *ok) const { return run<ulong>(object_, ok, isNumber, integer<ulong>(IntSource::UnsignedLong)); }
qlonglong ObjectHolder::toLongLong(bool *ok) const { return run<qlonglong>(object_, ok, isNumber, integer<qlonglong>(IntSource::Signed64)); }
qulonglong ObjectHolder::toULongLong(bool *ok) const { return run<qulonglong>(object_, ok, isNumber, integer<qulonglong>(IntSource::Unsigned64)); }
float ObjectHolder::toFloat(bool *ok) const { return run<float>(object_, ok, isNumber, [](py::handle o) { return float(readDouble(o)); }); }
double ObjectHolder::toDouble(bool *ok) const { return run<double>(object_, ok, isNumber, readDouble); }
QString ObjectHolder::toString(bool *ok) const { return run<QString>(object_, ok, anything, text); }
QUrl ObjectHolder::toUrl(bool *ok) const { return run<QUrl>(object_, ok, [](py::handle o) { return PyUnicode_Check(o.ptr()); }, readUrl); }
QByteArray ObjectHolder::toByteArray(bool *ok) const { return run<QByteArray>(object_, ok, [](py::handle o) { return PyObject_CheckBuffer(o.ptr()); }, readBytes); }
QSize ObjectHolder::toSize(bool *ok) const { return run<QSize>(object_, ok, isSequenceOf<2>, readSize); }
QSizeF ObjectHolder::toSizeF(bool *ok) const { return run<QSizeF>(object_, ok, isSequenceOf<2>, readSizeF); }
QRect ObjectHolder::toRect(bool *ok) const { return run<QRect>(object_, ok, isSequenceOf<4>, readRect); }
QRectF ObjectHolder::toRectF(bool *ok) const { return run<QRectF>(object_, ok, isSequenceOf<4>, readRectF); }
QPoint ObjectHolder::toPoint(bool *ok) const { return run<QPoint>(object_, ok, isSequenceOf<2>, readPoint); }
QPointF ObjectHolder::toPointF(bool *ok) const { return run<QPointF>(object_, ok, isSequenceOf<2>, readPointF); }
QMatrix ObjectHolder::toMatrix(bool *ok) const { return run<QMatrix>(object_, ok, [](py::handle o) { return hasShape(o, {2, 3}); }, readMatrix2x3); }
QMatrix4x4 ObjectHolder::toMatrix4x4(bool *ok) const { return run<QMatrix4x4>(object_, ok, [](py::handle o) { return hasShape(o, {4, 4}); }, readMatrix4x4); }
QTransform ObjectHolder::toTransform(bool *ok) const { return run<QTransform>(object_, ok, [](py::handle o) { return hasShape(o, {3, 3}); }, readMatrix3x3); }
QQuaternion ObjectHolder::toQuaternion(bool *ok) const { return run<QQuaternion>(object_, ok, isSequenceOf<4>, readQuaternion); }
QVector2D ObjectHolder::toVector2D(bool *ok) const { return run<QVector2D>(object_, ok, isSequenceOf<2>, readVector2D); }
QVector3D ObjectHolder::toVector3D(bool *ok) const { return run<QVector3D>(object_, ok, isSequenceOf<3>, readVector3D); }
QVector4D ObjectHolder::toVector4D(bool *ok) const { return run<QVector4D>(object_, ok, isSequenceOf<4>, readVector4D); }
QPolygon ObjectHolder::toPolygon(bool *ok) const { return run<QPolygon>(object_, ok, isRows2, [](py::handle o) { return QPolygon(readRows<QPoint>(o)); }); }
QPolygonF ObjectHolder::toPolygonF(bool *ok) const { return run<QPolygonF>(object_, ok, isRows2, [](py::handle o) { return QPolygonF(readRows<QPointF>(o)); }); }
QColor ObjectHolder::toColor(bool *ok) const { return run<QColor>(object_, ok, isColorLike, vela::toColor); }
QDateTime ObjectHolder::toDateTime(bool *ok) const { return run<QDateTime>(object_, ok, isDateTime, readDateTime); }
QImage ObjectHolder::toImage(bool *ok) const { return run<QImage>(object_, ok, isImageLike, imageFromArray); }
QVector<QPoint> ObjectHolder::toPointVector(bool *ok) const { return run<QVector<QPoint>>(object_, ok, isRows2, readRows<QPoint>); }
QVector<QPointF> ObjectHolder::toPointFVector(bool *ok) const { return run<QVector<QPointF>>(object_, ok, isRows2, readRows<QPointF>); }
QVector<QVector2D> ObjectHolder::toVector2DVector(bool *ok) const { return run<QVector<QVector2D>>(object_, ok, isRows2, readRows<QVector2D>); }
QVector<QVector3D> ObjectHolder::toVector3DVector(bool *ok) const { return run<QVector<QVector3D>>(object_, ok, [](py::handle o) { return hasShape(o, {-1, 3}); }, readRows<QVector3D>); }
QVector<QVector4D> ObjectHolder::toVector4DVector(bool *ok) const { return run<QVector<QVector4D>>(object_, ok, [](py::handle o) { return hasShape(o, {-1, 4}); }, readRows<QVector4D>); }
QList<QString> ObjectHolder::toStringList_(bool *ok) const { return run<QList<QString>>(object_, ok, isSequence, readStringList); }
QStringList ObjectHolder::toStringList(bool *ok) const { return run<QStringList>(object_, ok, isSequence, [](py::handle o) { return QStringList(readStringList(o)); }); }
QJSValue ObjectHolder::toJSValue(bool *ok) const { *ok = false; return QJSValue(); }
QVariant ObjectHolder::toVariant(bool *ok) const { return run<QVariant>(object_, ok, anything, toVariantAuto); }
// clang-format on

void registerHolderConverters()
{
    QMetaType::registerConverter<ObjectHolder, bool>(&ObjectHolder::toBool);
    QMetaType::registerConverter<ObjectHolder, char>(&ObjectHolder::toChar);
    QMetaType::registerConverter<ObjectHolder, signed char>(&ObjectHolder::toSChar);
    QMetaType::registerConverter<ObjectHolder, uchar>(&ObjectHolder::toUChar);
    QMetaType::registerConverter<ObjectHolder, short>(&ObjectHolder::toShort);
    QMetaType::registerConverter<ObjectHolder, ushort>(&ObjectHolder::toUShort);
    QMetaType::registerConverter<ObjectHolder, int>(&ObjectHolder::toInt);
    QMetaType::registerConverter<ObjectHolder, uint>(&ObjectHolder::toUInt);
    QMetaType::registerConverter<ObjectHolder, long>(&ObjectHolder::toLong);
    QMetaType::registerConverter<ObjectHolder, ulong>(&ObjectHolder::toULong);
    QMetaType::registerConverter<ObjectHolder, qlonglong>(&ObjectHolder::toLongLong);
    QMetaType::registerConverter<ObjectHolder, qulonglong>(&ObjectHolder::toULongLong);
    QMetaType::registerConverter<ObjectHolder, float>(&ObjectHolder::toFloat);
    QMetaType::registerConverter<ObjectHolder, double>(&ObjectHolder::toDouble);
    QMetaType::registerConverter<ObjectHolder, QString>(&ObjectHolder::toString);
    QMetaType::registerConverter<ObjectHolder, QUrl>(&ObjectHolder::toUrl);
    QMetaType::registerConverter<ObjectHolder, QByteArray>(&ObjectHolder::toByteArray);
    QMetaType::registerConverter<ObjectHolder, QSize>(&ObjectHolder::toSize);
    QMetaType::registerConverter<ObjectHolder, QSizeF>(&ObjectHolder::toSizeF);
    QMetaType::registerConverter<ObjectHolder, QRect>(&ObjectHolder::toRect);
    QMetaType::registerConverter<ObjectHolder, QRectF>(&ObjectHolder::toRectF);
    QMetaType::registerConverter<ObjectHolder, QPoint>(&ObjectHolder::toPoint);
    QMetaType::registerConverter<ObjectHolder, QPointF>(&ObjectHolder::toPointF);
    QMetaType::registerConverter<ObjectHolder, QMatrix>(&ObjectHolder::toMatrix);
    QMetaType::registerConverter<ObjectHolder, QMatrix4x4>(&ObjectHolder::toMatrix4x4);
    QMetaType::registerConverter<ObjectHolder, QTransform>(&ObjectHolder::toTransform);
    QMetaType::registerConverter<ObjectHolder, QQuaternion>(&ObjectHolder::toQuaternion);
    QMetaType::registerConverter<ObjectHolder, QVector2D>(&ObjectHolder::toVector2D);
    QMetaType::registerConverter<ObjectHolder, QVector3D>(&ObjectHolder::toVector3D);
    QMetaType::registerConverter<ObjectHolder, QVector4D>(&ObjectHolder::toVector4D);
    QMetaType::registerConverter<ObjectHolder, QPolygon>(&ObjectHolder::toPolygon);
    QMetaType::registerConverter<ObjectHolder, QPolygonF>(&ObjectHolder::toPolygonF);
    QMetaType::registerConverter<ObjectHolder, QColor>(&ObjectHolder::toColor);
    QMetaType::registerConverter<ObjectHolder, QDateTime>(&ObjectHolder::toDateTime);
    QMetaType::registerConverter<ObjectHolder, QImage>(&ObjectHolder::toImage);
    QMetaType::registerConverter<ObjectHolder, QVector<QPoint>>(&ObjectHolder::toPointVector);
    QMetaType::registerConverter<ObjectHolder, QVector<QPointF>>(&ObjectHolder::toPointFVector);
    QMetaType::registerConverter<ObjectHolder, QVector<QVector2D>>(&ObjectHolder::toVector2DVector);
    QMetaType::registerConverter<ObjectHolder, QVector<QVector3D>>(&ObjectHolder::toVector3DVector);
    QMetaType::registerConverter<ObjectHolder, QVector<QVector4D>>(&ObjectHolder::toVector4DVector);
    QMetaType::registerConverter<ObjectHolder, QList<QString>>(&ObjectHolder::toStringList_);
    QMetaType::registerConverter<ObjectHolder, QStringList>(&ObjectHolder::toStringList);
    QMetaType::registerConverter<ObjectHolder, QJSValue>(&ObjectHolder::toJSValue);
    QMetaType::registerConverter<ObjectHolder, QVariant>(&ObjectHolder::toVariant);
}

} // namespace vela
