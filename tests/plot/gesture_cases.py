"""Pixels of PlotView after gestures and changes of its series, run by test_plot_rendering.py once per
scene-graph render loop: the picture follows the pointer, lines reach the window's edges, spikes
peak in their own pixel column, and a series shows its width and colour, inside the plot area only."""
import numpy as np
import pytest

import vela.plot
from support.plots import FLIPS, INK, RED, area, drag, flipped, ink_bounds, inked, reference, set_range, show, shown_at, spin, wheel

EACH_FLIP = pytest.mark.parametrize("flip", FLIPS.values(), ids=FLIPS.keys())
WHITE = [255, 255, 255, 255]


def ink_centre(view, plot):
    """The centre of the series' ink, in the item's coordinates."""
    left, top, _, _ = area(plot)
    rows, columns = np.nonzero(inked(view, plot))
    assert len(rows), "nothing is inked"
    return np.array([left + columns.mean() + 0.5, top + rows.mean() + 0.5])


def marker(app, scene, flip, at):
    """A shown plot of the flipped ranges with a red marker at the point `at` of the item."""
    view, plot = show(app, scene)
    set_range(plot, *flipped((0.0, 4.0), (-1.0, 2.0), flip))
    x, y = shown_at(plot, *at)
    vela.plot.scatter(plot, np.array([y]), np.array([x]), color=RED, width=7)
    spin(app)
    assert np.allclose(ink_centre(view, plot), at, atol=1.0)
    return view, plot


@EACH_FLIP
@pytest.mark.parametrize("path", [
    [(150.5, 120.5), (220.5, 60.5)],
    [(300.5, 250.5), (320.5, 240.5), (120.5, 200.5), (400.5, 30.5)],
], ids=["one move", "several moves"])
def test_a_drag_carries_the_picture_with_the_pointer(app, scene, flip, path):
    view, plot = marker(app, scene, flip, path[0])
    drag(plot, *path)
    spin(app)
    assert np.allclose(ink_centre(view, plot), path[-1], atol=1.0)


@EACH_FLIP
@pytest.mark.parametrize("pointer, at", [((264, 160), (150.5, 80.5)), ((90, 290), (150.5, 220.5)), ((440, 30), (250.5, 150.5))])
def test_the_wheel_spreads_the_picture_from_the_pointer(app, scene, flip, pointer, at):
    # The marker's offset from the pointer grows by one factor per notch, in its own direction.
    view, plot = marker(app, scene, flip, at)
    offsets = []
    for _ in range(3):
        offsets.append(ink_centre(view, plot) - pointer)
        wheel(plot, *pointer, 1)
        spin(app)
    growth = np.linalg.norm(offsets[1]) / np.linalg.norm(offsets[0])
    assert growth > 1.1
    assert np.allclose(offsets[1], offsets[0] * growth, atol=1.5)
    assert np.allclose(offsets[2], offsets[1] * growth, atol=2.5)


def expected_rows(plot, y, x):
    """The row of the area where the line through the samples crosses each column's middle."""
    left, top, width, height = area(plot)
    middles = plot.xMin + (np.arange(width) + 0.5) / width * (plot.xMax - plot.xMin)
    heights = np.interp(middles, x, y)
    return ((plot.yMax - heights) / (plot.yMax - plot.yMin) * height).astype(int)


@pytest.mark.parametrize("flip", ["", "x"], ids=["upright", "x flipped"])
@pytest.mark.parametrize("x, x_range", [
    (np.arange(0.0, 101.0, 10.0), (15.0, 85.0)),
    # Many samples in the window, drawn by pixel column, and a far one on either side of it.
    (np.concatenate([[-1000.0], np.linspace(0.0, 10.0, 5000), [1000.0]]), (-5.0, 15.0)),
], ids=["few samples", "many samples"])
def test_a_line_across_the_window_reaches_both_edges(app, scene, flip, x, x_range):
    view, plot = show(app, scene)
    y = np.sin(x / 7.0)
    vela.plot.line(plot, y, x, color=RED)
    set_range(plot, *flipped(x_range, (-1.2, 1.2), flip))
    spin(app)
    mask = inked(view, plot)
    rows = expected_rows(plot, y, x)
    near = mask | np.roll(mask, 1, axis=0) | np.roll(mask, -1, axis=0)
    assert [c for c in range(mask.shape[1]) if not near[rows[c], c]] == []


def spikes(n, first, last, columns):
    """n samples of 0 with spikes of +1 and -1 next to the pixel columns' edges of the samples
    [first, last], at each offset from an edge in turn, and near the end of the samples."""
    y = np.zeros(n)
    edges = first + (last - first) * np.arange(5, columns, 12) / columns
    for i, edge in enumerate(np.ceil(edges).astype(int)):
        y[edge + i % 9 - 4] = 1.0 if i % 2 else -1.0
    y[[n - 9, n - 2]] = [-1.0, 1.0]
    return y


def indices(chosen):
    return np.nonzero(chosen)[0].tolist()


@pytest.mark.parametrize("n", [100_003, 2**17 + 5])
@pytest.mark.parametrize("window", [(0.0, 1.0), (0.3, 0.7), (1.0, 0.0), (0.95, 0.2)],
                         ids=["all", "inner", "all flipped", "inner flipped"])
def test_a_spike_peaks_in_its_own_pixel_column(app, scene, n, window):
    view, plot = show(app, scene)
    left, right = ((n - 1) * w + 0.5 * (0 < w < 1) for w in window)
    _, _, width, height = area(plot)
    y = spikes(n, min(left, right), max(left, right), width)
    vela.plot.line(plot, y, color=RED)
    set_range(plot, left, right, -1.2, 1.2)
    spin(app)
    mask = inked(view, plot)
    top, bottom = reference(plot, y)
    # Lines between columns rise at most halfway into a neighbour: the outer quarters of the
    # area are inked in the columns holding a spike alone.
    band = height // 4
    assert indices(mask[:band].any(axis=0)) == indices((top >= 0) & (top < band))
    assert indices(mask[-band:].any(axis=0)) == indices(bottom >= height - band)
    # Nor does a column ink beyond its own samples and the lines to its neighbours.
    upper, lower = ink_bounds(plot, y)
    rows = np.arange(height)[:, None]
    outside = mask & ((rows < upper) | (rows > lower)) & (upper >= 0)
    assert indices(outside.any(axis=0)) == []


def thickness(view, plot):
    """The inked rows and columns of the area, as the extent of each."""
    rows, columns = np.nonzero(inked(view, plot))
    return rows.max() - rows.min() + 1, columns.max() - columns.min() + 1


@pytest.mark.parametrize("width, later", [(None, None), (1.0, None), (6.0, None), (2.0, 9.0)],
                         ids=["default", "thin", "thick", "set later"])
def test_a_line_is_as_thick_as_its_width(app, scene, width, later):
    view, plot = show(app, scene)
    options = {} if width is None else {"width": width}
    series = vela.plot.line(plot, np.array([0.5, 0.5]), np.array([0.2, 0.8]), color=RED, **options)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    if later is not None:
        series.width = later
        spin(app)
    rows, _ = thickness(view, plot)
    assert abs(rows - (later or width or 1.0)) <= 1


@pytest.mark.parametrize("width, later", [(None, None), (2.0, None), (11.0, None), (4.0, 15.0)],
                         ids=["default", "small", "large", "set later"])
def test_a_scatter_marker_is_as_wide_as_its_width(app, scene, width, later):
    view, plot = show(app, scene)
    options = {} if width is None else {"width": width}
    series = vela.plot.scatter(plot, np.array([0.5]), np.array([0.5]), color=RED, **options)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    if later is not None:
        series.width = later
        spin(app)
    expected = later or width or 3.0
    assert np.allclose(thickness(view, plot), expected, atol=1)


def test_a_line_of_one_sample_shows_a_square(app, scene):
    view, plot = show(app, scene)
    vela.plot.line(plot, np.array([0.5]), np.array([0.5]), color=RED, width=5)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    assert np.allclose(thickness(view, plot), 5, atol=1)


@pytest.mark.parametrize("kind", [vela.plot.line, vela.plot.scatter])
def test_a_colour_set_later_shows(app, scene, kind):
    view, plot = show(app, scene)
    series = kind(plot, np.array([0.2, 0.8]), np.array([0.2, 0.8]), color="#0000ff", width=5)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    assert not inked(view, plot).any()
    series.color = RED
    spin(app)
    assert inked(view, plot).any()


def test_a_removed_series_leaves_the_picture(app, scene):
    view, plot = show(app, scene)
    kept = vela.plot.line(plot, np.array([0.25, 0.25]), np.array([0.0, 1.0]), color=RED, width=3)
    removed = vela.plot.line(plot, np.array([0.75, 0.75]), np.array([0.0, 1.0]), color=RED, width=3)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    rows = np.nonzero(inked(view, plot).any(axis=1))[0]
    assert rows.min() < 100 and rows.max() > 200
    removed.remove()
    spin(app)
    rows = np.nonzero(inked(view, plot).any(axis=1))[0]
    assert len(kept) == 2 and 200 < rows.min() and rows.max() < 250


def outside_area(pixels, plot):
    """Whether each pixel of the window lies outside the plot area."""
    left, top, width, height = area(plot)
    outside = np.ones(pixels.shape[:2], bool)
    outside[top:top + height, left:left + width] = False
    return outside


def test_series_are_drawn_inside_the_plot_area_alone(app, scene):
    view, plot = show(app, scene)
    # A thick line cutting the area's corners, across each edge twice, and large markers at its corners.
    vela.plot.line(plot, np.array([0.5, 1.2, 0.5, -0.2, 0.5]), np.array([-0.2, 0.5, 1.2, 0.5, -0.2]), color=RED, width=15)
    vela.plot.scatter(plot, np.array([0.01, 0.01, 0.99, 0.99, 0.5]), np.array([0.01, 0.99, 0.01, 0.99, 0.99]), color=RED,
                      width=21)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    pixels = view.grab_window()
    red = np.all(pixels == INK, axis=2)
    assert not red[outside_area(pixels, plot)].any()
    mask = inked(view, plot)
    assert mask[0].any() and mask[-1].any() and mask[:, 0].any() and mask[:, -1].any()


def test_without_axes_the_series_fill_the_item_alone(app, scene):
    view, plot = show(app, scene)
    plot.axes = False
    vela.plot.line(plot, np.array([0.0, 1.0]), np.array([0.0, 1.0]), color=RED)
    set_range(plot, 0, 1, 0, 1)
    spin(app)
    pixels = view.grab_window()
    assert area(plot) == (0, 0, pixels.shape[1], pixels.shape[0])
    red = np.all(pixels == INK, axis=2)
    assert red.any(axis=0).all() and red.any(axis=1).all()
    # No frame, grid or label.
    assert (red | np.all(pixels == WHITE, axis=2)).all()


GRID = [225, 225, 225, 255]


def grid_lines(view, plot):
    """The columns and rows of the area that the grid crosses from edge to edge."""
    left, top, width, height = area(plot)
    grid = np.all(view.grab_window()[top:top + height, left:left + width] == GRID, axis=2)
    return np.nonzero(grid.mean(axis=0) > 0.9)[0].tolist(), np.nonzero(grid.mean(axis=1) > 0.9)[0].tolist()


def tick_lines(values, lo, hi, size, upwards):
    """The lines of the area (columns from its left, rows from its top) where the values lie on an
    axis of size pixels from lo to hi, which runs upwards for y."""
    at = [(v - lo) / (hi - lo) * size for v in values]
    lines = sorted(int(np.floor(size - a if upwards else a)) for a in at)
    return [line for line in lines if 0 <= line < size]


@EACH_FLIP
@pytest.mark.parametrize("x_range, y_range", [((0.0, 4.0), (-1.0, 2.0)), ((-0.013, 0.0171), (250.0, 1250.0))])
def test_the_grid_marks_round_values(app, scene, flip, x_range, y_range):
    view, plot = show(app, scene)
    set_range(plot, *flipped(x_range, y_range, flip))
    x_range, y_range = (plot.xMin, plot.xMax), (plot.yMin, plot.yMax)
    spin(app)
    _, _, width, height = area(plot)
    columns, rows = grid_lines(view, plot)
    # The grid lies at the ticks PlotView marks: round values, some number of them at most.
    x_marks = [tick_lines(vela.plot.ticks(*x_range, most), *x_range, width, False) for most in range(1, 20)]
    y_marks = [tick_lines(vela.plot.ticks(*y_range, most), *y_range, height, True) for most in range(1, 20)]
    assert len(columns) >= 3 and columns in x_marks
    assert len(rows) >= 3 and rows in y_marks
