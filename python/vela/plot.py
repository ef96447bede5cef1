"""Plots of numpy data: the QML item PlotView (``import vela.plot 1.0``), its series and images.

    series = vela.plot.line(root.plot, y, x=None, color="red", width=1)
    series.set_data(y2)        # replaces the data, from any thread
    series.append(more)        # appends, keeping at most series.max_length samples
    image = vela.plot.image(root.plot, data, (x0, y0, x1, y1), colormap="magma")
    image.set_data(data2)      # replaces the data, from any thread
    vela.plot.colorbar(root.bar, image)   # a ColorBar item shows its colours and levels
"""
from ._native import plot as _plot

PlotView = _plot.PlotView
ColorBar = _plot.ColorBar
Series = _plot.Series
Image = _plot.Image
line = _plot.line
scatter = _plot.scatter
image = _plot.image
colorbar = _plot.colorbar
colormap = _plot.colormap
colormaps = _plot.colormaps
ticks = _plot.ticks

__all__ = ["PlotView", "ColorBar", "Series", "Image", "line", "scatter", "image", "colorbar", "colormap", "colormaps",
           "ticks"]
