"""What a PlotView must show of an image, computed with numpy from the samples: each pixel of the
plot area the colour of the sample under its centre."""
import numpy as np

import vela.plot
from support.plots import area

# A PlotView and a ColorBar beside it, over the plot area's height; the plot area is 400×300 pixels
# from (64, 10), as in support.plots.SCENE.
SCENE = """
import QtQuick 2.15
import vela.plot 1.0

Rectangle {
    width: 560; height: 334
    color: "white"
    PlotView { id: plot; objectName: "plot"; width: 480; height: 334 }
    ColorBar { objectName: "bar"; x: plot.width; y: plot.plotArea.y; height: plot.plotArea.height }
}
"""


def bgra(colormap):
    """The colour map's 256 colours in grab_window's byte order."""
    return vela.plot.colormap(colormap)[:, [2, 1, 0, 3]]


def shown(view, plot):
    """The plot area's pixels, rows × columns × (blue, green, red, alpha)."""
    left, top, width, height = area(plot)
    return view.grab_window()[top:top + height, left:left + width]


def colour_indices(values, levels):
    """The colour map's index of each value: 256 bins over the levels, the ends clamping."""
    low, high = levels
    with np.errstate(invalid="ignore"):
        return np.nan_to_num(np.clip(np.floor((values - low) / (high - low) * 256), 0, 255)).astype(int)


def samples_under(plot, data, rect):
    """The samples under the plot area's pixel centres, rows × columns, NaN where none."""
    _, _, width, height = area(plot)
    x = plot.xMin + (np.arange(width) + 0.5) / width * (plot.xMax - plot.xMin)
    y = plot.yMax - (np.arange(height) + 0.5) / height * (plot.yMax - plot.yMin)
    x0, y0, x1, y1 = rect
    rows, columns = data.shape
    column = np.floor((x - x0) / (x1 - x0) * columns)
    row = np.floor((y - y0) / (y1 - y0) * rows)
    inside = (row[:, None] >= 0) & (row[:, None] < rows) & (column[None, :] >= 0) & (column[None, :] < columns)
    row_index, column_index = np.clip(row, 0, rows - 1).astype(int), np.clip(column, 0, columns - 1).astype(int)
    picked = data.astype(np.float64)[row_index[:, None], column_index[None, :]]
    return np.where(inside, picked, np.nan)


def expected(plot, data, rect, colormap="viridis", levels=None, background=None):
    """The plot area as it must show the image over `background` (the pixels without it): each pixel
    the colour of the sample under its centre, the background where that is NaN or none."""
    values = samples_under(plot, data, rect)
    if levels is None:
        levels = (np.nanmin(data), np.nanmax(data))
    colours = bgra(colormap)[colour_indices(values, levels)]
    return np.where(np.isnan(values)[..., None], background, colours)
