"""Plots of numpy data: the QML item PlotView (``import vela.plot 1.0``) and its series.

    series = vela.plot.line(root.plot, y, x=None, color="red", width=1)
    series.set_data(y2)        # replaces the data, from any thread
    series.append(more)        # appends, keeping at most series.max_length samples
    hit = root.plot.nearest(mouse_x, mouse_y)   # the sample under the cursor, or None
"""
from ._native import plot as _plot

PlotView = _plot.PlotView
Series = _plot.Series
NearestSample = _plot.NearestSample
line = _plot.line
scatter = _plot.scatter
ticks = _plot.ticks

__all__ = ["PlotView", "Series", "NearestSample", "line", "scatter", "ticks"]
