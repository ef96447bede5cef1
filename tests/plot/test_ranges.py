"""The ranges of a PlotView stay finite and resolvable whatever the gestures and the data, and each
axis follows the data until it is set, panned or zoomed."""
import numpy as np
import pytest

import vela
import vela.plot
from support.plots import RED, SCENE, inked, set_range, show, spin
from support.process import output_lines, report, with_address_space_limit

GESTURES = SCENE.replace('PlotView { objectName: "plot"; anchors.fill: parent }', """PlotView {
        objectName: "plot"; anchors.fill: parent
        function unresolvable() {
            pan(NaN, 0); pan(0, Infinity); zoom(2, Qt.point(NaN, 5)); zoom(NaN, Qt.point(5, 5));
            zoom(-1, Qt.point(5, 5)); zoom(0, Qt.point(5, 5)); xMin = NaN; yMax = -Infinity
        }
    }""")


def ranges(plot):
    return plot.xMin, plot.xMax, plot.yMin, plot.yMax


def test_gestures_that_are_not_finite_are_ignored_from_qml(app, scene):
    _, root = scene(GESTURES)
    plot = root.plot
    set_range(plot, 0, 10, 0, 10)
    plot.unresolvable()
    assert ranges(plot) == (0, 10, 0, 10)


CENTRE = (64 + 200, 10 + 150)  # of the plot area


@pytest.mark.parametrize("factor, times", [(1e-300, 2), (1e300, 2), (1.25, 400), (0.8, 4000)])
def test_extreme_zooms_stop_with_finite_ordered_ranges_and_the_line_still_drawn(factor, times):
    # 400 notches of the wheel once reached ranges whose ticks never ended, memory growing.
    code = with_address_space_limit(f"""
        import numpy as np
        import vela, vela.plot
        from support.process import REPORT
        from support.plots import RED, SCENE, inked, set_range, spin
        from support.scenes import load
        app = vela.QGuiApplication([])
        view, root = load(SCENE, show=True)
        plot = root.plot
        vela.plot.line(plot, np.array([0.0, 1.0]), np.array([1e17, 1e17 + 1000.0]), color=RED, width=3)
        set_range(plot, 1e17, 1e17 + 1000.0, 0, 1)
        spin(app)
        for _ in range({times}):
            plot.zoom({factor!r}, {CENTRE})
        spin(app)
        print(REPORT + repr([plot.xMin, plot.xMax, plot.yMin, plot.yMax, int(inked(view, plot).sum())]))
    """)
    x_min, x_max, y_min, y_max, ink = report(output_lines(code, timeout=60))
    assert all(np.isfinite([x_min, x_max, y_min, y_max])) and x_min < x_max and y_min < y_max
    assert ink > 0
    if factor > 1:
        # Stopped where neighbouring pixels still differ: 400 pixels of at least a double's step.
        assert x_max - x_min >= 400 * np.spacing(1e17) and x_min <= 1e17 + 500 <= x_max


def test_data_spanning_the_doubles_gets_finite_ranges_and_is_drawn(app, scene):
    view, plot = show(app, scene)
    vela.plot.line(plot, np.array([-1e308, 1e308, -1.7e308]), np.array([-1.79e308, 0.0, 1.79e308]), color=RED, width=2)
    spin(app)
    assert all(np.isfinite(ranges(plot))) and plot.xMin < plot.xMax and plot.yMin < plot.yMax
    assert plot.xMin <= -1.79e308 and plot.xMax >= 1.79e308 and plot.yMax >= 1e308
    assert inked(view, plot).any(axis=0).mean() > 0.9


def test_each_axis_follows_the_data_until_it_is_set(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, np.array([1.0, 2.0, 3.0]))
    changes = []
    plot.autoRangeChanged.connect(lambda: changes.append((plot.xAutoRange, plot.yAutoRange, plot.autoRange)))
    plot.xMin, plot.xMax = 0, 100
    assert changes == [(False, True, False)]
    series.set_data(np.array([10.0, 50.0, 20.0]))
    spin(app)
    assert (plot.xMin, plot.xMax) == (0, 100) and plot.yMin < 10 and 50 < plot.yMax < 60
    plot.pan(0, 30)
    assert changes[-1] == (False, False, False)
    plot.autoRange = True
    spin(app)
    assert changes[-1] == (True, True, True) and (plot.xMin, plot.xMax) == (0, 2)


def test_a_horizontal_pan_leaves_y_following_the_data(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, np.array([1.0, 2.0]))
    spin(app)
    x_range = plot.xMax - plot.xMin
    plot.pan(40, 0)
    series.set_data(np.array([5.0, 9.0]))
    spin(app)
    assert not plot.xAutoRange and plot.yAutoRange and plot.yMin < 5 < 9 < plot.yMax
    assert plot.xMax - plot.xMin == pytest.approx(x_range) and plot.xMin == pytest.approx(-0.1 * x_range)
