"""Pixels of images in a PlotView, run by test_images.py once per scene-graph render loop: each pixel
of the plot area shows the colour of the sample under its centre, computed with numpy."""
import numpy as np
import pytest

import vela.plot
from support.images import SCENE, bgra, colour_indices, expected, shown
from support.plots import FLIPS, area, flipped, set_range, spin


def show(app, scene):
    view, root = scene(SCENE, show=True)
    spin(app)
    return view, root.plot, root.bar


def cells(rows=30, columns=40, seed=0):
    """rows × columns float32 values from 0 to 1, each at the middle of one of the 256 colour bins."""
    index = np.random.default_rng(seed).integers(0, 256, (rows, columns))
    index[0, 0], index[-1, -1] = 0, 255
    return ((index + 0.5) / 256).astype(np.float32)


def assert_shows(view, plot, picture):
    pixels = shown(view, plot)
    wrong = np.any(pixels != picture, axis=2)
    assert not wrong.any(), f"{wrong.sum()} pixels differ, the first at (row, column) {np.argwhere(wrong)[0].tolist()}"


@pytest.mark.parametrize("colormap", vela.plot.colormaps())
def test_each_cell_shows_its_colour(app, scene, colormap):
    view, plot, _ = show(app, scene)
    data = cells()
    vela.plot.image(plot, data, colormap=colormap, levels=(0, 1))
    spin(app)
    # The automatic ranges are the image's rectangle, (0, 0, columns, rows): 10 pixels a cell.
    assert (plot.xMin, plot.xMax, plot.yMin, plot.yMax) == (0, 40, 0, 30)
    assert_shows(view, plot, expected(plot, data, (0, 0, 40, 30), colormap, (0, 1)))


def test_row_0_is_at_y0_and_column_0_at_x0(app, scene):
    view, plot, _ = show(app, scene)
    vela.plot.image(plot, np.arange(12).reshape(3, 4), colormap="gray")
    spin(app)
    pixels = shown(view, plot)
    # 0 (black) at the bottom left, 11 (white) at the top right; 3 at the bottom right.
    assert pixels[-1, 0].tolist() == [0, 0, 0, 255] and pixels[0, -1].tolist() == [255, 255, 255, 255]
    assert pixels[-1, -1].tolist() == bgra("gray")[colour_indices(3, (0, 11))].tolist()


@pytest.mark.parametrize("flip", FLIPS.values(), ids=FLIPS.keys())
# The shifted rectangle's cell edges lie off the pixels' centres, where either neighbour would do.
@pytest.mark.parametrize("rect", [(0, 0, 40, 30), (40, 0, 0, 30), (-3.2718, 31.5391, 37.2093, 1.7713)],
                         ids=["upright", "mirrored", "shifted"])
def test_ranges_and_rectangles_place_the_cells(app, scene, flip, rect):
    view, plot, _ = show(app, scene)
    set_range(plot, *flipped((-5, 35), (0, 33), flip))
    spin(app)
    background = shown(view, plot)
    data = cells()
    vela.plot.image(plot, data, rect)
    spin(app)
    assert_shows(view, plot, expected(plot, data, rect, background=background))


def test_nan_shows_what_lies_below(app, scene):
    view, plot, _ = show(app, scene)
    set_range(plot, 0, 40, 0, 30)
    spin(app)
    background = shown(view, plot)
    data = cells()
    data[5:20, 10:25] = np.nan
    data[0, 39] = np.nan
    vela.plot.image(plot, data)
    spin(app)
    picture = expected(plot, data, (0, 0, 40, 30), background=background)
    assert_shows(view, plot, picture)
    assert (picture[150:250, 100:250] == background[150:250, 100:250]).all()


@pytest.mark.parametrize("levels", [(0.25, 0.75), (0.75, 0.25), (-3.0, 8.0)])
def test_levels_clamp_and_reverse(app, scene, levels):
    view, plot, _ = show(app, scene)
    data = cells()
    image = vela.plot.image(plot, data)
    image.levels = levels
    spin(app)
    picture = expected(plot, data, (0, 0, 40, 30), levels=levels)
    assert_shows(view, plot, picture)
    if levels[0] < levels[1] < 1:
        # Below the low level the lowest colour, above the high one the highest.
        colours = bgra("viridis")
        assert (shown(view, plot)[data.repeat(10, 0).repeat(10, 1)[::-1] < levels[0]] == colours[0]).all()
        assert (shown(view, plot)[data.repeat(10, 0).repeat(10, 1)[::-1] > levels[1]] == colours[255]).all()


def test_zoomed_in_cells_are_crisp(app, scene):
    view, plot, _ = show(app, scene)
    data = cells()
    vela.plot.image(plot, data)
    # 4 × 3 cells over 400 × 300 pixels: 100 pixels a cell, the edges on whole pixels.
    set_range(plot, 10.25, 14.25, 20.5, 23.5)
    spin(app)
    pixels = shown(view, plot)
    assert_shows(view, plot, expected(plot, data, (0, 0, 40, 30)))
    # One colour from edge to edge of a cell: (10.25..11) × (23..23.5) is 75 × 50 pixels.
    assert (pixels[:50, :75] == pixels[0, 0]).all() and (pixels[:50, 75] != pixels[0, 0]).any()


def block_means(data, rows, columns):
    """The means of the numbers (not NaN) of each block of rows × columns, NaN for a block of none."""
    blocks = data.astype(np.float64).reshape(data.shape[0] // rows, rows, data.shape[1] // columns, columns)
    numbers = ~np.isnan(blocks)
    with np.errstate(invalid="ignore"):
        return np.where(numbers, blocks, 0).sum(axis=(1, 3)) / numbers.sum(axis=(1, 3))


# Samples per pixel down and across: each axis is reduced apart.
@pytest.mark.parametrize("rows, columns", [(4, 4), (8, 1), (2, 4)])
def test_a_pixel_over_many_samples_shows_their_mean(app, scene, rows, columns):
    # Each block's samples lie far from their mean, whose colour the pixel shows.
    view, plot, _ = show(app, scene)
    means = cells(300, 400)
    spread = np.where(np.indices((rows, columns)).sum(axis=0) % 2, -0.125, 0.125)
    data = (means.repeat(rows, 0).repeat(columns, 1) + np.tile(spread, (300, 400))).astype(np.float32)
    # Half a block (its mean stays) and a whole one (nothing).
    data[40 * rows:40 * rows + max(1, rows // 2), 40 * columns:40 * columns + max(1, columns // 2)] = np.nan
    data[80 * rows:81 * rows, 80 * columns:81 * columns] = np.nan
    vela.plot.image(plot, data, levels=(0, 1))
    set_range(plot, 0, 400 * columns, 0, 300 * rows)
    spin(app)
    averaged = block_means(data, rows, columns)
    numbers = ~np.isnan(averaged)
    assert np.allclose(averaged[numbers], means[numbers], atol=1e-6) and numbers.sum() == numbers.size - 1
    pixels = shown(view, plot)[::-1]
    colours = bgra("viridis")
    assert (pixels[numbers] == colours[colour_indices(averaged, (0, 1))][numbers]).all()
    assert not (pixels[~numbers][:, None] == colours[None, :]).all(axis=2).any()


@pytest.mark.parametrize("change", ["pan", "rect", "data", "colormap"])
def test_a_change_shows_in_the_next_frame(app, scene, change):
    view, plot, _ = show(app, scene)
    data, other = cells(), cells(seed=1)
    image = vela.plot.image(plot, data)
    spin(app)
    rect, colormap = (0, 0, 40, 30), "viridis"
    if change == "pan":
        plot.pan(-37, 23)
    elif change == "rect":
        image.rect = rect = (1.5, -2.0, 41.5, 28.0)
    elif change == "data":
        image.set_data(other)
        data = other
    else:
        image.colormap = colormap = "magma"
    spin(app, 20)
    # Where the image is not, whatever the plot shows there.
    assert_shows(view, plot, expected(plot, data, rect, colormap, background=shown(view, plot)))


def test_panning_far_shows_every_part(app, scene):
    # The picture is kept while panning near it; it must follow wherever the view goes.
    view, plot, _ = show(app, scene)
    data = cells(600, 800)
    vela.plot.image(plot, data, levels=(0, 1))
    set_range(plot, 0, 40, 0, 30)
    spin(app)
    for step in range(12):
        plot.pan(-130, 97)
        spin(app, 20)
        assert_shows(view, plot, expected(plot, data, (0, 0, 800, 600), levels=(0, 1)))


def test_the_data_is_copied_and_removing_clears(app, scene):
    view, plot, _ = show(app, scene)
    set_range(plot, 0, 4, 0, 3)
    spin(app)
    background = shown(view, plot)
    data = np.arange(12, dtype=np.int64).reshape(3, 4)
    image = vela.plot.image(plot, data, levels=(0, 11))
    data[:] = 0
    spin(app)
    assert_shows(view, plot, expected(plot, np.arange(12).reshape(3, 4), (0, 0, 4, 3), levels=(0, 11)))
    image.remove()
    spin(app)
    assert (shown(view, plot) == background).all()


def test_a_masked_array_is_transparent_where_masked(app, scene):
    view, plot, _ = show(app, scene)
    set_range(plot, 0, 4, 0, 3)
    spin(app)
    background = shown(view, plot)
    data = np.ma.masked_array(np.arange(12.0).reshape(3, 4), mask=np.arange(12).reshape(3, 4) % 5 == 0)
    vela.plot.image(plot, data, levels=(0, 11))
    spin(app)
    assert_shows(view, plot, expected(plot, data.filled(np.nan), (0, 0, 4, 3), levels=(0, 11), background=background))


def bar_column(view, bar):
    """The pixels down the middle of the colour bar."""
    x, y, _, height = (int(v) for v in (bar.x, bar.y, bar.width, bar.height))
    return view.grab_window()[y:y + height, x + 8]


def test_the_colour_bar_shows_the_map_low_to_high_and_follows_it(app, scene):
    view, plot, bar = show(app, scene)
    image = vela.plot.image(plot, cells())
    vela.plot.colorbar(bar, image)
    spin(app)
    for colormap in ("viridis", "coolwarm"):
        image.colormap = colormap
        spin(app)
        column = bar_column(view, bar)
        colours = bgra(colormap)
        # 300 pixels for 256 colours, from the lowest at the bottom to the highest at the top.
        assert column[-1].tolist() == colours[0].tolist() and column[0].tolist() == colours[255].tolist()
        assert all(pixel.tolist() in colours.tolist() for pixel in column)
        assert len({tuple(pixel) for pixel in column}) > 200
    # The labels of the ticks at the right: dark text, wider than the bar alone.
    x, y, width, height = (int(v) for v in (bar.x, bar.y, bar.width, bar.height))
    labels = view.grab_window()[y - 5:y + height + 5, x + 24:x + width]
    assert width > 40 and (labels[..., :3] < 128).all(axis=-1).any()
    vela.plot.colorbar(bar, None)
    spin(app)
    assert (bar_column(view, bar)[..., :3] == 255).all()
