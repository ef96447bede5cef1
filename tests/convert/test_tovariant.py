import datetime
import sys

import numpy as np
import pytest

import vela_
import vela_test as t
from support.qt import (COLOR, IMAGE, MATRIX, MATRIX4X4, POLYGON, POLYGONF, QT6, QUATERNION, TRANSFORM, VECTOR2D,
                        VECTOR3D, VECTOR4D, qt5_only, vector_of)

POINT_VECTOR = t.type_id(vector_of("QPoint"))
POINTF_VECTOR = t.type_id(vector_of("QPointF"))
V2_VECTOR = t.type_id(vector_of("QVector2D"))
V3_VECTOR = t.type_id(vector_of("QVector3D"))
V4_VECTOR = t.type_id(vector_of("QVector4D"))
HOLDER = t.type_id("ObjectHolder")
PYOBJECT = t.type_id("py::object")
JSVALUE = t.type_id("QJSValue")


@pytest.mark.parametrize("type_id, value, expected", [
    (0, 5, "QVariant(Invalid)"),
    (43, 5, "QVariant(Invalid)"),
    (1, [], "QVariant(bool, false)"),
    (1, [0], "QVariant(bool, true)"),
    (2, True, "QVariant(int, 1)"),
    (2, 3.99, "QVariant(int, 3)"),
    (2, "12", "QVariant(int, 12)"),
    (2, "2.5", "QVariant(int, 2)"),
    (32, 2**40, "QVariant(long, 1099511627776)"),
    (3, -1.0, "QVariant(uint, 4294967295)"),
    (35, 2**63, "QVariant(ulong, 9223372036854775808)"),
    (33, 2**16 + 5, "QVariant(short, 5)"),
    (36, 65537, "QVariant(ushort, 1)"),
    (34, 65, "QVariant(char, A)"),
    (40, -1, "QVariant(signed char, -1)"),
    (37, 300.7, "QVariant(uchar, 44)"),
    (4, -2**63, "QVariant(qlonglong, -9223372036854775808)"),
    (5, 2**64 - 1, "QVariant(qulonglong, 18446744073709551615)"),
    (5, 1.8e19, "QVariant(qulonglong, 18000000000000000000)"),
    (6, 3, "QVariant(double, 3)"),
    (6, "1e3", "QVariant(double, 1000)"),
    (38, 0.5, "QVariant(float, 0.5)"),
    (10, "héllo", "QVariant(QString, \"héllo\")"),
    (17, "http://x/a b", "QVariant(QUrl, QUrl(\"http://x/a b\"))"),
    (12, b"abc", "QVariant(QByteArray, \"abc\")"),
    (12, bytearray(b"abc"), "QVariant(QByteArray, \"abc\")"),
    (12, memoryview(b"abc"), "QVariant(QByteArray, \"abc\")"),
    (16, datetime.datetime(2020, 1, 2, 3, 4, 5, 6789), "QVariant(QDateTime, QDateTime(2020-01-02 03:04:05.006 UTC Qt::LocalTime))"),
    (19, (10, 20, 30, 40), "QVariant(QRect, QRect(10,20 30x40))"),
    (20, (1, 2, 3, 4), "QVariant(QRectF, QRectF(1,2 3x4))"),
    (21, (3, 4), "QVariant(QSize, QSize(3, 4))"),
    (22, (3.5, 4), "QVariant(QSizeF, QSizeF(3.5, 4))"),
    (25, np.array([1, 2]), "QVariant(QPoint, QPoint(1,2))"),
    (26, (1.5, 2), "QVariant(QPointF, QPointF(1.5,2))"),
    (VECTOR2D, (1, 2), "QVariant(QVector2D, QVector2D(1, 2))"),
    (VECTOR3D, (1, 2, 3), "QVariant(QVector3D, QVector3D(1, 2, 3))"),
    (VECTOR4D, (1, 2, 3, 4), "QVariant(QVector4D, QVector4D(1, 2, 3, 4))"),
    (QUATERNION, (1, 2, 3, 4), "QVariant(QQuaternion, QQuaternion(scalar:1, vector:(2, 3, 4)))"),
    (COLOR, "red", "QVariant(QColor, QColor(ARGB 1, 1, 0, 0))"),
    (POLYGON, [[1, 2], [3, 4]], "QVariant(QPolygon, QPolygon(QPoint(1,2)QPoint(3,4)))"),
    (POLYGONF, [[1.5, 2]], "QVariant(QPolygonF, QPolygonF(QPointF(1.5,2)))"),
    pytest.param(MATRIX, [[1, 2, 5], [3, 4, 7]], "QVariant(QMatrix, QMatrix(11=1 12=2 21=3 22=4 dx=5 dy=7))",
                 marks=qt5_only),
    (TRANSFORM, [[1, 2, 0.25], [3, 4, 0.5], [5, 7, 1]], "QVariant(QTransform, QTransform(type=TxProject, 11=1 12=2 13=0.25 21=3 22=4 23=0.5 31=5 32=7 33=1))"),
    (39, None, "QVariant(QObject*, 0x0)" if QT6 else "QVariant(QObject*, QObject(0x0))"),
])
def test_to_variant(type_id, value, expected):
    assert t.describe(t.to_variant(type_id, value)) == expected


@pytest.mark.parametrize("type_id, name, value, dtype", [
    (POINT_VECTOR, vector_of("QPoint"), [[1, 2], [3, 4]], np.int32),
    (POINTF_VECTOR, vector_of("QPointF"), [[1.5, 2], [3, 4]], np.float64),
    (V2_VECTOR, vector_of("QVector2D"), [[1, 2]], np.float32),
    (V3_VECTOR, vector_of("QVector3D"), [[1, 2, 3]], np.float32),
    (V4_VECTOR, vector_of("QVector4D"), [[1, 2, 3, 4]], np.float32),
])
def test_to_variant_vector_lists(type_id, name, value, dtype):
    v = t.to_variant(type_id, value)
    assert v.type == name
    back = v.get()
    assert back.dtype == dtype and back.tolist() == value


def test_to_variant_kinds_of_result():
    assert t.type_of(t.to_variant(IMAGE, np.zeros((2, 3), np.uint8))) == IMAGE
    assert t.type_of(t.to_variant(MATRIX4X4, np.eye(4))) == MATRIX4X4
    held = [1]
    assert t.to_variant(HOLDER, held).get() is held
    assert t.to_variant(PYOBJECT, held).type == "py::object"
    auto = t.to_variant(41, held)
    assert auto.type == "ObjectHolder" and auto.get() is held


@pytest.mark.parametrize("type_id, value, error, message", [
    (49, [b"a"], ValueError, "Unsupported type"),
    (28, {}, ValueError, "Unsupported type"),
    (11, ["a"], ValueError, "Unsupported type"),
    (7, "a", ValueError, "Unsupported type"),
    (JSVALUE, 1, RuntimeError, "Cannot convert QJSValue"),
    (2, None, ValueError, "Not a numeric type."),
    (6, None, ValueError, "Not a numeric type."),
    (2, 2**40, OverflowError, None),
    (3, -1, OverflowError, None),
    (6, 10**400, OverflowError, None),
    (10, b"x", TypeError, None),
    (10, None, TypeError, None),
    (17, None, TypeError, None),
    (12, "abc", RuntimeError, "Object is not a valid buffer"),
    (16, "2020-01-01", TypeError, None),
    (16, None, TypeError, None),
    (21, None, ValueError, "Cannot extract values from object."),
    (COLOR, None, ValueError, "Cannot convert PyObject to QColor."),
    (39, 5, RuntimeError, "Unable to cast Python instance to C++ type (compile in debug mode for details)"),
    (26, vela_.QPointF((1, 2)), ValueError, "Cannot extract values from object."),
    pytest.param(MATRIX, np.zeros((3, 3)), ValueError, None, marks=qt5_only),
    (POLYGON, np.zeros((3, 1)), ValueError, None),
    # integers beyond a C int raise, whether they come alone, in an array or in rows
    (25, np.array([2**32 + 5, 1]), OverflowError, "Python int too large to convert to C int"),
    (25, np.array([1, 2**32], np.uint64), OverflowError, "Python int too large to convert to C int"),
    (POLYGON, np.array([[1, 2], [2**32 + 5, 1]]), OverflowError, "Python int too large to convert to C int"),
    (POLYGON, [[1, 2], [-2**31 - 1, 1]], OverflowError, "Python int too large to convert to C int"),
    (POLYGON, np.array([[1.0, 3e9]]), OverflowError, None),
    (POLYGON, np.array([[1.0, np.nan]]), ValueError, "cannot convert float NaN to integer"),
    (IMAGE, np.broadcast_to(np.zeros(4, np.uint8), (2, 2**30, 4)), ValueError, "Image too large"),
])
def test_to_variant_errors(type_id, value, error, message):
    with pytest.raises(error) as info:
        t.to_variant(type_id, value)
    if message is not None:
        assert str(info.value) == message


@pytest.mark.parametrize("value, type_name", [
    (True, "bool"),
    (2**31 - 1, "int"),
    (-2**31, "int"),
    (2**31, "qlonglong"),
    (1.5, "double"),
    (np.float64(1.5), "double"),
    ("x", "QString"),
    (datetime.datetime(2020, 1, 1), "QDateTime"),
    (None, "ObjectHolder"),
    (np.int64(3), "ObjectHolder"),
    ([1], "ObjectHolder"),
    (b"x", "ObjectHolder"),
    (vela_.QColor("red"), "QColor"),
    (vela_.QObject(), "QObject*"),
])
def test_to_variant_auto(value, type_name):
    assert t.to_variant_auto(value).type == type_name


def test_to_variant_auto_overflow():
    with pytest.raises(RuntimeError, match="^Overflow in extracting long.$"):
        t.to_variant_auto(2**63)


def test_carried_object_reference_counts():
    held = object()
    before = sys.getrefcount(held)
    v = t.to_variant_auto(held)
    assert sys.getrefcount(held) == before + 1
    copy = vela_.Variant(v)  # a Variant's copy holds its own, which it reports to the collector
    assert sys.getrefcount(held) == before + 2
    detached = t.copy_and_detach(v)  # a detached copy holds its own
    assert sys.getrefcount(held) == before + 3
    assert detached.get() is held and copy.get() is held
    del v, copy, detached
    assert sys.getrefcount(held) == before


@pytest.mark.parametrize("type_id, expected", [
    (0, True), (2, True), (41, True), (43, True), (POLYGONF, True), (39, True),
    (HOLDER, True), (PYOBJECT, True), (JSVALUE, True), (POINT_VECTOR, True), (V4_VECTOR, True),
    (8, True), (9, True),
    (7, False), (28, False), (49, False), (11, False), (t.type_id("QStringList" if QT6 else "QList<QString>"), False), (42, False),
    (t.type_id("QQuickItem*"), True),
])
def test_is_convertible(type_id, expected):
    assert t.is_convertible(type_id, "not a number") is expected


@pytest.mark.parametrize("size", [2**31 - 25, 2**31, 2**32 + 5])
@pytest.mark.parametrize("convert", [lambda b: t.to_variant(12, b), vela_.QByteArray])
def test_buffer_too_large_for_a_byte_array(tmp_path, size, convert):
    import mmap
    path = tmp_path / "sparse"
    with open(path, "wb") as f:
        f.truncate(size)  # sparse: no memory or disk is used for the zeros
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        with pytest.raises(ValueError, match="^Buffer too large for a QByteArray$"):
            convert(mapped)
