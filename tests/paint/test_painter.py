import numpy as np
import pytest

import vela_
import vela_test as t

WHITE = [255, 255, 255, 255]
RED, GREEN, BLUE = [0, 0, 255, 255], [0, 255, 0, 255], [255, 0, 0, 255]  # BGRA bytes


def paint(fn, width=20, height=20):
    return t.paint_image(width, height, fn)


def test_enums():
    assert int(vela_.PenStyle.DashDotDotLine) == 5
    assert vela_.PenStyle(2) == vela_.PenStyle.DashLine
    assert [int(m) for m in vela_.PenStyle.__members__.values()] == [0, 1, 2, 3, 4, 5]
    assert list(vela_.BrushStyle.__members__) == ["NoBrush", "SolidPattern"]
    assert not hasattr(vela_, "NoPen")


def test_brush():
    assert vela_.QBrush("red").style == vela_.BrushStyle.SolidPattern
    assert vela_.QBrush(vela_.BrushStyle.NoBrush).style == vela_.BrushStyle.NoBrush
    assert vela_.QBrush((0, 0, 1), vela_.BrushStyle.NoBrush).color.tolist() == [0, 0, 1, 1]
    b = vela_.QBrush()
    b.color = "blue"
    b.style = vela_.BrushStyle.SolidPattern
    assert b.color.tolist() == [0, 0, 1, 1] and b.style == vela_.BrushStyle.SolidPattern


def test_pen():
    p = vela_.QPen(vela_.PenStyle.DashLine)
    assert isinstance(p.width, float) and p.style == vela_.PenStyle.DashLine
    p.width = 3
    assert p.width == 3.0
    assert vela_.QPen((1.0, 0.0, 0.0)).color.tolist() == [1, 0, 0, 1]
    with pytest.raises(ValueError, match="^Invalid color name: nope$"):
        vela_.QPen("nope")
    assert "arg0: QColor" in vela_.QPen.__init__.__doc__


def test_painter_has_no_constructor():
    with pytest.raises(TypeError, match="No constructor defined!$"):
        vela_.QPainter()


def test_fill_and_shapes():
    def draw(p):
        p.fill_rect((0, 0, 10, 10), vela_.QBrush((1.0, 0.0, 0.0)))
        p.brush = vela_.QBrush("blue")
        p.pen = vela_.QPen(vela_.PenStyle.NoPen)
        p.draw_rect((10, 10, 10, 10))
        p.draw_ellipse((0, 10, 10, 10))

    a = paint(draw)
    assert a[5, 5].tolist() == RED and a[15, 15].tolist() == BLUE
    assert a[15, 5].tolist() == BLUE and a[10, 0].tolist() == WHITE  # ellipse centre, corner


def test_lines_polylines_and_transforms():
    def draw(p):
        p.set_pen("red")
        p.draw_line((0, 2), (19, 2))
        p.pen = vela_.QPen((0.0, 0.0, 1.0))
        p.draw_polyline(np.array([[0, 10], [19, 10]], dtype=np.float64))
        p.draw_polyline(np.zeros((0, 2)))
        p.translate((0, 5))
        p.set_pen((0.0, 1.0, 0.0))
        p.draw_line((0, 10), (19, 10))

    a = paint(draw)
    assert a[2, 10].tolist() == RED and a[10, 10].tolist() == BLUE and a[15, 10].tolist() == GREEN


def test_transform_property_and_opacity():
    seen = {}

    def draw(p):
        p.transform = ((1, 0, 0), (0, 1, 0), (5, 7, 1))
        seen["transform"] = p.transform.tolist()
        p.fill_rect((0, 0, 2, 2), vela_.QBrush("red"))
        p.reset_transform()
        p.opacity = 0.5
        seen["opacity"] = p.opacity
        p.fill_rect((15, 15, 5, 5), vela_.QBrush("black"))
        p.scale(2, 2)
        p.rotate(0)
        p.shear(0, 0)

    a = paint(draw)
    assert seen == {"transform": [[1, 0, 0], [0, 1, 0], [5, 7, 1]], "opacity": 0.5}
    assert a[7, 5].tolist() == RED and a[0, 0].tolist() == WHITE
    assert 120 <= a[17, 17][0] <= 135


def test_images_and_text():
    image = np.zeros((4, 4, 3), np.uint8)
    image[...] = (0, 255, 0)

    def draw(p):
        p.draw_image((0, 0, 10, 10), image)  # four numbers: the rectangle overload
        p.draw_image((12, 12), image)  # two numbers: the point overload
        p.set_pen("black")
        p.draw_text((0, 19), "x")

    a = paint(draw)
    assert a[9, 9].tolist() == GREEN and a[14, 14].tolist() == GREEN and a[11, 11].tolist() == WHITE


@pytest.mark.parametrize("draw, error", [
    (lambda p: p.translate(10, 20), TypeError),
    (lambda p: p.draw_polyline(np.zeros((3, 3))), TypeError),
    (lambda p: p.draw_polyline(np.zeros(4)), TypeError),
    (lambda p: p.draw_text((0, 0), b"bytes"), TypeError),
    (lambda p: p.draw_line((0, 0), (1, "x")), ValueError),
    (lambda p: p.fill_rect((0, 0, 1, 1), "red"), TypeError),
    (lambda p: setattr(p, "pen", "red"), TypeError),
    (lambda p: setattr(p, "transform", np.zeros((2, 3))), TypeError),
    (lambda p: p.draw_line((0, 0), (1, 1), key=1), TypeError),
])
def test_argument_errors(draw, error):
    with pytest.raises(error):
        paint(draw)


def test_set_pen_with_a_bad_name():
    with pytest.raises(ValueError, match="^Invalid color name: nocolour$"):
        paint(lambda p: p.set_pen("nocolour"))


def test_pen_read_from_painter_is_the_painters_own():
    seen = []

    def draw(p):
        pen = p.pen
        p.pen = vela_.QPen(vela_.PenStyle.DashLine)
        seen.append(pen.style)

    paint(draw)
    assert seen == [vela_.PenStyle.DashLine]


def test_painter_used_after_its_pass_raises():
    kept = {}

    def draw(p):
        kept["painter"] = p
        kept["pen"] = p.pen
        kept["brush"] = p.brush

    paint(draw)
    with pytest.raises(RuntimeError, match="^QPainter: the painter of this paint pass has been deleted$"):
        kept["painter"].draw_rect((0, 0, 1, 1))
    with pytest.raises(RuntimeError, match="^QPen: "):
        kept["pen"].width
    with pytest.raises(RuntimeError, match="^QBrush: "):
        kept["brush"].color = "red"


def test_signatures():
    doc = vela_.QPainter.draw_image.__doc__
    assert "draw_image(self: vela_.QPainter, arg0: QRectF, arg1: QImage) -> None" in doc
    assert "draw_image(self: vela_.QPainter, arg0: QPointF, arg1: QImage) -> None" in doc
    assert "arg0: QPolygonF" in vela_.QPainter.draw_polyline.__doc__
