import math

import numpy as np
import pytest

import vela_test as t


class Number:
    def __init__(self, value):
        self.value = value

    def __int__(self):
        return int(self.value)

    def __float__(self):
        return float(self.value)


@pytest.mark.parametrize("value, source, target, expected", [
    (5, "s32", "int32", 5),
    (True, "s32", "int32", 1),
    (3.99, "s32", "int32", 3),
    (-2.9, "s32", "int32", -2),
    ("12", "s32", "int32", 12),
    ("2.5", "s32", "int32", 2),
    (Number(7.9), "s32", "int32", 7),
    (np.int64(9), "s32", "int32", 9),
    (2**16 + 5, "s32", "int16", 5),
    (300.7, "u32", "uint8", 44),
    (-1.0, "u32", "uint32", 4294967295),
    (2**64 - 1, "u64", "uint64", 2**64 - 1),
    (1.8e19, "u64", "uint64", 18000000000000000000),
    (-2**63, "s64", "int64", -2**63),
    (2**40, "long", "int64", 2**40),
])
def test_integer_rule(value, source, target, expected):
    assert t.read_integer(value, source, target) == expected


@pytest.mark.parametrize("value, source, error, message", [
    (None, "s32", ValueError, "Not a numeric type."),
    ("x", "s32", ValueError, "Not a numeric type."),
    (2**40, "s32", OverflowError, None),
    (-1, "u32", OverflowError, None),
    (2**64, "u64", OverflowError, None),
    (float("nan"), "s32", ValueError, "cannot convert float NaN to integer"),
    (float("inf"), "s64", OverflowError, "cannot convert float infinity to integer"),
    (3e9, "s32", OverflowError, None),
    (1e30, "u64", OverflowError, None),
])
def test_integer_rule_errors(value, source, error, message):
    with pytest.raises(error) as info:
        t.read_integer(value, source, "int64")
    if message:
        assert str(info.value) == message


@pytest.mark.parametrize("value, expected", [
    (3, 3.0), (2.5, 2.5), ("1e3", 1000.0), (True, 1.0), (Number(1.25), 1.25), (np.float32(0.5), 0.5),
])
def test_floating_rule(value, expected):
    assert t.read_double(value) == expected


def test_floating_rule_errors():
    with pytest.raises(ValueError, match="^Not a numeric type.$"):
        t.read_double(object())
    with pytest.raises(OverflowError):
        t.read_double(10**400)


@pytest.mark.parametrize("value, pattern, expected", [
    (np.zeros((3, 2)), [-1, 2], True),
    ([[1, 2], [3, 4]], [-1, 2], True),
    (np.zeros((0, 2)), [-1, 2], True),
    (np.zeros((3, 3)), [-1, 2], False),
    ([1, 2, 3, 4], [-1, -1], False),
    (np.zeros((2, 2), dtype=object), [2, 2], False),
    (np.zeros((2, 2), dtype=np.float16), [2, 2], False),
    (np.zeros((2, 2), dtype=np.complex64), [2, 2], False),
    ([["a", "b"]], [-1, 2], False),
    ([[1, 2], [3]], [-1, 2], False),
    (np.zeros((4, 4), dtype=np.longdouble), [4, 4], True),
])
def test_has_shape(value, pattern, expected):
    assert t.has_shape(value, pattern) is expected


@pytest.mark.parametrize("n, kind, value, expected", [
    (2, "int", (3.7, -1.2), (3, -1)),
    (2, "int", np.array([1, 2], dtype=np.uint8), (1, 2)),
    (2, "int", np.array([-2**31, 2**31 - 1], dtype=np.int64), (-2**31, 2**31 - 1)),
    (2, "int", np.array([1.9, -1.9]), (1, -1)),
    (2, "double", np.array([1, 2], dtype=object), (1.0, 2.0)),
    (2, "double", np.array([1, 2], dtype=">i4"), (1.0, 2.0)),
    (2, "double", np.arange(4.0)[::2], (0.0, 2.0)),
    (4, "int", (10, 20, 30, 40), (10, 20, 30, 40)),
    (3, "float", [1, 2, 3], (1.0, 2.0, 3.0)),
    (4, "double", np.array([True, False, True, False]), (1.0, 0.0, 1.0, 0.0)),
    (2, "int", "12", (1, 2)),
])
def test_read_fixed(n, kind, value, expected):
    assert t.read_fixed(n, kind, value) == expected


@pytest.mark.parametrize("value, message", [
    (np.array([[1, 2]]), "Cannot extract values from object."),
    ((1, 2, 3), "Cannot extract values from object."),
    (5, "Cannot extract values from object."),
    ([1, "x"], "Not a numeric type."),
    ("ab", "Not a numeric type."),
])
def test_read_fixed_errors(value, message):
    with pytest.raises(ValueError) as info:
        t.read_fixed(2, "double", value)
    assert str(info.value) == message


def test_read_fixed_nan_to_int_raises_like_int():
    with pytest.raises(ValueError, match="NaN"):
        t.read_fixed(2, "int", np.array([float("nan"), 1.0]))


@pytest.mark.parametrize("value", [np.array([2**33 + 1, 2], dtype=np.int64), np.array([1, 2**31], dtype=np.uint32),
                                   np.array([-2**31 - 1, 0], dtype=np.int64)])
def test_read_fixed_integers_beyond_an_int_raise_like_int(value):
    with pytest.raises(OverflowError, match="^Python int too large to convert to C int$"):
        t.read_fixed(2, "int", value)


class BadLength:
    def __len__(self):
        raise KeyError("len")

    def __getitem__(self, i):
        return 1


def test_read_fixed_passes_python_errors_on():
    with pytest.raises(KeyError):
        t.read_fixed(2, "int", BadLength())


@pytest.mark.parametrize("kind, value, expected", [
    ("QPoint", [[1.9, 2.1], [3, 4]], [(1, 2), (3, 4)]),
    ("QPoint", np.zeros((0, 2)), []),
    ("QPointF", np.array([[1, 2, 9], [3, 4, 9]]), [(1.0, 2.0), (3.0, 4.0)]),
    ("QPointF", np.arange(8.0).reshape(4, 2)[::2], [(0.0, 1.0), (4.0, 5.0)]),
    ("QVector2D", [[1, 2]], [(1.0, 2.0)]),
    ("QVector3D", [[1, 2, 3]], [(1.0, 2.0, 3.0)]),
    ("QVector4D", [[1, 2, 3, 4]], [(1.0, 2.0, 3.0, 4.0)]),
])
def test_read_rows(kind, value, expected):
    assert t.read_rows(kind, value) == expected


def test_read_rows_refuses_short_rows_and_wrong_dimensions():
    with pytest.raises(ValueError, match="at least 3 values"):
        t.read_rows("QVector3D", np.zeros((5, 2)))
    with pytest.raises(ValueError):
        t.read_rows("QPointF", [1.0, 2.0])


def test_matrix_readers():
    assert t.read_matrix2x3([[1, 2, 5], [3, 4, 7]]) == (1, 2, 3, 4, 5, 7)  # m11 m12 m21 m22 dx dy
    assert t.read_matrix3x3(np.arange(9).reshape(3, 3)) == tuple(range(9))
    m = np.arange(16).reshape(4, 4)
    assert t.read_matrix4x4(m) == [tuple(row) for row in m.tolist()]
    for reader, bad in ((t.read_matrix2x3, np.zeros((3, 3))), (t.read_matrix3x3, np.zeros((2, 3))),
                        (t.read_matrix4x4, np.zeros((4, 3)))):
        with pytest.raises(ValueError, match="matrix"):
            reader(bad)


@pytest.mark.parametrize("value, expected", [
    ((1, 2, 3), True), ([1, 2, 3, 4], True), (0xFF00, True), ("red", True), ((1, 2), False), (1.5, False),
])
def test_is_color_like(value, expected):
    assert t.is_color_like(value) is expected


@pytest.mark.parametrize("value, expected", [
    ("red", "#ffff0000"),
    ("#00ff00", "#ff00ff00"),
    ((1, 0, 0), "#ffff0000"),
    ((0, 0, 1, 0.5), "#800000ff"),
    (0x0000FF00, "#ff00ff00"),
    (0x12FF0000, "#ffff0000"),
])
def test_to_color(value, expected):
    assert t.to_color(value) == (True, expected)


def test_to_color_errors():
    with pytest.raises(ValueError, match="^Invalid color name: nocolour$"):
        t.to_color("nocolour")
    with pytest.raises(ValueError, match="^Cannot convert PyObject to QColor.$"):
        t.to_color(1.5)
    for nan in ((float("nan"), 0, 0), np.array([0, 0, 0, np.nan])):
        with pytest.raises(ValueError, match="^A QColor component is NaN$"):
            t.to_color(nan)



def test_read_string_list():
    assert t.read_string_list(["a", "é"]) == ["a", "é"]
    assert t.read_string_list("ab") == ["a", "b"]
    with pytest.raises(TypeError):
        t.read_string_list(["a", 1])
    with pytest.raises(TypeError):
        t.read_string_list(5)
