import numpy as np
import pytest

import vela_
import vela_test as t
from support.colours import BLUE, GREEN, RED, WHITE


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
    # a quarter turn and a translation: every entry off the diagonal differs from its mirror
    turn = [[0, 1, 0], [-1, 0, 0], [15, 2, 1]]

    def draw(p):
        p.transform = turn
        seen["transform"] = p.transform.tolist()
        p.fill_rect((0, 0, 8, 4), vela_.QBrush("red"))  # x' = 15 - y, y' = x + 2
        p.reset_transform()
        seen["reset"] = p.transform.tolist()
        p.opacity = 0.5
        seen["opacity"] = p.opacity
        p.fill_rect((15, 15, 5, 5), vela_.QBrush("black"))

    a = paint(draw)
    assert seen == {"transform": turn, "reset": np.eye(3).tolist(), "opacity": 0.5}
    assert red_pixels(a) == {(y, x) for y in range(2, 10) for x in range(11, 15)}
    assert 120 <= a[17, 17][0] <= 135


def red_pixels(a):
    return {tuple(i) for i in np.argwhere((a == RED).all(axis=-1))}


# Each transform applied to the rectangle (0, 0, 8, 4), and the pixels that must and must not be red.
@pytest.mark.parametrize("transform, red, white", [
    (lambda p: p.translate((5, 7)), [(7, 5), (10, 12)], [(6, 5), (7, 4), (11, 5), (7, 13)]),
    (lambda p: p.scale(2, 3), [(0, 0), (11, 15)], [(12, 0), (0, 16)]),
    (lambda p: (p.translate((10, 2)), p.rotate(90)), [(2, 9), (9, 6)], [(2, 10), (10, 9), (1, 9), (5, 5)]),
    (lambda p: p.shear(1, 0), [(0, 1), (3, 4), (3, 10)], [(0, 9), (3, 2), (3, 12), (4, 6)]),
    (lambda p: (p.scale(2, 2), p.translate((3, 1))), [(2, 6), (9, 19)], [(1, 6), (5, 5), (10, 8)]),
    (lambda p: (p.translate((9, 9)), p.reset_transform()), [(0, 0), (3, 7)], [(4, 0), (0, 8), (12, 16)]),
])
def test_transforms_move_what_is_drawn(transform, red, white):
    def draw(p):
        transform(p)
        p.fill_rect((0, 0, 8, 4), vela_.QBrush("red"))

    a = paint(draw)
    assert [a[y, x].tolist() for y, x in red] == [RED] * len(red)
    assert [a[y, x].tolist() for y, x in white] == [WHITE] * len(white)


def ink(a):
    """(rows, columns) of the pixels that are not white."""
    return np.argwhere((a[..., :3] != 255).any(axis=-1)).T


def text_image(text, origin=(2, 15), translate=None, colour="black"):
    def draw(p):
        p.set_pen(colour)
        if translate:
            p.translate(translate)
        p.draw_text(origin, text)
    return paint(draw, 60, 40)


def test_text_stands_on_its_baseline_in_the_pen_colour():
    a = text_image("Hx", origin=(10, 20), colour="red")
    rows, columns = ink(a)
    assert len(rows) > 30
    assert 20 - 16 <= rows.min() < 20 - 5 and rows.max() == 19  # above the baseline, no descenders
    assert 10 <= columns.min() <= 12 and columns.max() < 40
    inked = a[rows, columns]  # red over white, blended: blue and green equal, red full
    assert (inked[:, 2] == 255).all() and (inked[:, 0] == inked[:, 1]).all() and (inked[:, 0] < 200).any()


@pytest.mark.parametrize("text", ["x", "Hello", "é"])
def test_text_moves_with_its_origin_and_the_transform(text):
    at = text_image(text)
    moved = text_image(text, origin=(12, 35))
    assert ink(at)[0].size > 0
    assert (moved[20:, 10:] == at[:20, :50]).all() and (moved[:20] == 255).all()
    assert (text_image(text, translate=(10, 20)) == moved).all()


def test_different_texts_draw_differently():
    def extent(text):
        rows, columns = ink(text_image(text))
        return rows.min(), columns.max() - columns.min() + 1

    (x_top, x_width), (xxxx_top, xxxx_width) = extent("x"), extent("xxxx")
    assert xxxx_top == x_top and xxxx_width > 3 * x_width
    (e_top, e_width), (accent_top, accent_width) = extent("e"), extent("é")
    assert accent_top < e_top and accent_width == e_width  # one letter, with its accent above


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
