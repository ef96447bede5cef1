import datetime

import numpy as np
import pytest

import vela_test as t
from support.qt import COLOR, MATRIX, POLYGON, QT6, QUATERNION, VECTOR4D, qt5_only, vector_of

HOLDER = t.type_id("ObjectHolder")
PYOBJECT = t.type_id("py::object")


def convert(value, type_id):
    return t.convert(t.to_variant(HOLDER, value), type_id)


def test_holder_meta_types():
    assert t.type_name(HOLDER) == "ObjectHolder" and t.type_name(PYOBJECT) == "py::object"
    # Both are constructed and destroyed by their own functions, which take the interpreter lock.
    assert t.type_flags(HOLDER) & 0x3 == 0x3 and t.type_flags(PYOBJECT) & 0x3 == 0x3
    assert t.type_size(HOLDER) == 8 and t.type_size(PYOBJECT) == 8
    held = t.to_variant_auto([1])
    assert t.can_convert(held, PYOBJECT)
    carried = t.to_variant(PYOBJECT, [1])
    assert not t.can_convert(carried, HOLDER) and not t.can_convert(carried, 2)


def test_holder_to_py_object_keeps_identity():
    held = {"a": 1}
    ok, carried = convert(held, PYOBJECT)
    assert ok and carried.type == "py::object" and carried.get() is held


@pytest.mark.parametrize("value, type_id, ok, expected", [
    (True, 1, True, "QVariant(bool, true)"),
    (1, 1, False, "QVariant(bool, false)"),
    (True, 2, True, "QVariant(int, 1)"),
    (np.int64(7), 2, True, "QVariant(int, 7)"),
    (np.int64(7), 6, True, "QVariant(double, 7)"),
    (None, 2, False, "QVariant(int, 0)"),
    ("12", 2, False, "QVariant(int, 0)"),
    (300, 37, True, "QVariant(uchar, 44)"),
    (2**64 - 1, 5, True, "QVariant(qulonglong, 18446744073709551615)"),
    ((3, 4), 21, True, "QVariant(QSize, QSize(3, 4))"),
    ((3, 4), 25, True, "QVariant(QPoint, QPoint(3,4))"),
    ((3, 4), 19, False, "QVariant(QRect, QRect(0,0 0x0))"),
    ((3, 4), 10, True, "QVariant(QString, \"(3, 4)\")"),
    (None, 10, True, "QVariant(QString, \"None\")"),
    ([1, 2, 3, 4], 20, True, "QVariant(QRectF, QRectF(1,2 3x4))"),
    ([1, 2, 3, 4], VECTOR4D, True, "QVariant(QVector4D, QVector4D(1, 2, 3, 4))"),
    ([1, 2, 3, 4], QUATERNION, True, "QVariant(QQuaternion, QQuaternion(scalar:1, vector:(2, 3, 4)))"),
    ("http://a", 17, True, "QVariant(QUrl, QUrl(\"http://a\"))"),
    (b"ab", 12, True, "QVariant(QByteArray, \"ab\")"),
    ("ab", 12, False, "QVariant(QByteArray, \"\")"),
    ("red", COLOR, True, "QVariant(QColor, QColor(ARGB 1, 1, 0, 0))"),
    (np.zeros((5, 2)), 21, False, "QVariant(QSize, QSize(-1, -1))"),
    pytest.param([[1, 2, 5], [3, 4, 7]], MATRIX, True, "QVariant(QMatrix, QMatrix(11=1 12=2 21=3 22=4 dx=5 dy=7))",
                 marks=qt5_only),
    ([[1, 2]], POLYGON, True, "QVariant(QPolygon, QPolygon(QPoint(1,2)))"),
    (datetime.datetime(2020, 1, 2), 16, True, "QVariant(QDateTime, QDateTime(2020-01-02 00:00:00.000 UTC Qt::LocalTime))"),
])
def test_converters(value, type_id, ok, expected):
    result_ok, result = convert(value, type_id)
    assert result_ok is ok
    assert t.describe(result) == expected


@pytest.mark.parametrize("value, type_name, length", [
    (np.zeros((5, 2)), "QPolygonF", 5),
    (np.zeros((5, 2)), vector_of("QPoint"), 5),
    (np.zeros((5, 3)), vector_of("QVector3D"), 5),
    (["a", "b"], "QStringList" if QT6 else "QList<QString>", None),
    (["a", "b"], "QStringList", None),
    (np.zeros((2, 3, 3), np.uint8), "QImage", None),
])
def test_converters_to_containers(value, type_name, length):
    ok, result = convert(value, t.type_id(type_name))
    assert ok and result.type == type_name
    if length is not None:
        assert len(result.get()) == length


def test_variant_and_jsvalue_targets():
    held = [1]
    ok, again = convert(held, 41)
    assert ok
    assert t.can_convert(t.to_variant_auto(held), t.type_id("QJSValue"))
    assert convert(held, t.type_id("QJSValue"))[0] is False


def test_variant_to_string_uses_repr():
    assert t.variant_string(t.to_variant_auto([1, 2])) == "[1, 2]"


def test_empty_holder_converts_to_nothing():
    assert t.convert(t.empty_holder(), 2)[0] is False
    assert t.convert(t.empty_holder(), 10)[0] is False


def test_failure_after_the_gate_from_qt_is_ok_false_without_error():
    ok, result = convert(("a", 1), 21)  # a sequence of two, but not numbers
    assert ok is False and t.describe(result) == "QVariant(QSize, QSize(-1, -1))"


def test_failure_after_the_gate_reaches_our_own_caller():
    with pytest.raises(ValueError, match="^Not a numeric type.$"):
        t.to_python(21, t.to_variant(HOLDER, ("a", 1)))
    with pytest.raises(ValueError, match="^Invalid color name: nocolour$"):
        t.to_python(COLOR, t.to_variant(HOLDER, "nocolour"))


class BadRepr:
    def __repr__(self):
        raise KeyError("repr")


def test_repr_failure_reaches_our_own_caller():
    with pytest.raises(KeyError):
        t.to_python(10, t.to_variant(HOLDER, BadRepr()))
