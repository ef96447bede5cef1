"""The axes of a PlotView: a right y axis with its own range, log scales, label formats, gestures
on one axis, links between plots, and the return to the automatic range."""
import numpy as np
import pytest

import vela.plot
from support.plots import inked, show, spin
import vela_test

BLUE, GREEN = (0.0, 0.0, 1.0), (0.0, 1.0, 0.0)
BLUE_INK, GREEN_INK = [255, 0, 0, 255], [0, 255, 0, 255]


def shows(view, plot, ink):
    """Which pixels of the plot area show the colour ink (as grab_window answers it)."""
    left, top, width, height = (int(v) for v in plot.plotArea)
    pixels = view.grab_window()[top:top + height, left:left + width]
    return np.all(pixels == ink, axis=2)


@pytest.mark.parametrize("lo, hi, most, expected", [
    (1, 1e6, 10, [1, 10, 100, 1e3, 1e4, 1e5, 1e6]),
    (1, 1e12, 4, [1, 1e3, 1e6, 1e9, 1e12]),
    (1, 100, 5, [1, 10, 100]),
    (1, 100, 6, [*range(1, 10), *range(10, 100, 10), 100]),
    (0.5, 20, 10, [0.5, 0.6, 0.7, 0.8, 0.9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20]),
    (3, 4, 5, [3.0, 3.2, 3.4, 3.6, 3.8, 4.0]),  # within a decade: as on a linear axis
    (0, 10, 5, []),
    (-1, 10, 5, []),
    (1e-300, 1e300, 6, [10.0 ** k for k in range(-300, 301, 100)]),
])
def test_log_ticks_fall_on_decades_and_their_digits(lo, hi, most, expected):
    assert np.allclose(vela.plot.ticks(lo, hi, most, scale="log"), expected, rtol=1e-12, atol=0)
    assert len(vela.plot.ticks(lo, hi, most, scale="log")) == len(expected)


def test_an_unknown_scale_of_ticks_is_refused():
    with pytest.raises(ValueError, match="ticks\\(\\): scale must be \"linear\" or \"log\", got 'cubic'"):
        vela.plot.ticks(1, 2, scale="cubic")


def test_a_right_axis_follows_its_own_series(app, scene):
    view, plot = show(app, scene)
    left_area = plot.plotArea
    vela.plot.line(plot, np.linspace(0, 10, 50), color=BLUE, width=1)
    right = vela.plot.line(plot, np.linspace(1010, 1000, 50), color=GREEN, width=1, axis="right")
    spin(app)
    # The room of the right axis' labels comes off the area; each axis spans its own data.
    assert plot.plotArea[2] < left_area[2]
    assert plot.yAxis.min < 0 < 10 < plot.yAxis.max < 100
    assert 900 < plot.y2Axis.min < 1000 < 1010 < plot.y2Axis.max
    # Each ramp runs across the whole area, from corner to corner.
    height = plot.plotArea[3]
    for ink, rising in ((BLUE_INK, True), (GREEN_INK, False)):
        rows, columns = np.nonzero(shows(view, plot, ink))
        first, last = rows[columns.argmin()], rows[columns.argmax()]
        bottom_left_to_top_right = first > 0.8 * height and last < 0.2 * height
        top_left_to_bottom_right = first < 0.2 * height and last > 0.8 * height
        assert bottom_left_to_top_right if rising else top_left_to_bottom_right
    right.axis = "left"
    spin(app)
    assert plot.yAxis.max > 1000 and plot.plotArea[2] == left_area[2]


def test_a_log_axis_draws_a_power_law_straight_and_leaves_gaps_at_zero_and_below(app, scene):
    view, plot = show(app, scene)
    plot.xAxis.scale = plot.yAxis.scale = 1  # PlotAxis.Log
    x = np.logspace(0, 4, 100000)
    y = x ** 2
    y[(x > 100) & (x < 1000)] = -1
    vela.plot.line(plot, y, x, color=BLUE, width=1)
    vela.plot.ticks  # the axes follow the positive data
    spin(app)
    assert plot.xMin == 1 and plot.xMax == pytest.approx(1e4)
    assert plot.yMin < 1 and 1e8 < plot.yMax < 1e9
    left, top, width, height = plot.plotArea
    ink = shows(view, plot, BLUE_INK)
    lx, hx = np.log10(plot.xMin), np.log10(plot.xMax)
    ly, hy = np.log10(plot.yMin), np.log10(plot.yMax)
    for column in range(0, int(width), 7):
        value = 10 ** (lx + (column + 0.5) / width * (hx - lx))
        rows = np.nonzero(ink[:, column])[0]
        if 110 < value < 900:
            assert rows.size == 0, column
        elif value < 90 or value > 1100:
            expected = height - (np.log10(value ** 2) - ly) / (hy - ly) * height
            assert rows.size and abs(rows.mean() - expected) <= 2, (column, rows, expected)


def label_room(view, plot):
    """How many columns left of the plot area the y labels ink."""
    left, top, width, height = (int(v) for v in plot.plotArea)
    band = view.grab_window()[top:top + height, :left - 5, :3]
    columns = np.nonzero(np.any(band < 200, axis=(0, 2)))[0]
    return left - 5 - columns.min() if columns.size else 0


def test_label_formats_reach_the_ticks(app, scene):
    view, plot = show(app, scene)
    plot.yMin, plot.yMax = 0, 1
    spin(app)
    shortest = label_room(view, plot)  # 0, 0.2 … 1
    plot.yAxis.format = ".3f"  # 0.000 … 1.000
    spin(app)
    assert plot.yAxis.format == ".3f" and label_room(view, plot) > shortest
    plot.yAxis.format = "%d"  # not a format it knows: kept as it was
    assert plot.yAxis.format == ".3f"


def test_the_wheel_over_an_axis_zooms_that_axis_alone_and_a_double_click_follows_the_data_again(app, scene):
    _, plot = show(app, scene)
    vela.plot.line(plot, np.linspace(0, 10, 50))
    spin(app)
    before = (plot.xMin, plot.xMax, plot.yMin, plot.yMax)
    left, top, width, height = plot.plotArea
    vela_test.wheel(plot, left - 20, top + height / 2, 120)  # over the left labels
    assert (plot.xMin, plot.xMax) == before[:2] and plot.yMax - plot.yMin < before[3] - before[2]
    assert plot.xAutoRange and not plot.yAutoRange
    vela_test.wheel(plot, left + width / 2, top + height + 10, 120)  # over the bottom labels
    assert plot.xMax - plot.xMin < before[1] - before[0] and not plot.xAutoRange
    # A double click as the platform sends it.
    for action in ("press", "release", "press", "doubleclick", "release"):
        vela_test.mouse(plot, action, left + width / 2, top + height / 2)
    assert plot.autoRange and (plot.xMin, plot.xMax, plot.yMin, plot.yMax) == before


LINKED = """
import QtQuick 2.15
import vela.plot 1.0
Column {
    width: 480; height: 600
    PlotView { objectName: "upper"; width: 480; height: 300 }
    PlotView { objectName: "lower"; width: 480; height: 300; xLink: parent.children[0] }
}
"""


def test_linked_plots_share_their_x_range_both_ways(app, scene):
    _, root = scene(LINKED, show=True)
    top, bottom = root.upper, root.lower
    vela.plot.line(top, np.linspace(0, 1, 100), np.linspace(0, 50, 100))
    vela.plot.line(bottom, np.linspace(0, 1000, 100), np.linspace(0, 50, 100))
    spin(app)
    assert bottom.xLink is top and (bottom.xMin, bottom.xMax) == (top.xMin, top.xMax) == (0, 50)
    top.pan(100, 0)
    assert (bottom.xMin, bottom.xMax) == (top.xMin, top.xMax) and top.xMin < 0
    top_y = (top.yMin, top.yMax)
    bottom.zoom(2, (240, 150))
    assert (bottom.xMin, bottom.xMax) == (top.xMin, top.xMax) and top.xMax - top.xMin == pytest.approx(25)
    # Their y axes stay their own.
    assert (top.yMin, top.yMax) == top_y and bottom.yMax > 500
    bottom.xLink = None
    top.pan(50, 0)
    assert bottom.xMin != top.xMin


def test_a_time_axis_takes_datetime64_to_the_microsecond_and_ticks_the_calendar(app, scene):
    view, plot = show(app, scene)
    plot.xAxis.scale = 2  # PlotAxis.Time
    plot.xAxis.timeZone = "Europe/Berlin"
    times = np.array(["2026-03-28T12:00:00.000001", "NaT", "2026-03-30T12:00:00"], dtype="datetime64[us]")
    series = vela.plot.line(plot, [1.0, 2.0, 3.0], times)
    spin(app)
    start = (times[0] - np.datetime64("1970-01-01T00:00:00", "us")) / np.timedelta64(1, "s")
    assert plot.xMin == start and plot.xMin % 1 == pytest.approx(1e-6, abs=2e-7)
    assert plot.xAxis.timeZone == "Europe/Berlin"
    plot.xAxis.timeZone = "Mars/Olympus_Mons"  # not a zone Qt knows: kept as it was
    assert plot.xAxis.timeZone == "Europe/Berlin"
    # The ticks are Berlin's midnights, which the clock change of March 29 moves by an hour.
    ticks = vela.plot.time_ticks(plot.xMin, plot.xMax, 3, tz="Europe/Berlin")
    assert [label for _, label in ticks] == ["Mar 29 2026", "Mar 30"]
    assert ticks[1][0] - ticks[0][0] == 23 * 3600
    assert len(series) == 3
