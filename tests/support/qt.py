"""What the tests expect of the Qt the modules were built against: the ids of Qt GUI's types, which
Qt 6 renumbered, and the types Qt 6 no longer has (QMatrix; QVector and QStringList are QLists)."""
import pytest

import vela_test as t

QT6 = t.QT_MAJOR == 6
qt5_only = pytest.mark.skipif(QT6, reason="a type Qt 6 no longer has")

COLOR, IMAGE, POLYGON, TRANSFORM, MATRIX4X4, VECTOR2D, VECTOR3D, VECTOR4D, QUATERNION, POLYGONF = (
    t.type_id(name) for name in ("QColor", "QImage", "QPolygon", "QTransform", "QMatrix4x4", "QVector2D", "QVector3D",
                                 "QVector4D", "QQuaternion", "QPolygonF"))
MATRIX = 0 if QT6 else t.type_id("QMatrix")


def vector_of(item):
    """The type name of a vector of item: QVector<item> in Qt 5, QList<item> in Qt 6."""
    return ("QList<%s>" if QT6 else "QVector<%s>") % item
