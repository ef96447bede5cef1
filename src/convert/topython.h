// QVariant to Python by type id, and the Python form of each Qt value.
#pragma once

#include "convert/registry.h"

#include <QColor>
#include <QMatrix4x4>
#include <QPolygon>
#include <QQuaternion>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTransform>
#include <QUrl>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <QVector>

namespace vela {

// The Python value of v, converted as the type id says; ValueError "Unsupported type" for a type
// that does not convert.
py::object toPython(int typeId, const QVariant &v);

py::object pyFrom(const QString &text);
py::object pyFrom(const QUrl &url);
py::object pyFrom(const QStringList &list);
py::object pyFrom(const QByteArray &bytes);
py::object pyFrom(const QSize &size);
py::object pyFrom(const QSizeF &size);
py::object pyFrom(const QRect &rect);
py::object pyFrom(const QRectF &rect);
py::object pyFrom(const QPoint &point);
py::object pyFrom(const QPointF &point);
py::object pyFrom(const QVector2D &vector);
py::object pyFrom(const QVector3D &vector);
py::object pyFrom(const QVector4D &vector);
py::object pyFrom(const QQuaternion &quaternion);
py::object pyFrom(const QColor &color);
py::object pyFrom(const QPolygon &polygon);
py::object pyFrom(const QPolygonF &polygon);
py::object pyFrom(const QTransform &transform);
py::object pyFrom(const QMatrix4x4 &matrix);
// A 2×3 affine matrix (Qt 5's QMatrix) as a (2, 3) array.
py::object pyFromAffine(const qt::AffineMatrix &matrix);

// Point lists: (n, k) arrays of their components.
template <class Point>
py::object pyFrom(const QVector<Point> &points);

} // namespace vela
