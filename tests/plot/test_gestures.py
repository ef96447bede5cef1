"""What panning, zooming, dragging and the wheel do to a PlotView's ranges, the automatic range, and
what QML and Python are told of the changes."""
import math

import numpy as np
import pytest

import vela.plot
from support.plots import FLIPS, drag, flipped, set_range, show, shown_at, spin, wheel
# Points of the item (its plot area is 400×300 from (64, 10)): the area's centre, near two of its
# corners, and one in the margin below the area.
POINTS = [(264, 160), (70, 16), (455, 301), (30, 325)]
AT = pytest.mark.parametrize("point", POINTS, ids=["centre", "top left", "bottom right", "margin"])


def shown_range(plot):
    return plot.xMin, plot.xMax, plot.yMin, plot.yMax


def spans(plot):
    """The ranges' signed widths: a flipped axis keeps its sign."""
    return np.array([plot.xMax - plot.xMin, plot.yMax - plot.yMin])


@pytest.fixture(params=FLIPS.values(), ids=FLIPS.keys())
def ranged(request, app, scene):
    """A shown plot of unlike manual x and y ranges, flipped on the axes the parameter names."""
    _, plot = show(app, scene)
    set_range(plot, *flipped((0.0, 4.0), (-1.0, 2.0), request.param))
    return plot


@pytest.mark.parametrize("paths", [
    [[(100, 100), (140, 80)]],
    [[(300, 200), (310, 205), (250, 260), (400, 40), (400, 40)]],
    # The pointer leaves the item and the window, the button held.
    [[(200, 150), (30, 320), (600, -50)]],
    # A second drag starts where its button is pressed, not where the first one ended.
    [[(100, 100), (180, 150)], [(400, 250), (350, 280), (380, 20)]],
], ids=["one move", "several moves", "leaving the window", "two drags"])
def test_a_drag_keeps_the_data_under_the_pointer(ranged, paths):
    for path in paths:
        held = shown_at(ranged, *path[0])
        assert np.allclose(drag(ranged, *path), [held] * (len(path) - 1))
    assert not ranged.autoRange


@AT
def test_the_wheel_zooms_about_the_pointer(ranged, point):
    start, held = spans(ranged), shown_at(ranged, *point)
    wheel(ranged, *point, 1)
    notch = spans(ranged) / start
    # Away from the user zooms in, alike on both axes, the axes' directions kept.
    assert 0 < notch[0] < 1 and notch[0] == pytest.approx(notch[1])
    assert np.allclose(shown_at(ranged, *point), held)
    wheel(ranged, *point, 2)
    assert np.allclose(spans(ranged) / start, notch ** 3) and np.allclose(shown_at(ranged, *point), held)
    wheel(ranged, *point, -3)
    assert np.allclose(spans(ranged), start) and np.allclose(shown_at(ranged, *point), held)


@AT
@pytest.mark.parametrize("factor", [2.0, 0.4])
def test_zoom_magnifies_about_its_centre(ranged, point, factor):
    start, held = spans(ranged), shown_at(ranged, *point)
    ranged.zoom(factor, point)
    assert np.allclose(spans(ranged), start / factor)
    assert np.allclose(shown_at(ranged, *point), held)


@pytest.mark.parametrize("factor", [0.0, -2.0, math.nan, math.inf])
def test_zoom_by_no_magnification_leaves_the_ranges(ranged, factor):
    before = shown_range(ranged)
    with pytest.raises(ValueError, match="factor must be a positive finite number"):
        ranged.zoom(factor, (200, 100))
    assert shown_range(ranged) == before


@pytest.mark.parametrize("dx, dy", [(30, -20), (-55.5, 70)])
def test_pan_carries_the_data_with_the_picture(ranged, dx, dy):
    start, before = spans(ranged), [shown_at(ranged, x, y) for x, y in POINTS]
    ranged.pan(dx, dy)
    assert np.allclose([shown_at(ranged, x + dx, y + dy) for x, y in POINTS], before)
    assert np.allclose(spans(ranged), start)


# Each gesture and the axes it takes from the data: (x, y).
GESTURES = {
    "pan": (lambda plot: plot.pan(10, 5), "xy"),
    "zoom": (lambda plot: plot.zoom(1.5, (200, 100)), "xy"),
    "drag": (lambda plot: drag(plot, (200, 100), (230, 120)), "xy"),
    "wheel": (lambda plot: wheel(plot, 200, 100, 1), "xy"),
    "xMin set": (lambda plot: setattr(plot, "xMin", -1.0), "x"),
    "xMax set": (lambda plot: setattr(plot, "xMax", 5.0), "x"),
    "yMin set": (lambda plot: setattr(plot, "yMin", -7.0), "y"),
    "yMax set": (lambda plot: setattr(plot, "yMax", 9.0), "y"),
}


@pytest.mark.parametrize("gesture", GESTURES)
def test_a_gesture_or_a_range_set_turns_the_automatic_range_off(app, scene, gesture):
    _, plot = show(app, scene)
    first = np.array([1.0, 3.0, 2.0])
    series = vela.plot.line(plot, first)
    spin(app)
    assert plot.autoRange
    automatic = shown_range(plot)
    act, axes = GESTURES[gesture]
    act(plot)
    chosen = shown_range(plot)
    assert not plot.autoRange and chosen != automatic
    assert (plot.xAutoRange, plot.yAutoRange) == ("x" not in axes, "y" not in axes)
    # The axes the user chose stay while the data changes, until the automatic range is back; the
    # others follow the data.
    series.set_data(np.array([50.0, -50.0, 7.0, 8.0]))
    spin(app)
    now = shown_range(plot)
    assert (now[:2] == chosen[:2]) == ("x" in axes) and (now[2:] == chosen[2:]) == ("y" in axes)
    series.set_data(first)
    plot.autoRange = True
    spin(app)
    assert shown_range(plot) == automatic


def finite_samples(y, x):
    x = np.arange(len(y), dtype=float) if x is None else x
    keep = np.isfinite(x) & np.isfinite(y)
    return x[keep], y[keep]


@pytest.mark.parametrize("series", [
    [(np.full(5, 3.0), None)],
    [(np.array([-2.0]), np.array([7.5]))],
    [(np.array([0.0, 1.0, -4.0]), np.array([10.0, 11.0, 12.0])), (np.array([100.0, 90.0]), np.array([-30.0, -29.0]))],
    [(np.array([100.0, 90.0]), np.array([-30.0, -29.0])), (np.array([0.0, 1.0, -4.0]), np.array([10.0, 11.0, 12.0]))],
    [(np.array([1.0, np.inf, 2.0, np.nan, -np.inf, 3.0], np.float32), np.array([0.0, 1.0, 2.0, 3.0, 4.0, 5.0], np.float32))],
    [(np.array([1.0, 5.0, 2.0, 4.0]), np.array([3.0, -np.inf, np.nan, 9.0]))],
], ids=["flat", "one sample", "two series", "two series the other way", "infinite y", "infinite x"])
def test_the_automatic_range_holds_every_finite_sample(app, scene, series):
    _, plot = show(app, scene)
    for y, x in series:
        vela.plot.line(plot, y, x)
    spin(app)
    assert plot.autoRange and plot.xMin < plot.xMax and plot.yMin < plot.yMax
    for y, x in series:
        xs, ys = finite_samples(y, x)
        # y keeps a margin, so that a line at either extreme shows inside the frame.
        assert plot.xMin <= xs.min() and xs.max() <= plot.xMax
        assert plot.yMin < ys.min() and ys.max() < plot.yMax


def test_the_automatic_range_follows_a_removed_series(app, scene):
    _, plot = show(app, scene)
    vela.plot.line(plot, np.array([1.0, 2.0]), np.array([0.0, 1.0]))
    spin(app)
    alone = shown_range(plot)
    wide = vela.plot.scatter(plot, np.array([-50.0, 50.0]), np.array([-10.0, 30.0]))
    spin(app)
    assert plot.xMin <= -10 and 30 <= plot.xMax and plot.yMin < -50 and 50 < plot.yMax
    wide.remove()
    spin(app)
    assert shown_range(plot) == alone


# A PlotView whose handlers note in QML what it was last told of its ranges and its area.
TOLD_SCENE = """
import QtQuick 2.15
import vela.plot 1.0

Rectangle {
    width: 480; height: 334
    color: "white"
    PlotView {
        objectName: "plot"; anchors.fill: parent
        property real toldXMin: NaN
        property real toldXMax: NaN
        property real toldYMin: NaN
        property real toldYMax: NaN
        property bool toldAutoRange: true
        property rect toldArea
        onXMinChanged: toldXMin = xMin
        onXMaxChanged: toldXMax = xMax
        onYMinChanged: toldYMin = yMin
        onYMaxChanged: toldYMax = yMax
        onAutoRangeChanged: toldAutoRange = autoRange
        onPlotAreaChanged: toldArea = plotArea
        Component.onCompleted: toldArea = plotArea
    }
}
"""


def told_in_qml(plot):
    return plot.toldXMin, plot.toldXMax, plot.toldYMin, plot.toldYMax


def add_series(plot):
    return {"line": vela.plot.line(plot, np.array([1.0, 3.0, 2.0])),
            "scatter": vela.plot.scatter(plot, np.array([0.0, 8.0]), np.array([-3.0, 1.0]))}


CHANGES = {
    "xMin set": lambda plot, series: setattr(plot, "xMin", -1.0),
    "yMax set": lambda plot, series: setattr(plot, "yMax", 9.0),
    "pan": lambda plot, series: plot.pan(-12, 7),
    "zoom": lambda plot, series: plot.zoom(3.0, (100, 50)),
    "drag": lambda plot, series: drag(plot, (100, 100), (150, 90), (170, 60)),
    "wheel": lambda plot, series: wheel(plot, 300, 200, -1),
    "automatic range back on": lambda plot, series: setattr(plot, "autoRange", True),
    "new data": lambda plot, series: series["line"].set_data(np.array([-20.0, 40.0]), np.array([5.0, 6.0])),
    "appended data": lambda plot, series: series["line"].append(np.array([30.0, 40.0])),
    "series removed": lambda plot, series: series["scatter"].remove(),
}
# The changes made under the automatic range: the data's.
AUTOMATIC = {"new data", "appended data", "series removed"}


@pytest.mark.parametrize("change", CHANGES)
def test_qml_and_python_are_told_of_each_range_change(app, scene, change):
    _, root = scene(TOLD_SCENE, show=True)
    plot = root.plot
    series = add_series(plot)
    set_range(plot, 10.0, 20.0, 30.0, 40.0)
    plot.autoRange = change in AUTOMATIC
    spin(app)
    before = shown_range(plot)
    assert told_in_qml(plot) == before and plot.toldAutoRange == plot.autoRange
    told = []
    plot.rangeChanged.connect(lambda: told.append(shown_range(plot)))
    CHANGES[change](plot, series)
    spin(app)
    assert shown_range(plot) != before
    assert told_in_qml(plot) == shown_range(plot) and told[-1] == shown_range(plot)
    assert plot.toldAutoRange == plot.autoRange == (change in AUTOMATIC or change == "automatic range back on")


@pytest.mark.parametrize("change, area", [
    (lambda root: setattr(root, "width", 600), lambda left, top, width, height: (left, top, width + 120, height)),
    (lambda root: setattr(root, "height", 200), lambda left, top, width, height: (left, top, width, height - 134)),
    # Without axes the area is the whole item.
    (lambda root: setattr(root.plot, "axes", False), lambda *_: (0, 0, 480, 334)),
], ids=["wider", "lower", "axes off"])
def test_qml_and_python_are_told_of_plot_area_changes(app, scene, change, area):
    _, root = scene(TOLD_SCENE, show=True)
    plot = root.plot
    spin(app)
    expected = list(area(*plot.plotArea.tolist()))
    assert plot.toldArea.tolist() == plot.plotArea.tolist()
    told = []
    plot.plotAreaChanged.connect(lambda: told.append(plot.plotArea.tolist()))
    change(root)
    spin(app)
    assert plot.plotArea.tolist() == expected
    assert plot.toldArea.tolist() == expected and told[-1] == expected


def test_a_sideways_turn_of_the_wheel_leaves_the_automatic_range_on(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, np.arange(10.0))
    spin(app)
    wheel(plot, 200, 100, 0)
    series.set_data(np.arange(100.0))
    spin(app)
    assert plot.autoRange and plot.xMax == 99


def test_zooming_out_undoes_zooming_in_to_the_resolution_limit(ranged):
    start = spans(ranged)
    for _ in range(200):
        wheel(ranged, 200, 100, 1)
    narrowest = np.abs(spans(ranged))
    # Stopped where neighbouring pixels (400 across, 300 down) still differ by a double's step.
    ends = np.abs([[ranged.xMin, ranged.xMax], [ranged.yMin, ranged.yMax]]).max(axis=1)
    assert np.all(narrowest >= np.array([400, 300]) * np.spacing(ends))
    for _ in range(400):
        wheel(ranged, 200, 100, -1)
    assert np.all(np.abs(spans(ranged)) > np.abs(start))
