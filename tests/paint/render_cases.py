"""Rendering cases, run by test_rendering.py once per scene-graph render loop."""
import os
import threading

import numpy as np
import pytest

import vela_
from support.colours import BLUE, GREEN, RED, WHITE


def spin(app, ms=300):
    vela_.QTimer.single_shot(ms, app.exit)
    app.exec()


def test_image_view_stretches_the_image(app, scene):
    view, root = scene("pictures.qml", show=True)
    spin(app)
    assert view.grab_window()[50, 50].tolist() == WHITE  # a new ImageView draws nothing
    image = np.zeros((2, 2, 3), np.uint8)
    image[0, 0] = (255, 0, 0)
    image[1, 1] = (0, 0, 255)
    root.live.image = image
    spin(app)
    a = view.grab_window()
    assert a.shape == (100, 200, 4)
    assert a[10, 10].tolist() == RED and a[90, 90].tolist() == BLUE and a[10, 90].tolist() == [0, 0, 0, 255]


def solid(shape, rgb):
    image = np.empty(shape, np.uint8)
    image[...] = rgb
    return image


# Streaming assigns one frame after another, often of one size and often the same array refilled:
# each assignment must reach the texture.
@pytest.mark.parametrize("second", ["same size", "other size", "same array refilled"])
def test_a_replaced_image_is_shown(app, scene, second):
    view, root = scene("pictures.qml", show=True)
    first = solid((4, 4, 3), (255, 0, 0))
    root.live.image = first
    spin(app)
    assert view.grab_window()[50, 50].tolist() == RED
    if second == "same array refilled":
        first[...] = (0, 0, 255)
        root.live.image = first
    else:
        root.live.image = solid((4, 4, 3) if second == "same size" else (3, 5, 3), (0, 0, 255))
    spin(app)
    a = view.grab_window()
    assert a[50, 50].tolist() == BLUE and a[5, 5].tolist() == BLUE and a[95, 95].tolist() == BLUE
    root.live.image = np.full((4, 4), 255, np.uint8)
    spin(app)
    assert view.grab_window()[50, 50].tolist() == WHITE


def test_smooth_switches_sampling_without_new_texture(app, scene):
    view, root = scene("pictures.qml", show=True)
    image = np.zeros((1, 2), np.uint8)
    image[0, 1] = 255
    root.live.image = image
    spin(app)
    nearest = view.grab_window()[50, 40:60, 0].copy()
    root.live.smooth = True
    spin(app)
    linear = view.grab_window()[50, 40:60, 0]
    assert set(nearest.tolist()) == {0, 255}
    assert len(set(linear.tolist())) > 2


def test_canvas_painter_draws_and_repaints_on_assignment(app, scene):
    view, root = scene("pictures.qml", show=True)
    calls = []

    def paint(p):
        calls.append(type(p))
        p.fill_rect((0, 0, 100, 100), vela_.QBrush((0.0, 1.0, 0.0)))
        p.pen = vela_.QPen((1.0, 0.0, 0.0))
        p.pen.width = 3
        p.draw_polyline(np.array([[0.0, 50.0], [99.0, 50.0]]))

    root.plot.painter = paint
    spin(app)
    a = view.grab_window()
    assert calls and set(calls) == {vela_.QPainter}
    assert a[20, 150].tolist() == GREEN and a[50, 150].tolist() == RED
    count = len(calls)
    root.plot.painter = paint
    spin(app)
    assert len(calls) > count


def test_canvas_exception_keeps_what_was_drawn(app, scene, capfd):
    view, root = scene("pictures.qml", show=True)

    def paint(p):
        p.fill_rect((0, 0, 100, 100), vela_.QBrush("blue"))
        raise KeyError("in painter")

    root.plot.painter = paint
    spin(app)
    assert view.grab_window()[50, 150].tolist() == BLUE
    err = capfd.readouterr().err
    assert "KeyError: 'in painter'" in err and "while painting CanvasItem 'plot'" in err.splitlines()


def test_image_provider(app, scene):
    requests = []

    def provide(image_id, size):
        requests.append((image_id, None if size is None else (size.dtype.name, size.tolist())))
        picture = np.zeros((10, 10, 3), np.uint8)
        picture[...] = (255, 0, 0) if image_id != "async" else (0, 0, 255)
        return [picture, (7, 9)]

    view = scene("provider.qml", show=True, providers={"frames": provide})[0]
    spin(app, 500)
    assert ("plain", None) in requests
    assert ("sized", ("int32", [64, 32])) in requests
    a = view.grab_window()
    assert a[25, 25].tolist() == RED and a[25, 125].tolist() == BLUE


def test_grabbing_waits_for_the_window_to_be_exposed(app, scene):
    view = scene("pictures.qml", show=True)[0]
    with pytest.raises(RuntimeError, match="^QQuickView: a shown window can be grabbed once it is exposed$"):
        view.grab_window()
    spin(app)
    assert view.grab_window()[50, 150].tolist() == WHITE


def test_a_window_closed_after_it_was_shown(app, scene):
    view = scene("pictures.qml", show=True)[0]
    spin(app)
    view.close()  # Qt 6 crashes grabbing it, Qt 5 answers a null image
    with pytest.raises(RuntimeError, match="^QQuickView: the window was closed; show it again to grab it$"):
        view.grab_window()
    view.show()
    spin(app)
    assert view.grab_window()[50, 150].tolist() == WHITE


def test_painter_on_the_render_thread_cannot_use_scene_objects(app, scene, capfd):
    view, root = scene("pictures.qml", show=True)
    main = threading.get_ident()
    seen = []

    def paint(p):
        p.fill_rect((0, 0, 100, 100), vela_.QBrush((0.0, 1.0, 0.0)))
        seen.append(threading.get_ident() == main)
        seen.append(root.width)  # the painter reads a scene object

    root.plot.painter = paint
    spin(app)
    err = capfd.readouterr().err
    assert view.grab_window()[50, 150].tolist() == GREEN  # what was drawn before the error stays
    if os.environ.get("QSG_RENDER_LOOP") == "threaded":
        assert seen and not any(seen)
        assert "RuntimeError: QQuickRectangle.width: used on another thread than the object's" in err
        assert "root.width" in err  # the traceback points at the painter's line
    else:
        assert seen[:2] == [True, 200.0] and "RuntimeError" not in err


@pytest.mark.parametrize("source", ["pictures.qml", None])
def test_a_window_never_shown_is_not_grabbed(app, scene, source):
    # Qt 6 rendered it offscreen (or answered one pixel), Qt 5 refused it: both refuse now.
    view = scene(source)[0] if source else vela_.QQuickView()
    with pytest.raises(RuntimeError, match="^QQuickView: the window was never shown; show it to grab it$"):
        view.grab_window()
