"""Pixels of PlotView, run by test_plot_rendering.py once per scene-graph render loop: every pixel
column's extremes, computed from all samples, are inked."""
import numpy as np
import pytest

import vela.plot
from support.plots import RED, flipped, inked, missing, set_range, show, spin


def spike(n=10_000_000):
    y = np.zeros(n)
    y[n // 2 + 123] = 1.0
    return y, None


def step(n=100_000):
    x = np.linspace(0.0, 10.0, n)
    return np.where(x < 5.0, -0.5, 0.5), x


def noise(n=1_000_000):
    return np.random.default_rng(1).standard_normal(n).cumsum(), None


def few(n=37):
    return np.sin(np.arange(n) / 3.0).astype(np.float32), np.arange(n, dtype=np.float32) * 7.0


def ranges(y, x, flip):
    """The data's ranges, with a margin, high to low on the flipped axes."""
    xs = np.arange(len(y)) if x is None else x
    return flipped((float(xs.min()), float(xs.max())), (float(np.nanmin(y)) - 0.1, float(np.nanmax(y)) + 0.1), flip)


@pytest.mark.parametrize("data", [spike, step, noise, few])
@pytest.mark.parametrize("flip", ["", "x", "y", "xy"])
def test_each_columns_extremes_are_inked(app, scene, data, flip):
    view, plot = show(app, scene)
    y, x = data()
    vela.plot.line(plot, y, x, color=RED)
    set_range(plot, *ranges(y, x, flip))
    spin(app)
    mask = inked(view, plot)
    assert mask.any() and missing(mask, plot, y, x) == []


@pytest.mark.parametrize("n", [100, 100_000])
def test_nan_breaks_the_line(app, scene, n):
    view, plot = show(app, scene)
    y = np.linspace(-1.0, 1.0, n)
    y[int(n * 0.4):int(n * 0.6)] = np.nan
    vela.plot.line(plot, y, color=RED, width=2)
    set_range(plot, 0, n - 1, -1.2, 1.2)
    spin(app)
    mask = inked(view, plot)
    columns = mask.any(axis=0)
    assert columns[5:155].all() and columns[245:395].all()
    assert not columns[165:235].any()
    assert missing(mask, plot, y) == []


def test_a_series_outside_the_view_draws_nothing(app, scene):
    view, plot = show(app, scene)
    vela.plot.line(plot, np.ones(1_000_000), np.linspace(100.0, 200.0, 1_000_000), color=RED)
    vela.plot.scatter(plot, np.ones(10), np.arange(10.0), color=RED)
    set_range(plot, 0, 10, 2, 3)
    spin(app)
    assert not inked(view, plot).any()


def test_scatter_points_are_inked(app, scene):
    view, plot = show(app, scene)
    rng = np.random.default_rng(2)
    x, y = rng.uniform(0, 1, 200_000), rng.uniform(0, 1, 200_000)
    vela.plot.scatter(plot, y, x, color=RED, width=1)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    mask = inked(view, plot)
    rows, columns = ((1 - y) * 300).astype(int), (x * 400).astype(int)
    assert mask[rows, columns].all()


def ink_centre(view, plot):
    rows, columns = np.nonzero(inked(view, plot))
    return rows.mean(), columns.mean()


@pytest.mark.parametrize("move, expected", [
    (lambda plot: plot.pan(30, -20), lambda row, column: (row - 20, column + 30)),
    # Doubling about the area's centre (200, 150) doubles the distance to it.
    (lambda plot: plot.zoom(2.0, (64 + 200, 10 + 150)), lambda row, column: (150 + 2 * (row - 150), 200 + 2 * (column - 200))),
])
def test_pan_and_zoom_move_the_picture(app, scene, move, expected):
    view, plot = show(app, scene)
    vela.plot.scatter(plot, np.array([2.5]), np.array([1.5]), color=RED, width=5)
    set_range(plot, 0, 4, 0, 4)
    spin(app)
    before = ink_centre(view, plot)
    move(plot)
    spin(app)
    assert np.allclose(ink_centre(view, plot), expected(*before), atol=1.0)
    assert not plot.autoRange


def test_auto_range_follows_the_data(app, scene):
    view, plot = show(app, scene)
    series = vela.plot.line(plot, np.array([2.0, 4.0, 3.0]), color=RED)
    spin(app)
    assert plot.autoRange and (plot.xMin, plot.xMax) == (0, 2) and plot.yMin < 2 < 4 < plot.yMax
    series.set_data(np.array([10.0, 20.0]), np.array([-5.0, 5.0]))
    spin(app)
    assert (plot.xMin, plot.xMax) == (-5, 5) and plot.yMin < 10 < 20 < plot.yMax
    assert not missing(inked(view, plot), plot, np.array([10.0, 20.0]), np.array([-5.0, 5.0]))


@pytest.mark.parametrize("width", [1, 3])
def test_a_line_whose_x_is_not_sorted_is_drawn_through_every_sample(app, scene, width):
    view, plot = show(app, scene)
    t = np.linspace(0.0, 20 * np.pi, 200_000)
    y, x = np.sin(3 * t) + 0.01 * np.cos(400 * t), np.sin(4 * t + 0.5)
    y[50_000:50_100] = np.nan
    vela.plot.line(plot, y, x, color=RED, width=width)
    set_range(plot, -1.1, 1.1, -1.1, 1.1)
    spin(app)
    mask = inked(view, plot)
    assert mask.any() and missing(mask, plot, y, x) == []
    # The line follows the samples' order, not x's: the middle of the Lissajous figure is empty.
    assert not mask[140:160, 190:210].any()
