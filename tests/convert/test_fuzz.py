"""Arbitrary Python values through every conversion: each answer is a value or a documented error,
and representable values come back unchanged."""
import math

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import vela_
import vela_test as t
from support.qt import (QT6, COLOR, IMAGE, MATRIX, MATRIX4X4, POLYGON, POLYGONF, QUATERNION, TRANSFORM, VECTOR2D, VECTOR3D,
                        VECTOR4D, vector_of)

DOCUMENTED = (ValueError, TypeError, OverflowError, RuntimeError)


class Raises(Exception):
    pass


class Hostile:
    """An object whose number, length, item and repr protocols all raise (repr only while armed,
    so that hypothesis can still report an example)."""

    armed = False

    def __int__(self):
        raise Raises()

    def __float__(self):
        raise Raises()

    def __index__(self):
        raise Raises()

    def __len__(self):
        raise Raises()

    def __getitem__(self, i):
        raise Raises()

    def __repr__(self):
        if Hostile.armed:
            raise Raises()
        return "Hostile()"


ALLOWED = DOCUMENTED + (Raises,)

arrays = hnp.arrays(
    dtype=st.one_of(hnp.scalar_dtypes(), hnp.byte_string_dtypes(), hnp.unicode_string_dtypes()),
    shape=hnp.array_shapes(min_dims=0, max_dims=4, min_side=0, max_side=5),
).flatmap(lambda a: st.sampled_from([a, a[::-1] if a.ndim else a, a.T]))

scalars = st.one_of(st.none(), st.booleans(), st.integers(), st.floats(allow_nan=True, allow_infinity=True),
                    st.text(max_size=8), st.binary(max_size=8), st.just(Hostile()), st.datetimes())
values = st.recursive(scalars | arrays, lambda inner: st.lists(inner, max_size=5) | st.tuples(inner, inner)
                      | st.tuples(inner, inner, inner, inner), max_leaves=12)

TYPE_IDS = [0, 1, 2, 3, 4, 5, 6, 10, 12, 16, 17, 19, 20, 21, 22, 25, 26, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
            43, COLOR, IMAGE, POLYGON, MATRIX, TRANSFORM, MATRIX4X4, VECTOR2D, VECTOR3D, VECTOR4D, QUATERNION, POLYGONF,
            7, 8, 9, 11] + [
    t.type_id(n) for n in ("ObjectHolder", "py::object", "QJSValue", "QStringList" if QT6 else "QList<QString>",
                           *map(vector_of, ("QPoint", "QPointF", "QVector2D", "QVector3D", "QVector4D")))]
FACTORIES = [getattr(vela_, n) for n in dir(vela_)
             if (getattr(vela_, n).__doc__ or "").startswith(n + "(arg0: object) -> vela_.Variant")]
FUZZ = settings(max_examples=150, deadline=None, database=None, suppress_health_check=list(HealthCheck))


def answer(fn, *args):
    Hostile.armed = True
    try:
        return fn(*args)
    except ALLOWED:
        return None
    finally:
        Hostile.armed = False


@FUZZ
@given(value=values, type_id=st.sampled_from(TYPE_IDS))
def test_every_entry_point_answers_a_value_or_a_documented_error(value, type_id):
    variant = answer(t.to_variant, type_id, value)
    if variant is not None:
        answer(variant.get)
        answer(t.to_python, type_id, variant)
    answer(t.is_convertible, type_id, value)
    held = answer(t.to_variant, t.type_id("ObjectHolder"), value)
    answer(t.convert, held, type_id)
    answer(t.to_python, type_id, held)
    answer(t.to_variant_auto, value)


@FUZZ
@given(value=values, factory=st.sampled_from(FACTORIES))
def test_factories(value, factory):
    v = answer(factory, value)
    if v is not None:
        answer(v.get)


@FUZZ
@given(value=values)
def test_painter_arguments(value):
    def paint(p):
        for call in (p.draw_line, p.draw_image, p.fill_rect):
            answer(call, value, value)
        for call in (p.draw_polyline, p.set_pen, p.draw_rect, p.draw_ellipse, p.translate, p.rotate):
            answer(call, value)
        answer(setattr, p, "transform", value)
        answer(setattr, p, "opacity", value)
        answer(p.draw_text, (0, 0), value)

    t.paint_image(8, 8, paint)


INT_RANGES = {2: (-2**31, 2**31 - 1), 3: (0, 2**32 - 1), 4: (-2**63, 2**63 - 1), 5: (0, 2**64 - 1),
              32: (-2**63, 2**63 - 1), 35: (0, 2**64 - 1)}


@FUZZ
@given(type_id=st.sampled_from(sorted(INT_RANGES)), data=st.data())
def test_integers_round_trip(type_id, data):
    low, high = INT_RANGES[type_id]
    n = data.draw(st.integers(low, high))
    assert t.to_python(type_id, t.to_variant(type_id, n)) == n
    with pytest.raises(OverflowError):
        t.to_variant(type_id, data.draw(st.one_of(st.integers(max_value=low - 1), st.integers(min_value=high + 1))))


@FUZZ
@given(x=st.floats(allow_nan=True, allow_infinity=True), text=st.text(), raw=st.binary())
def test_doubles_text_and_bytes_round_trip(x, text, raw):
    back = t.to_python(6, t.to_variant(6, x))
    assert back == x or (math.isnan(x) and math.isnan(back))
    assert t.to_python(10, t.to_variant(10, text)) == text
    assert t.to_python(12, t.to_variant(12, raw)) == raw


@FUZZ
@given(image=hnp.arrays(np.uint8, st.tuples(st.integers(1, 9), st.integers(1, 9), st.sampled_from([1, 3, 4]))))
def test_images_round_trip(image):
    back = vela_.QImage(image).get()
    expected = image[..., 0] if image.shape[2] == 1 else image
    assert back.shape == expected.shape and (back == expected).all()


@FUZZ
@given(points=hnp.arrays(np.float64, st.tuples(st.integers(0, 50), st.just(2)),
                         elements=st.floats(allow_nan=False, width=64)))
def test_polygons_round_trip(points):
    back = vela_.QPolygonF(points).get()
    assert back.dtype == np.float64 and back.shape == points.shape and (back == points).all()
