"""What a PlotView shows around its data: a title and axis titles, a legend that hides and shows
series, and its themes' colours."""
import numpy as np
import pytest

import vela.plot
import vela_test
from support.plots import show, spin

BLUE, BLUE_INK = (0.0, 0.0, 1.0), [255, 0, 0, 255]


def grabbed(view):
    return view.grab_window()[..., :3].astype(int)


@pytest.mark.parametrize("theme, background", [("light", (255, 255, 255)), ("dark", (30, 30, 34))])
def test_a_theme_colours_the_background(app, scene, theme, background):
    view, plot = show(app, scene)
    plot.theme = theme
    spin(app)
    # grab_window answers blue, green, red.
    assert tuple(grabbed(view)[2, 2][::-1]) == background
    plot.theme = "sepia"  # not a theme: kept as it was
    assert plot.theme == theme


def test_a_colour_set_alone_overrides_the_theme(app, scene):
    view, plot = show(app, scene)
    plot.theme = "dark"
    plot.backgroundColor = "#336699"
    spin(app)
    assert tuple(grabbed(view)[2, 2][::-1]) == (0x33, 0x66, 0x99) and plot.theme == "dark"


def test_titles_take_room_from_the_area_and_show(app, scene):
    view, plot = show(app, scene)
    bare = plot.plotArea
    plot.title = "Signal"
    plot.xAxis.title = "time (s)"
    plot.yAxis.title = "volts"
    spin(app)
    left, top, width, height = plot.plotArea
    assert left > bare[0] and top > bare[1] and height < bare[3]
    pixels = grabbed(view)
    # Ink above the area (the title), left of the labels (the y title) and below them (x title).
    assert (pixels[:int(top) - 2, int(left):int(left + width)] < 128).any()
    assert (pixels[int(top):int(top + height), :12] < 128).any()
    assert (pixels[int(top + height) + 22:, int(left):int(left + width)] < 128).any()


def test_the_legend_shows_named_series_and_a_click_hides_and_shows_one(app, scene):
    view, plot = show(app, scene)
    series = vela.plot.line(plot, np.linspace(0, 1, 100), color=BLUE, width=2, name="ramp")
    vela.plot.line(plot, np.linspace(1, 0, 100), width=2)  # unnamed: not in the legend
    plot.legendAlignment = 0x20 | 0x1  # Qt.AlignTop | Qt.AlignLeft, where the blue ramp does not run
    spin(app)
    left, top, width, height = (int(v) for v in plot.plotArea)
    corner = (slice(top, top + 40), slice(left, left + 120))
    def blue(region):
        return np.all(view.grab_window()[region] == BLUE_INK, axis=-1)
    assert blue(corner).any()
    # The entry's row: its swatch is the blue in the box's top rows, left of the name.
    rows, columns = np.nonzero(blue(corner))
    swatch = (left + int(columns.min()) + 5, top + int(rows.min()))
    vela_test.mouse(plot, "press", *swatch)
    vela_test.mouse(plot, "release", *swatch)
    spin(app)
    assert series.visible is False and not blue((slice(top, top + height), slice(left, left + width))).any()
    vela_test.mouse(plot, "press", *swatch)
    vela_test.mouse(plot, "release", *swatch)
    spin(app)
    assert series.visible is True
    plot.legend = False
    series.visible = True
    spin(app)
    assert not blue(corner).any()


def test_series_without_a_colour_take_the_colours_in_turn(app, scene):
    _, plot = show(app, scene)
    colors = [tuple(vela.plot.line(plot, np.zeros(3)).color) for _ in range(3)]
    assert len(set(colors)) == 3
