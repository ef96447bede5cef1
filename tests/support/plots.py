"""A plot scene, the pixels a series must ink and the sample nearest to a point, computed from all
of its samples."""
import numpy as np

import vela_
import vela.plot
import vela_test

# A PlotView filling a 480×334 window; its plot area is then 400×300 pixels from (64, 10).
SCENE = """
import QtQuick 2.15
import vela.plot 1.0

Rectangle {
    width: 480; height: 334
    color: "white"
    PlotView { objectName: "plot"; anchors.fill: parent }
}
"""
RED = (1.0, 0.0, 0.0)
INK = [0, 0, 255, 255]  # RED as grab_window answers it


# The axes a range runs high to low on, by name.
FLIPS = {"upright": "", "x flipped": "x", "y flipped": "y", "both flipped": "xy"}


def flipped(x_range, y_range, flip):
    """The ranges in the order set_range takes them, high to low on the axes that flip names."""
    return (*x_range[::-1 if "x" in flip else 1], *y_range[::-1 if "y" in flip else 1])


def spin(app, ms=200):
    vela_.QTimer.single_shot(ms, app.exit)
    app.exec()


def show(app, scene):
    view, root = scene(SCENE, show=True)
    spin(app)
    return view, root.plot


def set_range(plot, x_min, x_max, y_min, y_max):
    plot.xMin, plot.xMax, plot.yMin, plot.yMax = x_min, x_max, y_min, y_max


def area(plot):
    left, top, width, height = (int(v) for v in plot.plotArea)
    return left, top, width, height


def shown_at(plot, x, y):
    """The data point that (x, y) of the item shows, as the plot's ranges place it."""
    left, top, width, height = area(plot)
    return (plot.xMin + (x - left) / width * (plot.xMax - plot.xMin),
            plot.yMin + (top + height - y) / height * (plot.yMax - plot.yMin))


def drag(plot, *points):
    """Presses the left button at the first of the points (of the item), moves it through the
    others and releases it at the last; answers what the pointer showed after each move."""
    vela_test.mouse(plot, "press", *points[0])
    shown = []
    for point in points[1:]:
        vela_test.mouse(plot, "move", *point)
        shown.append(shown_at(plot, *point))
    vela_test.mouse(plot, "release", *points[-1])
    return shown


def wheel(plot, x, y, notches):
    """Turns the wheel by notches (away from the user when positive) with the pointer at (x, y)."""
    vela_test.wheel(plot, x, y, 120 * notches)


def inked(view, plot):
    """Which pixels of the plot area show the series colour, as rows × columns."""
    left, top, width, height = area(plot)
    pixels = view.grab_window()[top:top + height, left:left + width]
    return np.all(pixels == INK, axis=2)


def reference(plot, y, x=None):
    """Each pixel column's lowest and highest row holding a sample, from every sample (rows and
    columns of the area; -1 where a column holds none), as the plot's ranges place them."""
    left, top, width, height = area(plot)
    x = np.arange(len(y), dtype=float) if x is None else x
    px = (x - plot.xMin) / (plot.xMax - plot.xMin) * width
    py = height - (y - plot.yMin) / (plot.yMax - plot.yMin) * height
    keep = np.isfinite(px) & np.isfinite(py) & (px >= 0) & (px < width) & (py >= 0) & (py < height)
    columns, rows = px[keep].astype(int), py[keep].astype(int)
    lowest, highest = np.full(width, height), np.full(width, -1)
    np.minimum.at(lowest, columns, rows)
    np.maximum.at(highest, columns, rows)
    return np.where(highest >= 0, lowest, -1), highest


def missing(mask, plot, y, x=None):
    """The columns whose reference extremes are not inked (within a pixel)."""
    lowest, highest = reference(plot, y, x)
    near = mask | np.roll(mask, 1, axis=0) | np.roll(mask, -1, axis=0)
    return [c for c in range(mask.shape[1]) if highest[c] >= 0 and not (near[lowest[c], c] and near[highest[c], c])]



def ink_bounds(plot, y):
    """The rows of the area that each pixel column of a line of many samples per column (y against
    its index) may ink, as (top, bottom), -1 where a column holds none: from its highest sample to
    its lowest, and halfway to the nearer end of each neighbour column, where the line between the
    two columns crosses over. The edge columns, joined to samples beyond the window, are left open."""
    _, _, width, height = area(plot)
    px = (np.arange(len(y)) - plot.xMin) / (plot.xMax - plot.xMin) * width
    row = (plot.yMax - y) / (plot.yMax - plot.yMin) * height
    index = np.nonzero((px >= 0) & (px < width))[0]
    columns = px[index].astype(int)
    top, bottom = np.full(width, np.inf), np.full(width, -np.inf)
    np.minimum.at(top, columns, row[index])
    np.maximum.at(bottom, columns, row[index])
    first, last = np.full(width, len(y)), np.full(width, -1)
    np.minimum.at(first, columns, index)
    np.maximum.at(last, columns, index)
    held = last >= 0
    upper, lower = top.copy(), bottom.copy()
    for c in np.nonzero(held[1:-1])[0] + 1:
        for d in (c - 1, c + 1):
            if held[d]:
                # The line runs from the last sample of the column earlier in the data to the first of the other.
                earlier, later = (d, c) if last[d] < first[c] else (c, d)
                middle = (row[last[earlier]] + row[first[later]]) / 2
                upper[c], lower[c] = min(upper[c], middle), max(lower[c], middle)
    upper, lower = np.floor(upper) - 1, np.floor(lower) + 1
    upper[[0, -1]], lower[[0, -1]] = 0, height - 1
    return np.where(held, upper, -1).astype(int), np.where(held, lower, -1).astype(int)


def pixels_of(plot, y, x):
    """The pixels of the item at which the plot's ranges place the samples, as PlotView computes them."""
    left, top, width, height = plot.plotArea
    x = np.arange(len(y), dtype=float) if x is None else x
    with np.errstate(invalid="ignore", over="ignore"):
        px = left + (x * 0.5 - plot.xMin * 0.5) / (plot.xMax * 0.5 - plot.xMin * 0.5) * width
        py = top + height - (y * 0.5 - plot.yMin * 0.5) / (plot.yMax * 0.5 - plot.yMin * 0.5) * height
    return px, py


def nearest_sample(plot, data, at, within=np.inf, mode="point"):
    """(series, index, distance) of the nearest finite sample of the series' data, the first of
    equally near ones; None beyond within."""
    best = None
    for series, (y, x) in enumerate(data):
        px, py = pixels_of(plot, y, x)
        dx = np.abs(px - at[0])
        distance = dx if mode == "x" else np.hypot(dx, py - at[1])
        finite = np.isfinite(y) & np.isfinite(np.arange(len(y)) if x is None else x)
        distance = np.where(finite, distance, np.nan)
        if not np.any(distance <= within):
            continue
        index = int(np.nanargmin(distance))
        if best is None or distance[index] < best[2]:
            best = (series, index, float(distance[index]))
    return best
