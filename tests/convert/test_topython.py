import datetime

import numpy as np
import pytest

import vela_
import vela_test as t
from support.qt import (COLOR, IMAGE, MATRIX, MATRIX4X4, POLYGON, POLYGONF, QUATERNION, TRANSFORM, VECTOR2D, VECTOR3D,
                        VECTOR4D, qt5_only)


def round_trip(type_id, value):
    return t.to_python(type_id, t.to_variant(type_id, value))


@pytest.mark.parametrize("type_id, value, expected", [
    (1, 1, True),
    (2, -5, -5), (32, -2**40, -2**40), (33, -3, -3), (34, -3, -3), (40, -3, -3),
    (3, 2**32 - 1, 2**32 - 1), (35, 2**64 - 1, 2**64 - 1), (36, 65535, 65535), (37, 255, 255),
    (4, -2**63, -2**63), (5, 2**64 - 1, 2**64 - 1),
    (6, 1.25, 1.25), (38, 0.5, 0.5),
    (10, "", ""), (10, "héllo", "héllo"),
    (12, b"a\0b", b"a\0b"),
    (17, "http://x/a b", "http://x/a b"),
    (16, datetime.datetime(2020, 1, 2, 3, 4, 5, 6789), datetime.datetime(2020, 1, 2, 3, 4, 5, 6000)),
])
def test_scalars(type_id, value, expected):
    result = round_trip(type_id, value)
    assert result == expected and type(result) is type(expected)


@pytest.mark.parametrize("type_id, value, dtype, expected", [
    (19, (10, 20, 30, 40), np.int32, [10, 20, 30, 40]),
    (20, (1, 2, 3, 4), np.float64, [1, 2, 3, 4]),
    (21, (3, 4), np.int32, [3, 4]),
    (22, (3, 4), np.float64, [3, 4]),
    (25, (1, 2), np.int32, [1, 2]),
    (26, (1, 2), np.float64, [1, 2]),
    (VECTOR2D, (1, 2), np.float32, [1, 2]),
    (VECTOR3D, (1, 2, 3), np.float32, [1, 2, 3]),
    (VECTOR4D, (1, 2, 3, 4), np.float32, [1, 2, 3, 4]),
    (QUATERNION, (1, 0, 0, 0), np.float32, [1, 0, 0, 0]),
    (COLOR, (1, 0, 0, 1), np.float64, [1, 0, 0, 1]),
    (POLYGON, [[1, 2], [3, 4]], np.int32, [[1, 2], [3, 4]]),
    (POLYGONF, [[1.5, 2]], np.float64, [[1.5, 2]]),
    pytest.param(MATRIX, [[1, 2, 5], [3, 4, 7]], np.float64, [[1, 2, 5], [3, 4, 7]], marks=qt5_only),
    (TRANSFORM, [[1, 2, 0], [3, 4, 0], [5, 7, 1]], np.float64, [[1, 2, 0], [3, 4, 0], [5, 7, 1]]),
])
def test_arrays(type_id, value, dtype, expected):
    result = round_trip(type_id, value)
    assert isinstance(result, np.ndarray) and result.dtype == dtype and result.flags.c_contiguous
    assert result.tolist() == expected


def test_matrix4x4_comes_back_column_major():
    m = np.eye(4)
    m[0:3, 3] = (1, 2, 3)  # a translation, read row-major
    result = round_trip(MATRIX4X4, m)
    assert result.dtype == np.float32 and result.shape == (4, 4)
    assert result[3].tolist() == [1, 2, 3, 1]
    assert (result == m.T).all()


def test_image_round_trip():
    a = np.arange(24, dtype=np.uint8).reshape(2, 3, 4)
    assert (round_trip(IMAGE, a) == a).all()


def test_defaults_and_conversions_by_qt():
    assert t.to_python(0, vela_.Variant()) is None
    assert t.to_python(6, t.to_variant(2, 3)) == 3.0
    assert t.to_python(2, t.to_variant(10, "abc")) == 0
    assert t.to_python(21, vela_.Variant()).tolist() == [-1, -1]
    assert t.to_python(41, t.nested(t.to_variant(2, 5))) == 5
    assert t.to_python(t.type_of(t.null_variant()), t.null_variant()) is None


def test_invalid_datetime_raises_the_constructor_error():
    with pytest.raises(ValueError):
        t.to_python(16, vela_.Variant())


def test_unsupported():
    with pytest.raises(ValueError, match="^Unsupported type$"):
        t.to_python(28, vela_.Variant())
    with pytest.raises(ValueError, match="^Unsupported type$"):
        vela_.QStringList(["a"]).get()


def test_empty_holder_gives_no_object():
    with pytest.raises(TypeError):
        t.empty_holder().get()


def test_held_object_comes_back_itself():
    held = [1, 2]
    assert t.to_python(t.type_id("ObjectHolder"), t.to_variant_auto(held)) is held
