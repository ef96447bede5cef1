"""Plots of numpy data: the QML item PlotView (``import vela.plot 1.0``) and its series.

    series = vela.plot.line(root.plot, y, x=None, color="red", width=1)
    series.set_data(y2)        # replaces the data, from any thread
    series.append(more)        # appends, keeping at most series.max_length samples
    vela.plot.band(root.plot, y - err, y + err)              # an error band
    vela.plot.bars(root.plot, *numpy.histogram(samples))     # a histogram
    hit = root.plot.nearest(mouse_x, mouse_y)   # the sample under the cursor, or None
"""
from ._native import plot as _plot

PlotView = _plot.PlotView
Series = _plot.Series
Band = _plot.Band
Bars = _plot.Bars
NearestSample = _plot.NearestSample
line = _plot.line
scatter = _plot.scatter
step = _plot.step
band = _plot.band
bars = _plot.bars
marker = _plot.marker
region = _plot.region
ticks = _plot.ticks
time_ticks = _plot.time_ticks

__all__ = ["PlotView", "Series", "Band", "Bars", "NearestSample", "line", "scatter", "step", "band", "bars", "marker", "region", "ticks", "time_ticks"]
