"""Markers and regions in a PlotView's data coordinates: where they draw as the ranges change, the
drags that move them and the signals that tell of it; and the rectangle a Shift drag zooms to."""
import numpy as np
import pytest

import vela.plot
import vela_test
from support.plots import SCENE, set_range, show, spin

MARKED = SCENE.replace('PlotView { objectName: "plot"; anchors.fill: parent }', """PlotView {
        objectName: "plot"; anchors.fill: parent
        property var heard: []
        PlotMarker { objectName: "mark"; value: 2; color: "#0000ff"; onMoved: parent.heard = parent.heard.concat([value]) }
    }""")
BLUE_INK = [255, 0, 0, 255]
FRAME = [90, 90, 90]  # the light theme's frame colour, which the crosshair is drawn in


def blue_columns(view, plot):
    left, top, width, height = (int(v) for v in plot.plotArea)
    pixels = view.grab_window()[top + 5:top + height - 5, left:left + width]
    return sorted(set(np.nonzero(np.all(pixels == BLUE_INK, axis=2))[1].tolist()))


def column_of(plot, x):
    width = plot.plotArea[2]
    return int(np.floor((x - plot.xMin) / (plot.xMax - plot.xMin) * width))


def test_a_marker_from_qml_follows_the_range_and_a_drag_moves_it_and_tells_qml(app, scene):
    view, root = scene(MARKED, show=True)
    plot = root.plot
    set_range(plot, 0, 10, 0, 1)
    spin(app)
    assert blue_columns(view, plot) == [column_of(plot, 2)]
    set_range(plot, 1, 5, 0, 1)  # the marker stays at x = 2 of the data
    spin(app)
    assert blue_columns(view, plot) == [column_of(plot, 2)]
    left, top, width, height = plot.plotArea
    at = left + column_of(plot, 2) + 0.5
    vela_test.mouse(plot, "press", at, top + height / 2)
    vela_test.mouse(plot, "move", left + width * 0.75, top + height / 2)
    vela_test.mouse(plot, "release", left + width * 0.75, top + height / 2)
    spin(app)
    mark = plot.mark
    assert mark.value == pytest.approx(4, abs=0.02) and plot.heard == [mark.value]
    # The drag moved the marker, not the picture.
    assert (plot.xMin, plot.xMax) == (1, 5)
    set_range(plot, 5, 9, 0, 1)  # out of the range: not drawn
    spin(app)
    assert blue_columns(view, plot) == []


def test_markers_and_regions_from_python_move_and_signal(app, scene):
    view, plot = show(app, scene)
    set_range(plot, 0, 10, 0, 10)
    level = vela.plot.marker(plot, y=5, color="#0000ff")
    region = vela.plot.region(plot, 2, 4)
    spans = []
    region.moved.connect(lambda a, b: spans.append((a, b)))
    spin(app)
    assert (level.value, level.orientation, region.property("from"), region.to) == (5, 1, 2, 4)  # Qt.Horizontal
    left, top, width, height = plot.plotArea
    px = lambda x: left + (x / 10) * width
    # Dragging the inside moves the whole region; dragging an edge moves that edge.
    vela_test.mouse(plot, "press", px(3), top + 20)
    vela_test.mouse(plot, "move", px(4), top + 20)
    vela_test.mouse(plot, "release", px(4), top + 20)
    vela_test.mouse(plot, "press", px(5), top + 20)
    vela_test.mouse(plot, "move", px(6), top + 20)
    vela_test.mouse(plot, "release", px(6), top + 20)
    assert spans[-1] == pytest.approx((3, 6), abs=0.05)
    assert len(spans) == 2
    fixed = vela.plot.marker(plot, x=8, movable=False)
    vela_test.mouse(plot, "press", px(8), top + 20)
    vela_test.mouse(plot, "move", px(9), top + 20)
    vela_test.mouse(plot, "release", px(9), top + 20)
    # An unmovable marker lets the drag pan the plot.
    assert fixed.value == 8 and plot.xMin < 0


def test_a_shift_drag_zooms_to_the_rectangle_it_spans(app, scene):
    _, plot = show(app, scene)
    set_range(plot, 0, 10, 0, 10)
    left, top, width, height = plot.plotArea
    at = lambda x, y: (left + x / 10 * width, top + (10 - y) / 10 * height)
    vela_test.mouse(plot, "press", *at(2, 8), shift=True)
    vela_test.mouse(plot, "move", *at(4, 5), shift=True)
    vela_test.mouse(plot, "release", *at(4, 5), shift=True)
    assert (plot.xMin, plot.xMax, plot.yMin, plot.yMax) == pytest.approx((2, 4, 5, 8), abs=0.05)
    assert not plot.autoRange


def test_the_crosshair_follows_the_pointer_snaps_to_a_sample_near_it_and_tells_qml_where_it_points(app, scene):
    view, plot = show(app, scene)
    set_range(plot, 0, 10, 0, 10)
    vela.plot.line(plot, np.full(201, 2.0), np.linspace(0, 10, 201), color=(0.0, 0.0, 1.0))
    plot.crosshair = True
    left, top, width, height = plot.plotArea
    at = lambda x, y: (left + x / 10 * width + 0.5, top + (10 - y) / 10 * height + 0.5)
    vela_test.mouse(plot, "hover", *at(5, 7))
    spin(app)
    assert tuple(plot.cursor) == pytest.approx((5, 7), abs=0.05)
    frame_ink = np.array(view.grab_window()[int(top) + 5, int(left) + 5:int(left + width) - 5, :3], int)
    # The vertical line of the crosshair, in the frame's colour, crosses the top of the area at the
    # pointer's column.
    dark = np.nonzero((frame_ink == FRAME).all(axis=1))[0] + int(left) + 5
    assert any(abs(c - at(5, 7)[0]) <= 1 for c in dark)
    vela_test.mouse(plot, "hover", *at(5.1, 2.2))  # within reach of the line at y = 2
    spin(app)
    row = int(np.floor(at(5.1, 2)[1]))
    band = np.array(view.grab_window()[row - 1:row + 2, int(left) + 5:int(left) + 60, :3], int)
    assert (band == FRAME).all(axis=2).any()  # the horizontal line snapped to y = 2, over the line there
    vela_test.mouse(plot, "hover", left + width + 30, top + 10)  # off the area
    assert np.isnan(plot.cursor).all()
