"""Plots of numpy data: the QML item PlotView (``import vela.plot 1.0``), its series and images.

    series = vela.plot.line(root.plot, y, x=None, color="red", width=1)
    series.set_data(y2)        # replaces the data, from any thread
    series.append(more)        # appends, keeping at most series.max_length samples
    vela.plot.band(root.plot, y - err, y + err)              # an error band
    vela.plot.bars(root.plot, *numpy.histogram(samples))     # a histogram
    hit = root.plot.nearest(mouse_x, mouse_y)   # the sample under the cursor, or None
    image = vela.plot.image(root.plot, data, (x0, y0, x1, y1), colormap="magma")
    image.set_data(data2)      # replaces the data, from any thread
    vela.plot.colorbar(root.bar, image)   # a ColorBar item shows its colours and levels
"""
from ._native import plot as _plot

PlotView = _plot.PlotView
ColorBar = _plot.ColorBar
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
Image = _plot.Image
image = _plot.image
colorbar = _plot.colorbar
colormap = _plot.colormap
colormaps = _plot.colormaps
ticks = _plot.ticks
time_ticks = _plot.time_ticks

__all__ = ["PlotView", "ColorBar", "Series", "Band", "Bars", "NearestSample", "Image", "line", "scatter", "step", "band",
           "bars", "marker", "region", "image", "colorbar", "colormap", "colormaps", "ticks", "time_ticks"]
