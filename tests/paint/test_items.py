import sys

import numpy as np
import pytest

from support.process import in_scene, run_python, successful


def record(item, *names):
    events = []
    for name in names:
        getattr(item, name).connect(lambda name=name: events.append(name))
    return events


def test_image_view_properties_and_signals(scene):
    root = scene("pictures.qml")[1]
    live = root.live
    assert live.meta_object().class_name == "ImageItem"
    assert live.imageSize.tolist() == [0, 0] and live.smooth is False and live.image is None
    events = record(live, "imageChanged", "imageSizeChanged")
    frame = np.zeros((480, 640, 3), np.uint8)
    live.image = frame
    assert events == ["imageChanged", "imageSizeChanged"]
    live.image = np.ones((480, 640), np.uint8)
    assert events[2:] == ["imageChanged"]
    assert live.imageSize.tolist() == [640, 480]
    assert live.image.shape == (480, 640)
    # ImageView's own smoothChanged() hides QQuickItem's smoothChanged(bool), which Qt never emits
    # for the ImageView property.
    events = record(live, "smoothChanged")
    live.smooth = True
    assert live.smooth is True and events == ["smoothChanged"]
    live.imageSize = (1, 1)  # read-only: converted, then refused by Qt without an error
    assert live.imageSize.tolist() == [640, 480]


def test_qml_bindings_follow_every_change(scene):
    root = scene("bindings.qml")[1]
    live, plot = root.live, root.plot
    assert root.seenImageSize.tolist() == [0, 0] and root.seenSmooth is False
    first = np.zeros((3, 4, 3), np.uint8)
    first[0, 0] = (255, 0, 0)
    live.image = first
    assert root.seenImage.shape == (3, 4, 3) and root.seenImage[0, 0].tolist() == [255, 0, 0]
    assert root.seenImageSize.tolist() == [4, 3]
    second = np.full((3, 4, 3), 9, np.uint8)  # same size: only the image changes
    live.image = second
    assert (root.seenImage == second).all()
    live.image = np.zeros((5, 6), np.uint8)
    assert root.seenImage.shape == (5, 6) and root.seenImageSize.tolist() == [6, 5]
    for smooth in (True, False, True):
        live.smooth = smooth
        assert root.seenSmooth is smooth
    for painter in (print, lambda p: None):
        plot.painter = painter
        assert root.seenPainter is painter


def test_image_view_refuses_non_images(scene):
    root = scene("pictures.qml")[1]
    with pytest.raises(ValueError, match="^Unsupported image format$"):
        root.live.image = np.zeros((2, 2, 2), np.uint8)


def test_canvas_painter_property(scene):
    root = scene("pictures.qml")[1]
    plot = root.plot
    assert plot.meta_object().class_name == "CanvasItem"
    with pytest.raises(TypeError):
        plot.painter
    events = record(plot, "callbackChanged")

    def paint(p):
        pass

    before = sys.getrefcount(paint)
    plot.painter = paint
    assert plot.painter is paint
    assert sys.getrefcount(paint) == before + 1
    plot.painter = paint
    assert events == ["callbackChanged", "callbackChanged"]
    for bad in (None, 3, "text"):
        with pytest.raises(ValueError, match="^Object not callable$"):
            plot.painter = bad
    with pytest.raises(ValueError, match="^Object not callable$"):
        plot.set_property("painter", None)
    assert plot.set_property("painter", 3) is False  # an int never becomes a Python object for Qt
    assert plot.painter is paint and len(events) == 2
    plot.set_property("painter", print)
    assert plot.painter is print
    plot.painter = paint
    assert sys.getrefcount(paint) == before + 1


@pytest.mark.parametrize("callable_", [lambda p: 1, print, type("C", (), {"__call__": lambda self, p: None})()])
def test_any_callable_is_accepted(scene, callable_):
    root = scene("pictures.qml")[1]
    root.plot.painter = callable_
    assert root.plot.painter is callable_


def test_refusal_from_qml_is_printed_and_the_loop_goes_on():
    result = successful(run_python(in_scene("pictures.qml", """
        root.held = None
        assign = root.find_children("assign", True)[0]
        assign.triggered.connect(lambda: vela_.QTimer.single_shot(0, app.exit))  # QML's handler runs first
        assign.start()
        print("exit", app.exec())
        with_callable = print
        root.held = with_callable
        assign.start()
        app.exec()
        print(root.plot.painter is print)
    """)))
    assert "ValueError: Object not callable" in result.stderr
    assert result.stdout.splitlines() == ["exit 0", "True"]
