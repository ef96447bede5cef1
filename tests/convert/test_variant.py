import datetime
import sys

import numpy as np
import pytest

import vela_
from support.qt import QT6, vector_of


def test_empty_variant():
    v = vela_.Variant()
    assert v.is_valid is False and v.type == "" and v.get() is None and str(v) == "VariantHolder()"


def test_signatures():
    assert vela_.Variant.get.__doc__.startswith("get(self: vela_.Variant) -> QVariant")
    assert "arg0: vela_.Variant" in vela_.Variant.__init__.__doc__
    with pytest.raises(TypeError):
        vela_.Variant(5)


@pytest.mark.parametrize("factory, value, type_name", [
    ("QString", "x", "QString"),
    ("QUrl", "http://a", "QUrl"),
    ("QByteArray", b"ab", "QByteArray"),
    ("QSize", (1, 2), "QSize"),
    ("QSizeF", (1, 2), "QSizeF"),
    ("QRect", (1, 2, 3, 4), "QRect"),
    ("QRectF", (1, 2, 3, 4), "QRectF"),
    ("QPoint", (1, 2), "QPoint"),
    ("QPointF", (1, 2), "QPointF"),
    ("QMatrix", [[1, 2, 5], [3, 4, 7]], "QTransform" if QT6 else "QMatrix"),
    ("QMatrix4x4", np.eye(4), "QMatrix4x4"),
    ("QTransform", np.arange(9).reshape(3, 3), "QTransform"),
    ("QQutaernion", (1, 0, 0, 0), "QQuaternion"),
    ("QVector2D", (1, 2), "QVector2D"),
    ("QVector3D", (1, 2, 3), "QVector3D"),
    ("QVector4D", (1, 2, 3, 4), "QVector4D"),
    ("QPolygon", [[1, 2]], "QPolygon"),
    ("QPolygonF", [[1, 2]], "QPolygonF"),
    ("QColor", "red", "QColor"),
    ("QDateTime", datetime.datetime(2020, 1, 1), "QDateTime"),
    ("QImage", np.zeros((2, 2), np.uint8), "QImage"),
    ("QPointVector", [[1, 2], [3, 4]], vector_of("QPoint")),
    ("QPointFVector", [[1, 2]], vector_of("QPointF")),
    ("QVector2DVector", [[1, 2]], vector_of("QVector2D")),
    ("QVector3DVector", [[1, 2, 3]], vector_of("QVector3D")),
    ("QVector4DVector", [[1, 2, 3, 4]], vector_of("QVector4D")),
    ("QStringList_", ["a"], "QStringList" if QT6 else "QList<QString>"),
    ("QStringList", ["a"], "QStringList"),
])
def test_factories(factory, value, type_name):
    v = getattr(vela_, factory)(value)
    assert v.type == type_name and v.is_valid and str(v) == "VariantHolder(%s)" % type_name


def test_factory_values():
    p = vela_.QPointF((1, 2)).get()
    assert p.dtype == np.float64 and p.tolist() == [1.0, 2.0]
    q = vela_.QQutaernion((1, 0, 0, 0)).get()
    assert q.dtype == np.float32 and q.tolist() == [1, 0, 0, 0]
    assert vela_.QString("é").get() == "é"


@pytest.mark.parametrize("factory, value, error, message", [
    ("QJSValue", 1, RuntimeError, "Cannot convert QJSValue"),
    ("QSize", "abc", ValueError, "Cannot extract values from object."),
    ("QPoint", ("a", 1), ValueError, "Not a numeric type."),
    ("QByteArray", "abc", RuntimeError, "Object is not a valid buffer"),
    ("QColor", "nocolour", ValueError, "Invalid color name: nocolour"),
    ("QColor", None, ValueError, "Cannot convert PyObject to QColor."),
    ("QImage", np.zeros((2, 2, 2)), ValueError, "Unsupported image format"),
    ("QDateTime", "2020", TypeError, None),
    ("QMatrix", np.zeros((4, 4)), ValueError, None),
    ("QPolygon", [1, 2, 3], ValueError, None),
    ("QStringList", ["a", 1], TypeError, None),
])
def test_factory_errors(factory, value, error, message):
    with pytest.raises(error) as info:
        getattr(vela_, factory)(value)
    if message is not None:
        assert str(info.value) == message


def test_clear_releases_the_held_object():
    held = object()
    before = sys.getrefcount(held)
    import vela_test
    v = vela_test.to_variant_auto(held)
    assert sys.getrefcount(held) == before + 1
    v.clear()
    assert sys.getrefcount(held) == before and not v.is_valid
