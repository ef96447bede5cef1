// Type ids that the conversions know, and the two meta types that carry a Python object inside a
// QVariant: "ObjectHolder" (a Python value with no Qt counterpart) and "py::object" (a plain
// carrier, the type of CanvasView's painter property).
#pragma once

#include "convert/python.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJSValue>
#include <QList>
#include <QMatrix>
#include <QMatrix4x4>
#include <QMetaType>
#include <QPoint>
#include <QPolygon>
#include <QQuaternion>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTransform>
#include <QUrl>
#include <QVariant>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <QVector>

namespace vela {

// One Python object travelling through Qt. Copies share the object (a new reference each) and
// take the interpreter lock, so QML may copy such values on any thread.
class ObjectHolder {
public:
    ObjectHolder() = default;
    explicit ObjectHolder(py::object object) : object_(std::move(object)) {}

    const Carried &carried() const { return object_; }
    bool empty() const { return object_.empty(); }

    // Converter to "py::object".
    py::object toObject(bool *ok) const;

    // Converters to Qt value types, run by Qt on a held object (registered in convert/converters.cpp).
    bool toBool(bool *ok) const;
    char toChar(bool *ok) const;
    signed char toSChar(bool *ok) const;
    uchar toUChar(bool *ok) const;
    short toShort(bool *ok) const;
    ushort toUShort(bool *ok) const;
    int toInt(bool *ok) const;
    uint toUInt(bool *ok) const;
    long toLong(bool *ok) const;
    ulong toULong(bool *ok) const;
    qlonglong toLongLong(bool *ok) const;
    qulonglong toULongLong(bool *ok) const;
    float toFloat(bool *ok) const;
    double toDouble(bool *ok) const;
    QString toString(bool *ok) const;
    QUrl toUrl(bool *ok) const;
    QByteArray toByteArray(bool *ok) const;
    QSize toSize(bool *ok) const;
    QSizeF toSizeF(bool *ok) const;
    QRect toRect(bool *ok) const;
    QRectF toRectF(bool *ok) const;
    QPoint toPoint(bool *ok) const;
    QPointF toPointF(bool *ok) const;
    QMatrix toMatrix(bool *ok) const;
    QMatrix4x4 toMatrix4x4(bool *ok) const;
    QTransform toTransform(bool *ok) const;
    QQuaternion toQuaternion(bool *ok) const;
    QVector2D toVector2D(bool *ok) const;
    QVector3D toVector3D(bool *ok) const;
    QVector4D toVector4D(bool *ok) const;
    QPolygon toPolygon(bool *ok) const;
    QPolygonF toPolygonF(bool *ok) const;
    QColor toColor(bool *ok) const;
    QDateTime toDateTime(bool *ok) const;
    QImage toImage(bool *ok) const;
    QVector<QPoint> toPointVector(bool *ok) const;
    QVector<QPointF> toPointFVector(bool *ok) const;
    QVector<QVector2D> toVector2DVector(bool *ok) const;
    QVector<QVector3D> toVector3DVector(bool *ok) const;
    QVector<QVector4D> toVector4DVector(bool *ok) const;
    QList<QString> toStringList_(bool *ok) const;
    QStringList toStringList(bool *ok) const;
    QJSValue toJSValue(bool *ok) const;
    QVariant toVariant(bool *ok) const;

private:
    Carried object_;
};

// Registers "py::object" with construct and destruct functions that take the interpreter lock.
int registerPyObjectMetaType();

namespace typeids {
int objectHolder();
int pyObject();
int jsValue();
int pointVector();
int pointFVector();
int vector2DVector();
int vector3DVector();
int vector4DVector();
int stringList_(); // QList<QString>
bool isObjectPointer(int typeId);
} // namespace typeids

// registerValueConversion's pieces.
void registerHolderMetaTypes();
void registerHolderConverters();

} // namespace vela

// Declared by hand for the names "ObjectHolder" and "py::object"; the dummy pointer keeps
// qRegisterMetaType from asking this very specialisation for the id while it registers it.
template <>
struct QMetaTypeId<vela::ObjectHolder> {
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static const int id =
            qRegisterMetaType<vela::ObjectHolder>("ObjectHolder", reinterpret_cast<vela::ObjectHolder *>(quintptr(-1)));
        return id;
    }
};

template <>
struct QMetaTypeId<pybind11::object> {
    enum { Defined = 1 };
    static int qt_metatype_id()
    {
        static const int id = vela::registerPyObjectMetaType();
        return id;
    }
};
