"""Step lines, bands and bars: the pixels they fill against a reference computed from all of their
samples, sample by sample and a pixel column at a time (their arguments' errors are in the table
of test_series)."""
import numpy as np
import pytest

import vela.plot
from support.plots import RED, inked, set_range, show, spin


def rows_of(ink):
    """Per column of the area, the top and bottom inked rows (-1 where none)."""
    top = np.where(ink.any(axis=0), ink.argmax(axis=0), -1)
    bottom = np.where(ink.any(axis=0), ink.shape[0] - 1 - ink[::-1].argmax(axis=0), -1)
    return top, bottom


def row(plot, y):
    """The row of the area that y falls in, as the plot's range places it."""
    height = int(plot.plotArea[3])
    return (plot.yMax - y) / (plot.yMax - plot.yMin) * height


def column_values(plot):
    """The data x at the left edge of each column of the area, and one past the last."""
    width = int(plot.plotArea[2])
    return plot.xMin + np.arange(width + 1) / width * (plot.xMax - plot.xMin)


def test_a_step_line_holds_each_value_until_the_next_sample(app, scene):
    view, plot = show(app, scene)
    vela.plot.step(plot, [0.0, 1.0, 0.0, 1.0], [0.0, 1.0, 2.0, 3.0], color=RED, width=1)
    set_range(plot, 0, 3, -0.5, 1.5)
    spin(app)
    ink = inked(view, plot)
    width = ink.shape[1]
    at = lambda x, y: ink[int(round(row(plot, y))) - 1:int(round(row(plot, y))) + 2, int(x / 3 * width)].any()
    # Flat at 0 then 1 between the samples, not the diagonal a line would draw.
    assert at(0.5, 0) and at(1.5, 1) and at(2.5, 0)
    assert not at(0.5, 0.5) and not at(1.5, 0.5)


def test_bars_fill_from_zero_to_each_count_few_and_many_to_a_column(app, scene):
    view, plot = show(app, scene)
    rng = np.random.default_rng(3)
    for bins in (8, 1_000_000):
        counts = rng.uniform(1, 10, bins)
        edges = np.linspace(0, 100, bins + 1)
        bars = vela.plot.bars(plot, counts, edges, color=RED)
        set_range(plot, 0, 100, -1, 11)
        spin(app)
        top, bottom = rows_of(inked(view, plot))
        lefts = column_values(plot)
        for k in range(0, len(top), 5):
            # The highest bar that reaches into column k, from the bars all of the samples make.
            first = np.searchsorted(edges, lefts[k], side="right") - 1
            last = np.searchsorted(edges, lefts[k + 1], side="left")
            highest = counts[max(first, 0):max(last, first + 1)].max()
            assert abs(top[k] - row(plot, highest)) <= 1.5, (bins, k)
            assert abs(bottom[k] - row(plot, 0)) <= 1.5, (bins, k)
        bars.remove()


def test_a_band_fills_between_its_curves_few_and_many_to_a_column(app, scene):
    view, plot = show(app, scene)
    for samples in (20, 2_000_000):
        x = np.linspace(0, 10, samples)
        middle = np.sin(x) * 3
        band = vela.plot.band(plot, middle - 1, middle + 1, x, color=RED)
        set_range(plot, 0, 10, -5, 5)
        spin(app)
        top, bottom = rows_of(inked(view, plot))
        lefts = column_values(plot)
        for k in range(2, len(top) - 2, 7):
            # The edges run straight between samples: the column's extent is that of the samples
            # in it and of the edges at its centre, where pixels are sampled.
            inside = (x >= lefts[k]) & (x < lefts[k + 1])
            centre = (lefts[k] + lefts[k + 1]) / 2
            uppers = [*(middle[inside] + 1), np.interp(centre, x, middle + 1)]
            lowers = [*(middle[inside] - 1), np.interp(centre, x, middle - 1)]
            assert abs(top[k] - row(plot, max(uppers))) <= 2, (samples, k)
            assert abs(bottom[k] - row(plot, min(lowers))) <= 2, (samples, k)
        band.remove()


def test_the_automatic_range_takes_in_zero_under_bars_and_a_band_s_lower_curve(app, scene):
    _, plot = show(app, scene)
    vela.plot.bars(plot, [5.0, 6.0], [10.0, 11.0, 12.0])
    spin(app)
    assert plot.yMin < 0 < 6 < plot.yMax
    vela.plot.band(plot, [-20.0, -20.0], [1.0, 1.0], [10.0, 12.0])
    spin(app)
    assert plot.yMin < -20


def test_a_band_appends_both_curves_and_keeps_max_length(app, scene):
    _, plot = show(app, scene)
    band = vela.plot.band(plot, [0.0, 1.0], [2.0, 3.0], max_length=3)
    band.append([5.0, 6.0], [7.0, 8.0])
    spin(app)
    assert len(band) == 3 and plot.yMax > 8 and plot.yMin < 1
