// The shared ways of reading Python objects as numbers, fixed-size tuples, point rows, matrices,
// colours and string lists.
#pragma once

#include "convert/python.h"

#include "compat/qtcompat.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QQuaternion>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QUrl>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <QVector>

#include <array>
#include <initializer_list>

namespace vela {

// The width and signedness an integer is read with before it is narrowed to its target.
enum class IntSource { Signed32, Unsigned32, Signed64, Unsigned64, SignedLong, UnsignedLong };

// The integer rule: the value's two's-complement bits at the source width (narrow with static_cast).
quint64 readIntegerBits(py::handle value, IntSource source);

template <class T>
T readInteger(py::handle value, IntSource source)
{
    return static_cast<T>(readIntegerBits(value, source));
}

// The floating rule.
double readDouble(py::handle value);

// The UTF-8 text of a str; any other object raises CPython's TypeError.
QString readString(py::handle value);

// The object itself when it is an ndarray, else the array numpy makes of it; empty when numpy
// cannot make one (no error left set).
py::object anyArray(py::handle object);

// A numeric array, or what numpy would make of the object, of this shape (-1 matches any length).
bool hasShape(py::handle object, std::initializer_list<npy_intp> pattern);

// hasShape of any of the patterns, converting a non-array only once.
bool hasAnyShape(py::handle object, std::initializer_list<std::initializer_list<npy_intp>> patterns);

template <int N, class T>
std::array<T, N> readFixed(py::handle object);

template <class Point>
QVector<Point> readRows(py::handle object);

// The fixed-size Qt values read with readFixed.
inline QPoint readPoint(py::handle o) { const auto c = readFixed<2, int>(o); return QPoint(c[0], c[1]); }
inline QPointF readPointF(py::handle o) { const auto c = readFixed<2, double>(o); return QPointF(c[0], c[1]); }
inline QSize readSize(py::handle o) { const auto c = readFixed<2, int>(o); return QSize(c[0], c[1]); }
inline QSizeF readSizeF(py::handle o) { const auto c = readFixed<2, double>(o); return QSizeF(c[0], c[1]); }
inline QRect readRect(py::handle o) { const auto c = readFixed<4, int>(o); return QRect(c[0], c[1], c[2], c[3]); }
inline QRectF readRectF(py::handle o) { const auto c = readFixed<4, double>(o); return QRectF(c[0], c[1], c[2], c[3]); }
inline QVector2D readVector2D(py::handle o) { const auto c = readFixed<2, float>(o); return QVector2D(c[0], c[1]); }
inline QVector3D readVector3D(py::handle o) { const auto c = readFixed<3, float>(o); return QVector3D(c[0], c[1], c[2]); }
inline QVector4D readVector4D(py::handle o) { const auto c = readFixed<4, float>(o); return QVector4D(c[0], c[1], c[2], c[3]); }
inline QQuaternion readQuaternion(py::handle o) { const auto c = readFixed<4, float>(o); return QQuaternion(c[0], c[1], c[2], c[3]); }

qt::AffineMatrix readMatrix2x3(py::handle object);
QTransform readMatrix3x3(py::handle object);
QMatrix4x4 readMatrix4x4(py::handle object);

bool isColorLike(py::handle object);
QColor toColor(py::handle object);

QList<QString> readStringList(py::handle object);

// QUrl(text, QUrl::TolerantMode) of a str.
inline QUrl readUrl(py::handle value) { return QUrl(readString(value), QUrl::TolerantMode); }

// The bytes of a buffer-protocol object.
QByteArray readBytes(py::handle object);

// The datetime rule; a non-datetime raises TypeError.
QDateTime readDateTime(py::handle object);
bool isDateTime(py::handle object);

// A naive datetime.datetime of a QDateTime's own date and time.
py::object makeDateTime(const QDateTime &value);

// The Python length of a sequence, or -1 when the object is not one (no error left set).
Py_ssize_t sequenceLength(py::handle object);

} // namespace vela
