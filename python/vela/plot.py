"""Plots of numpy data: the QML item PlotView (``import vela.plot 1.0``) and its series.

    series = vela.plot.line(root.plot, y, x=None, color="red", width=1)
    series.set_data(y2)        # replaces the data, from any thread
    series.append(more)        # appends, keeping at most series.max_length samples
"""
from ._native import plot as _plot

PlotView = _plot.PlotView
Series = _plot.Series
line = _plot.line
scatter = _plot.scatter
ticks = _plot.ticks
time_ticks = _plot.time_ticks

__all__ = ["PlotView", "Series", "line", "scatter", "ticks", "time_ticks"]
